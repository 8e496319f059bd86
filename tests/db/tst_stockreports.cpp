/*
 * Checks the stock reports, the stock view and the commands on stock rows by running them on a
 * real database and comparing the outcome with figures worked out by hand. Qt Test calls init
 * before a test function and again before its next data row, so a case starts from the seeded shop
 * and may change it freely. The table-driven tests build a query from their row, run it, then
 * compare the rendered rows and the footer totals as text lists. The remaining tests call one
 * command after another and read STOCKINFO back with plain SQL. Two of them hold a lock from a
 * second connection in another thread, where the order of the semaphore calls decides what is
 * being tested.
 */
#include "Fixture.h"
#include "ReportRows.h"
#include "core/reports/ReportDef.h"
#include "core/reports/StockReports.h"
#include "core/sql/Dataset.h"
#include "core/sql/SqlError.h"
#include "core/sql/Transaction.h"
#include "core/store/AppState.h"
#include "core/store/UnitDm.h"

#include <QSemaphore>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QtTest>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
using Totals = QHash<QString, Money>;

// Rows as "a|b|c" of the named fields, sorted: the order of the engine is not the point.

const QDate kMarch1(2026, 3, 1), kMarch31(2026, 3, 31);
} // namespace

// The stock reports against a small shop whose figures are worked out by hand below: two
// warehouses, a class with a sub-class, a product renamed after its first bills, a period's
// receipt without a stock row, a quote and an emoji in names, approved and unapproved bills in
// and out of March 2026.
class TestStockReports : public QObject, public TestFixture
{
    Q_OBJECT

    void seed()
    {
        // Class 2 hangs under class 1, and class 3 stands apart. P1 is in 2 and P2 in 1, so a
        // filter on both classes must find exactly these two products.
        exec(u"INSERT INTO ZLSPCLASS (ID, PARENTID, CLASSNAME) VALUES (1, 0, '五金')"_s);
        exec(u"INSERT INTO ZLSPCLASS (ID, PARENTID, CLASSNAME) VALUES (2, 1, '螺丝')"_s);
        exec(u"INSERT INTO ZLSPCLASS (ID, PARENTID, CLASSNAME) VALUES (3, 0, '食品')"_s);
        makeWarehouse(u"总仓"_s);
        makeWarehouse(u"分仓"_s);
        // The limits of 10 and 100 put P1 on both sides of the reminder: 105 in 总仓 is above, 4 in
        // 分仓 is below. The letters LSD are what the lower-case search for "ls" has to find.
        makeProduct(u"P1"_s, u"螺丝钉"_s, {.classId = 2, .low = 10_m, .hi = 100_m, .imCode = u"LSD"_s});
        makeProduct(u"P2"_s, u"锤子🔨"_s, {.classId = 1, .inPrice = 9.5_m, .hi = 5_m, .imCode = u"CZ"_s});
        // The only product with state false, so it is the one row that drops out when SpState is
        // 1.
        makeProduct(u"P3"_s, u"大米"_s, {.classId = 3, .state = false});
        makeProduct(u"P4"_s, u"面粉"_s, {.classId = 3});
        makeProduct(u"P5"_s, u"白糖"_s, {.classId = 3});
        // The 105 agrees with the approved bills below: 10 from RK.1, 100 from RK.3, less 5 from
        // CK.1. Changing one of these bills means changing this row and the expected result of the
        // recompute too.
        makeStock(u"总仓"_s, u"P1"_s, 105_m, {.price = 2.5_m, .name = u"螺丝钉"_s});
        makeStock(u"总仓"_s, u"P2"_s, 3_m, {.price = 10_m, .name = u"锤子🔨"_s});
        makeStock(u"分仓"_s, u"P1"_s, 4_m, {.price = 2.5_m, .name = u"螺丝钉"_s});
        makeStock(u"总仓"_s, u"P3"_s, 0_m, {.name = u"大米"_s});
        makeStock(u"分仓"_s, u"P4"_s, -2_m, {.price = 3_m, .name = u"面粉"_s});
        // An empty quantity, unlike the 0 of P3 two rows up. The view must show both by default
        // and hide both when zero quantities are hidden.
        makeStock(u"总仓"_s, u"P4"_s, std::nullopt, {.name = u"面粉"_s});
        // A line holds code, name, price, quantity, an empty discount, discounted price and
        // amount. The texts are passed as UTF-8 char pointers and converted here.
        auto bill = [this](const char *code, QDate date, bool approved, const char *ck, const char *man,
                           const QString &unit, const QList<BillLine> &lines) {
            const QString c = QString::fromLatin1(code);
            // The bill type is the first two letters of the code: "RK.1" gives RK, a receipt, and
            // "CK.1" gives CK, an issue. A new bill code must therefore start with its type.
            makeBill(c, c.left(2), {.date = date, .billMan = QString::fromUtf8(man), .cusName = unit, .isSh = approved,
                                    .ckName = QString::fromUtf8(ck)},
                     lines);
        };
        // The product was still "螺丝'钉" in early March.
        bill("RK.1", kMarch1, true, "总仓", "张三", u"O'Neil"_s,
             {{u"P1"_s, u"螺丝'钉"_s, 2.5_m, 10_m, {}, 2.5_m, 25_m}, {u"P2"_s, u"锤子🔨"_s, 10_m, 3_m, {}, 10_m, 30_m}});
        bill("RK.2", kMarch31, true, "分仓", "李四", u"甲"_s, {{u"P1"_s, u"螺丝'钉"_s, 2.5_m, 4_m, {}, 2.5_m, 10_m}});
        // One day outside March, so it is missing from the March reports, yet it is approved and
        // its 100 pieces are part of the current stock and of the recompute.
        bill("RK.3", QDate(2026, 4, 1), true, "总仓", "张三", u"甲"_s,
             {{u"P1"_s, u"螺丝钉"_s, 2.6_m, 100_m, {}, 2.6_m, 260_m}});
        // 分仓 has no stock row for P5. The summary must still count these 7 pieces, and the
        // recompute must not create a row for them.
        bill("RK.4", QDate(2026, 3, 10), true, "分仓", "李四", u"甲"_s, {{u"P5"_s, u"白糖"_s, 2_m, 7_m, {}, 2_m, 14_m}});
        bill("CK.1", QDate(2026, 3, 15), true, "总仓", "张三", u"O'Neil"_s,
             {{u"P1"_s, u"螺丝钉"_s, 4_m, 5_m, {}, 4_m, 20_m}});
        bill("CK.2", QDate(2026, 3, 20), false, "总仓", "张三", u"甲"_s, {{u"P2"_s, u"锤子🔨"_s, 12_m, 1_m, {}, 12_m, 12_m}});
        // Later and dearer than the other receipts of P1, but unapproved. If the search for the
        // last purchase price ignored approval, it would answer 9 and not 2.6.
        bill("RK.9", QDate(2026, 5, 1), false, "总仓", "张三", u"甲"_s, {{u"P1"_s, u"螺丝钉"_s, 9_m, 50_m, {}, 9_m, 450_m}});
    }

