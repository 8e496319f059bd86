/*
 * Shows a Dataset as a table and keeps the view, the data set's current row and the footer in
 * step. DatasetModel turns the data set's signals into Qt model changes and reads cells straight
 * from it, while DataGrid holds the check marks, colours and footer texts that the model and the
 * footer bar ask for. Three numberings meet here: a display position counts data columns from 0 in
 * the order on screen, a model column is one more than the index into the column list, and a field
 * index belongs to the data set. Current-row changes run in both directions, with m_syncing
 * stopping the echo.
 */
#include "ui/widgets/DataGrid.h"

#include "core/sql/Dataset.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>

using namespace Qt::StringLiterals;

namespace {
constexpr int kRowHeight = 22;
constexpr int kTitleHeight = 20;
constexpr int kIndicatorWidth = 24;

// Strip below the rows that prints one text per visible column. It stores no texts or positions
// itself: each paint asks the grid and its header again, so a moved, resized or scrolled column
// needs just a repaint here.
class FooterBar : public QWidget
{
public:
    explicit FooterBar(DataGrid *grid) : QWidget(grid), m_grid(grid)
    {
        setObjectName(u"gridFooter"_s);
        setAutoFillBackground(true);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().button());
        p.setPen(palette().mid().color());
        p.drawLine(0, 0, width(), 0);
        QHeaderView *h = m_grid->horizontalHeader();
        // Section positions are relative to the header's viewport, which starts right of the row
        // header, so that header's width is added when it is shown.
        const int offset = m_grid->verticalHeader()->isVisible() ? m_grid->verticalHeader()->width() : 0;
        p.setPen(palette().buttonText().color());
        for (int c = 0; c < m_grid->columnCount(); ++c) {
            const int logical = m_grid->logicalColumn(c);
            if (h->isSectionHidden(logical))
                continue;
            const QString text = m_grid->footerText(c);
            if (text.isEmpty())
                continue;
            const int x = offset + h->sectionViewportPosition(logical);
            // Four pixels stay free on either side: a section at 100 that is 80 wide, behind a 12
            // pixel row header, gives a cell from 116 with width 72.
            const QRect cell(x + 4, 0, h->sectionSize(logical) - 8, height());
            p.drawText(cell, Qt::AlignVCenter | Qt::AlignRight, text);
        }
    }

private:
    DataGrid *m_grid;
};
} // namespace

// ---------------------------------------------------------------- model

DatasetModel::DatasetModel(DataGrid *grid)
    : QAbstractTableModel(grid), m_grid(grid)
{
}

Dataset *DatasetModel::dataset() const { return m_ds.data(); }

// A null data set is accepted: the closing resetAll() then leaves a table without rows.
void DatasetModel::setDataset(Dataset *ds)
{
    if (m_ds)
        disconnect(m_ds.data(), nullptr, this, nullptr);
    m_ds = ds;
    if (m_ds) {
        // A data set reset replaces rows and possibly fields, so everything is rebuilt, whereas
        // the handlers below pass on smaller changes and keep the view's state.
        connect(m_ds, &Dataset::dataReset, this, &DatasetModel::resetAll);
        connect(m_ds, &Dataset::rowChanged, this, [this](int row) {
            Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
            m_grid->recomputeFooter();
        });
        // Qt wants each begin call before the rows change and its end call after. The model relies
        // on the data set to announce rows first and then to send either rowInserted or
        // rowsFetched, which share one closing handler.
        connect(m_ds, &Dataset::rowsAboutToBeInserted, this,
                [this](int first, int last) { beginInsertRows({}, first, last); });
        auto inserted = [this] {
            endInsertRows();
            m_grid->recomputeFooter();
        };
        connect(m_ds, &Dataset::rowInserted, this, inserted);
        connect(m_ds, &Dataset::rowsFetched, this, inserted);
        connect(m_ds, &Dataset::rowAboutToBeRemoved, this, [this](int row) {
            beginRemoveRows({}, row, row);
            // Check marks below the removed row move up with their rows.
            QSet<int> moved;
            // With rows 1, 3 and 5 checked and row 3 removed, the new set is 1 and 4: the removed
            // row loses its mark and row 5 becomes row 4.
            for (int r : std::as_const(m_grid->m_checked))
                if (r != row)
                    moved.insert(r > row ? r - 1 : r);
            m_grid->m_checked = moved;
        });
        connect(m_ds, &Dataset::rowRemoved, this, [this] {
            endRemoveRows();
            m_grid->recomputeFooter();
        });
        connect(m_ds, &Dataset::currentChanged, m_grid, &DataGrid::syncCurrentFromDataset);
        // Only the formatting of values changes here, not the rows, so new footer texts and a
        // repaint are enough and selection and check marks survive.
        connect(m_ds, &Dataset::displayChanged, this, [this] {
            m_grid->recomputeFooter();
            m_grid->viewport()->update();
        });
    }
    resetAll();
}

