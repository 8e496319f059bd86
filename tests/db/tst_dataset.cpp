/*
 * Runs Dataset, Transaction, ExecSql and ExecBatch against a real Firebird database through Qt's
 * QIBASE driver. Most tests seed rows with the fixture's make helpers, open a Dataset on some SQL,
 * change fields between append() or edit() and post(), and then look at the table with one(), so
 * the stored result is judged by separate SQL and not by the set's own buffer. A set that writes
 * is given its SQL, then its update table and key columns, and is opened after that. The filter
 * test alone builds its rows in memory. Later tests cover transactions, rows fetched in packets,
 * and sorting.
 */
#include "Fixture.h"
#include "ScriptedPrompter.h"
#include "core/sql/Dataset.h"
#include "core/sql/SqlError.h"
#include "core/sql/Transaction.h"
#include "core/store/AppState.h"
#include "core/store/UnitDm.h"

#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

using namespace Qt::StringLiterals;

// Qt Test calls the private slots as tests and pairs a slot with the _data slot of the same name.
// init() and cleanup() run around every test and every data row, which is why tests can reuse
// codes such as S1 without clashing.
class TestDataset : public QObject, public TestFixture
{
    Q_OBJECT

private Q_SLOTS:
    // A QVERIFY that fails here makes Qt Test skip the body of the test, so no test runs on a
    // fixture that did not come up.
    void init() { QVERIFY(setUp()); }
    void cleanup() { tearDown(); }

    // An error raised while rows are read (a value the engine cannot convert) reaches the
    // caller; the set does not pretend to be an empty result.
    void fetchErrorsReachTheCaller()
    {
        // The table needs a row: the error under test is raised while rows are read, not when the
        // statement is prepared.
        makeEmployee(u"E1"_s, u"王五"_s);
        Dataset d(nullptr, u"probe"_s);
        d.setSql(u"SELECT * FROM ZLEMPLOYEE WHERE EMPSTATE = '在职'"_s);
        QVERIFY_THROWS_EXCEPTION(SqlError, d.open());
        // After the failed open() the set must count as closed. The same object then takes new SQL
        // and opens normally, so a failure leaves nothing behind that blocks the next use.
        QVERIFY(!d.isActive());
        d.setSql(u"SELECT EMPCODE FROM ZLEMPLOYEE"_s);
        d.open();
        QCOMPARE(d.recordCount(), 1);
    }

