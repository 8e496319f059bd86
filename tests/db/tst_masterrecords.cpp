/*
 * Drives MasterRecords, MasterDataOps and ClassOps against a database and checks the stored rows
 * with plain SQL. Rows are prepared through the operations themselves, through exec() on the
 * fixture, or through otherExec() on the second connection, and read back with one(). The update
 * tests keep the map from Load as the old state and pass a changed copy beside it, so a write from
 * m_other between load and save plays the other workstation. The row counts rest on setUp() giving
 * each test tables without earlier test rows.
 */
#include "Fixture.h"
#include "TestAccountSet.h"
#include "core/masterdata/ClassOps.h"
#include "core/masterdata/MasterDataOps.h"
#include "core/masterdata/MasterRecords.h"
#include "core/sql/Dataset.h"
#include "core/sql/SqlError.h"
#include "core/sql/SqlText.h"
#include "core/store/UnitDm.h"

#include <QSqlError>
#include <QtTest>
#include <functional>

using namespace Qt::StringLiterals;

// The master-data writes as the editors and lists use them, without windows, with a second
// workstation writing beside them.
class TestMasterRecords : public QObject, public TestFixture
{
    Q_OBJECT
    QSqlDatabase m_other;

    void otherExec(const QString &sql) { ExecSql(m_other, sql); }

private Q_SLOTS:
    // The account set must exist before the second connection can join it. A failure here makes Qt
    // Test skip the test function.
    void init()
    {
        QVERIFY(setUp());
        m_other = openSecondWorkstation(u"ws2"_s);
        QVERIFY(m_other.isOpen());
    }
    void cleanup()
    {
        m_other.close();
        // removeDatabase() must find no live handle to the connection, or Qt warns that it is
        // still in use; assigning an empty handle drops the member's copy. The fixture goes last,
        // when the second connection is closed.
        m_other = {};
        QSqlDatabase::removeDatabase(u"ws2"_s);
        tearDown();
    }

    void insertTypesValuesAndReadsBackIdentity()
    {
        // Insert returns the ID the database gave the row; the next SELECT finds the row by it.
        const QVariant id = MasterRecords::Insert(MasterRecords::Types(), {{u"TypeName"_s, u"红色"_s}, {u"TYPE"_s, 1}});
        QVERIFY(id.toInt() > 0);
        QCOMPARE(one(u"SELECT TYPENAME FROM ZLTYPE WHERE ID=%1"_s.arg(id.toInt())), u"红色"_s);

        MasterRecords::Insert(MasterRecords::Products(),
                              {{u"SPCODE"_s, u"S1"_s}, {u"SPNAME"_s, u"螺丝"_s}, {u"SPSTATE"_s, true},
                               {u"SPINPRICE"_s, QVariant::fromValue(Money::parse(u"12345678.1234"))}});
        // The price has twelve digits, four of them decimals, and is compared as Money, so a digit
        // lost on the way in or out shows.
        const QVariantMap row = MasterRecords::Load(MasterRecords::Products(), u"S1"_s);
        QCOMPARE(row.value(u"SPINPRICE"_s).value<Money>(), Money::parse(u"12345678.1234"));
        QCOMPARE(row.value(u"SPSTATE"_s).toBool(), true);
        // A key without a row gives an empty map, not an exception.
        QVERIFY(MasterRecords::Load(MasterRecords::Products(), u"S2"_s).isEmpty());
    }

    void failedInsertWritesNothing()
    {
        MasterRecords::Insert(MasterRecords::Warehouses(), {{u"CKNAME"_s, u"总仓"_s}, {u"CKMAN"_s, u"张三"_s}});
        // The second warehouse has the same name. One row that still says 张三 shows that nothing
        // was added and nothing overwritten.
        QVERIFY_THROWS_EXCEPTION(SqlError, MasterRecords::Insert(MasterRecords::Warehouses(),
                                                                 {{u"CKNAME"_s, u"总仓"_s}, {u"CKMAN"_s, u"李四"_s}}));
        QCOMPARE(one(u"SELECT COUNT(*) FROM ZLCKINFO"_s), u"1"_s);
        QCOMPARE(one(u"SELECT CKMAN FROM ZLCKINFO"_s), u"张三"_s);
        // An unknown column is an error too, not a value dropped silently.
        QVERIFY_THROWS_EXCEPTION(SqlError, MasterRecords::Insert(MasterRecords::Warehouses(), {{u"NOSUCH"_s, 1}}));
    }

