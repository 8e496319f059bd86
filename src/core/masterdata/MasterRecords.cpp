/*
 * Reads and writes one master row at a time with SQL text put together from a table name, a key
 * column and a map of values. Insert and Update first convert the values to the table's column
 * types, then check the key text and, for products, the descriptors, so a bad value throws before
 * a transaction starts. Each write ends in an explicit commit; an early return or an exception
 * leaves without it. Load is Open followed by CurrentValues, and the map it gives is what Update
 * expects back as `before`.
 */
#include "core/masterdata/MasterRecords.h"

#include "core/base/Common.h"

#include "core/base/Money.h"
#include "core/sql/Dataset.h"
#include "core/sql/SqlError.h"
#include "core/sql/SqlText.h"
#include "core/sql/Transaction.h"
#include "core/store/UnitDm.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace MasterRecords {

namespace {
QSqlDatabase db() { return Tdm::instance()->fdCon(); }

// The column types of a table, read once: values go to the engine as the data layer would
// send the row it read (dates as dates, money as Money).
QHash<QString, FieldType> columnTypes(const QString &table)
{
    // Lives as long as the process, so a column added to a table while the program runs is not
    // known until the next start.
    static QHash<QString, QHash<QString, FieldType>> cache;
    auto it = cache.constFind(table);
    if (it != cache.constEnd())
        return *it;
    Dataset q(nullptr, u"masterColumns"_s);
    // The condition is never true: no row is fetched, yet the result still describes every column.
    q.setSql(u"SELECT * FROM %1 WHERE 1=2"_s.arg(table));
    q.open();
    QHash<QString, FieldType> types;
    for (const FieldDef &f : q.fieldDefs())
        types.insert(f.name, f.type);
    q.close();
    cache.insert(table, types);
    return types;
}

// Keys are raised to upper case to match the field names, so "spname" is stored as SPNAME. The
// callers rely on this when they look up the key column with toUpper().
QVariantMap typed(const QString &table, const QVariantMap &values)
{
    const QHash<QString, FieldType> types = columnTypes(table);
    QVariantMap out;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const QString name = it.key().toUpper();
        auto t = types.constFind(name);
        if (t == types.constEnd())
            throw SqlError(u"%1: 字段“%2”不存在。"_s.arg(table, name));
        out.insert(name, Dataset::convert(it.value(), *t));
    }
    return out;
}
} // namespace

void Open(Dataset &query, const MasterTable &t, const QVariant &key)
{
    // The caller may hand over a query that is still open on another row.
    query.close();
    // Table and column names cannot be bound as parameters, so they go into the text; the key
    // value is bound.
    query.setSql(u"SELECT * FROM %1 WHERE %2=:key"_s.arg(t.table, t.key));
    query.setParam(u"key"_s, key);
    query.open();
}

QVariantMap CurrentValues(Dataset &query)
{
    QVariantMap out;
    // A closed query and one without rows both give an empty map, which is how Load tells that the
    // row does not exist.
    if (query.isActive() && !query.isEmpty())
        for (int i = 0; i < query.fieldCount(); ++i)
            out.insert(query.fieldDef(i).name, query.field(i).value());
    return out;
}

QString ProductTextProblem(const QVariantMap &values)
{
    static const std::pair<const char *, const char16_t *> copied[] = {
        {"SPNAME", u"商品名称"}, {"SPKG", u"规格型号"}, {"SPDW", u"计量单位"},
        {"SPSN", u"条形码"},     {"SPPINPAI", u"品牌名称"}, {"SPCOLOR", u"商品颜色"}};
    for (const auto &[column, caption] : copied) {
        const QString v = values.value(QString::fromLatin1(column)).toString();
        // A text of exactly 500 passes and 501 is refused. The size counts UTF-16 units, so a
        // character outside the basic plane counts as two. A column missing from the map reads as
        // empty text and passes.
        if (v.size() > kStockCopyWidth)
            return u"“%1”不能超过%2个字符（现在%3个），请缩短后再保存。"_s.arg(QString::fromUtf16(caption))
                .arg(kStockCopyWidth)
                .arg(v.size());
    }
    return {};
}

QVariantMap Load(const MasterTable &t, const QVariant &key)
{
    Dataset q(nullptr, u"masterRecord"_s);
    Open(q, t, key);
    return CurrentValues(q);
}

