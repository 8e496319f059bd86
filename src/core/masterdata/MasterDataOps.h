#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <utility>

struct MasterTable;
class Dataset;

// Master-data operations that write, callable without windows. Each runs in one transaction
// and throws SqlError (nothing written) on failure.
namespace MasterDataOps {

// A warehouse named on a bill header or holding any stock row (whatever its quantity).
bool WarehouseInUse(const QString &name);
// Renames a warehouse in bills, stock and the warehouse table. Returns false when the new
// name exists already (nothing changed).
bool RenameWarehouse(const QString &oldName, const QString &newName);

// A trading unit named on any bill header.
bool CustomInUse(const QString &code);
// Changes a trading unit's code on the bill headers and in the unit table. Returns false when
// the new code exists already (nothing changed).
bool ChangeCustomCode(const QString &oldCode, const QString &newCode);

// A product on any bill line or in the stock table.
bool CheckGoodsUse(const QString &code);
// Changes a product's code on the bill lines, in the stock table and in the product table.
// Returns false when the new code exists already (nothing changed).
bool ChangeProductCode(const QString &oldCode, const QString &newCode);
// Copies the product's descriptors, as the product row now holds them, into its stock rows.
void RefreshStockCopies(const QString &code);

// Writes the default handler / warehouse to SysSet.ini and the process state at once.
void SetDefaultEmp(const QString &name);
void SetDefaultCK(const QString &name);

// Opens the query over one simple list of ZLTYPE (colours, brands, units, …) by its kind.
void OpenTypeList(Dataset &query, int kind);

// Stores pinyin codes (IMCODE) for rows of a master table: pairs of key and code, one batch.
void WriteIMCodes(const MasterTable &table, const QList<std::pair<QString, QString>> &codeAndIMCode);

// The product columns the list's bulk commands set.
enum class ProductColumn { State, High, Low, Class };
// Sets one column of the listed products to the value, in one transaction.
void SetProductsColumn(ProductColumn column, const QStringList &codes, const QVariant &value);

// Stores the caption the user gave a column of a table (SYSFIELDINFO), under a bill flag
// ("CKJH", "SXCH") or none: updates the row when there is one, otherwise inserts it.
void SaveFieldCaption(const QString &table, const QString &field, const QString &caption, const QString &flag);

} // namespace MasterDataOps
