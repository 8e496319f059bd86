#pragma once

#include <QApplication>
#include <QInputMethodEvent>
#include <QtTest/QTest>
#include <QDir>
#include <QTimer>
#include <QWidget>
#include <functional>

// Runs fn on the next modal dialog that shows up (other than `except`, which must still be
// alive), from the event loop that dialog's exec() runs.
inline void WhenModal(std::function<void(QWidget *)> fn, QWidget *except = nullptr)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, fn, except] {
        QWidget *w = QApplication::activeModalWidget();
        if (w && w != except && w->isVisible()) {
            timer->stop();
            timer->deleteLater();
            fn(w);
        }
    });
    timer->start();
}

// Saves a picture of a window when VN_SHOTS names a folder (to look at, not to assert).
inline void Shot(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("VN_SHOTS");
    if (dir.isEmpty() || !w)
        return;
    QDir().mkpath(dir);
    w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

// Text as an input method commits it (Chinese, emoji), or as keys when it is plain ASCII.
inline void TypeText(QWidget *w, const QString &text)
{
    bool ascii = true;
    for (QChar c : text)
        ascii = ascii && c.unicode() < 128;
    if (ascii) {
        QTest::keyClicks(w, text);
        return;
    }
    QInputMethodEvent ev;
    ev.setCommitString(text);
    QApplication::sendEvent(w, &ev);
}
