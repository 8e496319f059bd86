/*
 * Approves bills and takes the approval back through StockPosting, then reads STOCKINFO and
 * BUSBILL with SQL to check quantities, average costs and flags. averageCost calls the cost
 * arithmetic alone; the other tests build bills first, post them and compare the stored results.
 * init() and cleanup() run around each test function, and around each data row, so every case
 * starts from a new setUp(). twoWorkstationsAtOnce works on its own server with named connections
 * instead, because it needs two independent sessions.
 */
#include "Fixture.h"
#include "FirebirdServer.h"
#include "core/bills/StockPosting.h"
#include "core/sql/SqlError.h"
#include "core/sql/SqlText.h"
#include "core/store/UnitDm.h"

#include <QRandomGenerator>
#include <QSqlError>
#include <QThread>
#include <QtTest>
#include <atomic>

using namespace Qt::StringLiterals;
using StockPosting::Stock;

namespace {
Money M(const char *text) { return Money::parse(QString::fromLatin1(text)); }
}

// Approval and un-approval of bills and what they do to stock, to the 0.0001.
class TestStockPosting : public QObject, public TestFixture
{
    Q_OBJECT

    // "qty@price", or "-" when there is no stock row.
    QString stock(const QString &ck, const QString &code)
    {
        SqlParams p;
        p.set(u"ck"_s, ck);
        p.set(u"code"_s, code);
        return one(u"SELECT CAST(SPQTY AS VARCHAR(30)) || '@' || COALESCE(CAST(SPPRICE AS VARCHAR(30)), 'NULL') "
                   u"FROM STOCKINFO WHERE CKNAME=:ck AND SPCODE=:code"_s,
                   p);
    }
    // Gives approved, approver and settled as one text, such as T|张三|F. A NULL approver becomes
    // empty, so a bill that was never approved reads F||F.
    QString flags(const QString &bill)
    {
        return one(u"SELECT IIF(ISSH, 'T', 'F') || '|' || COALESCE(SHMAN, '') || '|' || IIF(ISOVER, 'T', 'F') "
                   u"FROM BUSBILL WHERE BILLCODE='%1'"_s.arg(bill));
    }
    // The bill is saved with isSh false, so stock moves only when the test calls Approve().
    void receipt(const QString &bill, const QList<BillLine> &lines, const char *ck = "总仓")
    {
        makeBill(bill, u"RK"_s, {.isSh = false, .ckName = QString::fromUtf8(ck)}, lines);
    }
    void issue(const QString &bill, const QList<BillLine> &lines, const char *ck = "总仓")
    {
        makeBill(bill, u"CK"_s, {.isSh = false, .ckName = QString::fromUtf8(ck)}, lines);
    }
    // d is the unit price and m the money of the line. They are passed separately because posting
    // uses both: a first receipt takes d as its cost, while later ones add m to the stock value.
    static BillLine in(const char *code, const char *qty, const char *d, const char *m)
    {
        return {.code = QString::fromLatin1(code), .qty = M(qty), .jkPrice = M(d), .money = M(m)};
    }
    // The price of 10 is there to show that an issue does not hand it to the stock row;
    // issueOfANeverReceivedProduct expects a NULL cost.
    static BillLine out(const char *code, const char *qty)
    {
        return {.code = QString::fromLatin1(code), .qty = M(qty), .jkPrice = M("10"), .money = M("0")};
    }

private Q_SLOTS:
    void init() { QVERIFY(setUp()); }
    void cleanup()
    {
        // The hook outlives a test function. Clearing it here keeps a test that stopped early from
        // making later approvals throw.
        StockPosting::SetLineHookForTests({});
        tearDown();
    }

