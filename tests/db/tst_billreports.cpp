/*
 * Runs the shop's date-ranged reports against a real database and compares the rows and sums they
 * give with figures worked out by hand. Before a test, init() sets up the database and seed()
 * fills it through the fixture's helpers. reports_data() then lists a report number, filters,
 * status and expected text, and reports() turns the number into a definition, runs it into a
 * Dataset and compares both the rendered rows and the totals. The remaining tests add or change
 * data on top of the seed, so a change to a seeded bill moves the expected figures in many rows at
 * once.
 */
#include "Fixture.h"
#include "ReportRows.h"
#include "core/reports/BillReports.h"
#include "core/sql/Dataset.h"
#include "core/sql/SqlError.h"
#include "core/store/UnitDm.h"

#include <QtTest>
#include <algorithm>

using namespace Qt::StringLiterals;

// Bills below give the freight only where there is some.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {
using Totals = QHash<QString, Money>;


// Both ends count as inside the range: RK.1 lies on the first day, RK.2 and CK.5 on the last, and
// the expected rows include them.
const QDate kMarch1(2026, 3, 1), kMarch31(2026, 3, 31);

// Test data carries the report as a plain int, which definition() maps back. A new enumerator
// needs its own case there.
enum Report { InLines, OutLines, InCountByProduct, OutCountByUnit, OutCountByHandler, OutCountByProduct,
              Owed, Owing, LineProfit, BillProfit };

// The default branch serves BillProfit but also takes a number without a case, so a forgotten
// report would run as bill profit and show up only as wrong rows.
const Reports::Definition &definition(int r)
{
    using Reports::CountBy;
    switch (r) {
    case InLines: return Reports::InBillLines();
    case OutLines: return Reports::OutBillLines();
    case InCountByProduct: return Reports::InBillCount(CountBy::Product);
    case OutCountByUnit: return Reports::OutBillCount(CountBy::Unit);
    case OutCountByHandler: return Reports::OutBillCount(CountBy::Handler);
    case OutCountByProduct: return Reports::OutBillCount(CountBy::Product);
    case Owed: return Reports::Receivables();
    case Owing: return Reports::Payables();
    case LineProfit: return Reports::LineProfit();
    default: return Reports::BillProfit();
    }
}
} // namespace

// The line lists, statistics, receivables, payables and profit against a small shop whose
// figures are worked out by hand: a product renamed after its first bill, a product removed
// since it was sold (P9), a bill without a handler, bills with nothing received yet (NULL),
// an overpaid bill, a bill-level discount and freight, a quote and an emoji in names,
// unapproved bills and bills just outside March 2026.
class TestBillReports : public QObject, public TestFixture
{
    Q_OBJECT

