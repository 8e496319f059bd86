#include "ui/bills/BillGrid.h"

#include "core/bills/BillLinesModel.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {
const QColor kHeader(0xDA, 0xEC, 0xF9);
const QColor kOddRow(0xF5, 0xF5, 0xF5);
const QColor kRule(0xD7, 0xD7, 0xD7);
const QColor kFocus(0, 120, 215);

bool isNumericColumn(int col) { return col >= BillLinesModel::Price && col <= BillLinesModel::Amount; }
} // namespace

class BillGridDelegate : public QStyledItemDelegate
{
public:
    explicit BillGridDelegate(BillGrid *grid)
        : QStyledItemDelegate(grid)
        , m_grid(grid)
    {
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        p->save();
        const QRect r = option.rect;
        // Line 1 is the first line: odd lines grey, even lines white.
        p->fillRect(r, index.row() % 2 == 0 ? kOddRow : QColor(Qt::white));
        const QString text = index.data(Qt::DisplayRole).toString();
        const int align = index.data(Qt::TextAlignmentRole).toInt();
        const QRect textRect = r.adjusted(4, 2, -4, -2);
        p->setPen(Qt::black);
        p->setFont(option.font);
        // A number cut short would read as another number: it shows "###" until widened.
        const bool fits = option.fontMetrics.horizontalAdvance(text) <= textRect.width();
        p->drawText(textRect, align,
                    fits                                ? text
                    : isNumericColumn(index.column()) || index.column() == BillLinesModel::InPrice
                        ? u"###"_s
                        : option.fontMetrics.elidedText(text, Qt::ElideRight, textRect.width()));
        p->setPen(QPen(kRule, 1));
        p->setBrush(Qt::NoBrush);
        p->drawRect(r.adjusted(-1, -1, 0, 0));
        if (m_grid->currentIndex() == index && m_grid->hasFocus()) {
            p->setPen(QPen(kFocus, 2));
            p->drawRect(r.adjusted(1, 1, -1, -1));
        }
        p->restore();
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        auto *e = new QLineEdit(parent);
        e->setFrame(false);
        e->setProperty("vnOwnEnter", true);
        const int col = index.column();
        e->setAlignment(isNumericColumn(col) ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
        // Every text column holds 1,000 characters at most (numbers far fewer).
        e->setMaxLength(isNumericColumn(col) ? 30 : 1000);
        e->setProperty("vnAt", QVariant::fromValue(QPersistentModelIndex(index)));
        e->installEventFilter(const_cast<BillGridDelegate *>(this));
        // What is typed reaches the model at once: the totals follow every key.
        const QPersistentModelIndex at(index);
        connect(e, &QLineEdit::textEdited, this, [this, e, at](const QString &) {
            if (!at.isValid())
                return;
            const_cast<BillGridDelegate *>(this)->commitData(e);
            Q_EMIT m_grid->cellEdited(at.row(), at.column());
        });
        m_editor = e;
        if (BillLinesModel *lines = m_grid->lines())
            lines->beginRowEdit(index.row());
        return e;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *e = static_cast<QLineEdit *>(editor);
        // While the user types, the model holds what he typed: leave the box alone.
        if (e->isModified())
            return;
        e->setText(index.data(Qt::EditRole).toString());
        e->selectAll();
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        auto *e = static_cast<QLineEdit *>(editor);
        // What was typed is in the model already (every key): the same text again is no edit.
        if (e->isModified() && e->text() != index.data(Qt::EditRole).toString())
            model->setData(index, e->text());
    }

    void destroyEditor(QWidget *editor, const QModelIndex &index) const override
    {
        if (editor == m_editor) {
            m_editor = nullptr;
            if (BillLinesModel *lines = m_grid->lines())
                lines->endRowEdit();
        }
        QStyledItemDelegate::destroyEditor(editor, index);
    }

    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The cells that carry a "..." button keep its room free: what is typed stays visible.
        const bool button = index.column() == BillLinesModel::Code || index.column() == BillLinesModel::Name
                            || index.column() == BillLinesModel::Price;
        const int room = button ? std::max(16, option.rect.height() - 6) + 4 : 0;
        editor->setGeometry(option.rect.adjusted(1, 1, -1 - room, -1));
    }

