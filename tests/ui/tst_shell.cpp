// Login, the operator's own security windows, the main window and the home page.
#include "Fixture.h"
#include "ModalDriver.h"
#include "ScriptedPrompter.h"
#include "ui/widgets/DataGrid.h"
#include "core/base/IniFile.h"
#include "core/base/XlsReader.h"
#include "core/sql/SqlText.h"
#include "core/security/Security.h"
#include "core/system/SingleInstance.h"
#include "ui/shell/UnitLogin.h"
#include "ui/shell/UnitMain.h"
#include "ui/shell/UnitUI.h"
#include "core/store/AppState.h"
#include "core/store/SysSettings.h"
#include "core/store/UnitDm.h"
#include "ui/shell/Unit_SysSet.h"
#include "ui/reports/ReportCommands.h"
#include "ui/bills/BillCommands.h"
#include "ui/masterdata/MasterDataCommands.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QMenu>
#include <QRegularExpression>
#include <QSet>
#include <QApplication>
#include <QAbstractButton>
#include <QShortcut>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// Pages go with a deferred delete, as closed windows do.
void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// A page that closes like any working window.
class TestPage : public TfrmBase
{
public:
    // The blanks around the title are deliberate input: pagesAndTabs() expects the tab to read
    // "测试页面" without them.
    explicit TestPage(QWidget *parent = nullptr) : TfrmBase(parent) { setWindowTitle(u" 测试页面 "_s); }
};
} // namespace

