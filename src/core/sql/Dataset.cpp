/*
 * Holds the result of a query, or rows made in memory, with a cursor, one pending edit, a filter,
 * a sort and optional write-back to one table. Rows are read in packets into m_rows, and m_view
 * lists the indexes of the rows shown, in display order; the cursor m_cur is a position in m_view.
 * Field reads and writes go through rowValues() and editValues(), which pick the calculated row,
 * the edit buffer or the stored row. post() and del() write to the database first and change the
 * loaded rows after that. Signals tell attached views about each kind of change.
 */
#include "core/sql/Dataset.h"

#include "core/sql/FieldNames.h"
#include "core/sql/SqlError.h"
#include "core/base/Common.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Floating-point columns become Money, and readRows() converts their values to match. A type not
// listed here is treated as text.
FieldType typeOf(const QSqlField &f)
{
    switch (f.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::UShort:
        return FieldType::Integer;
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return FieldType::LargeInt;
    case QMetaType::Double:
    case QMetaType::Float:
        return FieldType::Money;
    case QMetaType::Bool:
        return FieldType::Boolean;
    case QMetaType::QDate:
        return FieldType::Date;
    case QMetaType::QTime:
        return FieldType::Time;
    case QMetaType::QDateTime:
        return FieldType::DateTime;
    case QMetaType::QByteArray:
        return FieldType::Blob;
    default:
        return FieldType::String;
    }
}

// rowValues() returns a reference, so the case of no current row needs an object that outlives the
// call.
const QVector<QVariant> &emptyValues()
{
    static const QVector<QVariant> empty;
    return empty;
}

