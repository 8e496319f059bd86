#include "Fixture.h"
#include "core/base/Common.h"
#include "core/sql/SqlError.h"
#include "core/sql/SqlText.h"
#include "core/sql/Transaction.h"
#include "core/store/ProductSearch.h"
#include "core/store/UnitDm.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

using namespace Qt::StringLiterals;

// The in-memory product search must choose exactly the products the engine would, and follow
// changes made through any connection.
class TestProductSearch : public QObject, public TestFixture
{
    Q_OBJECT
    QSqlDatabase m_other;   // a second workstation on the same account set

    void other(const QString &sql) { ExecSql(m_other, sql); }
    QStringList codes(const QString &sql, const SqlParams &params = {})
    {
        QSqlQuery q = RunQuery(m_dm->fdCon(), sql, params);
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    ProductSearch &search() { return m_dm->productSearch(); }

private Q_SLOTS:
    void init()
    {
        QVERIFY(setUp());
        m_other = openSecondWorkstation(u"ws2"_s);
        QVERIFY(m_other.isOpen());
    }
    void cleanup()
    {
        m_other.close();
        m_other = {};
        QSqlDatabase::removeDatabase(u"ws2"_s);
        tearDown();
    }

    // Every case is answered by the engine too; both answers must agree row for row.
    void choosesWhatTheEngineChooses()
    {
        QVERIFY(search().sync());   // loaded while empty: the products below arrive as changes
        makeProduct(u"A001"_s, u"螺丝 M6"_s, {.kg = u"M6 "_s, .imCode = u"LS"_s});
        makeProduct(u"a001"_s, u"螺丝 m6"_s, {.kg = u"m6"_s, .imCode = u"ls"_s});
        makeProduct(u"B002"_s, u"O'Ring 密封圈"_s, {.imCode = u"ORMFQ"_s});
        makeProduct(u"中01"_s, u"扳手"_s, {.kg = u"大号"_s, .state = false, .imCode = u"BS"_s});
        makeProduct(u"ｆ01"_s, u"全角ｆ"_s, {.kg = u"ＫＧ"_s, .imCode = u"ｑｊｆ"_s});
        makeProduct(u"𠀀01"_s, u"生僻𠀀"_s, {.state = std::nullopt});
        makeProduct(u"a\x01"_s, u"控制符"_s, {.kg = u"x"_s, .imCode = u"KZF"_s});   // before "a": the engine pads with blanks
        makeProduct(u"a"_s, u"单字母"_s, {.kg = u"x"_s, .imCode = u"DZM"_s});
        makeProduct(u"Z9"_s, u"锤子"_s, {.kg = u""_s, .imCode = u"CZ"_s});
        for (int i = 0; i < 60; ++i)
            makeProduct(u"M%1"_s.arg(59 - i, 2, 10, QChar(u'0')), u"批量螺丝%1"_s.arg(i));

        // Once with the products read as changes, once with everything loaded at once.
        for (const bool reload : {false, true}) {
            if (reload)
                search().reset();
            struct Case { const char *column, *key; bool exact, enabledOnly; };
            const Case cases[] = {
                {"SpName", "螺丝", false, false},      // more than 50: the first 50 in code order
                {"SpName", "螺丝", false, true},
                {"SpName", "M6", false, false},        // case matters
                {"SpName", "'Ring", false, false},     // a quote is text
                {"SpKg", "M6", true, false},           // trailing blank ignored by "="
                {"SpKg", "M6 ", false, false},
                {"SpCode", "a", false, false},
                {"SpCode", "01", false, false},
                {"SpCode", "𠀀", false, false},
                {"SpKg", "ＫＧ", false, false},
                {"IMCode", "LS", false, false},        // initials in any case
                {"IMCode", "ls", true, false},
                {"IMCode", "dz", false, false},
                {"IMCode", "ｑｊ", false, false},
                {"SpName", "批量螺丝1", true, false},
                {"SpName", "不存在", false, false},
                {"SpName", "扳手", false, true},       // retired
                {"SpName", "生僻", false, true},       // state NULL is not "in use"
            };
            for (const Case &c : cases) {
                const QString column = QString::fromUtf8(c.column), key = QString::fromUtf8(c.key);
                const auto field = ProductSearch::fieldFromColumn(column);
                QVERIFY(field);
                const auto got = search().matchColumn(*field, key, c.exact, c.enabledOnly, 50);
                SqlParams params;
                const QString cond = SearchCondition(column, key, c.exact, params);
                const QStringList want = codes(u"SELECT FIRST 50 SPCODE FROM ZLSPINFO WHERE "_s + cond
                                                   + (c.enabledOnly ? u" AND SpState=true"_s : QString()) + u" ORDER BY SPCODE"_s,
                                               params);
                // A quoted code with characters beyond the 16-bit range is not found again by the
                // engine, so such products are left to the engine's own search.
                if (want.contains(u"𠀀01"_s))
                    QCOMPARE(got, std::nullopt);
                else
                    QCOMPARE(got, std::optional(want));
            }

            const char *keywords[] = {"螺丝", "ls", "LS", "Ｑｊ", "'R", "m6", "KG", "锤", "无"};
            for (const char *k : keywords) {
                const QString key = QString::fromUtf8(k), p = QuotedStr(u'%' + key + u'%');
                auto got = search().matchKeyword(key, 1000);
                QVERIFY(got);
                QStringList want = codes(u"SELECT SPCODE FROM ZLSPINFO WHERE SpState=TRUE AND (SpCode LIKE "_s + p + u" or SpName LIKE "_s
                                         + p + u" or Spkg LIKE "_s + p + u" OR SpSn LIKE "_s + p + u" OR UPPER(IMCode) LIKE UPPER("_s
                                         + p + u") OR SPNOTE LIKE "_s + p + u" OR SpPinPai LIKE "_s + p + u" or SpColor LIKE "_s + p
                                         + u") ORDER BY SPCODE"_s);
                QCOMPARE(*got, want);
            }
        }
        QCOMPARE(search().matchKeyword(u"螺丝"_s, 10), std::nullopt);   // too many to list by code
        // The engine's wildcards are left to the engine.
        QCOMPARE(search().matchColumn(ProductSearch::Name, u"螺%"_s, false, false, 50), std::nullopt);
        QCOMPARE(search().matchKeyword(u"a_1"_s, 1000), std::nullopt);
        QVERIFY(search().matchColumn(ProductSearch::Name, u"螺%"_s, true, false, 50));
        QCOMPARE(ProductSearch::inCondition({}), u"1=0"_s);
        QCOMPARE(ProductSearch::inCondition({u"a'b"_s, u"c"_s}), u"SPCODE IN ('a''b','c')"_s);
        // Loaded at the start, again for the code beyond the 16-bit range, and after the reset.
        QCOMPARE(search().fullLoads(), 3);
    }

    void followsChangesOfOtherWorkstations()
    {
        makeProduct(u"S1"_s, u"扳手"_s);
        QCOMPARE(*search().matchKeyword(u"扳手"_s, 100), QStringList{u"S1"_s});
        other(u"INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPSTATE) VALUES ('S2', '活动扳手', TRUE)"_s);
        QCOMPARE(*search().matchKeyword(u"扳手"_s, 100), (QStringList{u"S1"_s, u"S2"_s}));
        other(u"UPDATE ZLSPINFO SET SPNAME = '钳子' WHERE SPCODE = 'S1'"_s);
        QCOMPARE(*search().matchKeyword(u"扳手"_s, 100), QStringList{u"S2"_s});
        other(u"UPDATE ZLSPINFO SET SPCODE = 'A0' WHERE SPCODE = 'S2'"_s);   // a code change
        QCOMPARE(*search().matchKeyword(u"扳手"_s, 100), QStringList{u"A0"_s});
        other(u"UPDATE ZLSPINFO SET SPSTATE = FALSE WHERE SPCODE = 'A0'"_s);
        QCOMPARE(*search().matchKeyword(u"扳手"_s, 100), QStringList{});
        QCOMPARE(*search().matchColumn(ProductSearch::Name, u"扳手"_s, false, false, 50), QStringList{u"A0"_s});
        other(u"DELETE FROM ZLSPINFO WHERE SPCODE = 'A0'"_s);
        QCOMPARE(*search().matchColumn(ProductSearch::Name, u"扳手"_s, false, false, 50), QStringList{});
        // Prices are not searched: changing them writes no change row.
        const QString before = SelectValue(m_dm->fdCon(), u"SELECT COUNT(*) FROM ZLSPCHANGE"_s).toString();
        other(u"UPDATE ZLSPINFO SET SPINPRICE = 2.5 WHERE SPCODE = 'S1'"_s);
        QCOMPARE(SelectValue(m_dm->fdCon(), u"SELECT COUNT(*) FROM ZLSPCHANGE"_s).toString(), before);
        QCOMPARE(search().fullLoads(), 1);
        QCOMPARE(search().size(), 1);
    }

    // Codes may be 1,000 characters long; the statements that name them stay within the
    // engine's limit, or the search is left to the engine.
    void longCodes()
    {
        QVERIFY(search().sync());
        for (char c = 'a'; c < 'a' + 12; ++c)
            makeProduct(QString(999, u'L') + QLatin1Char(c), u"长编码"_s);
        QCOMPARE(search().matchKeyword(u"长编码"_s, 1000), std::nullopt);
        QCOMPARE(search().matchColumn(ProductSearch::Name, u"长编码"_s, false, false, 5),
                 std::optional(codes(u"SELECT FIRST 5 SPCODE FROM ZLSPINFO ORDER BY SPCODE"_s)));
        QCOMPARE(search().size(), 12);   // read again in two statements
        QCOMPARE(search().fullLoads(), 1);
    }

    // A transaction still open when a later one commits leaves a hole in the change numbers;
    // its product is read as soon as it commits, and a hole nobody fills is given up in time.
    void waitsForOpenTransactions()
    {
        makeProduct(u"S1"_s, u"扳手"_s);
        QVERIFY(search().sync());
        {
            Transaction slow(m_other);
            other(u"INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPSTATE) VALUES ('S2', '慢扳手', TRUE)"_s);
            makeProduct(u"S3"_s, u"快扳手"_s);
            QCOMPARE(*search().matchKeyword(u"扳手"_s, 100), (QStringList{u"S1"_s, u"S3"_s}));
            QCOMPARE(search().pendingChanges(), 1);
            slow.commit();
        }
        QCOMPARE(*search().matchKeyword(u"扳手"_s, 100), (QStringList{u"S1"_s, u"S2"_s, u"S3"_s}));
        QCOMPARE(search().pendingChanges(), 0);
        {
            Transaction failed(m_other);
            other(u"INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPSTATE) VALUES ('S4', '扳手', TRUE)"_s);
            makeProduct(u"S5"_s, u"扳手5"_s);
            failed.rollback();
        }
        QCOMPARE(search().matchKeyword(u"扳手"_s, 100)->size(), 4);
        QCOMPARE(search().pendingChanges(), 1);
        const QDateTime start = QDateTime::currentDateTimeUtc();
        search().now = [start] { return start.addSecs(ProductSearch::kGapSeconds + 1); };
        QVERIFY(search().sync());
        QCOMPARE(search().pendingChanges(), 0);
        QCOMPARE(search().fullLoads(), 1);
    }

    // A large import rolled back leaves thousands of missing numbers: one load, not a list of
    // numbers to look for at every search.
    void largeRollbackMeansOneLoad()
    {
        makeProduct(u"S0"_s, u"扳手"_s);
        QVERIFY(search().sync());
        {
            Transaction import(m_other);
            QList<SqlParams> rows;
            for (int i = 0; i < ProductSearch::kReloadAbove + 10; ++i) {
                SqlParams p;
                p.set(u"c"_s, u"I%1"_s.arg(i));
                rows << p;
            }
            ExecBatch(m_other, u"INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPSTATE) VALUES (:c, '导入', TRUE)"_s, rows);
            import.rollback();
        }
        makeProduct(u"S1"_s, u"导入后"_s);
        QCOMPARE(*search().matchKeyword(u"导入"_s, 100), QStringList{u"S1"_s});
        QCOMPARE(search().fullLoads(), 2);
        QVERIFY(search().pendingChanges() <= 500);
    }

    // A workstation that slept while the change rows it had not read were removed loads again.
    void reloadsWhenUnreadChangesWereRemoved()
    {
        makeProduct(u"S1"_s, u"扳手"_s);
        QVERIFY(search().sync());
        other(u"INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPSTATE) VALUES ('S2', '扳手', TRUE)"_s);
        other(u"INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPSTATE) VALUES ('S3', '钳子', TRUE)"_s);
        other(u"DELETE FROM ZLSPCHANGE WHERE ID < (SELECT MAX(ID) FROM ZLSPCHANGE)"_s);
        QCOMPARE(*search().matchKeyword(u"扳手"_s, 100), (QStringList{u"S1"_s, u"S2"_s}));
        QCOMPARE(search().fullLoads(), 2);
        // Loading removes change rows older than a day, except the newest.
        other(u"UPDATE ZLSPCHANGE SET CHGTIME = DATEADD(-2 DAY TO CURRENT_TIMESTAMP)"_s);
        search().reset();
        QVERIFY(search().sync());
        QCOMPARE(SelectValue(m_dm->fdCon(), u"SELECT COUNT(*) FROM ZLSPCHANGE"_s).toInt(), 1);
    }

    // Account sets made before the change table existed are searched by the engine.
    void olderAccountSetsUseTheEngine()
    {
        m_other.close();
        m_set->disconnect();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QIBASE"_s, u"old"_s);
            db.setDatabaseName(m_set->dbFile());
            db.setUserName(u"SYSDBA"_s);
            QVERIFY(db.open());
            ExecSql(db, u"DROP TRIGGER ZLSPINFO_CHANGED"_s);
            ExecSql(db, u"DROP TABLE ZLSPCHANGE"_s);
            db.close();
        }
        QSqlDatabase::removeDatabase(u"old"_s);
        m_dm = m_set->connect();
        QVERIFY(m_dm);
        makeProduct(u"S1"_s, u"扳手"_s);
        QVERIFY(!search().sync());
        QCOMPARE(search().matchKeyword(u"扳手"_s, 100), std::nullopt);
        QCOMPARE(search().matchColumn(ProductSearch::Name, u"扳手"_s, false, false, 50), std::nullopt);
    }
};

QTEST_MAIN(TestProductSearch)
#include "tst_productsearch.moc"
