#pragma once

#include "ui/shell/UnitMain.h"

#include <QApplication>
#include <QTimer>
#include <functional>

// Runs fn once the program's main window stands (shown, no dialog over it), from the event
// loop the program runs.
inline void WhenMainWindowStands(QObject *owner, std::function<void(TfrmMain *)> fn)
{
    auto *poll = new QTimer(owner);
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, owner, [poll, fn] {
        TfrmMain *main = TfrmMain::instance();
        if (!main || !main->isVisible() || QApplication::activeModalWidget())
            return;
        poll->stop();
        poll->deleteLater();
        fn(main);
    });
    poll->start();
}
