#include "Fixture.h"
#include "ModalDriver.h"
#include "ScriptedPrompter.h"
#include "core/maintenance/Maintenance.h"
#include "core/sql/Dataset.h"
#include "core/sql/SqlError.h"
#include "ui/maintenance/Unit_InitSys.h"
#include "ui/maintenance/Unit_SQL.h"
#include "ui/widgets/DataGrid.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// Clearing tables (all or none) and the SQL tool.
class TestMaintenance : public QObject, public TestFixture
{
    Q_OBJECT

    void someData()
    {
        makeWarehouse(u"总仓"_s);
        makeProduct(u"S1"_s, u"螺丝"_s);
        makeUnit(u"K1"_s, u"东方五金"_s);
        makeBill(u"RK.1"_s, u"RK"_s, {}, {{.code = u"S1"_s, .price = 1_m, .qty = 1_m}});
        makeStock(u"总仓"_s, u"S1"_s, 1_m);
    }
    QString counts()
    {
        QStringList out;
        for (const char *t : {"BUSBILL", "BUSBILL_2", "STOCKINFO", "ZLSPINFO", "ZLCUSTOM", "ZLCKINFO"})
            out << one(u"SELECT COUNT(*) FROM "_s + QLatin1StringView(t));
        return out.join(u',');
    }

private Q_SLOTS:
    void init() { QVERIFY(setUp()); }
    void cleanup() { tearDown(); }

    void clearBusinessKeepsMasterData()
    {
        ScriptedPrompter prompter;
        someData();
        TfrmInitSys dlg;
        dlg.btnClearClick();   // 否: nothing
        QCOMPARE(counts(), u"1,1,1,1,1,1"_s);
        prompter.yesNoAnswers << true;
        dlg.btnClearClick();
        QCOMPARE(prompter.last().text, u"至少要选中一个项目。"_s);
        dlg.rbBusiness->click();
        QCOMPARE(dlg.tickedTables(), (QStringList{u"BUSBILL"_s, u"BUSBILL_2"_s, u"STOCKINFO"_s}));
        prompter.yesNoAnswers << true;
        dlg.btnClearClick();
        QCOMPARE(prompter.shown.last().text, u"是否真的要执行此操作，数据将不能再恢复，继续吗？"_s);
        QCOMPARE(counts(), u"0,0,0,1,1,1"_s);
        QCOMPARE(dlg.statusOf(u"BUSBILL_2"_s), u"已清除"_s);
        QCOMPARE(dlg.statusOf(u"ZlSpInfo"_s), QString());
        QCOMPARE(one(u"SELECT FIELD04 FROM TABLE_EX2"_s), u"执行了数据初始化清除操作：已清除 BUSBILL、BUSBILL_2、STOCKINFO"_s);
        dlg.setAdvanced(true);
        QCOMPARE(dlg.height(), 603);
        dlg.show();
        Shot(&dlg, u"frmInitSys"_s);
    }

    // One table that cannot be emptied: nothing is emptied, and every ticked row says so.
    void clearIsAllOrNothing()
    {
        ScriptedPrompter prompter;
        someData();
        exec(u"CREATE TABLE T_HOLD (C VARCHAR(1000) REFERENCES ZLSPINFO (SPCODE))"_s);
        exec(u"INSERT INTO T_HOLD VALUES ('S1')"_s);
        TfrmInitSys dlg;
        dlg.rbAll->click();
        QCOMPARE(dlg.tickedTables().size(), 11);
        prompter.yesNoAnswers << true;
        dlg.btnClearClick();
        QVERIFY(prompter.last().text.startsWith(u"清除失败，没有清除任何数据："_s));
        QCOMPARE(counts(), u"1,1,1,1,1,1"_s);
        QCOMPARE(dlg.statusOf(u"BUSBILL"_s), u"已失败"_s);
        QVERIFY(one(u"SELECT FIELD04 FROM TABLE_EX2"_s).startsWith(u"执行了数据初始化清除操作，失败，没有清除任何表："_s));
    }

