#include "Fixture.h"
#include "core/bills/BillOps.h"
#include "core/bills/BillSession.h"
#include "core/bills/StockPosting.h"
#include "core/store/AppState.h"

#include <QtTest>
#include <functional>

using namespace Qt::StringLiterals;
using C = BillLinesModel::Column;

// One bill's rules and workflow without a window: the checks in their order, the totals the
// session computes and stores, and the versions it saves, approves and un-approves from.
class TestBillSession : public QObject, public TestFixture
{
    Q_OBJECT

    static BillSession::Kind stockIn() { return {u"RK"_s, u"请选择入库类型"_s, false}; }
    static BillSession::Kind stockOut() { return {u"CK"_s, u"请选择出库类型"_s, true}; }

    // A header that passes every check, and one line of S1 at the given price and quantity.
    static void fill(BillSession &s, const QString &qty = u"2"_s)
    {
        BillSession::Header &h = s.header();
        h.billMan = u"张三"_s;
        h.customer = u"K1)东方五金"_s;
        h.ckName = u"总仓"_s;
        h.shType = u"采购入库"_s;
        s.lines().fillRow(0, {u"S1"_s, u"螺丝"_s, {}, {}, {}, {}, {}, {}, 1.25_m, 0.5_m});
        s.lines().setData(s.lines().index(0, C::Qty), qty);
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(setUp());
        makeWarehouse(u"总仓"_s);
        makeUnit(u"K1"_s, u"东方五金"_s);
        makeProduct(u"S1"_s, u"螺丝"_s);
        makeProduct(u"S2"_s, u"螺母"_s);
        G().iStockTip = 1;
    }
    void cleanup() { tearDown(); }

    // Each check stops the save with its message until its input is given, in this order.
    void checksInOrder()
    {
        BillSession s(stockIn());
        QVERIFY(s.startNew().ok);
        QVERIFY(s.header().billCode.startsWith(u"RK."_s));
        BillSession::Header &h = s.header();
        h.billMan.clear();
        h.shType.clear();
        h.ckName.clear();
        using F = BillSession::Field;
        const QList<std::tuple<std::function<void()>, F, QString>> steps{
            {[&] { h.billCode.clear(); }, F::Code, u"单据编号不能为空。"_s},
            {[&] { h.billCode = u"RK.1"_s; }, F::Employee, u"请选择经手人。"_s},
            {[&] { h.billMan = u"张三"_s; }, F::Customer, u"请选择对方单位。"_s},
            {[&] { h.customer = u"K1)东方五金"_s; }, F::Warehouse, u"请选择仓库"_s},
            {[&] { h.ckName = u"总仓"_s; }, F::Type, u"请选择入库类型"_s},
            {[&] { h.shType = u"采购入库"_s; h.discount = u"1..2"_s; }, F::Discount, u"提示：“1..2”不是有效的金额。"_s},
            {[&] { h.discount = u" "_s; h.paid = u"五元"_s; }, F::Paid, u"提示：“五元”不是有效的金额。"_s},
            {[&] { h.paid.clear(); }, F::Lines, u"表格中的商品资料填写不完整。如：数量、单价等商品信息"_s},
            {[&] {
                 s.lines().fillRow(0, {u"S1"_s, u"螺丝"_s, {}, {}, {}, {}, {}, {}, 1_m, 1_m});
                 s.lines().setData(s.lines().index(0, C::Qty), u"1..2"_s);
             },
             F::Lines, u"表格中的商品资料填写不完整。如：数量、单价等商品信息"_s},
            {[&] {
                 // Each line fits; their sum does not.
                 for (int row : {0, 1}) {
                     s.lines().fillRow(row, {u"S"_s + QString::number(row + 1), u"x"_s, {}, {}, {}, {}, {}, {}, 10_m, 1_m});
                     s.lines().setData(s.lines().index(row, C::Qty), u"50000000000000"_s);
                 }
             },
             F::Lines,
             u"合计金额超出范围，请检查表格中的数量和单价。"_s},
            {[&] {
                 s.lines().removeLine(1);
                 s.lines().setData(s.lines().index(0, C::Qty), u"3"_s);
                 h.discount = u"-922337203685477"_s;
             },
             F::Discount, u"提示：“-922337203685477”不是有效的金额。"_s},
        };
        for (const auto &[fix, field, message] : steps) {
            fix();
            const auto problem = s.check();
            QVERIFY2(problem, qPrintable(message));
            QCOMPARE(problem->field, field);
            QCOMPARE(problem->message, message);
        }
        // Blank amounts count as 0 and are shown so.
        h.discount.clear();
        QVERIFY(!s.check());
        QCOMPARE(h.discount, u"0"_s);
        QCOMPARE(h.paid, u"0"_s);
        QCOMPARE(one(u"SELECT COUNT(*) FROM BUSBILL"_s), u"0"_s);
    }

