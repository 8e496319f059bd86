/*
 * Stores a stock bill as one BUSBILL header row and its BUSBILL_2 lines, and keeps the two in
 * step. Each save or delete opens a transaction, writes or locks the header row first, then
 * touches the lines, and commits only once its checks have passed. LASTDATE serves as the bill's
 * version: Load reads it, SaveEdit and the deletes compare it, and each save or line deletion
 * writes a fresh Stamp. Totals have to be right before a save (AddUp sets them), because
 * checkStoredTotals compares the stored header with the stored lines and throws when they differ.
 */
#include "core/bills/BillOps.h"

#include "core/base/Common.h"
#include "core/sql/SqlError.h"
#include "core/sql/SqlText.h"
#include "core/sql/Transaction.h"
#include "core/store/UnitDm.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTime>

#include <optional>

using namespace Qt::StringLiterals;

namespace BillOps {

namespace {

QSqlDatabase db() { return Tdm::instance()->fdCon(); }

// The queries here cast amounts to VARCHAR, so they arrive as decimal text and never pass through
// a double. A NULL column gives a default Money.
Money money(const QVariant &v) { return v.isNull() ? Money() : Money::parse(v.toString()); }
QVariant m(Money v) { return QVariant::fromValue(v); }

// One parameter set serves both the INSERT of SaveNew and the UPDATE of SaveEdit, so a name
// changed here has to change in both statements. Texts are trimmed, except the bill type, which is
// bound as it stands.
SqlParams headerParams(const BillData &b, const QString &operMan)
{
    SqlParams p;
    p.set(u"code"_s, b.billCode.trimmed());
    p.set(u"ddate"_s, b.date);
    p.set(u"mycode"_s, b.myBillCode.trimmed());
    p.set(u"billman"_s, b.billMan.trimmed());
    p.set(u"cuscode"_s, b.cusCode.trimmed());
    p.set(u"cusname"_s, b.cusName.trimmed());
    p.set(u"cusaddr"_s, b.cusAddr.trimmed());
    p.set(u"cusphone"_s, b.cusPhone.trimmed());
    p.set(u"cusman"_s, b.cusMan.trimmed());
    p.set(u"ckname"_s, b.ckName.trimmed());
    p.set(u"dbillcode"_s, b.dBillCode.trimmed());
    p.set(u"fpcode"_s, b.fpCode.trimmed());
    p.set(u"moneytype"_s, b.moneyType.trimmed());
    p.set(u"shtype"_s, b.shType.trimmed());
    p.set(u"note"_s, b.billNote.trimmed());
    p.set(u"billmoney"_s, m(b.billMoney));
    p.set(u"billqty"_s, m(b.billQty));
    p.set(u"yhmoney"_s, m(b.yhMoney));
    p.set(u"ysmoney"_s, m(b.ysMoney));
    p.set(u"getedmoney"_s, m(b.getedMoney));
    p.set(u"operman"_s, operMan.trimmed());
    // The stamp is drawn once per parameter set. The savers read it back from the set after the
    // commit; a second call to Stamp() could differ from the stored LASTDATE, and the next save
    // would then end as Changed.
    p.set(u"now"_s, Stamp());
    p.set(u"type"_s, b.billType);
    return p;
}

// The bill number comes in separately because SaveNew draws it after the lines were filled in.
SqlParams lineParams(const QString &billCode, const BillLineData &l)
{
    SqlParams p;
    p.set(u"code"_s, billCode.trimmed());
    p.set(u"spcode"_s, l.code.trimmed());
    p.set(u"spname"_s, l.name.trimmed());
    p.set(u"spkg"_s, l.kg.trimmed());
    p.set(u"spdw"_s, l.dw.trimmed());
    p.set(u"spsn"_s, l.sn.trimmed());
    p.set(u"sppinpai"_s, l.pinpai.trimmed());
    p.set(u"spcolor"_s, l.color.trimmed());
    p.set(u"spprice"_s, m(l.price));
    p.set(u"spqty"_s, m(l.qty));
    p.set(u"jk"_s, m(l.jk));
    p.set(u"jkprice"_s, m(l.jkPrice));
    p.set(u"spmoney"_s, m(l.money));
    p.set(u"spnote"_s, l.note.trimmed());
    p.set(u"spinprice"_s, m(l.inPrice));
    // The cost amount is worked out here from quantity and cost price, 3 at 2.50 giving 7.50,
    // while the sales amount is taken from the line as given.
    p.set(u"spinmoney"_s, m(l.qty * l.inPrice));
    p.set(u"sh"_s, l.sh);
    return p;
}

// Shared by the batch insert of SaveNew and the added lines of SaveEdit; its placeholders have to
// match the names set in lineParams.
const QString kInsertLine =
    u"INSERT INTO BUSBILL_2(BILLCODE, SPCODE, SPNAME, SPKG, SPDW, SPSN, SPPINPAI, SPCOLOR, SPPRICE, SPQTY, JK, "
    u"JKPRICE, SPMONEY, SPNOTE, SPINPRICE, SPINMONEY, SH) VALUES (:code, :spcode, :spname, :spkg, :spdw, :spsn, "
    u":sppinpai, :spcolor, :spprice, :spqty, :jk, :jkprice, :spmoney, :spnote, :spinprice, :spinmoney, :sh)"_s;

// Recognises the error by the engine's message text, in any letter case. The text fits every
// primary or unique key, so the caller has to limit which statement it is asked about.
bool isDuplicateKey(const QString &text)
{
    return text.toLower().contains(u"violation of primary or unique key"_s);
}

// Takes the bill's header under a lock for a delete. Says why the delete must not go on: no
// such bill, an approved one, or — with the LASTDATE the caller read — a version saved since
// (line numbers are reused by saves, and a deleted bill's number is drawn again by the next).
std::optional<DeleteResult> lockForDelete(const QSqlDatabase &d, const SqlParams &key, const QString *lastDate)
{
    // WITH LOCK holds the header row until the transaction ends, so no approval or save can slip
    // in between this check and the delete. A NULL ISSH reads as 0, unapproved, and a NULL
    // LASTDATE as an empty text.
    QSqlQuery head = RunQuery(d, u"SELECT IIF(ISSH IS TRUE, 1, 0), COALESCE(LASTDATE, '') FROM BUSBILL "
                                 u"WHERE BILLCODE = :code WITH LOCK"_s, key);
    if (!NextRow(head))
        return DeleteResult::Missing;
    const bool approved = head.value(0).toInt() == 1;
    const QString stored = head.value(1).toString();
    head.finish();
    // Approval is tested before the version, so a bill that was both saved again and approved is
    // reported as Approved.
    if (approved)
        return DeleteResult::Approved;
    // A null pointer skips the version test. A bill stored without LASTDATE matches an empty text,
    // which is also what Load hands out for it.
    if (lastDate && *lastDate != stored)
        return DeleteResult::Changed;
    // No value means the row is locked and the caller may go on deleting in the same transaction.
    return std::nullopt;
}

// The header's totals are what its stored lines add up to, and the amount due is the amount
// less the discount: a caller whose sums disagree (a line left out, an amount due not taken
// from the amounts) is refused before anything is committed.
void checkStoredTotals(const QSqlDatabase &d, const QString &billCode)
{
    SqlParams key;
    key.set(u"code"_s, billCode.trimmed());
    // Reads back what was stored rather than trusting the figures in memory, so any rounding by
    // the columns is part of the comparison. A bill without lines adds up to 0.
    QSqlQuery q = RunQuery(d, u"SELECT CAST(h.BILLQTY AS VARCHAR(40)), CAST(h.BILLMONEY AS VARCHAR(40)), "
                              u"CAST(COALESCE(h.YHMONEY, 0) AS VARCHAR(40)), CAST(h.YSMONEY AS VARCHAR(40)), "
                              u"CAST((SELECT COALESCE(SUM(l.SPQTY), 0) FROM BUSBILL_2 l WHERE l.BILLCODE = h.BILLCODE) AS VARCHAR(40)), "
                              u"CAST((SELECT COALESCE(SUM(l.SPMONEY), 0) FROM BUSBILL_2 l WHERE l.BILLCODE = h.BILLCODE) AS VARCHAR(40)) "
                              u"FROM BUSBILL h WHERE h.BILLCODE = :code"_s,
                           key);
    if (!NextRow(q))
        throw SqlError(u"保存失败"_s);
    const Money qty = money(q.value(0)), amount = money(q.value(1)), discount = money(q.value(2)), due = money(q.value(3));
    const Money lineQty = money(q.value(4)), lineAmount = money(q.value(5));
    q.finish();
    // The comparison is exact, without tolerance. Lines of 100 and 50 with a discount of 10 need
    // an amount of 150 and 140 due; a header saying 150 due is refused.
    if (qty != lineQty || amount != lineAmount || due != amount - discount)
        throw SqlError(u"单据的合计数量或金额与商品明细不一致，单据没有保存。"_s);
}

} // namespace

void LockReferencedRows(const QSqlDatabase &db, const QString &warehouse, const QString &cusCode,
                        const QStringList &productCodes, bool requireExisting)
{
    // Gives true when the row exists and is now locked. A blank value also counts as found, so a
    // bill naming no warehouse is not refused for it.
    auto lock = [&](const QString &sql, const QString &value) {
        if (value.trimmed().isEmpty())
            return true;
        SqlParams p;
        p.set(u"v"_s, value.trimmed());
        return SelectValue(db, sql, p).isValid();
    };
    // The lock call stands first in the condition on purpose: it has to run even when
    // requireExisting is false, and swapping the two operands would skip the lock.
    if (!lock(u"SELECT CKNAME FROM ZLCKINFO WHERE CKNAME = :v WITH LOCK"_s, warehouse) && requireExisting)
        throw SqlError(u"仓库【"_s + warehouse.trimmed() + u"】不存在，可能已被删除或改名，请重新选择。"_s);
    // The result is not looked at: a trading unit without a record stops no save, one with a
    // record is locked.
    lock(u"SELECT CUSCODE FROM ZLCUSTOM WHERE CUSCODE = :v WITH LOCK"_s, cusCode);
    // Products are looked up, not locked: a lock on each of 200 product rows costs as much as
    // the save itself, and a product a bill names cannot be deleted (its use test sees the bill
    // once it is committed).
    if (!requireExisting)
        return;
    // A product on several lines is looked up once, and lines with a blank code are passed over.
    QSet<QString> seen;
    std::unique_ptr<PreparedStatement> product;
    for (const QString &code : productCodes) {
        const QString c = code.trimmed();
        if (c.isEmpty() || seen.contains(c))
            continue;
        seen.insert(c);
        SqlParams p;
        p.set(u"v"_s, c);
        // Prepared at the first code that needs it, then run again for each further one, so a bill
        // without product codes prepares nothing.
        if (!product)
            product = std::make_unique<PreparedStatement>(db, u"SELECT SPCODE FROM ZLSPINFO WHERE SPCODE = :v"_s, p);
        QSqlQuery &q = product->run(p);
        const bool found = NextRow(q);
        q.finish();
        // A line must name a product that exists (a code typed over and never looked up does not).
        if (!found)
            throw SqlError(u"商品【"_s + c + u"】不存在，请重新选择该行的商品。"_s);
    }
}

// Starts from zero, so it may be called after every change. Line amounts are added as they stand,
// not worked out again from price and quantity. Lines of 2 for 30 and 3 for 20 with a discount of
// 5 give quantity 5, amount 50 and 45 due.
void AddUp(BillData &bill)
{
    bill.billQty = Money();
    bill.billMoney = Money();
    for (const BillLineData &l : std::as_const(bill.lines)) {
        bill.billQty += l.qty;
        bill.billMoney += l.money;
    }
    bill.ysMoney = bill.billMoney - bill.yhMoney;
}

QString CodePrefix(const QString &billType) { return billType.trimmed() + u'.'; }

// The milliseconds are padded to three digits: 7 ms ends in ".007".
QString Stamp() { return NowText() + u'.' + QTime::currentTime().toString(u"zzz"_s); }

bool Load(const QString &billCode, BillData &b)
{
    SqlParams key;
    key.set(u"code"_s, billCode.trimmed());
    QSqlQuery h = RunQuery(db(), u"SELECT BILLCODE, BILLTYPE, DDATE, MYBILLCODE, BILLMAN, CUSCODE, CUSNAME, CUSADDR, CUSPHONE, "
                      u"CUSMAN, CKNAME, DBILLCODE, FPCODE, MONEYTYPE, SHTYPE, BILLNOTE, "
                      u"CAST(BILLMONEY AS VARCHAR(40)), CAST(BILLQTY AS VARCHAR(40)), CAST(YHMONEY AS VARCHAR(40)), "
                      u"CAST(YSMONEY AS VARCHAR(40)), CAST(GETEDMONEY AS VARCHAR(40)), ISSH, LASTDATE "
                      u"FROM BUSBILL WHERE BILLCODE = :code"_s,
                      key);
    // When there is no such bill the caller's data stays untouched; it is reset only after this
    // test.
    if (!NextRow(h))
        return false;
    auto t = [&](int i) { return h.value(i).toString().trimmed(); };
    // Clears what an earlier load left behind. The lines are appended further down and would
    // otherwise follow the old ones.
    b = BillData{};
    b.billCode = t(0);
    b.billType = t(1);
    b.date = h.value(2).toDate();
    b.myBillCode = t(3);
    b.billMan = t(4);
    b.cusCode = t(5);
    b.cusName = t(6);
    b.cusAddr = t(7);
    b.cusPhone = t(8);
    b.cusMan = t(9);
    b.ckName = t(10);
    b.dBillCode = t(11);
    b.fpCode = t(12);
    b.moneyType = t(13);
    b.shType = t(14);
    b.billNote = t(15);
    b.billMoney = money(h.value(16));
    b.billQty = money(h.value(17));
    b.yhMoney = money(h.value(18));
    b.ysMoney = money(h.value(19));
    b.getedMoney = money(h.value(20));
    b.isSh = h.value(21).toBool();
    // Kept exactly as stored, without the trimming of the other texts, because the version tests
    // compare it as a whole.
    b.lastDate = h.value(22).toString();
    h.finish();
    QSqlQuery l = RunQuery(db(), u"SELECT SH, SPCODE, SPNAME, SPKG, SPDW, SPSN, SPPINPAI, SPCOLOR, SPNOTE, "
                      u"CAST(SPPRICE AS VARCHAR(40)), CAST(SPQTY AS VARCHAR(40)), CAST(JK AS VARCHAR(40)), "
                      u"CAST(JKPRICE AS VARCHAR(40)), CAST(SPMONEY AS VARCHAR(40)), CAST(SPINPRICE AS VARCHAR(40)) "
                      u"FROM BUSBILL_2 WHERE BILLCODE = :code ORDER BY SH ASC"_s,
                      key);
    while (NextRow(l)) {
        auto s = [&](int i) { return l.value(i).toString().trimmed(); };
        // The values are assigned by position, so the order here has to follow the members of
        // BillLineData, where the note comes before the amounts. The SELECT's columns and these
        // indexes have to move together.
        b.lines << BillLineData{l.value(0).toInt(), s(1), s(2), s(3), s(4), s(5), s(6), s(7), s(8),
                                money(l.value(9)), money(l.value(10)), money(l.value(11)), money(l.value(12)),
                                money(l.value(13)), money(l.value(14))};
    }
    return true;
}

void SaveNew(BillData &bill, const QString &operMan)
{
    QSqlDatabase d = db();
    constexpr int kAttempts = 5;
    // The loop has no end condition: it leaves by the return after a commit or by an exception.
    // Each round has its own transaction and draws its own number.
    for (int attempt = 1;; ++attempt) {
        Transaction tx(d);
        const QString code = Tdm::instance()->GetBillCode(u"BUSBILL"_s, u"BillCode"_s, CodePrefix(bill.billType)).trimmed();
        // The number goes into a copy, so a failed save leaves the caller's bill as it was.
        BillData b = bill;
        b.billCode = code;
        SqlParams p = headerParams(b, operMan);
        // Only the header insert is guarded, since that is where a number already taken shows up.
        // Errors from the lines or the checks go straight to the caller.
        try {
            ExecSql(d, u"INSERT INTO BUSBILL (BILLCODE, DDATE, MYBILLCODE, BILLMAN, CUSCODE, CUSNAME, CUSADDR, CUSPHONE, "
                       u"CUSMAN, CKNAME, DBILLCODE, FPCODE, MONEYTYPE, SHTYPE, BILLNOTE, BILLMONEY, BILLQTY, YHMONEY, "
                       u"YSMONEY, GETEDMONEY, ISOVER, ISPRINT, OPERMAN, SHMAN, INPUTDATE, LASTDATE, ISSH, BILLTYPE) "
                       u"VALUES (:code, :ddate, :mycode, :billman, :cuscode, :cusname, :cusaddr, :cusphone, :cusman, "
                       u":ckname, :dbillcode, :fpcode, :moneytype, :shtype, :note, :billmoney, :billqty, :yhmoney, "
                       u":ysmoney, :getedmoney, FALSE, FALSE, :operman, '', :now, :now, FALSE, :type)"_s,
                    p);
        } catch (const SqlError &e) {
            // Another workstation saved a bill under this number a moment ago: draw again.
            if (isDuplicateKey(e.message()) && attempt < kAttempts)
                continue;
            // Reached by any other error at once, and by a duplicate number on the fifth attempt.
            throw;
        }
        QStringList codes;
        for (const BillLineData &l : std::as_const(b.lines))
            codes << l.code;
        LockReferencedRows(d, b.ckName, b.cusCode, codes, true);
        QList<SqlParams> sets;
        for (const BillLineData &l : std::as_const(b.lines))
            sets << lineParams(code, l);
        // A bill without lines skips the batch. Otherwise the count of inserted rows has to equal
        // the number of lines, or the commit is never reached.
        if (!sets.isEmpty() && ExecBatch(d, kInsertLine, sets) != sets.size())
            throw SqlError(u"保存失败"_s);
        checkStoredTotals(d, code);
        tx.commit();
        // The caller's bill learns its number and version only now, when the rows are committed.
        bill.billCode = code;
        bill.lastDate = p.value(u"now"_s).toString();
        bill.isSh = false;
        return;
    }
}

EditResult SaveEdit(BillData &bill, const QString &operMan)
{
    QSqlDatabase d = db();
    Transaction tx(d);
    SqlParams p = headerParams(bill, operMan);
    // The version the editor read, compared in the UPDATE's own WHERE clause so that test and
    // write are one step. The COALESCE on both sides makes a missing LASTDATE equal to an empty
    // one.
    p.set(u"loaded"_s, bill.lastDate);
    // Only an unapproved bill nobody saved since it was read: the header row is taken here.
    const int n = ExecSql(d, u"UPDATE BUSBILL SET DDATE = :ddate, MYBILLCODE = :mycode, BILLMAN = :billman, "
                             u"CUSCODE = :cuscode, CUSNAME = :cusname, CUSADDR = :cusaddr, CUSPHONE = :cusphone, "
                             u"CUSMAN = :cusman, CKNAME = :ckname, DBILLCODE = :dbillcode, FPCODE = :fpcode, "
                             u"MONEYTYPE = :moneytype, SHTYPE = :shtype, BILLNOTE = :note, BILLMONEY = :billmoney, "
                             u"BILLQTY = :billqty, YHMONEY = :yhmoney, YSMONEY = :ysmoney, GETEDMONEY = :getedmoney, "
                             u"ISOVER = FALSE, OPERMAN = :operman, LASTDATE = :now, ISSH = FALSE, BILLTYPE = :type "
                             u"WHERE BILLCODE = :code AND ISSH IS NOT TRUE "
                             u"AND COALESCE(LASTDATE, '') = COALESCE(CAST(:loaded AS VARCHAR(1000)), '')"_s,
                          p);
    // No row updated can mean three things, and the same key tells them apart: no bill is Missing,
    // ISSH set is Approved, and what remains is a different LASTDATE, Changed.
    if (n == 0) {
        SqlParams key;
        key.set(u"code"_s, bill.billCode.trimmed());
        const QVariant sh = SelectValue(d, u"SELECT IIF(ISSH IS TRUE, 1, 0) FROM BUSBILL WHERE BILLCODE = :code"_s, key);
        if (!sh.isValid())
            return EditResult::Missing;
        return sh.toInt() == 1 ? EditResult::Approved : EditResult::Changed;
    }
    QStringList codes;
    for (const BillLineData &l : std::as_const(bill.lines))
        codes << l.code;
    LockReferencedRows(d, bill.ckName, bill.cusCode, codes, true);
    if (!bill.lines.isEmpty()) {
        // The first line only serves as a sample of the parameters for preparing both statements;
        // it is saved in the loop like the others.
        const SqlParams sample = lineParams(bill.billCode, bill.lines.first());
        PreparedStatement update(d, u"UPDATE BUSBILL_2 SET SPCODE = :spcode, SPNAME = :spname, SPKG = :spkg, "
                                    u"SPDW = :spdw, SPSN = :spsn, SPPINPAI = :sppinpai, SPCOLOR = :spcolor, "
                                    u"SPPRICE = :spprice, SPQTY = :spqty, JK = :jk, JKPRICE = :jkprice, "
                                    u"SPMONEY = :spmoney, SPNOTE = :spnote, SPINPRICE = :spinprice, "
                                    u"SPINMONEY = :spinmoney WHERE BILLCODE = :code AND SH = :sh"_s,
                                 sample);
        PreparedStatement insert(d, kInsertLine, sample);
        for (const BillLineData &l : std::as_const(bill.lines)) {
            const SqlParams lp = lineParams(bill.billCode, l);
            QSqlQuery &q = update.run(lp);
            const int updated = q.numRowsAffected();
            q.finish();
            if (updated == 0)
                insert.run(lp).finish();
        }
    }
    // The check sums all stored lines, including those the bill no longer holds. With 60 and 40
    // stored, a bill carrying just the 60 line and a total of 60 is refused against 100; a line
    // has to go through DeleteLine first.
    checkStoredTotals(d, bill.billCode);
    tx.commit();
    bill.lastDate = p.value(u"now"_s).toString();
    return EditResult::Saved;
}

DeleteResult DeleteLine(const QString &billCode, int sh, QString *lastDate)
{
    QSqlDatabase d = db();
    Transaction tx(d);
    SqlParams key;
    key.set(u"code"_s, billCode.trimmed());
    key.set(u"sh"_s, sh);
    if (const auto refused = lockForDelete(d, key, lastDate))
        return *refused;
    // Returning here comes before any header change, so LASTDATE keeps its value when there was no
    // such line.
    if (ExecSql(d, u"DELETE FROM BUSBILL_2 WHERE BILLCODE = :code AND SH = :sh"_s, key) == 0)
        return DeleteResult::NoLine;
    // The header follows the lines left: quantity, amount and the amount due after the discount.
    SqlParams p = key;
    p.set(u"now"_s, Stamp());
    // The sums are taken after the line is gone. Lines of 60 and 40 with a discount of 10 become
    // amount 60 and 50 due once the 40 is deleted. The other lines keep their numbers, leaving a
    // gap.
    ExecSql(d, u"UPDATE BUSBILL SET "
               u"BILLQTY = (SELECT COALESCE(SUM(SPQTY), 0) FROM BUSBILL_2 WHERE BILLCODE = :code), "
               u"BILLMONEY = (SELECT COALESCE(SUM(SPMONEY), 0) FROM BUSBILL_2 WHERE BILLCODE = :code), "
               u"YSMONEY = (SELECT COALESCE(SUM(SPMONEY), 0) FROM BUSBILL_2 WHERE BILLCODE = :code) - COALESCE(YHMONEY, 0), "
               u"LASTDATE = :now WHERE BILLCODE = :code"_s,
            p);
    tx.commit();
    // Set only after the commit; a refused deletion leaves the caller's version as it was.
    if (lastDate)
        *lastDate = p.value(u"now"_s).toString();
    // Logged after the commit, so a refused or failed deletion leaves no entry.
    if (Tdm *dm = Tdm::instance())
        dm->WriteLog(u"删除了单据编码为【"_s + billCode.trimmed() + u"】关联的明细表序号为【"_s + QString::number(sh)
                     + u"】的数据"_s);
    return DeleteResult::Deleted;
}

DeleteResult DeleteBill(const QString &billCode, const QString *lastDate)
{
    QSqlDatabase d = db();
    Transaction tx(d);
    SqlParams key;
    key.set(u"code"_s, billCode.trimmed());
    // The header lock covers the lines too, as the saves and deletes here take the header before
    // they touch a line. Unlike DeleteLine, this function writes no log entry.
    if (const auto refused = lockForDelete(d, key, lastDate))
        return *refused;
    ExecSql(d, u"DELETE FROM BUSBILL_2 WHERE BILLCODE = :code"_s, key);
    ExecSql(d, u"DELETE FROM BUSBILL WHERE BILLCODE = :code"_s, key);
    tx.commit();
    return DeleteResult::Deleted;
}

} // namespace BillOps
