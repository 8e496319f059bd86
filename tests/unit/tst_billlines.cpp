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

    // A typed amount stays what was typed until the row's price, quantity or discount changes.
    void typedAmountIsKept()
    {
        BillLinesModel m;
        line(m, 0, "S1", "1", "3", "1");
        type(m, 0, BillLinesModel::Amount, u"100"_s);
        m.recalc(0, BillLinesModel::Amount);
        QCOMPARE(*m.number(0, BillLinesModel::Price), M("33.3333"));
        m.recalc();   // a later pass (another cell, a click) leaves it alone
        QCOMPARE(*m.number(0, BillLinesModel::Amount), M("100"));
        QCOMPARE(m.sumMoney(), M("100"));
        type(m, 0, BillLinesModel::Qty, u"6"_s);
        m.recalc();
        QCOMPARE(*m.number(0, BillLinesModel::Amount), M("199.9998"));
    }

    // A discount shows its digits: two decimals at least, four at most.
    void discountShownWithItsDigits()
    {
        BillLinesModel m;
        const char *stored[] = {"0.9", "0.875", "1", "0.6667"};
        QList<BillLineData> lines;
        for (int i = 0; i < 4; ++i)
            lines << BillLineData{i + 1, u"S1"_s, u"螺丝"_s, {}, {}, {}, {}, {}, {}, M("10"), M("1"),
                                  M(stored[i]), M("10"), M("10"), M("0")};
        m.load(lines);
        const QStringList shown{u"0.90"_s, u"0.875"_s, u"1.00"_s, u"0.6667"_s};
        for (int i = 0; i < 4; ++i)
            QCOMPARE(m.data(m.index(i, BillLinesModel::Jk), Qt::DisplayRole).toString(), shown[i]);
    }

    // Stored lines keep their amounts until changed; a typed discounted price gives the
    // discount; another code empties the row; a result too large for an amount is refused.
    void keptValuesAndLimits()
    {
        BillLinesModel m;
        m.load({BillLineData{1, u"S1"_s, u"螺丝"_s, {}, {}, {}, {}, {}, {}, M("33.3333"), M("3"), M("1"), M("33.3333"),
                             M("100"), M("0")}});
        m.recalc();   // an edit of the header only: the stored amount stays
        QCOMPARE(*m.number(0, BillLinesModel::Amount), M("100"));
        type(m, 0, BillLinesModel::Code, u"S1"_s);   // the same code: nothing changes
        m.recalc();
        QCOMPARE(m.text(0, BillLinesModel::Name), u"螺丝"_s);
        QCOMPARE(*m.number(0, BillLinesModel::Amount), M("100"));
        QCOMPARE(m.clearedStoredRow(), -1);
        QCOMPARE(m.unconfirmedRow(), -1);
        type(m, 0, BillLinesModel::Qty, u"3"_s);   // the same quantity again: still as stored
        m.recalc();
        QCOMPARE(*m.number(0, BillLinesModel::Amount), M("100"));
        type(m, 0, BillLinesModel::Qty, u"4"_s);
        m.recalc();
        QCOMPARE(*m.number(0, BillLinesModel::Amount), M("133.3332"));

        type(m, 0, BillLinesModel::Price, u"3"_s);
        type(m, 0, BillLinesModel::JkPrice, u"2"_s);
        m.recalc(0, BillLinesModel::JkPrice);
        QCOMPARE(*m.number(0, BillLinesModel::Jk), M("0.6667"));
        QCOMPARE(*m.number(0, BillLinesModel::Amount), M("8"));
        type(m, 0, BillLinesModel::Qty, u"5"_s);   // the typed discounted price stays
        m.recalc();
        QCOMPARE(*m.number(0, BillLinesModel::JkPrice), M("2"));
        QCOMPARE(*m.number(0, BillLinesModel::Amount), M("10"));

        // A code typed over is not a product until looked up; Esc takes the typing back.
        m.beginRowEdit(0);
        type(m, 0, BillLinesModel::Code, u"S9"_s);
        QCOMPARE(m.unconfirmedRow(), 0);
        QCOMPARE(m.rowOfCode(u"S9"_s), -1);
        m.cancelRowEdit();
        QCOMPARE(m.text(0, BillLinesModel::Code), u"S1"_s);
        QCOMPARE(m.unconfirmedRow(), -1);
        QCOMPARE(*m.number(0, BillLinesModel::Amount), M("10"));
        type(m, 0, BillLinesModel::Code, u""_s);
        QCOMPARE(m.clearedStoredRow(), 0);   // line 1 is stored: clearing it is not deleting it

        line(m, 1, "S2", "99999999999999", "10", "1");
        m.recalc();
        QCOMPARE(m.text(1, BillLinesModel::Amount), u"数值过大"_s);
        QCOMPARE(m.number(1, BillLinesModel::Amount), std::nullopt);
        QVERIFY(m.totalsValid());
    }

    // Products put into rows, a scan adding one, a line taken out and the copy for the clipboard.
    void rowOperations()
    {
        BillLinesModel m;
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        m.setHeaderTexts({u"序号"_s, u"商品编码"_s, u"商品名称"_s, u"规格型号"_s, u"单位"_s, u"条形码"_s, u"品牌"_s,
                          u"颜色"_s, u"单价"_s, u"数量"_s, u"折扣"_s, u"折后价"_s, u"金额"_s, u"备注"_s, u""_s});
        m.fillRow(1, {u"S1"_s, u"螺丝"_s, u"M6"_s, u"个"_s, u"690"_s, {}, {}, u"注"_s, M("2.5"), M("1.2")});
        QCOMPARE(*m.number(1, BillLinesModel::Amount), M("2.5"));   // the arithmetic ran at once
        QCOMPARE(m.firstFreeRow(), 0);
        QCOMPARE(m.rowOfCode(u" S1 "_s), 1);
        QCOMPARE(m.rowOfCode(u"S2"_s), -1);
        m.addOne(1);
        QCOMPARE(*m.number(1, BillLinesModel::Qty), M("2"));
        QCOMPARE(m.sumMoney(), M("5"));
        type(m, 0, BillLinesModel::Code, u" "_s);
        QCOMPARE(m.firstFreeRow(true), 0);
        QCOMPARE(m.firstFreeRow(false), 2);   // a blank typed into a row is not "empty"
        QCOMPARE(m.copyText(), u"商品编码\t商品名称\t规格型号\t单位\t条形码\t品牌\t颜色\t单价\t数量\t折扣\t折后价\t金额\t备注\t\t\t\n"
                               u"S1\t螺丝\tM6\t个\t690\t\t\t2.50\t2\t1.00\t2.50\t5.00\t注\t1.20\t\t\n"_s);
        m.removeLine(0);
        QCOMPARE(m.rowCount(), 199);
        QCOMPARE(m.text(0, BillLinesModel::Sh), u"2"_s);   // the numbers move with their rows
        QCOMPARE(m.text(0, BillLinesModel::Code), u"S1"_s);
        QCOMPARE(m.text(198, BillLinesModel::Sh), u"200"_s);
        m.clear();
        QCOMPARE(m.rowCount(), 200);
        QVERIFY(!m.hasLines());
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
