#pragma once

#include <optional>

#include "core/sql/SqlText.h"
#include "core/base/Money.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

class QSqlQuery;
class Dataset;

enum class FieldType { String, Integer, LargeInt, Money, Boolean, Date, Time, DateTime, Blob };

struct FieldDef
{
    QString name;            // upper case, unique within the data set
    FieldType type = FieldType::String;
    QString originTable;     // table the column comes from, upper case; empty for expressions
    bool calculated = false;
    QString displayFormat;   // FormatFloat pattern for money fields; "yes;no" texts for booleans
};

// A handle to one field of the current record (or of the record being calculated).
class Field
{
public:
    Field() = default;
    Field(Dataset *ds, int index) : m_ds(ds), m_index(index) {}

    bool isValid() const { return m_ds && m_index >= 0; }
    int index() const { return m_index; }
    QString name() const;
    FieldType type() const;

    QVariant value() const;
    bool isNull() const;
    QString asString() const;     // empty for NULL; Money as its shortest exact text
    Money asMoney() const;        // 0 for NULL
    int asInteger() const;
    qint64 asLargeInt() const;
    bool asBoolean() const;
    QDate asDate() const;
    QDateTime asDateTime() const;
    double asFloat() const;
    QString displayText() const;  // with the display format

    void setValue(const QVariant &v) const;   // converted to the field's type
    void clear() const;
    void setDisplayFormat(const QString &pattern) const;

private:
    Dataset *m_ds = nullptr;
    int m_index = -1;
};