    void averageCost_data()
    {
        // before and after are written quantity@cost, and line is quantity@price=money. post
        // chooses between PostIn and UnpostIn.
        QTest::addColumn<QString>("before");   // q0@p0
        QTest::addColumn<QString>("line");     // q@d=m
        QTest::addColumn<bool>("post");
        QTest::addColumn<QString>("after");
        // Stock value plus line money, divided by the new quantity: (10 × 8 + 100) ÷ 20 = 9.
        QTest::newRow("10@8 + 10 for 100") << "10@8" << "10@10=100" << true << "20@9";
        // With no quantity in stock the price 2.5 is taken, not 12 ÷ 4 = 3.
        QTest::newRow("first receipt takes d") << "0@0" << "4@2.5=12" << true << "4@2.5";
        // The new quantity is 0, so there is nothing to divide by and the old cost of 6 stays.
        // Undoing the only receipt below keeps its 8 in the same way.
        QTest::newRow("-5@6 + 5 for 40") << "-5@6" << "5@8=40" << true << "0@6";
        // Negative stock counts with its negative value: (−5 × 6 + 80) ÷ 5 = 10.
        QTest::newRow("-5@6 + 10 for 80") << "-5@6" << "10@8=80" << true << "5@10";
        QTest::newRow("undo the only receipt") << "10@8" << "10@8=80" << false << "0@8";
        QTest::newRow("rounded once, half even") << "3@0" << "0@0=1" << true << "3@0.3333";
        // The sum is 0.9999 + 1.0001 = 2, and 2 ÷ 6 gives 0.3333 after a single rounding at the
        // end.
        QTest::newRow("exact before rounding") << "3@0.3333" << "3@0.3334=1.0001" << true << "6@0.3333";
        QTest::newRow("half to even") << "2@0.0001" << "2@0=0" << true << "4@0";   // 0.00005 → 0.0000
        QTest::newRow("half to even, odd") << "2@0.0003" << "2@0=0" << true << "4@0.0002";   // 0.00015 → 0.0002
        // The plain average would be (−50 + 12) ÷ 2 = −19. The expected cost is the line's price
        // of 1 instead.
        QTest::newRow("never a negative cost in") << "-10@5" << "12@1=12" << true << "2@1";
        // Taking out 45 from a value of 10 leaves −35 for 5 pieces, so the old cost of 1 is kept.
        QTest::newRow("never a negative cost out") << "10@1" << "5@9=45" << false << "5@1";
        QTest::newRow("large amounts") << "100000@123456.7891" << "1@1=1" << true << "100001@123455.5546";
    }
    void averageCost()
    {
        QFETCH(QString, before);
        QFETCH(QString, line);
        QFETCH(bool, post);
        QFETCH(QString, after);
        // For 10@10=100 the part before @ is the quantity, the part between @ and = the price, and
        // the part after = the money.
        const Stock s{Money::parse(before.section(u'@', 0, 0)), Money::parse(before.section(u'@', 1, 1))};
        const Money q = Money::parse(line.section(u'@', 0, 0));
        const Money d = Money::parse(line.section(u'@', 1, 1).section(u'=', 0, 0));
        const Money m = Money::parse(line.section(u'=', 1, 1));
        const Stock r = post ? StockPosting::PostIn(s, q, d, m) : StockPosting::UnpostIn(s, q, d, m);
        QCOMPARE(r.qty.toString() + u'@' + r.price.toString(), after);
    }