    // The totals and the amount due are computed from the lines and stored as computed, with
    // the version the session then holds.
    void saveStoresTheComputedTotals()
    {
        BillSession s(stockIn());
        QVERIFY(s.startNew().ok);
        fill(s, u"3"_s);
        s.lines().fillRow(1, {u"S2"_s, u"螺母"_s, {}, {}, {}, {}, {}, {}, 0.3333_m, 0_m});
        s.lines().setData(s.lines().index(1, C::Qty), u"0.5"_s);   // 0.16665 → 0.1666 (half to even)
        s.header().discount = u"0.05"_s;
        QVERIFY(!s.check());
        QCOMPARE(*s.amountDue(), 3.8666_m);
        const BillSession::Outcome saved = s.save(u"管理员"_s);
        QVERIFY2(saved.ok, qPrintable(saved.message));
        QCOMPARE(s.state(), BillSession::State::Editing);
        QVERIFY(s.saved());
        QCOMPARE(one(u"SELECT CAST(BILLQTY AS VARCHAR(30)) || '|' || CAST(BILLMONEY AS VARCHAR(30)) || '|' || "
                     u"CAST(YHMONEY AS VARCHAR(30)) || '|' || CAST(YSMONEY AS VARCHAR(30)) || '|' || LASTDATE FROM BUSBILL"_s),
                 u"3.5000|3.9166|0.0500|3.8666|"_s + s.version());
        QCOMPARE(one(u"SELECT BILLCODE FROM BUSBILL"_s), s.header().billCode);
        // Saved again from the version it wrote; a line deleted at once, the header following.
        bool storedChanged = false;
        QVERIFY(s.deleteLine(1, &storedChanged).ok);
        QVERIFY(storedChanged);
        QCOMPARE(one(u"SELECT CAST(BILLMONEY AS VARCHAR(30)) || '|' || CAST(YSMONEY AS VARCHAR(30)) FROM BUSBILL"_s),
                 u"3.7500|3.7000"_s);
        s.header().billNote = u"改过"_s;
        QVERIFY(s.save(u"管理员"_s).ok);
        QCOMPARE(one(u"SELECT MAX(BILLNOTE) || COUNT(*) FROM BUSBILL b JOIN BUSBILL_2 l ON l.BILLCODE = b.BILLCODE"_s),
                 u"改过1"_s);
    }

