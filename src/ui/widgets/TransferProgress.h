#pragma once

#include <QPointer>
#include <QString>
#include <memory>

class QLabel;
class QProgressBar;
class QWidget;

// Progress of a long transfer, shown in the bar and label of the window that started it (the
// exit dialog puts its own in place), or in a small window of its own when there is none.
// Pending events are processed on every step, so the window keeps painting.
class TransferProgress
{
public:
    // The bar and label to use from now on; nullptrs give them back.
    static void attach(QProgressBar *bar, QLabel *label);

    explicit TransferProgress(const QString &text);
    ~TransferProgress();   // hides what it showed
    void set(qint64 done, qint64 total);

    TransferProgress(const TransferProgress &) = delete;
    TransferProgress &operator=(const TransferProgress &) = delete;

private:
    std::unique_ptr<QWidget> m_own;
    QPointer<QProgressBar> m_bar;
    QPointer<QLabel> m_label;
};