    void seed()
    {
        // P1 goes into the child class 2 and P2 into its parent 1, so a filter on class 1 that
        // also took in sub-classes would return P1 and fail.
        exec(u"INSERT INTO ZLSPCLASS (ID, PARENTID, CLASSNAME) VALUES (1, 0, '五金')"_s);
        exec(u"INSERT INTO ZLSPCLASS (ID, PARENTID, CLASSNAME) VALUES (2, 1, '螺丝')"_s);
        makeProduct(u"P1"_s, u"螺丝钉"_s, {.classId = 2});
        makeProduct(u"P2"_s, u"锤子🔨"_s, {.classId = 1});
        makeUnit(u"K1"_s, u"O'Neil"_s);
        makeUnit(u"K2"_s, u"甲"_s);
        makeEmployee(u"E1"_s, u"张三"_s);
        makeEmployee(u"E2"_s, u"李四"_s);
        // Filled by position, so the order of the members matters to each bill() call below. The
        // freight comes last because it can then be left off.
        struct Head
        {
            const char *code;
            QDate date;
            bool approved;
            const char *man;   // nullptr: no handler
            const char *unit;  // K1 or K2
            // An amount given as {} stays empty, which is not the same as 0_m: the reports have to
            // cope with both. On the stock-outs bill less yh gives ys, as in CK.1 with 44 - 4 =
            // 40; wl is not part of that sum.
            std::optional<Money> bill, yh, ys, geted, wl;
        };
        // Derives the rest of the bill from its head. The first two letters of the code, RK or CK,
        // become the bill's kind, and a code ending in 2 puts it in 分仓, so RK.2 and CK.2 are the
        // only bills outside 总仓.
        auto bill = [this](const Head &h, const QList<BillLine> &lines) {
            const QString c = QString::fromLatin1(h.code);
            const bool k1 = qstrcmp(h.unit, "K1") == 0;
            makeBill(c, c.left(2),
                     {.date = h.date,
                      .billMan = h.man ? std::optional<QString>(QString::fromUtf8(h.man)) : std::nullopt,
                      .cusCode = QString::fromLatin1(h.unit),
                      .cusName = k1 ? u"O'Neil"_s : u"甲"_s,
                      .ysMoney = h.ys,
                      .getedMoney = h.geted,
                      .isSh = h.approved,
                      .ckName = c.endsWith(u'2') ? u"分仓"_s : u"总仓"_s,
                      .billMoney = h.bill,
                      .yhMoney = h.yh,
                      .wlMoney = h.wl},
                     lines);
        };
        // Stock-in. The product was still "螺丝'钉" on the 1st.
        bill({"RK.1", kMarch1, true, "张三", "K1", 55_m, {}, 55_m, 20_m},
             {{u"P1"_s, u"螺丝'钉"_s, 2.5_m, 10_m, {}, 2.5_m, 25_m}, {u"P2"_s, u"锤子🔨"_s, 10_m, 3_m, {}, 10_m, 30_m}});
        // Names P1 differently from RK.1, which gives the count by product two groups for one
        // code. It is also the only stock-in of 分仓, which the warehouse filter relies on.
        bill({"RK.2", kMarch31, true, "李四", "K2", 10_m, {}, 10_m, {}},
             {{u"P1"_s, u"螺丝钉"_s, 2.5_m, 4_m, {}, 2.5_m, 10_m}});
        // One day too late. Its 260 is far larger than the other stock-ins, so a range that let it
        // in would turn the total of 65 into 325.
        bill({"RK.3", QDate(2026, 4, 1), true, "李四", "K2", 260_m, {}, 260_m, {}},
             {{u"P1"_s, u"螺丝钉"_s, 2.6_m, 100_m, {}, 2.6_m, 260_m}});
        // Unapproved and inside the range: it makes the difference between the totals 65 and 75 of
        // the stock-in lists.
        bill({"RK.4", QDate(2026, 3, 10), false, "张三", "K1", 10_m, {}, 10_m, {}},
             {{u"P2"_s, u"锤子🔨"_s, 10_m, 1_m, {}, 10_m, 10_m}});
        // Stock-out, with the cost stored on each line. CK.1: 4.00 off the bill, 5.00 freight.
        bill({"CK.1", QDate(2026, 3, 15), true, "张三", "K1", 44_m, 4_m, 40_m, 15_m, 5_m},
             {{u"P1"_s, u"螺丝钉"_s, 4_m, 5_m, {}, 4_m, 20_m, 2.5_m, 12.5_m},
              {u"P2"_s, u"锤子🔨"_s, 12_m, 2_m, {}, 12_m, 24_m, 10_m, 20_m}});
        // No handler, nothing received yet, a product removed since, sold below cost.
        bill({"CK.2", QDate(2026, 3, 20), true, nullptr, "K2", 8_m, 0_m, 8_m, {}, {}},
             {{u"P9"_s, u"旧货"_s, 8_m, 1_m, {}, 8_m, 8_m, 9_m, 9_m}});
        // Unapproved, so it counts in the handler statistics run with status 0, yet stays out of
        // the receivables and profits, which are run with status 0 too.
        bill({"CK.3", QDate(2026, 3, 25), false, "张三", "K1", 4_m, 0_m, 4_m, {}, {}},
             {{u"P1"_s, u"螺丝钉"_s, 4_m, 1_m, {}, 4_m, 4_m, 2.5_m, 2.5_m}});
        // The day before the range starts. It is approved and paid, so only its date keeps it out.
        bill({"CK.4", QDate(2026, 2, 28), true, "张三", "K1", 4_m, 0_m, 4_m, 4_m, {}},
             {{u"P1"_s, u"螺丝钉"_s, 4_m, 1_m, {}, 4_m, 4_m, 2.5_m, 2.5_m}});
        // Overpaid by 2.00.
        bill({"CK.5", kMarch31, true, "李四", "K2", 8_m, 0_m, 8_m, 10_m, {}},
             {{u"P1"_s, u"螺丝钉"_s, 4_m, 2_m, {}, 4_m, 8_m, 2.5_m, 5_m}});
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so changes made
    // by one row do not reach the next.
    void init()
    {
        // QVERIFY returns from init() on failure, so seed() does not write to a database that was
        // not set up.
        QVERIFY(setUp());
        seed();
    }
    void cleanup() { tearDown(); }

    void reports_data()
    {
        QTest::addColumn<int>("report");
        QTest::addColumn<QStringList>("filters");   // name=value, as typed
        // For the line lists and statistics 0 takes both kinds of bill, 1 the approved and 2 the
        // unapproved. The receivables, payables and profits below pass 0 and still expect approved
        // bills only.
        QTest::addColumn<int>("status");
        // The columns to render, in the order in which their values are joined with | in the
        // expected rows. An empty value leaves its place blank, as the handler of CK.2 does.
        QTest::addColumn<QStringList>("fields");
        // Sorted by reports() before the comparison, so they may be written in whatever order
        // reads best.
        QTest::addColumn<QStringList>("rows");
        // Compared as a whole list and not sorted first: name every sum the report returns, in
        // order of name, even one whose column is not among the fields, such as SPQTY in the line
        // profit.
        QTest::addColumn<QStringList>("totals");

        const QStringList lineFields{u"BILLCODE"_s, u"SPCODE"_s, u"SPNAME"_s, u"SPQTY"_s, u"SPMONEY"_s, u"BILLMAN"_s};
        const QStringList inMarch{u"RK.1|P1|螺丝'钉|10|25|张三"_s, u"RK.1|P2|锤子🔨|3|30|张三"_s,
                                  u"RK.2|P1|螺丝钉|4|10|李四"_s};
        QTest::newRow("in lines, approved") << int(InLines) << QStringList() << 1 << lineFields << inMarch
                                            << QStringList{u"SPMONEY=65"_s, u"SPQTY=17"_s};
        QTest::newRow("in lines, all") << int(InLines) << QStringList() << 0 << lineFields
                                       << (QStringList(inMarch) << u"RK.4|P2|锤子🔨|1|10|张三"_s)
                                       << QStringList{u"SPMONEY=75"_s, u"SPQTY=18"_s};
        QTest::newRow("in lines, unapproved") << int(InLines) << QStringList() << 2 << lineFields
                                              << QStringList{u"RK.4|P2|锤子🔨|1|10|张三"_s}
                                              << QStringList{u"SPMONEY=10"_s, u"SPQTY=1"_s};
        // The class's own products only, not those of its sub-classes.
        QTest::newRow("in lines, class") << int(InLines) << QStringList{u"Class=1)五金"_s} << 1 << lineFields
                                         << QStringList{inMarch[1]} << QStringList{u"SPMONEY=30"_s, u"SPQTY=3"_s};
        // The quote would end a text literal if the name were put into the statement as it is.
        // Both lines of RK.1 are expected: 25 + 30 = 55.
        QTest::newRow("in lines, unit with a quote") << int(InLines) << QStringList{u"Unit=O'Neil"_s} << 1 << lineFields
                                                     << QStringList{inMarch[0], inMarch[1]}
                                                     << QStringList{u"SPMONEY=55"_s, u"SPQTY=13"_s};
        // The blanks around the product name are dropped before matching. A unit gets no such
        // leniency: see the leading blank in choicesThatDoNotExist_data().
        QTest::newRow("in lines, warehouse and name") << int(InLines)
                                                      << QStringList{u"CK=分仓"_s, u"SpName= 螺丝钉 "_s} << 1
                                                      << lineFields << QStringList{inMarch[2]}
                                                      << QStringList{u"SPMONEY=10"_s, u"SPQTY=4"_s};

        // The removed product's line still counts, with its own code and name.
        const QStringList outMarch{u"CK.1|P1|螺丝钉|5|20|张三"_s, u"CK.1|P2|锤子🔨|2|24|张三"_s, u"CK.2|P9|旧货|1|8|"_s,
                                   u"CK.5|P1|螺丝钉|2|8|李四"_s};
        // The unit prices are added up as well, line by line and regardless of quantity: 4 + 12 +
        // 8 + 4 = 28.
        QTest::newRow("out lines, approved") << int(OutLines) << QStringList() << 1 << lineFields << outMarch
                                             << QStringList{u"SPMONEY=60"_s, u"SPPRICE=28"_s, u"SPQTY=10"_s};
        QTest::newRow("out lines, handler") << int(OutLines) << QStringList{u"Man=张三"_s} << 1 << lineFields
                                            << QStringList{outMarch[0], outMarch[1]}
                                            << QStringList{u"SPMONEY=44"_s, u"SPPRICE=16"_s, u"SPQTY=7"_s};

        // Two names of one product are two groups.
        const QStringList countFields{u"商品编码"_s, u"商品名称"_s, u"入库数量"_s, u"入库金额"_s};
        QTest::newRow("in count by product")
            << int(InCountByProduct) << QStringList() << 1 << countFields
            << QStringList{u"P1|螺丝'钉|10|25"_s, u"P1|螺丝钉|4|10"_s, u"P2|锤子🔨|3|30"_s}
            << QStringList{u"入库数量=17"_s, u"入库金额=65"_s};
        // Groups by unit first and product second, so P1 appears once for K1 (CK.1) and once for
        // K2 (CK.5).
        QTest::newRow("out count by unit")
            << int(OutCountByUnit) << QStringList() << 1
            << QStringList{u"单位编码"_s, u"单位名称"_s, u"商品编码"_s, u"货品名称"_s, u"出库数量"_s, u"出库金额"_s}
            << QStringList{u"K1|O'Neil|P1|螺丝钉|5|20"_s, u"K1|O'Neil|P2|锤子🔨|2|24"_s, u"K2|甲|P1|螺丝钉|2|8"_s,
                           u"K2|甲|P9|旧货|1|8"_s}
            << QStringList{u"出库数量=10"_s, u"出库金额=60"_s};
        // With status 0 the unapproved CK.3 joins CK.1: 张三 has 5 + 1 = 6 of P1 for 20 + 4 = 24.
        // The bill without a handler forms a group of its own with a blank name.
        QTest::newRow("out count by handler")
            << int(OutCountByHandler) << QStringList() << 0
            << QStringList{u"经手人"_s, u"商品编码"_s, u"出库数量"_s, u"出库金额"_s}
            << QStringList{u"|P9|1|8"_s, u"张三|P1|6|24"_s, u"张三|P2|2|24"_s, u"李四|P1|2|8"_s}
            << QStringList{u"出库数量=11"_s, u"出库金额=64"_s};
        // P1 alone is in class 2: 5 from CK.1 and 2 from CK.5 make 7, for 20 + 8 = 28. P9 has no
        // product record and so no class to match.
        QTest::newRow("out count by product, class")
            << int(OutCountByProduct) << QStringList{u"Class=2)螺丝"_s} << 1
            << QStringList{u"商品编码"_s, u"出库数量"_s, u"出库金额"_s} << QStringList{u"P1|7|28"_s}
            << QStringList{u"出库数量=7"_s, u"出库金额=28"_s};

        // Nothing received yet is owed in full; an overpaid bill lowers its unit's figure.
        const QStringList owedFields{u"CUSCODE"_s, u"CUSNAME"_s, u"BILLMONEY"_s, u"YHMONEY"_s, u"YSMONEY"_s,
                                     u"GETEDMONEY"_s, u"NOGETMONEY"_s};
        // K2 owes 8 on CK.2, where nothing received counts as 0, and 8 - 10 = -2 on CK.5, together
        // 6. K1 owes 40 - 15 = 25.
        QTest::newRow("receivables") << int(Owed) << QStringList() << 0 << owedFields
                                     << QStringList{u"K1|O'Neil|44|4|40|15|25"_s, u"K2|甲|16|0|16|10|6"_s}
                                     << QStringList{u"BILLMONEY=60"_s, u"GETEDMONEY=25"_s, u"NOGETMONEY=31"_s,
                                                    u"YHMONEY=4"_s, u"YSMONEY=56"_s};
        QTest::newRow("receivables, one unit") << int(Owed) << QStringList{u"Unit=甲"_s} << 0 << owedFields
                                               << QStringList{u"K2|甲|16|0|16|10|6"_s}
                                               << QStringList{u"BILLMONEY=16"_s, u"GETEDMONEY=10"_s, u"NOGETMONEY=6"_s,
                                                              u"YHMONEY=0"_s, u"YSMONEY=16"_s};
        // The same columns from the stock-in side: 55 - 20 = 35 for K1. Discounts that were never
        // entered are shown as 0.
        QTest::newRow("payables") << int(Owing) << QStringList() << 0 << owedFields
                                  << QStringList{u"K1|O'Neil|55|0|55|20|35"_s, u"K2|甲|10|0|10|0|10"_s}
                                  << QStringList{u"BILLMONEY=65"_s, u"GETEDMONEY=20"_s, u"NOGETMONEY=45"_s,
                                                 u"YHMONEY=0"_s, u"YSMONEY=65"_s};

        // Line profit ignores the bill's discount; the removed product's line counts; sold
        // below cost is negative.
        QTest::newRow("line profit")
            << int(LineProfit) << QStringList() << 0
            << QStringList{u"BILLCODE"_s, u"SPCODE"_s, u"SPMONEY"_s, u"MYPRICE"_s, u"SPINMONEY"_s, u"MYMONEY"_s}
            << QStringList{u"CK.1|P1|20|2.5|12.5|7.5"_s, u"CK.1|P2|24|10|20|4"_s, u"CK.2|P9|8|9|9|-1"_s,
                           u"CK.5|P1|8|2.5|5|3"_s}
            << QStringList{u"MYMONEY=13.5"_s, u"SPINMONEY=46.5"_s, u"SPMONEY=60"_s, u"SPQTY=10"_s};
        // Both filters must hold for a line: CK.1 belongs to O'Neil, but only its P2 line is in
        // class 1, leaving 24 - 20 = 4.
        QTest::newRow("line profit, unit and class")
            << int(LineProfit) << QStringList{u"Unit=O'Neil"_s, u"Class=1)五金"_s} << 0
            << QStringList{u"BILLCODE"_s, u"SPCODE"_s, u"MYMONEY"_s} << QStringList{u"CK.1|P2|4"_s}
            << QStringList{u"MYMONEY=4"_s, u"SPINMONEY=20"_s, u"SPMONEY=24"_s, u"SPQTY=2"_s};
        // Bill profit takes the discount in (CK.1: 11.50 of line profit less 4.00); freight is
        // in neither.
        QTest::newRow("bill profit")
            << int(BillProfit) << QStringList() << 0
            << QStringList{u"BILLCODE"_s, u"BILLMAN"_s, u"BILLMONEY"_s, u"YHMONEY"_s, u"YSMONEY"_s, u"SPINMONEY"_s,
                           u"MYMONEY"_s}
            << QStringList{u"CK.1|张三|44|4|40|32.5|7.5"_s, u"CK.2||8|0|8|9|-1"_s, u"CK.5|李四|8|0|8|5|3"_s}
            << QStringList{u"BILLMONEY=60"_s, u"MYMONEY=9.5"_s, u"SPINMONEY=46.5"_s, u"YHMONEY=4"_s, u"YSMONEY=56"_s};
        QTest::newRow("bill profit, handler") << int(BillProfit) << QStringList{u"Man=李四"_s} << 0
                                              << QStringList{u"BILLCODE"_s, u"MYMONEY"_s} << QStringList{u"CK.5|3"_s}
                                              << QStringList{u"BILLMONEY=8"_s, u"MYMONEY=3"_s, u"SPINMONEY=5"_s,
                                                             u"YHMONEY=0"_s, u"YSMONEY=8"_s};
    }

    // Runs once per row of reports_data(). The names in QFETCH must match the column names there.
    void reports()
    {
        QFETCH(int, report);
        QFETCH(QStringList, filters);
        QFETCH(int, status);
        QFETCH(QStringList, fields);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, totals);
        Reports::Input in{kMarch1, kMarch31, {}, status};
        // Splits at the first = only, so a value may itself contain one. Blanks in the value are
        // passed on as typed.
        for (const QString &f : filters)
            in.values.insert(f.section(u'=', 0, 0), f.section(u'=', 1));
        std::sort(rows.begin(), rows.end());
        Dataset result(nullptr, u"r"_s);
        result.setConnectionName(QString::fromLatin1(Tdm::kConnectionName));
        // One run delivers both results: the rows land in the Dataset, the sums come back as the
        // return value.
        const Totals sums = Reports::Run(definition(report), in, result);
        QCOMPARE(RenderRows(result, fields), rows);
        QCOMPARE(RenderTotals(sums), totals);
        // The statement binds what was typed.
        for (const QString &f : filters)
            QVERIFY(!result.sql().contains(f.section(u'=', 1).trimmed()));
    }