// Three-way compare for sorting and locate(): negative, zero or positive. NULL sorts before every
// value and two NULLs are equal, so locate() can look for a NULL.
int compareValues(const QVariant &a, const QVariant &b, FieldType type)
{
    const bool an = !a.isValid() || a.isNull(), bn = !b.isValid() || b.isNull();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    switch (type) {
    case FieldType::Money: {
        const Money x = a.value<Money>(), y = b.value<Money>();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    case FieldType::Integer:
    case FieldType::LargeInt: {
        const qint64 x = a.toLongLong(), y = b.toLongLong();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case FieldType::Boolean:
        return int(a.toBool()) - int(b.toBool());
    case FieldType::Date:
    case FieldType::Time:
    case FieldType::DateTime: {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        if (a.typeId() == QMetaType::QDate)
            return a.toDate() < b.toDate() ? -1 : (b.toDate() < a.toDate() ? 1 : 0);
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    // Text follows the collation of the user's locale, unlike the key order in readRows() and
    // placeRecord(), which compares character codes.
    default:
        return QString::localeAwareCompare(a.toString(), b.toString());
    }
}

} // namespace

// ---------------------------------------------------------------- Field

QString Field::name() const { return isValid() ? m_ds->m_fields[m_index].name : QString(); }
FieldType Field::type() const { return isValid() ? m_ds->m_fields[m_index].type : FieldType::String; }

QVariant Field::value() const
{
    if (!isValid())
        return {};
    // During a calculation this is the row being calculated, during an edit the buffer, otherwise
    // the stored row. With no current row the list is empty and the size test below turns that
    // into NULL.
    const auto &v = m_ds->rowValues();
    return m_index < v.size() ? v[m_index] : QVariant();
}

bool Field::isNull() const
{
    const QVariant v = value();
    return !v.isValid() || v.isNull();
}

QString Field::asString() const
{
    const QVariant v = value();
    if (!v.isValid() || v.isNull())
        return {};
    switch (type()) {
    case FieldType::Money: return v.value<Money>().toString();
    case FieldType::Date: return DateToStr(v.toDate());
    case FieldType::DateTime: return DateTimeToStr(v.toDateTime());
    case FieldType::Time: return TimeToStr(v.toTime());
    case FieldType::Boolean: return v.toBool() ? u"True"_s : u"False"_s;
    default: return v.toString();
    }
}

Money Field::asMoney() const
{
    const QVariant v = value();
    if (!v.isValid() || v.isNull())
        return {};
    // Money columns already hold a Money; values of other types are converted first.
    if (v.typeId() == qMetaTypeId<Money>())
        return v.value<Money>();
    return Money::fromVariant(v);
}

int Field::asInteger() const
{
    const QVariant v = value();
    if (v.typeId() == qMetaTypeId<Money>())
        return int(v.value<Money>().units() / Money::Scale);
    return v.toInt();
}

qint64 Field::asLargeInt() const
{
    const QVariant v = value();
    if (v.typeId() == qMetaTypeId<Money>())
        return v.value<Money>().units() / Money::Scale;
    return v.toLongLong();
}

bool Field::asBoolean() const { return value().toBool(); }
QDate Field::asDate() const
{
    const QVariant v = value();
    // Text goes through the program's own date parser, because QVariant would accept just Qt's ISO
    // form.
    if (v.typeId() == QMetaType::QString)
        return StrToDateDef(v.toString());
    return v.toDate();
}
QDateTime Field::asDateTime() const { return value().toDateTime(); }
double Field::asFloat() const
{
    const QVariant v = value();
    return v.typeId() == qMetaTypeId<Money>() ? v.value<Money>().toDouble() : v.toDouble();
}

QString Field::displayText() const
{
    return isValid() ? m_ds->displayText(m_index, value()) : QString();
}

namespace {
// Values of one field as Dataset::convert makes them: same type, or null.
bool sameStoredValue(const QVariant &a, const QVariant &b)
{
    const bool aNull = !a.isValid() || a.isNull();
    const bool bNull = !b.isValid() || b.isNull();
    if (aNull || bNull)
        return aNull == bNull;
    // convert() gives a field's values one type, so a different type means a different value here.
    if (a.metaType() != b.metaType())
        return false;
    return a == b;
}
} // namespace

void Field::setValue(const QVariant &v) const
{
    if (!isValid())
        return;
    // Throws SqlError unless an edit, an insert or a calculation is under way. An invalid field
    // was already ignored above, so writing through the result of findField() for an unknown name
    // does nothing.
    QVector<QVariant> &vals = m_ds->editValues();
    vals[m_index] = Dataset::convert(v, type());
    // Calculated values are not written to the table, so what a calculation sets is not marked.
    if (m_ds->m_calcTarget || m_index >= m_ds->m_modified.size())
        return;
    // An UPDATE writes only the columns marked here. A value put back as it was read must not
    // be marked: writing it would undo what another workstation changed in that column since.
    if (m_ds->m_state == Dataset::State::Edit && m_ds->m_editRow >= 0)
        m_ds->m_modified[m_index] = !sameStoredValue(vals[m_index], m_ds->m_rows[m_ds->m_editRow].values[m_index]);
    else
        m_ds->m_modified[m_index] = true;
}

void Field::clear() const { setValue(QVariant()); }

void Field::setDisplayFormat(const QString &pattern) const
{
    // Setting the same pattern again sends no signal, so attached views are not asked to redraw
    // for nothing.
    if (isValid() && m_ds->m_fields[m_index].displayFormat != pattern) {
        m_ds->m_fields[m_index].displayFormat = pattern;
        Q_EMIT m_ds->displayChanged();
    }
}

// ---------------------------------------------------------------- Dataset

Dataset::Dataset(QObject *parent, const QString &name)
    : QObject(parent), m_name(name)
{
    setObjectName(name);
}

Dataset::~Dataset() = default;

QSqlDatabase Dataset::database() const
{
    // The false keeps Qt from opening a closed connection on lookup; open() and execSql() test for
    // that and throw their own error.
    return QSqlDatabase::database(m_connection.isEmpty() ? u"fdCon"_s : m_connection, false);
}

void Dataset::setSql(const QString &sql)
{
    // The loaded rows belong to the old statement, so they go before it is replaced. Parameters,
    // update table and keys are left as they were.
    if (isActive())
        close();
    m_sql = sql;
}

void Dataset::setUpdateTable(const QString &table, const QStringList &keyFields)
{
    // Upper case to match the origin table names that open() stores, since post() compares the two
    // exactly.
    m_updateTable = table.trimmed().toUpper();
    m_keyFields.clear();
    for (const QString &k : keyFields)
        m_keyFields << k.trimmed().toUpper();
}

void Dataset::addCalcField(const QString &name, FieldType type)
{
    // Takes effect at the next open() or createDataSet(), which put the calculated fields after
    // the others.
    FieldDef d;
    d.name = name.toUpper();
    d.type = type;
    d.calculated = true;
    m_calcDefs.append(d);
}

void Dataset::addField(const QString &name, FieldType type)
{
    // These definitions make up the columns of a set without SQL; open() with a statement takes
    // its columns from the result.
    FieldDef d;
    d.name = name.toUpper();
    d.type = type;
    m_manualFields.append(d);
}

void Dataset::clearFieldDefs() { m_manualFields.clear(); }

void Dataset::createDataSet()
{
    // close() empties the rows but keeps the definitions, so this yields an open set with columns
    // and no records.
    close();
    m_fields = m_manualFields + m_calcDefs;
    m_state = State::Browse;
    rebuildView();
    setCurrent(m_view.isEmpty() ? -1 : 0, false);
    Q_EMIT dataReset();
}

void Dataset::copyFrom(const Dataset &other)
{
    // Copies the other set's columns and the rows it has loaded so far, including those its filter
    // hides. Rows it has not fetched or still holds back are not taken over, and the copy has no
    // query to fetch more from.
    close();
    m_fields = other.m_fields;
    m_manualFields.clear();
    // The definitions are split again so that a later createDataSet() on the copy builds the same
    // columns.
    for (const FieldDef &d : other.m_fields)
        if (!d.calculated)
            m_manualFields.append(d);
    m_calcDefs.clear();
    for (const FieldDef &d : other.m_fields)
        if (d.calculated)
            m_calcDefs.append(d);
    m_rows = other.m_rows;
    m_state = State::Browse;
    rebuildView();
    setCurrent(m_view.isEmpty() ? -1 : 0, false);
    m_bof = true;
    m_eof = m_view.isEmpty();
    Q_EMIT dataReset();
}

void Dataset::open()
{
    // Without a statement the set lives in memory and opening it means starting empty.
    if (m_sql.trimmed().isEmpty()) {
        createDataSet();
        return;
    }
    // Closing comes before the connection test, so a failed open() leaves a closed set and not the
    // rows of the previous result.
    close();
    QSqlDatabase db = database();
    if (!db.isValid() || !db.isOpen())
        throw SqlError(u"数据库没有连接。"_s);
    auto q = std::make_unique<QSqlQuery>(db);
    // Each row is copied into m_rows as it is read and the query never steps back, so the driver
    // need not cache rows.
    q->setForwardOnly(true);
    q->setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    PrepareAndBind(*q, m_sql, m_params);
    if (!q->exec())
        throw SqlError(DriverText(q->lastError()));
    // The statement has already run at this point; what is refused is treating it as a result.
    if (!q->isSelect()) {
        q->finish();
        throw SqlError(u"该语句没有返回数据。"_s);
    }
    const QSqlRecord rec = q->record();
    const QStringList names = UniqueFieldNames(rec);
    m_fields.clear();
    m_fields.reserve(rec.count() + m_calcDefs.size());
    for (int i = 0; i < rec.count(); ++i) {
        FieldDef d;
        d.name = names[i];
        d.type = typeOf(rec.field(i));
        // post() uses the origin to leave out columns that a join brought in from other tables.
        d.originTable = rec.field(i).tableName().trimmed().toUpper();
        m_fields.append(d);
    }
    // Result columns must come first: readRows() uses the query's column number as the index into
    // m_fields.
    m_fields += m_calcDefs;
    m_query = std::move(q);
    m_state = State::Browse;
    try {
        // Reads either everything or the first packet. m_query and m_fields have to be in place by
        // now, because readRows() works on both.
        readRows(m_fetchAll ? -1 : kPacketRows);
    } catch (...) {
        // A result the engine cannot deliver is no result: the set stays closed.
        m_rows.clear();
        m_state = State::Inactive;
        rebuildView();
        Q_EMIT dataReset();
        throw;
    }
    rebuildView();
    m_cur = -1;
    // Sent without currentChanged, since the dataReset below makes views start over anyway.
    setCurrent(m_view.isEmpty() ? -1 : 0, false);
    m_bof = true;
    m_eof = m_view.isEmpty();
    Q_EMIT dataReset();
}

// Moves up to max rows from the query into m_rows, or all that remain when max is negative. It
// does not touch m_view; the caller brings that up to date.
void Dataset::readRows(int max)
{
    if (!m_query)
        return;
    const int resultCols = m_query->record().count();
    const int total = int(m_fields.size());
    const size_t before = m_rows.size();
    int n = 0;
    // The count is tested before next(). The other way round, a row past the limit would be taken
    // from the query and lost.
    while ((max < 0 || n < max) && m_query->next()) {
        Row row;
        row.values.resize(total);
        for (int i = 0; i < resultCols; ++i) {
            QVariant v = m_query->value(i);
            if (v.isNull())
                continue;   // stays an invalid QVariant: NULL
            if (m_fields[i].type == FieldType::Money)
                row.values[i] = QVariant::fromValue(Money::fromDouble(v.toDouble()));
            else
                row.values[i] = std::move(v);
        }
        if (!m_calcDefs.isEmpty() && m_onCalc)
            calcRow(row.values);
        // Rows held back go in before the first row that sorts after them; one of the same key
        // was read after the cursor's and takes its place.
        if (!m_heldBack.empty()) {
            // Relies on the query delivering rows in ascending order of this key. With B and D
            // held back, reading C first stores B, stops at D and then stores C. Reading D
            // afterwards stores the held D in place of the one read.
            const QString key = row.values.value(m_heldKey).toString();
            while (!m_heldBack.empty()) {
                const int c = QString::compare(m_heldBack.front().values.value(m_heldKey).toString(), key);
                if (c > 0)
                    break;
                if (c < 0)
                    m_rows.push_back(std::move(m_heldBack.front()));
                else
                    row = std::move(m_heldBack.front());
                m_heldBack.erase(m_heldBack.begin());
            }
        }
        m_rows.push_back(std::move(row));
        ++n;
    }
    // next() also ends on an error (a value the engine cannot convert): that must reach the
    // caller, not look like the end of the rows.
    if (m_query->lastError().isValid() && m_query->lastError().type() != QSqlError::NoError) {
        // The text is taken first because finishQuery() destroys the query that holds it.
        const QString text = DriverText(m_query->lastError());
        finishQuery();
        m_rows.resize(before);   // a packet the engine broke off is not half kept
        throw SqlError(text);
    }
    // Fewer rows than asked for means the result has ended. With max 2, a result of 3 rows ends on
    // the second call, which reads 1. A result of exactly 2 also needs that second call, which
    // reads none.
    if (max < 0 || n < max) {
        // What is still held sorts after the last row of the result, so it goes to the end.
        for (Row &held : m_heldBack)
            m_rows.push_back(std::move(held));
        m_heldBack.clear();
        finishQuery();
    }
}

void Dataset::finishQuery()
{
    // A null m_query is the sign that there is nothing more to fetch; next(), fetchMore(),
    // fetchAllRows() and placeRecord() test for it.
    if (m_query) {
        m_query->finish();
        m_query.reset();
    }
}

bool Dataset::canFetchMore() const { return m_query != nullptr; }

void Dataset::fetchMore(int rows)
{
    if (!m_query)
        return;
    // Counted by rows stored and not by rows read, because held-back rows may join a packet.
    const int before = int(m_rows.size());
    readRows(rows);
    if (int(m_rows.size()) == before)
        return;
    // Under a filter or sort the new rows can be hidden or belong anywhere in the view, so it is
    // rebuilt and views start over.
    if (m_filtered || m_sortField >= 0) {
        rebuildView();
        Q_EMIT dataReset();
        return;
    }
    const int firstView = int(m_view.size());
    // Announced before m_view grows, with the first and last new position. With 50 rows shown and
    // 20 added this is 50 to 69, from 50 + 70 - 50 - 1.
    Q_EMIT rowsAboutToBeInserted(firstView, firstView + int(m_rows.size()) - before - 1);
    for (int i = before; i < int(m_rows.size()); ++i)
        m_view.append(i);
    Q_EMIT rowsFetched(firstView, int(m_view.size()) - 1);
}

void Dataset::fetchAllRows()
{
    // Ends because a packet that comes back short drops the query: 2500 rows take packets of 1000,
    // 1000 and 500. An error drops it as well and leaves as an exception.
    while (m_query)
        fetchMore(1000);
}

// Runs the calculation callback on one row, which need not be the current one or even stored yet.
// While m_calcTarget is set, Field reads and writes go to that row. The callers test that a
// callback is set.
void Dataset::calcRow(QVector<QVariant> &values)
{
    // Cleared first, so a field the callback skips ends as NULL and does not keep its earlier
    // result.
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].calculated)
            values[i] = QVariant();
    m_calcTarget = &values;
    try {
        m_onCalc(*this);
    } catch (...) {
        // The pointer must not survive the call: later field reads would go to a row that may no
        // longer exist.
        m_calcTarget = nullptr;
        throw;
    }
    m_calcTarget = nullptr;
}

