// Live refresh: two workstations on a Firebird server of the test's own. Workstation A is this
// program with its windows open; workstation B is another attachment that saves, approves and
// deletes bills and adds products. A's windows follow without a key pressed.
#include "FirebirdServer.h"
#include "ModalDriver.h"
#include "ScriptedPrompter.h"
#include "TestAccountSet.h"
#include "core/base/IniFile.h"
#include "core/base/Money.h"
#include "core/bills/StockPosting.h"
#include "core/sql/SqlText.h"
#include "core/store/AppState.h"
#include "core/store/LiveEvents.h"
#include "core/store/SysSettings.h"
#include "core/store/UnitDm.h"
#include "ui/bills/Unit_BillList.h"
#include "ui/bills/Unit_StockBill.h"
#include "ui/pickers/Unit_SelectSp.h"
#include "ui/reports/Unit_ViewStock.h"
#include "ui/reports/ReportPage.h"
#include "ui/rights/Unit_UserManager.h"
#include "core/reports/BillReports.h"
#include "ui/widgets/DataGrid.h"
#include "ui/widgets/LiveRefresh.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QDateEdit>
#include <QLabel>
#include <QTreeWidget>
#include <QToolButton>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
QString cellOf(DataGrid *grid, const QString &field, const QVariantList &key, const QStringList &keyFields)
{
    Dataset *d = grid->dataset();
    for (int r = 0; d && r < d->recordCount(); ++r) {
        bool match = true;
        for (int k = 0; k < keyFields.size(); ++k)
            match = match && d->cell(r, d->fieldIndex(keyFields[k])).toString().trimmed() == key[k].toString();
        if (match)
            return d->displayText(r, d->fieldIndex(field));
    }
    return u"<none>"_s;
}
QString current(DataGrid *grid, const QString &field)
{
    Dataset *d = grid->dataset();
    return d && d->currentRow() >= 0 ? d->cell(d->currentRow(), d->fieldIndex(field)).toString().trimmed() : QString();
}
} // namespace

class TestLiveEvents : public QObject
{
    Q_OBJECT
    FirebirdServer m_server;
    std::unique_ptr<TestAccountSet> m_a;
    QSqlDatabase m_b;
    int m_bill = 0;