    bool eventFilter(QObject *obj, QEvent *ev) override
    {
        auto *e = qobject_cast<QLineEdit *>(obj);
        if (e && ev->type() == QEvent::KeyPress) {
            auto *ke = static_cast<QKeyEvent *>(ev);
            // Where the editor is now (rows above may have been taken out since it opened).
            const QPersistentModelIndex at = e->property("vnAt").value<QPersistentModelIndex>();
            const int col = at.column();
            const int row = at.row();
            if (ke->key() == Qt::Key_Escape) {
                // Esc takes back what was typed in the cell (the row as it was).
                if (BillLinesModel *lines = m_grid->lines())
                    lines->cancelRowEdit();
                Q_EMIT closeEditor(e, NoHint);
                QPointer<BillGrid> grid(m_grid);
                QTimer::singleShot(0, m_grid, [grid, row, col] {
                    if (grid)
                        Q_EMIT grid->cellEdited(row, col == BillLinesModel::Amount || col == BillLinesModel::JkPrice
                                                             ? BillLinesModel::Code
                                                             : col);
                });
                return true;
            }
            if (ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab) {
                // Tab leaves the grid for the next field; Enter and the arrows move in it.
                Q_EMIT closeEditor(e, NoHint);
                QPointer<BillGrid> grid(m_grid);
                const bool back = ke->key() == Qt::Key_Backtab || (ke->modifiers() & Qt::ShiftModifier);
                QTimer::singleShot(0, m_grid, [grid, back] {
                    if (grid)
                        grid->leaveGrid(back);
                });
                return true;
            }
            if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
                commitData(e);
                Q_EMIT closeEditor(e, NoHint);
                // After the editor is gone: the window may open another cell or a picker.
                QPointer<BillGrid> grid(m_grid);
                QTimer::singleShot(0, m_grid, [grid, row, col] {
                    if (grid)
                        Q_EMIT grid->enterPressed(row, col);
                });
                return true;
            }
            if (isNumericColumn(col) && !ke->text().isEmpty() && !(ke->modifiers() & Qt::ControlModifier)
                && !BillGrid::numericKeyAllowed(ke->text()))
                return true;
        }
        return QStyledItemDelegate::eventFilter(obj, ev);
    }

    mutable QPointer<QLineEdit> m_editor;

private:
    BillGrid *m_grid;
};

BillGrid::BillGrid(QWidget *parent)
    : QTableView(parent)
    , m_delegate(new BillGridDelegate(this))
{
    setItemDelegate(m_delegate);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(30);
    verticalHeader()->setMinimumSectionSize(20);
    horizontalHeader()->setFixedHeight(30);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setStyleSheet(
        u"QHeaderView::section { background-color: #DAECF9; color: black; border: none; "
        u"border-right: 1px solid #D7D7D7; border-bottom: 1px solid #D7D7D7; padding-left: 6px; }"_s);
    setShowGrid(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::DoubleClicked
                    | QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
    setTabKeyNavigation(false);
    setWordWrap(false);
}

void BillGrid::setLines(BillLinesModel *lines)
{
    m_lines = lines;
    setModel(lines);
}

bool BillGrid::numericKeyAllowed(const QString &text)
{
    // Only printable characters are filtered: Delete, Esc and the like carry control texts.
    for (const QChar c : text)
        if (c.isPrint() && !(c.isDigit() && c.unicode() < 128) && c != u'-' && c != u'.')
            return false;
    return true;
}

void BillGrid::openCell(int row, int col)
{
    if (!model() || row < 0 || row >= model()->rowCount())
        return;
    const QModelIndex at = model()->index(row, col);
    closeCellEditor();
    setFocus();
    setCurrentIndex(at);
    scrollTo(at);
    if (at.flags() & Qt::ItemIsEditable && state() != QAbstractItemView::EditingState)
        edit(at);
    // The keys typed next go into the cell, not to the grid around it.
    if (QLineEdit *e = cellEditor())
        e->setFocus();
}

void BillGrid::leaveGrid(bool back) { focusNextPrevChild(!back); }

void BillGrid::closeCellEditor()
{
    if (QLineEdit *e = m_delegate->m_editor)
        Q_EMIT m_delegate->closeEditor(e, QAbstractItemDelegate::NoHint);
}

QLineEdit *BillGrid::cellEditor() const { return m_delegate->m_editor; }

void BillGrid::keyPressEvent(QKeyEvent *e)
{
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        Q_EMIT enterPressed(currentIndex().row(), currentIndex().column());
        return;
    }
    // Characters a numeric cell does not take do not open its editor either.
    if (currentIndex().isValid() && isNumericColumn(currentIndex().column()) && !e->text().isEmpty()
        && !(e->modifiers() & Qt::ControlModifier) && !numericKeyAllowed(e->text()))
        return;
    QTableView::keyPressEvent(e);
}

void BillGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    viewport()->update();
    if (current.isValid())
        Q_EMIT cellSelected(current.row(), current.column());
}