    void approveAndUnapproveAReceipt()
    {
        makeStock(u"总仓"_s, u"S1"_s, M("10"), {.price = M("8")});
        receipt(u"RK1"_s, {in("S1", "10", "10", "100"), in("S1", "5", "3", "15"), in("S2", "2", "7.5", "15")});
        // Received equals due, so approval must also mark the bill as settled, the last T in the
        // flags below.
        exec(u"UPDATE BUSBILL SET YSMONEY=130, GETEDMONEY=130 WHERE BILLCODE='RK1'"_s);
        // The approver is passed with blanks around the name, and the flags below expect it
        // without them.
        QCOMPARE(StockPosting::Approve(u"RK1"_s, u" 张三 "_s), StockPosting::Result::Done);
        QCOMPARE(flags(u"RK1"_s), u"T|张三|T"_s);
        // The second line averages against the first: (20 × 9 + 15) ÷ 25 = 7.8
        QCOMPARE(stock(u"总仓"_s, u"S1"_s), u"25.0000@7.8000"_s);
        QCOMPARE(stock(u"总仓"_s, u"S2"_s), u"2.0000@7.5000"_s);   // first receipt: the discounted price
        QCOMPARE(StockPosting::Approve(u"RK1"_s, u"李四"_s), StockPosting::Result::AlreadyApproved);
        QCOMPARE(stock(u"总仓"_s, u"S1"_s), u"25.0000@7.8000"_s);

        QCOMPARE(StockPosting::Unapprove(u"RK1"_s, u"李四"_s), StockPosting::Result::Done);
        QCOMPARE(flags(u"RK1"_s), u"F|李四|F"_s);
        // Both S1 lines are taken out again: (25 × 7.8 − 100 − 15) ÷ 10 = 8, the state before
        // approval.
        QCOMPARE(stock(u"总仓"_s, u"S1"_s), u"10.0000@8.0000"_s);
        QCOMPARE(stock(u"总仓"_s, u"S2"_s), u"0.0000@7.5000"_s);   // quantity back to 0, cost kept
        QCOMPARE(StockPosting::Unapprove(u"RK1"_s, u"李四"_s), StockPosting::Result::NotApproved);
        QCOMPARE(StockPosting::Approve(u"NONE"_s, u"李四"_s), StockPosting::Result::Missing);
    }

    // Approving and taking the approval back act only on the version the caller read: once
    // another workstation has saved the bill since, both are refused and nothing moves.
    void staleVersionIsRefused_data()
    {
        QTest::addColumn<bool>("approve");
        QTest::newRow("approve") << true;
        QTest::newRow("un-approve") << false;
    }
    void staleVersionIsRefused()
    {
        QFETCH(bool, approve);
        receipt(u"RK1"_s, {in("S1", "10", "10", "100")});
        // Only an approved bill can have its approval taken back, so that case approves first. The
        // version is read after this step, which leaves the UPDATE below as the one change the
        // caller has not seen.
        if (!approve)
            QCOMPARE(StockPosting::Approve(u"RK1"_s, u"张三"_s), StockPosting::Result::Done);
        const QString read = one(u"SELECT COALESCE(LASTDATE, '') FROM BUSBILL WHERE BILLCODE='RK1'"_s);
        const QString flagsBefore = flags(u"RK1"_s);
        // In the approve case nothing has been posted yet, so no stock row exists and the expected
        // text is empty.
        const QString stockBefore = approve ? QString() : stock(u"总仓"_s, u"S1"_s);
        exec(u"UPDATE BUSBILL SET LASTDATE = '2099-01-01 00:00:00.000' WHERE BILLCODE='RK1'"_s);   // saved elsewhere
        const auto stale = approve ? StockPosting::ApproveAsRead(u"RK1"_s, u"李四"_s, read)
                                   : StockPosting::UnapproveAsRead(u"RK1"_s, u"李四"_s, read);
        QCOMPARE(stale, StockPosting::Result::Changed);
        QCOMPARE(flags(u"RK1"_s), flagsBefore);
        QCOMPARE(stock(u"总仓"_s, u"S1"_s), stockBefore);
        const QString now = one(u"SELECT LASTDATE FROM BUSBILL WHERE BILLCODE='RK1'"_s);
        // The same call with the current version succeeds, which proves that the old version alone
        // caused the refusal.
        const auto fresh = approve ? StockPosting::ApproveAsRead(u"RK1"_s, u"李四"_s, now)
                                   : StockPosting::UnapproveAsRead(u"RK1"_s, u"李四"_s, now);
        QCOMPARE(fresh, StockPosting::Result::Done);
        QCOMPARE(flags(u"RK1"_s).left(1), approve ? u"T"_s : u"F"_s);
    }

