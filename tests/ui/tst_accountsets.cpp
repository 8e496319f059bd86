/*
 * Drives the account-set manager, its dialogs and the server settings windows against a temporary
 * runtime folder. Questions and messages go through a scripted prompter, so a test queues its
 * answers first, runs the operation, and then compares the last message, the list rows, the files
 * in data/ and the global state. Real modal dialogs are handled by a callback armed before the
 * click that opens them.
 */
#include "ModalDriver.h"
#include "ScriptedPrompter.h"
#include "TestAccountSet.h"
#include "ui/widgets/DataGrid.h"
#include "core/base/IniFile.h"
#include "core/sql/SqlText.h"
#include "core/store/AccountSets.h"
#include "core/bills/StockPosting.h"
#include "core/sql/SqlError.h"
#include "core/store/AppState.h"
#include "core/store/SysSettings.h"
#include "ui/shell/Unit_NetConfig.h"
#include "ui/shell/Unit_SelectDB.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QElapsedTimer>
#include <QtTest>

using namespace Qt::StringLiterals;

// QtTest runs init() before and cleanup() after each test slot, so a slot starts with a new
// folder, an empty list of account sets and a reset G().
class TestAccountSets : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestAccountSet> m_set;

    // Gives each listed set as "name|password|date", for example "shop1|326|" and the day. The
    // loop moves the dataset's cursor, so a caller that needs a particular row afterwards has to
    // locate it.
    QStringList listRows(AccountSets &sets)
    {
        QStringList rows;
        Dataset &q = *sets.fdQuery;
        for (q.first(); !q.eof(); q.next())
            rows << q.fieldByName(u"DBNAME"_s).asString() + u'|' + q.fieldByName(u"DBPWD"_s).asString() + u'|'
                        + q.fieldByName(u"DBDATE"_s).asString();
        return rows;
    }