    // A unit, handler or class typed that is no real choice is said so, never run as a
    // condition that finds nothing; a unit or handler only a bill still names is a choice.
    void choicesThatDoNotExist_data()
    {
        QTest::addColumn<int>("report");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("unit") << int(InLines) << u"Unit"_s << u"乙"_s
                              << u"往来单位“乙”不存在，请点击下拉按钮选择往来单位。"_s;
        // The blank is kept, both in the lookup, which therefore finds no such unit, and in the
        // message.
        QTest::newRow("unit with a leading blank") << int(Owed) << u"Unit"_s << u" 甲"_s
                                                   << u"往来单位“ 甲”不存在，请点击下拉按钮选择往来单位。"_s;
        QTest::newRow("handler") << int(BillProfit) << u"Man"_s << u"王五"_s
                                 << u"经手人“王五”不存在，请点击下拉按钮选择经手人。"_s;
        QTest::newRow("class id") << int(OutCountByUnit) << u"Class"_s << u"99)无"_s
                                  << u"商品分类“99)无”不正确，请点击下拉按钮选择分类。"_s;
        // 五金 is a real class name, but a class is chosen by the number before the bracket, so the
        // bare name is refused like an unknown number.
        QTest::newRow("class text") << int(LineProfit) << u"Class"_s << u"五金"_s
                                    << u"商品分类“五金”不正确，请点击下拉按钮选择分类。"_s;
    }
    // First expects the row's filter to be refused with its exact message, then checks the
    // opposite case: names missing from the master tables but still on bills are accepted.
    void choicesThatDoNotExist()
    {
        QFETCH(int, report);
        QFETCH(QString, filter);
        QFETCH(QString, value);
        QFETCH(QString, message);
        Dataset result(nullptr, u"r"_s);
        try {
            Reports::Run(definition(report), {kMarch1, kMarch31, {{filter, value}}, 0}, result);
            QFAIL("a filter that is no choice was run");
        } catch (const Reports::ChoiceError &e) {
            QCOMPARE(e.message(), message);
            // The exception also carries the name of the refused filter, so a caller can tell
            // which input was wrong.
            QCOMPARE(e.filter(), filter);
        }
        // A former name that only bills carry still finds them.
        exec(u"UPDATE ZLCUSTOM SET CUSNAME = '甲公司' WHERE CUSCODE = 'K2'"_s);
        exec(u"DELETE FROM ZLEMPLOYEE WHERE EMPNAME = '李四'"_s);
        // 甲 is on CK.2 and CK.5, 李四 on CK.5 alone among the approved stock-outs of March, so the
        // two filters together leave one bill.
        Reports::Run(Reports::BillProfit(), {kMarch1, kMarch31, {{u"Unit"_s, u"甲"_s}, {u"Man"_s, u"李四"_s}}, 0}, result);
        QCOMPARE(RenderRows(result, {u"BILLCODE"_s}), QStringList{u"CK.5"_s});
    }

