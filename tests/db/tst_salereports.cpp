/*
 * Runs the sales reports against a small set of hand-made bills and compares the rendered rows and
 * totals with figures worked out by hand. The bills are stored again before each case, then a data
 * row picks a report, a date range and filters, and the result passes through a Dataset into text
 * that can be compared. The date range choices and the chart bars are checked as well; these work
 * on plain values or on rows built in memory and use none of the stored bills. Changing one seeded
 * bill shifts the expected figures of several report cases at once.
 */
#include "Fixture.h"
#include "ReportRows.h"
#include "core/reports/SaleReports.h"
#include "core/sql/Dataset.h"
#include "core/store/UnitDm.h"

#include <QtTest>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
using Totals = QHash<QString, Money>;


// The data table carries these as plain int, so the order is free to change, but a new value needs
// its own case in definition(), whose default branch would otherwise run the handler report for
// it.
enum Report { DayProduct, MonthProduct, YearProduct, DayBill, MonthBill, YearBill, ByUnit, ByHandler };

const Reports::Definition &definition(int r)
{
    using Reports::Period;
    switch (r) {
    case DayProduct: return Reports::SaleByProduct(Period::Day);
    case MonthProduct: return Reports::SaleByProduct(Period::Month);
    case YearProduct: return Reports::SaleByProduct(Period::Year);
    case DayBill: return Reports::SaleByBill(Period::Day);
    case MonthBill: return Reports::SaleByBill(Period::Month);
    case YearBill: return Reports::SaleByBill(Period::Year);
    case ByUnit: return Reports::OutByUnit();
    default: return Reports::OutByHandler();
    }
}
} // namespace

// Stock-out per period and per unit or handler, against bills worked out by hand: the end of a
// leap February, a month and a year boundary, a bill without handler or trading unit, an
// unapproved bill, a stock-in that never counts.
class TestSaleReports : public QObject, public TestFixture
{
    Q_OBJECT

