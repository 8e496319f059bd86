#pragma once

#include "core/base/Money.h"
#include "core/reports/ReportDef.h"

#include <QDate>
#include <QSqlDatabase>
#include <future>
#include <optional>

// The home page's figures at a glance, each read by one small query; a figure that could not be
// read is empty (the page shows a dash, never an error).
namespace Glance {

struct Figures
{
    std::optional<Money> todayOut;     // approved stock-out bills of the day: their amounts
    std::optional<Money> monthOut;     // the same over the day's month
    std::optional<int> unapproved;     // bills of either kind not approved yet
    std::optional<int> belowLower;     // stock rows below their product's lower limit, as the stock view counts them
};

// On a connection; `stockRows` is the stock view's statement (StockView::Build).
Figures Read(const QSqlDatabase &db, const QDate &today, const Reports::Query &stockRows);
// On a connection of its own, opened like the data module's, for the page not to wait (on a large
// account set the figures take a second or two).
std::future<Figures> ReadInBackground(const QDate &today);

} // namespace Glance
