/*
 * Reloads a window after a change reported by the live hub, at a moment that does not disturb the
 * user. A matching change sets m_pending and calls tryRun, which refreshes at once or, while
 * busy() holds, leaves the work to the retry timer or to the window's next Show event. The event
 * filter supplies the time of the last key that busy() needs. ReloadKeepingPlace is a separate
 * helper that reloads a grid and then restores its sort, current row, checks and scroll position.
 */
#include "ui/widgets/LiveRefresh.h"

#include "core/sql/Dataset.h"
#include "core/store/UnitDm.h"
#include "ui/widgets/DataGrid.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>

namespace {
// Read-only boxes and combo boxes without an editor do not count. Spin boxes do, and with them the
// date boxes.
bool isTextInput(const QWidget *w)
{
    if (auto *e = qobject_cast<const QLineEdit *>(w))
        return !e->isReadOnly();
    if (auto *e = qobject_cast<const QPlainTextEdit *>(w))
        return !e->isReadOnly();
    if (auto *e = qobject_cast<const QTextEdit *>(w))
        return !e->isReadOnly();
    if (auto *c = qobject_cast<const QComboBox *>(w))
        return c->isEditable();
    return qobject_cast<const QAbstractSpinBox *>(w) != nullptr;
}
} // namespace

LiveFollower::LiveFollower(QWidget *window, QList<LiveEvents::Family> families, std::function<void()> refresh)
    : QObject(window), m_window(window), m_families(families), m_refresh(std::move(refresh))
{
    m_retry.setInterval(300);
    connect(&m_retry, &QTimer::timeout, this, &LiveFollower::tryRun);
    if (Tdm *dm = Tdm::instance())
        connect(dm->liveHub(), &LiveHub::changed, this, &LiveFollower::onChanged);
    // The window's events pass through both filters, so one Show can queue tryRun twice; the
    // second call finds nothing pending and stops.
    window->installEventFilter(this);
    // Keys typed anywhere in the window (its text boxes are its children).
    qApp->installEventFilter(this);
}

LiveFollower::~LiveFollower()
{
    // The application object may already be gone when the program ends.
    if (qApp)
        qApp->removeEventFilter(this);
}

bool LiveFollower::eventFilter(QObject *watched, QEvent *event)
{
    // Keys, and the composition of an input method (pinyin), count as typing.
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::InputMethod) && m_window) {
        // The application filter also sees events for objects that are not widgets; the cast gives
        // null for them.
        auto *w = qobject_cast<QWidget *>(watched);
        if (w && isTextInput(w) && m_window->isAncestorOf(w))
            m_lastKey.start();
    } else if (watched == m_window && event->type() == QEvent::Show && m_pending) {
        // Queued, so the refresh runs after the Show event has been handled and not in the middle
        // of it.
        QTimer::singleShot(0, this, &LiveFollower::tryRun);
    }
    return false;
}

void LiveFollower::onChanged(LiveEvents::Family family)
{
    if (!m_families.contains(family))
        return;
    // A flag and not a count: several changes during a busy spell lead to a single refresh.
    m_pending = true;
    tryRun();
}

bool LiveFollower::busy() const
{
    if (!m_window || !m_window->isVisible())
        return true;
    // With m_noticeOnly set, typing, cell editors and dialogs do not hold the refresh back; a
    // hidden window still does.
    if (m_noticeOnly)
        return false;
    // Focus in a text box blocks only until kTypingMs has passed since the last key. An open cell
    // editor blocks however long it is idle. The walk starts at the parent, so a grid that merely
    // has the focus itself does not block.
    QWidget *focus = QApplication::focusWidget();
    if (focus && m_window->isAncestorOf(focus) && isTextInput(focus) && m_lastKey.isValid()
        && m_lastKey.elapsed() < kTypingMs)
        return true;
    // A cell editor: a widget with the focus inside a grid's viewport.
    for (QWidget *p = focus ? focus->parentWidget() : nullptr; focus && p && p != m_window; p = p->parentWidget())
        if (qobject_cast<QAbstractItemView *>(p) && m_window->isAncestorOf(p))
            return true;
    // A dialog of this window (an editor, a message) is open over it.
    if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != m_window->window())
        return true;
    return false;
}

void LiveFollower::tryRun()
{
    if (!m_pending) {
        m_retry.stop();
        return;
    }
    if (busy()) {
        // Hidden windows wait for their Show event; the others look again shortly.
        if (m_window && m_window->isVisible())
            m_retry.start();
        else
            m_retry.stop();
        return;
    }
    m_retry.stop();
    // Cleared before the callback, so a change that arrives while m_refresh runs sets it again and
    // is not lost.
    m_pending = false;
    ++m_refreshes;
    if (m_refresh)
        m_refresh();
}

// Notes the user's place, runs reload and restores the place. The grid's Dataset object has to
// survive the reload, because the same pointer is used afterwards.
void ReloadKeepingPlace(DataGrid *grid, const QStringList &keyFields, const std::function<void()> &reload)
{
    Dataset *d = grid ? grid->dataset() : nullptr;
    if (!d || !d->isActive()) {
        reload();
        return;
    }
    auto keyOf = [&](int row) {
        QVariantList key;
        for (const QString &f : keyFields)
            key << d->cell(row, d->fieldIndex(f));
        return key;
    };
    // Keys are used only if each key field exists. The empty list is tested separately because
    // all_of is true for it.
    const bool keyed = !keyFields.isEmpty() && std::all_of(keyFields.cbegin(), keyFields.cend(), [&](const QString &f) {
        return d->fieldIndex(f) >= 0;
    });
    const int row = d->currentRow();
    const QVariantList current = keyed && row >= 0 ? keyOf(row) : QVariantList();
    QList<QVariantList> checked;
    if (keyed && grid->multiSelect())
        for (int r : grid->checkedRows())
            checked << keyOf(r);
    const int sortField = d->sortField();
    // Remembered by name, since the field's index may differ after the reload.
    const QString sortName = sortField >= 0 ? d->fieldDef(sortField).name : QString();
    const Qt::SortOrder sortOrder = d->sortOrder();
    const int column = grid->currentIndex().column();
    const int vScroll = grid->verticalScrollBar()->value();
    const int hScroll = grid->horizontalScrollBar()->value();

    reload();

    if (!d->isActive())
        return;
    // Sorting changes the row numbers, so it comes before the row is located. An order that the
    // reload set itself is left alone.
    if (!sortName.isEmpty() && d->sortField() < 0 && d->fieldIndex(sortName) >= 0)
        d->sortBy(d->fieldIndex(sortName), sortOrder);
    // Without a key the row number is used, limited to the last record: row 4 with 3 records left
    // gives min(5, 3) = 3.
    if (!current.isEmpty())
        d->locate(keyFields, current);
    else if (row >= 0 && d->recordCount() > 0)
        d->setRecNo(std::min(row + 1, d->recordCount()));
    if (!checked.isEmpty()) {
        // Checked rows are found by key, because their old row numbers may now belong to other
        // records.
        for (int r = 0; r < d->recordCount(); ++r)
            if (checked.contains(keyOf(r)))
                grid->setRowChecked(r, true);
    }
    if (d->currentRow() >= 0 && column >= 0)
        grid->setCurrentIndex(grid->model()->index(d->currentRow(), column));
    // Set last, because setCurrentIndex may scroll the grid to bring the current cell into view.
    grid->verticalScrollBar()->setValue(vScroll);
    grid->horizontalScrollBar()->setValue(hScroll);
}
