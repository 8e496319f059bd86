#pragma once

#include "core/base/Money.h"
#include "core/reports/ReportDef.h"

#include <QList>
#include <QSqlDatabase>
#include <QPair>
#include <QString>

// What is in stock and how it got there: the stock view, the in/out/stock summary and the two
// movement ledgers.
namespace Reports {

// "进出存汇总" (mmJXCSUM): approved receipts and issues of a period per warehouse and product,
// their difference, and the quantity in stock now.
const Definition &InOutSum();
// "库存出入明细报表" (mmJXCDetail): every bill line of the period, issues negative.
const Definition &InOutDetail();
// "往来单位出入库明细" (mmInOutDetailByUnit): the same with the trading unit, prices and amounts.
const Definition &InOutDetailByUnit();
// "库存查看" (mmViewStock): the columns, footers and print kind of the stock view.
const Definition &ViewStock();


} // namespace Reports

// The stock view's query and its commands on the stock table.
namespace StockView {

// The search fields offered, in order, with their columns.
QStringList SearchFields();

// What the stock view shows: a class and its descendants, a warehouse, a search on one field.
struct Input
{
    QList<int> classIds;        // empty: every class
    QString warehouse;          // blank: every warehouse (compared as typed)
    QString field;              // a caption of SearchFields(); blank: no search
    QString key;                // trimmed before use; blank: no search
    bool exact = false;
};

// The rows' statement with its bound values; the settings iShowZero and SpState apply. Throws
// SqlError for a key with no field, or a field that is not a search field.
Reports::Query Build(const Input &in);

// Rows below zero, above their upper limit, below their lower limit among the rows of a query
// (a limit of 0 is no limit; an empty quantity counts as 0).
struct Reminder
{
    int belowZero = 0, aboveUpper = 0, belowLower = 0;
};
Reminder CountReminder(const Reports::Query &rows);
Reminder CountReminder(const Reports::Query &rows, const QSqlDatabase &db);

// A stock row: warehouse and product code.
using Key = QPair<QString, QString>;

// Sets the average cost of one row to a typed value, rounded once to the price format; returns
// the value stored. Throws SqlError (nothing written) when the row is gone.
Money SetCost(const Key &row, Money typed);
// Sets the average cost of rows to their product's preset purchase price; returns the rows changed.
int SetCostToPreset(const QList<Key> &rows);
// The discounted price of the latest approved stock-in line of the product into the warehouse
// (by bill date, then bill number), or nothing.
std::optional<Money> LastInPrice(const Key &row);
// Sets the average cost of rows to that price; rows without a stock-in keep theirs. Returns the
// rows changed.
int SetCostToLastIn(const QList<Key> &rows);

// Recomputes every stock quantity that approved bills account for: Σ approved stock-in −
// Σ approved stock-out per warehouse and product, in one transaction; average costs stay.
// Stock rows without an approved bill keep their quantity. A workstation approving meanwhile
// makes it fail with a plain message and nothing changed. Returns the rows changed.
int Recompute();

// Whether any bill, approved or not, names the product in the warehouse.
bool UsedByBills(const Key &row);

enum class DeleteResult { Deleted, UsedByBills, Gone };
// Deletes a stock row no bill names, checking and deleting in one transaction with the product
// and warehouse rows locked (a bill saved elsewhere meanwhile makes it fail, nothing deleted).
DeleteResult DeleteRow(const Key &row);

// The message of a failed recompute or delete when another workstation held the rows.
QString BusyMessage();

} // namespace StockView
