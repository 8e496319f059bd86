#pragma once

#include "core/base/Money.h"
#include "core/sql/GridColumns.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QColor>
#include <QSet>
#include <QTableView>
#include <QHash>
#include <functional>

class Dataset;
class DataGrid;

// Table model over a Dataset: one model column per grid column, plus column 0 that holds
// the row check boxes of the multi-selection mode.
class DatasetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    struct Column
    {
        QString field;
        QString title;
        int fieldIndex = -1;
        GridColumns::FooterKind footer = GridColumns::FooterKind::None;
        Qt::Alignment alignment = Qt::AlignVCenter | Qt::AlignLeft;
    };

    explicit DatasetModel(DataGrid *grid);
    void setDataset(Dataset *ds);
    Dataset *dataset() const;
    void setColumns(const QList<Column> &cols);
    QList<Column> &columns() { return m_cols; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    void resolveFields();
    void resetAll();
    bool autoColumns() const { return m_autoColumns; }

private:
    bool m_autoColumns = true;   // every field of the data set, until columns are defined
    DataGrid *m_grid;
    QPointer<Dataset> m_ds;   // the data set may go before the grid
    QList<Column> m_cols;
};

// The program's data grid: a table over a Dataset with titled columns, a footer row with sums
// and counts, sorting by a click on a title, check boxes for picking several rows, a text
// shown while there is nothing to show, and layouts the data module saves and restores.
class DataGrid : public QTableView, public GridColumns
{
    Q_OBJECT
public:
    explicit DataGrid(QWidget *parent = nullptr);
    ~DataGrid() override;

    void setDataset(Dataset *ds);
    Dataset *dataset() const;
    DatasetModel *datasetModel() const { return m_model; }

    // Columns by field and title; without any, every field of the data set is shown.
    void addColumn(const QString &field, const QString &title, int width = 100);
    // Columns from (field, title) pairs, in order.
    void addColumns(std::initializer_list<std::pair<const char *, const char *>> columns, int width = 100);
    void clearColumns();

    void setEmptyText(const QString &text);
    QString emptyText() const { return m_emptyText; }

    // "批量选择": a check box in front of every row.
    void setMultiSelect(bool on);
    bool multiSelect() const { return m_multiSelect; }
    bool isRowChecked(int row) const { return m_checked.contains(row); }
    void setRowChecked(int row, bool checked);
    void setAllChecked(bool checked);
    QList<int> checkedRows() const;   // visible row numbers, ascending

    // Font colour per row (grey for retired records, red for unapproved bills, …).
    void setRowColorHook(std::function<QColor(int row)> hook) { m_rowColor = std::move(hook); }
    QColor rowColor(int row) const { return m_rowColor ? m_rowColor(row) : QColor(); }
    // A column drawn, title and cells, in its own colour (where the row has none).
    void setColumnColor(const QString &field, const QColor &color) { m_columnColors.insert(field.toUpper(), color); }
    // Rows whose boolean field holds false are drawn grey (retired products, disabled units,
    // staff who have left).
    void greyRowsWhereFalse(const QString &field);

    // Sums computed elsewhere (over rows not all loaded yet), by field in upper case: a sum
    // column whose field is here shows this value instead of the sum of the loaded rows.
    void setFooterTotals(const QHash<QString, Money> &byField);
    const QHash<QString, Money> &footerTotals() const { return m_footerTotals; }

    // Footer texts in display order (for the program and its tests).
    QString footerText(int col) const;
    bool footerVisible() const { return m_footerVisible; }

    // GridColumns
    bool dataOpen() const override;
    int columnCount() const override;
    QString columnField(int col) const override;
    QString columnTitle(int col) const override;
    void setColumnTitle(int col, const QString &title) override;
    int columnWidth(int col) const override;
    void setColumnWidth(int col, int width) override;
    bool columnVisible(int col) const override;
    void setColumnVisible(int col, bool visible) override;
    void moveColumn(int from, int to) override;
    void setFooterKind(int col, FooterKind kind) override;
    void setFooterVisible(bool visible) override;

    int logicalColumn(int displayCol) const;   // model column of a display column
    int displayColumnOfField(const QString &field) const;   // -1 when no column shows it

Q_SIGNALS:
    void checkedChanged();

protected:
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void scrollContentsBy(int dx, int dy) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void updateGeometries() override;

private:
    friend class DatasetModel;
    void layoutFooter();
    void recomputeFooter();
    void onDataReset();
    void onTitleClicked(int logical);
    void syncCurrentFromDataset(int row);

    DatasetModel *m_model;
    QWidget *m_footer;
    QString m_emptyText;
    bool m_multiSelect = false;
    bool m_footerVisible = false;
    QSet<int> m_checked;
    QStringList m_footerTexts;   // by model column
    std::function<QColor(int)> m_rowColor;
    QHash<QString, Money> m_footerTotals;
    QHash<QString, QColor> m_columnColors;
    bool m_syncing = false;
    bool m_inLayout = false;
};

// Every visible column as wide as its title and contents, plus 20 pixels.
void AutoFitGridColumns(DataGrid *grid);
