#include "core/bills/BillLinesModel.h"

#include <QAbstractItemModelTester>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
Money M(const char *t) { return Money::parse(QString::fromLatin1(t)); }
}

// The lines of a bill as typed: the arithmetic in fixed point, each value rounded once.
class TestBillLines : public QObject
{
    Q_OBJECT

    static void type(BillLinesModel &m, int row, int col, const QString &text)
    {
        QVERIFY(m.setData(m.index(row, col), text));
    }
    static void line(BillLinesModel &m, int row, const char *code, const char *price, const char *qty, const char *jk)
    {
        type(m, row, BillLinesModel::Code, QString::fromLatin1(code));
        type(m, row, BillLinesModel::Price, QString::fromLatin1(price));
        type(m, row, BillLinesModel::Qty, QString::fromLatin1(qty));
        type(m, row, BillLinesModel::Jk, QString::fromLatin1(jk));
    }

private Q_SLOTS:
    void modelContract()
    {
        BillLinesModel m;
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        line(m, 0, "S1", "2", "3", "1");
        m.recalc();
        m.clear();
        QCOMPARE(m.rowCount(), 200);
        QCOMPARE(m.columnCount(), 15);
        QCOMPARE(m.text(199, BillLinesModel::Sh), u"200"_s);
        QVERIFY(m.flags(m.index(0, BillLinesModel::Code)) & Qt::ItemIsEditable);
        QVERIFY(!(m.flags(m.index(0, BillLinesModel::Name)) & Qt::ItemIsEditable));
        QVERIFY(m.flags(m.index(0, BillLinesModel::Note)) & Qt::ItemIsEditable);
        QVERIFY(!(m.flags(m.index(0, BillLinesModel::InPrice)) & Qt::ItemIsEditable));
    }

    void forwardArithmeticRoundsOnce()
    {
        BillLinesModel m;
        m.setFormats(u"0.00"_s, u"0."_s, u"0.00"_s);
        line(m, 0, "S1", "8.3333", "3", "0.9");
        line(m, 2, "S2", "1.005", "0.5", "1");   // an empty row between does not stop the rows after it
        line(m, 3, "S3", "1", "0.3", "1");
        m.recalc();
        QCOMPARE(*m.number(0, BillLinesModel::JkPrice), M("7.5"));     // 8.3333 × 0.9 = 7.49997 → 7.5000
        QCOMPARE(*m.number(0, BillLinesModel::Amount), M("22.5"));
        QCOMPARE(m.text(0, BillLinesModel::Price), u"8.33"_s);          // shown rounded …
        QCOMPARE(m.lines()[0].price, M("8.3333"));                     // … stored as typed
        QCOMPARE(m.sumQty(), M("3.8"));                                // 3 + 0.5 + 0.3, not rounded per line
        QCOMPARE(m.text(2, BillLinesModel::Qty), u"1"_s);              // "0." shows 0.5 as 1 …
        QCOMPARE(m.lines()[1].qty, M("0.5"));                          // … and stores 0.5
        QCOMPARE(m.sumMoney(), M("22.5") + M("0.5025") + M("0.3"));
        QCOMPARE(m.lines().size(), 3);
        QCOMPARE(m.lines()[1].sh, 3);
    }

    // An amount typed on one row prices that row only; a zero discount does not divide by zero.
    void amountFirstOnTheCurrentRowOnly()
    {
        BillLinesModel m;
        line(m, 0, "S1", "10", "4", "0.5");
        line(m, 1, "S2", "3", "2", "0");
        m.recalc();
        QCOMPARE(*m.number(0, BillLinesModel::Amount), M("20"));
        type(m, 1, BillLinesModel::Amount, u"9"_s);
        m.recalc(1, BillLinesModel::Amount);
        QCOMPARE(*m.number(1, BillLinesModel::JkPrice), M("4.5"));
        QCOMPARE(*m.number(1, BillLinesModel::Jk), M("1"));   // a zero discount becomes 1
        QCOMPARE(*m.number(1, BillLinesModel::Price), M("4.5"));
        QCOMPARE(*m.number(0, BillLinesModel::Price), M("10"));   // the other row keeps its price
        QCOMPARE(*m.number(0, BillLinesModel::Amount), M("20"));
        QCOMPARE(m.sumMoney(), M("29"));
        // A quantity of 0 with an amount becomes 1.
        type(m, 1, BillLinesModel::Qty, u"0"_s);
        m.recalc(1, BillLinesModel::Amount);
        QCOMPARE(*m.number(1, BillLinesModel::Qty), M("1"));
        QCOMPARE(*m.number(1, BillLinesModel::JkPrice), M("9"));
        // 10 ÷ 3 rounds half to even once.
        type(m, 1, BillLinesModel::Qty, u"3"_s);
        type(m, 1, BillLinesModel::Amount, u"10"_s);
        m.recalc(1, BillLinesModel::Amount);
        QCOMPARE(*m.number(1, BillLinesModel::JkPrice), M("3.3333"));
    }

    void oneKeyDiscountAndUnparsableCells()
    {
        BillLinesModel m;
        line(m, 0, "S1", "10", "2", "1");
        line(m, 1, "S2", "abc", "2", "1");   // not a number: shown as typed, counts as 0
        m.applyDiscount(M("0.8"));
        QCOMPARE(*m.number(0, BillLinesModel::Amount), M("16"));
        QCOMPARE(*m.number(1, BillLinesModel::Jk), M("0.8"));
        QCOMPARE(m.text(1, BillLinesModel::Price), u"abc"_s);
        QCOMPARE(*m.number(1, BillLinesModel::Amount), M("0"));
    }

    void loadContinuesTheLineNumbers()
    {
        BillLinesModel m;
        m.load({BillLineData{2, u"S1"_s, u"螺丝"_s, {}, {}, {}, {}, {}, {}, M("1"), M("2"), M("1"), M("1"), M("2"), M("0.5")},
                BillLineData{5, u"S2"_s, u"螺母"_s, {}, {}, {}, {}, {}, {}, M("1"), M("1"), M("1"), M("1"), M("1"), M("0")}});
        QCOMPARE(m.text(0, BillLinesModel::Sh), u"2"_s);
        QCOMPARE(m.text(1, BillLinesModel::Sh), u"5"_s);
        QCOMPARE(m.text(2, BillLinesModel::Sh), u"6"_s);
        QCOMPARE(m.sumQty(), M("3"));
        QCOMPARE(m.data(m.index(0, BillLinesModel::InPrice), Qt::EditRole).toString(), u"0.5"_s);
        QCOMPARE(m.lines().size(), 2);
        QCOMPARE(m.lines()[1].sh, 5);
    }
};

QTEST_GUILESS_MAIN(TestBillLines)
#include "tst_billlines.moc"
