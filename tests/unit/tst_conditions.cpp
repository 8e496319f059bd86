/*
 * Checks that chained report conditions build their SQL text and the matching bound values
 * together, and that product class text without a usable number is refused with SqlError.
 */
#include "core/reports/Conditions.h"
#include "core/sql/SqlError.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// Report conditions: SQL text with bound values, never the values themselves in the text.
class TestConditions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Placeholders are numbered in the order of the conditions, and a skipped one uses no number:
    // the date range takes c1 and c2, the two names c3 and c4, and after the blank BILLMAN the
    // class gets c5.
    void textAndValues()
    {
        Conditions c;
        c.dateRange(u"a.DDATE"_s, QDate(2024, 2, 1), QDate(2024, 2, 29))
            .equals(u"a.CKNAME"_s, u" 总仓 "_s)
            .equals(u"a.CUSNAME"_s, u"O'Neil "_s, false)
            .equals(u"a.BILLMAN"_s, u"   "_s)   // blank: nothing
            .productClass(u"c.CLASSID"_s, u"12)五金"_s)
            .productClass(u"c.CLASSID"_s, QString())
            .approval(u"a.ISSH"_s, 2);
        QCOMPARE(c.sql(), u" AND a.DDATE BETWEEN :c1 AND :c2 AND a.CKNAME = :c3 AND a.CUSNAME = :c4"
                          u" AND c.CLASSID = :c5 AND a.ISSH=FALSE "_s);
        QCOMPARE(c.params().value(u"c2"_s).toDate(), QDate(2024, 2, 29));
        QCOMPARE(c.params().value(u"c3"_s).toString(), u"总仓"_s);
        // Passing false keeps the trailing blank that equals trims by default. The quote is not
        // doubled, because the value is bound.
        QCOMPARE(c.params().value(u"c4"_s).toString(), u"O'Neil "_s);
        QCOMPARE(c.params().value(u"c5"_s).toInt(), 12);
        // Approval 1 asks for TRUE and 2 for FALSE; 0 adds no condition.
        QCOMPARE(Conditions().approval(u"a.ISSH"_s, 1).sql(), u" AND a.ISSH=TRUE "_s);
        QCOMPARE(Conditions().approval(u"a.ISSH"_s, 0).sql(), QString());
    }

    // The text before the bracket must be a whole number; here the bracket is missing, follows
    // other text, or has nothing before it.
    void classTextThatIsNotAClass()
    {
        for (const QString &text : {u"五金"_s, u"1 OR 1=1)"_s, u")"_s}) {
            try {
                Conditions().productClass(u"c.CLASSID"_s, text);
                QFAIL(qPrintable(u"accepted "_s + text));
            } catch (const SqlError &e) {
                QCOMPARE(e.message(), u"商品分类“"_s + text + u"”不正确，请点击下拉按钮选择分类。"_s);
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestConditions)
#include "tst_conditions.moc"
