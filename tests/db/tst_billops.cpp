/*
 * Saves, edits and deletes bills through BillOps and then reads the tables with plain SQL, so the
 * stored rows are checked and not just the returned results. Most cases start from receipt(), a
 * bill whose totals agree with its lines, and spoil or change one thing. An edit depends on the
 * order of calls: Load hands out the save time, SaveEdit compares it with the stored one, and a
 * later save elsewhere makes the copy stale. Refusals come back as result values, while bad data
 * and failed statements throw SqlError; either way the tables must be as they were.
 */
#include "Fixture.h"
#include "core/bills/BillOps.h"
#include "core/bills/StockPosting.h"
#include "core/sql/SqlError.h"
#include "core/sql/SqlText.h"
#include "core/store/UnitDm.h"

#include <QSqlError>
#include <QtTest>
#include <functional>

using namespace Qt::StringLiterals;

namespace {
// Amounts are parsed from decimal text, so 8.3333 never passes through a binary double.
Money M(const char *text) { return Money::parse(QString::fromLatin1(text)); }

// A valid unsaved bill. Tests that alter a quantity or amount must bring the totals back in step
// with AddUp, unless a refusal is what they want.
BillData receipt()
{
    BillData b;
    b.billType = u"RK"_s;
    // A placeholder: SaveNew puts the drawn number in its place.
    b.billCode = u"RK.provisional"_s;
    b.date = QDate(2026, 12, 13);
    // The blanks are deliberate; the stored name must come out trimmed.
    b.billMan = u" 张三 "_s;
    b.cusCode = u"K0001"_s;
    b.cusName = u"供货商"_s;
    b.ckName = u"总仓"_s;
    b.shType = u"采购入库"_s;
    // Line numbers 1 and 3 leave a gap, which shows that lines keep their numbers when saved. The
    // cost 8.3333 for a quantity of 0.5 makes 4.16665, one decimal more than is stored, so
    // rounding is exercised; 4.1666 is expected.
    b.lines = {{1, u"S1"_s, u"螺丝"_s, {}, {}, {}, {}, {}, {}, M("2.5"), M("0.5"), M("1"), M("2.5"), M("1.25"), M("8.3333")},
               {3, u"S2"_s, u"螺母"_s, {}, {}, {}, {}, {}, u"备注"_s, M("1"), M("0.3"), M("1"), M("1"), M("0.3"), M("0")}};
    // The sums over both lines: 0.5 + 0.3 = 0.8 and 1.25 + 0.3 = 1.55. Less the discount of 0.05,
    // 1.5 is due.
    b.billQty = M("0.8");
    b.billMoney = M("1.55");
    b.yhMoney = M("0.05");
    b.ysMoney = M("1.5");
    return b;
}
} // namespace

