#pragma once

#include "core/base/Money.h"

#include <QSqlDatabase>
#include <QString>
#include <functional>

// Stock moves only when a bill is approved (审核) or un-approved (去审). Both run in one
// transaction that takes the bill header and every stock row it touches under a lock, so two
// workstations never lose a quantity and one bill never posts twice.
namespace StockPosting {

// A stock row's quantity and moving average cost.
struct Stock
{
    Money qty;
    Money price;
};

// The average cost arithmetic of a receipt line (q at discounted price d, amount m) and of
// taking it back. The quotient (q0 × p0 ± m) ÷ q1 is exact before it is rounded once to four
// decimals, half to even. The first receipt (q0 exactly 0) takes d; a zero result quantity keeps
// p0. A cost is never negative: where the formula would give one, posting takes d and
// un-posting keeps p0.
Stock PostIn(Stock s, Money q, Money d, Money m);
Stock UnpostIn(Stock s, Money q, Money d, Money m);

enum class Result {
    Done,
    AlreadyApproved,   // approve of an approved bill: nothing changed
    NotApproved,       // un-approve of an unapproved bill: nothing changed
    Missing,           // no such bill
    Changed,           // saved by another workstation since the caller read it: nothing changed
};

// Approves the stored bill (its header and lines as saved) or takes the approval back: header
// flags ISSH, SHMAN (the operator), ISOVER, and every line posted with a fresh read of its stock
// row. Retries a few times when another workstation holds the same rows; then throws
// SqlError with a plain message. Any failure leaves everything as it was.
Result Approve(const QString &billCode, const QString &userName);
Result Unapprove(const QString &billCode, const QString &userName);
// Approves the bill only as the caller last read or saved it (its LASTDATE): an editor must not
// post a version another workstation saved meanwhile, which the clerk has never seen.
Result ApproveAsRead(const QString &billCode, const QString &userName, const QString &lastDate);
// Takes back the approval of the version the caller listed.
Result UnapproveAsRead(const QString &billCode, const QString &userName, const QString &lastDate);
// The same on a connection of the caller's (another thread, another workstation in tests).
Result Approve(QSqlDatabase db, const QString &billCode, const QString &userName);
Result Unapprove(QSqlDatabase db, const QString &billCode, const QString &userName);

// Whether an engine error means another transaction holds the rows (lock or update conflict,
// a stock row created at the same moment elsewhere).
bool IsConflict(const QString &driverText);

// The message a clerk sees when the retries did not help.
QString ConflictMessage();
// The text of a failure as a clerk reads it: an engine conflict says first that another
// workstation holds the rows, the driver's text after it.
QString PlainErrorText(const std::exception &e);

// Tests stop a posting before the given line (1-based) by throwing from here.
void SetLineHookForTests(std::function<void(int line)> hook);

} // namespace StockPosting