    // Another workstation's save or un-approval since the session read the bill: nothing it
    // does posts, saves or takes back that version.
    void staleVersionsAreRefused()
    {
        BillSession first(stockIn());
        QVERIFY(first.startNew().ok);
        fill(first);
        QVERIFY(first.save(u"a"_s).ok);
        const QString code = first.header().billCode;

        BillSession mine(stockIn()), theirs(stockIn());
        QVERIFY(mine.openToEdit(code).ok);
        QVERIFY(theirs.openToEdit(code).ok);
        QTest::qWait(5);
        theirs.header().billNote = u"他们的"_s;
        QVERIFY(theirs.save(u"b"_s).ok);
        mine.header().billNote = u"我的"_s;
        QCOMPARE(mine.save(u"a"_s).message, u"提示：该单据已被其他电脑修改，请关闭窗口后重新打开再修改。"_s);
        QCOMPARE(mine.approve(u"a"_s).message, u"提示：该单据已被其他电脑修改，请关闭窗口后重新打开再审核。"_s);
        QCOMPARE(one(u"SELECT BILLNOTE || IIF(ISSH, 1, 0) FROM BUSBILL"_s), u"他们的0"_s);
        QCOMPARE(one(u"SELECT COUNT(*) FROM STOCKINFO"_s), u"0"_s);

        // Approved here; taken back, changed and approved again elsewhere: this session's
        // un-approval is of a version that is gone.
        QVERIFY(theirs.approve(u"b"_s).ok);
        QCOMPARE(theirs.state(), BillSession::State::Approved);
        BillSession viewer(stockIn());
        QVERIFY(viewer.openToView(code).ok);
        QCOMPARE(viewer.state(), BillSession::State::Approved);
        QVERIFY(theirs.unapprove(u"b"_s).ok);
        theirs.header().billNote = u"再改"_s;
        QVERIFY(theirs.save(u"b"_s).ok);
        QVERIFY(theirs.approve(u"b"_s).ok);
        const QString stock = one(u"SELECT CAST(SPQTY AS VARCHAR(30)) FROM STOCKINFO"_s);
        QCOMPARE(stock, u"2.0000"_s);
        QCOMPARE(viewer.unapprove(u"c"_s).message, u"提示：该单据已被其他电脑修改，请关闭窗口后重新打开。"_s);
        QCOMPARE(one(u"SELECT IIF(ISSH, 1, 0) || SHMAN FROM BUSBILL"_s), u"1b"_s);
        QCOMPARE(one(u"SELECT CAST(SPQTY AS VARCHAR(30)) FROM STOCKINFO"_s), stock);
        // Opening an approved bill to edit shows it and says why it cannot change.
        BillSession late(stockIn());
        const BillSession::Outcome opened = late.openToEdit(code);
        QVERIFY(!opened.ok);
        QCOMPARE(opened.message, u"该单据已经审核，不能修改。"_s);
        QCOMPARE(late.state(), BillSession::State::Approved);
        QCOMPARE(late.header().billNote, u"再改"_s);
        QCOMPARE(late.save(u"c"_s).message, u"该单据已经审核，不能修改。"_s);
        QCOMPARE(late.deleteLine(0).message, u"删除失败：该单据已经审核，不能删除明细。"_s);
        QCOMPARE(one(u"SELECT COUNT(*) FROM BUSBILL_2"_s), u"1"_s);
    }

    // A stock-out asks once per product the warehouse holds less of; a stock-in never does.
    void stockQuestions()
    {
        makeStock(u"总仓"_s, u"S1"_s, 2_m, {.price = 5_m});
        BillSession out(stockOut());
        QVERIFY(out.startNew().ok);
        fill(out, u"3"_s);
        QCOMPARE(out.stockQuestions(),
                 QStringList{u"商品【S1】的当前出库数量大于该商品的库存数量，是否继续保存该单据？\n（螺丝：库存 2，本单出库 3）"_s});
        BillSession in(stockIn());
        QVERIFY(in.startNew().ok);
        fill(in, u"3"_s);
        QVERIFY(in.stockQuestions().isEmpty());
        // A new bill is not approved before it is stored; without the right it is a draft.
        QCOMPARE(in.approve(u"a"_s).message, u"单据还没有保存，不能执行审核操作，请录好本张单据信息点保存"_s);
        in.setMayApprove(false);
        QVERIFY(in.savesAsDraft());
    }
};

QTEST_MAIN(TestBillSession)
#include "tst_billsession.moc"