    // A product's name, model, unit, barcode, brand and colour fit its stock rows (500).
    void productTextsFitTheStockRows()
    {
        // Caught by hand because the wording matters: the message names the field, the limit of
        // 500 and the actual length of 501. QFAIL ends the test if nothing is thrown.
        try {
            MasterRecords::Insert(MasterRecords::Products(),
                                  {{u"SPCODE"_s, u"P1"_s}, {u"SPNAME"_s, QString(501, u'名')}});
            QFAIL("a name longer than the stock rows hold was saved");
        } catch (const SqlError &e) {
            QCOMPARE(e.message(), u"“商品名称”不能超过500个字符（现在501个），请缩短后再保存。"_s);
        }
        QCOMPARE(one(u"SELECT COUNT(*) FROM ZLSPINFO"_s), u"0"_s);
        // Exactly 500 characters are accepted, so the limit itself is allowed.
        MasterRecords::Insert(MasterRecords::Products(), {{u"SPCODE"_s, u"P1"_s}, {u"SPNAME"_s, QString(500, u'名')}});
        const QVariantMap before = MasterRecords::Load(MasterRecords::Products(), u"P1"_s);
        QVariantMap after = before;
        after.insert(u"SPCOLOR"_s, QString(600, u'红'));
        // Update keeps the same limit as Insert. COALESCE lets the check below hold whether the
        // untouched colour is NULL or empty.
        QVERIFY_THROWS_EXCEPTION(SqlError, MasterRecords::Update(MasterRecords::Products(), u"P1"_s, before, after));
        QCOMPARE(one(u"SELECT COALESCE(SPCOLOR, '') FROM ZLSPINFO"_s), QString());
    }

    // A key with an emoji would be stored but never found again by itself (the account set's
    // character set): refused wherever a key is written; other texts keep their emoji.
    void keysWithEmojiAreRefused()
    {
        const QString refused = u"“S🙂”中有表情符号等特殊字符，保存后将无法再按它查找，请改用其他文字。"_s;
        // Gives the text of the SqlError, or an empty string when f() throws nothing, so a refusal
        // that fails to come shows up as a difference from the expected message.
        auto message = [](const std::function<void()> &f) {
            try {
                f();
            } catch (const SqlError &e) {
                return e.message();
            }
            return QString();
        };
        QCOMPARE(message([] { MasterRecords::Insert(MasterRecords::Products(), {{u"SPCODE"_s, u"S🙂"_s}}); }), refused);
        // The same emoji is allowed in the name, which is not the key, and comes back unchanged.
        MasterRecords::Insert(MasterRecords::Products(), {{u"SPCODE"_s, u"S1"_s}, {u"SPNAME"_s, u"螺丝🙂"_s}});
        QCOMPARE(MasterRecords::Load(MasterRecords::Products(), u"S1"_s).value(u"SPNAME"_s).toString(), u"螺丝🙂"_s);
        const QVariantMap before = MasterRecords::Load(MasterRecords::Products(), u"S1"_s);
        QVariantMap after = before;
        after.insert(u"SPCODE"_s, u"S🙂"_s);
        QCOMPARE(message([&] { MasterRecords::Update(MasterRecords::Products(), u"S1"_s, before, after); }), refused);
        QCOMPARE(message([] { MasterDataOps::ChangeProductCode(u"S1"_s, u"S🙂"_s); }), refused);
        // LIST joins the codes with commas, so a lone S1 proves that the insert added no row and
        // that neither attempt to change the code took effect.
        QCOMPARE(one(u"SELECT LIST(SPCODE) FROM ZLSPINFO"_s), u"S1"_s);
        // No warehouse called 总仓 was inserted in this test, so the refusal does not depend on
        // finding the old name.
        QCOMPARE(message([] { MasterDataOps::RenameWarehouse(u"总仓"_s, u"S🙂"_s); }), refused);
    }

    // Another workstation's change to a column this editor left alone survives the save.
    void updateWritesOnlyChangedColumns()
    {
        exec(u"INSERT INTO ZLCKINFO (CKNAME, ADDR, CKMAN, CKPHONE, CKSTATE) VALUES ('总仓', '一楼', '张三', '110', TRUE)"_s);
        const QVariantMap before = MasterRecords::Load(MasterRecords::Warehouses(), u"总仓"_s);
        // Written between load and save, so the loaded map still says 110. ADDR differs between
        // the two maps and is saved; CKPHONE is 110 in both, is left out, and the 120 in the table
        // stays.
        otherExec(u"UPDATE ZLCKINFO SET CKPHONE='120' WHERE CKNAME='总仓'"_s);
        QVariantMap after = before;
        after[u"ADDR"_s] = u"二楼"_s;
        QVERIFY(MasterRecords::Update(MasterRecords::Warehouses(), u"总仓"_s, before, after));
        QCOMPARE(one(u"SELECT ADDR FROM ZLCKINFO"_s), u"二楼"_s);
        QCOMPARE(one(u"SELECT CKPHONE FROM ZLCKINFO"_s), u"120"_s);

        // The key itself may change (an employee's number is editable).
        exec(u"INSERT INTO ZLEMPLOYEE (EMPCODE, EMPNAME) VALUES ('E1', '王五')"_s);
        const QVariantMap emp = MasterRecords::Load(MasterRecords::Employees(), u"E1"_s);
        // The row is found by the old key E1 given as an argument; the new key E9 comes from the
        // map, which need not name the other columns.
        QVERIFY(MasterRecords::Update(MasterRecords::Employees(), u"E1"_s, emp, {{u"EMPCODE"_s, u"E9"_s}, {u"EMPNAME"_s, u"王五"_s}}));
        QCOMPARE(one(u"SELECT EMPCODE FROM ZLEMPLOYEE WHERE EMPNAME='王五'"_s), u"E9"_s);
    }