    // Parsed into Money, so the comparison is by value and the number of decimals in the column
    // does not matter.
    Money stockQty(const QString &ck, const QString &code)
    {
        return Money::parse(one(u"SELECT CAST(SPQTY AS VARCHAR(40)) FROM STOCKINFO WHERE CKNAME='%1' AND SPCODE='%2'"_s.arg(ck, code)));
    }
    // Kept as text on purpose: the tests compare the stored decimals as well, for example
    // "12.3500" after a cost of 12.35 was set.
    QString stockPrice(const QString &ck, const QString &code)
    {
        return one(u"SELECT CAST(SPPRICE AS VARCHAR(40)) FROM STOCKINFO WHERE CKNAME='%1' AND SPCODE='%2'"_s.arg(ck, code));
    }

private Q_SLOTS:
    // Both settings are global and stockView changes them, so they go back to 0 before the next
    // case. seed needs the database, hence the check on setUp first.
    void init()
    {
        QVERIFY(setUp());
        G().iShowZero = 0;
        G().SpState = 0;
        seed();
    }
    void cleanup() { tearDown(); }

    // Expected rows are the named fields joined with "|", in the order of the fields column.
    // Expected totals are "FIELD=value" in the order of the field names. A filter goes in as
    // "name=value".
    void reports_data()
    {
        QTest::addColumn<int>("report");   // 0 summary, 1 ledger, 2 ledger by unit
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("filters");   // name=value, as typed
        // As the ledger rows show, 1 takes approved bills, 2 unapproved ones and 0 both.
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("totals");

        const QStringList sumFields{u"CKNAME"_s, u"SPCODE"_s, u"SPNAME"_s, u"CKJHQTY"_s, u"CKJHMONEY"_s,
                                    u"SXCHQTY"_s, u"SXCHMONEY"_s, u"THISQTY"_s, u"NOWQTY"_s};
        // Takes the figures in reading order (in, out, net, current stock) and puts them in field
        // name order, because the totals are compared as a list. For March the receipts are 4 + 7
        // + 10 + 3 = 24, and the stock is 4 + 0 + 105 + 3 = 112.
        auto sumTotals = [](const char *in, const char *inMoney, const char *out, const char *outMoney, const char *net,
                            const char *now) {
            return QStringList{u"CKJHMONEY="_s + QLatin1StringView(inMoney), u"CKJHQTY="_s + QLatin1StringView(in),
                               u"NOWQTY="_s + QLatin1StringView(now), u"SXCHMONEY="_s + QLatin1StringView(outMoney),
                               u"SXCHQTY="_s + QLatin1StringView(out), u"THISQTY="_s + QLatin1StringView(net)};
        };
        // The renamed product gives two rows of 总仓/P1, its stock counted once in the footer;
        // 白糖 came in without a stock row and still counts; a bill on the 31st counts.
        QTest::newRow("summary, March") << 0 << kMarch1 << kMarch31 << QStringList() << 1 << sumFields
                                        << QStringList{u"分仓|P1|螺丝'钉|4|10|0|0|4|4"_s, u"分仓|P5|白糖|7|14|0|0|7|0"_s,
                                                       u"总仓|P1|螺丝'钉|10|25|0|0|10|105"_s,
                                                       u"总仓|P1|螺丝钉|0|0|5|20|-5|105"_s,
                                                       u"总仓|P2|锤子🔨|3|30|0|0|3|3"_s}
                                        << sumTotals("24", "79", "5", "20", "19", "112");
        QTest::newRow("summary, one warehouse")
            << 0 << kMarch1 << kMarch31 << QStringList{u"CK=分仓"_s} << 1 << sumFields
            << QStringList{u"分仓|P1|螺丝'钉|4|10|0|0|4|4"_s, u"分仓|P5|白糖|7|14|0|0|7|0"_s}
            << sumTotals("11", "24", "0", "0", "11", "4");
        // The spaces around the value must be trimmed before it is compared. The filter looks at
        // the name written on the bill line, so the issue CK.1, which already carries the new
        // name, stays out: 10 + 4 = 14 received and nothing issued.
        QTest::newRow("summary, name with a quote")
            << 0 << kMarch1 << kMarch31 << QStringList{u"SpName= 螺丝'钉 "_s} << 1 << sumFields
            << QStringList{u"分仓|P1|螺丝'钉|4|10|0|0|4|4"_s, u"总仓|P1|螺丝'钉|10|25|0|0|10|105"_s}
            << sumTotals("14", "35", "0", "0", "14", "109");
        // From and to are the same day, and that day is included. NOWQTY is the stock row as it
        // stands, not the stock at the end of the period: it is 105 here and in the March rows
        // alike.
        QTest::newRow("summary, the day after") << 0 << QDate(2026, 4, 1) << QDate(2026, 4, 1) << QStringList() << 1
                                                << sumFields << QStringList{u"总仓|P1|螺丝钉|100|260|0|0|100|105"_s}
                                                << sumTotals("100", "260", "0", "0", "100", "105");
        // The only bill of that day is CK.2, which is not approved. With no rows at all, the
        // footer still has to give a 0 for its six fields.
        QTest::newRow("summary, only unapproved bills") << 0 << QDate(2026, 3, 20) << QDate(2026, 3, 20) << QStringList()
                                                        << 1 << sumFields << QStringList()
                                                        << sumTotals("0", "0", "0", "0", "0", "0");

        const QStringList ledgerFields{u"BILLCODE"_s, u"SPCODE"_s, u"SPQTY"_s, u"STYPE"_s, u"CKNAME"_s};
        // Issues carry a minus sign, so the footer is the net movement: −5 + 10 + 3 + 4 + 7 = 19.
        // The cases below pick rows out of this list by index, so a new row belongs at the end or
        // the indexes must follow.
        const QStringList march{u"CK.1|P1|-5|出库单|总仓"_s, u"RK.1|P1|10|入库单|总仓"_s, u"RK.1|P2|3|入库单|总仓"_s,
                                u"RK.2|P1|4|入库单|分仓"_s, u"RK.4|P5|7|入库单|分仓"_s};
        QTest::newRow("ledger, approved") << 1 << kMarch1 << kMarch31 << QStringList() << 1 << ledgerFields << march
                                          << QStringList{u"SPQTY=19"_s};
        // The March rows plus the unapproved issue of one P2, so 19 − 1 = 18. The extra row sits
        // at the end of the list, and reports() sorts the list before comparing.
        QTest::newRow("ledger, all") << 1 << kMarch1 << kMarch31 << QStringList() << 0 << ledgerFields
                                     << (QStringList(march) << u"CK.2|P2|-1|出库单|总仓"_s)
                                     << QStringList{u"SPQTY=18"_s};
        QTest::newRow("ledger, unapproved") << 1 << kMarch1 << kMarch31 << QStringList() << 2 << ledgerFields
                                            << QStringList{u"CK.2|P2|-1|出库单|总仓"_s} << QStringList{u"SPQTY=-1"_s};
        QTest::newRow("ledger, handler") << 1 << kMarch1 << kMarch31 << QStringList{u"Man=张三"_s} << 1 << ledgerFields
                                         << QStringList{march[0], march[1], march[2]} << QStringList{u"SPQTY=8"_s};
        // Two filters have to hold at once: P1 also moved in 分仓 and P2 also came into 总仓, and both
        // stay out. What is left is 10 − 5 = 5.
        QTest::newRow("ledger, product and warehouse")
            << 1 << kMarch1 << kMarch31 << QStringList{u"SpCode=P1"_s, u"CK=总仓"_s} << 1 << ledgerFields
            << QStringList{march[0], march[1]} << QStringList{u"SPQTY=5"_s};

        const QStringList unitFields{u"BILLCODE"_s, u"SPCODE"_s, u"CUSNAME"_s, u"SPQTY"_s, u"JKPRICE"_s, u"SPMONEY"_s};
        // The amount takes the sign of the quantity, while the price stays positive: −20 + 25 + 30
        // + 10 + 14 = 59.
        QTest::newRow("by unit, approved")
            << 2 << kMarch1 << kMarch31 << QStringList() << 1 << unitFields
            << QStringList{u"CK.1|P1|O'Neil|-5|4|-20"_s, u"RK.1|P1|O'Neil|10|2.5|25"_s, u"RK.1|P2|O'Neil|3|10|30"_s,
                           u"RK.2|P1|甲|4|2.5|10"_s, u"RK.4|P5|甲|7|2|14"_s}
            << QStringList{u"SPMONEY=59"_s, u"SPQTY=19"_s};
        QTest::newRow("by unit, one unit")
            << 2 << kMarch1 << kMarch31 << QStringList{u"Unit=O'Neil"_s} << 1 << unitFields
            << QStringList{u"CK.1|P1|O'Neil|-5|4|-20"_s, u"RK.1|P1|O'Neil|10|2.5|25"_s, u"RK.1|P2|O'Neil|3|10|30"_s}
            << QStringList{u"SPMONEY=35"_s, u"SPQTY=8"_s};
    }