    // Takes one product through insert, update and delete on a single Dataset, checking the table
    // after each post() or del().
    void appendEditDeleteRoundTrip()
    {
        Dataset ds(nullptr, u"ds"_s);
        ds.setSql(u"SELECT * FROM ZLSPINFO"_s);
        // Names the table that post() and del() write to and the key column by which they find the
        // row. A set that is only read, like the second one below, does without it.
        ds.setUpdateTable(u"ZLSPINFO"_s, {u"SPCODE"_s});
        ds.open();
        QVERIFY(ds.isEmpty());
        ds.append();
        // The lower-case name finds the column SPCODE, so field lookup ignores case.
        ds.fieldByName(u"spcode"_s).setValue(u"S00001"_s);
        ds.fieldByName(u"SPNAME"_s).setValue(u"不锈钢螺丝 M3"_s);
        ds.fieldByName(u"SPINPRICE"_s).setValue(u"12.3456"_s);
        // Money counts in ten-thousandths: one unit is 0.0001, which is the text expected from the
        // table below.
        ds.fieldByName(u"SPOUTPRICE"_s).setValue(QVariant::fromValue(Money::fromUnits(1)));
        // In units this is 1999999999999999, below 2^53, so even a double holds it exactly. SPHI
        // on the next line is 8999999999999999999 units, which still fits a signed 64-bit integer
        // but is far beyond 2^53; it is therefore checked as text only.
        ds.fieldByName(u"SPLOW"_s).setValue(u"199999999999.9999"_s);
        ds.fieldByName(u"SPHI"_s).setValue(u"899999999999999.9999"_s);   // written exactly, beyond exact reads
        ds.fieldByName(u"SPSTATE"_s).setValue(true);
        ds.fieldByName(u"CLASSID"_s).setValue(3);
        ds.post();
        QCOMPARE(ds.recordCount(), 1);
        // The CAST happens in the database, so the comparison sees the digits the engine stored
        // and no conversion of numbers on the way back can hide a rounding error.
        QCOMPARE(one(u"SELECT CAST(SPINPRICE AS VARCHAR(30)) || '|' || CAST(SPOUTPRICE AS VARCHAR(30)) || '|' || "
                     u"CAST(SPLOW AS VARCHAR(30)) || '|' || SPNAME FROM ZLSPINFO"_s),
                 u"12.3456|0.0001|199999999999.9999|不锈钢螺丝 M3"_s);
        QCOMPARE(one(u"SELECT CAST(SPHI AS VARCHAR(30)) FROM ZLSPINFO WHERE SPSTATE=TRUE"_s), u"899999999999999.9999"_s);
        // A field left unassigned between append() and post() ends up as NULL in the table.
        QVERIFY(one(u"SELECT COUNT(*) FROM ZLSPINFO WHERE SPFIELD1 IS NULL"_s) == u"1"_s);

        // Read back typed and exact.
        Dataset back;
        // A second set has to fetch from the database. Reading through ds could return the values
        // it was just given and prove nothing about the stored row.
        back.setSql(u"SELECT * FROM ZLSPINFO"_s);
        back.open();
        // 12.3456 comes back as 123456 units, with no rounding in between.
        QCOMPARE(back.fieldByName(u"SPINPRICE"_s).asMoney().units(), 123456);
        QCOMPARE(back.fieldByName(u"SPOUTPRICE"_s).asMoney().units(), 1);
        QCOMPARE(back.fieldByName(u"SPLOW"_s).asMoney().units(), 1999999999999999LL);
        QVERIFY(back.fieldByName(u"SPNOTE"_s).isNull());
        QCOMPARE(back.fieldByName(u"SPSTATE"_s).asBoolean(), true);
        QCOMPARE(back.fieldByName(u"CLASSID"_s).asInteger(), 3);

        // Edit of the key column updates by the old key.
        ds.edit();
        // The row in the table still carries S00001 when post() runs, so the UPDATE has to search
        // for that value. Searching for S00009 would match no row and lose the edit.
        ds.fieldByName(u"SPCODE"_s).setValue(u"S00009"_s);
        ds.fieldByName(u"SPINPRICE"_s).setValue(u"0.0005"_s);
        ds.post();
        QCOMPARE(one(u"SELECT SPCODE || '|' || CAST(SPINPRICE AS VARCHAR(30)) || '|' || SPNAME FROM ZLSPINFO"_s),
                 u"S00009|0.0005|不锈钢螺丝 M3"_s);

        // The delete only hits the row if the set took over S00009 as the current key after the
        // last post().
        ds.del();
        QVERIFY(ds.isEmpty());
        QCOMPARE(one(u"SELECT COUNT(*) FROM ZLSPINFO"_s), u"0"_s);
    }

    // Inserts a second warehouse with a name that is already the key of the first, and checks the
    // set's state as well as the table after the refusal.
    void failedPostKeepsStateAndWritesNothing()
    {
        makeWarehouse(u"主仓库"_s);
        Dataset ds;
        ds.setSql(u"SELECT * FROM ZLCKINFO"_s);
        ds.setUpdateTable(u"ZLCKINFO"_s, {u"CKNAME"_s});
        ds.open();
        ds.append();
        ds.fieldByName(u"CKNAME"_s).setValue(u"主仓库"_s);
        ds.fieldByName(u"ADDR"_s).setValue(u"一楼"_s);
        // Caught by hand and not with QVERIFY_THROWS_EXCEPTION because the text matters too: it
        // must name the violated key.
        try {
            ds.post();
            QFAIL("duplicate key accepted");
        } catch (const SqlError &e) {
            QVERIFY2(e.message().contains(u"PRIMARY or UNIQUE KEY"_s), qPrintable(e.message()));
        }
        // A refused post() leaves the set in Insert with the new row pending, so the caller can
        // correct the values and post again or drop the row with cancel().
        QCOMPARE(ds.state(), Dataset::State::Insert);
        ds.cancel();
        QCOMPARE(ds.state(), Dataset::State::Browse);
        QCOMPARE(ds.recordCount(), 1);
        // Only the refused row had an address; the seeded warehouse has none. Any row counted here
        // would therefore come from the failed insert.
        QCOMPARE(one(u"SELECT COUNT(*) FROM ZLCKINFO WHERE ADDR IS NOT NULL"_s), u"0"_s);
    }

