// The generated template account set must carry exactly the tables and columns the program
// relies on, in the order a SELECT * returns them, with its seed rows and no business rows.
#include "TestPaths.h"
#include "core/sql/FieldNames.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// V<n> = VARCHAR(n), N = NUMERIC(18,4), B = BOOLEAN, I = INTEGER, D = DATE, BLOB
const char *const kExpected[] = {
    "BUSBILL: BILLCODE V1000, DDATE D, BILLMAN V1000, CUSCODE V1000, CUSNAME V1000, CUSADDR V1000, "
    "CUSPHONE V1000, CUSMAN V1000, DBILLCODE V1000, BILLMONEY N, BILLQTY N, YSMONEY N, GETEDMONEY N, "
    "BILLNOTE V1000, ISSH B, ISPRINT B, OPERMAN V1000, INPUTDATE V1000, LASTDATE V1000, FPCODE V1000, "
    "SHMAN V1000, MONEYTYPE V1000, SHTYPE V1000, WLMONEY N, BILLTYPE V1000, ISOVER B, MYBILLCODE V1000, "
    "CARNO V1000, CKNAME V200, FIELD2 V200, FIELD3 V200, FIELD4 V200, FIELD5 V200, YHMONEY N",
    "BUSBILL_2: BILLCODE V1000, SPCODE V1000, SPNAME V1000, SPKG V1000, SPDW V1000, SPPINPAI V1000, "
    "SPCOLOR V1000, SPSN V1000, SPPRICE N, SPQTY N, JK N, JKPRICE N, SPMONEY N, SH I, SPNOTE V1000, "
    "SPINPRICE N, SPINMONEY N, FIELD1_2 V200, FIELD2_2 V200, FIELD3_2 V200, FIELD4_2 V200, FIELD5_2 V200",
    "STOCKINFO: CKNAME V500, SPCODE V500, SPNAME V500, SPKG V500, SPDW V500, SPSN V500, SPPINPAI V500, "
    "SPCOLOR V500, SPQTY N, SPPRICE N",
    "ZLSPINFO: SPCODE V1000, SPNAME V1000, SPPINPAI V1000, SPCOLOR V1000, SPKG V1000, SPSN V1000, CLASSID I, "
    "SPDW V1000, SPINPRICE N, SPOUTPRICE N, SPNOTE V1000, INPUTDATE V1000, LASTDATE V1000, OPERMAN V1000, "
    "SPSTATE B, SPLOW N, SPHI N, IMCODE V1000, SPFIELD1 V200, SPFIELD2 V200, SPFIELD3 V200, SPFIELD4 V200, "
    "SPFIELD5 V200",
    "ZLCUSTOM: CUSCODE V1000, CUSNAME V1000, CUSADDR V1000, CUSPHONE V1000, CUSEMAIL V1000, CUSURL V1000, "
    "CUSFAX V1000, CUSNOTE V1000, CUSBANK V1000, CUSACCNO V1000, CUSTAXNO V1000, CUSSTATE B, "
    "INPUTDATE V1000, LASTDATE V1000, OPERMAN V1000, YSMONEY N, YFMONEY N, CLASSID I, CUSMAN V1000, "
    "IMCODE V1000, CUSFIELD1 V200, CUSFIELD2 V200, CUSFIELD3 V200, CUSFIELD4 V200, CUSFIELD5 V200",
    "ZLEMPLOYEE: EMPCODE V1000, EMPNAME V1000, EMPSEX V10, EMPPHONE V1000, EMPADDR V1000, EMPINDATE D, "
    "EMPNOTE V1000, EMPSTATE B, OPERMAN V1000, CLASSID I, IMCODE V1000, INPUTDATE V1000, LASTDATE V1000",
    "ZLCKINFO: CKNAME V500, ADDR V500, CKMAN V500, CKPHONE V500, CKSTATE B, CKNOTE V500, INPUTDATE V500, "
    "LASTDATE V500, OPERMAN V500",
    "ZLSPCLASS: ID I, PARENTID I, CLASSNAME V*",
    "ZLCUSTOMCLASS: ID I, PARENTID I, CLASSNAME V*",
    "ZLEMPLOYEECLASS: ID I, PARENTID I, CLASSNAME V*",
    "ZLTYPE: ID I, TYPENAME V1000, TYPE I",
    "ZLUSERINFO: USERNAME V1000, USERPASSWORD V20, USERNOTE V1000, USESTATE I, USERWENTI V1000, "
    "USERDAAN V1000, USERCODE V200",
    "ZLFUNMODULE: MAINKEY I, UPKEY I, MODULEENNAME V*, MODULECHNAME V*, IFFORM I",
    "ZLUSERMODULE: USERCODE V*, MAINKEY I, UPKEY I, MODULEENNAME V*, MODULECHNAME V*, IFFORM I, CANPOP I",
    "ZLCOMPANY: COMPANYNAME V*, COMPANYADDR V*, COMPANYPHONE V*, COMPANYFAX V*, COMPANYMAN V*, "
    "COMPANYEMAIL V*, COMPANYURL V*, COMPANYNOTE V*, COMPANYYB V*",
    "SYSFIELDINFO: FTABLENAME V*, FFIELDNAME V*, SHOWNAME V*, FLAG V*",
    "REPORTS: REPORTNAME V500, ISVISIBLE B, REPORTOBJ BLOB, ORDERNO I, TYPE I",
    "TABLE_EX2: FIELD01 I, FIELD02 V500, FIELD03 V500, FIELD04 V500, FIELD05 V500, FIELD06 V500, "
    "FIELD07 V500, FIELD08 V500, FIELD09 V500, FIELD10 V500",
    // Our own: the product changes the in-memory searches follow.
    "ZLSPCHANGE: ID BIGINT, SPCODE V1000, CHGTIME TS",
    // Our own: the schema steps an account set has had (live refresh).
    "VNSCHEMA: NAME V100, VERSION I, DONE TS",
};

