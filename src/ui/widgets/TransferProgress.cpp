/*
 * Shows transfer progress in an attached bar and label, or in a small modal window when either is
 * missing. The choice is made once, at construction; later steps only move the bar, and the end
 * hides both widgets.
 */
#include "ui/widgets/TransferProgress.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
QPointer<QProgressBar> g_bar;
QPointer<QLabel> g_label;
constexpr int kSteps = 1000;   // byte counts do not fit a bar's int
} // namespace

void TransferProgress::attach(QProgressBar *bar, QLabel *label)
{
    g_bar = bar;
    g_label = label;
}

TransferProgress::TransferProgress(const QString &text)
{
    if (g_bar && g_label) {
        m_bar = g_bar;
        m_label = g_label;
    } else {
        m_own = std::make_unique<QWidget>(QApplication::activeWindow(), Qt::Dialog | Qt::FramelessWindowHint);
        m_own->setObjectName(u"frmTransfer"_s);
        auto *lay = new QVBoxLayout(m_own.get());
        m_label = new QLabel(m_own.get());
        m_bar = new QProgressBar(m_own.get());
        lay->addWidget(m_label);
        lay->addWidget(m_bar);
        m_own->resize(360, 80);
        m_own->setWindowModality(Qt::ApplicationModal);
        m_own->show();
    }
    m_label->setText(text);
    m_bar->setRange(0, kSteps);
    m_bar->setValue(0);
    m_label->show();
    m_bar->show();
    QApplication::processEvents();
}

TransferProgress::~TransferProgress()
{
    // The guarded pointers turn null if the window holding the widgets was destroyed during the
    // transfer.
    if (m_bar)
        m_bar->hide();
    if (m_label)
        m_label->hide();
}

void TransferProgress::set(qint64 done, qint64 total)
{
    // Multiplying first keeps the fraction: 3 of 4 bytes gives 3000 / 4 = 750 of 1000 steps. An
    // unknown total (0) leaves the bar where it is.
    if (m_bar && total > 0)
        m_bar->setValue(int(std::clamp<qint64>(done * kSteps / total, 0, kSteps)));
    QApplication::processEvents();
}