// Tests share the global state behind G(), the settings file under its AppPath and the static home
// page pointer. A test therefore sets the values it depends on before it builds a window, because
// the windows read them while being constructed.
class TestShell : public QObject, public TestFixture
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once, ahead of the first test. The menu items that open pages, such as mmCKJH in
    // menusByKeyboard(), depend on these registrations.
    void initTestCase()
    {
        RegisterMasterDataCommands();
        RegisterBillCommands();
        RegisterReportCommands();
    }
    void init()
    {
        // A failed QVERIFY returns from init(), so the inserts below do not run without a working
        // database.
        QVERIFY(setUp());
        // USESTATE 1 marks an operator who may log in and 0 one who may not. The mixed case of
        // "Abc1" lets the tests tell a login that respects letter case from a lock screen that
        // ignores it.
        exec(u"INSERT INTO ZLUSERINFO (USERNAME, USERPASSWORD, USESTATE, USERCODE, USERWENTI, USERDAAN) "
             u"VALUES ('张三', 'Abc1', 1, 'E00001', '我的生日是多少', '0101')"_s);
        exec(u"INSERT INTO ZLUSERINFO (USERNAME, USERPASSWORD, USESTATE, USERCODE, USERWENTI, USERDAAN) "
             u"VALUES ('李四', 'x', 0, 'E00002', '我的家乡在那里', '杭州')"_s);
    }
    void cleanup()
    {
        // The pointer is static and outlives a single test, so a home page left open has to go
        // before the database does and before the next test starts. Deleting a null pointer does
        // nothing, which covers tests without a home page.
        delete TfrmUI::frmUI;
        tearDown();
    }

    void login()
    {
        ScriptedPrompter prompter;
        QCOMPARE(Security::LoginNames(), (QStringList{u"admin"_s, u"张三"_s}));   // the disabled one is not offered
        // The answers are handed back for the window to say; nothing is said from here.
        const Security::Answer unknown = Security::Login(u"李四"_s, u"x"_s);
        QVERIFY(!unknown);
        QCOMPARE(unknown.message.text, u"操作员或密码不正确。"_s);
        QCOMPARE(unknown.message.title, u"友情提示"_s);
        QVERIFY(!Security::Login(u"张三"_s, u"abc1"_s));   // the login compares letter case in the database
        QCOMPARE(Security::Login(u"  "_s, u"x"_s).message.text, u"操作员名称不能为空。"_s);
        QVERIFY(prompter.shown.isEmpty());
        // Blanks around both name and password are dropped before the comparison, and G() below
        // receives the trimmed values.
        QVERIFY(Security::Login(u" 张三 "_s, u" Abc1 "_s));
        QCOMPARE(G().UserName, u"张三"_s);
        QCOMPARE(G().UserCode, u"E00001"_s);
        QCOMPARE(G().UserPassword, u"Abc1"_s);
        // A new IniFile reads the name back from the settings file, so this checks what was stored
        // and not just the value in memory.
        QCOMPARE(IniFile(SysSettings::iniPath(G().AppPath)).readString(u"SysSet"_s, u"LastLoginUser"_s), u"张三"_s);
        QVERIFY(prompter.progressTexts.contains(u"正在登入系统..."_s));
    }

    void loginWindow()
    {
        ScriptedPrompter prompter;
        // Has to be set before the dialog is constructed, which preselects this name and so can
        // put the focus straight into the password box.
        G().LastLoginUser = u"admin"_s;
        TfrmLogin dlg;
        QCOMPARE(dlg.windowTitle(), u"系统登陆"_s);
        dlg.show();
        // QApplication::focusWidget() is null while no window of the application has the focus, so
        // the window must be up before the check below.
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QCOMPARE(dlg.cbbName->currentText(), u"admin"_s);
        QCOMPARE(QApplication::focusWidget(), dlg.edtPassWord);
        QCOMPARE(dlg.edtPassWord->maxLength(), 20);
        Shot(&dlg, u"login"_s);
        // Typing into the name box opens the list of operators instead.
        QTest::keyClick(dlg.cbbName, Qt::Key_Z);
        QCOMPARE(dlg.cbbName->count(), 2);
        QCOMPARE(dlg.cbbName->currentText(), u"admin"_s);
        // An open popup would take the keyboard input, so it is closed before the password box is
        // used.
        dlg.cbbName->hidePopup();
        // A wrong password is refused once per Enter, not twice.
        dlg.edtPassWord->setText(u"wrong"_s);
        // Clearing first makes the size below count the messages of this one Enter.
        prompter.clear();
        QTest::keyClick(dlg.edtPassWord, Qt::Key_Return);
        QCOMPARE(prompter.shown.size(), 1);
        QCOMPARE(prompter.last().text, u"操作员或密码不正确。"_s);
        QVERIFY(!dlg.CanLogin());
        dlg.edtPassWord->clear();
        // Enter in the password logs in: the administrator of a new account set has no password.
        QTest::keyClick(dlg.edtPassWord, Qt::Key_Return);
        QVERIFY(dlg.CanLogin());
        QCOMPARE(G().UserCode, u"admin"_s);
    }

    void passwordRecovery()
    {
        ScriptedPrompter prompter;
        QCOMPARE(Security::QuestionOf(u"李四"_s), u"我的家乡在那里"_s);
        // Works for disabled operators too.
        QCOMPARE(Security::RecoverPassword(u"李四"_s, u"我的家乡在那里"_s, u"杭州"_s).text,
                 u"恭喜您！密码已找回成功，请记住密码：x"_s);
        QCOMPARE(Security::RecoverPassword(u"李四"_s, u"我的家乡在那里"_s, u"上海"_s).text,
                 u"密码找回失败，请正确填入您的信息。"_s);
        // The blank question is reported although the answer is wrong as well, so the question is
        // checked before the pair is compared.
        QCOMPARE(Security::RecoverPassword(u"李四"_s, u" "_s, u"上海"_s).text, u"请输入密码提示问题。"_s);

        TfrmGetPassWord dlg;
        dlg.show();
        // The Enter below has to come from this box, since leaving it is what looks up the
        // question and moves the focus on.
        dlg.edtUserCode->setFocus();
        dlg.edtUserCode->setText(u"张三"_s);
        prompter.clear();
        QTest::keyClick(dlg.edtUserCode, Qt::Key_Return);   // moves to the answer, filling the question
        QVERIFY(prompter.shown.isEmpty());                   // nothing submitted yet
        QCOMPARE(dlg.edtWen->text(), u"我的生日是多少"_s);
        // This asks the dialog for its own focus child, which works even if the platform has not
        // made the window active.
        QCOMPARE(dlg.focusWidget(), dlg.edtTi);
        QTest::keyClicks(dlg.edtTi, u"0101"_s);
        QTest::keyClick(dlg.edtTi, Qt::Key_Return);
        QCOMPARE(prompter.shown.size(), 1);                  // one answer per Enter
        QCOMPARE(prompter.last().text, u"恭喜您！密码已找回成功，请记住密码：Abc1"_s);
        // The window stays open after a success, unlike the login, so a second look-up is possible
        // without reopening it.
        QVERIFY(dlg.isVisible());
    }

    void ownPasswordAndLockScreen()
    {
        ScriptedPrompter prompter;
        // The login puts the operator into G(), and ChangeMyPassword() takes no name: it acts on
        // whoever is logged in.
        QVERIFY(Security::Login(u"张三"_s, u"Abc1"_s));
        const Security::Answer wrongOld = Security::ChangeMyPassword(u"abc1"_s, u"n1"_s, u"n1"_s);
        QVERIFY(!wrongOld);
        QCOMPARE(wrongOld.message.text, u"旧密码不正确。"_s);
        // focus names the input to return to: "old" for the old password, "new2" for the repeated
        // new one.
        QCOMPARE(wrongOld.focus, u"old"_s);
        const Security::Answer mismatch = Security::ChangeMyPassword(u"Abc1"_s, u"n1"_s, u"n2"_s);
        QVERIFY(!mismatch);
        QCOMPARE(mismatch.message.text, u"两次输入的新密码不一致，请重新输入。"_s);
        QCOMPARE(mismatch.focus, u"new2"_s);
        // Read from the table after both refusals, to show that neither of them wrote anything.
        QCOMPARE(one(u"SELECT USERPASSWORD FROM ZLUSERINFO WHERE USERCODE='E00001'"_s), u"Abc1"_s);
        // The two entries differ by their blanks and still count as equal, since they are trimmed
        // before being compared; the table then holds "New9".
        const Security::Answer changed = Security::ChangeMyPassword(u"Abc1"_s, u" New9 "_s, u"New9"_s);
        QVERIFY(changed);
        QCOMPARE(changed.message.text, u"已成功修改当前用户密码，请您记住新密码。"_s);
        QCOMPARE(one(u"SELECT USERPASSWORD FROM ZLUSERINFO WHERE USERCODE='E00001'"_s), u"New9"_s);

        TfrmLockSys lock;
        lock.show();
        lock.close();   // refused while locked
        QVERIFY(lock.isVisible());
        QCOMPARE(prompter.last().text, u"请输入正确的密码解锁。"_s);
        // The password from before the change must no longer unlock, so the lock screen has to go
        // by the new one.
        lock.edtPWD->setText(u"Abc1"_s);
        lock.btnUnlock->click();
        QCOMPARE(prompter.last().text, u"当前用户密码错误，不能解锁，请输入正确的密码！"_s);
        QVERIFY(lock.isVisible());
        lock.edtPWD->setText(u"NEW9"_s);   // the lock screen ignores letter case
        lock.btnUnlock->click();
        // FIfLocal turns true with the right password, and the window can then close, which
        // close() could not do earlier.
        QVERIFY(lock.FIfLocal);
        QVERIFY(!lock.isVisible());
    }

    void ownSecurityQuestion()
    {
        ScriptedPrompter prompter;
        QVERIFY(Security::Login(u"张三"_s, u"Abc1"_s));
        // Built after the login because the constructor already shows the stored question of the
        // current operator.
        TfrmModWenTi dlg;
        QCOMPARE(dlg.cbbOldWenTi->currentText(), u"我的生日是多少"_s);
        QCOMPARE(dlg.cbbNewWenTi->count(), 10);
        // Password and question are right here and the answer is not ("0202" instead of "0101"),
        // so one wrong part is enough for a refusal.
        const Security::Answer wrong =
            Security::ChangeMyQuestion(u"Abc1"_s, u"我的生日是多少"_s, u"0202"_s, u"新问题"_s, u"新答案"_s);
        QVERIFY(!wrong);
        QCOMPARE(wrong.message.text, u"密码或密码提示问题错误，请重新输入。"_s);
        // Through the window, as the clerk sees it.
        dlg.show();
        dlg.edtPassword->setText(u"Abc1"_s);
        dlg.edtOldDaan->setText(u"0101"_s);
        // Clearing the text alone would leave an entry of the list selected, so the index is set
        // to -1 first; the combo then holds neither a choice nor a text.
        dlg.cbbNewWenTi->setCurrentIndex(-1);
        dlg.cbbNewWenTi->setEditText(QString());
        dlg.edtNewDaan->setText(u" 答 "_s);
        dlg.btnOK->click();
        QCOMPARE(prompter.last().kind, u"notice"_s);
        QCOMPARE(prompter.last().text, u"新的密码提示问题修改成功，请您记住新的内容。"_s);
        // COALESCE would turn a NULL question into "-", so the expected "|答" shows that the blank
        // question is stored as text and not as NULL. The answer has lost its blanks.
        QCOMPARE(one(u"SELECT COALESCE(USERWENTI, '-') || '|' || USERDAAN FROM ZLUSERINFO WHERE USERCODE='E00001'"_s),
                 u"|答"_s);
    }

    void mainWindowMenusAndStatus()
    {
        ScriptedPrompter prompter;
        // These values must be in place before TfrmMain is built; its title and status panels are
        // checked against them below.
        G().DBName = u"test"_s;
        G().UserCode = u"admin"_s;
        G().UserName = u"admin"_s;
        G().CompanyName = u"我的公司"_s;
        TfrmMain main;
        QVERIFY(main.windowTitle().startsWith(u"Varnok出入库管理软件 1.0 - 【我的公司】"_s));
        // A company name saved in 系统设置 shows in the title as the window closes.
        WhenModal([](QWidget *w) {
            auto *dlg = qobject_cast<TfrmSysSet *>(w);
            QVERIFY(dlg);
            // save() stores the page that is in front, so the company page is brought forward
            // first.
            dlg->PageControl1->setCurrentIndex(0);
            dlg->company[u"CompanyName"_s]->setText(u"新商行"_s);
            QVERIFY(dlg->save());
            dlg->accept();
        });
        main.menuAction(u"mmSysSet"_s)->trigger();
        QVERIFY(main.windowTitle().endsWith(u" - 【新商行】"_s));
        // Changing the global does not touch the title by itself; showCompanyInTitle() rebuilds
        // it.
        G().CompanyName = u"我的公司"_s;
        main.showCompanyInTitle();
        const QStringList items = {u"mmSysSet"_s, u"mmOperMan"_s, u"mmModWenTi"_s, u"mmModPas"_s, u"mmBackup"_s,
                                   u"mmRest"_s, u"mmSQL"_s, u"mmClean"_s, u"mmClose"_s, u"N9"_s, u"mmLock"_s,
                                   u"mmOut"_s, u"mmSpInfo"_s, u"mmCustom"_s, u"mmEmp"_s, u"mmCkInfo"_s,
                                   u"mmColor"_s, u"mmPinPai"_s, u"mmSpKG"_s, u"mmDW"_s, u"mmMoneyType"_s,
                                   u"mmOutType"_s, u"mmInType"_s, u"mmCKJH"_s, u"mmSXCH"_s, u"mmViewStock"_s,
                                   u"mmJXCSUM"_s, u"mmJXCDetail"_s, u"mmInOutDetailByUnit"_s, u"mmCKJHDetail"_s,
                                   u"mmCKCount"_s, u"mmSXCHDetail"_s, u"mmXSCount"_s, u"mmYs"_s, u"mmYf"_s,
                                   u"mmSpLR"_s, u"mmBillLR"_s, u"mmDaySaleReport"_s, u"N2"_s, u"N5"_s,
                                   u"mmMonthSaleReport"_s, u"N6"_s, u"N10"_s, u"mmYearSaleReport"_s, u"N13"_s,
                                   u"N14"_s, u"mmkhsum"_s, u"mmEmpSum"_s, u"mmHelp"_s, u"N11"_s, u"mmUrl"_s,
                                   u"QQQQ1"_s, u"mmAbout"_s};
        // The action's name is passed as the failure text, so a missing item is identified in the
        // test output.
        for (const QString &n : items)
            QVERIFY2(main.menuAction(n), qPrintable(n));
        QCOMPARE(main.menuAction(u"mmSXCH"_s)->text(), u"出库单据管理(&O)"_s);
        QCOMPARE(main.menuAction(u"QQQQ1"_s)->text(), u"在线QQ咨询(本机需装QQ软件)(&Q)"_s);
        // The separators of the first menu: after 修改我的登陆密码, 恢复旧的账套 and 关闭所有页面.
        QStringList sys;
        // Separators become "-", which lets a single comparison cover the order of the items and
        // the grouping together.
        for (QAction *a : main.menuBar()->actions().first()->menu()->actions())
            sys << (a->isSeparator() ? u"-"_s : a->objectName());
        QCOMPARE(sys.join(u','), u"mmSysSet,mmOperMan,mmModWenTi,mmModPas,-,mmBackup,mmRest,-,mmSQL,mmClean,mmClose,-,N9,mmLock,mmOut"_s);

        QCOMPARE(main.panel(0)->text(), u"当前帐套：test"_s);
        QCOMPARE(main.panel(1)->text(), u"操作员：[admin]admin"_s);
        QCOMPARE(main.panel(2)->text(), QString());
        QCOMPARE(main.panel(4)->text(), u"程序版本：1.0.0.1"_s);
        QCOMPARE(main.panel(5)->text(), u"单机版"_s);
        QCOMPARE(main.panel(3)->width(), 220);
        QCOMPARE(main.panel(4)->width(), 230);
        QCOMPARE(main.panel(2)->cursor().shape(), Qt::ArrowCursor);   // nothing clickable while empty
    }

    // Every menu and item has a letter of its own within its menu, and the menus work from
    // the keyboard alone: Alt + letter opens a menu, its letter or the arrows and Enter run an
    // item, F10 opens the bar.
    void menusByKeyboard()
    {
        ScriptedPrompter prompter;
        TfrmMain main;
        // Held in a std::function captured by reference so that it can call itself for submenus.
        // Each call has its own set of letters, so the same letter may occur in two different
        // menus but not twice in one.
        std::function<void(QMenu *, const QString &)> check = [&](QMenu *menu, const QString &where) {
            QSet<QChar> letters;
            for (QAction *a : menu->actions()) {
                if (a->isSeparator())
                    continue;
                // Takes the letter from the end of the caption: "出库单据管理(&O)" gives "O". A caption
                // without such an ending fails the test.
                const auto m = QRegularExpression(u"\\(&([A-Z])\\)$"_s).match(a->text());
                QVERIFY2(m.hasMatch(), qPrintable(where + u": "_s + a->text()));
                QVERIFY2(!letters.contains(m.captured(1).at(0)), qPrintable(where + u": "_s + a->text()));
                letters << m.captured(1).at(0);
                if (a->menu())
                    check(a->menu(), a->text());
            }
        };
        // Kept beyond this loop, because the buttons of an opened page are compared with the same
        // letters further down.
        QSet<QChar> bar;
        for (QAction *a : main.menuBar()->actions()) {
            const auto m = QRegularExpression(u"\\(&([A-Z])\\)$"_s).match(a->text());
            QVERIFY2(m.hasMatch() && !bar.contains(m.captured(1).at(0)), qPrintable(a->text()));
            bar << m.captured(1).at(0);
            check(a->menu(), a->text());
        }

        main.resize(1024, 700);
        main.show();
        // The test platform does not give the window back its activation when a menu closes.
        auto backToMain = [&main] {
            main.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&main));
        };
        backToMain();
        // An action lists the widgets it was added to, and for this one the first is its menu. An
        // empty list gives nullptr, which the check below reports instead of crashing.
        QMenu *billsMenu = main.menuAction(u"mmCKJH"_s)->associatedObjects().isEmpty()
                               ? nullptr
                               : qobject_cast<QMenu *>(main.menuAction(u"mmCKJH"_s)->associatedObjects().first());
        QVERIFY(billsMenu);
        // Keys go in through the window, as the keyboard's do. Alt+I, then Enter on the first
        // item: 入库单据管理.
        QTest::keyClick(main.windowHandle(), Qt::Key_I, Qt::AltModifier);
        QTRY_COMPARE(QApplication::activePopupWidget(), billsMenu);

        // Sent to the popup itself, since an open menu is what receives the keys.
        QTest::keyClick(billsMenu, Qt::Key_Return);
        // There may be no active page yet while this is retried, so the pointer is tested before
        // its name is read.
        QTRY_VERIFY(main.activePage() && main.activePage()->objectName() == u"frmCKJH"_s);
        // The page's own buttons take none of the bar's letters.
        for (QAbstractButton *b : main.activePage()->findChildren<QAbstractButton *>()) {
            const auto m = QRegularExpression(u"\\(&([A-Z])\\)"_s).match(b->text());
            QVERIFY2(!m.hasMatch() || !bar.contains(m.captured(1).at(0)), qPrintable(b->text()));
        }
        // Alt+I, then the item's letter: 出库单据管理.
        backToMain();
        QTest::keyClick(main.windowHandle(), Qt::Key_I, Qt::AltModifier);
        QTRY_COMPARE(QApplication::activePopupWidget(), billsMenu);
        QTest::keyClick(billsMenu, Qt::Key_O);
        QTRY_VERIFY(main.activePage() && main.activePage()->objectName() == u"frmSXCH"_s);
        // F10, Right twice to 出入库管理, Down opens it, Enter runs its first item again.
        backToMain();
        QTest::keyClick(main.windowHandle(), Qt::Key_F10);
        QTRY_VERIFY(main.menuBar()->activeAction() == main.menuBar()->actions().first());
        // F10 leaves the first menu active and each Right moves one further, so two of them reach
        // the third.
        QTest::keyClick(main.menuBar(), Qt::Key_Right);
        QTest::keyClick(main.menuBar(), Qt::Key_Right);
        QTest::keyClick(main.menuBar(), Qt::Key_Down);
        QTRY_COMPARE(QApplication::activePopupWidget(), billsMenu);
        QTest::keyClick(billsMenu, Qt::Key_Return);
        // The active page was frmSXCH before these keys, so the return to frmCKJH proves that the
        // item really ran.
        QTRY_VERIFY(main.activePage() && main.activePage()->objectName() == u"frmCKJH"_s);
        // The pages are closed and their deferred deletes carried out while the main window still
        // exists.
        main.closeAllPages();
        settle();
    }

    void pagesAndTabs()
    {
        ScriptedPrompter prompter;
        TfrmMain main;
        main.resize(1024, 700);
        main.show();
        // ShowMPIForm() fills the pointer it is given when that is null, and activates the page
        // when it is not. The home page comes first and so takes tab 0.
        main.ShowMPIForm(TfrmUI::frmUI);
        QVERIFY(!main.MainPage->isVisible());   // only the home page: no tab strip
        // QPointer turns null when its page is destroyed, so the tests below can tell a page that
        // is gone from one that is merely hidden.
        QPointer<TestPage> a, b, c;
        main.ShowMPIForm(a);
        QVERIFY(main.MainPage->isVisible());
        QCOMPARE(main.MainPage->tabText(1), u"测试页面"_s);
        TestPage *first = a;
        main.ShowMPIForm(a);   // a second time only activates it
        QCOMPARE(a.data(), first);
        QCOMPARE(main.MainPage->count(), 2);
        main.ShowMPIForm(b);
        // The tabs are now home, a, b, c. Closing b at index 2 must therefore bring a at index 1
        // to the front, although c was active.
        main.ShowMPIForm(c);
        b->close();   // closing the third of four activates the second
        // close() only schedules the deletion; without this call b would still be set and the
        // checks after it would fail.
        settle();
        QVERIFY(!b);
        QCOMPARE(main.MainPage->count(), 3);
        QCOMPARE(main.activePage(), a.data());
        c->close();
        settle();
        QCOMPARE(main.activePage(), a.data());
        // b is null again after its page was deleted, so this opens a new page in the same
        // pointer.
        main.ShowMPIForm(b);
        main.menuAction(u"mmClose"_s)->trigger();   // every page but the home page closes
        settle();
        QCOMPARE(main.MainPage->count(), 1);
        QVERIFY(TfrmUI::frmUI);
        QVERIFY(!main.MainPage->isVisible());
        TfrmUI::frmUI->close();   // refuses
        settle();
        QVERIFY(TfrmUI::frmUI);
        // A double click on the tab strip closes the active page.
        main.ShowMPIForm(a);
        // Tab 1 belongs to a, which is also the active page; tabRect() gives its position in the
        // strip's own coordinates.
        QTest::mouseDClick(main.MainPage, Qt::LeftButton, {}, main.MainPage->tabRect(1).center());
        settle();
        QVERIFY(!a);

        // The exit dialog: X keeps everything open.
        main.ShowMPIForm(a);
        // main.close() blocks in the exit dialog, so the answer has to be registered beforehand.
        WhenModal([](QWidget *w) {
            QVERIFY(qobject_cast<TfrmClose *>(w));
            Shot(w, u"close"_s);
            w->findChild<QPushButton *>(u"btnX"_s)->click();
        });
        main.close();
        QVERIFY(main.isVisible());
        QVERIFY(a);
        // "备份退出" without a backup says so rather than leaving silently.
        WhenModal([](QWidget *w) { w->findChild<QPushButton *>(u"btnBackup"_s)->click(); });
        main.close();
        // The window is hidden at once, but a becomes null only after the deferred deletes have
        // run.
        settle();
        QVERIFY(!main.isVisible());
        QVERIFY(!a);
        QCOMPARE(prompter.last().text, u"本版本尚不能在退出时备份账套，本次退出没有进行备份。"_s);
    }

    void firstPaintNotices()
    {
        ScriptedPrompter prompter;
        // With a lower limit of 10 and a stock of 3, this product is the one row the warning has
        // to list.
        makeProduct(u"S1"_s, u"螺丝"_s, {.low = 10_m, .hi = 0_m});
        makeStock(u"主仓库"_s, u"S1"_s, 3_m, {.name = u"螺丝"_s});
        SysSettings::writeFirstStart(SysSettings::iniPath(G().AppPath), G());
        G().iShowWarning = 1;
        G().HelpTip = 1;
        QStringList shown;
        // The notices come up during the first paint, so the handler must be waiting before
        // main.show().
        WhenModal([&](QWidget *w) {
            shown << w->windowTitle();
            auto *grid = w->findChild<DataGrid *>(u"DBGrid"_s);
            QVERIFY(grid);
            QCOMPARE(grid->datasetModel()->rowCount(), 1);
            QCOMPARE(grid->columnTitle(10), u"库存数量"_s);
            w->resize(900, 300);
            Shot(w, u"stockwarning"_s);
            // Its export writes the rows under the name StockWarning.
            prompter.fileAnswers << m_set->appPath() + u"warning"_s;
            w->findChild<QPushButton *>(u"btnExcel"_s)->click();
            XlsReader r;
            QVERIFY(r.read(m_set->appPath() + u"warning.xls"_s));
            QCOMPARE(r.sheets()[0].name, u"STOCKWARNING"_s);
            // Row 0 holds the column titles, so the first product is row 1, with its name in the
            // third column.
            QCOMPARE(r.sheets()[0].rows[1][2].toString(), u"螺丝"_s);
            // Registered while the warning is still open, because the tip follows as soon as
            // accept() below closes it, leaving no later moment to do so.
            WhenModal([&](QWidget *tip) {
                shown << tip->windowTitle();
                Shot(tip, u"starttip"_s);
                tip->findChild<QCheckBox *>(u"chkNoMore"_s)->setChecked(true);
                static_cast<QDialog *>(tip)->accept();
            });   // the tip may reuse the warning's address: no exception by pointer
            static_cast<QDialog *>(w)->accept();
        });
        TfrmMain main;
        main.show();
        // Painting happens in the event loop, so the test retries until both windows have added
        // their titles, then checks their order.
        QTRY_COMPARE(shown.size(), 2);
        QCOMPARE(shown, (QStringList{u"库存警报簿"_s, u"提示"_s}));
        // Both switches drop to 0; for the tip that comes from the ticked box, and it is written
        // to the settings file as well.
        QCOMPARE(G().iShowWarning, 0);
        QCOMPARE(G().HelpTip, 0);
        QCOMPARE(IniFile(SysSettings::iniPath(G().AppPath)).readString(u"SysSet"_s, u"HelpTip"_s), u"0"_s);
        // close() would bring up the exit dialog, which has no handler here, so the window is just
        // hidden.
        main.hide();
    }

    void restartEndsThisCopyEvenWhenCancelled()
    {
        ScriptedPrompter prompter;
        QTemporaryDir lockDir;
        // Gives the lock a directory of its own, so a copy of the program running on the same
        // machine cannot affect the result. It has to be set before the first tryAcquire().
        qputenv("VARNOK_LOCK_DIR", lockDir.path().toUtf8());
        SingleInstance instance;
        QVERIFY(instance.tryAcquire());
        bool started = false;
        {
            TfrmMain main(&instance);
            main.show();
            main.startNewCopy = [&] {
                // The next copy must be able to take the lock.
                SingleInstance next;
                started = next.tryAcquire();
                // Released again at once, so no lock is held when the temporary directory goes.
                next.release();
            };
            // btnX keeps the window open in an ordinary close, as pagesAndTabs() shows; after a
            // restart command the window closes all the same.
            WhenModal([](QWidget *w) { w->findChild<QPushButton *>(u"btnX"_s)->click(); });
            main.menuAction(u"N9"_s)->trigger();
            QVERIFY(!main.isVisible());
        }
        QVERIFY(started);
        // The database connection must be closed too, not just the window.
        QVERIFY(!m_dm->connected());
        // The variable belongs to the whole process and would otherwise point later tests to a
        // deleted directory.
        qunsetenv("VARNOK_LOCK_DIR");
    }

    void rightsOnMenuAndHomePage()
    {
        // Grants the operator every module first, then takes three away, so that whatever is
        // disabled below is due to the second statement.
        exec(u"INSERT INTO ZLUSERMODULE (USERCODE, MAINKEY, UPKEY, MODULEENNAME, MODULECHNAME, IFFORM, CANPOP) "
             u"SELECT 'E00001', MAINKEY, UPKEY, MODULEENNAME, MODULECHNAME, IFFORM, 1 FROM ZLFUNMODULE"_s);
        exec(u"UPDATE ZLUSERMODULE SET CANPOP=0 WHERE USERCODE='E00001' AND MODULEENNAME IN "
             u"('mmSXCH', 'mmCkInfo', 'mmMonthSaleReport')"_s);
        ScriptedPrompter prompter;
        // Set before the window is built, since the menu items are checked against this operator's
        // rights straight after construction.
        G().UserCode = u"E00001"_s;
        TfrmMain main;
        QVERIFY(!main.menuAction(u"mmSXCH"_s)->isEnabled());
        QVERIFY(main.menuAction(u"mmCKJH"_s)->isEnabled());
        main.ShowMPIForm(TfrmUI::frmUI);
        TfrmUI *ui = TfrmUI::frmUI;
        ui->findChild<QPushButton *>(u"SpeedButton7"_s)->click();   // "2.录出库单"
        QCOMPARE(prompter.last().kind, u"error"_s);
        QCOMPARE(prompter.last().text, u"没有该功能的操作权限，请在系统管理-操作员选项分配操作权限。"_s);
        QCOMPARE(prompter.last().title, u"错误提示"_s);
        // This refusal differs from the one above in a single word, 操作功能 instead of 操作权限, so the
        // two texts cannot share one constant.
        ui->findChild<QPushButton *>(u"btnCKInfo"_s)->click();      // the warehouse wording
        QCOMPARE(prompter.last().text, u"没有该功能的操作功能，请在系统管理-操作员选项分配操作权限。"_s);
        prompter.clear();
        ui->tvSXCHClick(7);   // 每月商品出库统计 without the right
        QCOMPARE(prompter.last().text, u"没有该功能的操作权限，请在系统管理-操作员选项分配操作权限。"_s);
        QCOMPARE(main.MainPage->count(), 1);   // no page opened

        // With the right, the small menu picks by bill or by product.
        G().UserCode = u"admin"_s;
        // Switching the operator does not recompute a menu that already exists, so the item is
        // enabled by hand as well.
        main.menuAction(u"mmMonthSaleReport"_s)->setEnabled(true);
        QString ran;
        // Records that N10 was triggered, which ties the second entry of the small menu to the
        // menu item it stands for.
        connect(main.menuAction(u"N10"_s), &QAction::triggered, this, [&] { ran = u"N10"_s; });
        QVERIFY(!ui->SalePop->isVisible());
        ui->tvSXCHClick(7);
        QVERIFY(ui->SalePop->isVisible());
        ui->SalePop->actions()[1]->trigger();   // "按商品统计"
        QCOMPARE(ran, u"N10"_s);
        // The popup does not block the test and would stay open, so it is closed explicitly.
        ui->SalePop->hide();
    }

    // The values 0, 1 and 3 each have a tab of their own. 4 gives 出入库管理, and so do 6 and -1, so a
    // number outside the list of tabs falls back to that page.
    void homePageTabs_data()
    {
        QTest::addColumn<int>("setting");
        QTest::addColumn<QString>("tab");
        QTest::newRow("0") << 0 << u"快速入门"_s;
        QTest::newRow("3") << 3 << u"系统管理"_s;
        QTest::newRow("1") << 1 << u"基础信息"_s;
        QTest::newRow("4") << 4 << u"出入库管理"_s;
        QTest::newRow("6") << 6 << u"出入库管理"_s;
        QTest::newRow("-1") << -1 << u"出入库管理"_s;
    }
    void homePageTabs()
    {
        QFETCH(int, setting);
        QFETCH(QString, tab);
        // The page chooses its tab while being constructed, so the setting has to be there first.
        G().iDefaultUI = setting;
        TfrmUI ui;
        QCOMPARE(ui.windowTitle(), u"软件首页"_s);
        QCOMPARE(ui.UIPage->tabText(ui.UIPage->currentIndex()), tab);
        QCOMPARE(ui.tvSXCH->count(), 16);
        QCOMPARE(ui.tvSXCH->item(15)->text(), u"往来单位出入明细表"_s);
        if (setting == 2 || setting == 4) {
            ui.resize(1000, 600);
            ui.show();
            Shot(&ui, u"home"_s);
        }
    }

    void settingsWindow()
    {
        ScriptedPrompter prompter;
        // Writes a settings file from the current globals, so the dialog finds defined values,
        // such as AutoSpCode ticked.
        SysSettings::writeFirstStart(SysSettings::iniPath(G().AppPath), G());
        {
            TfrmSysSet dlg;
            QCOMPARE(dlg.windowTitle(), u"系统设置"_s);
            QCOMPARE(dlg.PageControl1->currentIndex(), 2);
            QVERIFY(dlg.flags[u"AutoSpCode"_s]->isChecked());
            QVERIFY(!dlg.flags[u"SameSpName"_s]->isChecked());
            dlg.resize(600, 520);
            dlg.show();
            Shot(&dlg, u"sysset"_s);
            dlg.PageControl1->setCurrentIndex(1);
            // The index equals the number of decimals: 0 stands for "0." and 3 for "0.000", as the
            // values read back below confirm.
            QCOMPARE(dlg.cbbCount->currentIndex(), 0);   // "0."
            QCOMPARE(dlg.cbbPrice->currentIndex(), 2);
            dlg.cbbPrice->setCurrentIndex(3);
            dlg.cbbCount->setCurrentIndex(0);
            // The message names the page that was saved, here the decimals, because that page is
            // in front.
            QVERIFY(dlg.save());
            QCOMPARE(prompter.last().text, u"小数点设置成功！"_s);
        }
        const IniFile ini(SysSettings::iniPath(G().AppPath));
        QCOMPARE(ini.readString(u"FloatSet"_s, u"PriceSet"_s), u"0.000"_s);
        QCOMPARE(ini.readString(u"FloatSet"_s, u"CountSet"_s), u"0."_s);
        // The new format also reaches G(), so it applies without a restart.
        QCOMPARE(G().PriceSet, u"0.000"_s);

        // Company details: an empty name is refused and the window stays; an empty table gets its row.
        exec(u"DELETE FROM ZLCOMPANY"_s);
        {
            TfrmSysSet dlg;
            dlg.PageControl1->setCurrentIndex(0);
            QVERIFY(!dlg.save());
            QCOMPARE(prompter.last().text, u"公司名称不能为空，这里将作为所有报表的标题信息打印。"_s);
            // The box keeps the blanks as typed, even across a change of tab, and the save trims
            // them on the way to the table.
            dlg.company[u"CompanyName"_s]->setText(u" 新公司 "_s);
            dlg.company[u"CompanyPhone"_s]->setText(u"0571-1"_s);
            // A look at another tab keeps what was typed.
            dlg.PageControl1->setCurrentIndex(2);
            dlg.PageControl1->setCurrentIndex(0);
            QCOMPARE(dlg.company[u"CompanyName"_s]->text(), u" 新公司 "_s);
            QVERIFY(dlg.save());
            QCOMPARE(prompter.last().text, u"公司信息保存成功！"_s);
        }
        // Joining count, name and phone into one string checks all three in one query; a second
        // row would show as a leading 2.
        QCOMPARE(one(u"SELECT COUNT(*) || '|' || MAX(COMPANYNAME) || '|' || MAX(COMPANYPHONE) FROM ZLCOMPANY"_s),
                 u"1|新公司|0571-1"_s);
        QCOMPARE(G().CompanyName, u"新公司"_s);

        // Workstation settings.
        {
            // No page is selected here because the dialog opens on index 2, the workstation
            // settings.
            TfrmSysSet dlg;
            dlg.flags[u"SameSpName"_s]->setChecked(true);
            dlg.flags[u"AutoSpCode"_s]->setChecked(false);
            dlg.cbbFontSize->setCurrentText(u"12"_s);
            dlg.cbbDefaultUI->setCurrentIndex(3);
            // Must be queued before the click, which asks for the directory at once. The blanks
            // around the path are removed before it reaches the box.
            prompter.fileAnswers << u" /srv/备份 "_s;
            dlg.btnDir->click();
            QCOMPARE(dlg.edtAutoDir->text(), u"/srv/备份"_s);
            QCOMPARE(prompter.last().title, u"自动备份目录选择"_s);
            QVERIFY(dlg.save());
            QCOMPARE(prompter.last().text, u"参数已更改成功！"_s);
        }
        // Read through a new object after the dialog is gone, so the values are those in the file
        // after the last save.
        const IniFile after(SysSettings::iniPath(G().AppPath));
        QCOMPARE(after.readString(u"SysSet"_s, u"SameSpName"_s), u"1"_s);
        QCOMPARE(after.readString(u"SysSet"_s, u"AutoSpCode"_s), u"0"_s);
        QCOMPARE(after.readString(u"SysSet"_s, u"FontSize"_s), u"12"_s);
        // The position in the combo is stored as it is; homePageTabs() shows that 3 opens 系统管理.
        QCOMPARE(after.readString(u"SysSet"_s, u"iDefaultUI"_s), u"3"_s);
        QCOMPARE(after.readString(u"SysSet"_s, u"AutoDir"_s), u"/srv/备份"_s);
        QCOMPARE(G().SameSpName, 1);
        QCOMPARE(G().FontSize, 12);
    }
};

// Supplies main() with a QApplication, which these widget tests need.
QTEST_MAIN(TestShell)
#include "tst_shell.moc"