// Saving and deleting bills: one transaction each, exact values, approved bills untouched.
class TestBillOps : public QObject, public TestFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QVERIFY(setUp());
        // A save is refused unless the warehouse and each line's product exist, so the ones used
        // by the bills below are made first.
        makeWarehouse(u"总仓"_s);
        for (const QString &code : {u"S1"_s, u"S2"_s, u"S3"_s})
            makeProduct(code);
    }
    void cleanup() { tearDown(); }

    void saveNewDrawsTheNumberAndStoresExactValues()
    {
        const QString today = QDate::currentDate().toString(u"yyyyMMdd"_s);
        makeBill(u"RK.%1-00007"_s.arg(today), u"RK"_s);   // taken already
        BillData b = receipt();
        BillOps::SaveNew(b, u"管理员"_s);
        // The number follows the highest one taken, 00007, and carries the current date, not the
        // bill's own date. SaveNew writes it back into the caller's bill.
        QCOMPARE(b.billCode, u"RK.%1-00008"_s.arg(today));
        QCOMPARE(one(u"SELECT BILLMAN || '|' || CAST(BILLQTY AS VARCHAR(30)) || '|' || CAST(YSMONEY AS VARCHAR(30)) || '|' "
                     u"|| IIF(ISSH, 'T', 'F') || '|' || BILLTYPE || '|' || OPERMAN FROM BUSBILL WHERE BILLCODE='%1'"_s.arg(b.billCode)),
                 u"张三|0.8000|1.5000|F|RK|管理员"_s);
        // The cost keeps its four decimals and the cost amount is rounded once.
        QCOMPARE(one(u"SELECT LIST(SH || ':' || CAST(SPQTY AS VARCHAR(30)) || ':' || CAST(SPINPRICE AS VARCHAR(30)) || ':' "
                     u"|| CAST(SPINMONEY AS VARCHAR(30)), ',') FROM (SELECT * FROM BUSBILL_2 WHERE BILLCODE='%1' ORDER BY SH)"_s
                         .arg(b.billCode)),
                 u"1:0.5000:8.3333:4.1666,3:0.3000:0.0000:0.0000"_s);
        BillData back;
        QVERIFY(BillOps::Load(b.billCode, back));
        QCOMPARE(back.lines.size(), 2);
        QCOMPARE(back.lines[0].inPrice, M("8.3333"));
        QCOMPARE(back.lines[1].sh, 3);
        QCOMPARE(back.ysMoney, M("1.5"));
        QVERIFY(!BillOps::Load(u"NONE"_s, back));
    }

    void numbersFollowOn()
    {
        const QString today = QDate::currentDate().toString(u"yyyyMMdd"_s);
        BillData first = receipt();
        BillOps::SaveNew(first, u"a"_s);
        BillData second = receipt();
        BillOps::SaveNew(second, u"b"_s);
        // Both bills start with the same provisional number. The first takes 00001 on an empty
        // table, so the second gets 00002.
        QCOMPARE(second.billCode, u"RK.%1-00002"_s.arg(today));
        QCOMPARE(one(u"SELECT COUNT(*) FROM BUSBILL_2"_s), u"4"_s);
    }

    void failedSaveWritesNothing()
    {
        BillData b = receipt();
        b.lines[1].code = QString(1200, u'x');   // longer than the line table takes: the last statement fails
        QVERIFY_THROWS_EXCEPTION(SqlError, BillOps::SaveNew(b, u"a"_s));
        // A header or first line written before the failure would make one of these counts
        // nonzero.
        QCOMPARE(one(u"SELECT COUNT(*) FROM BUSBILL"_s), u"0"_s);
        QCOMPARE(one(u"SELECT COUNT(*) FROM BUSBILL_2"_s), u"0"_s);
    }

    // An edit is refused when the bill was approved or saved elsewhere since it was read; an
    // approved bill's lines never change.
    void saveEditGuards()
    {
        BillData b = receipt();
        BillOps::SaveNew(b, u"a"_s);
        // Two copies of one bill, read with the same save time, stand for two workstations.
        BillData mine, theirs;
        QVERIFY(BillOps::Load(b.billCode, mine));
        QVERIFY(BillOps::Load(b.billCode, theirs));
        // Without the wait both saves could fall in one second, and the stale copy would still
        // match the stored time.
        QTest::qWait(1100);   // the save time is kept to the second
        theirs.billNote = u"改过"_s;
        QCOMPARE(BillOps::SaveEdit(theirs, u"b"_s), BillOps::EditResult::Saved);
        mine.lines[0].qty = M("9");
        QCOMPARE(BillOps::SaveEdit(mine, u"a"_s), BillOps::EditResult::Changed);
        // The refused edit must not have written its quantity of 9.
        QCOMPARE(one(u"SELECT CAST(SPQTY AS VARCHAR(30)) FROM BUSBILL_2 WHERE SH=1"_s), u"0.5000"_s);

        // Reading again picks up the newer save time, which lets this copy be saved.
        QVERIFY(BillOps::Load(b.billCode, mine));
        mine.lines[0].qty = M("2");
        mine.lines << BillLineData{7, u"S3"_s, u"垫片"_s, {}, {}, {}, {}, {}, {}, M("1"), M("4"), M("1"), M("1"), M("4"), M("0.5")};
        // The header has to follow the changed lines before saving; the quantity becomes 2 + 0.3 +
        // 4 = 6.3.
        BillOps::AddUp(mine);
        QCOMPARE(BillOps::SaveEdit(mine, u"a"_s), BillOps::EditResult::Saved);
        QCOMPARE(one(u"SELECT LIST(SH || ':' || CAST(SPQTY AS VARCHAR(30)), ',') FROM "
                     u"(SELECT * FROM BUSBILL_2 ORDER BY SH)"_s),
                 u"1:2.0000,3:0.3000,7:4.0000"_s);
        QCOMPARE(one(u"SELECT BILLNOTE FROM BUSBILL"_s), u"改过"_s);   // what this workstation read

        QCOMPARE(StockPosting::Approve(b.billCode, u"a"_s), StockPosting::Result::Done);
        BillData late;
        // Read after the approval, so the copy is up to date and the approval alone is the reason
        // for refusing it.
        QVERIFY(BillOps::Load(b.billCode, late));
        late.lines[0].qty = M("100");
        QCOMPARE(BillOps::SaveEdit(late, u"a"_s), BillOps::EditResult::Approved);
        QCOMPARE(one(u"SELECT CAST(SPQTY AS VARCHAR(30)) FROM BUSBILL_2 WHERE SH=1"_s), u"2.0000"_s);
        QCOMPARE(BillOps::DeleteLine(b.billCode, 1), BillOps::DeleteResult::Approved);
        QCOMPARE(BillOps::DeleteBill(b.billCode), BillOps::DeleteResult::Approved);
        QCOMPARE(one(u"SELECT COUNT(*) FROM BUSBILL_2"_s), u"3"_s);
    }

    // A line must name a product that exists, the bill a warehouse that exists.
    void unknownProductOrWarehouseRefused()
    {
        BillData b = receipt();
        b.lines[1].code = u"ZZZ"_s;
        try {
            BillOps::SaveNew(b, u"a"_s);
            // Reached only if SaveNew returns without throwing; QFAIL then ends the test.
            QFAIL("saved a line of a product that does not exist");
        } catch (const SqlError &e) {
            QCOMPARE(e.message(), u"商品【ZZZ】不存在，请重新选择该行的商品。"_s);
        }
        // Starts from a fresh receipt so that the warehouse is the one thing wrong.
        b = receipt();
        b.ckName = u"分仓"_s;
        try {
            BillOps::SaveNew(b, u"a"_s);
            QFAIL("saved a bill of a warehouse that does not exist");
        } catch (const SqlError &e) {
            QCOMPARE(e.message(), u"仓库【分仓】不存在，可能已被删除或改名，请重新选择。"_s);
        }
        // one() returns text, so the plus joins the two counts: "00" means both tables are empty.
        QCOMPARE(one(u"SELECT COUNT(*) FROM BUSBILL"_s) + one(u"SELECT COUNT(*) FROM BUSBILL_2"_s), u"00"_s);
    }

    // The header's totals are what the stored lines add up to; a save whose sums disagree is
    // refused with nothing written.
    void totalsMustAddUp()
    {
        const QString refused = u"单据的合计数量或金额与商品明细不一致，单据没有保存。"_s;
        // Each entry breaks one total and leaves the others right: 1.5501 against 1.55, 0.9
        // against 0.8, and 1.55 due where 1.55 − 0.05 = 1.5 is expected.
        const QList<std::pair<const char *, std::function<void(BillData &)>>> wrong{
            {"amount off by 0.0001", [](BillData &b) { b.billMoney = M("1.5501"); }},
            {"quantity off", [](BillData &b) { b.billQty = M("0.9"); }},
            {"amount due not amount less discount", [](BillData &b) { b.ysMoney = M("1.55"); }},
        };
        for (const auto &[what, spoil] : wrong) {
            BillData b = receipt();
            spoil(b);
            try {
                BillOps::SaveNew(b, u"a"_s);
                QFAIL(what);
            } catch (const SqlError &e) {
                QCOMPARE(e.message(), refused);
            }
            QCOMPARE(one(u"SELECT COUNT(*) FROM BUSBILL"_s) + one(u"SELECT COUNT(*) FROM BUSBILL_2"_s), u"00"_s);
        }
        // An edit that leaves a stored line out while its totals leave it out too.
        BillData b = receipt();
        BillOps::SaveNew(b, u"a"_s);
        BillData edit;
        QVERIFY(BillOps::Load(b.billCode, edit));
        // Save time and amount in one string, so a change to either is noticed after the refused
        // edit.
        const QString before = one(u"SELECT LASTDATE || CAST(BILLMONEY AS VARCHAR(30)) FROM BUSBILL"_s);
        edit.lines.removeLast();
        edit.lines[0].qty = M("1");
        edit.lines[0].money = M("2.5");
        BillOps::AddUp(edit);
        QVERIFY_THROWS_EXCEPTION(SqlError, BillOps::SaveEdit(edit, u"a"_s));
        QCOMPARE(one(u"SELECT LASTDATE || CAST(BILLMONEY AS VARCHAR(30)) FROM BUSBILL"_s), before);
        QCOMPARE(one(u"SELECT CAST(SPQTY AS VARCHAR(30)) FROM BUSBILL_2 WHERE SH = 1"_s), u"0.5000"_s);
    }

    void deleteLineKeepsTheHeaderInStep()
    {
        BillData b = receipt();
        BillOps::SaveNew(b, u"a"_s);
        QCOMPARE(BillOps::DeleteLine(b.billCode, 3), BillOps::DeleteResult::Deleted);
        QCOMPARE(one(u"SELECT CAST(BILLQTY AS VARCHAR(30)) || '|' || CAST(BILLMONEY AS VARCHAR(30)) || '|' || "
                     u"CAST(YSMONEY AS VARCHAR(30)) FROM BUSBILL"_s),
                 u"0.5000|1.2500|1.2000"_s);
        // Deleting a line also leaves a log entry that names the line number.
        QVERIFY(one(u"SELECT FIELD04 FROM TABLE_EX2"_s).contains(u"明细表序号为【3】"_s));
        QCOMPARE(BillOps::DeleteLine(b.billCode, 3), BillOps::DeleteResult::NoLine);
        // The editor that deleted the line saves after it; another workstation's save is still seen.
        QString mine = one(u"SELECT LASTDATE FROM BUSBILL"_s);   // as an editor opened now reads it
        QCOMPARE(BillOps::DeleteLine(b.billCode, 1, &mine), BillOps::DeleteResult::Deleted);
        // A successful delete changes the bill's save time and hands the new one back through the
        // pointer; otherwise the editor's next save would be refused as Changed.
        QCOMPARE(mine, one(u"SELECT LASTDATE FROM BUSBILL"_s));
        b.lastDate = mine;
        QCOMPARE(BillOps::SaveEdit(b, u"a"_s), BillOps::EditResult::Saved);
        // After another workstation's save the number may name another line: nothing is deleted.
        QString stale = u"2000-01-01 00:00:00"_s;
        QCOMPARE(BillOps::DeleteLine(b.billCode, 3, &stale), BillOps::DeleteResult::Changed);
        // A refused delete leaves the caller's time alone, so a retry with it is refused as well.
        QCOMPARE(stale, u"2000-01-01 00:00:00"_s);
        QCOMPARE(one(u"SELECT COUNT(*) FROM BUSBILL_2"_s), u"2"_s);
        QCOMPARE(BillOps::DeleteBill(b.billCode), BillOps::DeleteResult::Deleted);
        QCOMPARE(one(u"SELECT COUNT(*) FROM BUSBILL"_s) + one(u"SELECT COUNT(*) FROM BUSBILL_2"_s), u"00"_s);
        // The bill is gone, header and lines, so a second delete reports Missing and does not
        // throw.
        QCOMPARE(BillOps::DeleteBill(b.billCode), BillOps::DeleteResult::Missing);
    }
};

// The class with Q_OBJECT is declared in this .cpp, so its moc output has to be included here.
QTEST_MAIN(TestBillOps)
#include "tst_billops.moc"