    // Another workstation changes one column of a product while this one edits the row. Our
    // edit assigns that column the value it read (directly, or after changing its mind); the
    // UPDATE must leave the other workstation's value alone and still write our real change.
    void valuesSetAsReadAreNotWritten_data()
    {
        // QFETCH in the test finds these columns by name and type, so both have to stay in step
        // with the names fetched there.
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("readValue");      // what this workstation read and sets again
        QTest::addColumn<QString>("otherSql");        // the other workstation's change
        QTest::addColumn<QString>("expected");        // the column afterwards, as text
        QTest::addColumn<bool>("detour");             // set another value first, then back
        QTest::newRow("text") << u"SPNAME"_s << QVariant(u"螺丝"_s)
                              << u"UPDATE ZLSPINFO SET SPNAME='螺栓' WHERE SPCODE='S1'"_s << u"螺栓"_s << false;
        QTest::newRow("text put back") << u"SPNAME"_s << QVariant(u"螺丝"_s)
                                       << u"UPDATE ZLSPINFO SET SPNAME='螺栓' WHERE SPCODE='S1'"_s << u"螺栓"_s << true;
        // The text 1.5000 and the stored 1.5 are the same amount. The set must compare them as
        // money, since a comparison of strings would see a change and overwrite the 2.25.
        QTest::newRow("money as text") << u"SPINPRICE"_s << QVariant(u"1.5000"_s)
                                       << u"UPDATE ZLSPINFO SET SPINPRICE=2.25 WHERE SPCODE='S1'"_s << u"2.2500"_s << false;
        QTest::newRow("money put back") << u"SPINPRICE"_s << QVariant::fromValue(Money::parse(u"1.5"))
                                        << u"UPDATE ZLSPINFO SET SPINPRICE=2.25 WHERE SPCODE='S1'"_s << u"2.2500"_s << true;
        // An empty QVariant stands for NULL. The field was NULL when read, so clearing it again is
        // no change.
        QTest::newRow("null cleared") << u"SPFIELD1"_s << QVariant()
                                      << u"UPDATE ZLSPINFO SET SPFIELD1='甲' WHERE SPCODE='S1'"_s << u"甲"_s << false;
        QTest::newRow("boolean") << u"SPSTATE"_s << QVariant(true)
                                 << u"UPDATE ZLSPINFO SET SPSTATE=FALSE WHERE SPCODE='S1'"_s << u"FALSE"_s << false;
        QTest::newRow("integer put back") << u"CLASSID"_s << QVariant(3)
                                          << u"UPDATE ZLSPINFO SET CLASSID=7 WHERE SPCODE='S1'"_s << u"7"_s << true;
    }
    // The order makes the conflict: ds reads its row first, the second connection changes it, and
    // only then does ds edit from values that are out of date.
    void valuesSetAsReadAreNotWritten()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, readValue);
        QFETCH(QString, otherSql);
        QFETCH(QString, expected);
        QFETCH(bool, detour);
        makeProduct(u"S1"_s, u"螺丝"_s, {.classId = 3, .inPrice = 1.5_m});
        Dataset ds;
        ds.setSql(u"SELECT * FROM ZLSPINFO"_s);
        ds.setUpdateTable(u"ZLSPINFO"_s, {u"SPCODE"_s});
        ds.open();

        {
            // A connection with its own name has its own transactions, so this change reaches the
            // table independently of the connection ds uses. The surrounding braces end the life
            // of other and q before removeDatabase(), which needs all copies of the connection and
            // its queries to be gone.
            QSqlDatabase other = QSqlDatabase::addDatabase(u"QIBASE"_s, u"ws2"_s);
            other.setDatabaseName(m_set->dbFile());
            other.setUserName(u"SYSDBA"_s);
            // Sets the character set of this connection, so that the Chinese text in the UPDATE
            // arrives as Unicode.
            other.setConnectOptions(u"ISC_DPB_LC_CTYPE=UNICODE_FSS"_s);
            QVERIFY2(other.open(), qPrintable(other.lastError().text()));
            QSqlQuery q(other);
            QVERIFY2(q.exec(otherSql), qPrintable(q.lastError().text()));
            // Exactly one row must have changed, otherwise there would be no foreign value for the
            // post() below to leave alone.
            QCOMPARE(q.numRowsAffected(), 1);
            other.close();
        }
        QSqlDatabase::removeDatabase(u"ws2"_s);

        ds.edit();
        // Puts in a different value first, text for SPNAME and 99 for the numeric columns. A flag
        // raised by the first assignment would stay up after the value is put back, so what counts
        // at post() is the difference from the value read.
        if (detour)
            ds.fieldByName(column).setValue(column == u"SPNAME"_s ? QVariant(u"临时"_s) : QVariant(99));
        ds.fieldByName(column).setValue(readValue);
        // This real change forces an UPDATE. Without it post() might have nothing to write, and
        // the test would not show that the column was left out of a statement that did run.
        ds.fieldByName(u"SPNOTE"_s).setValue(u"我们的备注"_s);
        ds.post();
        QCOMPARE(one(u"SELECT CAST(%1 AS VARCHAR(200)) FROM ZLSPINFO WHERE SPCODE='S1'"_s.arg(column)), expected);
        QCOMPARE(one(u"SELECT SPNOTE FROM ZLSPINFO WHERE SPCODE='S1'"_s), u"我们的备注"_s);
    }

    // A real change is still written, also when it makes a value NULL or sets one that was NULL.
    void realChangesAreWritten_data()
    {
        // The counterpart of the test above: each value here differs from the one read, so leaving
        // it out of the UPDATE would lose the edit.
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("text") << u"SPNAME"_s << QVariant(u"螺母"_s) << u"螺母"_s;
        QTest::newRow("to null") << u"SPNAME"_s << QVariant() << u"<null>"_s;
        QTest::newRow("from null") << u"SPFIELD1"_s << QVariant(u"乙"_s) << u"乙"_s;
        // Differs from the stored 1.5 by one ten-thousandth, the smallest step Money has, and must
        // still count as a change.
        QTest::newRow("money") << u"SPINPRICE"_s << QVariant(u"1.5001"_s) << u"1.5001"_s;
    }
    void realChangesAreWritten()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(QString, expected);
        makeProduct(u"S1"_s, u"螺丝"_s, {.inPrice = 1.5_m});
        Dataset ds;
        ds.setSql(u"SELECT * FROM ZLSPINFO"_s);
        ds.setUpdateTable(u"ZLSPINFO"_s, {u"SPCODE"_s});
        ds.open();
        ds.edit();
        ds.fieldByName(column).setValue(value);
        ds.post();
        // COALESCE turns a NULL into the text <null>, so a cleared column can be told from one
        // that holds an empty string.
        QCOMPARE(one(u"SELECT COALESCE(CAST(%1 AS VARCHAR(200)), '<null>') FROM ZLSPINFO WHERE SPCODE='S1'"_s.arg(column)),
                 expected);
    }

    // Appends two rows without giving an ID. The database generates it, and post() has to bring it
    // back into the row because it is the key for later updates.
    void identityIsReadBack()
    {
        Dataset ds;
        ds.setSql(u"SELECT * FROM ZLTYPE WHERE TYPE=1"_s);
        ds.setUpdateTable(u"ZLTYPE"_s, {u"ID"_s});
        ds.open();
        for (const QString &name : {u"红色"_s, u"蓝色"_s}) {
            ds.append();
            ds.fieldByName(u"TYPENAME"_s).setValue(name);
            ds.fieldByName(u"TYPE"_s).setValue(1);
            ds.post();
        }
        QCOMPARE(ds.recordCount(), 2);
        ds.first();
        const int first = ds.fieldByName(u"ID"_s).asInteger();
        ds.next();
        // A positive first ID and a larger second one show that each row received its own
        // generated value.
        QVERIFY(first > 0 && ds.fieldByName(u"ID"_s).asInteger() > first);
        // Edits the second row, which the UPDATE can only find by the ID read back above. The LIST
        // below shows 红色 unchanged, so the edit hit that one row.
        ds.edit();
        ds.fieldByName(u"TYPENAME"_s).setValue(u"深蓝"_s);
        ds.post();
        // The inner query sorts by ID before LIST joins the names, which puts them in the order of
        // insertion.
        QCOMPARE(one(u"SELECT LIST(TYPENAME, ',') FROM (SELECT TYPENAME FROM ZLTYPE WHERE TYPE = 1 ORDER BY ID)"_s), u"红色,深蓝"_s);
    }

    // Checks how parameter names are picked out of the SQL, with a colon and a quote also
    // occurring in the data.
    void namedParameters()
    {
        makeWarehouse(u"a:b"_s, {.addr = u"x"_s});
        makeWarehouse(u"O'Brien"_s, {.addr = u"y"_s});
        Dataset ds;
        // Case-insensitive, repeated, and a colon inside a literal is not a parameter.
        ds.setSql(u"SELECT * FROM ZLCKINFO WHERE (CKNAME = :sName OR ADDR = :SNAME) AND CKNAME <> 'z:q'"_s);
        // One call fills both places. O'Brien matches through CKNAME, and the quote needs no
        // doubling because the value is passed as a parameter and not as SQL text.
        ds.setParam(u"SNAME"_s, u"O'Brien"_s);
        ds.open();
        QCOMPARE(ds.recordCount(), 1);
        QCOMPARE(ds.fieldByName(u"ADDR"_s).asString(), u"y"_s);
        ds.setParam(u"sname"_s, u"x"_s);
        // refresh() runs the query again with the new value without a close() and open(). This
        // time x matches through ADDR, which proves that the second place is filled too.
        ds.refresh();
        QCOMPARE(ds.fieldByName(u"CKNAME"_s).asString(), u"a:b"_s);
    }

    // The engine's own explanation has to survive in SqlError: the kind of error and the column at
    // fault.
    void errorsCarryTheDriverText()
    {
        Dataset ds(nullptr, u"fdBad"_s);
        ds.setSql(u"SELECT NOPE FROM ZLSPINFO"_s);
        try {
            ds.open();
            QFAIL("no error");
        } catch (const SqlError &e) {
            QVERIFY2(e.message().contains(u"Column unknown"_s) && e.message().contains(u"NOPE"_s),
                     qPrintable(e.message()));
        }
        QVERIFY(!ds.isActive());
        // Statements run without a Dataset report failure in the same way, by throwing SqlError.
        QVERIFY_THROWS_EXCEPTION(SqlError, ExecSql(db(), u"DELETE FROM NO_SUCH_TABLE"_s));
    }

    void joinNamesAndCalculatedField()
    {
        // Three bills for the three cases of the calculated field: due and part paid, due with
        // nothing paid, and no amount at all. Only the first has a detail line, so the join below
        // yields that bill alone.
        makeBill(u"RK.20240315-00001"_s, u"RK"_s, {.ysMoney = 100.5_m, .getedMoney = 20.25_m}, {{.code = u"S1"_s}});
        makeBill(u"RK.20240315-00002"_s, u"RK"_s, {.ysMoney = 7_m});
        makeBill(u"RK.20240315-00003"_s, u"RK"_s);
        Dataset join;
        join.setSql(u"SELECT * FROM BUSBILL A, BUSBILL_2 B WHERE A.BILLCODE = B.BILLCODE"_s);
        join.open();
        // Both tables have a BILLCODE. The second one gets the suffix _1 so it can be reached by
        // name, and its definition still tells which table it came from.
        QCOMPARE(join.fieldByName(u"BILLCODE_1"_s).asString(), u"RK.20240315-00001"_s);
        QCOMPARE(join.fieldDef(join.fieldIndex(u"BILLCODE_1"_s)).originTable, u"BUSBILL_2"_s);

        Dataset &ck = *m_dm->fdCKJH;
        ck.open();
        QCOMPARE(ck.recordCount(), 3);
        ck.first();
        // NOGET is the amount due less the amount paid: 100.5 - 20.25 = 80.25.
        QCOMPARE(ck.fieldByName(u"NOGET"_s).asMoney().toString(), u"80.25"_s);
        ck.next();
        QCOMPARE(ck.fieldByName(u"NOGET"_s).asMoney().toString(), u"7"_s);   // no payment counts as 0
        ck.next();
        QVERIFY(ck.fieldByName(u"NOGET"_s).isNull());                        // no amount due: no value
        // Editing recomputes it.
        ck.first();
        ck.edit();
        ck.fieldByName(u"GETEDMONEY"_s).setValue(u"100.5"_s);
        ck.post();
        // 100.5 - 100.5 leaves a real zero, unlike the NULL of the third bill.
        QCOMPARE(ck.fieldByName(u"NOGET"_s).asMoney(), Money());
        QCOMPARE(one(u"SELECT CAST(GETEDMONEY AS VARCHAR(20)) FROM BUSBILL WHERE BILLCODE='RK.20240315-00001'"_s),
                 u"100.5000"_s);
    }

    // Formats change what displayText() returns, while the value of the field stays exact.
    void displayFormats()
    {
        makeStock(u"主仓库"_s, u"S1"_s, 3_m, {.price = 2.345_m});
        Dataset &vs = *m_dm->fdViewStock;
        vs.setSql(u"SELECT * FROM STOCKINFO"_s);
        vs.open();
        // 3 pieces at 2.345 make 7.035, kept to the third decimal.
        QCOMPARE(vs.fieldByName(u"SPMONEY"_s).asMoney().toString(), u"7.035"_s);
        vs.fieldByName(u"SPPRICE"_s).setDisplayFormat(u"0.00"_s);
        vs.fieldByName(u"SPQTY"_s).setDisplayFormat(u"0."_s);
        // The half is rounded away from zero, 2.345 to 2.35; rounding half to even would give
        // 2.34. The format "0." in the next check shows 3 without decimals and without a trailing
        // point.
        QCOMPARE(vs.fieldByName(u"SPPRICE"_s).displayText(), u"2.35"_s);
        QCOMPARE(vs.fieldByName(u"SPQTY"_s).displayText(), u"3"_s);
        // Reads a cell by row and column index. SPMONEY has no format set, so its digits appear
        // unrounded and without padding zeros.
        QCOMPARE(vs.displayText(0, vs.fieldIndex(u"SPMONEY"_s)), u"7.035"_s);
    }

    void filters_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("integer") << u"IFFORM=1"_s << QStringList{u"mmSpInfo"_s, u"mmCustom"_s};
        QTest::newRow("key") << u"UPKEY=13"_s << QStringList{u"btnAdd"_s, u"btnDel"_s};
        // Text is compared without regard to case, so the stored mmSpInfo matches.
        QTest::newRow("text any case") << u"ModuleEnName='MMSPINFO'"_s << QStringList{u"mmSpInfo"_s};
        QTest::newRow("two terms") << u"ModuleChName='删除' and UPKEY=13"_s << QStringList{u"btnDel"_s};
        // As in SQL, two quotes inside a literal stand for one, so this looks for O'Brien.
        QTest::newRow("quote in value") << u"ModuleChName='O''Brien'"_s << QStringList{u"N9"_s};
        QTest::newRow("lower and") << u"ifform=0 AND upkey=14"_s << QStringList{u"N9"_s};
        QTest::newRow("no match") << u"UPKEY=99"_s << QStringList{};
    }
    void filters()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, names);
        // This set has no SQL and no table. The fields are declared first, createDataSet() then
        // opens it, and appendRecord() takes its values in the order of the declarations.
        Dataset mem;
        mem.addField(u"MAINKEY"_s, FieldType::Integer);
        mem.addField(u"UPKEY"_s, FieldType::Integer);
        mem.addField(u"ModuleEnName"_s, FieldType::String);
        mem.addField(u"ModuleChName"_s, FieldType::String);
        mem.addField(u"IFFORM"_s, FieldType::Integer);
        mem.createDataSet();
        mem.appendRecord({13, 0, u"mmSpInfo"_s, u"商品资料管理"_s, 1});
        mem.appendRecord({14, 0, u"mmCustom"_s, u"客户资料管理"_s, 1});
        mem.appendRecord({100, 13, u"btnAdd"_s, u"新增"_s, 0});
        mem.appendRecord({101, 13, u"btnDel"_s, u"删除"_s, 0});
        mem.appendRecord({102, 14, u"N9"_s, u"O'Brien"_s, 0});
        mem.setFilter(filter);
        // The filter text takes effect through this switch. Switching it off below brings back all
        // five rows, so filtering hides rows and does not remove them.
        mem.setFiltered(true);
        QStringList got;
        for (mem.first(); !mem.eof(); mem.next())
            got << mem.fieldByName(u"MODULEENNAME"_s).asString();
        QCOMPARE(got, names);
        mem.setFiltered(false);
        QCOMPARE(mem.recordCount(), 5);
    }

    // Runs a batch whose last row breaks the key, once inside a caller's transaction and once on
    // its own.
    void batchInsideTransactionLeavesNothingOnFailure()
    {
        const QString sql = u"INSERT INTO ZLCKINFO (CKNAME, ADDR) VALUES (:n, :a)"_s;
        QList<SqlParams> sets;
        for (const QString &n : {u"一号库"_s, u"二号库"_s, u"一号库"_s}) {   // third repeats a key
            SqlParams p;
            p.set(u"n"_s, n);
            p.set(u"a"_s, u"addr"_s);
            sets << p;
        }
        {
            Transaction tx(db());
            // Written before the batch in the same transaction. The count of 0 after the block
            // shows that this row went as well, not just those of the batch.
            makeWarehouse(u"前置"_s);
            QVERIFY_THROWS_EXCEPTION(SqlError, ExecBatch(db(), sql, sets));
        }   // rolled back
        QCOMPARE(one(u"SELECT COUNT(*) FROM ZLCKINFO"_s), u"0"_s);
        // On its own the batch is one transaction too.
        QVERIFY_THROWS_EXCEPTION(SqlError, ExecBatch(db(), sql, sets));
        // No Transaction object is open for this second run, yet the two rows ahead of the
        // duplicate are gone, so ExecBatch undoes its own work.
        QCOMPARE(one(u"SELECT COUNT(*) FROM ZLCKINFO"_s), u"0"_s);
        // Without the repeated key the same statement goes through and returns the number of rows
        // it wrote.
        sets.removeLast();
        QCOMPARE(ExecBatch(db(), sql, sets), 2);
        QCOMPARE(one(u"SELECT COUNT(*) FROM ZLCKINFO WHERE ADDR='addr'"_s), u"2"_s);
    }

    // The first block commits and its row stays. The second leaves its scope without commit(), and
    // that alone undoes everything done in it.
    void transactionCommitAndRollback()
    {
        {
            Transaction tx(db());
            makeWarehouse(u"甲"_s);
            tx.commit();
        }
        {
            Transaction tx(db());
            makeWarehouse(u"乙"_s);
            Dataset ds;
            ds.setSql(u"SELECT * FROM ZLCKINFO"_s);
            ds.setUpdateTable(u"ZLCKINFO"_s, {u"CKNAME"_s});
            ds.open();
            QCOMPARE(ds.recordCount(), 2);   // sees its own transaction's work
            ds.first();
            // Whichever row this removes, both the delete and the insert of 乙 are rolled back at
            // the closing brace, leaving 甲 alone.
            ds.del();
        }
        QCOMPARE(one(u"SELECT LIST(CKNAME) FROM ZLCKINFO"_s), u"甲"_s);
    }

    void fetchOnDemand()
    {
        // The number is padded to five digits, S00000 to S00119, so that the text order of the
        // query equals the numeric order.
        for (int i = 0; i < 120; ++i)
            makeProduct(u"S%1"_s.arg(i, 5, 10, QChar(u'0')));
        Dataset ds;
        ds.setSql(u"SELECT SPCODE FROM ZLSPINFO ORDER BY SPCODE"_s);
        // Has to be set before open(), which then loads one packet and leaves the rest on the
        // cursor.
        ds.setFetchAll(false);
        QSignalSpy fetched(&ds, &Dataset::rowsFetched);
        ds.open();
        QCOMPARE(ds.recordCount(), Dataset::kPacketRows);
        QVERIFY(ds.canFetchMore());
        int n = 0;
        QString last;
        // next() on the last loaded row fetches the following packet, so eof() only turns true at
        // the real end of the result.
        for (ds.first(); !ds.eof(); ds.next()) {
            ++n;
            last = ds.fieldByName(u"SPCODE"_s).asString();
        }
        QCOMPARE(n, 120);
        QCOMPARE(last, u"S00119"_s);
        QVERIFY(!ds.canFetchMore());
        // With the packet of 50 rows implied in the next test, 120 rows arrive as 50, 50 and 20.
        // The first comes with open() and is not signalled, which leaves two signals.
        QCOMPARE(fetched.count(), 2);
    }

    // A row read again goes where the key order puts it: over its own row, between loaded
    // rows, or held back past the loaded rows until the packets reach its place; the cursor's
    // own row of the same key wins over the held one, and nothing is listed twice.
    void placeRecordKeepsKeyOrder()
    {
        // The even codes S00000 to S00118 make 60 rows, and S00111 below is the 61st. The odd gaps
        // leave room to place new keys.
        for (int i = 0; i < 120; i += 2)
            makeProduct(u"S%1"_s.arg(i, 5, 10, QChar(u'0')), u"旧"_s);
        makeProduct(u"S00111"_s, u"库中"_s);
        Dataset ds;
        ds.setSql(u"SELECT SPCODE, SPNAME FROM ZLSPINFO ORDER BY SPCODE"_s);
        ds.setFetchAll(false);
        ds.open();
        QCOMPARE(ds.recordCount(), Dataset::kPacketRows);   // S00000 … S00098
        // Reads the key column by row index, so the cursor stays where placeRecord() put it.
        auto codes = [&ds] {
            QStringList out;
            for (int r = 0; r < ds.recordCount(); ++r)
                out << ds.cell(r, 0).toString();
            return out;
        };
        QSignalSpy inserted(&ds, &Dataset::rowInserted);
        QSignalSpy changed(&ds, &Dataset::rowChanged);
        // S00004 is already loaded, so its row is overwritten in place. The result is the
        // zero-based row, 2 after S00000 and S00002, and the cursor moves there.
        QCOMPARE(ds.placeRecord({{u"SPCODE"_s, u"S00004"_s}, {u"SPNAME"_s, u"改"_s}}, u"SPCODE"_s), 2);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(ds.fieldByName(u"SPNAME"_s).asString(), u"改"_s);
        // S00005 is new and lands right after S00004 at index 3. recNo() counts from one and so
        // gives 4.
        QCOMPARE(ds.placeRecord({{u"SPCODE"_s, u"S00005"_s}, {u"SPNAME"_s, u"新"_s}}, u"SPCODE"_s), 3);
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(ds.recNo(), 4);
        QCOMPARE(codes().mid(1, 4), (QStringList{u"S00002"_s, u"S00004"_s, u"S00005"_s, u"S00006"_s}));
        // Past the loaded rows: held back; one the cursor also brings, one it does not.
        QCOMPARE(ds.placeRecord({{u"SPCODE"_s, u"S00111"_s}, {u"SPNAME"_s, u"补"_s}}, u"SPCODE"_s), -1);
        // The last loaded key is S00098, so the place of this record is not known yet. -1 says
        // that it is being held, and recordCount() does not include it.
        QCOMPARE(ds.placeRecord({{u"SPCODE"_s, u"S00113"_s}, {u"SPNAME"_s, u"补"_s}}, u"SPCODE"_s), -1);
        QCOMPARE(ds.placeRecord({{u"SPCODE"_s, u"S00200"_s}, {u"SPNAME"_s, u"尾"_s}}, u"SPCODE"_s), -1);
        QCOMPARE(ds.recordCount(), Dataset::kPacketRows + 1);
        // A record that is still held can be dropped too, and then does not turn up when the
        // remaining packets arrive.
        QVERIFY(ds.dropRecord(u"SPCODE"_s, u"S00113"_s));
        ds.fetchAllRows();
        const QStringList all = codes();
        QCOMPARE(all.size(), 61 + 1 + 1);   // the 61, S00005 and S00200; S00111 once
        QStringList sorted = all;
        sorted.sort();
        QCOMPARE(all, sorted);
        QCOMPARE(all.count(u"S00111"_s), 1);
        QVERIFY(!all.contains(u"S00113"_s));
        QVERIFY(ds.locate(u"SPCODE"_s, u"S00111"_s));
        // The table still has 库中 for this key, but the row shows 补 from placeRecord().
        QCOMPARE(ds.fieldByName(u"SPNAME"_s).asString(), u"补"_s);   // the newer read
        QCOMPARE(all.last(), u"S00200"_s);
        // Dropped from the loaded rows.
        QVERIFY(ds.dropRecord(u"SPCODE"_s, u"S00005"_s));
        QVERIFY(!codes().contains(u"S00005"_s));
        // The key is gone after the first drop, so the second call finds nothing and returns
        // false.
        QVERIFY(!ds.dropRecord(u"SPCODE"_s, u"S00005"_s));
    }

    // Sorts rows already loaded and then searches them by one field and by several.
    void sortingAndLocate()
    {
        makeProduct(u"S3"_s, u"b"_s, {.inPrice = 2_m});
        makeProduct(u"S1"_s, u"A"_s, {.inPrice = 10_m});
        makeProduct(u"S2"_s, u"c"_s);
        Dataset ds;
        ds.setSql(u"SELECT * FROM ZLSPINFO"_s);
        ds.open();
        // The prices are 2, 10 and NULL. Compared as text, 2 would come ahead of 10 in descending
        // order.
        ds.sortBy(ds.fieldIndex(u"SPINPRICE"_s), Qt::DescendingOrder);
        QStringList order;
        for (ds.first(); !ds.eof(); ds.next())
            order << ds.fieldByName(u"SPCODE"_s).asString();
        QCOMPARE(order, (QStringList{u"S1"_s, u"S3"_s, u"S2"_s}));   // numeric, NULL last when descending
        // The last argument makes the search ignore case, so a finds the stored A. With false, two
        // lines down, the same search fails.
        QVERIFY(ds.locate(u"SPNAME"_s, u"a"_s, true));
        QCOMPARE(ds.fieldByName(u"SPCODE"_s).asString(), u"S1"_s);
        QVERIFY(!ds.locate(u"SPNAME"_s, u"a"_s, false));
        // With several fields all the values must match in one row. S2 has no price and therefore
        // stands third in the sorted order, which recNo() confirms.
        QVERIFY(ds.locate(QStringList{u"SPCODE"_s, u"SPNAME"_s}, QVariantList{u"S2"_s, u"c"_s}));
        QCOMPARE(ds.recNo(), 3);
    }

    void memoryTableCopy()
    {
        Dataset &f = *m_dm->fdMemField;   // loaded from SYSFIELDINFO at start-up
        QVERIFY(f.isActive());
        QCOMPARE(f.recordCount(), 28);
        f.setFilter(u"FTABLENAME='zlspinfo'"_s);
        f.setFiltered(true);
        // Five of the 28 rows belong to ZLSPINFO and are found although the filter writes the name
        // in lower case.
        QCOMPARE(f.recordCount(), 5);
        f.setFiltered(false);
    }
};

// Supplies main() with a QCoreApplication, so the tests need no display. The moc file is included
// below because the Q_OBJECT class is defined in this .cpp.
QTEST_GUILESS_MAIN(TestDataset)
#include "tst_dataset.moc"