// An empty list switches to automatic columns, which resetAll() creates from the data set's
// fields. Any other list is kept across resets and merely matched to the fields again.
void DatasetModel::setColumns(const QList<Column> &cols)
{
    beginResetModel();
    m_cols = cols;
    m_autoColumns = cols.isEmpty();
    resolveFields();
    endResetModel();
}

// Looks up each column's field by name and right-aligns numbers. A column whose field the data set
// lacks keeps a negative index: it shows blank cells, gets no footer value and cannot be sorted.
// This must run again whenever columns or fields change.
void DatasetModel::resolveFields()
{
    if (!m_ds)
        return;
    for (Column &c : m_cols) {
        c.fieldIndex = m_ds->fieldIndex(c.field);
        const FieldType t = c.fieldIndex >= 0 ? m_ds->fieldDef(c.fieldIndex).type : FieldType::String;
        const bool numeric = t == FieldType::Money || t == FieldType::Integer || t == FieldType::LargeInt;
        c.alignment = Qt::AlignVCenter | (numeric ? Qt::AlignRight : Qt::AlignLeft);
    }
}

// Automatic columns are rebuilt between the begin and end calls because the column count may
// change with them. Check marks are row numbers, which mean nothing once the rows are replaced, so
// they go too.
void DatasetModel::resetAll()
{
    beginResetModel();
    if (m_autoColumns)
        m_cols.clear();
    if (m_ds && m_ds->isActive() && m_autoColumns) {
        for (const FieldDef &d : m_ds->fieldDefs())
            m_cols.append(Column{d.name, d.name});
    }
    resolveFields();
    m_grid->m_checked.clear();
    endResetModel();
    // This has to follow endResetModel(), since it hides, sizes and selects by sections and
    // indexes that the view has only after the reset.
    m_grid->onDataReset();
}

int DatasetModel::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows, so a valid parent gets 0, as does a closed data set.
    if (parent.isValid() || !m_ds || !m_ds->isActive())
        return 0;
    return m_ds->recordCount();
}

int DatasetModel::columnCount(const QModelIndex &parent) const
{
    // The extra column is the check-box column. It exists even when multi-selection is off and is
    // then just hidden, so model column numbers never shift with the mode.
    return parent.isValid() ? 0 : int(m_cols.size()) + 1;
}

QVariant DatasetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_ds)
        return {};
    const int row = index.row();
    // Column 0 answers for its check state alone. Past this point the column number is at least 1,
    // which makes the index minus 1 below valid.
    if (index.column() == 0) {
        if (role == Qt::CheckStateRole)
            return m_grid->isRowChecked(row) ? Qt::Checked : Qt::Unchecked;
        return {};
    }
    const Column &c = m_cols[index.column() - 1];
    switch (role) {
    case Qt::DisplayRole:
        return c.fieldIndex >= 0 ? m_ds->displayText(row, c.fieldIndex) : QString();
    case Qt::TextAlignmentRole:
        return int(c.alignment);
    case Qt::ForegroundRole: {
        // The row's colour wins, and the column's colour is used only where the row has none.
        // Returning an empty value leaves the palette's text colour in force.
        QColor color = m_grid->rowColor(row);
        if (!color.isValid())
            color = m_grid->m_columnColors.value(c.field);
        return color.isValid() ? QVariant(color) : QVariant();
    }
    default:
        return {};
    }
}

bool DatasetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (index.column() == 0 && role == Qt::CheckStateRole) {
        // Only a full Checked value sets the mark; any other state clears it. setRowChecked()
        // sends the change signals, so none are sent here.
        m_grid->setRowChecked(index.row(), value.toInt() == Qt::Checked);
        return true;
    }
    return false;
}