    void updateOfAGoneRowSaysSo()
    {
        exec(u"INSERT INTO ZLCKINFO (CKNAME, CKMAN) VALUES ('总仓', '张三')"_s);
        const QVariantMap before = MasterRecords::Load(MasterRecords::Warehouses(), u"总仓"_s);
        otherExec(u"DELETE FROM ZLCKINFO"_s);
        QVariantMap after = before;
        after[u"CKMAN"_s] = u"李四"_s;
        // A missing row is reported by false, not by an exception, and the save does not put the
        // row back.
        QVERIFY(!MasterRecords::Update(MasterRecords::Warehouses(), u"总仓"_s, before, after));
        QVERIFY(!MasterRecords::Update(MasterRecords::Warehouses(), u"总仓"_s, before, before));   // nothing changed, still gone
        QCOMPARE(one(u"SELECT COUNT(*) FROM ZLCKINFO"_s), u"0"_s);
    }

    void sameValueRules_data()
    {
        // The columns are QVariant so that each row can carry its own type: text, money, bool or
        // null.
        QTest::addColumn<QVariant>("a");
        QTest::addColumn<QVariant>("b");
        QTest::addColumn<bool>("same");
        // Blanks at the end do not count, blanks at the start do.
        QTest::newRow("trailing blanks") << QVariant(u"ab  "_s) << QVariant(u"ab"_s) << true;
        QTest::newRow("leading blank") << QVariant(u" ab"_s) << QVariant(u"ab"_s) << false;
        // Money is compared by amount: 1.50 equals 1.5, while 1.0001 and 1 differ.
        QTest::newRow("money scale") << QVariant::fromValue(Money::parse(u"1.50")) << QVariant::fromValue(Money::parse(u"1.5")) << true;
        QTest::newRow("money unit") << QVariant::fromValue(Money::parse(u"1.0001")) << QVariant::fromValue(Money::parse(u"1")) << false;
        // Null matches null but not an empty text.
        QTest::newRow("null and empty") << QVariant() << QVariant(u""_s) << false;
        QTest::newRow("both null") << QVariant() << QVariant() << true;
        QTest::newRow("bool") << QVariant(true) << QVariant(false) << false;
    }
    void sameValueRules()
    {
        // Qt Test runs this once for each row above; the variable names must match the column
        // names given there.
        QFETCH(QVariant, a);
        QFETCH(QVariant, b);
        QFETCH(bool, same);
        QCOMPARE(MasterRecords::SameValue(a, b), same);
    }

    // The use test runs inside the delete: stock booked a moment ago keeps the warehouse.
    void deleteRerunsTheUseTestAndChecksTheRow()
    {
        makeWarehouse(u"总仓"_s, {.man = u"张三"_s});
        makeWarehouse(u"分仓"_s, {.man = u"张三"_s});
        // Free at this point. The stock row added next has quantity 0, and that is enough to count
        // as use when Delete asks again through the callback.
        QVERIFY(!MasterDataOps::WarehouseInUse(u"总仓"_s));
        otherExec(u"INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY) VALUES ('总仓', 'S1', 0)"_s);
        QCOMPARE(MasterRecords::Delete(MasterRecords::Warehouses(), u"总仓"_s, [] { return MasterDataOps::WarehouseInUse(u"总仓"_s); }),
                 MasterRecords::DeleteResult::InUse);
        QCOMPARE(one(u"SELECT COUNT(*) FROM ZLCKINFO"_s), u"2"_s);

        otherExec(u"DELETE FROM ZLCKINFO WHERE CKNAME='分仓'"_s);
        // The other workstation has already removed the row, which is told apart from a delete
        // that did the work. The use test is optional and is left out here.
        QCOMPARE(MasterRecords::Delete(MasterRecords::Warehouses(), u"分仓"_s), MasterRecords::DeleteResult::Missing);

        otherExec(u"DELETE FROM STOCKINFO"_s);
        // With the stock row gone, the same call succeeds. The count falls to 0 because 分仓 was
        // deleted above by the other connection.
        QCOMPARE(MasterRecords::Delete(MasterRecords::Warehouses(), u"总仓"_s, [] { return MasterDataOps::WarehouseInUse(u"总仓"_s); }),
                 MasterRecords::DeleteResult::Deleted);
        QCOMPARE(one(u"SELECT COUNT(*) FROM ZLCKINFO"_s), u"0"_s);
    }