// Turns the type numbers of the Firebird catalogue into the short codes used in kExpected, so type
// 37 with length 1000 becomes V1000. An unknown type gives "?" and its number, which matches no
// expected entry and shows the number in the failure message.
QString typeCode(int type, int subType, int scale, int precision, int charLength)
{
    switch (type) {
    case 37: return u"V"_s + QString::number(charLength);
    // Type 16 covers several SQL types, told apart by scale and precision: -4 with 18 is the money
    // type N, 0 with 0 is BIGINT. A NUMERIC(18,2) has scale -2 and comes out as ?16, so a money
    // column with the wrong number of decimals fails.
    case 16: return (scale == -4 && precision == 18) ? u"N"_s : (scale == 0 && precision == 0 ? u"BIGINT"_s : u"?16"_s);
    case 23: return u"B"_s;
    case 8: return u"I"_s;
    case 12: return u"D"_s;
    case 35: return u"TS"_s;
    // No expected column is a TEXTBLOB, so a blob that changes its subtype is reported as a
    // difference.
    case 261: return subType == 0 ? u"BLOB"_s : u"TEXTBLOB"_s;
    default: return u"?"_s + QString::number(type);
    }
}

} // namespace

// All cases share one copy of the template database, opened once in initTestCase(). They can run
// in any order only because cleanup() empties the tables they write to; a case that writes to
// another table must remove its own rows, or seedRows() and others may see them.
class TestSchema : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QSqlDatabase m_db;

    // Stops the whole run with qFatal when the file can't be opened, as no later case could work
    // and QVERIFY can't be used in a function that returns a value. The connection options must be
    // set before open(), and the character set among them lets the Chinese literals in the SQL
    // arrive unharmed.
    QSqlDatabase open(const QString &file, const QString &name)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QIBASE"_s, name);
        db.setDatabaseName(file);
        db.setUserName(u"SYSDBA"_s);
        db.setConnectOptions(u"ISC_DPB_LC_CTYPE=UNICODE_FSS"_s);
        if (!db.open())
            qFatal("open %s: %s", qPrintable(file), qPrintable(db.lastError().text()));
        return db;
    }

    // Gives each row as its cells joined by "|", without surrounding blanks. NULL and an empty
    // string both come out as an empty cell, so a test that must tell them apart has to ask in
    // SQL, as the IS NOT NULL counts do. A failing statement ends the run, so an empty list really
    // means no rows.
    QStringList rows(const QString &sql, QSqlDatabase db = {})
    {
        // An omitted db is an invalid handle and falls back to the template copy; a member can't
        // be used as a default argument.
        QSqlQuery q(db.isValid() ? db : m_db);
        // Has to be set before exec(). Numbers then arrive as text instead of passing through
        // double, which could change their last digits.
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        if (!q.exec(sql))
            qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        QStringList out;
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i)
                cells << q.value(i).toString().trimmed();
            out << cells.join(u'|');
        }
        return out;
    }