// Drops rows, cursor, sort and a pending edit, which is discarded and not posted. Fields, SQL,
// parameters and filter stay for the next open().
void Dataset::close()
{
    finishQuery();
    m_heldBack.clear();
    const bool was = m_state != State::Inactive;
    m_rows.clear();
    m_view.clear();
    m_cur = -1;
    m_eof = m_bof = true;
    m_buffer.clear();
    m_modified.clear();
    m_editRow = -1;
    m_state = State::Inactive;
    // The sort is kept as a column number, which could mean another column in the next result.
    m_sortField = -1;
    if (was)
        Q_EMIT dataReset();
}

// Runs the statement again and restores display formats, filter and row position. The sort is not
// restored, because close() inside open() drops it.
void Dataset::refresh()
{
    const int rec = m_cur;
    const QString filterText = m_filterText;
    const bool filtered = m_filtered;
    QHash<QString, QString> formats;
    for (const FieldDef &f : std::as_const(m_fields))
        if (!f.displayFormat.isEmpty() && !f.calculated)
            formats.insert(f.name, f.displayFormat);
    open();
    // The fields are those of the new result; those of the same name keep how they show.
    for (FieldDef &f : m_fields)
        if (const auto it = formats.constFind(f.name); it != formats.cend() && f.displayFormat.isEmpty())
            f.displayFormat = *it;
    if (filtered) {
        m_filterText = filterText;
        // Parses the text again, because its terms hold column numbers of the old result, and
        // fetches all rows so that the filter sees them.
        setFiltered(true);
    }
    // Goes by position, not by key: position 7 in a view that now has 5 rows becomes 4. With no
    // filter, the limit is the packet loaded so far.
    if (rec >= 0 && !m_view.isEmpty())
        setCurrent(std::min(rec, int(m_view.size()) - 1));
}

int Dataset::execSql()
{
    QSqlDatabase db = database();
    if (!db.isValid() || !db.isOpen())
        throw SqlError(u"数据库没有连接。"_s);
    // Leaves the loaded rows alone; a set that shows the changed table needs a refresh().
    return ExecSql(db, m_sql, m_params);
}

// Record numbers count from 1, so 3 means view position 2. A number past the end goes to the last
// loaded row.
void Dataset::setRecNo(int recNo) { setCurrent(std::clamp(recNo - 1, 0, int(m_view.size()) - 1)); }

// The one place that moves the cursor outside close() and open(). The row is not checked against
// the size of the view, so callers pass a valid position or -1.
void Dataset::setCurrent(int row, bool emitSignal)
{
    if (m_view.isEmpty())
        row = -1;
    m_cur = row;
    // Both flags are reset on every move, so first(), last() and their like set theirs after
    // calling this.
    m_eof = m_view.isEmpty();
    m_bof = m_view.isEmpty();
    if (emitSignal)
        Q_EMIT currentChanged(row);
}

void Dataset::first()
{
    checkBrowse("first");
    setCurrent(m_view.isEmpty() ? -1 : 0);
    m_bof = true;
    m_eof = m_view.isEmpty();
}

void Dataset::last()
{
    checkBrowse("last");
    // Without this the cursor would stop at the end of the loaded packet and not of the result.
    fetchAllRows();
    setCurrent(int(m_view.size()) - 1);
    m_eof = true;
    m_bof = m_view.isEmpty();
}

