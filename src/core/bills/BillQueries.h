#pragma once

#include "core/base/Money.h"

#include <QDate>
#include <QString>
#include <optional>

class Dataset;

// Read-only queries over bills and stock that windows show.
namespace BillQueries {

// The bill headers of one type ("RK", "CK") dated within the range, both days included.
void OpenBillsOfPeriod(Dataset &query, const QString &billType, const QDate &from, const QDate &to);
// The lines of one bill.
void OpenBillLines(Dataset &query, const QString &billCode);
// The quantity of a product in a warehouse; nullopt when it was never stocked there.
std::optional<Money> StockQty(const QString &warehouse, const QString &productCode);
// The moving average cost of a product in a warehouse; 0 when it was never stocked there.
Money StockCost(const QString &warehouse, const QString &productCode);

} // namespace BillQueries