    void classDeletionRefusals()
    {
        ClassOps::AddClass(u"ZLSPCLASS"_s, 0, u"五金"_s);
        // The IDs are looked up by name, as the later calls name a class by its ID. Parent 0 puts
        // 五金 at the top level, and 螺丝 goes below it.
        const int parent = one(u"SELECT ID FROM ZLSPCLASS WHERE CLASSNAME='五金'"_s).toInt();
        ClassOps::AddClass(u"ZLSPCLASS"_s, parent, u"螺丝"_s);
        const int child = one(u"SELECT ID FROM ZLSPCLASS WHERE CLASSNAME='螺丝'"_s).toInt();
        QCOMPARE(ClassOps::DeleteClass(u"ZLSPCLASS"_s, u"ZLSPINFO"_s, parent), ClassOps::DeleteResult::HasChildren);
        exec(u"INSERT INTO ZLSPINFO (SPCODE, SPNAME, CLASSID) VALUES ('S1', 'M6', %1)"_s.arg(child));
        // The table passed second is the one searched for rows that use the class. One product
        // with this CLASSID blocks the delete until it is removed.
        QCOMPARE(ClassOps::DeleteClass(u"ZLSPCLASS"_s, u"ZLSPINFO"_s, child), ClassOps::DeleteResult::InUse);
        exec(u"DELETE FROM ZLSPINFO"_s);
        ClassOps::RenameClass(u"ZLSPCLASS"_s, child, u"螺丝钉"_s);
        // Renaming keeps the ID, so products pointing at the class are not affected.
        QCOMPARE(one(u"SELECT CLASSNAME FROM ZLSPCLASS WHERE ID=%1"_s.arg(child)), u"螺丝钉"_s);
        QCOMPARE(ClassOps::DeleteClass(u"ZLSPCLASS"_s, u"ZLSPINFO"_s, child), ClassOps::DeleteResult::Deleted);
        // The one class left is the parent 五金.
        QCOMPARE(one(u"SELECT COUNT(*) FROM ZLSPCLASS"_s), u"1"_s);
    }

    void bulkProductColumnAndCaptions()
    {
        makeProduct(u"S1"_s, u"A"_s);
        // The quote in this code must be handled as text in the statement that names the products,
        // or that statement would break.
        makeProduct(u"S'2"_s, u"B"_s);
        makeProduct(u"S3"_s, u"C"_s);
        MasterDataOps::SetProductsColumn(MasterDataOps::ProductColumn::State, {u"S1"_s, u"S'2"_s}, false);
        // Two of the three products were listed; S3 keeps its state, so the count is 2, not 3.
        QCOMPARE(one(u"SELECT COUNT(*) FROM ZLSPINFO WHERE SPSTATE=FALSE"_s), u"2"_s);
        MasterDataOps::SetProductsColumn(MasterDataOps::ProductColumn::High, {u"S3"_s},
                                         QVariant::fromValue(Money::parse(u"99.5")));
        // Cast to text so that the stored scale shows: 99.5 is kept with four decimals.
        QCOMPARE(one(u"SELECT CAST(SPHI AS VARCHAR(30)) FROM ZLSPINFO WHERE SPCODE='S3'"_s), u"99.5000"_s);

        MasterDataOps::SaveFieldCaption(u"BUSBILL"_s, u"BILLNOTE"_s, u"备注甲"_s, u"CKJH"_s);
        QCOMPARE(one(u"SELECT SHOWNAME FROM SYSFIELDINFO WHERE FTABLENAME='BUSBILL' AND FFIELDNAME='BILLNOTE' AND FLAG='CKJH'"_s),
                 u"备注甲"_s);
        // A caption belongs to table, field and FLAG together: saving it for CKJH leaves the same
        // field under SXCH alone.
        QVERIFY(one(u"SELECT SHOWNAME FROM SYSFIELDINFO WHERE FTABLENAME='BUSBILL' AND FFIELDNAME='BILLNOTE' AND FLAG='SXCH'"_s)
                != u"备注甲"_s);
    }
};

QTEST_MAIN(TestMasterRecords)
#include "tst_masterrecords.moc"