void Dataset::next()
{
    checkBrowse("next");
    // On the last loaded row the next packet is fetched. The test below looks at the view again,
    // since the packet may have brought nothing.
    if (m_cur + 1 >= m_view.size() && m_query)
        fetchMore();
    if (m_cur + 1 < m_view.size()) {
        setCurrent(m_cur + 1);
        m_bof = false;
        m_eof = false;
    } else {
        // The cursor stays on the last row and just the flag changes. That ends a loop of first(),
        // eof() and next() after each row has been visited once.
        m_eof = true;
    }
}

void Dataset::prior()
{
    checkBrowse("prior");
    if (m_cur > 0) {
        setCurrent(m_cur - 1);
        m_eof = false;
        m_bof = false;
    } else {
        // Already on the first row or without rows: the cursor stays and the flag reports the
        // attempt.
        m_bof = true;
    }
}

void Dataset::checkBrowse(const char *)
{
    // Moving away from a pending edit posts it, as the old data sets did.
    if (m_state == State::Edit || m_state == State::Insert)
        post();
}

bool Dataset::locate(const QString &fieldName, const QVariant &value, bool caseInsensitive)
{
    return locate(QStringList{fieldName}, QVariantList{value}, caseInsensitive);
}

bool Dataset::locate(const QStringList &fieldNames, const QVariantList &values, bool caseInsensitive)
{
    checkBrowse("locate");
    // Rows not yet loaded have to be searched too. Rows hidden by the filter are not found, since
    // the search goes through the view.
    fetchAllRows();
    QVector<int> idx;
    for (const QString &n : fieldNames) {
        const int i = fieldIndex(n);
        if (i < 0)
            throw SqlError(u"字段“%1”不存在。"_s.arg(n));
        idx << i;
    }
    for (int r = 0; r < m_view.size(); ++r) {
        const auto &vals = m_rows[m_view[r]].values;
        bool match = true;
        for (int k = 0; k < idx.size() && match; ++k) {
            const FieldDef &d = m_fields[idx[k]];
            // The wanted value is brought to the field's type, so the text 12 finds the integer
            // 12. A value missing from the list counts as NULL.
            const QVariant want = convert(values.value(k), d.type);
            if (d.type == FieldType::String && caseInsensitive)
                match = vals[idx[k]].toString().compare(want.toString(), Qt::CaseInsensitive) == 0
                        && (vals[idx[k]].isValid() == want.isValid());
            else
                match = compareValues(vals[idx[k]], want, d.type) == 0;
        }
        if (match) {
            setCurrent(r);
            m_eof = m_bof = false;
            return true;
        }
    }
    // Without a match the cursor stays where it was.
    return false;
}