    // Groups longer than the packed form holds, or holding its separators, are read whole.
    void longGroupsReadWhole()
    {
        const QString longName = QString(400, u'长');
        // Contains the control characters U+0001 and U+0002 inside the name; splitting on them
        // would tear it apart.
        const QString odd = u"A\u0001B\u0002"_s;
        makeBill(u"CK.7"_s, u"CK"_s, {.date = kMarch1, .cusCode = u"K2"_s, .cusName = u"甲"_s, .isSh = true},
                 {{u"P1"_s, longName, 1_m, 1_m, {}, 1_m, 1_m}, {u"P1"_s, odd, 1_m, 2_m, {}, 1_m, 2_m}});
        Dataset result(nullptr, u"r"_s);
        // A range of one day keeps the seeded stock-outs out, since the earliest in March is on
        // the 15th. Only CK.7 is counted.
        Reports::Input in{kMarch1, kMarch1, {}, 1};
        Totals sums = Reports::Run(Reports::OutBillCount(Reports::CountBy::Product), in, result);
        QCOMPARE(RenderRows(result, {u"商品名称"_s, u"出库数量"_s}), (QStringList{odd + u"|2"_s, longName + u"|1"_s}));
        // 1 of the long name and 2 of the odd one: the sum covers both groups.
        QCOMPARE(sums.value(u"出库数量"_s), 3_m);
    }

