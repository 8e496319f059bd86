#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>

class Dataset;

// One master table and its key column. Names come only from code.
struct MasterTable
{
    QString table;
    QString key;
};

// Rows of the master tables by key, read and written the way the editors and lists need:
// values by upper-case column name, typed as the data layer reads them (Money for NUMERIC,
// bool for BOOLEAN, text for the rest). Every write is one transaction; SqlError on failure
// with nothing written.
namespace MasterRecords {

QVariantMap Load(const MasterTable &t, const QVariant &key);   // empty when there is no such row
// Opens the query on the row with the key (no row when there is none).
void Open(Dataset &query, const MasterTable &t, const QVariant &key);
// The values of the query's current row, by field name.
QVariantMap CurrentValues(Dataset &query);

// Inserts the values; returns the key of the new row (read back for identity keys).
QVariant Insert(const MasterTable &t, const QVariantMap &values);

// Writes the columns of `after` whose values differ from `before` (the row as it was read).
// False when no row has the key any more (nothing written).
// alsoInTransaction runs after the row is written, before the commit (copies of the row).
bool Update(const MasterTable &t, const QVariant &key, const QVariantMap &before, const QVariantMap &after,
            const std::function<void()> &alsoInTransaction = {});

enum class DeleteResult { Deleted, InUse, Missing };
// Deletes the row. The use test, when given, runs again inside the delete's transaction, so
// a bill another workstation saved a moment ago still keeps the row.
DeleteResult Delete(const MasterTable &t, const QVariant &key, const std::function<bool()> &inUse = {});

// Whether two stored values are the same for the editors (text compares without trailing blanks).
bool SameValue(const QVariant &a, const QVariant &b);

// A product's descriptors are copied into its stock rows, whose columns hold 500 characters:
// the name, model, unit, barcode, brand and colour of a product are kept to that width.
constexpr int kStockCopyWidth = 500;
// Why the values cannot be a product's (a descriptor longer than the stock rows hold), or empty.
QString ProductTextProblem(const QVariantMap &values);

inline const MasterTable &Products() { static const MasterTable t{QStringLiteral("ZLSPINFO"), QStringLiteral("SPCODE")}; return t; }
inline const MasterTable &Customs() { static const MasterTable t{QStringLiteral("ZLCUSTOM"), QStringLiteral("CUSCODE")}; return t; }
inline const MasterTable &Employees() { static const MasterTable t{QStringLiteral("ZLEMPLOYEE"), QStringLiteral("EMPCODE")}; return t; }
inline const MasterTable &Warehouses() { static const MasterTable t{QStringLiteral("ZLCKINFO"), QStringLiteral("CKNAME")}; return t; }
inline const MasterTable &Types() { static const MasterTable t{QStringLiteral("ZLTYPE"), QStringLiteral("ID")}; return t; }

} // namespace MasterRecords