int Dataset::fieldIndex(const QString &name) const
{
    // Names compare without regard to case and the first match wins; -1 means there is none.
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// An unknown name gives an invalid field that reads as NULL and ignores writes, whereas
// fieldByName() throws.
Field Dataset::findField(const QString &name) { return Field(this, fieldIndex(name)); }

Field Dataset::fieldByName(const QString &name)
{
    const int i = fieldIndex(name);
    if (i < 0)
        throw SqlError(u"%1: 字段“%2”不存在。"_s.arg(m_name, name));
    return Field(this, i);
}

QStringList Dataset::fieldNames() const
{
    QStringList n;
    for (const FieldDef &d : m_fields)
        n << d.name;
    return n;
}

// The order of the tests matters. A calculation comes first because post() runs one during an
// edit, and the callback must then see the row it was given. The reference holds only until the
// rows, the buffer or the cursor change.
const QVector<QVariant> &Dataset::rowValues() const
{
    if (m_calcTarget)
        return *m_calcTarget;
    if (m_state == State::Edit || m_state == State::Insert)
        return m_buffer;
    if (m_cur < 0 || m_cur >= m_view.size())
        return emptyValues();
    return m_rows[m_view[m_cur]].values;
}

QVector<QVariant> &Dataset::editValues()
{
    if (m_calcTarget)
        return *m_calcTarget;
    if (m_state != State::Edit && m_state != State::Insert)
        throw SqlError(u"%1: 数据集不在编辑或新增状态。"_s.arg(m_name));
    return m_buffer;
}

void Dataset::append()
{
    if (m_state == State::Inactive)
        throw SqlError(u"%1: 数据集没有打开。"_s.arg(m_name));
    // A pending edit or insert is posted first; if that fails, no new record is begun.
    if (m_state != State::Browse)
        post();
    m_buffer = QVector<QVariant>(m_fields.size());
    m_modified = QVector<bool>(m_fields.size(), false);
    // No stored row stands behind a new record, so setValue() marks every column that is set,
    // without comparing. The record joins m_rows in post().
    m_editRow = -1;
    m_state = State::Insert;
}

void Dataset::edit()
{
    // Calling edit() again keeps the values already typed.
    if (m_state == State::Edit || m_state == State::Insert)
        return;
    if (m_state == State::Inactive)
        throw SqlError(u"%1: 数据集没有打开。"_s.arg(m_name));
    if (m_cur < 0)
        throw SqlError(u"%1: 没有可以修改的记录。"_s.arg(m_name));
    // An index into m_rows and not a view position, so post() finds the row however it is shown.
    m_editRow = m_view[m_cur];
    // Work goes on in a copy; the stored row keeps the values as read, which post() needs for its
    // WHERE and cancel() for going back.
    m_buffer = m_rows[m_editRow].values;
    m_modified = QVector<bool>(m_fields.size(), false);
    m_state = State::Edit;
}

int Dataset::keyIndex(const QString &name) const { return fieldIndex(name); }

// Writes the pending record to the table if there is one, then recalculates and stores it in the
// loaded rows. An exception from the database leaves the state and buffer in place, so the caller
// can correct the values and post again, or cancel.
void Dataset::post()
{
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    // Needs both an update table and a statement. Otherwise the set is in memory only and the
    // steps below skip the database.
    const bool writeThrough = !m_updateTable.isEmpty() && !m_sql.isEmpty();
    auto belongs = [&](int i) {
        const FieldDef &d = m_fields[i];
        // A column whose origin the driver does not report counts as belonging to the update
        // table.
        return !d.calculated && (d.originTable.isEmpty() || d.originTable == m_updateTable);
    };
    if (writeThrough) {
        QSqlDatabase db = database();
        if (m_state == State::Insert) {
            QStringList cols, marks, returning;
            SqlParams params;
            for (int i = 0; i < m_fields.size(); ++i) {
                // Columns that were not set are left out, so the table's defaults apply to them.
                if (!belongs(i) || !m_modified[i])
                    continue;
                cols << m_fields[i].name;
                marks << u":P"_s + QString::number(i);
                params.set(u"P"_s + QString::number(i), m_buffer[i]);
            }
            for (const QString &k : m_keyFields) {
                const int i = keyIndex(k);
                // A key that was not set is asked back from the database. With key ID and only
                // NAME set as column 1, the statement reads INSERT INTO T (NAME) VALUES (:P1)
                // RETURNING ID.
                if (i >= 0 && !m_modified[i])
                    returning << k;
            }
            if (cols.isEmpty())
                throw SqlError(u"%1: 没有要保存的数据。"_s.arg(m_name));
            QString sql = u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(m_updateTable, cols.join(u", "_s),
                                                                    marks.join(u", "_s));
            if (!returning.isEmpty()) {
                sql += u" RETURNING "_s + returning.join(u", "_s);
                QSqlQuery q(db);
                q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
                PrepareAndBind(q, sql, params);
                if (!q.exec())
                    throw SqlError(DriverText(q.lastError()));
                if (q.next())
                    for (int r = 0; r < returning.size(); ++r) {
                        const int i = keyIndex(returning[r]);
                        // Puts the returned key into the buffer, so a later edit or delete of this
                        // record finds its row.
                        m_buffer[i] = convert(q.value(r), m_fields[i].type);
                    }
                q.finish();
            } else {
                ExecSql(db, sql, params);
            }
        } else {
            QStringList sets, where;
            SqlParams params;
            // The WHERE uses the key as it was read, so changing the key itself still reaches the
            // right row.
            const QVector<QVariant> &old = m_rows[m_editRow].values;
            for (int i = 0; i < m_fields.size(); ++i) {
                if (!belongs(i) || !m_modified[i])
                    continue;
                sets << m_fields[i].name + u" = :P"_s + QString::number(i);
                params.set(u"P"_s + QString::number(i), m_buffer[i]);
            }
            // With nothing changed no UPDATE is sent, and the edit ends normally.
            if (!sets.isEmpty()) {
                if (m_keyFields.isEmpty())
                    throw SqlError(u"%1: 没有指定更新的关键字段。"_s.arg(m_name));
                for (const QString &k : m_keyFields) {
                    const int i = keyIndex(k);
                    if (i < 0)
                        throw SqlError(u"%1: 字段“%2”不存在。"_s.arg(m_name, k));
                    // In SQL a comparison with NULL using = is never true, so a NULL key needs its
                    // own form.
                    if (!old[i].isValid() || old[i].isNull()) {
                        where << k + u" IS NULL"_s;
                    } else {
                        where << k + u" = :K"_s + QString::number(i);
                        params.set(u"K"_s + QString::number(i), old[i]);
                    }
                }
                const int n = ExecSql(db, u"UPDATE %1 SET %2 WHERE %3"_s.arg(m_updateTable, sets.join(u", "_s),
                                                                             where.join(u" AND "_s)),
                                      params);
                if (n == 0)
                    throw SqlError(u"要修改的记录已不存在，可能已被其他用户修改或删除。"_s);
            }
        }
    }
    // Runs after the write, so the calculation also sees keys the database returned.
    if (!m_calcDefs.isEmpty() && m_onCalc)
        calcRow(m_buffer);
    if (m_state == State::Insert) {
        m_rows.push_back(Row{m_buffer});
        const int rowIndex = int(m_rows.size()) - 1;
        m_state = State::Browse;
        m_buffer.clear();
        if (m_filtered || m_sortField >= 0) {
            rebuildView();
            // Is -1 when the filter hides the new record; the cursor then stays at its position or
            // moves to the last row.
            const int at = int(m_view.indexOf(rowIndex));
            Q_EMIT dataReset();
            setCurrent(at >= 0 ? at : std::min(m_cur, int(m_view.size()) - 1));
        } else {
            Q_EMIT rowsAboutToBeInserted(int(m_view.size()), int(m_view.size()));
            m_view.append(rowIndex);
            Q_EMIT rowInserted(int(m_view.size()) - 1);
            setCurrent(int(m_view.size()) - 1);
        }
    } else {
        m_rows[m_editRow].values = m_buffer;
        m_state = State::Browse;
        m_buffer.clear();
        // Only a row that no longer passes the filter causes a rebuild. An edit that changes the
        // sorted column leaves the row at its place until the view is next rebuilt.
        if (m_filtered && !passesFilter(m_rows[m_editRow])) {
            rebuildView();
            Q_EMIT dataReset();
            setCurrent(std::min(m_cur, int(m_view.size()) - 1));
        } else {
            Q_EMIT rowChanged(m_cur);
        }
    }
    m_editRow = -1;
    m_eof = m_bof = m_view.isEmpty();
}

void Dataset::cancel()
{
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    // The stored row was not touched by the edit, so dropping the buffer is enough to get the old
    // values back.
    m_buffer.clear();
    m_modified.clear();
    m_editRow = -1;
    m_state = State::Browse;
}

void Dataset::del()
{
    // A new record is not stored anywhere yet, so deleting it means giving it up; the current row
    // stays.
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (m_state == State::Edit)
        cancel();
    if (m_state == State::Inactive || m_cur < 0)
        throw SqlError(u"%1: 没有可以删除的记录。"_s.arg(m_name));
    const int rowIndex = m_view[m_cur];
    // The database goes first: if it refuses or finds no row, the exception leaves the loaded row
    // in place.
    if (!m_updateTable.isEmpty() && !m_sql.isEmpty()) {
        if (m_keyFields.isEmpty())
            throw SqlError(u"%1: 没有指定更新的关键字段。"_s.arg(m_name));
        QStringList where;
        SqlParams params;
        const QVector<QVariant> &vals = m_rows[rowIndex].values;
        for (const QString &k : m_keyFields) {
            const int i = keyIndex(k);
            if (i < 0)
                throw SqlError(u"%1: 字段“%2”不存在。"_s.arg(m_name, k));
            if (!vals[i].isValid() || vals[i].isNull()) {
                where << k + u" IS NULL"_s;
            } else {
                where << k + u" = :K"_s + QString::number(i);
                params.set(u"K"_s + QString::number(i), vals[i]);
            }
        }
        if (ExecSql(database(), u"DELETE FROM %1 WHERE %2"_s.arg(m_updateTable, where.join(u" AND "_s)), params) == 0)
            throw SqlError(u"要删除的记录已不存在，可能已被其他用户删除。"_s);
    }
    dropCurrent();
}

// Takes the current row out of memory without any SQL, for del() after its DELETE and for
// dropRecord().
void Dataset::dropCurrent()
{
    if (m_state == State::Inactive || m_cur < 0)
        return;
    if (m_state != State::Browse)
        cancel();
    const int rowIndex = m_view[m_cur];
    const int removedAt = m_cur;
    // Sent while the row still exists, so views can prepare for its removal.
    Q_EMIT rowAboutToBeRemoved(removedAt);
    m_rows.erase(m_rows.begin() + rowIndex);
    m_view.removeAt(removedAt);
    // Rows behind the removed one moved down by one. A view of 0, 1, 2, 3 that loses row 1 is 0,
    // 2, 3 and becomes 0, 1, 2.
    for (int &v : m_view)
        if (v > rowIndex)
            --v;
    Q_EMIT rowRemoved(removedAt);
    // The following row takes over the position; after the last row the cursor steps back, and on
    // an empty view it becomes -1.
    setCurrent(std::min(removedAt, int(m_view.size()) - 1));
}

// Puts one record into the loaded rows by its key without any SQL, replacing the row of that key
// or inserting it in key order. Returns the view position, or -1 when the filter hides it or it is
// held back. The rows must be in ascending key order by character code, since the place is found
// by binary search.
int Dataset::placeRecord(const QVariantMap &valuesByField, const QString &keyField)
{
    if (m_state == State::Inactive)
        throw SqlError(u"%1: 数据集没有打开。"_s.arg(m_name));
    if (m_state != State::Browse)
        cancel();
    const int k = fieldIndex(keyField);
    if (k < 0)
        throw SqlError(u"%1: 没有字段 %2。"_s.arg(m_name, keyField));
    // Fields the map does not name become NULL, also when an existing row is replaced. Names the
    // set does not have are skipped.
    QVector<QVariant> values(m_fields.size());
    for (auto it = valuesByField.constBegin(); it != valuesByField.constEnd(); ++it) {
        const int f = fieldIndex(it.key());
        if (f >= 0 && !m_fields[f].calculated)
            values[f] = convert(it.value(), m_fields[f].type);
    }
    if (!m_calcDefs.isEmpty() && m_onCalc)
        calcRow(values);
    const QString key = values.value(k).toString();
    auto keyOf = [k](const Row &r) { return r.values.value(k).toString(); };
    // The loaded row of the key: its values change in place.
    for (int i = 0; i < int(m_rows.size()); ++i) {
        if (keyOf(m_rows[i]) != key)
            continue;
        m_rows[i].values = values;
        const int at = int(m_view.indexOf(i));
        if (m_filtered || m_sortField >= 0) {
            rebuildView();
            Q_EMIT dataReset();
        } else if (at >= 0) {
            Q_EMIT rowChanged(at);
        }
        // Looked up again because a rebuild may have moved or hidden the row.
        const int shown = int(m_view.indexOf(i));
        if (shown >= 0)
            setCurrent(shown);
        return shown;
    }
    for (auto it = m_heldBack.begin(); it != m_heldBack.end(); ++it)
        if (keyOf(*it) == key) {
            it->values = values;
            return -1;
        }
    // Finds the first row whose key is not smaller: with A, C and E loaded, D goes to index 2,
    // before E.
    const auto pos = std::lower_bound(m_rows.begin(), m_rows.end(), key,
                                      [&](const Row &r, const QString &x) { return QString::compare(keyOf(r), x) < 0; });
    // With rows still to be fetched, a key beyond the loaded ones cannot be placed yet: adding it
    // at the end would put it ahead of smaller keys to come. readRows() merges it later.
    if (pos == m_rows.end() && m_query) {
        // After every loaded row, with more to come: it waits for its place.
        const auto h = std::lower_bound(m_heldBack.begin(), m_heldBack.end(), key,
                                        [&](const Row &r, const QString &x) { return QString::compare(keyOf(r), x) < 0; });
        m_heldBack.insert(h, Row{values});
        m_heldKey = k;
        return -1;
    }
    // Computed before the insert, which makes the iterator invalid.
    const int rowIndex = int(pos - m_rows.begin());
    m_rows.insert(pos, Row{values});
    if (m_filtered || m_sortField >= 0) {
        rebuildView();
        Q_EMIT dataReset();
    } else if (m_view.size() + 1 != qsizetype(m_rows.size())) {
        rebuildView();
        Q_EMIT dataReset();
    } else {
        // Unfiltered and unsorted, the view is the rows in order.
        Q_EMIT rowsAboutToBeInserted(rowIndex, rowIndex);
        // Appending the next number is enough even for an insert in the middle. View 0, 1, 2
        // becomes 0, 1, 2, 3, and with an insert at 1 position 1 now means the new row.
        m_view.append(int(m_view.size()));
        Q_EMIT rowInserted(rowIndex);
    }
    const int shown = int(m_view.indexOf(rowIndex));
    if (shown >= 0)
        setCurrent(shown);
    return shown;
}

// Returns a copy of the record with that key, looking also at rows the filter hides and at
// held-back ones. Keys compare as text, and a closed set or an unknown key field gives nullopt.
std::optional<QVariantMap> Dataset::loadedRecord(const QString &keyField, const QVariant &key) const
{
    const int k = fieldIndex(keyField);
    if (m_state == State::Inactive || k < 0)
        return std::nullopt;
    const QString wanted = key.toString();
    auto asMap = [this](const Row &r) {
        QVariantMap m;
        for (int i = 0; i < m_fields.size(); ++i)
            m.insert(m_fields[i].name, r.values.value(i));
        return m;
    };
    for (const Row &r : m_rows)
        if (r.values.value(k).toString() == wanted)
            return asMap(r);
    for (const Row &r : m_heldBack)
        if (r.values.value(k).toString() == wanted)
            return asMap(r);
    return std::nullopt;
}

bool Dataset::dropRecord(const QString &keyField, const QVariant &key)
{
    if (m_state == State::Inactive)
        return false;
    const int k = fieldIndex(keyField);
    if (k < 0)
        return false;
    const QString wanted = key.toString();
    for (auto it = m_heldBack.begin(); it != m_heldBack.end(); ++it)
        if (it->values.value(k).toString() == wanted) {
            // Held-back rows have no place in the view, so no signal is needed.
            m_heldBack.erase(it);
            return true;
        }
    for (int i = 0; i < int(m_rows.size()); ++i) {
        if (m_rows[i].values.value(k).toString() != wanted)
            continue;
        const int at = int(m_view.indexOf(i));
        if (at < 0) {
            // Filtered out: gone from the rows without a visible change.
            m_rows.erase(m_rows.begin() + i);
            for (int &v : m_view)
                if (v > i)
                    --v;
            return true;
        }
        // dropCurrent() works on the cursor's row, so the cursor goes there first. It also
        // discards a pending edit.
        setCurrent(at);
        dropCurrent();
        return true;
    }
    return false;
}

// Adds a row to memory by field position, without SQL. Missing values stay NULL and surplus ones
// are ignored.
void Dataset::appendRecord(const QVariantList &values)
{
    if (m_state == State::Inactive)
        throw SqlError(u"%1: 数据集没有打开。"_s.arg(m_name));
    QVector<QVariant> row(m_fields.size());
    for (int i = 0; i < m_fields.size() && i < values.size(); ++i)
        row[i] = convert(values[i], m_fields[i].type);
    if (!m_calcDefs.isEmpty() && m_onCalc)
        calcRow(row);
    m_rows.push_back(Row{row});
    // A row the filter hides is stored all the same and appears when the filter goes off.
    if (!m_filtered || passesFilter(m_rows.back())) {
        if (m_sortField >= 0) {
            rebuildView();
            Q_EMIT dataReset();
        } else {
            Q_EMIT rowsAboutToBeInserted(int(m_view.size()), int(m_view.size()));
            m_view.append(int(m_rows.size()) - 1);
            Q_EMIT rowInserted(int(m_view.size()) - 1);
        }
    }
    setCurrent(int(m_view.size()) - 1);
    m_eof = m_bof = m_view.isEmpty();
}

void Dataset::putRecord(const QVariantMap &valuesByField, bool asNew)
{
    if (m_state == State::Inactive)
        throw SqlError(u"%1: 数据集没有打开。"_s.arg(m_name));
    if (m_state != State::Browse)
        cancel();
    auto valueOf = [&](int i, bool *found) {
        // The lookup is exact, so the map's keys must be spelled like the field names, case
        // included; placeRecord() is more lenient.
        auto it = valuesByField.constFind(m_fields[i].name);
        *found = it != valuesByField.constEnd();
        return *found ? *it : QVariant();
    };
    // Without a current row there is nothing to overwrite, so the record is added even when asNew
    // is false.
    if (asNew || m_cur < 0) {
        QVariantList row;
        for (int i = 0; i < m_fields.size(); ++i) {
            bool found = false;
            row << valueOf(i, &found);
        }
        appendRecord(row);
        return;
    }
    const int rowIndex = m_view[m_cur];
    QVector<QVariant> &row = m_rows[rowIndex].values;
    for (int i = 0; i < m_fields.size(); ++i) {
        bool found = false;
        const QVariant v = valueOf(i, &found);
        // Fields the map leaves out keep their value, unlike in placeRecord().
        if (found && !m_fields[i].calculated)
            row[i] = convert(v, m_fields[i].type);
    }
    if (!m_calcDefs.isEmpty() && m_onCalc)
        calcRow(row);
    if (m_filtered && !passesFilter(m_rows[rowIndex])) {
        rebuildView();
        Q_EMIT dataReset();
        setCurrent(std::min(m_cur, int(m_view.size()) - 1));
    } else {
        Q_EMIT rowChanged(m_cur);
    }
}

// Brings a value to the one type its field stores. The comparisons in setValue(), locate() and
// sorting rely on that.
QVariant Dataset::convert(const QVariant &v, FieldType type)
{
    if (!v.isValid() || v.isNull())
        return {};
    switch (type) {
    case FieldType::String:
        if (v.typeId() == qMetaTypeId<Money>())
            return v.value<Money>().toString();
        if (v.typeId() == QMetaType::QDate)
            return DateToStr(v.toDate());
        return v.toString();
    case FieldType::Money: {
        if (v.typeId() == qMetaTypeId<Money>())
            return v;
        if (v.typeId() == QMetaType::QString) {
            // Blank text means no value, so an emptied input is stored as NULL and not as zero.
            // The integer types do the same.
            if (v.toString().trimmed().isEmpty())
                return {};
            return QVariant::fromValue(Money::parse(v.toString()));
        }
        return QVariant::fromValue(Money::fromVariant(v));
    }
    case FieldType::Integer:
        if (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty())
            return {};
        if (v.typeId() == qMetaTypeId<Money>())
            return int(v.value<Money>().units() / Money::Scale);
        return v.toInt();
    case FieldType::LargeInt:
        if (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty())
            return {};
        return v.toLongLong();
    case FieldType::Boolean:
        if (v.typeId() == QMetaType::QString) {
            const QString s = v.toString().trimmed();
            // Text other than true or 1 counts as false.
            return s.compare(u"true"_s, Qt::CaseInsensitive) == 0 || s == u"1"_s;
        }
        return v.toBool();
    case FieldType::Date:
        if (v.typeId() == QMetaType::QString) {
            // The first ten characters keep the date and leave out a time after it. Text that is
            // not a date becomes NULL.
            const QDate d = StrToDateDef(v.toString().left(10));
            return d.isValid() ? QVariant(d) : QVariant();
        }
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().date();
        return v.toDate();
    case FieldType::Time:
        return v.toTime();
    case FieldType::DateTime:
        if (v.typeId() == QMetaType::QDate)
            return QDateTime(v.toDate(), QTime(0, 0));
        return v.toDateTime();
    case FieldType::Blob:
        return v.toByteArray();
    }
    return v;
}

// Takes a view position and reads the stored row, so the values of a pending edit do not show
// here. Outside the rows or columns the result is NULL.
QVariant Dataset::cell(int row, int col) const
{
    if (row < 0 || row >= m_view.size() || col < 0 || col >= m_fields.size())
        return {};
    return m_rows[m_view[row]].values[col];
}

QString Dataset::displayText(int row, int col) const { return displayText(col, cell(row, col)); }

QString Dataset::displayText(int col, const QVariant &v) const
{
    if (!v.isValid() || v.isNull() || col < 0 || col >= m_fields.size())
        return {};
    const FieldDef &d = m_fields[col];
    switch (d.type) {
    case FieldType::Money: {
        const Money m = v.value<Money>();
        return d.displayFormat.isEmpty() ? m.toString() : FormatFloat(d.displayFormat, m);
    }
    case FieldType::Date: return DateToStr(v.toDate());
    case FieldType::DateTime: return DateTimeToStr(v.toDateTime());
    case FieldType::Time: return TimeToStr(v.toTime());
    // Section 0 is shown for true and section 1 for false.
    case FieldType::Boolean:
        // A display format "yes;no" names the two values ("在职;离职").
        if (d.displayFormat.contains(u';'))
            return d.displayFormat.section(u';', v.toBool() ? 0 : 1, v.toBool() ? 0 : 1);
        return v.toBool() ? u"True"_s : u"False"_s;
    case FieldType::Blob: return u"(BLOB)"_s;
    default: return v.toString();
    }
}

// ---------------------------------------------------------------- filters and sorting

bool Dataset::parseFilter()
{
    // Turns the filter text into terms that must all hold, each made of a field, an operator and a
    // value. A blank text gives no terms and lets every row through; text that does not fit throws
    // SqlError.
    m_filter.clear();
    const QString text = m_filterText.trimmed();
    if (text.isEmpty())
        return true;
    // Split at AND outside quotes.
    QStringList terms;
    QString cur;
    bool inQuote = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A doubled quote inside a text flips this twice, so the scan stays inside the text.
        if (c == u'\'')
            inQuote = !inQuote;
        // Needs a space before and after the word: A=1 and B='x and y' splits into two terms,
        // because the second and lies inside quotes.
        if (!inQuote && (i == 0 || text[i - 1].isSpace())
            && QStringView(text).mid(i, 4).compare(u"and ", Qt::CaseInsensitive) == 0) {
            terms << cur;
            cur.clear();
            // Together with the loop's own step this skips the four characters of the word and its
            // space.
            i += 3;
            continue;
        }
        cur += c;
    }
    terms << cur;
    for (QString t : terms) {
        t = t.trimmed();
        while (t.startsWith(u'(') && t.endsWith(u')'))
            t = t.mid(1, t.size() - 2).trimmed();
        static const char *const ops[] = {"<>", ">=", "<=", "=", "<", ">"};
        qsizetype at = -1;
        QString op;
        for (const char *o : ops) {
            const qsizetype p = t.indexOf(QLatin1StringView(o));
            // Takes the leftmost operator and, at the same place, the longest. In QTY>=5 both >=
            // and > stand at 3, and >= wins over the = at 4. In A='x<>y' the = at 1 wins over the
            // <> inside the text. Position 0 does not count, as a field name must come first.
            if (p > 0 && (at < 0 || p < at || (p == at && qsizetype(strlen(o)) > op.size()))) {
                at = p;
                op = QLatin1StringView(o);
            }
        }
        if (at < 0)
            throw SqlError(u"无法识别的过滤条件：%1"_s.arg(m_filterText));
        const QString name = t.left(at).trimmed();
        QString value = t.mid(at + op.size()).trimmed();
        const int field = fieldIndex(name);
        if (field < 0)
            throw SqlError(u"%1: 字段“%2”不存在。"_s.arg(m_name, name));
        FilterTerm term{field, op, {}, false};
        if (value.startsWith(u'\'') && value.endsWith(u'\'') && value.size() >= 2) {
            term.isText = true;
            // Quotes doubled inside the text become single ones.
            term.value = value.mid(1, value.size() - 2).replace(u"''"_s, u"'"_s);
        } else if (value.compare(u"true"_s, Qt::CaseInsensitive) == 0
                   || value.compare(u"false"_s, Qt::CaseInsensitive) == 0) {
            term.value = value.compare(u"true"_s, Qt::CaseInsensitive) == 0;
        } else {
            // An unquoted value has to be true, false or a number; text without quotes is refused.
            const auto m = Money::tryParse(value);
            if (!m)
                throw SqlError(u"无法识别的过滤条件：%1"_s.arg(m_filterText));
            term.value = QVariant::fromValue(*m);
        }
        m_filter.append(term);
    }
    return true;
}