private Q_SLOTS:
    // Each case leaves the copy as it found it, whatever it asserted.
    void cleanup()
    {
        // Errors are ignored here, so one failed DELETE doesn't stop the others. The tables with
        // seed rows, such as ZLFUNMODULE and ZLCOMPANY, are left off the list because seedRows()
        // needs their contents.
        QSqlQuery q(m_db);
        for (const char *t : {"BUSBILL", "BUSBILL_2", "STOCKINFO", "ZLSPINFO", "ZLCUSTOM", "ZLEMPLOYEE",
                              "ZLCKINFO", "REPORTS", "ZLTYPE", "TABLE_EX2", "ZLSPCLASS", "ZLCUSTOMCLASS",
                              "ZLEMPLOYEECLASS"})
            q.exec(u"DELETE FROM "_s + QLatin1StringView(t));
        // The admin row is seed data and has to survive; operators added by keys() go, even if
        // that case stopped halfway.
        q.exec(u"DELETE FROM ZLUSERINFO WHERE USERCODE <> 'admin'"_s);
    }

    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Work on a copy, as the program does with every new account set.
        const QString copy = m_dir.filePath(u"t.FDB"_s);
        QVERIFY(QFile::copy(QDir(templateDir()).filePath(u"vnSale.FDB"_s), copy));
        // QFile::copy() carries the permissions over, so a read-only template would give a
        // read-only copy. This must happen before the database is opened for writing.
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        m_db = open(copy, u"tpl"_s);
    }

    void cleanupTestCase()
    {
        m_db.close();
        // Qt wants no QSqlDatabase handle left when a connection is removed, otherwise it warns
        // that the connection is still in use. So close first, then drop the member's handle, then
        // remove the name.
        m_db = {};
        QSqlDatabase::removeDatabase(u"tpl"_s);
        // Opened by listDatabase(), whose own handle is gone by now. If that case didn't run, the
        // name is unknown and the call does nothing.
        QSqlDatabase::removeDatabase(u"list"_s);
    }

    // Compares the database catalogue with kExpected in both directions: each expected table must
    // have exactly the listed columns in the listed order, and no further table may exist. A
    // deliberate schema change therefore has to be entered in kExpected too.
    void tablesAndColumns()
    {
        QStringList expectedTables;
        for (const char *line : kExpected) {
            const QString l = QString::fromUtf8(line);
            const QString table = l.section(u':', 0, 0);
            expectedTables << table;
            // "ZLTYPE: ID I, TYPENAME V1000, TYPE I" becomes the three entries "ID I", "TYPENAME
            // V1000" and "TYPE I". The split needs a comma and a blank, so a string literal
            // continued on the next line must end with both.
            const QStringList want = l.section(u':', 1).trimmed().split(u", "_s);
            QSqlQuery q(m_db);
            // Ordering by field position gives the column order of SELECT *. COALESCE turns
            // missing catalogue values into the zeros typeCode() tests for, and the LEFT JOIN
            // keeps columns without a character set, such as numbers and dates, which an inner
            // join would drop.
            QVERIFY(q.exec(u"SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, COALESCE(F.RDB$FIELD_SUB_TYPE,0), "
                           u"COALESCE(F.RDB$FIELD_SCALE,0), COALESCE(F.RDB$FIELD_PRECISION,0), "
                           u"COALESCE(F.RDB$CHARACTER_LENGTH,0), TRIM(CS.RDB$CHARACTER_SET_NAME) "
                           u"FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                           u"LEFT JOIN RDB$CHARACTER_SETS CS ON CS.RDB$CHARACTER_SET_ID = F.RDB$CHARACTER_SET_ID "
                           u"WHERE RF.RDB$RELATION_NAME = '"_s + table + u"' ORDER BY RF.RDB$FIELD_POSITION"_s));
            QStringList got;
            while (q.next()) {
                QString code = typeCode(q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt(),
                                        q.value(4).toInt(), q.value(5).toInt());
                if (code.startsWith(u'V')) {
                    // Text columns must all use the same character set; a column with another one
                    // fails here even if its length is right.
                    QCOMPARE(q.value(6).toString(), u"UNICODE_FSS"_s);
                }
                got << q.value(0).toString() + u' ' + code;
            }
            // Comes before the loop because a failed QCOMPARE leaves the function, so got[i] is
            // not read past its end when columns are missing.
            QCOMPARE(got.size(), want.size());
            for (qsizetype i = 0; i < want.size(); ++i) {
                // V* accepts a text column of any length: "CLASSNAME V*" loses its star and
                // "CLASSNAME V" is compared as a prefix, so V200 passes and an integer column
                // doesn't.
                if (want[i].endsWith(u"V*"_s))
                    QVERIFY2(got[i].startsWith(want[i].chopped(1)), qPrintable(table + u": "_s + got[i]));
                else
                    QCOMPARE(got[i], want[i]);
            }
        }
        // No table beyond those.
        QStringList all = rows(u"SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
                               u"WHERE COALESCE(RDB$SYSTEM_FLAG,0)=0 ORDER BY 1"_s);
        // kExpected is in no particular order while the query sorts by name. RDB$RELATIONS also
        // lists views, so an added view would fail the comparison as well.
        expectedTables.sort();
        QCOMPARE(all, expectedTables);
    }

    // Reads the declared primary and unique keys and compares the full list, so an extra key fails
    // just as a lost one does. LIST joins the columns of a key into one cell: STOCKINFO gives
    // CKNAME,SPCODE, meaning one row per warehouse and product.
    void keys()
    {
        const QStringList pk = rows(
            u"SELECT TRIM(RC.RDB$RELATION_NAME), TRIM(RC.RDB$CONSTRAINT_TYPE), LIST(TRIM(S.RDB$FIELD_NAME), ',') "
            u"FROM RDB$RELATION_CONSTRAINTS RC JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = RC.RDB$INDEX_NAME "
            u"JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RC.RDB$RELATION_NAME AND COALESCE(R.RDB$SYSTEM_FLAG,0)=0 "
            u"WHERE RC.RDB$CONSTRAINT_TYPE IN ('PRIMARY KEY','UNIQUE') GROUP BY 1, 2 ORDER BY 1"_s);
        QCOMPARE(pk, (QStringList{
                         u"BUSBILL|PRIMARY KEY|BILLCODE"_s,
                         u"REPORTS|PRIMARY KEY|REPORTNAME"_s,
                         u"STOCKINFO|PRIMARY KEY|CKNAME,SPCODE"_s,
                         u"TABLE_EX2|PRIMARY KEY|FIELD01"_s,
                         u"VNSCHEMA|PRIMARY KEY|NAME"_s,
                         u"ZLCKINFO|PRIMARY KEY|CKNAME"_s,
                         u"ZLCUSTOM|PRIMARY KEY|CUSCODE"_s,
                         u"ZLCUSTOMCLASS|PRIMARY KEY|ID"_s,
                         u"ZLEMPLOYEE|UNIQUE|EMPCODE"_s,
                         u"ZLEMPLOYEECLASS|PRIMARY KEY|ID"_s,
                         u"ZLSPCHANGE|PRIMARY KEY|ID"_s,
                         u"ZLSPCLASS|PRIMARY KEY|ID"_s,
                         u"ZLSPINFO|PRIMARY KEY|SPCODE"_s,
                     }));
        // The operator pair is unique even though it is too wide for a declared key.
        QSqlQuery q(m_db);
        QVERIFY(q.exec(u"INSERT INTO ZLUSERINFO (USERNAME, USERCODE, USESTATE) VALUES ('张三', 'E00001', 1)"_s));
        // The same name with the same code must be refused, while the next insert shows that the
        // same name with another code is allowed.
        QVERIFY(!q.exec(u"INSERT INTO ZLUSERINFO (USERNAME, USERCODE, USESTATE) VALUES ('张三', 'E00001', 1)"_s));
        QVERIFY(q.exec(u"INSERT INTO ZLUSERINFO (USERNAME, USERCODE, USESTATE) VALUES ('张三', 'E00002', 1)"_s));
        // An operator without a USERCODE must be refused too.
        QVERIFY(!q.exec(u"INSERT INTO ZLUSERINFO (USERNAME, USESTATE) VALUES ('李四', 1)"_s));
        QVERIFY(q.exec(u"DELETE FROM ZLUSERINFO WHERE USERNAME='张三'"_s));
    }

    // The inserts leave out the key column, so the database has to fill it. Only the order is
    // required, a first value of at least 1 and a second one above it; gaps between the numbers
    // are allowed.
    void generatedIdsAscend()
    {
        QSqlQuery q(m_db);
        for (const QString &t : {u"ZLSPCLASS"_s, u"ZLCUSTOMCLASS"_s, u"ZLEMPLOYEECLASS"_s}) {
            QVERIFY(q.exec(u"INSERT INTO "_s + t + u" (PARENTID, CLASSNAME) VALUES (0, '五金')"_s));
            QVERIFY(q.exec(u"INSERT INTO "_s + t + u" (PARENTID, CLASSNAME) VALUES (0, '电器')"_s));
            const QStringList ids = rows(u"SELECT ID FROM "_s + t + u" ORDER BY ID"_s);
            // Makes sure both elements exist before ids[0] and ids[1] are read.
            QCOMPARE(ids.size(), 2);
            QVERIFY(ids[0].toInt() >= 1 && ids[1].toInt() > ids[0].toInt());
            QVERIFY(q.exec(u"DELETE FROM "_s + t));
        }
        QVERIFY(q.exec(u"INSERT INTO ZLTYPE (TYPENAME, TYPE) VALUES ('红色', 1)"_s));
        // FIELD01 is the primary key here and is left out of the insert, like ID in the tables
        // above.
        QVERIFY(q.exec(u"INSERT INTO TABLE_EX2 (FIELD02) VALUES ('admin')"_s));
        QCOMPARE(rows(u"SELECT COUNT(*) FROM ZLTYPE WHERE ID IS NOT NULL"_s), QStringList{u"1"_s});
        QCOMPARE(rows(u"SELECT COUNT(*) FROM TABLE_EX2 WHERE FIELD01 IS NOT NULL"_s), QStringList{u"1"_s});
        QVERIFY(q.exec(u"DELETE FROM ZLTYPE"_s));
        QVERIFY(q.exec(u"DELETE FROM TABLE_EX2"_s));
    }

    // Checks what a new account set contains before anyone works with it. The caption counts
    // follow the columns in kExpected: BUSBILL has FIELD2 to FIELD5, hence 4 for each bill list,
    // and BUSBILL_2 has FIELD1_2 to FIELD5_2, hence 5.
    void seedRows()
    {
        // There is no WHERE, so a second operator in the template would fail this as well. The
        // empty second cell is the password column.
        QCOMPARE(rows(u"SELECT USERNAME, USERPASSWORD, USESTATE, USERCODE FROM ZLUSERINFO"_s),
                 QStringList{u"admin||1|admin"_s});
        QCOMPARE(rows(u"SELECT COUNT(*) FROM ZLCOMPANY"_s), QStringList{u"1"_s});
        // first() needs at least one row, which the count just above has established.
        QVERIFY(!rows(u"SELECT COMPANYNAME FROM ZLCOMPANY"_s).first().isEmpty());
        // Every user-defined field has a caption; bill fields once per bill list.
        QCOMPARE(rows(u"SELECT FTABLENAME, FLAG, COUNT(*) FROM SYSFIELDINFO GROUP BY 1, 2 ORDER BY 1, 2"_s),
                 (QStringList{u"BUSBILL|CKJH|4"_s, u"BUSBILL|SXCH|4"_s, u"BUSBILL_2|CKJH|5"_s,
                              u"BUSBILL_2|SXCH|5"_s, u"ZLCUSTOM||5"_s, u"ZLSPINFO||5"_s}));
        // The rights catalogue names every command of the main menu, keys unique.
        const QStringList names = rows(u"SELECT MODULEENNAME FROM ZLFUNMODULE WHERE IFFORM=1 AND UPKEY=0"_s);
        // Only the listed names are required, so the catalogue may hold more; a missing one is
        // named in the failure message.
        for (const QString &n : {u"mmSysSet"_s, u"mmOperMan"_s, u"mmSpInfo"_s, u"mmCustom"_s, u"mmEmp"_s,
                                 u"mmCkInfo"_s, u"mmColor"_s, u"mmInType"_s, u"mmCKJH"_s, u"mmSXCH"_s,
                                 u"mmViewStock"_s, u"mmJXCSUM"_s, u"mmInOutDetailByUnit"_s, u"mmYs"_s,
                                 u"mmYf"_s, u"mmBillLR"_s, u"mmYearSaleReport"_s, u"mmEmpSum"_s,
                                 u"mmkhsum"_s, u"N9"_s, u"mmLock"_s, u"mmOut"_s, u"mmAbout"_s})
            QVERIFY2(names.contains(n), qPrintable(n));
        // The difference is 0 only when no key occurs twice. A NULL key would show as well,
        // because COUNT(DISTINCT) skips it while COUNT(*) doesn't.
        QCOMPARE(rows(u"SELECT COUNT(*) - COUNT(DISTINCT MAINKEY) FROM ZLFUNMODULE"_s), QStringList{u"0"_s});
        // The administrator holds a full copy with every right.
        QCOMPARE(rows(u"SELECT COUNT(*) FROM ZLFUNMODULE"_s),
                 rows(u"SELECT COUNT(*) FROM ZLUSERMODULE WHERE USERCODE='admin' AND CANPOP=1"_s));
        // Together with the equal counts above, this leaves no rights row for another user and
        // none that is switched off.
        QCOMPARE(rows(u"SELECT COUNT(*) FROM ZLUSERMODULE WHERE USERCODE<>'admin' OR CANPOP<>1"_s),
                 QStringList{u"0"_s});
        // No business rows.
        for (const QString &t : {u"BUSBILL"_s, u"BUSBILL_2"_s, u"STOCKINFO"_s, u"ZLSPINFO"_s, u"ZLCUSTOM"_s,
                                 u"ZLEMPLOYEE"_s, u"ZLCKINFO"_s, u"ZLSPCLASS"_s, u"ZLCUSTOMCLASS"_s,
                                 u"ZLEMPLOYEECLASS"_s, u"ZLTYPE"_s, u"TABLE_EX2"_s})
            QCOMPARE(rows(u"SELECT COUNT(*) FROM "_s + t), QStringList{u"0"_s});
    }

    // Both tables have a BILLCODE, so a join returns the name twice. UniqueFieldNames() must leave
    // the first as it is, call the second BILLCODE_1, and keep real names that already end in a
    // number, such as FIELD1_2.
    void joinNamesSecondBillCode()
    {
        QSqlQuery q(m_db);
        QVERIFY(q.exec(u"INSERT INTO BUSBILL (BILLCODE, BILLTYPE, ISSH) VALUES ('CK.20240315-00001', 'CK', FALSE)"_s));
        QVERIFY(q.exec(u"INSERT INTO BUSBILL_2 (BILLCODE, SPCODE, SH, FIELD1_2) VALUES ('CK.20240315-00001', 'S00001', 1, 'x')"_s));
        QVERIFY(q.exec(u"SELECT * FROM BUSBILL A, BUSBILL_2 B WHERE A.BILLCODE = B.BILLCODE"_s));
        const QStringList names = UniqueFieldNames(q.record());
        QCOMPARE(names.count(u"BILLCODE"_s), 1);
        // BUSBILL has 34 columns at positions 0 to 33, so the line table starts at 34. Adding a
        // column to either table changes the numbers here and in the size check below.
        QCOMPARE(names.indexOf(u"BILLCODE_1"_s), 34);   // first column of the line table
        QCOMPARE(names.size(), 34 + 22);
        QVERIFY(names.contains(u"FIELD1_2"_s));
        QVERIFY(q.next());
        // Read by position, since the query's own record knows both columns as BILLCODE.
        QCOMPARE(q.value(names.indexOf(u"BILLCODE_1"_s)).toString(), u"CK.20240315-00001"_s);
    }

    void booleansCompareWithTrueAndFalse()
    {
        // These are the eight columns marked B in kExpected. A new boolean column has to be added
        // by hand, and its table needs an entry in keyOf.
        const QStringList cols = {u"BUSBILL.ISSH"_s, u"BUSBILL.ISPRINT"_s, u"BUSBILL.ISOVER"_s,
                                  u"ZLSPINFO.SPSTATE"_s, u"ZLCUSTOM.CUSSTATE"_s, u"ZLEMPLOYEE.EMPSTATE"_s,
                                  u"ZLCKINFO.CKSTATE"_s, u"REPORTS.ISVISIBLE"_s};
        // The column to fill so that the two rows can be told apart. A table without an entry
        // would give an empty column name and a failing INSERT.
        const QHash<QString, QString> keyOf = {{u"BUSBILL"_s, u"BILLCODE"_s}, {u"ZLSPINFO"_s, u"SPCODE"_s},
                                               {u"ZLCUSTOM"_s, u"CUSCODE"_s}, {u"ZLEMPLOYEE"_s, u"EMPCODE"_s},
                                               {u"ZLCKINFO"_s, u"CKNAME"_s}, {u"REPORTS"_s, u"REPORTNAME"_s}};
        QSqlQuery q(m_db);
        for (const QString &c : cols) {
            const QString table = c.section(u'.', 0, 0), col = c.section(u'.', 1);
            const QString key = keyOf.value(table);
            QVERIFY(q.exec(u"INSERT INTO %1 (%2, %3) VALUES ('t', TRUE)"_s.arg(table, key, col)));
            QVERIFY(q.exec(u"INSERT INTO %1 (%2, %3) VALUES ('f', FALSE)"_s.arg(table, key, col)));
            // Exactly one row must match each value, so a comparison that accepted both rows or
            // neither would fail.
            QCOMPARE(rows(u"SELECT %1 FROM %2 WHERE %3=TRUE"_s.arg(key, table, col)), QStringList{u"t"_s});
            QCOMPARE(rows(u"SELECT %1 FROM %2 WHERE %3=FALSE"_s.arg(key, table, col)), QStringList{u"f"_s});
            // Needed inside the loop: BUSBILL comes up three times, and a leftover row 't' would
            // break its primary key on the next round.
            QVERIFY(q.exec(u"DELETE FROM "_s + table));
        }
    }

    // Covers two ways of having no stock: S00001 has no STOCKINFO row at all, and S00002 has one
    // whose quantity was never given. The LEFT JOIN keeps the first product in the list, and
    // COALESCE makes the missing quantity 0.
    void missingStockCountsAsZero()
    {
        QSqlQuery q(m_db);
        QVERIFY(q.exec(u"INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPSTATE) VALUES ('S00001', '螺丝', TRUE)"_s));
        QVERIFY(q.exec(u"INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPSTATE) VALUES ('S00002', '螺母', TRUE)"_s));
        QVERIFY(q.exec(u"INSERT INTO STOCKINFO (CKNAME, SPCODE) VALUES ('主仓库', 'S00002')"_s));
        QCOMPARE(rows(u"SELECT A.SPCODE, COALESCE(B.SPQTY, 0) FROM ZLSPINFO A LEFT JOIN STOCKINFO B "
                      u"ON B.SPCODE = A.SPCODE ORDER BY A.SPCODE"_s),
                 (QStringList{u"S00001|0"_s, u"S00002|0"_s}));
        QVERIFY(q.exec(u"DELETE FROM STOCKINFO"_s));
        QVERIFY(q.exec(u"DELETE FROM ZLSPINFO"_s));
    }

    void moneyColumnsKeepFourDecimals()
    {
        QSqlQuery q(m_db);
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        // Sixteen digits in one value and the smallest step of four decimals in the other. A
        // column with fewer decimals would round 0.0001 to 0.
        QVERIFY(q.exec(u"INSERT INTO STOCKINFO (CKNAME, SPCODE, SPQTY, SPPRICE) VALUES ('主仓库', 'S1', 899999999999.9999, 0.0001)"_s));
        // The cast makes the server write the digits itself, so the check covers what is stored
        // and not how the driver converts numbers.
        QCOMPARE(rows(u"SELECT CAST(SPQTY AS VARCHAR(30)), CAST(SPPRICE AS VARCHAR(30)) FROM STOCKINFO"_s),
                 QStringList{u"899999999999.9999|0.0001"_s});
        QVERIFY(q.exec(u"DELETE FROM STOCKINFO"_s));
    }

    // The list of account sets is a second template file with its own copy and connection. It must
    // hold one empty table that numbers its rows itself, as the insert gives no ID.
    void listDatabase()
    {
        const QString copy = m_dir.filePath(u"MUTILDB.FDB"_s);
        QVERIFY(QFile::copy(QDir(templateDir()).filePath(u"MUTILDB.FDB"_s), copy));
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        // This handle must be passed to rows() in each call; without it the query would go to the
        // template copy instead.
        QSqlDatabase db = open(copy, u"list"_s);
        QCOMPARE(rows(u"SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG,0)=0"_s, db),
                 QStringList{u"MUTILDBTABLE"_s});
        QCOMPARE(rows(u"SELECT COUNT(*) FROM MUTILDBTABLE"_s, db), QStringList{u"0"_s});
        QSqlQuery q(db);
        QVERIFY(q.exec(u"INSERT INTO MUTILDBTABLE (DBNAME, DBPWD, DBDATE, DBNOTE) VALUES ('shop1', '326', CURRENT_DATE, '')"_s));
        QCOMPARE(rows(u"SELECT COUNT(*) FROM MUTILDBTABLE WHERE ID IS NOT NULL"_s, db), QStringList{u"1"_s});
        // Only closes the connection. Its name stays registered until cleanupTestCase(), because
        // this local handle still exists here.
        db.close();
    }
};

// Creates an application object without a GUI, which Qt needs to load the SQL driver plugin. The
// moc include below is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