QVariant DatasetModel::headerData(int section, Qt::Orientation o, int role) const
{
    // The check-box column has no title, and the vertical header gets no row numbers.
    if (o != Qt::Horizontal || section == 0 || section > m_cols.size())
        return {};
    if (role == Qt::ForegroundRole) {
        const QColor color = m_grid->m_columnColors.value(m_cols[section - 1].field);
        return color.isValid() ? QVariant(color) : QVariant();
    }
    if (role != Qt::DisplayRole)
        return {};
    return m_cols[section - 1].title;
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

bool DatasetModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_ds && m_ds->canFetchMore();
}

void DatasetModel::fetchMore(const QModelIndex &parent)
{
    // No begin or end call belongs here: the data set reports the rows it adds through its own
    // signals, and the handlers from setDataset() insert them.
    if (!parent.isValid() && m_ds)
        m_ds->fetchMore();
}

// ---------------------------------------------------------------- grid

DataGrid::DataGrid(QWidget *parent)
    : QTableView(parent), m_model(new DatasetModel(this)), m_footer(new FooterBar(this)),
      m_emptyText(u"暂无数据显示"_s)
{
    // The model comes first, because the headers have no sections to hide or size until the view
    // has one.
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // This stops text editors only. A click on a check box still reaches the model's setData()
    // through the item delegate.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(true);
    setWordWrap(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(kRowHeight);
    verticalHeader()->setMinimumSectionSize(kRowHeight);
    verticalHeader()->setFixedWidth(12);
    horizontalHeader()->setFixedHeight(kTitleHeight);
    horizontalHeader()->setSectionsMovable(true);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSortIndicatorShown(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setMinimumSectionSize(16);
    m_footer->hide();
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &DataGrid::onTitleClicked);
    // The footer bar is a separate widget that the header does not repaint, so a change of width
    // or order must ask for it.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this] { m_footer->update(); });
    connect(horizontalHeader(), &QHeaderView::sectionMoved, this, [this] { m_footer->update(); });
    onDataReset();
}

DataGrid::~DataGrid() = default;

void DataGrid::setDataset(Dataset *ds) { m_model->setDataset(ds); }
Dataset *DataGrid::dataset() const { return m_model->dataset(); }

void DataGrid::addColumn(const QString &field, const QString &title, int width)
{
    // The first column added replaces the automatic ones; later calls append to the list.
    QList<DatasetModel::Column> cols = m_model->autoColumns() ? QList<DatasetModel::Column>() : m_model->columns();
    cols.append(DatasetModel::Column{field.toUpper(), title});
    m_model->setColumns(cols);
    // The width can be set only now that the model has the new section. The argument is a display
    // position, so the third column added is number 2 while its model column is 3.
    setColumnWidth(int(cols.size()) - 1, width);
    onDataReset();
}

void DataGrid::addColumns(std::initializer_list<std::pair<const char *, const char *>> columns, int width)
{
    for (const auto &[field, title] : columns)
        addColumn(QString::fromUtf8(field), QString::fromUtf8(title), width);
}

void DataGrid::greyRowsWhereFalse(const QString &field)
{
    // There is one colour hook per grid, so this replaces an earlier one. The field is looked up
    // at each call rather than once, which lets the hook follow a change of data set; an unknown
    // field colours nothing.
    setRowColorHook([this, field](int row) {
        Dataset *d = dataset();
        const int col = d ? d->fieldIndex(field) : -1;
        if (col < 0)
            return QColor();
        const QVariant state = d->cell(row, col);
        return state.isValid() && !state.toBool() ? QColor(Qt::gray) : QColor();   // NULL counts as not in use
    });
}

void DataGrid::clearColumns()
{
    m_model->setColumns({});
    onDataReset();
}

void DataGrid::setEmptyText(const QString &text)
{
    m_emptyText = text;
    viewport()->update();
}

// Brings the view's own state back in line after the model or its columns were reset: check-box
// column, sort arrow, footer and current row.
void DataGrid::onDataReset()
{
    setColumnHidden(0, !m_multiSelect);
    // The base class is named on purpose: this class's setColumnWidth() takes a display position,
    // which cannot address the check-box column.
    QTableView::setColumnWidth(0, kIndicatorWidth);
    m_checked.clear();
    if (Dataset *ds = dataset(); ds && ds->sortField() >= 0) {
        int logical = -1;
        for (int i = 0; i < m_model->columns().size(); ++i)
            if (m_model->columns()[i].fieldIndex == ds->sortField())
                logical = i + 1;
        // The arrow shows only if a column displays the sorted field. Model column 0 is the
        // check-box column, so a found column is always above 0.
        horizontalHeader()->setSortIndicatorShown(logical > 0);
        if (logical > 0)
            horizontalHeader()->setSortIndicator(logical, ds->sortOrder());
    } else {
        horizontalHeader()->setSortIndicatorShown(false);
    }
    recomputeFooter();
    // The reset cleared the view's current index, so the data set's current row is selected again.
    if (Dataset *ds = dataset(); ds && ds->isActive() && ds->currentRow() >= 0)
        syncCurrentFromDataset(ds->currentRow());
    viewport()->update();
}

void DataGrid::onTitleClicked(int logical)
{
    Dataset *ds = dataset();
    if (!ds || !ds->isActive() || logical <= 0)
        return;
    const int field = m_model->columns()[logical - 1].fieldIndex;
    if (field < 0)
        return;
    // A click on the column already sorted ascending turns it descending; a click on any other
    // column, or on a descending one, sorts ascending.
    const Qt::SortOrder order = (ds->sortField() == field && ds->sortOrder() == Qt::AscendingOrder)
                                    ? Qt::DescendingOrder
                                    : Qt::AscendingOrder;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ds->sortBy(field, order);
    QApplication::restoreOverrideCursor();
}

// Moves the selection to the data set's current row. Selecting calls currentChanged(), which would
// set the data set's row again, so m_syncing is held during the call. A row outside the loaded
// range is ignored.
void DataGrid::syncCurrentFromDataset(int row)
{
    if (m_syncing)
        return;
    m_syncing = true;
    if (row >= 0 && row < m_model->rowCount()) {
        // The cursor stays in its column, but never in column 0, which is usually hidden. Without
        // a current index the column is -1, and this gives 1.
        const int col = std::max(1, currentIndex().column());
        const QModelIndex idx = m_model->index(row, col);
        selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    m_syncing = false;
}

// The opposite direction: a row chosen in the view becomes the data set's current row. The base
// class is called even while syncing, because the view needs it for its own update.
void DataGrid::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTableView::currentChanged(current, previous);
    if (m_syncing || !current.isValid())
        return;
    Dataset *ds = dataset();
    if (ds && ds->isActive() && ds->currentRow() != current.row()) {
        m_syncing = true;
        // Record numbers start at 1 and rows at 0, so row 0 is record 1. The flag keeps the data
        // set's reply from selecting the row a second time.
        ds->setRecNo(current.row() + 1);
        m_syncing = false;
    }
}

void DataGrid::setMultiSelect(bool on)
{
    m_multiSelect = on;
    // Marks are dropped whether the mode goes on or off, so no selection survives unseen behind
    // the hidden column.
    m_checked.clear();
    setColumnHidden(0, !on);
    Q_EMIT checkedChanged();
    viewport()->update();
}

void DataGrid::setRowChecked(int row, bool checked)
{
    if (checked)
        m_checked.insert(row);
    else
        m_checked.remove(row);
    // The mark lives in the grid and not in the data set, so the model has to be made to announce
    // it, or the box would not be redrawn.
    const QModelIndex idx = m_model->index(row, 0);
    Q_EMIT m_model->dataChanged(idx, idx, {Qt::CheckStateRole});
    Q_EMIT checkedChanged();
}

void DataGrid::setAllChecked(bool checked)
{
    m_checked.clear();
    // Covers the rows present now; rows appended by a later fetch start unchecked.
    if (checked)
        for (int r = 0; r < m_model->rowCount(); ++r)
            m_checked.insert(r);
    // An empty table has no valid first and last index to announce.
    if (m_model->rowCount() > 0)
        Q_EMIT m_model->dataChanged(m_model->index(0, 0), m_model->index(m_model->rowCount() - 1, 0),
                                    {Qt::CheckStateRole});
    Q_EMIT checkedChanged();
}

QList<int> DataGrid::checkedRows() const
{
    // A QSet has no order, so the rows are sorted for callers.
    QList<int> rows(m_checked.begin(), m_checked.end());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// ---------------------------------------------------------------- footer

void DataGrid::setFooterTotals(const QHash<QString, Money> &byField)
{
    m_footerTotals = byField;
    recomputeFooter();
}

// Works out all footer texts anew. They are stored by model column, with entry 0 unused, so moving
// columns leaves them valid. While the footer is hidden the texts stay empty and the rows are not
// added up; setFooterVisible() calls this again when it is shown.
void DataGrid::recomputeFooter()
{
    const auto &cols = m_model->columns();
    m_footerTexts = QStringList(cols.size() + 1);
    Dataset *ds = dataset();
    if (!ds || !ds->isActive() || !m_footerVisible) {
        m_footer->update();
        return;
    }
    const int rows = ds->recordCount();
    for (int i = 0; i < cols.size(); ++i) {
        const auto &c = cols[i];
        if (c.footer == FooterKind::None || c.fieldIndex < 0)
            continue;
        if (c.footer == FooterKind::Count) {
            m_footerTexts[i + 1] = QString::number(rows);
            continue;
        }
        // Totals supplied from outside replace a sum only; an average is still taken from the rows
        // at hand.
        if (c.footer == FooterKind::Sum && m_footerTotals.contains(c.field.toUpper())) {
            m_footerTexts[i + 1] = ds->displayText(c.fieldIndex, QVariant::fromValue(m_footerTotals.value(c.field.toUpper())));
            continue;
        }
        Money sum;
        int n = 0;
        for (int r = 0; r < rows; ++r) {
            const QVariant v = ds->cell(r, c.fieldIndex);
            // NULL cells count neither in the sum nor in the divisor: 10, NULL and 20 average to
            // 30 / 2 = 15, not 10.
            if (!v.isValid())
                continue;
            sum += v.typeId() == qMetaTypeId<Money>() ? v.value<Money>() : Money::fromVariant(v);
            ++n;
        }
        // Without a single value the average is zero money, which avoids dividing by zero.
        if (c.footer == FooterKind::Avg)
            sum = n ? sum / Money::fromInt(n) : Money();
        // Formatting through the field gives the footer the same look as the cells above it.
        m_footerTexts[i + 1] = ds->displayText(c.fieldIndex, QVariant::fromValue(sum));
    }
    m_footer->update();
}

QString DataGrid::footerText(int col) const
{
    const int logical = logicalColumn(col);
    return logical > 0 && logical < m_footerTexts.size() ? m_footerTexts[logical] : QString();
}

void DataGrid::setFooterKind(int col, FooterKind kind)
{
    const int logical = logicalColumn(col);
    if (logical <= 0)
        return;
    m_model->columns()[logical - 1].footer = kind;
    recomputeFooter();
}

void DataGrid::setFooterVisible(bool visible)
{
    // Set before the two calls at the end, as both read it to decide on the margin and the texts.
    m_footerVisible = visible;
    m_footer->setVisible(visible);
    layoutFooter();
    recomputeFooter();
}

// Reserves a margin below the viewport and puts the footer bar in it, or gives the space back when
// the footer is hidden. Changing the margin resizes the viewport, which leads back here through
// updateGeometries(), so m_inLayout cuts off the nested call.
void DataGrid::layoutFooter()
{
    if (m_inLayout)
        return;
    m_inLayout = true;
    const QMargins m = viewportMargins();
    const int h = m_footerVisible ? kRowHeight : 0;
    if (m.bottom() != h)
        setViewportMargins(m.left(), m.top(), m.right(), h);
    if (m_footerVisible) {
        // The margin under the viewport is the footer's place, above the scroll bar.
        const QRect vp = viewport()->geometry();
        // QRect::bottom() is the last row inside: a viewport from 21 with height 300 ends at 320,
        // and the footer starts at 321.
        m_footer->setGeometry(frameWidth(), vp.bottom() + 1, width() - 2 * frameWidth(), h);
        m_footer->raise();
    }
    m_inLayout = false;
}

void DataGrid::updateGeometries()
{
    // The base class sets the viewport margins for its headers and resets the bottom one to 0, so
    // the footer's margin must be restored after it.
    QTableView::updateGeometries();
    layoutFooter();
}

void DataGrid::resizeEvent(QResizeEvent *e)
{
    QTableView::resizeEvent(e);
    layoutFooter();
}

void DataGrid::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    // Only sideways scrolling moves the columns that the footer texts stand under.
    if (dx)
        m_footer->update();
}

void DataGrid::paintEvent(QPaintEvent *e)
{
    QTableView::paintEvent(e);
    if (m_model->rowCount() == 0 && !m_emptyText.isEmpty()) {
        // A scroll area draws its contents on the viewport, so the painter must be opened there
        // and after the base class has painted.
        QPainter p(viewport());
        p.setPen(palette().placeholderText().color());
        p.drawText(viewport()->rect().adjusted(0, 20, 0, 0), Qt::AlignHCenter | Qt::AlignTop, m_emptyText);
    }
}

// ---------------------------------------------------------------- GridColumns

int DataGrid::logicalColumn(int displayCol) const
{
    // Display order of the data columns, the check-box column left out.
    int seen = 0;
    // With model columns shown in the order 0, 3, 1, 2, display position 0 gives 3 and position 1
    // gives 1. Hidden columns are counted as well, so showing or hiding one does not renumber the
    // others.
    for (int v = 0; v < horizontalHeader()->count(); ++v) {
        const int logical = horizontalHeader()->logicalIndex(v);
        if (logical == 0)
            continue;
        if (seen == displayCol)
            return logical;
        ++seen;
    }
    return -1;
}

bool DataGrid::dataOpen() const { return dataset() && dataset()->isActive(); }
// One less than the model's own count, which includes the check-box column.
int DataGrid::columnCount() const { return int(m_model->columns().size()); }

QString DataGrid::columnField(int col) const
{
    const int l = logicalColumn(col);
    return l > 0 ? m_model->columns()[l - 1].field : QString();
}

QString DataGrid::columnTitle(int col) const
{
    const int l = logicalColumn(col);
    return l > 0 ? m_model->columns()[l - 1].title : QString();
}

void DataGrid::setColumnTitle(int col, const QString &title)
{
    const int l = logicalColumn(col);
    if (l <= 0)
        return;
    m_model->columns()[l - 1].title = title;
    // columns() hands out the list itself, so the header learns of the new title only through this
    // signal.
    Q_EMIT m_model->headerDataChanged(Qt::Horizontal, l, l);
}

int DataGrid::columnWidth(int col) const
{
    const int l = logicalColumn(col);
    // The header reports 0 for a hidden column too.
    return l > 0 ? horizontalHeader()->sectionSize(l) : 0;
}

void DataGrid::setColumnWidth(int col, int width)
{
    const int l = logicalColumn(col);
    if (l > 0)
        horizontalHeader()->resizeSection(l, width);
}

bool DataGrid::columnVisible(int col) const
{
    const int l = logicalColumn(col);
    return l > 0 && !isColumnHidden(l);
}

void DataGrid::setColumnVisible(int col, bool visible)
{
    const int l = logicalColumn(col);
    if (l > 0)
        setColumnHidden(l, !visible);
}

void DataGrid::moveColumn(int from, int to)
{
    const int lf = logicalColumn(from), lt = logicalColumn(to);
    if (lf <= 0 || lt <= 0)
        return;
    QHeaderView *h = horizontalHeader();
    // moveSection() wants visual indexes, which include the check-box column, so display positions
    // go through the model column first.
    h->moveSection(h->visualIndex(lf), h->visualIndex(lt));
}

// Fits each visible column to its contents within a limit, then spreads leftover width over them.
// Hidden columns are neither measured nor resized.
void AutoFitGridColumns(DataGrid *grid)
{
    if (!grid)
        return;
    QHeaderView *header = grid->horizontalHeader();
    // A very long text does not take the whole grid: at most half its width.
    const int cap = std::max(200, grid->viewport()->width() / 2);
    QList<int> shown;
    int used = 0;
    for (int c = 0; c < grid->columnCount(); ++c) {
        if (!grid->columnVisible(c))
            continue;
        const int logical = grid->logicalColumn(c);
        grid->resizeColumnToContents(logical);   // the wider of title and contents
        // The limit applies after the 20 pixels are added. In a viewport 900 wide it is 450, so a
        // 120 pixel column becomes 140 and a 600 pixel one becomes 450; below 400 the limit stays
        // at 200.
        header->resizeSection(logical, std::min(cap, header->sectionSize(logical) + 20));
        shown << logical;
        used += header->sectionSize(logical);
    }
    // Spare width is shared out, so a grid wider than its columns leaves no empty band.
    const int spare = grid->viewport()->width() - used - (grid->verticalHeader()->isVisible() ? 0 : 0);
    // A grid not yet on screen has no final width to share out. The check for an empty list also
    // protects the division below.
    if (spare > 0 && !shown.isEmpty() && grid->isVisible()) {
        // Whole pixels only: 100 spare over three columns adds 33 to each and leaves 1. This share
        // may lift a column above the limit.
        const int each = spare / int(shown.size());
        for (int logical : shown)
            header->resizeSection(logical, header->sectionSize(logical) + each);
    }
}

int DataGrid::displayColumnOfField(const QString &field) const
{
    // Hidden columns are found too, and letter case does not matter.
    for (int c = 0; c < columnCount(); ++c)
        if (columnField(c).compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}