    // Runs one row of the table: fills the input, lets Run fill the dataset and return the totals,
    // then compares both. The last loop looks at the SQL text and fails if a typed value appears
    // in it.
    void reports()
    {
        QFETCH(int, report);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, filters);
        QFETCH(int, status);
        QFETCH(QStringList, fields);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, totals);
        const Reports::Definition &def = report == 0   ? Reports::InOutSum()
                                         : report == 1 ? Reports::InOutDetail()
                                                       : Reports::InOutDetailByUnit();
        Reports::Input in;
        in.from = from;
        in.to = to;
        in.status = status;
        // Cut at the first equals sign, with all that follows kept as the value. Nothing is
        // trimmed here, so the report itself has to deal with spaces as typed.
        for (const QString &f : filters)
            in.values.insert(f.section(u'=', 0, 0), f.section(u'=', 1));
        // The expected list gets a plain text sort, because the comparison is by position and the
        // table does not list its rows in that order throughout.
        std::sort(rows.begin(), rows.end());
        Dataset result(nullptr, u"r"_s);
        result.setConnectionName(QString::fromLatin1(Tdm::kConnectionName));
        const Totals sums = Reports::Run(def, in, result);
        QCOMPARE(RenderRows(result, fields), rows);
        QCOMPARE(RenderTotals(sums), totals);
        // The statement binds what was typed: no value of the input is in its text.
        for (const QString &f : filters)
            QVERIFY(!result.sql().contains(f.section(u'=', 1).trimmed()));
    }

    // Texts longer than the summary reads at first are read whole.
    void summaryWithALongName()
    {
        // Since the name is compared in full, a text cut short on its way through the query fails
        // the test. The stock row of P3 in 总仓 holds 0, which is why the last field of the expected
        // row is 0 although 2 came in.
        const QString name = QString(150, u'长');
        makeBill(u"RK.8"_s, u"RK"_s, {.date = kMarch1, .isSh = true, .ckName = u"总仓"_s},
                 {{u"P3"_s, name, 1_m, 2_m, {}, 1_m, 2_m}});
        Reports::Input in{kMarch1, kMarch31, {{u"SpCode"_s, u"P3"_s}}, 1};
        Dataset result(nullptr, u"r"_s);
        const Totals sums = Reports::Run(Reports::InOutSum(), in, result);
        QCOMPARE(RenderRows(result, {u"CKNAME"_s, u"SPNAME"_s, u"CKJHQTY"_s, u"NOWQTY"_s}),
                 QStringList{u"总仓|"_s + name + u"|2|0"_s});
        QCOMPARE(sums.value(u"CKJHMONEY"_s), 2_m);
    }

    // Expected rows are warehouse, code, quantity, price and amount. Unlike reports(), stockView()
    // does not sort them, so they must be written in sorted order.
    void stockView_data()
    {
        QTest::addColumn<int>("showZero");
        QTest::addColumn<int>("hideRetired");
        QTest::addColumn<QList<int>>("classes");
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("totals");

        // The base list the other cases pick from by index. Its footer is 10 − 6 + 262.5 + 30 =
        // 296.5 for the amount and 4 − 2 + 105 + 3 = 110 for the quantity; rows without a price or
        // quantity add nothing.
        const QStringList all{u"分仓|P1|4|2.5|10"_s, u"分仓|P4|-2|3|-6"_s, u"总仓|P1|105|2.5|262.5"_s,
                              u"总仓|P2|3|10|30"_s, u"总仓|P3|0||"_s, u"总仓|P4|||"_s};
        QTest::newRow("everything") << 0 << 0 << QList<int>() << QString() << QString() << QString() << false << all
                                    << QStringList{u"SPMONEY=296.5"_s, u"SPQTY=110"_s};
        // 0 and empty quantities hidden, a negative one kept.
        QTest::newRow("no zero quantities")
            << 1 << 0 << QList<int>() << QString() << QString() << QString() << false
            << QStringList{all[0], all[1], all[2], all[3]} << QStringList{u"SPMONEY=296.5"_s, u"SPQTY=110"_s};
        QTest::newRow("no retired products") << 0 << 1 << QList<int>() << QString() << QString() << QString() << false
                                             << QStringList{all[0], all[1], all[2], all[3], all[5]}
                                             << QStringList{u"SPMONEY=296.5"_s, u"SPQTY=110"_s};
        // Both class ids are given, so this case does not show that a parent class alone would
        // bring in its sub-classes. Without P4 and its −6 the amount rises to 302.5.
        QTest::newRow("class and its sub-class") << 0 << 0 << QList<int>{1, 2} << QString() << QString() << QString()
                                                 << false << QStringList{all[0], all[2], all[3]}
                                                 << QStringList{u"SPMONEY=302.5"_s, u"SPQTY=112"_s};
        QTest::newRow("warehouse") << 0 << 0 << QList<int>() << u"分仓"_s << QString() << QString() << false
                                   << QStringList{all[0], all[1]} << QStringList{u"SPMONEY=4"_s, u"SPQTY=2"_s};
        QTest::newRow("name contains") << 0 << 0 << QList<int>() << QString() << u"商品名称"_s << u"锤子"_s << false
                                       << QStringList{all[3]} << QStringList{u"SPMONEY=30"_s, u"SPQTY=3"_s};
        QTest::newRow("pinyin in lower case") << 0 << 0 << QList<int>() << QString() << u"拼音简码"_s << u"ls"_s << false
                                              << QStringList{all[0], all[2]}
                                              << QStringList{u"SPMONEY=272.5"_s, u"SPQTY=109"_s};
        // The key is trimmed before the exact comparison. P1 also lies in 分仓, so the warehouse and
        // the key must both hold to leave one row.
        QTest::newRow("exact code in a warehouse") << 0 << 0 << QList<int>() << u"总仓"_s << u"商品编码"_s << u" P1 "_s
                                                   << true << QStringList{all[2]}
                                                   << QStringList{u"SPMONEY=262.5"_s, u"SPQTY=105"_s};
        // No product name contains the sign. Taken as a wildcard it would match every name and
        // return all six rows, so an empty result proves it was taken literally.
        QTest::newRow("a percent sign is a percent sign") << 0 << 0 << QList<int>() << QString() << u"商品名称"_s << u"%"_s
                                                          << false << QStringList() << QStringList{u"SPMONEY=0"_s, u"SPQTY=0"_s};
    }

    // The two settings are globals and not arguments of Build, so they are set before it is
    // called. A showZero of 1 is the case that leaves zero quantities out.
    void stockView()
    {
        QFETCH(int, showZero);
        QFETCH(int, hideRetired);
        QFETCH(QList<int>, classes);
        QFETCH(QString, warehouse);
        QFETCH(QString, field);
        QFETCH(QString, key);
        QFETCH(bool, exact);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, totals);
        G().iShowZero = showZero;
        G().SpState = hideRetired;
        // One query serves the rows and the totals, so both comparisons are about the same set of
        // stock rows.
        const Reports::Query q = StockView::Build({classes, warehouse, field, key, exact});
        Dataset result(nullptr, u"r"_s);
        result.setConnectionName(QString::fromLatin1(Tdm::kConnectionName));
        result.setSql(q.sql);
        result.params() = q.params;
        result.open();
        QCOMPARE(RenderRows(result, {u"CKNAME"_s, u"SPCODE"_s, u"SPQTY"_s, u"SPPRICE"_s, u"SPMONEY"_s}), rows);
        QCOMPARE(RenderTotals(Reports::Totals(Reports::ViewStock(), q)), totals);
    }

    // The refusal must come from Build itself, before a statement is run. If nothing is thrown,
    // QFAIL is reached and fails the test.
    void stockViewRefusesAKeyWithoutAField()
    {
        try {
            StockView::Build({{}, {}, {}, u"P1"_s, false});
            QFAIL("a key without a field was run");
        } catch (const SqlError &e) {
            QCOMPARE(e.message(), u"请先在“查询字段”中选择要查询的字段。"_s);
        }
    }

    // Below zero, above the upper limit, below the lower limit; a limit of 0 is none (P4 at -2
    // has no lower limit, P2 at 3 has an upper limit of 5).
    void reminderCounts()
    {
        StockView::Reminder r = StockView::CountReminder(StockView::Build({}));
        QCOMPARE(r.belowZero, 1);
        QCOMPARE(r.aboveUpper, 1);   // 总仓/P1: 105 > 100
        QCOMPARE(r.belowLower, 1);   // 分仓/P1: 4 < 10
        // The only negative row and the only one under its lower limit are both in 分仓, so
        // narrowing to 总仓 must clear these two counts and keep the third.
        r = StockView::CountReminder(StockView::Build({{}, u"总仓"_s}));
        QCOMPARE(r.belowZero + r.belowLower, 0);
        QCOMPARE(r.aboveUpper, 1);
    }

    // The steps build on one another: the cost set by hand is replaced by the preset one, and the
    // new receipt RK.5 changes what counts as the last price. They cannot be reordered without new
    // figures.
    void costCommands()
    {
        G().PriceSet = u"0.00"_s;
        // Typed with more decimals than the price format shows: stored as shown, rounded once.
        QCOMPARE(StockView::SetCost({u"总仓"_s, u"P2"_s}, 12.345_m), 12.35_m);
        QCOMPARE(stockPrice(u"总仓"_s, u"P2"_s), u"12.3500"_s);
        try {
            // P5 has no stock row in 总仓. The command has to report this and must not add a row,
            // which the count after it confirms.
            StockView::SetCost({u"总仓"_s, u"P5"_s}, 1_m);
            QFAIL("a missing stock row was reported as changed");
        } catch (const SqlError &e) {
            QCOMPARE(e.message(), u"该库存记录已不存在，可能已被其他用户删除。"_s);
        }
        QCOMPARE(one(u"SELECT COUNT(*) FROM STOCKINFO WHERE SPCODE='P5'"_s), u"0"_s);

        // The result is the number of rows changed. The preset is the purchase price of the
        // product itself, 9.5 for P2, and has nothing to do with the 10 on its receipt.
        QCOMPARE(StockView::SetCostToPreset({{u"总仓"_s, u"P2"_s}}), 1);
        QCOMPARE(stockPrice(u"总仓"_s, u"P2"_s), u"9.5000"_s);

        // The last approved receipt by date, then by bill number, at its discounted price; a
        // later unapproved one does not count.
        QCOMPARE(StockView::LastInPrice({u"总仓"_s, u"P1"_s}), std::optional<Money>(2.6_m));
        // The same date as RK.3, so only the higher bill number makes it the later one. Its list
        // price of 3 differs from the discounted 2.7, which shows which of the two is read.
        makeBill(u"RK.5"_s, u"RK"_s, {.date = QDate(2026, 4, 1), .isSh = true, .ckName = u"总仓"_s},
                 {{u"P1"_s, u"螺丝钉"_s, 3_m, 1_m, {}, 2.7_m, 2.7_m}});
        QCOMPARE(StockView::LastInPrice({u"总仓"_s, u"P1"_s}), std::optional<Money>(2.7_m));
        QCOMPARE(StockView::LastInPrice({u"分仓"_s, u"P4"_s}), std::nullopt);
        // The batch takes the same price as the single row: the discounted one.
        QCOMPARE(StockView::SetCostToLastIn({{u"总仓"_s, u"P1"_s}, {u"分仓"_s, u"P1"_s}, {u"分仓"_s, u"P4"_s}}), 2);
        QCOMPARE(stockPrice(u"总仓"_s, u"P1"_s), u"2.7000"_s);
        // The last receipt is looked up per warehouse: 分仓 got P1 at 2.5 with RK.2 and must not
        // take the 2.7 of 总仓. P4 has no receipt, so it keeps its cost and is left out of the count
        // of 2.
        QCOMPARE(stockPrice(u"分仓"_s, u"P1"_s), u"2.5000"_s);
        QCOMPARE(stockPrice(u"分仓"_s, u"P4"_s), u"3.0000"_s);
    }

    // An amount far beyond what the engine multiplies exactly at eight decimals.
    void largeStockAmountIsExact()
    {
        // The exact product is 99999999999.99 × 70.5 = 7049999999999.295. A calculation in
        // floating point or with fewer decimals could lose the last digits, so the total is
        // compared as text.
        StockView::SetCost({u"总仓"_s, u"P2"_s}, 99999999999.99_m);
        exec(u"UPDATE STOCKINFO SET SPQTY = 70.5 WHERE CKNAME='总仓' AND SPCODE='P2'"_s);
        const Reports::Query q = StockView::Build({{}, u"总仓"_s, u"商品编码"_s, u"P2"_s, true});
        QCOMPARE(RenderTotals(Reports::Totals(Reports::ViewStock(), q)),
                 (QStringList{u"SPMONEY=7049999999999.295"_s, u"SPQTY=70.5"_s}));
    }

    void recompute()
    {
        // Every row gets values that none of the bills would produce, so a rewritten row can be
        // told from one left alone. Three rows have approved bills behind them: P1 in both
        // warehouses and P2 in 总仓.
        exec(u"UPDATE STOCKINFO SET SPQTY = 999, SPPRICE = 1.2345"_s);
        QCOMPARE(StockView::Recompute(), 3);
        QCOMPARE(stockQty(u"总仓"_s, u"P1"_s), 105_m);   // 10 + 100 − 5
        QCOMPARE(stockQty(u"总仓"_s, u"P2"_s), 3_m);     // the unapproved issue does not count
        QCOMPARE(stockQty(u"分仓"_s, u"P1"_s), 4_m);
        // No approved bill: kept as it was; no stock row: none made; costs untouched.
        QCOMPARE(stockQty(u"分仓"_s, u"P4"_s), 999_m);
        QCOMPARE(stockQty(u"总仓"_s, u"P3"_s), 999_m);
        QCOMPARE(one(u"SELECT COUNT(*) FROM STOCKINFO WHERE SPCODE='P5'"_s), u"0"_s);
        QCOMPARE(one(u"SELECT COUNT(*) FROM STOCKINFO WHERE SPPRICE <> 1.2345"_s), u"0"_s);
    }

    // Another workstation posting to a stock row meanwhile: the recompute fails whole, in words.
    void recomputeWhileAnotherApproves()
    {
        // holding says that the other connection has its uncommitted change in place, and release
        // tells it to commit. Without the first, Recompute could run before there is anything to
        // collide with.
        QSemaphore holding, release;
        QThread *other = QThread::create([&] {
            {
                // A Qt SQL connection may only be used in the thread that opened it, so it is
                // opened here. The inner block ends the lives of db and q before removeDatabase,
                // which requires that nothing uses the connection any more.
                QSqlDatabase db = openSecondWorkstation(u"ws2"_s);
                db.transaction();
                QSqlQuery q(db);
                q.exec(u"UPDATE STOCKINFO SET SPQTY = SPQTY + 1 WHERE CKNAME='总仓' AND SPCODE='P2'"_s);
                holding.release();
                // The main thread gives this signal only once Recompute has returned. If Recompute
                // waits for the row, the time limit of 1.5 seconds lets the commit go ahead and
                // ends that wait.
                release.tryAcquire(1, 1500);
                db.commit();
                db.close();
            }
            QSqlDatabase::removeDatabase(u"ws2"_s);
        });
        other->start();
        holding.acquire();
        exec(u"UPDATE STOCKINFO SET SPQTY = 999 WHERE CKNAME='总仓' AND SPCODE='P1'"_s);
        try {
            StockView::Recompute();
            QFAIL("recomputed over another workstation's posting");
        } catch (const SqlError &e) {
            QVERIFY2(e.message().startsWith(StockView::BusyMessage() + u"\n"_s), qPrintable(e.message()));
        }
        release.release();
        // The commit must be finished before P2 is read below: 3 from the seed plus the 1 posted
        // by the other connection.
        QVERIFY(other->wait(30000));
        delete other;
        QCOMPARE(stockQty(u"总仓"_s, u"P1"_s), 999_m);   // nothing of it written
        QCOMPARE(stockQty(u"总仓"_s, u"P2"_s), 4_m);
    }

    void deleteRow()
    {
        // 分仓/P4 is named by no bill of 分仓; 总仓/P4 neither; 总仓/P2 by an unapproved one.
        QVERIFY(StockView::UsedByBills({u"总仓"_s, u"P2"_s}));
        // An unapproved bill is enough to keep the row: only CK.2 and RK.1 name P2 in 总仓, and the
        // refusal must leave the row in place.
        QCOMPARE(StockView::DeleteRow({u"总仓"_s, u"P2"_s}), StockView::DeleteResult::UsedByBills);
        QCOMPARE(one(u"SELECT COUNT(*) FROM STOCKINFO WHERE CKNAME='总仓' AND SPCODE='P2'"_s), u"1"_s);
        QVERIFY(!StockView::UsedByBills({u"分仓"_s, u"P4"_s}));
        QCOMPARE(StockView::DeleteRow({u"分仓"_s, u"P4"_s}), StockView::DeleteResult::Deleted);
        // Deleting the same row twice is no error but has its own result, so a caller can tell
        // "just deleted" from "already gone".
        QCOMPARE(StockView::DeleteRow({u"分仓"_s, u"P4"_s}), StockView::DeleteResult::Gone);
        QCOMPARE(one(u"SELECT COUNT(*) FROM STOCKINFO WHERE SPCODE='P4'"_s), u"1"_s);

        // A bill saved into the warehouse on another workstation, not yet committed: the delete
        // waits for it and then fails, so the bill never names a stock row that is gone.
        QSemaphore holding, release;
        QThread *other = QThread::create([&] {
            {
                QSqlDatabase db = openSecondWorkstation(u"ws3"_s);
                db.transaction();
                QSqlQuery q(db);
                q.exec(u"SELECT CKNAME FROM ZLCKINFO WHERE CKNAME = '总仓' WITH LOCK"_s);
                // Firebird locks the row as it is fetched, so this call is what actually takes the
                // lock on the warehouse record.
                q.next();
                q.exec(u"INSERT INTO BUSBILL (BILLCODE, BILLTYPE, ISSH, CKNAME) VALUES ('CK.7', 'CK', FALSE, '总仓')"_s);
                q.exec(u"INSERT INTO BUSBILL_2 (BILLCODE, SPCODE, SH) VALUES ('CK.7', 'P4', 1)"_s);
                holding.release();
                release.tryAcquire(1, 1500);
                db.commit();
                db.close();
            }
            QSqlDatabase::removeDatabase(u"ws3"_s);
        });
        other->start();
        holding.acquire();
        try {
            // The new bill is not visible here yet, and no committed bill names P4 in 总仓. A delete
            // that looked only at visible bills would therefore go through.
            StockView::DeleteRow({u"总仓"_s, u"P4"_s});
            QFAIL("deleted a stock row a bill was being saved for");
        } catch (const SqlError &e) {
            QVERIFY2(e.message().startsWith(StockView::BusyMessage()), qPrintable(e.message()));
        }
        release.release();
        QVERIFY(other->wait(30000));
        delete other;
        QCOMPARE(one(u"SELECT COUNT(*) FROM STOCKINFO WHERE CKNAME='总仓' AND SPCODE='P4'"_s), u"1"_s);
    }
};

QTEST_MAIN(TestStockReports)
#include "tst_stockreports.moc"
