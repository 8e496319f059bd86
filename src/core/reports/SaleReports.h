#pragma once

#include "core/reports/ReportDef.h"

#include <QDate>
#include <QPair>
#include <QStringList>

// How the shop is doing: stock-out per day, month or year (per product or per whole bill), and
// per trading unit or handler.
namespace Reports {

enum class Period { Day, Month, Year };

// "每日商品出库统计", "每月商品出库统计", "年终出库报表": stock-out lines per period and product.
const Definition &SaleByProduct(Period period);
// "每日商品送货统计", "每月商品送货统计", "年终销售报表": stock-out bills per period.
const Definition &SaleByBill(Period period);
// "按往来单位统计出库" (mmkhsum) and "按经手人统计报表" (mmEmpSum).
const Definition &OutByUnit();
const Definition &OutByHandler();

// The quick range choices of the month and year windows, and the range each gives: from
// today, or for "上月" and "下月" from the month of the range's end shown.
QStringList MonthChoices();
QStringList YearChoices();
QPair<QDate, QDate> MonthChoiceRange(const QString &choice, const QDate &today, const QDate &shownEnd);
QPair<QDate, QDate> YearChoiceRange(const QString &choice, const QDate &today);

// A chart's bars from a report's rows: the value summed per label. Periods keep their order;
// other labels are ranked by value, the first `top` kept and the rest summed as "其他".
struct ChartBar
{
    QString label;
    Money value;
};
QList<ChartBar> ChartBars(Dataset &rows, const QString &labelField, const QString &valueField, bool ordered,
                          int top = 20);

} // namespace Reports