bool Dataset::passesFilter(const Row &row) const
{
    for (const FilterTerm &t : m_filter) {
        const QVariant &v = row.values[t.field];
        int c;
        if (t.isText) {
            // A NULL text reads as empty here, so a comparison with '' also finds NULL.
            c = v.toString().compare(t.value.toString(), Qt::CaseInsensitive);
            // Against a quoted value, money is compared in its text form, so the order is that of
            // characters and not of amounts.
            if (m_fields[t.field].type == FieldType::Money)
                c = v.value<Money>().toString().compare(t.value.toString(), Qt::CaseInsensitive);
        } else if (t.value.typeId() == QMetaType::Bool) {
            // NULL counts as false.
            c = int(v.toBool()) - int(t.value.toBool());
        } else {
            // NULL fails a numeric term whatever the operator, even <>.
            if (!v.isValid() || v.isNull())
                return false;
            Money x;
            if (v.typeId() == qMetaTypeId<Money>())
                x = v.value<Money>();
            else
                x = Money::fromVariant(v);
            const Money y = t.value.value<Money>();
            c = x < y ? -1 : (y < x ? 1 : 0);
        }
        bool ok;
        if (t.op == u"=") ok = c == 0;
        else if (t.op == u"<>") ok = c != 0;
        else if (t.op == u"<") ok = c < 0;
        else if (t.op == u">") ok = c > 0;
        else if (t.op == u"<=") ok = c <= 0;
        else ok = c >= 0;
        if (!ok)
            return false;
    }
    return true;
}