    void seed()
    {
        makeProduct(u"P1"_s, u"螺丝钉"_s);
        makeProduct(u"P2"_s, u"锤子🔨"_s);
        makeUnit(u"K1"_s, u"O'Neil"_s);
        makeUnit(u"K2"_s, u"甲"_s);
        makeEmployee(u"E1"_s, u"张三"_s);
        makeEmployee(u"E2"_s, u"李四"_s);
        // Stores one stock-out bill. The money arguments run bill, yh, ys, geted, and a null man
        // or unit becomes an unset optional, not an empty string. Man is read as UTF-8 because it
        // holds Chinese text; the codes are plain ASCII.
        auto out = [this](const char *code, QDate date, bool approved, const char *man, const char *unit, Money bill,
                          Money yh, Money ys, std::optional<Money> geted, Money qty, const QList<BillLine> &lines) {
            // The name follows from the code: K1 gives the name with an apostrophe, any other
            // non-null code gives the K2 name. A third unit would need a branch here.
            const bool k1 = unit && qstrcmp(unit, "K1") == 0;
            makeBill(QString::fromLatin1(code), u"CK"_s,
                     {.date = date,
                      .billMan = man ? std::optional<QString>(QString::fromUtf8(man)) : std::nullopt,
                      .cusCode = unit ? std::optional<QString>(QString::fromLatin1(unit)) : std::nullopt,
                      .cusName = unit ? std::optional<QString>(k1 ? u"O'Neil"_s : u"甲"_s) : std::nullopt,
                      .ysMoney = ys,
                      .getedMoney = geted,
                      .isSh = approved,
                      .billMoney = bill,
                      .yhMoney = yh,
                      .billQty = qty},
                     lines);
        };
        // Two lines under one bill: 2 x 4 + 1 x 12 = 20, quantity 2 + 1 = 3. A report that adds up
        // bill money once per line would show 40 for it.
        out("CK.1", QDate(2024, 2, 29), true, "张三", "K1", 20_m, 0_m, 20_m, 20_m, 3_m,
            {{u"P1"_s, u"螺丝钉"_s, 4_m, 2_m, {}, 4_m, 8_m}, {u"P2"_s, u"锤子🔨"_s, 12_m, 1_m, {}, 12_m, 12_m}});
        // Nothing is recorded as received here, which differs from receiving 0: the bill reports
        // leave that cell blank, while the unit and handler reports show 0.
        out("CK.2", QDate(2024, 3, 1), true, nullptr, nullptr, 4_m, 0_m, 4_m, std::nullopt, 1_m,
            {{u"P1"_s, u"螺丝钉"_s, 4_m, 1_m, {}, 4_m, 4_m}});
        // The only unapproved bill and the only one with a yh amount: 12 - 2 = 10. Cases that
        // leave it out therefore expect YHMONEY=0.
        out("CK.3", QDate(2024, 12, 31), false, "李四", "K2", 12_m, 2_m, 10_m, std::nullopt, 3_m,
            {{u"P1"_s, u"螺丝钉"_s, 4_m, 3_m, {}, 4_m, 12_m}});
        // Only 5 of 12 is received, so GETEDMONEY and YSMONEY differ for K1 once 2025 is in the
        // range.
        out("CK.4", QDate(2025, 1, 1), true, "张三", "K1", 12_m, 0_m, 12_m, 5_m, 1_m,
            {{u"P2"_s, u"锤子🔨"_s, 12_m, 1_m, {}, 12_m, 12_m}});
        // Stored last though it has the earliest date, so rows returned in order of insertion
        // would not match the expected lists.
        out("CK.5", QDate(2024, 2, 28), true, "张三", "K1", 4_m, 0_m, 4_m, 4_m, 1_m,
            {{u"P1"_s, u"螺丝钉"_s, 4_m, 1_m, {}, 4_m, 4_m}});
        // Approved, dated and addressed like CK.1, so neither the approval filter, the range nor
        // the unit keeps it out; only its type does. If it were counted, P1 would gain 11 pieces
        // and 99 in money.
        makeBill(u"RK.1"_s, u"RK"_s, {.date = QDate(2024, 2, 29), .cusCode = u"K1"_s, .ysMoney = 99_m, .isSh = true,
                                      .billMoney = 99_m},
                 {{u"P1"_s, u"螺丝钉"_s, 9_m, 11_m, {}, 9_m, 99_m}});
    }

private Q_SLOTS:
    void init()
    {
        // Qt Test calls init() before each data row too, so every report case starts from newly
        // seeded bills. A failed setUp() returns here and seed() does not run.
        QVERIFY(setUp());
        seed();
    }
    void cleanup() { tearDown(); }

