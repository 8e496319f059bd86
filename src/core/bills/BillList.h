#pragma once

#include "core/base/SearchField.h"

#include "core/base/Money.h"
#include "core/sql/SqlText.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>
#include <utility>

class Dataset;

// Which bills a list shows by approval: approved only, unapproved only, all; settled and
// unsettled are read from the list's own settlement choice.
enum class TBillState { bsComfir, bsCancel, bsAll, bsOver, bsNotOver };

// The search a bill list runs: a date range ("yyyy-MM-dd"), an optional field and value
// (containing match when FLike), and the approval state.
struct TSearchObj
{
    QString FBeginDate, FEndDate;
    QString FFieldName, FFieldValue;
    bool FLike = false;
    TBillState FBs = TBillState::bsAll;
};


// The bill lists' searches and their bulk commands.
namespace BillList {

enum class Settlement { Any, Settled, Unsettled };

// The columns a bill list of the type ("RK", "CK") may be searched on, in the order offered.
QList<TFieldObj> SearchFields(const QString &billType);

// " WHERE BILLTYPE=:vnType AND dDate BETWEEN :vnFrom AND :vnTo" and the field, approval and
// settlement conditions, the values bound in params (the field's as :vnValue). A field that is
// not one of the list's search fields, or a blank field or value, adds no condition.
QString Condition(const QString &billType, const TSearchObj &search, Settlement settlement, SqlParams &params);

// Opens the list data set on the bills the search finds, in bill-number order: every one. The
// rows arrive in packets as they are shown (a year of bills opens as fast as a day's).
void Open(Dataset &list, const QString &billType, const TSearchObj &search, Settlement settlement);

// The list row of one bill as Open lists it (every column, by name), when the search finds the
// bill; nullopt when it does not (deleted, or changed so that it no longer matches).
std::optional<QVariantMap> ListedRow(const QString &billType, const TSearchObj &search, Settlement settlement,
                                     const QString &billCode);

// What one listed row adds to Totals (its columns by name, as ListedRow gives them).
QHash<QString, Money> RowSums(const QVariantMap &row);

// The sums of the amount columns over every bill the search finds (BILLMONEY, BILLQTY,
// YHMONEY, YSMONEY, GETEDMONEY and NOGET = YSMONEY − GETEDMONEY), exact.
QHash<QString, Money> Totals(const QString &billType, const TSearchObj &search, Settlement settlement);

// Bulk settlement over exactly the listed bills, in one transaction: each approved bill not yet
// settled gets its amount received/paid set to the amount due and is marked settled (settle),
// or each approved settled bill gets 0 and is marked unsettled (!settle). Unapproved bills are
// skipped, also when another workstation took the approval back meanwhile. Returns how many
// bills changed. Throws SqlError with nothing changed.
int Settle(const QStringList &billCodes, bool settle);

// The ranges of the year and month lists: "今年", "去年", "前年" from today; "上一年",
// "下一年" step from the year of the range shown. Months, "全年", "上半年", "下半年" lie in the
// year of the range shown. An unknown item gives an invalid range.
std::pair<QDate, QDate> YearRange(const QString &item, const QDate &shownBegin, const QDate &today);
std::pair<QDate, QDate> MonthRange(const QString &item, const QDate &shownBegin);

} // namespace BillList
