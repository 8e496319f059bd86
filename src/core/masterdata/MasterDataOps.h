#pragma once

#include <QString>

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
// Refreshes the product copies in the stock rows of a product.
void RefreshStockCopies(const QString &code, const QString &name, const QString &kg, const QString &dw,
                        const QString &sn, const QString &pinpai, const QString &color);

// Writes the default handler / warehouse to SysSet.ini and the process state at once.
void SetDefaultEmp(const QString &name);
void SetDefaultCK(const QString &name);

} // namespace MasterDataOps
