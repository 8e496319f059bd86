#pragma once

#include "core/store/LiveEvents.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <initializer_list>

class DataGrid;
class QWidget;

// Makes a window follow the changes of other workstations (and of this program's other
// windows): when one of its families of tables changes, `refresh` runs. Never under the
// user's hands: while the window is hidden (a tab not shown), is being typed in (a key in one
// of its text boxes in the last moments) or has a cell editor open, the refresh waits and runs
// once as soon as that ends. Nothing happens while live refresh is off or not available.
class LiveFollower : public QObject
{
    Q_OBJECT
public:
    LiveFollower(QWidget *window, QList<LiveEvents::Family> families, std::function<void()> refresh);
    ~LiveFollower() override;

    int refreshes() const { return m_refreshes; }
    // What only shows a notice (it changes nothing the clerk is working on) need not wait
    // for the typing or an open cell editor; it still waits while the window is hidden.
    void setNoticeOnly(bool on) { m_noticeOnly = on; }
    bool pending() const { return m_pending; }
    // A key in a text box counts as typing for this long.
    static constexpr int kTypingMs = 1500;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onChanged(LiveEvents::Family family);
    bool busy() const;
    void tryRun();

    QPointer<QWidget> m_window;
    QList<LiveEvents::Family> m_families;
    std::function<void()> m_refresh;
    bool m_pending = false;
    bool m_noticeOnly = false;
    int m_refreshes = 0;
    QTimer m_retry;
    QElapsedTimer m_lastKey;
};

// Runs `reload` (which opens the grid's data set again under the same conditions) and puts
// back what the user had: the current row and the checked rows (by their key), the column
// sort, the current column and the scroll position.
void ReloadKeepingPlace(DataGrid *grid, const QStringList &keyFields, const std::function<void()> &reload);
