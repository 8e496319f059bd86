/*
 * Posts a bill's lines to the warehouse stock, or takes them back, together with the approval flag
 * on the bill. The public functions differ in direction, connection and whether a version must
 * match; all lead to withRetries(), which runs once() as one transaction and repeats it when
 * another workstation gets in the way. Inside, the flag is switched first, then the referenced
 * rows are locked, then each line reads and writes its stock row. Stock-in lines move the average
 * cost through PostIn() and UnpostIn(), while stock-out lines change the quantity alone.
 */
#include "core/bills/StockPosting.h"
#include "core/bills/BillOps.h"

#include "core/sql/SqlError.h"
#include "core/sql/SqlText.h"
#include "core/sql/Transaction.h"
#include "core/store/UnitDm.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <optional>

using namespace Qt::StringLiterals;

namespace {
// A text cut to the 500 characters of a stock row's copy, never inside a surrogate pair.
QString stockCopy(const QString &text)
{
    if (text.size() <= 500)
        return text;
    // Index 499 is the last unit that would be kept. If it opens a surrogate pair, its other half
    // lies at 500, so the cut moves back to 499 units.
    return text.left(text.at(499).isHighSurrogate() ? 499 : 500);
}
} // namespace

namespace StockPosting {

namespace {

// One hook shared by the process, created at first use. An empty function tests as false, and the
// posting loop then skips it.
std::function<void(int)> &lineHook()
{
    static std::function<void(int)> hook;
    return hook;
}

// (a × b + c × 10^4) ÷ d for values in units of 0.0001, rounded half to even to 0.0001.
Money weighted(Money q0, Money p0, Money m, Money q1)
{
    // Both terms are brought to units of 10^-8, so dividing by a quantity in 10^-4 gives a price
    // in 10^-4. For 10 pieces at 2 plus an amount of 30 for 5 more: (100000 × 20000 + 300000 ×
    // 10000) ÷ 150000 = 33333, or 3.3333. The products can exceed 64 bits, hence the wide type. q1
    // must not be zero; both callers handle that case first.
    const __int128 num = __int128(q0.units()) * p0.units() + __int128(m.units()) * Money::Scale;
    const __int128 den = q1.units();
    __int128 quot = num / den;
    __int128 rem = num % den;
    // Integer division cuts toward zero, so rounding moves the quotient away from zero by one. A
    // tie goes to the even neighbour: 2.5 units become 2, 3.5 become 4. The sign comes from the
    // operands because a quotient of 0 has lost it: -0.6 must become -1.
    if (rem != 0) {
        const __int128 absRem2 = (rem < 0 ? -rem : rem) * 2;
        const __int128 absDen = den < 0 ? -den : den;
        const bool negative = (num < 0) != (den < 0);
        if (absRem2 > absDen || (absRem2 == absDen && (quot % 2 != 0)))
            quot += negative ? -1 : 1;
    }
    return Money::fromUnits(qint64(quot));
}

Money moneyOf(const QVariant &text)
{
    // Amounts come as the engine's own text of NUMERIC(18,4): exact to the last unit.
    return text.isNull() ? Money() : Money::parse(text.toString());
}

struct Line
{
    QString code, name, kg, dw, sn, pinpai, color;
    // Read from SPQTY, JKPRICE and SPMONEY: the cost uses the purchase price and the line's stored
    // amount, not quantity times price.
    Money qty, price, amount;
};

// One attempt. The returns before commit() leave the transaction uncommitted, and a repeated
// attempt reads the bill again from the start.
Result once(QSqlDatabase d, const QString &billCode, const QString &userName, bool approve,
            const std::optional<QString> &expectedLastDate)
{
    Transaction tx(d);
    SqlParams key;
    key.set(u"code"_s, billCode);
    // The header first, under its lock: only the state change the caller asked for counts.
    SqlParams flags = key;
    flags.set(u"man"_s, userName.trimmed());
    if (expectedLastDate)
        flags.set(u"loaded"_s, *expectedLastDate);
    // Without an expected version the condition is left out and whatever is stored qualifies. NULL
    // and an empty LASTDATE count as equal.
    const QString sameVersion = expectedLastDate
        ? u" AND COALESCE(LASTDATE, '') = COALESCE(CAST(:loaded AS VARCHAR(1000)), '')"_s : QString();
    // The WHERE demands the opposite state, so approving a bill twice changes no row the second
    // time and its stock is not posted again. ISOVER marks a bill whose paid amount equals the
    // amount due, with NULL taken as 0.
    const int changed = ExecSql(d, approve
        ? u"UPDATE BUSBILL SET ISSH = TRUE, SHMAN = :man, "
          u"ISOVER = IIF(COALESCE(GETEDMONEY, 0) = COALESCE(YSMONEY, 0), TRUE, FALSE) "
          u"WHERE BILLCODE = :code AND ISSH IS NOT TRUE"_s + sameVersion
        : u"UPDATE BUSBILL SET ISSH = FALSE, SHMAN = :man, ISOVER = FALSE "
          u"WHERE BILLCODE = :code AND ISSH IS TRUE"_s + sameVersion,
        flags);
    // Nothing was switched, so the row is read to find out why. If the approval state was the
    // right one to start from, the version condition is what failed.
    if (changed == 0) {
        QSqlQuery h = RunQuery(d, u"SELECT IIF(ISSH IS TRUE, 1, 0), COALESCE(LASTDATE, '') FROM BUSBILL "
                                  u"WHERE BILLCODE = :code"_s, key);
        if (!NextRow(h))
            return Result::Missing;
        const bool isSh = h.value(0).toInt() == 1;
        if (isSh == approve)
            return approve ? Result::AlreadyApproved : Result::NotApproved;
        return Result::Changed;
    }
    QString type, warehouse;
    {
        QSqlQuery h = RunQuery(d, u"SELECT BILLTYPE, CKNAME FROM BUSBILL WHERE BILLCODE = :code"_s, key);
        if (NextRow(h)) {
            type = h.value(0).toString().trimmed();
            warehouse = h.value(1).toString().trimmed();
        }
    }
    QList<Line> lines;
    {
        QSqlQuery l = RunQuery(d, u"SELECT SPCODE, SPNAME, SPKG, SPDW, SPSN, SPPINPAI, SPCOLOR, "
                          u"CAST(SPQTY AS VARCHAR(40)), CAST(JKPRICE AS VARCHAR(40)), CAST(SPMONEY AS VARCHAR(40)) "
                          u"FROM BUSBILL_2 WHERE BILLCODE = :code ORDER BY SH"_s,
                          key);
        while (NextRow(l))
            lines << Line{l.value(0).toString().trimmed(), l.value(1).toString(), l.value(2).toString(),
                          l.value(3).toString(), l.value(4).toString(), l.value(5).toString(), l.value(6).toString(),
                          moneyOf(l.value(7)), moneyOf(l.value(8)), moneyOf(l.value(9))};
    }
    {
        QStringList codes;
        for (const Line &line : std::as_const(lines))
            codes << line.code;
        // The warehouse and products stay as they are until the posting is committed.
        BillOps::LockReferencedRows(d, warehouse, QString(), codes);
    }
    // Types other than "RK" are posted as stock-outs.
    const bool stockIn = type == u"RK"_s;
    // Prepared once for the whole bill: a bill of 200 lines runs 200 reads and 200 writes.
    SqlParams sample;
    sample.set(u"qty"_s, QVariant::fromValue(Money()));
    sample.set(u"price"_s, QVariant::fromValue(Money()));
    PreparedStatement readRow(d, u"SELECT CAST(SPQTY AS VARCHAR(40)), CAST(SPPRICE AS VARCHAR(40)) FROM STOCKINFO "
                                 u"WHERE CKNAME = :ck AND SPCODE = :code WITH LOCK"_s, sample);
    // Ends with the WHERE clause, so it has to stay the last part of the UPDATE text.
    const QString descriptors = u"SPNAME = :name, SPKG = :kg, SPDW = :dw, SPSN = :sn, SPPINPAI = :pinpai, SPCOLOR = :color "
                                u"WHERE CKNAME = :ck AND SPCODE = :code"_s;
    // A stock-out leaves SPPRICE alone, because issuing goods does not change their average cost.
    PreparedStatement updateRow(d, (stockIn ? u"UPDATE STOCKINFO SET SPQTY = :qty, SPPRICE = :price, "_s
                                            : u"UPDATE STOCKINFO SET SPQTY = :qty, "_s) + descriptors, sample);
    PreparedStatement insertRow(d, u"INSERT INTO STOCKINFO (CKNAME, SPCODE, SPNAME, SPKG, SPDW, SPSN, SPPINPAI, SPCOLOR, "
                                   u"SPQTY, SPPRICE) VALUES (:ck, :code, :name, :kg, :dw, :sn, :pinpai, :color, :qty, :price)"_s,
                                sample);
    int n = 0;
    for (const Line &line : std::as_const(lines)) {
        ++n;
        if (lineHook())
            lineHook()(n);
        SqlParams row;
        row.set(u"ck"_s, warehouse);
        row.set(u"code"_s, line.code);
        // A fresh read of the row, taken under its lock until the commit.
        QSqlQuery &s = readRow.run(row);
        const bool exists = NextRow(s);
        // A product on two lines builds on its own earlier result: from 10 in stock, lines of 4
        // and 3 leave 6 and then 3. A missing row counts as quantity 0 at price 0.
        const Stock before{exists ? moneyOf(s.value(0)) : Money(), exists ? moneyOf(s.value(1)) : Money()};
        // The values are copied out by now, and the cursor is closed before the same statement
        // runs for the next line.
        s.finish();
        Stock after = before;
        if (stockIn)
            after = approve ? PostIn(before, line.qty, line.price, line.amount)
                            : UnpostIn(before, line.qty, line.price, line.amount);
        else
            after.qty = approve ? before.qty - line.qty : before.qty + line.qty;
        row.set(u"qty"_s, QVariant::fromValue(after.qty));
        // A row made by a stock-out has no cost.
        row.set(u"price"_s, stockIn ? QVariant::fromValue(after.price) : QVariant());
        // The stock row's copies hold 500 characters; a line saved from a product whose longer
        // name came from an older build is copied cut, never refused at approval.
        row.set(u"name"_s, stockCopy(line.name));
        row.set(u"kg"_s, stockCopy(line.kg));
        row.set(u"dw"_s, stockCopy(line.dw));
        row.set(u"sn"_s, stockCopy(line.sn));
        row.set(u"pinpai"_s, stockCopy(line.pinpai));
        row.set(u"color"_s, stockCopy(line.color));
        (exists ? updateRow : insertRow).run(row).finish();
    }
    tx.commit();
    return Result::Done;
}

// Conflicts alone are repeated; other errors leave at once. The pauses are 20, 40, 60, 80 and 100
// ms, so the calling thread sleeps up to 300 ms in all before the sixth and last attempt.
Result withRetries(QSqlDatabase d, const QString &billCode, const QString &userName, bool approve,
                   const std::optional<QString> &expectedLastDate = std::nullopt)
{
    constexpr int kAttempts = 6;
    for (int attempt = 1;; ++attempt) {
        try {
            return once(d, billCode, userName, approve, expectedLastDate);
        } catch (const SqlError &e) {
            if (!IsConflict(e.message()))
                throw;
            if (attempt == kAttempts)
                throw SqlError(ConflictMessage() + u"\n"_s + e.message());
            // Another workstation holds the rows: its transaction ends in moments.
            QThread::msleep(20 * attempt);
        }
    }
}

} // namespace

// 10 pieces at 2 plus 10 more for an amount of 40 give 20 at 3. An empty stock takes the price d,
// and one that comes out at zero keeps its old price, since there is nothing to divide by.
// Negative stock can push the average below zero: -5 at 4 plus 10 for 10 gives -2, and d is used
// instead.
Stock PostIn(Stock s, Money q, Money d, Money m)
{
    const Money q1 = s.qty + q;
    Money p1;
    if (s.qty.isZero())
        p1 = d;
    else if (q1.isZero())
        p1 = s.price;
    else
        p1 = weighted(s.qty, s.price, m, q1);
    if (p1 < Money())
        p1 = d;
    return {q1, p1};
}

// Runs the average backwards by subtracting the amount: 20 at 3 less 10 for 40 leaves 10 at 2. If
// the price has since fallen, the result can be negative, as with 20 at 1 less 10 for 40, and the
// current price is kept.
Stock UnpostIn(Stock s, Money q, Money d, Money m)
{
    const Money q1 = s.qty - q;
    Money p1;
    if (s.qty.isZero())
        p1 = d;
    else if (q1.isZero())
        p1 = s.price;
    else
        p1 = weighted(s.qty, s.price, -m, q1);
    if (p1 < Money())
        p1 = s.price;
    return {q1, p1};
}

// No version is passed, so the bill is posted whatever its LASTDATE says.
Result Approve(const QString &billCode, const QString &userName)
{
    return withRetries(Tdm::instance()->fdCon(), billCode, userName, true);
}

Result ApproveAsRead(const QString &billCode, const QString &userName, const QString &lastDate)
{
    return withRetries(Tdm::instance()->fdCon(), billCode, userName, true, lastDate);
}

Result UnapproveAsRead(const QString &billCode, const QString &userName, const QString &lastDate)
{
    return withRetries(Tdm::instance()->fdCon(), billCode, userName, false, lastDate);
}

Result Unapprove(const QString &billCode, const QString &userName)
{
    return withRetries(Tdm::instance()->fdCon(), billCode, userName, false);
}

// Works on the caller's connection instead of the shared one, again without a version test.
Result Approve(QSqlDatabase db, const QString &billCode, const QString &userName)
{
    return withRetries(db, billCode, userName, true);
}

Result Unapprove(QSqlDatabase db, const QString &billCode, const QString &userName)
{
    return withRetries(db, billCode, userName, false);
}

bool IsConflict(const QString &driverText)
{
    const QString t = driverText.toLower();
    // The texts are compared in lower case, so new ones must be written that way. A duplicate key
    // in STOCKINFO counts as a conflict because two workstations may both find no row and insert
    // it; on the retry the row exists and is updated.
    return t.contains(u"update conflicts with concurrent update"_s) || t.contains(u"deadlock"_s)
           || t.contains(u"lock conflict"_s) || t.contains(u"concurrent transaction"_s)
           || (t.contains(u"violation of primary or unique key"_s) && t.contains(u"pk_stockinfo"_s));
}

QString ConflictMessage()
{
    return u"另一台电脑正在修改同一张单据或同一商品的库存，本次操作没有完成，请稍后再试一次。"_s;
}

// The driver's text stays below the friendly message, so the detail is not lost.
QString PlainErrorText(const std::exception &e)
{
    const QString text = ErrorText(e);
    return IsConflict(text) ? ConflictMessage() + u"\n"_s + text : text;
}

// The hook runs inside the open transaction, before each line's stock row is read, and gets the
// line's position counted from 1. An empty function switches it off.
void SetLineHookForTests(std::function<void(int)> hook) { lineHook() = std::move(hook); }

} // namespace StockPosting
