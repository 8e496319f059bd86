/*
 * Checks a fixed-point amount type that keeps a whole number of ten-thousandths, so 12 is 120000
 * units. Qt Test calls each function ending in _data first, then runs its partner once for each
 * row of that table. Parsing, multiplication and division round ties to the even unit, while
 * FormatFloat rounds ties away from zero; the rows pin down both rules, so a change to one must
 * leave the other alone. Text that is no number gives an empty optional from tryParse but a
 * MoneyError from parse, and overflow and division by zero throw as well.
 */
#include "core/base/Money.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class TestMoney : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("units");
        QTest::newRow("integer") << u"12"_s << 120000LL;
        QTest::newRow("typed with blanks") << u" -3.5 "_s << -35000LL;
        QTest::newRow("grouped") << u"1,234.50"_s << 12345000LL;
        // These digits are what 4.35 looks like after passing through a double. Rounding to four
        // decimals has to restore it: 43500 units, with the tail dropped. The next row covers a
        // tail that falls short, 0.5799… becoming 5800.
        QTest::newRow("driver artefact up") << u"4.3500000000000005"_s << 43500LL;
        QTest::newRow("driver artefact down") << u"0.57999999999999996"_s << 5800LL;
        QTest::newRow("driver exponent small") << u"1e-04"_s << 1LL;
        QTest::newRow("driver exponent large") << u"9e+11"_s << 9000000000000000LL;
        QTest::newRow("largest exact") << u"899999999999.9999"_s << 8999999999999999LL;
        // 0.00005 is exactly half a unit and goes to the even 0, while 0.00015 is 1.5 units and
        // goes to 2. Digits far past the fifth decimal still count: 0.000050001 is no longer a
        // tie, so it becomes 1.
        QTest::newRow("half to even down") << u"0.00005"_s << 0LL;
        QTest::newRow("half to even up") << u"0.00015"_s << 2LL;
        QTest::newRow("just over half") << u"0.000050001"_s << 1LL;
        QTest::newRow("leading point") << u".5"_s << 5000LL;
        QTest::newRow("tiny rounds to zero") << u"1e-12"_s << 0LL;
        QTest::newRow("plus sign") << u"+7"_s << 70000LL;
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(qint64, units);
        const auto m = Money::tryParse(text);
        // A failed check returns from the function here, so the empty optional is not dereferenced
        // below.
        QVERIFY2(m.has_value(), qPrintable(text));
        QCOMPARE(m->units(), units);
    }

    void parseRejects_data()
    {
        QTest::addColumn<QString>("text");
        // The last two are well-formed numbers that are too large for a qint64 of units, so the
        // range is checked as well as the spelling.
        for (const char *s : {"", "  ", "abc", "1.2.3", "12abc", "1e", "--1", "1e999999", "99999999999999999999"})
            QTest::newRow(s) << QString::fromLatin1(s);
    }
    void parseRejects()
    {
        QFETCH(QString, text);
        QVERIFY(!Money::tryParse(text).has_value());
    }

    void parseErrorMessage()
    {
        try {
            Money::parse(u"12元"_s);
            QFAIL("no error");
        } catch (const MoneyError &e) {
            QCOMPARE(e.message(), u"“12元”不是有效的数值。"_s);
        }
    }

    void fromVariant()
    {
        // Starts as true so that the next check proves a null variant clears it; the "2.5" case
        // then proves that success sets it again.
        bool ok = true;
        QCOMPARE(Money::fromVariant(QVariant(), &ok), Money());
        QVERIFY(!ok);
        QCOMPARE(Money::fromVariant(QVariant(u"2.5"_s), &ok).units(), 25000);
        QVERIFY(ok);
        QCOMPARE(Money::fromVariant(QVariant(3), &ok).units(), 30000);
        QCOMPARE(Money::fromVariant(QVariant(0.1 + 0.2), &ok).units(), 3000);
        // A Money inside the variant keeps its units: 7 stays 7, whereas the plain integer 3 above
        // means 3 whole, or 30000 units.
        QCOMPARE(Money::fromVariant(QVariant::fromValue(Money::fromUnits(7)), &ok).units(), 7);
        QVERIFY(ok);
    }

    void arithmetic_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("b");
        QTest::addColumn<QString>("result");
        QTest::newRow("line amount") << u"3"_s << u"*"_s << u"19.99"_s << u"59.97"_s;
        QTest::newRow("discounted price") << u"12.345"_s << u"*"_s << u"0.8"_s << u"9.876"_s;
        QTest::newRow("mul half even down") << u"0.0001"_s << u"*"_s << u"0.5"_s << u"0"_s;
        // 3 units times 0.5 is 1.5 units, which goes to the even 2. The negative row mirrors it,
        // giving -2 and not -1.
        QTest::newRow("mul half even up") << u"0.0003"_s << u"*"_s << u"0.5"_s << u"0.0002"_s;
        QTest::newRow("mul negative half") << u"-0.0003"_s << u"*"_s << u"0.5"_s << u"-0.0002"_s;
        QTest::newRow("average cost") << u"100"_s << u"/"_s << u"3"_s << u"33.3333"_s;
        QTest::newRow("div half even") << u"0.0001"_s << u"/"_s << u"2"_s << u"0"_s;
        QTest::newRow("div half even odd") << u"0.0003"_s << u"/"_s << u"2"_s << u"0.0002"_s;
        QTest::newRow("sum") << u"0.1"_s << u"+"_s << u"0.2"_s << u"0.3"_s;
        QTest::newRow("difference") << u"5"_s << u"-"_s << u"7.25"_s << u"-2.25"_s;
    }
    void arithmetic()
    {
        QFETCH(QString, a);
        QFETCH(QString, op);
        QFETCH(QString, b);
        QFETCH(QString, result);
        const Money x = Money::parse(a), y = Money::parse(b);
        // Any operator text other than the first three falls through to subtraction, so a row with
        // a new operator needs its own branch here.
        const Money r = op == u"*"_s ? x * y : op == u"/"_s ? x / y : op == u"+"_s ? x + y : x - y;
        QCOMPARE(r.toString(), result);
    }

    void divisionByZeroAndOverflow()
    {
        QVERIFY_THROWS_EXCEPTION(MoneyError, Money::fromInt(1) / Money());
        QVERIFY_THROWS_EXCEPTION(MoneyError, Money::fromUnits(std::numeric_limits<qint64>::max()) + Money::fromUnits(1));
        // Both operands fit, at 10^15 units each, but the product would need 10^26 units against a
        // qint64 limit of about 9.2 × 10^18.
        QVERIFY_THROWS_EXCEPTION(MoneyError, Money::fromInt(100000000000LL) * Money::fromInt(100000000000LL));
    }

    void formatFloat_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");
        // Half to even would give 12 here, and 2.34 for 2.345 below; these rows hold the printed
        // form to half away from zero.
        QTest::newRow("no decimals") << u"0."_s << u"12.5"_s << u"13"_s;
        QTest::newRow("no decimals negative") << u"0."_s << u"-12.5"_s << u"-13"_s;
        QTest::newRow("one") << u"0.0"_s << u"0.05"_s << u"0.1"_s;
        QTest::newRow("two half away") << u"0.00"_s << u"2.345"_s << u"2.35"_s;
        QTest::newRow("two negative half away") << u"0.00"_s << u"-2.345"_s << u"-2.35"_s;
        QTest::newRow("two pads") << u"0.00"_s << u"7"_s << u"7.00"_s;
        QTest::newRow("three") << u"0.000"_s << u"1.23456"_s << u"1.235"_s;
        QTest::newRow("four") << u"0.0000"_s << u"0.0001"_s << u"0.0001"_s;
        // A value that rounds to nothing loses its minus sign too.
        QTest::newRow("negative to zero") << u"0.00"_s << u"-0.001"_s << u"0.00"_s;
        QTest::newRow("grouping") << u"#,##0.00"_s << u"1234567.891"_s << u"1,234,567.89"_s;
        QTest::newRow("optional decimals") << u"0.##"_s << u"2.50"_s << u"2.5"_s;
        QTest::newRow("bare zero") << u"0"_s << u"3.5"_s << u"4"_s;
    }
    void formatFloat()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, value);
        QFETCH(QString, text);
        QCOMPARE(FormatFloat(pattern, Money::parse(value)), text);
    }

    void formatFloatDouble()
    {
        // 2.675 is 2.67499999… as a double; people typed 2.675 and expect 2.68.
        QCOMPARE(FormatFloat(u"0.00"_s, 2.675), u"2.68"_s);
    }
};

QTEST_GUILESS_MAIN(TestMoney)
#include "tst_money.moc"