void Dataset::setFilter(const QString &filter)
{
    m_filterText = filter;
    // While the filter is off only the text is kept; setFiltered(true) parses it later. While it
    // is on, setFiltered() has already fetched all rows, so rebuilding the view covers the whole
    // result.
    if (m_filtered) {
        parseFilter();
        if (isActive()) {
            rebuildView();
            setCurrent(m_view.isEmpty() ? -1 : 0, false);
            m_bof = true;
            m_eof = m_view.isEmpty();
            Q_EMIT dataReset();
        }
    }
}

void Dataset::setFiltered(bool on)
{
    // Parsed before the switch changes, so a text that cannot be read throws and leaves m_filtered
    // as it was.
    if (on)
        parseFilter();
    else
        m_filter.clear();
    m_filtered = on;
    if (isActive()) {
        // The filter should cover the whole result and not just the packets loaded so far.
        if (on)
            fetchAllRows();
        rebuildView();
        setCurrent(m_view.isEmpty() ? -1 : 0, false);
        m_bof = true;
        m_eof = m_view.isEmpty();
        Q_EMIT dataReset();
    }
}

// Makes m_view anew from the rows, the filter and the sort. It sends no signal and does not adjust
// the cursor, so callers do both afterwards.
void Dataset::rebuildView()
{
    m_view.clear();
    m_view.reserve(int(m_rows.size()));
    for (int i = 0; i < int(m_rows.size()); ++i)
        if (!m_filtered || m_filter.isEmpty() || passesFilter(m_rows[i]))
            m_view.append(i);
    if (m_sortField >= 0 && m_sortField < m_fields.size()) {
        const int f = m_sortField;
        const FieldType type = m_fields[f].type;
        const bool asc = m_sortOrder == Qt::AscendingOrder;
        // Stable, so equal values keep the order of the rows. Values 3, 1, 3 give the view 1, 0, 2
        // ascending and 0, 2, 1 descending.
        std::stable_sort(m_view.begin(), m_view.end(), [&](int a, int b) {
            const int c = compareValues(m_rows[a].values[f], m_rows[b].values[f], type);
            // Equal values must give false in both directions, as the sort requires; negating the
            // ascending test would break that.
            return asc ? c < 0 : c > 0;
        });
    }
}

void Dataset::sortBy(int fieldIndex, Qt::SortOrder order)
{
    if (!isActive())
        return;
    // Posting and fetching come before the cursor's row is noted, since both can change what m_cur
    // points at.
    checkBrowse("sort");
    fetchAllRows();
    // Remembers the row itself and not its position, so the cursor follows the record to its new
    // place.
    const int keep = m_cur >= 0 ? m_view[m_cur] : -1;
    // An index of -1 takes the sort away, and the rebuild returns to the order of the rows.
    m_sortField = fieldIndex;
    m_sortOrder = order;
    rebuildView();
    Q_EMIT dataReset();
    setCurrent(keep >= 0 ? int(m_view.indexOf(keep)) : (m_view.isEmpty() ? -1 : 0));
}
