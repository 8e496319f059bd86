/*
 * Shows one small window on top of the others while long work runs, counting nested scopes. The
 * outermost begin creates it and sets the wait cursor, inner ones change just the text, and the
 * last end removes both, so each begin needs its own end.
 */
#include "ui/widgets/Unit_Process.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>

using namespace Qt::StringLiterals;

TfrmProcess::TfrmProcess(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(u"frmProcess"_s);
    setWindowTitle(u"下载数据"_s);
    setFixedSize(629, 44);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(255, 255, 223));
    setPalette(pal);
    Label1 = new QLabel(u"正在获取数据...请稍后！"_s, this);
    Label1->setObjectName(u"Label1"_s);
    Label1->setAlignment(Qt::AlignCenter);
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(4, 0, 4, 0);
    lay->addWidget(Label1);
}

void TfrmProcess::setText(const QString &text)
{
    Label1->setText(text);
    if (isVisible()) {
        repaint();
        // Lets the window system's events through while the work holds the thread; clicks and keys
        // stay queued, so they can't start anything in between.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

QString TfrmProcess::text() const { return Label1->text(); }

ProcessProgressSink::~ProcessProgressSink() { delete m_window; }

void ProcessProgressSink::begin(const QString &caption, const QString &text)
{
    // begin, begin, end, end takes m_depth through 1, 2, 1, 0; the inner caption is not used.
    if (m_depth++ == 0) {
        m_window = new TfrmProcess;
        m_window->setWindowTitle(caption);
        if (QScreen *s = QGuiApplication::primaryScreen())
            m_window->move(s->availableGeometry().center() - m_window->rect().center());
        m_window->show();
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    m_window->setText(text);
}

void ProcessProgressSink::setText(const QString &text)
{
    if (m_window)
        m_window->setText(text);
}

void ProcessProgressSink::end()
{
    // A surplus end is ignored, which keeps the depth from going negative.
    if (m_depth == 0)
        return;
    if (--m_depth == 0) {
        delete m_window;
        m_window = nullptr;
        QApplication::restoreOverrideCursor();
    }
}
