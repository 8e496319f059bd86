/*
 * Runs BillList against the test database in three ways: the WHERE text and bound values it
 * builds, the bills, totals and settlements that result, and the date ranges behind its year and
 * month choices. Qt Test calls init() and cleanup() around each test function and each data row,
 * so a case relies only on bills it made itself. The `_data` functions fill tables whose columns
 * the function of the same name fetches by name. Listing and totals get the same search object, so
 * both are held to the same set of bills.
 */
#include "Fixture.h"
#include "core/bills/BillList.h"
#include "core/sql/Dataset.h"
#include "core/store/UnitDm.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// What the bill lists search and what their bulk settlement touches.
class TestBillList : public QObject, public TestFixture
{
    Q_OBJECT

    QStringList listed(const QString &type, const TSearchObj &s,
                       BillList::Settlement settlement = BillList::Settlement::Any)
    {
        Dataset d(nullptr, u"list"_s);
        BillList::Open(d, type, s, settlement);
        QStringList codes;
        // Codes are kept in the order the dataset returns them, which lets callers check sorting
        // as well as content.
        for (d.first(); !d.eof(); d.next())
            codes << d.fieldByName(u"BILLCODE"_s).asString();
        return codes;
    }
    static TSearchObj december()
    {
        // Both ends belong to the range. The dates go in as ISO text and conditionText expects
        // them bound as QDate values.
        TSearchObj s;
        s.FBeginDate = u"2026-12-01"_s;
        s.FEndDate = u"2026-12-31"_s;
        return s;
    }

private Q_SLOTS:
    void init() { QVERIFY(setUp()); }
    void cleanup() { tearDown(); }