QVariant Insert(const MasterTable &t, const QVariantMap &rawValues)
{
    const QVariantMap values = typed(t.table, rawValues);
    QStringList cols, marks;
    SqlParams p;
    int n = 0;
    // Columns, marks and parameters grow in step: SPCODE and SPNAME give (SPCODE, SPNAME) VALUES
    // (:P0, :P1).
    for (auto it = values.cbegin(); it != values.cend(); ++it, ++n) {
        cols << it.key();
        marks << u":P"_s + QString::number(n);
        p.set(u"P"_s + QString::number(n), it.value());
    }
    if (cols.isEmpty())
        throw SqlError(u"没有要保存的数据。"_s);
    // Without a key in the map this tests an empty text, so inserts with an identity key depend on
    // KeyTextProblem finding nothing wrong with one.
    if (const QString problem = KeyTextProblem(values.value(t.key.toUpper()).toString()); !problem.isEmpty())
        throw SqlError(problem);
    if (t.table == Products().table)
        if (const QString problem = ProductTextProblem(values); !problem.isEmpty())
            throw SqlError(problem);
    QSqlDatabase d = db();
    Transaction tx(d);
    QVariant key = values.value(t.key.toUpper());
    if (!values.contains(t.key.toUpper())) {
        // An identity key: the engine tells the value it gave.
        key = SelectValue(d, u"INSERT INTO %1 (%2) VALUES (%3) RETURNING %4"_s.arg(t.table, cols.join(u", "_s),
                                                                                   marks.join(u", "_s), t.key),
                          p);
    } else {
        ExecSql(d, u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(t.table, cols.join(u", "_s), marks.join(u", "_s)), p);
    }
    tx.commit();
    return key;
}

// Decides in Update whether a column is written. NULL equals only NULL, so NULL against 0 is a
// change.
bool SameValue(const QVariant &a, const QVariant &b)
{
    const bool aNull = !a.isValid() || a.isNull(), bNull = !b.isValid() || b.isNull();
    if (aNull || bNull)
        return aNull == bNull;
    // One Money side is enough to compare both as Money; if either cannot be converted they count
    // as different.
    if (a.typeId() == qMetaTypeId<Money>() || b.typeId() == qMetaTypeId<Money>()) {
        bool okA = false, okB = false;
        const Money ma = Money::fromVariant(a, &okA), mb = Money::fromVariant(b, &okB);
        return okA && okB && ma == mb;
    }
    if (a.typeId() == QMetaType::Bool || b.typeId() == QMetaType::Bool)
        return a.toBool() == b.toBool();
    if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString) {
        // "A01  " equals "A01", but " A01" does not. A change of trailing blanks alone is
        // therefore not written.
        auto chopped = [](QString s) {
            while (s.endsWith(u' '))
                s.chop(1);
            return s;
        };
        return chopped(a.toString()) == chopped(b.toString());
    }
    return a == b;
}

bool Update(const MasterTable &t, const QVariant &key, const QVariantMap &before, const QVariantMap &rawAfter,
            const std::function<void()> &alsoInTransaction)
{
    const QVariantMap after = typed(t.table, rawAfter);
    QStringList sets;
    SqlParams p;
    int n = 0;
    // The number also advances for skipped columns, so a change in the third column alone gives
    // :P2. A column that `before` lacks is always written.
    for (auto it = after.cbegin(); it != after.cend(); ++it, ++n) {
        if (before.contains(it.key()) && SameValue(before.value(it.key()), it.value()))
            continue;
        sets << it.key() + u" = :P"_s + QString::number(n);
        p.set(u"P"_s + QString::number(n), it.value());
    }
    p.set(u"key"_s, key);
    // These checks cover all of `after`, including columns that have not changed.
    if (after.contains(t.key.toUpper()))
        if (const QString problem = KeyTextProblem(after.value(t.key.toUpper()).toString()); !problem.isEmpty())
            throw SqlError(problem);
    if (t.table == Products().table)
        if (const QString problem = ProductTextProblem(after); !problem.isEmpty())
            throw SqlError(problem);
    QSqlDatabase d = db();
    // With nothing to write the answer still tells whether the row exists; alsoInTransaction is
    // not called.
    if (sets.isEmpty())
        return SelectValue(d, u"SELECT %1 FROM %2 WHERE %1=:key"_s.arg(t.key, t.table), p).isValid();
    Transaction tx(d);
    // The condition uses the key as it was read, so a new key value among the changed columns
    // renames the row.
    const int rows = ExecSql(d, u"UPDATE %1 SET %2 WHERE %3=:key"_s.arg(t.table, sets.join(u", "_s), t.key), p);
    if (rows == 0)
        return false;
    // An exception thrown here skips the commit, so the row is not saved without its copies.
    if (alsoInTransaction)
        alsoInTransaction();
    tx.commit();
    return true;
}

DeleteResult Delete(const MasterTable &t, const QVariant &key, const std::function<bool()> &inUse)
{
    QSqlDatabase d = db();
    Transaction tx(d);
    SqlParams p;
    p.set(u"key"_s, key);
    // Taking the row first keeps another workstation from using it between the test and the delete.
    if (!SelectValue(d, u"SELECT %1 FROM %2 WHERE %1=:key WITH LOCK"_s.arg(t.key, t.table), p).isValid())
        return DeleteResult::Missing;
    // Must stay between the lock and the delete; both early results leave without a commit.
    if (inUse && inUse())
        return DeleteResult::InUse;
    if (ExecSql(d, u"DELETE FROM %1 WHERE %2=:key"_s.arg(t.table, t.key), p) == 0)
        return DeleteResult::Missing;
    tx.commit();
    return DeleteResult::Deleted;
}

} // namespace MasterRecords