    void sqlTool()
    {
        ScriptedPrompter prompter;
        someData();
        TfrmSQL dlg;
        dlg.btnRunClick();
        QCOMPARE(prompter.last().text, u"SQL命令不能为空。"_s);
        dlg.rbQuery->setChecked(true);
        dlg.mmSQL->setPlainText(u"\n  SELECT SPCODE, SPNAME FROM ZLSPINFO  \n"_s);
        dlg.btnRunClick();
        QCOMPARE(dlg.gdResult->model()->rowCount(), 1);
        dlg.show();
        Shot(&dlg, u"frmSQL"_s);
        dlg.mmSQL->setPlainText(u"SELECT NOPE FROM ZLSPINFO"_s);
        dlg.btnRunClick();
        QVERIFY(prompter.last().text.startsWith(u"查询失败："_s));
        // A statement that changes data, run as a query, changes nothing.
        dlg.mmSQL->setPlainText(u"DELETE FROM STOCKINFO"_s);
        dlg.btnRunClick();
        QCOMPARE(prompter.last().text, u"查询失败：该语句没有返回数据。"_s);
        QCOMPARE(one(u"SELECT COUNT(*) FROM STOCKINFO"_s), u"1"_s);

        // An update of several lines, a blank line inside its quoted text kept as data.
        dlg.rbUpdate->setChecked(true);
        dlg.mmSQL->setPlainText(u"UPDATE ZLSPINFO\nSET SPNOTE = '甲\n\n乙'\nWHERE SPCODE = 'S1'\n"_s);
        dlg.btnRunClick();   // 否: nothing runs
        QCOMPARE(prompter.last().text, u"将执行更新命令，数据更改后不能撤消，是否继续？"_s);
        QCOMPARE(one(u"SELECT COALESCE(SPNOTE, '-') FROM ZLSPINFO"_s), u"-"_s);
        prompter.yesNoAnswers << true;
        dlg.btnRunClick();
        QCOMPARE(prompter.last().text, u"更新成功。"_s);
        QCOMPARE(one(u"SELECT SPNOTE FROM ZLSPINFO"_s), u"甲\n\n乙"_s);
        // A statement that fails changes nothing.
        dlg.mmSQL->setPlainText(u"UPDATE ZLSPINFO SET SPNOTE = '丙' WHERE SPCODE = CAST('x' AS INTEGER)"_s);
        prompter.yesNoAnswers << true;
        dlg.btnRunClick();
        QVERIFY(prompter.last().text.startsWith(u"更新失败："_s));
        QCOMPARE(one(u"SELECT SPNOTE FROM ZLSPINFO"_s), u"甲\n\n乙"_s);
    }

