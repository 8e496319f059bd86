// The program from its start to its end: choose the account set, log in, the main window with
// its home page, and the exit dialog.
#include "MainWindowDriver.h"
#include "ModalDriver.h"
#include "ScriptedPrompter.h"
#include "TestAccountSet.h"
#include "core/base/IniFile.h"
#include "core/system/SingleInstance.h"
#include "ui/shell/StartUp.h"
#include "ui/shell/UnitLogin.h"
#include "ui/shell/UnitMain.h"
#include "ui/shell/UnitUI.h"
#include "core/store/AccountSets.h"
#include "core/store/AppState.h"
#include "core/store/SysSettings.h"
#include "ui/shell/Unit_SelectDB.h"
#include "ui/bills/BillCommands.h"
#include "ui/masterdata/MasterDataCommands.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// Both tests drive the real RunProgram rather than building windows by hand. That call returns
// only when the program ends, so the handlers that click through the dialogs are registered before
// it, and the results are compared after it.
class TestStartChain : public QObject
{
    Q_OBJECT
    QTemporaryDir m_lockDir;

private Q_SLOTS:
    void initTestCase()
    {
        // The temporary folder lives as long as the test object, and the variable is set before
        // either test constructs its SingleInstance.
        qputenv("VARNOK_LOCK_DIR", m_lockDir.path().toUtf8());
        RegisterMasterDataCommands();
        RegisterBillCommands();
    }

    void wholeRun()
    {
        TestAccountSet folder(u"base"_s);
        // Removing the settings file makes this a first start, so the values read from it after
        // the run must have been written during the run.
        QFile::remove(SysSettings::iniPath(folder.appPath()));
        ScriptedPrompter prompter;
        {
            // The scope destroys this AccountSets object before RunProgram starts, so the test
            // keeps no instance of its own during the run.
            AccountSets sets;
            QVERIFY(sets.open());
            QVERIFY(sets.addAccountSet(u"门店一"_s, u"总店"_s));
        }
        prompter.clear();
        QStringList seen;
        // The handlers are nested: the login handler is registered before btnIn is clicked,
        // because that click leads on to the login dialog. A failing QVERIFY in a handler returns
        // from that lambda only, not from the test.
        WhenModal([&](QWidget *w) {
            auto *select = qobject_cast<TfrmSelectDB *>(w);
            QVERIFY(select);
            seen << w->windowTitle();
            WhenModal([&](QWidget *w2) {
                auto *login = qobject_cast<TfrmLogin *>(w2);
                QVERIFY(login);
                seen << w2->windowTitle();
                QCOMPARE(login->cbbName->currentText(), u"admin"_s);
                login->btnLogin->click();
            }, w);
            select->btnIn->click();
        });
        // Once the main window stands, look at it and leave through the exit dialog.
        WhenMainWindowStands(this, [&](TfrmMain *main) {
            seen << main->windowTitle();
            QVERIFY(TfrmUI::frmUI);
            QCOMPARE(main->MainPage->count(), 1);
            QVERIFY(!main->MainPage->isVisible());
            QCOMPARE(main->panel(0)->text(), u"当前帐套：门店一"_s);
            main->resize(1280, 800);
            Shot(main, u"main"_s);
            // Registered before close(), since closing brings up the exit dialog and the click on
            // btnExit has to be waiting for it.
            WhenModal([](QWidget *w) { w->findChild<QPushButton *>(u"btnExit"_s)->click(); });
            main->close();
        });
        SingleInstance instance;
        QCOMPARE(RunProgram(instance, folder.appPath()), 0);
        // Each of the three handlers appends one title, so the size shows that all of them ran,
        // and it is checked before seen is indexed.
        QCOMPARE(seen.size(), 3);
        QCOMPARE(seen[0], u"账套文件管理"_s);
        QCOMPARE(seen[1], u"系统登陆"_s);
        QVERIFY(seen[2].startsWith(u"Varnok出入库管理软件 1.0 - 【我的公司】"_s));
        // The first start wrote the settings file; the login remembered the operator.
        const IniFile ini(SysSettings::iniPath(folder.appPath()));
        QCOMPARE(ini.readString(u"SysSet"_s, u"LastLoginUser"_s), u"admin"_s);
        QCOMPARE(ini.readString(u"FloatSet"_s, u"CountSet"_s), u"0."_s);
        QCOMPARE(G().DBName, u"门店一"_s);
        QVERIFY(instance.tryAcquire());   // released at the end
        // Gives the lock back at once, so the next test starts with it free.
        instance.release();
    }

    // Rejecting the first dialog must also end the run with 0, and no main window may be left
    // behind.
    void cancellingTheManagerEndsQuietly()
    {
        TestAccountSet folder(u"base"_s);
        ScriptedPrompter prompter;
        WhenModal([](QWidget *w) { static_cast<QDialog *>(w)->reject(); });
        SingleInstance instance;
        QCOMPARE(RunProgram(instance, folder.appPath()), 0);
        QVERIFY(!TfrmMain::instance());
        QVERIFY(prompter.shown.isEmpty() || prompter.shown.size() == 1);   // at most the small-screen notice
    }
};

QTEST_MAIN(TestStartChain)
#include "tst_startchain.moc"