    // Workstation B saves a stock-in bill of today with one line (its own connection).
    QString saveBillOnB(const QString &product, const QString &qty)
    {
        const QString code = u"RK.B-%1"_s.arg(++m_bill, 5, 10, QChar(u'0'));
        SqlParams p;
        p.set(u"code"_s, code);
        p.set(u"d"_s, QDate::currentDate());
        p.set(u"sp"_s, product);
        p.set(u"q"_s, QVariant::fromValue(Money::parse(qty)));
        m_b.transaction();
        ExecSql(m_b, u"INSERT INTO BUSBILL (BILLCODE, DDATE, BILLTYPE, CKNAME, CUSCODE, CUSNAME, BILLMAN, SHTYPE, BILLQTY, "
                     u"BILLMONEY, YHMONEY, YSMONEY, GETEDMONEY, ISSH, ISOVER, ISPRINT, LASTDATE) VALUES (:code, :d, 'RK', "
                     u"'总仓', 'K1', '供货商', '张三', '采购入库', :q, :q, 0, :q, 0, FALSE, FALSE, FALSE, 'b')"_s, p);
        ExecSql(m_b, u"INSERT INTO BUSBILL_2 (BILLCODE, SH, SPCODE, SPNAME, SPPRICE, SPQTY, JK, JKPRICE, SPMONEY, SPINPRICE) "
                     u"VALUES (:code, 1, :sp, :sp, 1, :q, 1, 1, :q, 1)"_s, p);
        m_b.commit();
        return code;
    }
    void addProductOnB(const QString &code, const QString &name)
    {
        SqlParams p;
        p.set(u"c"_s, code);
        p.set(u"n"_s, name);
        m_b.transaction();
        ExecSql(m_b, u"INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPSTATE) VALUES (:c, :n, TRUE)"_s, p);
        m_b.commit();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_server.start(), qPrintable(m_server.error()));
        QVERIFY(m_server.addAccountSet(u"shop"_s));
    }

    void init()
    {
        m_a = std::make_unique<TestAccountSet>(u"shop"_s);
        IniFile ini(SysSettings::iniPath(m_a->appPath()));
        ini.writeString(u"SysSet"_s, u"DBType"_s, u"929"_s);
        ini.writeString(u"Servercfg"_s, u"ServerIP"_s, u"127.0.0.1"_s);
        ini.writeString(u"Servercfg"_s, u"ServerPort"_s, QString::number(m_server.port()));
        ini.writeString(u"Servercfg"_s, u"LoginNetName"_s, u"SYSDBA"_s);
        ini.writeString(u"Servercfg"_s, u"PWD"_s, SysSettings::encodePassword(m_server.password()));
        ini.sync();
        G().DBType = 929;
        G().ServerDir = m_server.dataDir();
        ScriptedPrompter prompter;
        QVERIFY2(m_a->connect(), qPrintable(prompter.shown.isEmpty() ? QString() : prompter.last().text));
        QVERIFY(Tdm::instance()->liveHub()->active());
        m_b = QSqlDatabase::addDatabase(u"QIBASE"_s, u"workstationB"_s);
        m_b.setHostName(u"127.0.0.1"_s);
        m_b.setPort(m_server.port());
        m_b.setDatabaseName(m_server.dataDir() + u"shop.FDB"_s);
        m_b.setUserName(u"SYSDBA"_s);
        m_b.setPassword(m_server.password());
        m_b.setConnectOptions(u"ISC_DPB_LC_CTYPE=UNICODE_FSS"_s);
        QVERIFY2(m_b.open(), qPrintable(m_b.lastError().text()));
        m_b.transaction();
        ExecSql(m_b, u"DELETE FROM BUSBILL_2"_s);
        ExecSql(m_b, u"DELETE FROM BUSBILL"_s);
        ExecSql(m_b, u"DELETE FROM STOCKINFO"_s);
        ExecSql(m_b, u"DELETE FROM ZLSPINFO"_s);
        ExecSql(m_b, u"UPDATE OR INSERT INTO ZLCKINFO (CKNAME, CKSTATE) VALUES ('总仓', TRUE) MATCHING (CKNAME)"_s);
        ExecSql(m_b, u"UPDATE OR INSERT INTO ZLCUSTOM (CUSCODE, CUSNAME, CUSSTATE) VALUES ('K1', '供货商', TRUE) MATCHING (CUSCODE)"_s);
        m_b.commit();
        addProductOnB(u"P1"_s, u"螺丝"_s);
        addProductOnB(u"P2"_s, u"螺母"_s);
        QTest::qWait(700);   // the set-up's own events pass
    }

    void cleanup()
    {
        m_b.close();
        m_b = QSqlDatabase();
        QSqlDatabase::removeDatabase(u"workstationB"_s);
        m_a.reset();
    }

    // The bill list, the stock view and a product picker follow B within a second, where the
    // clerk was; a burst of approvals comes as a few refreshes.
    void windowsFollowTheOtherWorkstation()
    {
        ScriptedPrompter prompter;
        const QString first = saveBillOnB(u"P1"_s, u"5"_s);
        const QString second = saveBillOnB(u"P2"_s, u"3"_s);
        QCOMPARE(StockPosting::Approve(m_b, first, u"B"_s), StockPosting::Result::Done);

        TfrmCKJH list;
        list.resize(1200, 600);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        list.RefreshRecord();
        QCOMPARE(list.DBGridMain->model()->rowCount(), 2);
        list.DBGridMain->dataset()->locate(u"BILLCODE"_s, second);
        QCOMPARE(current(list.DBGridMain, u"BILLCODE"_s), second);

        TfrmViewStock stock;
        stock.resize(1200, 600);
        stock.show();
        QVERIFY(QTest::qWaitForWindowExposed(&stock));
        QCOMPARE(cellOf(stock.DBGrid, u"SPQTY"_s, {u"总仓"_s, u"P1"_s}, {u"CKNAME"_s, u"SPCODE"_s}), u"5.00"_s);

        TfrmSelectSp picker;
        picker.prepare(u"RK"_s);
        picker.show();
        QCOMPARE(picker.gdGrid->model()->rowCount(), 2);

        // B saves a bill: A's list shows it within a second, the clerk's row stays current.
        QElapsedTimer t;
        t.start();
        const QString third = saveBillOnB(u"P1"_s, u"7"_s);
        QTRY_COMPARE_WITH_TIMEOUT(list.DBGridMain->model()->rowCount(), 3, 1000);
        qInfo("bill list followed in %lld ms", qlonglong(t.elapsed()));
        QCOMPARE(current(list.DBGridMain, u"BILLCODE"_s), second);

        // B approves it: the stock view shows the new quantity, the list the new state.
        t.start();
        QCOMPARE(StockPosting::Approve(m_b, third, u"B"_s), StockPosting::Result::Done);
        QTRY_COMPARE_WITH_TIMEOUT(cellOf(stock.DBGrid, u"SPQTY"_s, {u"总仓"_s, u"P1"_s}, {u"CKNAME"_s, u"SPCODE"_s}),
                                  u"12.00"_s, 1000);
        qInfo("stock view followed in %lld ms", qlonglong(t.elapsed()));
        QTRY_COMPARE_WITH_TIMEOUT(cellOf(list.DBGridMain, u"ISSH"_s, {third}, {u"BILLCODE"_s}), u"已审核"_s, 1000);

        // B deletes the unapproved one: it leaves A's list.
        m_b.transaction();
        SqlParams p;
        p.set(u"c"_s, second);
        ExecSql(m_b, u"DELETE FROM BUSBILL_2 WHERE BILLCODE = :c"_s, p);
        ExecSql(m_b, u"DELETE FROM BUSBILL WHERE BILLCODE = :c"_s, p);
        m_b.commit();
        QTRY_COMPARE_WITH_TIMEOUT(list.DBGridMain->model()->rowCount(), 2, 1000);

        // B adds a product: the open picker lists it.
        addProductOnB(u"P3"_s, u"垫片"_s);
        QTRY_COMPARE_WITH_TIMEOUT(picker.gdGrid->model()->rowCount(), 3, 1000);

        // 200 approvals in a row come as a few refreshes, not 200.
        QStringList codes;
        for (int i = 0; i < 200; ++i)
            codes << saveBillOnB(u"P2"_s, u"1"_s);
        QTRY_COMPARE_WITH_TIMEOUT(list.DBGridMain->model()->rowCount(), 202, 5000);
        QTest::qWait(700);
        const int before = list.live->refreshes();
        t.start();
        for (const QString &c : codes)
            QCOMPARE(StockPosting::Approve(m_b, c, u"B"_s), StockPosting::Result::Done);
        const qint64 burst = t.elapsed();
        QTRY_COMPARE_WITH_TIMEOUT(cellOf(stock.DBGrid, u"SPQTY"_s, {u"总仓"_s, u"P2"_s}, {u"CKNAME"_s, u"SPCODE"_s}),
                                  u"200.00"_s, 2000);
        QTest::qWait(700);
        const int refreshes = list.live->refreshes() - before;
        qInfo("200 approvals in %lld ms: %d refreshes of the list", qlonglong(burst), refreshes);
        QVERIFY2(refreshes >= 1 && refreshes <= burst / 500 + 3, qPrintable(QString::number(refreshes)));
        QVERIFY(prompter.shown.isEmpty());
    }

    // While the clerk types in the window, it is not refreshed under the hands; once the
    // typing stops it catches up, once.
    void typingHoldsTheRefreshBack()
    {
        ScriptedPrompter prompter;
        TfrmCKJH list;
        list.resize(1200, 600);
        list.show();
        list.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&list));
        list.RefreshRecord();
        const int rows = list.DBGridMain->model()->rowCount();
        list.edtKey->setFocus();
        QTest::keyClicks(list.edtKey, u"RK"_s);
        saveBillOnB(u"P1"_s, u"1"_s);
        // Keep typing for longer than the follower waits.
        for (int i = 0; i < 6; ++i) {
            QTest::qWait(300);
            QTest::keyClick(list.edtKey, Qt::Key_Period);
            QCOMPARE(list.DBGridMain->model()->rowCount(), rows);
        }
        QVERIFY(list.live->pending());
        QCOMPARE(list.edtKey->text(), u"RK......"_s);
        QTRY_COMPARE_WITH_TIMEOUT(list.DBGridMain->model()->rowCount(), rows + 1, 3000);
        QCOMPARE(list.edtKey->text(), u"RK......"_s);   // what was typed stays
        QVERIFY(!list.live->pending());
    }

    // An account set made by an older build gets its triggers once, when it is opened; opening
    // it again changes nothing.
    void olderSetIsUpgradedOnce()
    {
        m_a.reset();   // A leaves, B takes the triggers away as an older set never had them
        m_b.transaction();
        for (const QString &t : {u"BUSBILL"_s, u"BUSBILL_2"_s, u"STOCKINFO"_s, u"ZLSPINFO"_s, u"ZLCUSTOM"_s, u"ZLEMPLOYEE"_s,
                                 u"ZLCKINFO"_s, u"ZLSPCLASS"_s, u"ZLCUSTOMCLASS"_s, u"ZLEMPLOYEECLASS"_s, u"ZLTYPE"_s,
                                 u"ZLUSERINFO"_s, u"ZLUSERMODULE"_s, u"REPORTS"_s})
            ExecSql(m_b, u"DROP TRIGGER VN_EV_"_s + t);
        ExecSql(m_b, u"DROP TABLE VNSCHEMA"_s);
        m_b.commit();
        QVERIFY(!LiveEvents::HasTriggers(m_b));

        cleanup();
        init();   // A opens the set again
        QVERIFY(LiveEvents::HasTriggers(m_b));
        auto triggers = [this] {
            return SelectValue(m_b, u"SELECT COUNT(*) || '|' || MAX(RDB$TRIGGER_SOURCE) FROM RDB$TRIGGERS "
                                    u"WHERE RDB$TRIGGER_NAME STARTING 'VN_EV_'"_s).toString();
        };
        const QString after = triggers();
        QVERIFY(after.startsWith(u"14|"_s));
        const QString done = SelectValue(m_b, u"SELECT CAST(DONE AS VARCHAR(30)) FROM VNSCHEMA"_s).toString();
        // And the set works, with live refresh: a bill saved on B reaches A.
        TfrmCKJH list;
        list.show();
        list.RefreshRecord();
        const int rows = list.DBGridMain->model()->rowCount();
        saveBillOnB(u"P1"_s, u"2"_s);
        QTRY_COMPARE_WITH_TIMEOUT(list.DBGridMain->model()->rowCount(), rows + 1, 1000);

        cleanup();
        init();
        QCOMPARE(triggers(), after);
        QCOMPARE(SelectValue(m_b, u"SELECT CAST(DONE AS VARCHAR(30)) FROM VNSCHEMA"_s).toString(), done);
        QCOMPARE(SelectValue(m_b, u"SELECT COUNT(*) FROM VNSCHEMA"_s).toInt(), 1);
    }

    // An open bill editor says at once when another workstation changed, approved or deleted
    // its bill; its own saves and approvals are not taken for another's.
    void editorSaysTheBillChangedElsewhere()
    {
        ScriptedPrompter prompter;
        const QString code = saveBillOnB(u"P1"_s, u"4"_s);
        TfrmCKJHBill editor;
        QVERIFY(editor.prepareEdit(code));
        editor.resize(1000, 600);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        QTest::qWait(700);
        QVERIFY(!editor.lbElsewhere->isVisible());

        SqlParams p;
        p.set(u"c"_s, code);
        m_b.transaction();
        ExecSql(m_b, u"UPDATE BUSBILL SET BILLNOTE = 'B', LASTDATE = 'changed by B' WHERE BILLCODE = :c"_s, p);
        m_b.commit();
        QTRY_VERIFY_WITH_TIMEOUT(editor.lbElsewhere->isVisible(), 1000);
        QCOMPARE(editor.lbElsewhere->text(), u"该单据已被其他工作站修改，这里的内容不是最新的，保存将被拒绝。请关闭窗口后重新打开。"_s);
        Shot(&editor, u"editor-changed-elsewhere"_s);

        QCOMPARE(StockPosting::Approve(m_b, code, u"B"_s), StockPosting::Result::Done);
        QTRY_COMPARE_WITH_TIMEOUT(editor.lbElsewhere->text(), u"该单据已被其他工作站审核，不能再修改。请关闭窗口后重新打开查看。"_s, 1000);

        QCOMPARE(StockPosting::Unapprove(m_b, code, u"B"_s), StockPosting::Result::Done);
        m_b.transaction();
        ExecSql(m_b, u"DELETE FROM BUSBILL_2 WHERE BILLCODE = :c"_s, p);
        ExecSql(m_b, u"DELETE FROM BUSBILL WHERE BILLCODE = :c"_s, p);
        m_b.commit();
        QTRY_COMPARE_WITH_TIMEOUT(editor.lbElsewhere->text(), u"该单据已被其他工作站删除，不能再保存。请关闭窗口。"_s, 1000);

        // A bill this editor saves itself: no banner after its own commit.
        const QString mine = saveBillOnB(u"P2"_s, u"1"_s);
        TfrmCKJHBill own;
        QVERIFY(own.prepareEdit(mine));
        own.show();
        own.edtNote->setText(u"自己改的"_s);
        own.btnSave->click();
        QTest::qWait(800);
        SqlParams m;
        m.set(u"c"_s, mine);
        QCOMPARE(SelectValue(m_b, u"SELECT BILLNOTE FROM BUSBILL WHERE BILLCODE = :c"_s, m).toString(), u"自己改的"_s);
        QVERIFY(!own.lbElsewhere->isVisible());
    }

    // A report shown follows too, computed for the conditions it was made with.
    void reportFollows()
    {
        ScriptedPrompter prompter;
        QCOMPARE(StockPosting::Approve(m_b, saveBillOnB(u"P1"_s, u"2"_s), u"B"_s), StockPosting::Result::Done);
        TfrmReportPage page(Reports::InBillLines());
        page.resize(1200, 600);
        page.show();
        page.dDate1->setDate(QDate::currentDate().addDays(-1));
        page.dDate2->setDate(QDate::currentDate().addDays(1));
        page.RefreshRecord();
        const int rows = page.DBGrid->model()->rowCount();
        QVERIFY(rows >= 1);
        page.dDate1->setDate(QDate::currentDate().addDays(5));   // changed, not made: not used
        const QString code = saveBillOnB(u"P2"_s, u"3"_s);
        QCOMPARE(StockPosting::Approve(m_b, code, u"B"_s), StockPosting::Result::Done);
        QTRY_VERIFY_WITH_TIMEOUT(page.DBGrid->model()->rowCount() > rows, 1000);
        QVERIFY(prompter.shown.isEmpty());
    }

    // The operators page follows, but never throws away ticks waiting to be saved.
    void operatorsPageKeepsUnsavedTicks()
    {
        ScriptedPrompter prompter;
        TfrmUserManager page;
        page.resize(1000, 600);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const int rows = page.DBGrid->model()->rowCount();
        m_b.transaction();
        ExecSql(m_b, u"INSERT INTO ZLUSERINFO (USERNAME, USERPASSWORD, USESTATE, USERCODE) VALUES ('王五', '', 1, 'E09')"_s);
        ExecSql(m_b, u"INSERT INTO ZLUSERMODULE (USERCODE, MAINKEY, UPKEY, MODULEENNAME, MODULECHNAME, IFFORM, CANPOP) "
                     u"SELECT 'E09', MAINKEY, UPKEY, MODULEENNAME, MODULECHNAME, IFFORM, 1 FROM ZLFUNMODULE"_s);
        m_b.commit();
        QTRY_COMPARE_WITH_TIMEOUT(page.DBGrid->model()->rowCount(), rows + 1, 1000);

        // A tick changed here and not saved: B's next change waits for the clerk.
        QVERIFY(page.DBGrid->dataset()->locate(u"USERCODE"_s, u"E09"_s));
        page.DBGrid->setCurrentIndex(page.DBGrid->model()->index(page.DBGrid->dataset()->currentRow(), 1));
        QTRY_VERIFY(page.tvQX->topLevelItemCount() > 0);
        QTreeWidgetItem *item = page.tvQX->topLevelItem(0);
        item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        const Qt::CheckState ticked = item->checkState(0);
        m_b.transaction();
        ExecSql(m_b, u"INSERT INTO ZLUSERINFO (USERNAME, USERPASSWORD, USESTATE, USERCODE) VALUES ('赵六', '', 1, 'E10')"_s);
        m_b.commit();
        QTest::qWait(900);
        QCOMPARE(page.DBGrid->model()->rowCount(), rows + 1);
        QCOMPARE(page.tvQX->topLevelItem(0)->checkState(0), ticked);
    }

    // The change cursor of the product list: a change whose transaction was still open when
    // the list was loaded is read once it commits, and each change once.
    void productChangeCursorSeesLateCommits()
    {
        QSqlDatabase a = Tdm::instance()->fdCon();
        m_b.transaction();
        ExecSql(m_b, u"UPDATE ZLSPINFO SET SPNAME = '晚提交' WHERE SPCODE = 'P1'"_s);   // open on B
        a.transaction();
        ExecSql(a, u"UPDATE ZLSPINFO SET SPNAME = '先提交' WHERE SPCODE = 'P2'"_s);
        a.commit();
        LiveEvents::ProductChangeCursor cursor;
        LiveEvents::StartProductCursor(a, cursor);   // the list is loaded now
        QCOMPARE(LiveEvents::ProductsChangedSince(a, cursor), QStringList());
        m_b.commit();
        QCOMPARE(LiveEvents::ProductsChangedSince(a, cursor), QStringList{u"P1"_s});
        QCOMPARE(LiveEvents::ProductsChangedSince(a, cursor), QStringList());
        a.transaction();
        ExecSql(a, u"UPDATE ZLSPINFO SET SPNAME = 'x' WHERE SPCODE = 'P2'"_s);
        ExecSql(a, u"UPDATE ZLSPINFO SET SPNAME = 'y' WHERE SPCODE = 'P2'"_s);
        a.commit();
        QCOMPARE(LiveEvents::ProductsChangedSince(a, cursor), QStringList{u"P2"_s});
        // More changes than the limit: the caller reads everything.
        QCOMPARE(LiveEvents::ProductsChangedSince(a, cursor, 0), QStringList());
        a.transaction();
        ExecSql(a, u"UPDATE ZLSPINFO SET SPNAME = 'z' WHERE SPCODE = 'P2'"_s);
        a.commit();
        QVERIFY(!LiveEvents::ProductsChangedSince(a, cursor, 0));
    }

    // The setting turns it off at once, and on again.
    void offSwitch()
    {
        G().LiveRefresh = 0;
        Tdm::instance()->applyLiveRefreshSetting();
        QVERIFY(!Tdm::instance()->liveHub()->active());
        TfrmCKJH list;
        list.show();
        list.RefreshRecord();
        const int rows = list.DBGridMain->model()->rowCount();
        saveBillOnB(u"P1"_s, u"1"_s);
        QTest::qWait(800);
        QCOMPARE(list.DBGridMain->model()->rowCount(), rows);
        G().LiveRefresh = 1;
        Tdm::instance()->applyLiveRefreshSetting();
        QVERIFY(Tdm::instance()->liveHub()->active());
        saveBillOnB(u"P1"_s, u"1"_s);
        QTRY_COMPARE_WITH_TIMEOUT(list.DBGridMain->model()->rowCount(), rows + 2, 1000);
    }

    // Last: the server goes away under workstation A. It is said once, and A works on.
    void lostServerIsSaidOnce()
    {
        ScriptedPrompter prompter;
        TfrmCKJH list;
        list.show();
        list.RefreshRecord();
        m_server.stop();
        QTRY_VERIFY_WITH_TIMEOUT(!prompter.shown.isEmpty(), 10000);
        QTest::qWait(1000);
        QCOMPARE(prompter.shown.size(), 1);
        QCOMPARE(prompter.last().text, u"与数据库服务器的连接已断开，其他工作站的修改不再即时显示。"_s);
        QCOMPARE(prompter.last().title, u"系统警告"_s);
        QVERIFY(!Tdm::instance()->liveHub()->active());
    }
};

QTEST_MAIN(TestLiveEvents)
#include "tst_liveevents.moc"