    // A line whose name is longer than a stock row holds (saved by an older build) still posts:
    // the stock row's copy is cut, never inside a character.
    void longNameStillPosts()
    {
        BillLine line = in("S9", "2", "3", "6");
        // QString counts UTF-16 units: 499 + 2 + 1 = 502. A cut after 500 units would keep half of
        // the emoji, so the whole emoji has to go and 499 characters remain.
        line.name = QString(499, u'长') + u"😀"_s + u"尾"_s;   // the emoji's halves at 500 and 501
        receipt(u"RK9"_s, {line});
        QCOMPARE(StockPosting::Approve(u"RK9"_s, u"张三"_s), StockPosting::Result::Done);
        QCOMPARE(one(u"SELECT CHAR_LENGTH(SPNAME) FROM STOCKINFO WHERE SPCODE='S9'"_s), u"499"_s);
        QCOMPARE(stock(u"总仓"_s, u"S9"_s), u"2.0000@3.0000"_s);
    }

    void issueOfANeverReceivedProduct()
    {
        // There is no stock row for S9 yet, so approval has to create one with a negative
        // quantity.
        issue(u"CK1"_s, {out("S9", "3")});
        exec(u"UPDATE BUSBILL SET YSMONEY=30, GETEDMONEY=10 WHERE BILLCODE='CK1'"_s);
        QCOMPARE(StockPosting::Approve(u"CK1"_s, u"王五"_s), StockPosting::Result::Done);
        QCOMPARE(stock(u"总仓"_s, u"S9"_s), u"-3.0000@NULL"_s);   // negative, no cost
        QCOMPARE(flags(u"CK1"_s), u"T|王五|F"_s);   // not settled
        // A later receipt averages against the negative row with cost 0.
        receipt(u"RK2"_s, {in("S9", "5", "4", "20")});
        QVERIFY(StockPosting::Approve(u"RK2"_s, u"王五"_s) == StockPosting::Result::Done);
        QCOMPARE(stock(u"总仓"_s, u"S9"_s), u"2.0000@10.0000"_s);   // (−3 × 0 + 20) ÷ 2
    }

    // A failure on the last line takes everything back: no stock row, no flag.
    void failureOnTheLastLineLeavesNothing()
    {
        makeStock(u"总仓"_s, u"S1"_s, M("10"), {.price = M("8")});
        receipt(u"RK1"_s, {in("S1", "10", "10", "100"), in("S2", "1", "1", "1"), in("S3", "1", "1", "1")});
        // The hook gets the line number counted from 1, so it throws on the last of the three
        // lines, while Approve() is still running.
        StockPosting::SetLineHookForTests([](int line) {
            if (line == 3)
                throw SqlError(u"磁盘已满"_s);
        });
        QVERIFY_THROWS_EXCEPTION(SqlError, StockPosting::Approve(u"RK1"_s, u"张三"_s));
        QCOMPARE(flags(u"RK1"_s), u"F||F"_s);
        QCOMPARE(stock(u"总仓"_s, u"S1"_s), u"10.0000@8.0000"_s);
        // The one row left is S1 from makeStock. S2 and S3 must not appear until the approval
        // succeeds.
        QCOMPARE(one(u"SELECT COUNT(*) FROM STOCKINFO"_s), u"1"_s);
        // With the hook cleared the same bill can be approved, so the failed attempt left nothing
        // behind that blocks a second try.
        StockPosting::SetLineHookForTests({});
        QCOMPARE(StockPosting::Approve(u"RK1"_s, u"张三"_s), StockPosting::Result::Done);
        QCOMPARE(one(u"SELECT COUNT(*) FROM STOCKINFO"_s), u"3"_s);
    }

