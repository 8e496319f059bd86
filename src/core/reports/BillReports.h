#pragma once

#include "core/reports/ReportDef.h"

#include <QList>

// What was bought and sold line by line, who owes us and whom we owe, and what we earned.
namespace Reports {

// "入库单明细表" (mmCKJHDetail) and "出库单明细表" (mmSXCHDetail): one row per bill line with its
// bill; a row opens its bill read-only.
const Definition &InBillLines();
const Definition &OutBillLines();

// "入库单统计表" (mmCKCount) and "出库单统计报表" (mmXSCount): quantity and amount of the lines
// per trading unit, per handler or per product, the groupings in the order of the window's
// "统计类型" list.
enum class CountBy { Unit, Handler, Product };
const Definition &InBillCount(CountBy by);
const Definition &OutBillCount(CountBy by);
// The three groupings of a statistics window, in order.
QList<const Definition *> InBillCounts();
QList<const Definition *> OutBillCounts();

// "应收款统计" (mmYs) and "应付款统计" (mmYf): per trading unit, what the approved bills of the
// period say is owed.
const Definition &Receivables();
const Definition &Payables();

// "商品利润明细" (mmSpLR): per approved stock-out line, its amount less its recorded cost.
const Definition &LineProfit();
// "整张出库单利润统计" (mmBillLR): per approved stock-out bill, its amount due less its lines'
// recorded cost.
const Definition &BillProfit();

// Every report that prints, for the default templates.
QList<const Definition *> PrintedReports();

} // namespace Reports