    // A line's bill on the last day at any time, a bill of the day after, and the bounds of
    // a leap February: the range is by day.
    void dateBounds()
    {
        // The seeded bills are all from 2026, so the ranges in 2024 can meet no bill but this one.
        makeBill(u"CK.6"_s, u"CK"_s, {.date = QDate(2024, 2, 29), .cusCode = u"K1"_s, .cusName = u"O'Neil"_s,
                                      .ysMoney = 1_m, .isSh = true, .billMoney = 1_m},
                 {{u"P1"_s, u"螺丝钉"_s, 1_m, 1_m, {}, 1_m, 1_m, 0.5_m, 0.5_m}});
        Dataset result(nullptr, u"r"_s);
        Totals sums = Reports::Run(Reports::LineProfit(), {QDate(2024, 2, 1), QDate(2024, 2, 29), {}, 0}, result);
        QCOMPARE(RenderRows(result, {u"BILLCODE"_s}), QStringList{u"CK.6"_s});
        QCOMPARE(sums.value(u"MYMONEY"_s), 0.5_m);
        // Starts the day after CK.6, which has 1.00 due and would appear if the range reached back
        // a day. The Dataset is reused, so the row of the previous run must be gone as well.
        sums = Reports::Run(Reports::Receivables(), {QDate(2024, 3, 1), QDate(2024, 3, 31), {}, 0}, result);
        QCOMPARE(RenderRows(result, {u"CUSCODE"_s}), QStringList());
        // value() gives a default Money for a missing key, so this holds whether an empty report
        // returns a zero sum or none.
        QCOMPARE(sums.value(u"NOGETMONEY"_s), Money());
    }
};

// Supplies main(). The .moc include after it is needed because the Q_OBJECT class is defined in a
// source file, not in a header.
QTEST_MAIN(TestBillReports)
#include "tst_billreports.moc"