private Q_SLOTS:
    void init()
    {
        // The fixture's own database is data/base.FDB. It is a file without an entry in the list,
        // which is why the manager still starts empty.
        m_set = std::make_unique<TestAccountSet>(u"base"_s);
    }
    void cleanup() { m_set.reset(); }

    void createEnterAndReject()
    {
        // Declared before the manager so that it is installed first and removed last.
        ScriptedPrompter prompter;
        AccountSets sets;
        QVERIFY(sets.open());
        QVERIFY(sets.fdQuery->isEmpty());
        QVERIFY(!sets.enter());
        QCOMPARE(prompter.last().text, u"当前没有账套信息，不能进入系统。"_s);

        // The blanks around name and note are there to be trimmed: the row and the file below are
        // plain "shop1".
        QVERIFY(sets.addAccountSet(u" shop1 "_s, u"  第一家门店 "_s));
        QCOMPARE(prompter.last().text, u"建立账套成功。"_s);
        QCOMPARE(listRows(sets), QStringList{u"shop1|326|"_s + QDate::currentDate().toString(u"yyyy-MM-dd"_s)});
        QVERIFY(QFile::exists(m_set->appPath() + u"data/shop1.FDB"_s));
        QCOMPARE(sets.fdQuery->fieldByName(u"DBNOTE"_s).asString(), u"第一家门店"_s);

        // Again: refused, nothing copied.
        QVERIFY(!sets.addAccountSet(u"shop1"_s, QString()));
        QCOMPARE(prompter.last().text, u"该账套文件已存在，请重新输入。"_s);
        // The built-in name is refused with its extension typed as well.
        QVERIFY(!sets.addAccountSet(u"vnSale.FDB"_s, QString()));
        QCOMPARE(prompter.last().text, u"该名称为系统内置账套，不能使用这个名称，请重新输入。"_s);
        // Besides path characters: characters that show nothing or turn the text around, so
        // that two names looking alike could not name different files.
        const QStringList badNames = {u"  "_s, u"../shop2"_s, u"a/b"_s, u"c:\\x"_s, u"a\tb"_s,
                                 u"shop\u200B1"_s, u"shop\u200F"_s, u"\u202Eshop"_s, u"sh\u202Aop"_s,
                                 u"\u2066shop\u2069"_s, u"\uFEFFshop"_s, u"shop\u200D1"_s};
        for (const QString &bad : badNames) {
            QVERIFY(!sets.addAccountSet(bad, QString()));
            QCOMPARE(prompter.last().text, u"请输入账套名称，请使用数字或字母。"_s);
            QCOMPARE(prompter.last().title, u"系统警告"_s);
        }
        // A name longer than a file name can be says so (83 Han characters are the most).
        QVERIFY(!sets.addAccountSet(QString(84, QChar(u'店')), QString()));
        // The limit is counted in UTF-8 bytes, with 255 for a file name and 4 of them taken by
        // ".FDB". 84 Han characters need 252 + 4 = 256 and are one byte too many; 83 need 249 + 4
        // = 253 and fit, as do 251 letters with 251 + 4 = 255.
        QCOMPARE(prompter.last().text, u"账套名称太长，请使用较短的名称（最多83个汉字或251个字母）。"_s);
        QVERIFY(sets.addAccountSet(QString(83, QChar(u'店')), QString()));
        // Two rows after all the refusals above: a refused name must leave no entry behind.
        QCOMPARE(sets.fdQuery->recordCount(), 2);
        QCOMPARE(QDir(m_set->appPath() + u"data"_s).entryList({u"*.FDB"_s}).size(), 5);   // base, list, template, shop1, 店…
        // Puts the cursor back on shop1, since enter() takes the current row and another set was
        // added since.
        sets.fdQuery->locate(u"DBNAME"_s, u"shop1"_s);

        QVERIFY(sets.enter());
        // Entering shows in the global state: the chosen name replaces "base", and the server
        // folder is empty for a local set.
        QCOMPARE(G().DBName, u"shop1"_s);
        QCOMPARE(G().ServerDir, QString());
        QVERIFY(sets.CanLogin);
    }

    // The demo set: made by the program's own operations, whole or not at all.
    void demoAccountSet()
    {
        ScriptedPrompter prompter;
        {
            // On the first start the list is empty and the demo set is the first thing offered.
            TfrmSelectDB dlg;
            QVERIFY(dlg.prepare());
            dlg.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dlg));
            dlg.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&dlg));
            QVERIFY(dlg.btnDemo->isVisible());
            QCOMPARE(dlg.btnDemo->text(), u"建立演示账套"_s);
            // The demo button holds the focus on an empty list, so a new user can press a key to
            // start.
            QCOMPARE(dlg.focusWidget(), dlg.btnDemo);
            Shot(&dlg, u"selectdb-first-start"_s);
        }
        const QString data = m_set->appPath() + u"data/"_s;
        // Taken before the failing attempt, so that a leftover of any name in data/ would show in
        // the comparison.
        const QStringList filesBefore = QDir(data).entryList(QDir::Files);

        // A failure half-way (an approval refused) leaves neither a file nor a row.
        StockPosting::SetLineHookForTests([](int) { throw SqlError(u"磁盘已满"_s); });
        {
            // The hook throws while a bill's lines are being posted, which is after the new
            // database was made and partly filled. The failure therefore has something to undo.
            AccountSets sets;
            QVERIFY(sets.open());
            QVERIFY(!sets.addDemoAccountSet());
            QCOMPARE(prompter.last().text, u"建立演示账套失败。磁盘已满"_s);
            QCOMPARE(prompter.last().title, u"错误提示"_s);
            // Reads the list again from its database, so the check sees what was stored and not
            // just what the dataset holds.
            sets.LoadMultiDB();
            QVERIFY(sets.fdQuery->isEmpty());
        }
        // The hook is global and outlives the manager above; it has to be cleared before the
        // creation below can succeed.
        StockPosting::SetLineHookForTests({});
        QCOMPARE(QDir(data).entryList(QDir::Files), filesBefore);
        // Building the demo set must not leave G() pointing at the half-made database.
        QCOMPARE(G().DBName, u"base"_s);   // the manager's state is as it was

        {
            TfrmSelectDB dlg;
            QVERIFY(dlg.prepare());
            dlg.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dlg));
            QElapsedTimer made;
            made.start();
            dlg.btnDemo->click();
            // The time is logged for information and decides nothing.
            qInfo("demo account set made in %lld ms", qlonglong(made.elapsed()));
            QCOMPARE(prompter.last().text, u"演示账套建立成功。选中它后按【登陆当前账套】进入。"_s);
            QVERIFY(!dlg.btnDemo->isVisible());
            QVERIFY(dlg.DBGrid->hasFocus());
            QCOMPARE(dlg.sets()->fdQuery->fieldByName(u"DBNAME"_s).asString(), u"演示账套"_s);
            QCOMPARE(dlg.sets()->fdQuery->recordCount(), 1);
            // The listing is sorted by name and Han characters come after Latin letters, so the
            // new file is expected at the end.
            QCOMPARE(QDir(data).entryList(QDir::Files), QStringList(filesBefore) << u"演示账套.FDB"_s);
            // The second attempt is refused with a hint to pick the existing set, and the list
            // stays usable for the key press that follows.
            QVERIFY(!dlg.sets()->addDemoAccountSet());
            QCOMPARE(prompter.last().text, u"演示账套已经存在，请在列表中选择它后登陆。"_s);
            // Return goes to the grid, which took the focus after the creation, and enters the row
            // the cursor was left on.
            QTest::keyClick(dlg.DBGrid, Qt::Key_Return);
            QVERIFY(dlg.CanLogin());
        }
        QCOMPARE(G().DBName, u"演示账套"_s);

        // Opens the new file over a connection of its own, so the checks read what was committed
        // to the database.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QIBASE"_s, u"demo"_s);
        db.setDatabaseName(data + u"演示账套.FDB"_s);
        db.setUserName(u"SYSDBA"_s);
        db.setConnectOptions(u"ISC_DPB_LC_CTYPE=UNICODE_FSS"_s);
        QVERIFY(db.open());
        // Returns one value as text; queries that check several figures join them with '|' to
        // compare them in one step.
        auto one = [&db](const QString &sql) { return SelectValue(db, sql).toString(); };
        // 200 products with 200 different barcodes in 5 classes, and for each of the 200 a code of
        // initials longer than one character.
        QCOMPARE(one(u"SELECT COUNT(*) || '|' || COUNT(DISTINCT SPSN) || '|' || COUNT(DISTINCT CLASSID) || '|' "
                     u"|| SUM(IIF(CHAR_LENGTH(IMCODE) > 1, 1, 0)) FROM ZLSPINFO"_s),
                 u"200|200|5|200"_s);
        // The first product as written by hand: the EAN-13 check digit, the pinyin initials,
        // the cost and the price with its 35 % margin.
        QCOMPARE(one(u"SELECT SPNAME || '|' || SPKG || '|' || SPDW || '|' || SPSN || '|' || IMCODE || '|' "
                     u"|| CAST(SPINPRICE AS VARCHAR(30)) || '|' || CAST(SPOUTPRICE AS VARCHAR(30)) "
                     u"FROM ZLSPINFO WHERE SPCODE = 'S00001'"_s),
                 u"清泉矿泉水|350ml|瓶|6923450000014|QQKQS|0.8000|1.0800"_s);
        // A second product with the same margin: 4.00 × 1.35 = 5.40.
        QCOMPARE(one(u"SELECT CAST(SPINPRICE AS VARCHAR(30)) || '|' || CAST(SPOUTPRICE AS VARCHAR(30)) "
                     u"FROM ZLSPINFO WHERE SPCODE = 'S00005'"_s),
                 u"4.0000|5.4000"_s);
        // The simple lists hold each entry once (the template has some of them already).
        QCOMPARE(one(u"SELECT COUNT(*) FROM (SELECT TYPE, TYPENAME FROM ZLTYPE GROUP BY 1, 2 HAVING COUNT(*) > 1)"_s), u"0"_s);
        // The inner query is ordered by ID so that LIST joins the names in the order they were
        // entered.
        QCOMPARE(one(u"SELECT LIST(TYPENAME, ',') FROM (SELECT TYPENAME FROM ZLTYPE WHERE TYPE = 11 ORDER BY ID)"_s),
                 u"销售出库,领用出库,调拨出库"_s);
        // RDB$DATABASE has exactly one row, so the three subqueries come back as a single value.
        QCOMPARE(one(u"SELECT (SELECT COUNT(*) FROM ZLCUSTOM) || '|' || (SELECT COUNT(*) FROM ZLEMPLOYEE) || '|' "
                     u"|| (SELECT LIST(CKNAME, ',') FROM (SELECT CKNAME FROM ZLCKINFO ORDER BY CKNAME DESC)) "
                     u"FROM RDB$DATABASE"_s),
                 u"11|4|门市仓,总仓"_s);
        // Two months of bills, both kinds, approved and waiting; the last week waits.
        const QDate today = QDate::currentDate();
        // Counting both ends, today minus 59 up to today is 60 days. The dates are relative to the
        // day of the run, so nothing here goes stale.
        QCOMPARE(one(u"SELECT MIN(DDATE) || '|' || MAX(DDATE) FROM BUSBILL"_s),
                 today.addDays(-59).toString(u"yyyy-MM-dd"_s) + u'|' + today.toString(u"yyyy-MM-dd"_s));
        // The sign tells approved (+) from waiting (-); all four pairs must occur.
        QCOMPARE(one(u"SELECT LIST(DISTINCT BILLTYPE || IIF(ISSH, '+', '-'), ',') FROM BUSBILL"_s), u"CK+,CK-,RK+,RK-"_s);
        // Today minus 6 starts a span of seven days including today. The date is pasted in as a
        // quoted literal because one() takes no parameters.
        QCOMPARE(one(u"SELECT COUNT(*) FROM BUSBILL WHERE ISSH IS TRUE AND DDATE >= :d"_s.replace(
                         u":d"_s, u"'"_s + today.addDays(-6).toString(u"yyyy-MM-dd"_s) + u"'"_s)),
                 u"0"_s);
        QVERIFY(one(u"SELECT COUNT(*) FROM BUSBILL WHERE BILLTYPE = 'CK'"_s).toInt() >= 60);
        // Receivables and payables are open on some bills, and the totals are the lines'.
        QVERIFY(one(u"SELECT COUNT(*) FROM BUSBILL WHERE GETEDMONEY < YSMONEY"_s).toInt() > 0);
        // Counts the bills that break a rule, so 0 is the good result: the bill's amount is the
        // sum of its lines, and the amount due is that less YHMONEY.
        QCOMPARE(one(u"SELECT COUNT(*) FROM BUSBILL B WHERE BILLMONEY <> (SELECT SUM(SPMONEY) FROM BUSBILL_2 L "
                     u"WHERE L.BILLCODE = B.BILLCODE) OR YSMONEY <> BILLMONEY - YHMONEY"_s),
                 u"0"_s);
        // The stock is what the approved bills posted, and never below zero.
        QCOMPARE(one(u"SELECT COUNT(*) FROM STOCKINFO S WHERE S.SPQTY < 0 OR S.SPQTY <> (SELECT "
                     u"COALESCE(SUM(IIF(B.BILLTYPE = 'RK', L.SPQTY, -L.SPQTY)), 0) FROM BUSBILL B JOIN BUSBILL_2 L "
                     u"ON L.BILLCODE = B.BILLCODE WHERE B.ISSH IS TRUE AND B.CKNAME = S.CKNAME AND L.SPCODE = S.SPCODE)"_s),
                 u"0"_s);
        // Makes sure there is real stock to judge; the count above would also be 0 on an empty
        // table.
        QVERIFY(one(u"SELECT COUNT(*) FROM STOCKINFO WHERE SPQTY > 0"_s).toInt() > 100);
        db.close();
        // The handle has to let go of the connection before removeDatabase(), or Qt warns that it
        // is still in use.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(u"demo"_s);
    }

    void deleteNeedsThePassword()
    {
        ScriptedPrompter prompter;
        AccountSets sets;
        QVERIFY(sets.open());
        QVERIFY(sets.addAccountSet(u"shop1"_s, QString()));
        const QString file = m_set->appPath() + u"data/shop1.FDB"_s;

        // Answers are queued before the call, because deleteCurrent() asks and gets its replies
        // without returning in between.
        prompter.yesNoAnswers << true;
        prompter.inputAnswers << u"999"_s;
        sets.deleteCurrent();
        // Three entries are expected, counted from the end: the question, the password input and
        // the refusal.
        QCOMPARE(prompter.shown[prompter.shown.size() - 3].text, u"是否真的要删除当前选中的账套文件：[ shop1 ]"_s);
        QCOMPARE(prompter.shown[prompter.shown.size() - 2].title, u"账套密码"_s);
        QVERIFY(prompter.shown[prompter.shown.size() - 2].text.startsWith(u"输入账套密码:"_s));
        QCOMPARE(prompter.last().text, u"您提供的账套密码不正确，不能删除。"_s);
        QVERIFY(QFile::exists(file));
        QCOMPARE(sets.fdQuery->recordCount(), 1);

        prompter.yesNoAnswers << false;   // "否" stops before the password
        const int before = int(prompter.shown.size());
        sets.deleteCurrent();
        // One new entry, the question itself, shows that neither the password was asked for nor a
        // message given.
        QCOMPARE(int(prompter.shown.size()), before + 1);

        prompter.yesNoAnswers << true;
        // The blanks around the password are trimmed before it is compared.
        prompter.inputAnswers << u" 326 "_s;
        sets.deleteCurrent();
        QVERIFY(!QFile::exists(file));
        QVERIFY(sets.fdQuery->isEmpty());
        // Loading the list again proves that the row is gone from the list database as well.
        sets.LoadMultiDB();
        QVERIFY(sets.fdQuery->isEmpty());
    }

    void changeProtectionPassword()
    {
        ScriptedPrompter prompter;
        AccountSets sets;
        QVERIFY(sets.open());
        QVERIFY(sets.addAccountSet(u"shop1"_s, QString()));
        // The answers are taken in this order: old password, new password, new password repeated.
        // Here the old one is right and the two new ones differ.
        prompter.inputAnswers << u"326"_s << u"abc"_s << u"abd"_s;
        sets.changePassword();
        QCOMPARE(prompter.last().text, u"两次输入的新密码不一样，请重新输入。"_s);
        // Now the new ones agree and the old one is wrong. All three answers must be used up in
        // this round, since a leftover would be taken as the old password in the next.
        prompter.inputAnswers << u"111"_s << u"abc"_s << u"abc"_s;
        sets.changePassword();
        QCOMPARE(prompter.last().text, u"输入的账套旧密码不正确，请重试。"_s);
        // An empty QString is an entered, empty text, unlike std::nullopt, which stands for
        // cancel.
        prompter.inputAnswers << u"326"_s << QString() << QString();   // an empty new password is accepted
        sets.changePassword();
        QCOMPARE(prompter.last().text, u"该账套的新密码修改成功，请记住新密码。"_s);
        sets.LoadMultiDB();
        // The middle part of "name|password|date" is the password, now stored as empty.
        QCOMPARE(listRows(sets).first().section(u'|', 1, 1), QString());
        // Missing file.
        QFile::remove(m_set->appPath() + u"data/shop1.FDB"_s);
        // No answers are queued: the missing file is reported without a password having to be
        // typed.
        sets.changePassword();
        QCOMPARE(prompter.last().text, u"当前选中的账套文件不存在。"_s);
        QCOMPARE(prompter.last().kind, u"error"_s);
    }

    void unknownModeEndsTheProgram()
    {
        ScriptedPrompter prompter;
        // Replaces the mode the fixture set; the fixture of the next test resets it. prepare()
        // must return false so that the caller does not go on with the window.
        G().DBType = 100;
        TfrmSelectDB dlg;
        QVERIFY(!dlg.prepare());
        QCOMPARE(prompter.last().text, u"没有该软件连接类型"_s);
        QCOMPARE(prompter.last().title, u"系统警告"_s);
    }

    void managerWindow()
    {
        ScriptedPrompter prompter;
        {
            // This manager is closed before the window opens its own on the same list.
            AccountSets sets;
            QVERIFY(sets.open());
            QVERIFY(sets.addAccountSet(u"门店一"_s, u"总店"_s));
            QVERIFY(sets.addAccountSet(u"门店二"_s, u"分店"_s));
        }
        TfrmSelectDB dlg;
        QVERIFY(dlg.prepare());
        QCOMPARE(dlg.windowTitle(), u"账套文件管理"_s);
        QVERIFY(dlg.btnNew->isVisibleTo(&dlg));
        QCOMPARE(dlg.DBGrid->columnCount(), 5);
        // The first two columns exist in the grid but are hidden, so the visible ones start at
        // index 2.
        QVERIFY(!dlg.DBGrid->columnVisible(0));
        QVERIFY(!dlg.DBGrid->columnVisible(1));
        QCOMPARE(dlg.DBGrid->columnTitle(2), u"账套名称"_s);
        QCOMPARE(dlg.DBGrid->columnWidth(4), 230);
        QCOMPARE(dlg.btnDel->toolTip(), u"删除表格中选中的账套数据，注：删除后不可恢复，即整个账套里的数据都没有了！"_s);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        Shot(&dlg, u"selectdb"_s);
        // Chooses the second row, so that entering 门店二 below proves the selection counts and not
        // just the first entry.
        dlg.DBGrid->setCurrentIndex(dlg.DBGrid->datasetModel()->index(1, 3));
        QTest::keyClick(&dlg, Qt::Key_Return);   // the default button enters
        QVERIFY(dlg.CanLogin());
        QCOMPARE(G().DBName, u"门店二"_s);

        // The new-account-set dialog stays open on a refusal and closes after a creation.
        TfrmSelectDB again;
        QVERIFY(again.prepare());
        // Has to be armed before the click, which does not return until the dialog is closed.
        WhenModal([](QWidget *w) {
            auto *add = qobject_cast<TfrmAddDB *>(w);
            QVERIFY(add);
            Shot(add, u"adddb"_s);
            add->edtName->setText(u"门店一"_s);
            add->btnOK->click();
            // The name is already taken, so the dialog must stay open and let the user correct it.
            QVERIFY(add->isVisible());
            add->edtName->setText(u"门店三"_s);
            add->mmNote->setPlainText(u"新开"_s);
            add->btnOK->click();
        });
        again.btnNew->click();
        // Two sets from the start and one from the dialog; the refused attempt added none.
        QCOMPARE(again.sets()->fdQuery->recordCount(), 3);
    }

    void serverModesHideTheFileButtons()
    {
        ScriptedPrompter prompter;
        G().DBType = 929;
        {
            // The block ends the IniFile's life before the window is created, so the settings are
            // in place when it looks for a server.
            IniFile ini(SysSettings::iniPath(G().AppPath));
            ini.writeString(u"Servercfg"_s, u"ServerIP"_s, u"127.0.0.1"_s);
        }
        TfrmSelectDB dlg;
        dlg.sets()->servicePort = 1;   // nothing listens there
        // The failed connection brings up the server settings window. Rejecting it gives up, and
        // prepare() then returns false.
        WhenModal([](QWidget *w) {
            QVERIFY(qobject_cast<TfrmNetConfig *>(w));
            static_cast<QDialog *>(w)->reject();
        });
        QVERIFY(!dlg.prepare());
        // The window was not shown, so isVisible() would be false for each button; isVisibleTo()
        // tells which ones were hidden on purpose.
        QVERIFY(!dlg.btnNew->isVisibleTo(&dlg));
        QVERIFY(!dlg.btnDel->isVisibleTo(&dlg));
        QVERIFY(!dlg.btnMod->isVisibleTo(&dlg));
        QVERIFY(dlg.btnIn->isVisibleTo(&dlg));
        QCOMPARE(prompter.last().title, u"系统警告"_s);
    }

    // The built-in defaults are known before any window runs, and the file's overrides are read
    // by the start-up before the account-set manager: no empty protection password, no lost
    // server password.
    void defaultPasswordsFromTheFirstMoment()
    {
        ScriptedPrompter prompter;
        // Checks a bare AppState, without the fixture or an ini file, so the values can come from
        // nowhere but the initializers.
        QCOMPARE(AppState{}.DefaultAccountSetPassword, u"326"_s);
        QCOMPARE(AppState{}.DefaultServerPassword, u"929"_s);
        AccountSets sets;
        QVERIFY(sets.open());
        QVERIFY(sets.addAccountSet(u"shop1"_s, QString()));
        QCOMPARE(listRows(sets).value(0).section(u'|', 1, 1), u"326"_s);
        prompter.yesNoAnswers << true;
        // Wrapped explicitly to queue an entered empty text; a cancelled input would be
        // std::nullopt and would not test the comparison.
        prompter.inputAnswers << std::optional<QString>(QString());
        sets.deleteCurrent();   // an empty password deletes nothing
        QCOMPARE(prompter.last().text, u"您提供的账套密码不正确，不能删除。"_s);
        QVERIFY(prompter.shown[prompter.shown.size() - 2].text.endsWith(u"(默认密码为326)"_s));
        QVERIFY(QFile::exists(m_set->appPath() + u"data/shop1.FDB"_s));

        IniFile(SysSettings::iniPath(G().AppPath)).writeString(u"SysSet"_s, u"DefaultDBPwd"_s, u"777"_s);
        // The file now overrides one of the two passwords. The other has no entry and must keep
        // its built-in value.
        SysSettings::readDefaultPasswords(SysSettings::iniPath(G().AppPath), G());
        QCOMPARE(G().DefaultAccountSetPassword, u"777"_s);
        QCOMPARE(G().DefaultServerPassword, u"929"_s);

        // The server window shows the default when the file has no password and keeps it on saving.
        TfrmNetConfig dlg;
        dlg.show();
        QCOMPARE(dlg.edtPwd->text(), u"929"_s);
        QVERIFY(dlg.save());
        // The password is stored encoded, so it is decoded before the comparison.
        QCOMPARE(SysSettings::decodePassword(
                     IniFile(SysSettings::iniPath(G().AppPath)).readString(u"Servercfg"_s, u"PWD"_s)),
                 u"929"_s);
    }

    void netConfigWindow()
    {
        ScriptedPrompter prompter;
        TfrmNetConfig dlg;
        dlg.show();
        // 285 is the folded height and 446 the unfolded one; the button switches between them and
        // shows or hides the three fields along with it.
        QCOMPARE(dlg.height(), 285);
        QCOMPARE(dlg.edtPort->text(), u"9296"_s);   // the settings window proposes 9296
        QCOMPARE(dlg.edtName->text(), u"SYSDBA"_s);
        QCOMPARE(dlg.edtIP->text(), u"127.0.0.1"_s);
        QCOMPARE(dlg.edtPwd->echoMode(), QLineEdit::Password);
        for (QLineEdit *e : {dlg.edtPort, dlg.edtName, dlg.edtPwd})
            QVERIFY(!e->isVisible());   // out of sight until "更多"
        dlg.btnMore->click();
        QCOMPARE(dlg.height(), 446);
        for (QLineEdit *e : {dlg.edtPort, dlg.edtName, dlg.edtPwd})
            QVERIFY(e->isVisible());
        Shot(&dlg, u"netconfig"_s);
        dlg.btnMore->click();
        QCOMPARE(dlg.height(), 285);

        dlg.edtPort->clear();
        // Typed key by key, because setText() would not be held back by an input filter: of
        // "9a2b9c1" the digits 9, 2, 9, 1 remain.
        QTest::keyClicks(dlg.edtPort, u"9a2b9c1"_s);
        QCOMPARE(dlg.edtPort->text(), u"9291"_s);   // digits only
        // Blanks count as empty. Each refusal below is caused by one field, with the others valid,
        // so the message can be tied to it.
        dlg.edtIP->setText(u"  "_s);
        QVERIFY(!dlg.save());
        QCOMPARE(prompter.last().text, u"服务器名或IP地址不能为空。"_s);
        dlg.edtIP->setText(u" 192.168.1.5 "_s);
        dlg.edtName->clear();
        QVERIFY(!dlg.save());
        QCOMPARE(prompter.last().text, u"数据库用户名不能为空。默认为：SYSDBA"_s);
        dlg.edtName->setText(u"SYSDBA"_s);
        // Mixes Han characters, digits and outer blanks to show both the trimming and the encoding
        // in the stored value.
        dlg.edtPwd->setText(u" 密码123 "_s);
        QVERIFY(dlg.save());
        QCOMPARE(prompter.last().text, u"服务器配置信息保存成功，请重新启动本软件。"_s);
        const IniFile ini(SysSettings::iniPath(G().AppPath));
        QCOMPARE(ini.readString(u"Servercfg"_s, u"ServerIP"_s), u"192.168.1.5"_s);
        QCOMPARE(ini.readString(u"Servercfg"_s, u"ServerPort"_s), u"9291"_s);
        // The stored form is the Base64 of the trimmed password's UTF-8 bytes.
        QCOMPARE(ini.readString(u"Servercfg"_s, u"PWD"_s), QString::fromLatin1(QByteArray("密码123").toBase64()));
    }

    void accessKeyOnOneLine()
    {
        ScriptedPrompter prompter;
        TfrmYunConfig dlg;
        dlg.mmKey->setPlainText(u"  \n"_s);
        QVERIFY(!dlg.save());
        QCOMPARE(prompter.last().text, u"请输入密匙。"_s);
        // A key pasted with both kinds of line end and trailing blanks: the three pieces must be
        // joined into one line, since an ini value cannot span several.
        dlg.mmKey->setPlainText(u"YWJj\r\nZGVm\nZ2hp  \n"_s);
        QVERIFY(dlg.save());
        QCOMPARE(IniFile(SysSettings::iniPath(G().AppPath)).readString(u"Servercfg"_s, u"UKEY"_s), u"YWJjZGVmZ2hp"_s);
        // A second window reads the key back from the file, so the round trip is covered too.
        TfrmYunConfig again;
        QCOMPARE(again.mmKey->toPlainText(), u"YWJjZGVmZ2hp"_s);
    }
};

// Provides main() with a QApplication, which the widgets need. The .moc include follows because a
// Q_OBJECT class defined in a .cpp file needs its generated code in the same file.
QTEST_MAIN(TestAccountSets)
#include "tst_accountsets.moc"