// The program's data set: SQL with named parameters, the rows of its result held in memory
// with a current record, editing that writes through to one update table by its key columns,
// calculated fields, display formats, a filter and sorting of the loaded rows. Without SQL it
// is an in-memory table (fields added by hand).
class Dataset : public QObject
{
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };

    explicit Dataset(QObject *parent = nullptr, const QString &name = {});
    ~Dataset() override;

    // The connection (QSqlDatabase name); empty means the default connection "fdCon".
    void setConnectionName(const QString &name) { m_connection = name; }
    QSqlDatabase database() const;

    void setSql(const QString &sql);
    QString sql() const { return m_sql; }
    void setParam(const QString &name, const QVariant &value) { m_params.set(name, value); }
    QVariant param(const QString &name) const { return m_params.value(name); }
    SqlParams &params() { return m_params; }

    // Table (and its key columns) that append/edit/delete write to. Without one, edits stay
    // in memory.
    void setUpdateTable(const QString &table, const QStringList &keyFields);
    QString updateTable() const { return m_updateTable; }

    // All rows at open (default), or on demand in packets while the rows are read.
    void setFetchAll(bool all) { m_fetchAll = all; }
    bool fetchAll() const { return m_fetchAll; }
    static constexpr int kPacketRows = 50;

    // Calculated fields are computed for every row when it is read or posted.
    void addCalcField(const QString &name, FieldType type);
    void setOnCalcFields(std::function<void(Dataset &)> fn) { m_onCalc = std::move(fn); }

    // In-memory tables: define fields, then createDataSet().
    void addField(const QString &name, FieldType type);
    void clearFieldDefs();
    void createDataSet();
    // Copies another data set's fields and rows (not its SQL), replacing everything here.
    void copyFrom(const Dataset &other);

    void open();          // runs the SQL; throws SqlError
    void close();
    void refresh();       // reopens (display formats kept) and returns to the same record number where possible
    int execSql();        // runs the SQL as a statement; rows affected

    bool isActive() const { return m_state != State::Inactive; }
    bool isOpen() const { return isActive(); }
    State state() const { return m_state; }

    // Navigation over the visible (filtered, sorted) rows.
    int recordCount() const { return int(m_view.size()); }
    bool isEmpty() const { return m_view.isEmpty(); }
    int recNo() const { return m_cur + 1; }   // 1-based; 0 when empty
    void setRecNo(int recNo);
    int currentRow() const { return m_cur; }
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    void first();
    void last();
    void next();
    void prior();
    bool locate(const QString &fieldName, const QVariant &value, bool caseInsensitive = false);
    bool locate(const QStringList &fieldNames, const QVariantList &values, bool caseInsensitive = false);
    bool canFetchMore() const;
    void fetchMore(int rows = kPacketRows);
    void fetchAllRows();

    int fieldCount() const { return int(m_fields.size()); }
    const FieldDef &fieldDef(int i) const { return m_fields[i]; }
    const QVector<FieldDef> &fieldDefs() const { return m_fields; }
    int fieldIndex(const QString &name) const;
    Field findField(const QString &name);           // invalid when missing
    Field fieldByName(const QString &name);         // throws SqlError when missing
    Field field(int i) { return Field(this, i); }
    QStringList fieldNames() const;

    // Editing. post() writes through to the update table (INSERT of the assigned columns,
    // identity keys read back; UPDATE of the changed columns by the old key; DELETE by the
    // key). A failed post keeps the state, so the caller can cancel().
    void append();
    void edit();
    void post();
    void cancel();
    void del();
    // Appends a finished row to an in-memory table (or to the loaded rows without writing).
    void appendRecord(const QVariantList &values);
    // Puts a row that an operation wrote into the loaded rows, without writing: appended as a
    // new row, or over the fields it names of the current row.
    void putRecord(const QVariantMap &valuesByField, bool asNew);
    // Removes the current row from the loaded rows, without writing.
    void dropCurrent();
    // Puts a row read again from the database into the loaded rows of a set opened in
    // ascending order of keyField, without writing: over the loaded row with the same key, or
    // at its place among them. A row that sorts after every loaded row while more rows are to
    // come is held back and joins the rows where it belongs as they are read (in place of the
    // cursor's older row of the same key). Returns the row's view index, -1 when held back
    // or filtered out; the current row moves to it.
    int placeRecord(const QVariantMap &valuesByField, const QString &keyField);
    // Removes the loaded (or held back) row with the key, without writing; false when none.
    bool dropRecord(const QString &keyField, const QVariant &key);
    // The loaded (or held back) row with the key, by field name, without reading further.
    std::optional<QVariantMap> loadedRecord(const QString &keyField, const QVariant &key) const;

    // Filters: "IFFORM=1", "UPKEY=12", "ModuleEnName='mmSpInfo'",
    // "FTABLENAME='ZLSPINFO' and FLAG='CKJH'"; names and text compare without regard to case.
    void setFilter(const QString &filter);
    QString filter() const { return m_filterText; }
    void setFiltered(bool on);
    bool filtered() const { return m_filtered; }

    void sortBy(int fieldIndex, Qt::SortOrder order);
    int sortField() const { return m_sortField; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    // Access by visible row for grids.
    QVariant cell(int row, int col) const;
    QString displayText(int row, int col) const;
    QString displayText(int col, const QVariant &v) const;

    // Stored value → typed value of the field (strings to money, dates and so on).
    static QVariant convert(const QVariant &v, FieldType type);

Q_SIGNALS:
    void dataReset();                 // opened, closed, refreshed, filtered or sorted
    void rowChanged(int row);         // a visible row's values changed
    void rowsAboutToBeInserted(int firstRow, int lastRow);
    void rowInserted(int row);
    void rowAboutToBeRemoved(int row);
    void rowRemoved(int row);
    void currentChanged(int row);
    void rowsFetched(int firstRow, int lastRow);
    void displayChanged();            // a field's display format changed

private:
    friend class Field;
    struct Row { QVector<QVariant> values; };
    struct FilterTerm { int field; QString op; QVariant value; bool isText; };

    const QVector<QVariant> &rowValues() const;
    QVector<QVariant> &editValues();
    void setCurrent(int row, bool emitSignal = true);
    void rebuildView();
    bool passesFilter(const Row &row) const;
    bool parseFilter();
    void readRows(int max);
    void finishQuery();
    void calcRow(QVector<QVariant> &values);
    void checkBrowse(const char *op);
    int keyIndex(const QString &name) const;

    QString m_name;
    QString m_connection;
    QString m_sql;
    SqlParams m_params;
    QString m_updateTable;
    QStringList m_keyFields;
    bool m_fetchAll = true;

    QVector<FieldDef> m_fields;
    QVector<FieldDef> m_manualFields;      // in-memory definitions
    QVector<FieldDef> m_calcDefs;
    std::function<void(Dataset &)> m_onCalc;
    QVector<QVariant> *m_calcTarget = nullptr;

    std::vector<Row> m_rows;
    QVector<int> m_view;                    // visible row → index into m_rows
    int m_cur = -1;                         // index into m_view
    bool m_eof = true, m_bof = true;
    State m_state = State::Inactive;
    QVector<QVariant> m_buffer;             // record being edited or inserted
    QVector<bool> m_modified;
    int m_editRow = -1;                     // index into m_rows of the edited row

    QString m_filterText;
    bool m_filtered = false;
    QVector<FilterTerm> m_filter;
    int m_sortField = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;

    std::unique_ptr<QSqlQuery> m_query;     // open while rows are fetched on demand
    // Rows placed after the loaded ones while the cursor is open, in key order (placeRecord).
    std::vector<Row> m_heldBack;
    int m_heldKey = -1;
};
