#pragma once

#include <QDate>
#include <QString>
#include <functional>

// The demo account set the account-set manager offers on the first start: a small shop with
// classes, 200 products with pinyin codes and barcodes, trading units, employees, two
// warehouses and two months of stock-in and stock-out bills, approved and not. It is made by
// the same operations the windows use, so what it holds is what a clerk could have typed.
namespace DemoAccountSet {

inline QString name() { return QStringLiteral("演示账套"); }

struct Counts
{
    int products = 0, customs = 0, employees = 0, warehouses = 0;
    int stockIn = 0, stockOut = 0, approved = 0;
};

// Fills the account set the data module is connected to (a fresh copy of the template).
// Bills fall in the two months up to `today`; the last week's bills stay unapproved. `step`
// is told the share done (0..100). Throws SqlError or MoneyError; each operation commits on
// its own, so a caller that must leave nothing behind fills a file of its own and drops it.
Counts Fill(const QDate &today, const std::function<void(int percent)> &step = {});

} // namespace DemoAccountSet