    void conditionText_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("like");
        QTest::addColumn<int>("bs");
        QTest::addColumn<int>("settlement");
        QTest::addColumn<QString>("tail");
        QTest::addColumn<QString>("bound");   // the value the field's condition binds
        // Each row's expected text starts with this, so type and dates stay in force whatever else
        // is searched.
        const QString head = u" WHERE BILLTYPE=:vnType AND dDate BETWEEN :vnFrom AND :vnTo"_s;
        const QString like = u" AND CusName LIKE CAST(:vnValue AS VARCHAR(8191)) ESCAPE '\\'"_s;
        QTest::newRow("plain") << u""_s << u""_s << false << int(TBillState::bsAll) << 0 << head << QString();
        // A value of blanks counts as no value, so naming a field adds no condition even with
        // `like` set.
        QTest::newRow("field without value") << u"CusName"_s << u"  "_s << true << 2 << 0 << head << QString();
        // The blanks around the value are trimmed before the percent signs go on. The quote is not
        // doubled because the value is bound, not pasted into the SQL.
        QTest::newRow("containing, quote as typed") << u"CusName"_s << u" O'Neil "_s << true << 2 << 0 << head + like
                                                    << u"%O'Neil%"_s;
        QTest::newRow("wildcards looked for as typed") << u"CusName"_s << u"50%_\\"_s << true << 2 << 0 << head + like
                                                       << u"%50\\%\\_\\\\%"_s;
        // The condition carries the list's own spelling, BillCode, although the field was given in
        // lower case. Without `like` the value is bound unwrapped.
        QTest::newRow("exact") << u"billcode"_s << u"CK.1"_s << false << 2 << 0
                               << head + u" AND BillCode = CAST(:vnValue AS VARCHAR(8191))"_s << u"CK.1"_s;
        // Field names cannot be bound, so one that is not a search field must leave no trace in
        // the text, and its value is not bound either.
        QTest::newRow("not a search field") << u"1=1 OR BILLCODE"_s << u"x"_s << false << 2 << 0 << head << QString();
        QTest::newRow("approved, settled") << u""_s << u""_s << false << int(TBillState::bsComfir) << 1
                                           << head + u" AND IsSH=TRUE  AND IsOver = TRUE "_s << QString();
        // IS NOT TRUE also takes in bills whose IsOver is NULL, which a comparison with FALSE
        // would miss.
        QTest::newRow("unapproved, unsettled") << u""_s << u""_s << false << int(TBillState::bsCancel) << 2
                                               << head + u" AND IsSH=FALSE  AND IsOver IS NOT TRUE "_s << QString();
    }
    void conditionText()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(bool, like);
        QFETCH(int, bs);
        QFETCH(int, settlement);
        QFETCH(QString, tail);
        QFETCH(QString, bound);
        TSearchObj s = december();
        s.FFieldName = field;
        s.FFieldValue = value;
        s.FLike = like;
        s.FBs = TBillState(bs);
        SqlParams params;
        QCOMPARE(BillList::Condition(u"CK"_s, s, BillList::Settlement(settlement), params), tail);
        QCOMPARE(params.value(u"vnType"_s).toString(), u"CK"_s);
        QCOMPARE(params.value(u"vnFrom"_s).toDate(), QDate(2026, 12, 1));
        QCOMPARE(params.value(u"vnTo"_s).toDate(), QDate(2026, 12, 31));
        // Where no value was bound, the lookup yields an invalid QVariant whose text is empty,
        // which equals the QString() of those rows.
        QCOMPARE(params.value(u"vnValue"_s).toString(), bound);
    }

    // Every matching stock-out bill is listed (not only the first twenty), in number order,
    // and a quote in a value matches exactly.
    void everyMatchListed()
    {
        // Bills are made from 25 down to 1, so insertion order cannot pass for number order.
        // Two-digit padding makes text order agree with numeric order.
        for (int i = 25; i >= 1; --i)
            makeBill(u"CK.%1"_s.arg(i, 2, 10, QChar(u'0')), u"CK"_s,
                     {.date = QDate(2026, 12, i), .cusName = i == 7 ? u"O'Neil"_s : u"甲"_s});
        // One bill has the wrong type and the next lies a day past the range; neither may be
        // listed or summed.
        makeBill(u"RK.01"_s, u"RK"_s, {.date = QDate(2026, 12, 2)});
        makeBill(u"CK.99"_s, u"CK"_s, {.date = QDate(2027, 1, 1)});
        const QStringList all = listed(u"CK"_s, december());
        QCOMPARE(all.size(), 25);
        exec(u"UPDATE BUSBILL SET YSMONEY = 10.0001, GETEDMONEY = 2 WHERE BILLTYPE = 'CK'"_s);
        exec(u"UPDATE BUSBILL SET YSMONEY = NULL WHERE BILLCODE = 'CK.25'"_s);   // no amount due: no NOGET
        const QHash<QString, Money> sums = BillList::Totals(u"CK"_s, december(), BillList::Settlement::Any);
        // CK.25 has no amount due, so 24 × 10.0001 = 240.0024. All 25 bills still count as paid 2,
        // giving 50. NOGET is summed per bill, 24 × 8.0001 = 192.0024, and is not the difference
        // of the other two sums.
        QCOMPARE(sums.value(u"YSMONEY"_s), 240.0024_m);
        QCOMPARE(sums.value(u"GETEDMONEY"_s), 50_m);
        QCOMPARE(sums.value(u"NOGET"_s), 192.0024_m);
        QCOMPARE(all.first(), u"CK.01"_s);
        QCOMPARE(all.last(), u"CK.25"_s);
        TSearchObj s = december();
        s.FFieldName = u"CusName"_s;
        s.FFieldValue = u"O'Neil"_s;
        QCOMPARE(listed(u"CK"_s, s), QStringList{u"CK.07"_s});
        exec(u"UPDATE BUSBILL SET CUSNAME = '五折50%' WHERE BILLCODE = 'CK.09'"_s);
        s.FFieldValue = u"%"_s;
        s.FLike = true;
        QCOMPARE(listed(u"CK"_s, s), QStringList{u"CK.09"_s});   // "%" is looked for, not any text
    }

    // Settlement touches the listed, approved bills only, in one go.
    void settleListedOnly()
    {
        makeBill(u"CK.1"_s, u"CK"_s, {.ysMoney = 10_m, .getedMoney = 2_m, .isSh = true});
        makeBill(u"CK.2"_s, u"CK"_s, {.ysMoney = 20_m, .getedMoney = 0_m, .isSh = false});
        makeBill(u"CK.3"_s, u"CK"_s, {.ysMoney = 30_m, .getedMoney = 0_m, .isSh = true});
        exec(u"UPDATE BUSBILL SET ISOVER = FALSE"_s);
        // CK.2 is listed but not approved, so just one bill counts as changed.
        QCOMPARE(BillList::Settle({u"CK.1"_s, u"CK.2"_s}, true), 1);
        // Puts code, amount received and settled flag of each bill into one string, so a change to
        // a bill that should be left alone shows up too.
        const QString state = u"SELECT LIST(BILLCODE || ':' || CAST(GETEDMONEY AS VARCHAR(30)) || ':' || "
                              u"IIF(ISOVER, 1, 0), ',') FROM (SELECT * FROM BUSBILL ORDER BY BILLCODE)"_s;
        // Settling lifts CK.1 from 2 received to its full 10 due. CK.3 is approved but was not
        // listed, so it stays as it was.
        QCOMPARE(one(state), u"CK.1:10.0000:1,CK.2:0.0000:0,CK.3:0.0000:0"_s);
        QCOMPARE(BillList::Settle({u"CK.1"_s, u"CK.3"_s}, true), 1);   // CK.1 is settled already
        // Undoing a settlement sets the amount received to 0; the 2 that CK.1 had before is not
        // brought back.
        QCOMPARE(BillList::Settle({u"CK.1"_s, u"CK.2"_s, u"CK.3"_s}, false), 2);
        QCOMPARE(one(state), u"CK.1:0.0000:0,CK.2:0.0000:0,CK.3:0.0000:0"_s);
    }

    void ranges_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QDate>("shown");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        const QDate shown(2024, 3, 1);
        // This row and the next two count from today's year, 2026, and ignore the shown date; 上一年
        // and 下一年 count from the shown year, 2024.
        QTest::newRow("今年") << u"今年"_s << shown << QDate(2026, 1, 1) << QDate(2026, 12, 31);
        QTest::newRow("去年") << u"去年"_s << shown << QDate(2025, 1, 1) << QDate(2025, 12, 31);
        QTest::newRow("前年") << u"前年"_s << shown << QDate(2024, 1, 1) << QDate(2024, 12, 31);
        QTest::newRow("上一年 from the shown year") << u"上一年"_s << shown << QDate(2023, 1, 1) << QDate(2023, 12, 31);
        QTest::newRow("下一年") << u"下一年"_s << shown << QDate(2025, 1, 1) << QDate(2025, 12, 31);
        QTest::newRow("leap February") << u"2月份"_s << shown << QDate(2024, 2, 1) << QDate(2024, 2, 29);
        QTest::newRow("February") << u"2月份"_s << QDate(2025, 6, 1) << QDate(2025, 2, 1) << QDate(2025, 2, 28);
        QTest::newRow("12月份") << u"12月份"_s << shown << QDate(2024, 12, 1) << QDate(2024, 12, 31);
        QTest::newRow("全年") << u"全年"_s << shown << QDate(2024, 1, 1) << QDate(2024, 12, 31);
        QTest::newRow("上半年") << u"上半年"_s << shown << QDate(2024, 1, 1) << QDate(2024, 6, 30);
        QTest::newRow("下半年") << u"下半年"_s << shown << QDate(2024, 7, 1) << QDate(2024, 12, 31);
        // An unknown item gives two null dates, which compare equal to QDate().
        QTest::newRow("unknown") << u"13月份"_s << shown << QDate() << QDate();
    }
    void ranges()
    {
        QFETCH(QString, item);
        QFETCH(QDate, shown);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        // Today is passed in as a fixed date, so the expected years do not depend on the clock.
        const QDate today(2026, 12, 13);
        // 全年, 上半年 and 下半年 also end in 年 but are spans within the shown year, so they go to
        // MonthRange.
        auto r = item.endsWith(u"年"_s) && item != u"全年"_s && item != u"上半年"_s && item != u"下半年"_s
                     ? BillList::YearRange(item, shown, today)
                     : BillList::MonthRange(item, shown);
        QCOMPARE(r.first, from);
        QCOMPARE(r.second, to);
        // Feeding the result back in steps on: 2024 gives 2023, and 2023-01-01 gives 2022.
        if (item == u"上一年"_s)   // twice: two years back
            QCOMPARE(BillList::YearRange(item, r.first, today).first, QDate(2022, 1, 1));
    }
};

QTEST_MAIN(TestBillList)
#include "tst_billlist.moc"