    // Whatever a query's text does, nothing is written: autonomous transactions inside it
    // are read-only as well, and a statement without columns is not run at all.
    void queryNeverWrites_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        const QString readOnly = u"attempted update during read-only transaction"_s;
        QTest::newRow("autonomous update with rows")
            << u"EXECUTE BLOCK RETURNS (N INTEGER) AS BEGIN IN AUTONOMOUS TRANSACTION DO "
               "UPDATE ZLSPINFO SET SPNOTE = '改'; N = 1; SUSPEND; END"_s
            << readOnly;
        QTest::newRow("autonomous statement with rows")
            << u"EXECUTE BLOCK RETURNS (N INTEGER) AS BEGIN EXECUTE STATEMENT 'DELETE FROM STOCKINFO' "
               "WITH AUTONOMOUS TRANSACTION; N = 1; SUSPEND; END"_s
            << readOnly;
        QTest::newRow("autonomous delete without rows")
            << u"EXECUTE BLOCK AS BEGIN IN AUTONOMOUS TRANSACTION DO DELETE FROM STOCKINFO; END"_s
            << u"该语句没有返回数据。"_s;
        QTest::newRow("delete returning") << u"DELETE FROM STOCKINFO RETURNING SPCODE"_s << readOnly;
    }
    void queryNeverWrites()
    {
        QFETCH(QString, text);
        QFETCH(QString, error);
        someData();
        Dataset rows;
        try {
            Maintenance::RunQuery(rows, text);
            QFAIL("the query ran");
        } catch (const SqlError &e) {
            QVERIFY2(e.message().contains(error), qPrintable(e.message()));
        }
        QCOMPARE(one(u"SELECT COALESCE(SPNOTE, '-') FROM ZLSPINFO"_s), u"-"_s);
        QCOMPARE(one(u"SELECT COUNT(*) FROM STOCKINFO"_s), u"1"_s);
    }

    // The values of a query as the program keeps them: money exact, dates, text blobs,
    // booleans and NULL; columns named by their alias, a repeated name numbered.
    void queryValues()
    {
        Dataset rows;
        Maintenance::RunQuery(rows, u"SELECT CAST(12.3456 AS NUMERIC(15,4)) AS M, CAST(-0.01 AS NUMERIC(18,2)) AS C, "
                                    "DATE '2024-02-29' AS D, TIMESTAMP '2026-12-31 23:59:59' AS T, "
                                    "CAST('甲乙😀' AS BLOB SUB_TYPE TEXT) AS B, TRUE AS OK, NULL AS NN, 7 AS M, "
                                    "CAST('ab' AS CHAR(3)) AS CH FROM RDB$DATABASE"_s);
        QCOMPARE(rows.recordCount(), 1);
        QStringList names;
        for (int i = 0; i < rows.fieldCount(); ++i)
            names << rows.fieldDef(i).name;
        QCOMPARE(names, (QStringList{u"M"_s, u"C"_s, u"D"_s, u"T"_s, u"B"_s, u"OK"_s, u"NN"_s, u"M_2"_s, u"CH"_s}));
        QCOMPARE(rows.fieldByName(u"M"_s).asMoney(), Money::fromUnits(123456));
        QCOMPARE(rows.fieldByName(u"C"_s).asMoney(), Money::fromUnits(-100));
        QCOMPARE(rows.fieldByName(u"D"_s).value().toDate(), QDate(2024, 2, 29));
        QCOMPARE(rows.fieldByName(u"T"_s).value().toDateTime(), QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)));
        QCOMPARE(rows.fieldByName(u"B"_s).asString(), u"甲乙😀"_s);
        QCOMPARE(rows.fieldByName(u"OK"_s).value().toBool(), true);
        QVERIFY(rows.fieldByName(u"NN"_s).isNull());
        QCOMPARE(rows.fieldByName(u"M_2"_s).asInteger(), 7);
        QCOMPARE(rows.fieldByName(u"CH"_s).asString().trimmed(), u"ab"_s);
        // More columns than the first description holds.
        Maintenance::RunQuery(rows, u"SELECT * FROM RDB$FIELDS WHERE RDB$FIELD_NAME = 'RDB$RELATION_NAME'"_s);
        QVERIFY(rows.fieldCount() > 20);
        QCOMPARE(rows.recordCount(), 1);
        QCOMPARE(rows.fieldByName(u"RDB$FIELD_NAME"_s).asString().trimmed(), u"RDB$RELATION_NAME"_s);
        // A procedure without SUSPEND: its one row.
        exec(u"CREATE PROCEDURE P_TWO RETURNS (N INTEGER, T VARCHAR(10)) AS BEGIN N = 2; T = '二'; END"_s);
        Maintenance::RunQuery(rows, u"EXECUTE PROCEDURE P_TWO"_s);
        QCOMPARE(rows.recordCount(), 1);
        QCOMPARE(rows.fieldByName(u"N"_s).asInteger(), 2);
        QCOMPARE(rows.fieldByName(u"T"_s).asString(), u"二"_s);
    }
};

QTEST_MAIN(TestMaintenance)
#include "tst_maintenance.moc"