    // Long random runs of receipts and issues, approved and taken back in random order: every
    // quantity equals an independent running total, and taking everything back restores it.
    void randomSequencesKeepExactQuantities()
    {
        // The fixed seed repeats the same sequence on every run, so a failure can be reproduced.
        QRandomGenerator rng(20261213);
        const QStringList products{u"A"_s, u"B"_s, u"C"_s};
        const QStringList warehouses{u"总仓"_s, u"分仓"_s};
        QHash<QString, qint64> expected;   // warehouse|code → units
        // A list per bill, because several lines of one bill may name the same product and each of
        // them counts.
        QHash<QString, QList<std::pair<QString, qint64>>> effect;   // bill → (key, signed units)
        QStringList approved, bills;
        for (int i = 0; i < 60; ++i) {
            const bool isIn = rng.bounded(2) == 0;
            const QString bill = u"B%1"_s.arg(i, 3, 10, QChar(u'0'));
            const QString ck = warehouses[rng.bounded(2)];
            QList<BillLine> lines;
            for (int l = 0, n = 1 + rng.bounded(4); l < n; ++l) {
                const qint64 units = 1 + rng.bounded(999999);   // up to 99.9999
                const Money q = Money::fromUnits(units);
                const QString code = products[rng.bounded(3)];
                // The price and the money come from separate random numbers. Only quantities are
                // compared in this test, so the two need not agree.
                lines << BillLine{.code = code, .qty = q, .jkPrice = Money::fromUnits(1 + rng.bounded(99999)),
                                  .money = q * Money::fromUnits(1 + rng.bounded(99999))};
                effect[bill] << std::pair{ck + u'|' + code, isIn ? units : -units};
            }
            makeBill(bill, isIn ? u"RK"_s : u"CK"_s, {.isSh = false, .ckName = ck}, lines);
            bills << bill;
        }
        // Books a bill into the running total with +1 on approval and −1 when it is taken back. It
        // works on whole units of 0.0001, without using the posting code.
        auto apply = [&](const QString &bill, int sign) {
            for (const auto &[key, units] : effect[bill])
                expected[key] += sign * units;
        };
        auto check = [&] {
            for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
                const QString got = stock(it.key().section(u'|', 0, 0), it.key().section(u'|', 1, 1)).section(u'@', 0, 0);
                // A product whose bills have not been approved yet has no stock row, which counts
                // as 0.
                QCOMPARE(got.isEmpty() ? Money() : Money::parse(got), Money::fromUnits(it.value()));
            }
        };
        for (int step = 0; step < 150; ++step) {
            // About one step in three takes back a random approved bill, provided there is one.
            // The other steps draw from all the bills, so they also hit approved ones, which must
            // report AlreadyApproved and leave the total alone.
            if (!approved.isEmpty() && rng.bounded(3) == 0) {
                const QString bill = approved.takeAt(rng.bounded(int(approved.size())));
                QCOMPARE(StockPosting::Unapprove(bill, u"x"_s), StockPosting::Result::Done);
                apply(bill, -1);
            } else {
                const QString bill = bills[rng.bounded(int(bills.size()))];
                const bool was = approved.contains(bill);
                const auto r = StockPosting::Approve(bill, u"x"_s);
                QCOMPARE(r, was ? StockPosting::Result::AlreadyApproved : StockPosting::Result::Done);
                if (!was) {
                    approved << bill;
                    apply(bill, +1);
                }
            }
            if (step % 25 == 0)
                check();
        }
        check();
        while (!approved.isEmpty())
            QCOMPARE(StockPosting::Unapprove(approved.takeLast(), u"x"_s), StockPosting::Result::Done);
        // Rows stay in STOCKINFO with quantity 0 after everything is taken back, so the test
        // counts rows with a quantity, not all rows.
        QCOMPARE(one(u"SELECT COUNT(*) FROM STOCKINFO WHERE SPQTY <> 0"_s), u"0"_s);
    }

    // Two workstations on one server approve bills on the same products at the same moment:
    // nothing is lost, nothing posts twice.
    void twoWorkstationsAtOnce()
    {
        FirebirdServer server;
        // Without a server of its own the test is skipped, not failed.
        if (!server.start())
            QSKIP(qPrintable(u"no private Firebird server: "_s + server.error()));
        QVERIFY(server.addAccountSet(u"shop"_s));
        // Each caller gives its own connection name. Qt allows a connection to be used only in the
        // thread that created it, so a worker calls this inside its own thread.
        auto connect = [&](const QString &name) {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QIBASE"_s, name);
            db.setHostName(u"127.0.0.1"_s);
            db.setPort(server.port());
            db.setDatabaseName(server.dataDir() + u"shop.FDB"_s);
            db.setUserName(u"SYSDBA"_s);
            db.setPassword(server.password());
            db.setConnectOptions(u"ISC_DPB_LC_CTYPE=UNICODE_FSS"_s);
            return db;
        };
        {
            // The block destroys the handle before removeDatabase(), which needs the connection to
            // be no longer in use.
            QSqlDatabase setup = connect(u"setup"_s);
            QVERIFY2(setup.open(), qPrintable(setup.lastError().text()));
            for (int i = 0; i < 40; ++i) {
                ExecSql(setup, u"INSERT INTO BUSBILL (BILLCODE, BILLTYPE, CKNAME, ISSH) VALUES ('R%1', 'RK', '总仓', FALSE)"_s.arg(i));
                // Each of the 40 bills adds 1.5 to both A and B, so all of them compete for the
                // same two stock rows.
                for (const char *code : {"A", "B"})
                    ExecSql(setup, u"INSERT INTO BUSBILL_2 (BILLCODE, SPCODE, SPQTY, JKPRICE, SPMONEY, SH) "
                                   u"VALUES ('R%1', '%2', 1.5, 2, 3, 1)"_s.arg(i).arg(QLatin1StringView(code)));
            }
            setup.close();
        }
        QSqlDatabase::removeDatabase(u"setup"_s);

        std::atomic<int> done{0}, already{0}, failed{0};
        QStringList errors;
        // Guards errors, which both threads append to. The counters are atomic and need no lock.
        QMutex errorsLock;
        auto worker = [&](const QString &name) {
            {
                QSqlDatabase db = connect(name);
                if (!db.open()) {
                    ++failed;
                    return;
                }
                // Both workers go through the same bills in the same order, so they keep meeting
                // on the same bill.
                for (int i = 0; i < 40; ++i) {
                    try {
                        const auto r = StockPosting::Approve(db, u"R%1"_s.arg(i), name);
                        (r == StockPosting::Result::Done ? done : already)++;
                    } catch (const SqlError &e) {
                        ++failed;
                        QMutexLocker l(&errorsLock);
                        errors << e.message();
                    }
                }
                db.close();
            }
            QSqlDatabase::removeDatabase(name);
        };
        QThread *a = QThread::create(worker, u"ws1"_s), *b = QThread::create(worker, u"ws2"_s);
        a->start();
        b->start();
        QVERIFY(a->wait(120000));
        QVERIFY(b->wait(120000));
        delete a;
        delete b;
        // The only error allowed is the conflict message; any other database error fails the test.
        for (const QString &e : std::as_const(errors))
            QVERIFY2(e.startsWith(StockPosting::ConflictMessage()), qPrintable(e));
        QCOMPARE(done + failed, 40);   // each bill posted at most once, by one of the two
        // Two workers with 40 bills each make 80 attempts, and each attempt raises exactly one
        // counter.
        QCOMPARE(done + already + failed, 80);

        QSqlDatabase check = connect(u"check"_s);
        QVERIFY(check.open());
        const int posted = SelectValue(check, u"SELECT COUNT(*) FROM BUSBILL WHERE ISSH"_s).toInt();
        QCOMPARE(posted, done.load());
        // The stock must be 1.5 times the number of posted bills, for example 60 for 40 bills. A
        // lost update would give less and a double posting more.
        for (const char *code : {"A", "B"})
            QCOMPARE(Money::parse(SelectValue(check, u"SELECT CAST(SPQTY AS VARCHAR(30)) FROM STOCKINFO WHERE SPCODE='%1'"_s
                                                         .arg(QLatin1StringView(code)))
                                      .toString()),
                     M("1.5") * posted);
        check.close();
        // There is no inner block here, so the handle is emptied by hand before the connection is
        // removed.
        check = {};
        QSqlDatabase::removeDatabase(u"check"_s);
    }
};

QTEST_MAIN(TestStockPosting)
#include "tst_stockposting.moc"