    // Filters are written "name=value", rows as cells joined by "|" in the order of the fields
    // column, and totals as "FIELD=value" sorted by field name, since the sums come back in a hash
    // that has no order.
    void reports_data()
    {
        // The streamed values must have exactly the declared column types, which is why the rows
        // below cast the enum with int().
        QTest::addColumn<int>("report");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("filters");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("totals");

        const QDate feb1(2024, 2, 1), mar31(2024, 3, 31), jan1(2024, 1, 1), dec31(2024, 12, 31), end(2025, 12, 31);
        // DDATE holds the period as text, cut to its length: 2024-02-29, 2024-02 or 2024.
        const QStringList product{u"DDATE"_s, u"SPCODE"_s, u"SPNAME"_s, u"SPQTY"_s, u"SPMONEY"_s};
        // No filter ticked: unapproved bills count too; the 29th of February and the 1st of March
        // are their own days.
        QTest::newRow("day, by product") << int(DayProduct) << feb1 << mar31 << QStringList() << 0 << product
                                         << QStringList{u"2024-02-28|P1|螺丝钉|1|4"_s, u"2024-02-29|P1|螺丝钉|2|8"_s,
                                                        u"2024-02-29|P2|锤子🔨|1|12"_s, u"2024-03-01|P1|螺丝钉|1|4"_s}
                                         << QStringList{u"SPMONEY=28"_s, u"SPQTY=5"_s};
        // February P1 joins CK.1 and CK.5: 2 + 1 = 3 pieces, 8 + 4 = 12. The unapproved December
        // bill counts, so the totals are 12 + 12 + 4 + 12 = 40 and 3 + 1 + 1 + 3 = 8.
        QTest::newRow("month, by product") << int(MonthProduct) << jan1 << dec31 << QStringList() << 0 << product
                                           << QStringList{u"2024-02|P1|螺丝钉|3|12"_s, u"2024-02|P2|锤子🔨|1|12"_s,
                                                          u"2024-03|P1|螺丝钉|1|4"_s, u"2024-12|P1|螺丝钉|3|12"_s}
                                           << QStringList{u"SPMONEY=40"_s, u"SPQTY=8"_s};
        // Status stays 0, so the Sh filter alone removes CK.3: 40 - 12 = 28 and 8 - 3 = 5.
        QTest::newRow("month, approved only") << int(MonthProduct) << jan1 << dec31 << QStringList{u"Sh=已审核"_s} << 0
                                              << product
                                              << QStringList{u"2024-02|P1|螺丝钉|3|12"_s, u"2024-02|P2|锤子🔨|1|12"_s,
                                                             u"2024-03|P1|螺丝钉|1|4"_s}
                                              << QStringList{u"SPMONEY=28"_s, u"SPQTY=5"_s};
        // The product report adds up line money, so CK.3 shows 12 and not the 10 left after its yh
        // amount.
        QTest::newRow("month, unapproved only") << int(MonthProduct) << jan1 << dec31 << QStringList{u"Sh=未审核"_s} << 0
                                                << product << QStringList{u"2024-12|P1|螺丝钉|3|12"_s}
                                                << QStringList{u"SPMONEY=12"_s, u"SPQTY=3"_s};
        // Across the turn of the year; the approval box ticked without a choice adds nothing.
        QTest::newRow("year, by product") << int(YearProduct) << jan1 << end << QStringList{u"Sh="_s} << 0 << product
                                          << QStringList{u"2024|P1|螺丝钉|7|28"_s, u"2024|P2|锤子🔨|1|12"_s,
                                                         u"2025|P2|锤子🔨|1|12"_s}
                                          << QStringList{u"SPMONEY=52"_s, u"SPQTY=9"_s};
        // Keeps CK.1, CK.4 and CK.5. CK.2 has no handler and must drop out as well as CK.3,
        // leaving 12 + 12 + 12 = 36.
        QTest::newRow("year, one handler") << int(YearProduct) << jan1 << end << QStringList{u"Man=张三"_s} << 0 << product
                                           << QStringList{u"2024|P1|螺丝钉|3|12"_s, u"2024|P2|锤子🔨|1|12"_s,
                                                          u"2025|P2|锤子🔨|1|12"_s}
                                           << QStringList{u"SPMONEY=36"_s, u"SPQTY=5"_s};

        const QStringList bill{u"DDATE"_s, u"BILLMONEY"_s, u"YHMONEY"_s, u"YSMONEY"_s, u"GETEDMONEY"_s};
        // CK.1 appears once with 20 despite its two lines. The last cell of 1 March is blank
        // because no received amount exists to add up, and the total takes it as nothing: 4 + 20 =
        // 24.
        QTest::newRow("day, by bill") << int(DayBill) << feb1 << mar31 << QStringList() << 0 << bill
                                      << QStringList{u"2024-02-28|4|0|4|4"_s, u"2024-02-29|20|0|20|20"_s,
                                                     u"2024-03-01|4|0|4|"_s}
                                      << QStringList{u"BILLMONEY=28"_s, u"GETEDMONEY=24"_s, u"YHMONEY=0"_s,
                                                     u"YSMONEY=28"_s};
        QTest::newRow("month, by bill") << int(MonthBill) << jan1 << dec31 << QStringList() << 0 << bill
                                        << QStringList{u"2024-02|24|0|24|24"_s, u"2024-03|4|0|4|"_s,
                                                       u"2024-12|12|2|10|"_s}
                                        << QStringList{u"BILLMONEY=40"_s, u"GETEDMONEY=24"_s, u"YHMONEY=2"_s,
                                                       u"YSMONEY=38"_s};
        // The apostrophe in the filter value must reach the database intact; pasted unescaped into
        // a quoted SQL literal it would end the string early. Received money is 20 + 4 in 2024 and
        // 5 in 2025, together 29.
        QTest::newRow("year, by bill, one unit")
            << int(YearBill) << jan1 << end << QStringList{u"Unit=O'Neil"_s} << 0 << bill
            << QStringList{u"2024|24|0|24|24"_s, u"2025|12|0|12|5"_s}
            << QStringList{u"BILLMONEY=36"_s, u"GETEDMONEY=29"_s, u"YHMONEY=0"_s, u"YSMONEY=36"_s};

        // A bill without a trading unit or handler is a row of its own with empty names.
        const QStringList unit{u"CUSCODE"_s, u"CUSNAME"_s, u"BILLMONEY"_s, u"BILLQTY"_s, u"YHMONEY"_s, u"YSMONEY"_s,
                               u"GETEDMONEY"_s};
        // Status 1 leaves out CK.3, and with it the whole K2 row. K1 adds CK.1, CK.4 and CK.5: 20
        // + 12 + 4 = 36, quantity 3 + 1 + 1 = 5.
        QTest::newRow("by unit, approved") << int(ByUnit) << jan1 << end << QStringList() << 1 << unit
                                           << QStringList{u"||4|1|0|4|0"_s, u"K1|O'Neil|36|5|0|36|29"_s}
                                           << QStringList{u"BILLMONEY=40"_s, u"BILLQTY=6"_s, u"GETEDMONEY=29"_s,
                                                          u"YHMONEY=0"_s, u"YSMONEY=40"_s};
        QTest::newRow("by unit, all") << int(ByUnit) << jan1 << end << QStringList() << 0 << unit
                                      << QStringList{u"||4|1|0|4|0"_s, u"K1|O'Neil|36|5|0|36|29"_s,
                                                     u"K2|甲|12|3|2|10|0"_s}
                                      << QStringList{u"BILLMONEY=52"_s, u"BILLQTY=9"_s, u"GETEDMONEY=29"_s,
                                                     u"YHMONEY=2"_s, u"YSMONEY=50"_s};
        // YHMONEY is among the totals though not among the compared fields, so totals are not
        // limited to the columns listed here.
        QTest::newRow("by handler") << int(ByHandler) << jan1 << end << QStringList() << 1
                                    << QStringList{u"BILLMAN"_s, u"BILLMONEY"_s, u"YSMONEY"_s, u"GETEDMONEY"_s,
                                                   u"BILLQTY"_s}
                                    << QStringList{u"|4|4|0|1"_s, u"张三|36|36|29|5"_s}
                                    << QStringList{u"BILLMONEY=40"_s, u"BILLQTY=6"_s, u"GETEDMONEY=29"_s,
                                                   u"YHMONEY=0"_s, u"YSMONEY=40"_s};
    }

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
        Reports::Input in{from, to, {}, status};
        // Splits at the first "=" only, so a value may contain one itself. "Sh=" inserts the key
        // with an empty value, which stands for a box ticked without a choice.
        for (const QString &f : filters)
            in.values.insert(f.section(u'=', 0, 0), f.section(u'=', 1));
        Dataset result(nullptr, u"r"_s);
        // The dataset must know its connection before Run() fills it; the sums come back
        // separately as the return value.
        result.setConnectionName(QString::fromLatin1(Tdm::kConnectionName));
        const Totals sums = Reports::Run(definition(report), in, result);
        QCOMPARE(RenderRows(result, fields, false), rows);
        QCOMPARE(RenderTotals(sums), totals);
    }

    void monthChoices_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("shownEnd");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        // Stands in where the result must not depend on the shown end date: a range taken from
        // 2030 would miss every expected date below.
        const QDate any(2030, 6, 30);
        QTest::newRow("this month, leap February") << u"本月"_s << QDate(2024, 2, 10) << any << QDate(2024, 2, 1)
                                                   << QDate(2024, 2, 29);
        // Counts back from the shown end, not from today: 31 January 2026 gives December 2025,
        // whereas today's date in May would give April.
        QTest::newRow("month before, from January") << u"上月"_s << QDate(2026, 5, 1) << QDate(2026, 1, 31)
                                                    << QDate(2025, 12, 1) << QDate(2025, 12, 31);
        QTest::newRow("month after, from December") << u"下月"_s << QDate(2026, 5, 1) << QDate(2025, 12, 31)
                                                    << QDate(2026, 1, 1) << QDate(2026, 1, 31);
        // The current month is one of the two, so January 2027 reaches back to 1 December 2026,
        // and the range runs to the month's last day, past today.
        QTest::newRow("two months in January") << u"近2月"_s << QDate(2027, 1, 15) << any << QDate(2026, 12, 1)
                                               << QDate(2027, 1, 31);
        // March less five months is October of the year before; the August case below stays within
        // one year.
        QTest::newRow("six months in March") << u"近6月"_s << QDate(2026, 3, 10) << any << QDate(2025, 10, 1)
                                             << QDate(2026, 3, 31);
        QTest::newRow("six months in August") << u"近6月"_s << QDate(2026, 8, 10) << any << QDate(2026, 3, 1)
                                              << QDate(2026, 8, 31);
        QTest::newRow("this year") << u"今年"_s << QDate(2026, 8, 10) << any << QDate(2026, 1, 1) << QDate(2026, 12, 31);
        QTest::newRow("first half") << u"上半年"_s << QDate(2026, 8, 10) << any << QDate(2026, 1, 1) << QDate(2026, 6, 30);
        QTest::newRow("second half") << u"下半年"_s << QDate(2026, 8, 10) << any << QDate(2026, 7, 1)
                                     << QDate(2026, 12, 31);
    }
    void monthChoices()
    {
        QFETCH(QString, choice);
        QFETCH(QDate, today);
        QFETCH(QDate, shownEnd);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        // The text must also be on the offered list, so a choice renamed in one place fails here.
        QVERIFY(Reports::MonthChoices().contains(choice));
        const auto r = Reports::MonthChoiceRange(choice, today, shownEnd);
        QCOMPARE(r.first, from);
        QCOMPARE(r.second, to);
    }

    void yearChoices()
    {
        QCOMPARE(Reports::YearChoices().size(), 11);
        QCOMPARE(Reports::YearChoices().last(), u"近10年"_s);
        const QDate today(2022, 5, 5);
        // The current year counts as one of the six: 2022 - 5 = 2017.
        QCOMPARE(Reports::YearChoiceRange(u"近6年"_s, today), qMakePair(QDate(2017, 1, 1), QDate(2022, 12, 31)));
        QCOMPARE(Reports::YearChoiceRange(u"去年"_s, today), qMakePair(QDate(2021, 1, 1), QDate(2021, 12, 31)));
        QCOMPARE(Reports::YearChoiceRange(u"今年"_s, today), qMakePair(QDate(2022, 1, 1), QDate(2022, 12, 31)));
    }

    // Periods in order; units ranked, the first twenty kept and the rest as "其他".
    void chartBars()
    {
        Dataset rows(nullptr, u"r"_s);
        rows.addField(u"L"_s, FieldType::String);
        rows.addField(u"V"_s, FieldType::Money);
        rows.createDataSet();
        // Money counts in ten-thousandths, so i * 10000 units is the amount i: U01 is worth 1 and
        // U25 is worth 25. The two-digit padding makes label order equal number order.
        for (int i = 1; i <= 25; ++i)
            rows.appendRecord({u"U%1"_s.arg(i, 2, 10, QChar(u'0')), QVariant::fromValue(Money::fromUnits(i * 10000))});
        rows.appendRecord({u"U03"_s, QVariant::fromValue(100_m)});   // a unit twice: summed
        QList<Reports::ChartBar> bars = Reports::ChartBars(rows, u"L"_s, u"V"_s, false);
        // Twenty ranked bars plus the one for the rest.
        QCOMPARE(bars.size(), 21);
        QCOMPARE(bars.first().label, u"U03"_s);
        QCOMPARE(bars.first().value, 103_m);
        QCOMPARE(bars.last().label, u"其他"_s);
        // U03 leads with 3 + 100 = 103, then U25 down to U07 fill the other nineteen places. U01,
        // U02, U04, U05 and U06 remain, 18 together.
        QCOMPARE(bars.last().value, 1_m + 2_m + 4_m + 5_m + 6_m);
        bars = Reports::ChartBars(rows, u"L"_s, u"V"_s, true);
        // In period order nothing is cut off or gathered up; 26 rows give 25 bars because the two
        // U03 rows still merge.
        QCOMPARE(bars.size(), 25);
        QCOMPARE(bars.first().label, u"U01"_s);
        QCOMPARE(bars.last().label, u"U25"_s);
    }
};

QTEST_MAIN(TestSaleReports)
#include "tst_salereports.moc"
