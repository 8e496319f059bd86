// A clerk's month through the windows, by keyboard where a clerk uses it: the program started,
// a new account set created and entered, the login; the master data
// typed into their editors, a stock-in and two stock-outs typed line by line, approved, one
// taken back, changed and approved again, money received on one and that one settled; then what the owner reads in
// the stock view and the reports, every figure against the table below, worked out by hand.
//
//   stock-in  RK  华南供应商  圆珠笔 100 × 1.25 = 125.00, 笔记本 30 × 3.40 = 102.00      227.00
//   stock-out CK1 李记商行    圆珠笔  40 × 2.50 = 100.00, 笔记本 12 × 6.80 =  81.60     181.60, 100.00 received,
//                                                                                   then settled: 181.60
//   stock-out CK2 李记商行    圆珠笔  10 × 2.35, changed to 20 × 2.35 = 47.00             47.00
//
//   stock      圆珠笔 100 − 40 − 20 = 40 at 1.25 = 50.00; 笔记本 30 − 12 = 18 at 3.40 = 61.20; 111.20
//   owed       李记商行 228.60, received 181.60, still owed 47.00
//   profit     lines: (100 − 50) + (81.60 − 40.80) + (47 − 25) = 112.80 on a cost of 115.80
//   per month  圆珠笔 60 / 147.00, 笔记本 12 / 81.60; 72 / 228.60
#include "Fixture.h"
#include "MainWindowDriver.h"
#include "ModalDriver.h"
#include "ScriptedPrompter.h"
#include "core/bills/BillLinesModel.h"
#include "core/store/AppState.h"
#include "core/store/SysSettings.h"
#include "core/store/UnitDm.h"
#include "ui/bills/BillGrid.h"
#include "ui/bills/Unit_BillList.h"
#include "ui/bills/Unit_StockBill.h"
#include "core/bills/BillList.h"
#include "ui/pickers/Unit_SelectEmp.h"
#include "ui/pickers/Unit_SelectSp.h"
#include "ui/masterdata/Unit_ZlCkInfo.h"
#include "ui/masterdata/Unit_ZlCustom.h"
#include "ui/masterdata/Unit_ZlEmployee.h"
#include "ui/masterdata/Unit_ZlSp.h"
#include "ui/reports/Unit_CountNotGetMoney.h"
#include "ui/reports/Unit_InOutDetail.h"
#include "ui/reports/Unit_InOutSum.h"
#include "ui/reports/Unit_SaleReport.h"
#include "ui/reports/Unit_SpLRSum.h"
#include "ui/reports/Unit_ViewStock.h"
#include "ui/widgets/DataGrid.h"
#include "core/system/SingleInstance.h"
#include "ui/bills/BillCommands.h"
#include "ui/masterdata/MasterDataCommands.h"
#include "ui/reports/ReportCommands.h"
#include "ui/shell/StartUp.h"
#include "ui/shell/UnitLogin.h"
#include "ui/shell/UnitMain.h"
#include "ui/shell/Unit_SelectDB.h"
#include "TestAccountSet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QInputMethodEvent>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;
using C = BillLinesModel::Column;

// Drives the whole program from a single test slot. Modal dialogs block the call that opens them,
// so the steps inside a dialog are handed to WhenModal first and the key or click that opens it
// comes after. A failed check inside such a step leaves only that step, which is why the steps
// close their own windows and success is passed out through a flag.
class TestClerkMonth : public QObject, public TestFixture
{
    Q_OBJECT

    static void activate(QWidget *w)
    {
        // Focus and shortcuts only work in the active window, so this is called again after
        // another dialog has held the activation.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
    }
    // Finds the column by its field name, so the checks do not depend on the order of the columns
    // on screen.
    static QString footer(DataGrid *g, const QString &field)
    {
        return g->footerText(g->displayColumnOfField(field));
    }

    // The open cell: its text replaced by what is typed, then Enter.
    static void typeCell(TfrmStockBill &ed, const QString &text)
    {
        // The editor of the next cell may open only after events have been handled, so it is
        // waited for. An editor still missing after two seconds fails the check.
        QTRY_VERIFY_WITH_TIMEOUT(ed.strGrid->cellEditor() != nullptr, 2000);
        QLineEdit *e = ed.strGrid->cellEditor();
        // A null text means pass the cell as it is, with Enter alone. Any other text first selects
        // the old content, so that typing replaces it.
        if (!text.isNull()) {
            e->selectAll();
            TypeText(e, text);
        }
        QTest::keyClick(e, Qt::Key_Return);
        // Lets queued events run before the next call asks for its editor, so that it does not get
        // hold of the cell just left.
        QCoreApplication::processEvents();
    }
    // A product line: its code typed (an exact code is the product at once; anything else, such
    // as pinyin initials in lower case, opens the picker on it, where Enter takes the first
    // match), quantity and price typed, the discount, discounted price and note passed with Enter.
    static void typeLine(TfrmStockBill &ed, int row, const QString &typed, const QString &qty, const QString &price,
                         const QString &code = {})
    {
        // The caller must leave the code cell of this row current. From the second line on, this
        // also checks that Enter in the last cell of a line leads on to the next one.
        QCOMPARE(ed.strGrid->currentIndex(), ed.lines->index(row, C::Code));
        bool picked = false;
        if (!code.isEmpty()) {
            // Registered before the code is typed, because the Enter inside typeCell is what opens
            // the picker. With an empty code no picker is expected and nothing is registered.
            WhenModal([&](QWidget *w) {
                auto *picker = qobject_cast<TfrmSelectSp *>(w);
                QVERIFY(picker);
                picked = true;
                QTRY_COMPARE(QApplication::focusWidget(), picker->edtSpKey);
                QCOMPARE(picker->edtSpKey->text(), typed);
                // Exactly one match is required, so Enter cannot take some other product. The
                // check before it makes sure the typed text came along into the picker.
                QCOMPARE(picker->gdGrid->model()->rowCount(), 1);
                QTest::keyClick(picker->edtSpKey, Qt::Key_Return);
            }, &ed);
        }
        typeCell(ed, typed);
        QTRY_COMPARE(ed.lines->text(row, C::Code), code.isEmpty() ? typed : code);
        // Fails in both directions: when an expected picker did not open, and when one was handled
        // for an exact code.
        QCOMPARE(picked, !code.isEmpty());
        typeCell(ed, qty);
        typeCell(ed, price);
        // These three calls depend on the order of the cells that Enter walks through. A cell
        // added to that path needs one more call here.
        typeCell(ed, QString());   // discount
        typeCell(ed, QString());   // discounted price
        typeCell(ed, QString());   // note
    }
    // The header of a new bill, the way the editor offers it.
    static void fillHeader(TfrmStockBill &ed, const QString &unit, const QString &type)
    {
        ed.edtEmp->setText(u"张三"_s);
        ed.edtCustom->setText(unit);
        ed.edtShType->setText(type);
        // The warehouse list must be filled first: findText returns −1 for a name that is not in
        // it, and setting that index would leave no warehouse chosen.
        ed.FillCkInfo(ed.cbbStock);
        ed.cbbStock->setCurrentIndex(ed.cbbStock->findText(u"总仓"_s));
    }

    // What the clerk finds once logged in to a new account set: the shop's settings and the
    // classes set up beforehand.
    void prepareShop()
    {
        G().UserName = u"管理员"_s;
        // These formats decide how the figures checked later are written: amounts with two
        // decimals such as "227.00", quantities in the stock view as "58".
        G().PriceSet = u"0.00"_s;
        G().CountSet = u"0."_s;
        G().MoneySet = u"0.00"_s;
        G().SaveAndSh = 0;
        G().SavedPopPrint = 0;
        G().iStockTip = 0;
        G().iShowZero = 0;
        G().SpState = 0;
        // With the three automatic codes on, the test types no code for products, customers or
        // employees, and expects S00001, K00001 and so on.
        G().AutoSpCode = 1;
        G().AutoCusCode = 1;
        G().AutoEmpCode = 1;
        // No ID is given. The editors later receive "1)文具", "1)客户" and "1)门店", so each of these
        // must be the first class in its table.
        exec(u"INSERT INTO ZLSPCLASS (PARENTID, CLASSNAME) VALUES (0, '文具')"_s);
        exec(u"INSERT INTO ZLCUSTOMCLASS (PARENTID, CLASSNAME) VALUES (0, '客户')"_s);
        exec(u"INSERT INTO ZLEMPLOYEECLASS (PARENTID, CLASSNAME) VALUES (0, '门店')"_s);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Set before the first SingleInstance is made. The directory belongs to the test object
        // and lasts until all tests have run.
        qputenv("VARNOK_LOCK_DIR", m_lockDir.path().toUtf8());
        RegisterMasterDataCommands();
        RegisterBillCommands();
        RegisterReportCommands();
    }

    // The program from its first window: a new account set created and entered by keyboard,
    // the login, then the month in the main window's program, and out through the exit dialog.
    void fromAccountSetToMonthEnd()
    {
        m_set = std::make_unique<TestAccountSet>(u"base"_s);
        // Starts without settings from an earlier run, since the test expects an empty list of
        // account sets, to which it adds the first one.
        QFile::remove(SysSettings::iniPath(m_set->appPath()));
        ScriptedPrompter prompter;
        QStringList seen;
        // A failed check in one of the callbacks does not stop this function. The flag stays false
        // unless the month ran to its end, and it is checked after the program has returned.
        bool monthDone = false;
        WhenModal([&](QWidget *w) {
            // Closes the window however the callback ends. After a failed check the dialog would
            // otherwise stay open and RunProgram would never return.
            const auto closeOnFailure = qScopeGuard([w] { w->close(); });
            auto *select = qobject_cast<TfrmSelectDB *>(w);
            QVERIFY(select);
            activate(select);
            seen << w->windowTitle();
            WhenModal([&](QWidget *w2) {
                const auto closeOnFailure = qScopeGuard([w2] { w2->close(); });
                auto *add = qobject_cast<TfrmAddDB *>(w2);
                QVERIFY(add);
                activate(add);
                QTRY_COMPARE(QApplication::focusWidget(), add->edtName);
                TypeText(add->edtName, u"门店一"_s);
                // The path by Tab is part of the test: name, note, then the OK button, which must
                // have the focus before Enter is pressed on it.
                QTest::keyClick(add->edtName, Qt::Key_Tab);
                TypeText(add->mmNote, u"总店"_s);
                QTest::keyClick(add->mmNote, Qt::Key_Tab);
                QCOMPARE(QApplication::focusWidget(), add->btnOK);
                QTest::keyClick(add->btnOK, Qt::Key_Return);
            }, w);
            select->btnNew->setFocus();
            QTest::keyClick(select->btnNew, Qt::Key_Return);
            // The new set is current and Enter enters it.
            QCOMPARE(select->DBGrid->model()->rowCount(), 1);
            // The dialog for the new set had the activation, so the list needs it back before its
            // grid can be given the focus.
            activate(select);
            QTRY_COMPARE(QApplication::focusWidget(), select->DBGrid);
            WhenModal([&](QWidget *w2) {
                const auto closeOnFailure = qScopeGuard([w2] { w2->close(); });
                auto *login = qobject_cast<TfrmLogin *>(w2);
                QVERIFY(login);
                activate(login);
                seen << w2->windowTitle();
                QCOMPARE(login->cbbName->currentText(), u"admin"_s);
                // Goes to whichever widget the login has put the focus on. The user name is
                // already filled in and nothing is typed, so Enter alone must log in.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            }, w);
            QTest::keyClick(select->DBGrid, Qt::Key_Return);
        });
        // Once the main window stands: the month, then out through the exit dialog.
        WhenMainWindowStands(this, [&](TfrmMain *main) {
            seen << main->windowTitle();
            // The database object belongs to the running program and is only borrowed while the
            // main window stands. The pointer goes back to null once RunProgram has returned.
            m_dm = Tdm::instance();
            if (m_dm) {
                prepareShop();
                wholeMonth(prompter);
                // wholeMonth returns early on a failed check, so coming back from it proves
                // nothing. Only a test without failures so far counts as done.
                monthDone = !QTest::currentTestFailed();
            }
            // Closing the main window brings up the exit dialog, so the click on its button has to
            // be arranged first.
            WhenModal([](QWidget *w) { w->findChild<QPushButton *>(u"btnExit"_s)->click(); });
            main->close();
        });
        {
            SingleInstance instance;
            // The callbacks registered above run inside this call, which returns only after the
            // main window has closed. It must therefore come after all of them.
            QCOMPARE(RunProgram(instance, m_set->appPath()), 0);
        }
        m_dm = nullptr;
        QVERIFY(monthDone);
        // One title each from the account set list, the login and the main window, in that order.
        // A missing one means that a step was skipped or failed before its title was noted.
        QCOMPARE(seen.size(), 3);
        QCOMPARE(seen[0], u"账套文件管理"_s);
        QCOMPARE(seen[1], u"系统登陆"_s);
        QVERIFY(seen[2].startsWith(u"Varnok出入库管理软件 1.0"_s));
        QCOMPARE(G().DBName, u"门店一"_s);
        m_set.reset();
    }

private:
    QTemporaryDir m_lockDir;

    // The order follows what the steps need: the employee before the warehouse he manages,
    // customers and products before the bills, and the bills before the reports. Each window lives
    // in its own block and is gone before the next opens.
    void wholeMonth(ScriptedPrompter &prompter)
    {
        const QString saved = u"保存成功，可继续录入下笔记录。"_s;

        // ---- master data, each typed into its editor and saved with Ctrl+S
        {
            TfrmZlEmployee list;
            list.show();
            WhenModal([&](QWidget *w) {
                auto *ed = qobject_cast<TfrmEditEmployee *>(w);
                QVERIFY(ed);
                activate(ed);
                TypeText(ed->edtName, u"张三"_s);
                ed->edtClass->setText(u"1)门店"_s);
                QTest::keyClick(ed->edtName, Qt::Key_S, Qt::ControlModifier);
                QCOMPARE(prompter.last().text, saved);
                // Saving leaves the editor open for the next record, so it is closed by hand. Only
                // then does the click on btnAdd below return.
                ed->reject();
            });
            list.btnAdd->click();
        }
        {
            TfrmZlCkInfo list;
            list.show();
            WhenModal([&](QWidget *w) {
                auto *ed = qobject_cast<TfrmEditCkInfo *>(w);
                QVERIFY(ed);
                activate(ed);
                TypeText(ed->edtCode, u"总仓"_s);
                // Arranged before btnMan is clicked, because that click opens the picker. Which
                // employee it took is checked later, when CKMAN must be 张三.
                WhenModal([](QWidget *p) { qobject_cast<TfrmSelectEmp *>(p)->choose(); }, ed);
                ed->btnMan->click();
                ed->btnDefault->setChecked(true);
                activate(ed);   // the picker had it
                // The message is the same as the one after the employee was saved, so its text
                // alone would also match the old one. The count proves that a new message was
                // shown.
                const qsizetype before = prompter.shown.size();
                QTest::keyClick(ed->edtCode, Qt::Key_S, Qt::ControlModifier);
                QCOMPARE(prompter.shown.size(), before + 1);
                QCOMPARE(prompter.last().text, saved);
                ed->reject();
            });
            list.btnAdd->click();
        }
        {
            TfrmZlCustom list;
            list.show();
            WhenModal([&](QWidget *w) {
                auto *ed = qobject_cast<TfrmEditCustom *>(w);
                QVERIFY(ed);
                activate(ed);
                // Both customers go through the same open editor, which tests entering one record
                // after another. Their order decides the codes: the supplier becomes K00001, the
                // buyer K00002.
                for (const QString &name : {u"华南供应商"_s, u"李记商行"_s}) {
                    QLineEdit *nameBox = ed->edits.value(u"CUSNAME"_s);
                    QVERIFY(nameBox);
                    TypeText(nameBox, name);
                    ed->edtClass->setText(u"1)客户"_s);
                    QTest::keyClick(nameBox, Qt::Key_S, Qt::ControlModifier);
                    QCOMPARE(prompter.last().text, saved);
                }
                ed->reject();
            });
            list.btnAdd->click();
        }
        {
            TfrmZlSp list;
            list.show();
            WhenModal([&](QWidget *w) {
                auto *ed = qobject_cast<TfrmEditSp *>(w);
                QVERIFY(ed);
                activate(ed);
                // The prices of 1, 2, 3 and 6 differ on purpose from the 1.25, 2.50, 3.40 and 6.80
                // typed on the bills, so a bill using the product's price instead of its own line
                // price would give wrong totals.
                for (const auto &[name, in, out] : {std::tuple{u"圆珠笔"_s, u"1"_s, u"2"_s},
                                                    std::tuple{u"笔记本"_s, u"3"_s, u"6"_s}}) {
                    TypeText(ed->edtName, name);
                    ed->cbbCls->setText(u"1)文具"_s);
                    ed->edtInPrice->setFocus();
                    QTest::keyClicks(ed->edtInPrice, in);
                    ed->edtOutPrice->setFocus();
                    QTest::keyClicks(ed->edtOutPrice, out);
                    QTest::keyClick(ed->edtOutPrice, Qt::Key_S, Qt::ControlModifier);
                    QCOMPARE(prompter.last().text, saved);
                }
                ed->reject();
            });
            list.btnAdd->click();
        }
        // The ordered inner query feeds LIST its rows in code order. The codes were never typed,
        // so this also checks the automatic numbering.
        QCOMPARE(one(u"SELECT LIST(SPCODE || '=' || SPNAME, ',') FROM (SELECT * FROM ZLSPINFO ORDER BY SPCODE)"_s),
                 u"S00001=圆珠笔,S00002=笔记本"_s);
        QCOMPARE(one(u"SELECT LIST(CKNAME || '|' || CKMAN) FROM ZLCKINFO"_s), u"总仓|张三"_s);
        QCOMPARE(one(u"SELECT LIST(CUSCODE || '=' || CUSNAME, ',') FROM (SELECT * FROM ZLCUSTOM ORDER BY CUSCODE)"_s),
                 u"K00001=华南供应商,K00002=李记商行"_s);

        // ---- the goods come in
        {
            TfrmCKJH list;
            list.show();
            WhenModal([&](QWidget *w) {
                auto *ed = qobject_cast<TfrmCKJHBill *>(w);
                QVERIFY(ed);
                activate(ed);
                fillHeader(*ed, u"K00001)华南供应商"_s, u"采购入库"_s);
                ed->strGrid->setFocus();
                ed->strGrid->openCell(0, C::Code);
                typeLine(*ed, 0, u"S00001"_s, u"100"_s, u"1.25"_s);
                // The initials of 笔记本 are no product code, so this line goes through the picker
                // and must end up with S00002.
                typeLine(*ed, 1, u"bjb"_s, u"30"_s, u"3.40"_s, u"S00002"_s);
                QCOMPARE(ed->edtSumMoney->text(), u"227.00"_s);
                // Answers are queued before the key that raises the question, since the question
                // comes up and is answered while the save is running.
                prompter.yesNoAnswers << true;   // approve at once
                activate(ed);
                QTest::keyClick(ed->focusWidget(), Qt::Key_S, Qt::ControlModifier);
                QCOMPARE(prompter.last().text, u"单据信息已审核入账成功。"_s);
                ed->close();
            });
            list.btnAdd->click();
        }

        // ---- and go out: two bills to 李记商行, money received on the first
        QStringList outCodes;
        {
            TfrmSXCH list;
            list.show();
            // The second set has no second product and no payment. The null texts make the two
            // checks below skip those parts, so one callback serves both bills.
            for (const auto &[qty1, price1, qty2, geted] :
                 {std::tuple{u"40"_s, u"2.50"_s, u"12"_s, u"100"_s}, std::tuple{u"10"_s, u"2.35"_s, QString(), QString()}}) {
                // The copies give the callback its own values of the structured bindings, while
                // everything else is taken by reference and outlives the click below.
                WhenModal([&, qty1 = qty1, price1 = price1, qty2 = qty2, geted = geted](QWidget *w) {
                    auto *ed = qobject_cast<TfrmSXCHBill *>(w);
                    QVERIFY(ed);
                    activate(ed);
                    fillHeader(*ed, u"K00002)李记商行"_s, u"销售出库"_s);
                    ed->strGrid->setFocus();
                    ed->strGrid->openCell(0, C::Code);
                    typeLine(*ed, 0, u"S00001"_s, qty1, price1);
                    if (!qty2.isEmpty())
                        typeLine(*ed, 1, u"S00002"_s, qty2, u"6.80"_s);
                    if (!geted.isEmpty()) {
                        ed->edtGetedMoney->setFocus();
                        ed->edtGetedMoney->selectAll();
                        QTest::keyClicks(ed->edtGetedMoney, geted);
                    }
                    // Read while the editor still shows this bill. The later steps use these codes
                    // to find the first bill for settling and the second for changing.
                    outCodes << ed->edtCode->text();
                    prompter.yesNoAnswers << true;
                    activate(ed);
                    QTest::keyClick(ed->focusWidget(), Qt::Key_S, Qt::ControlModifier);
                    QCOMPARE(prompter.last().text, u"单据信息已审核入账成功。"_s);
                    ed->close();
                });
                list.btnAdd->click();
            }
            QCOMPARE(outCodes.size(), 2);

            // The second bill was for 20 pens: taken back (Ctrl+F9), changed (F2), approved (F9).
            QVERIFY(list.DBGridMain->dataset()->locate(u"BILLCODE"_s, outCodes[1]));
            activate(&list);
            list.DBGridMain->setFocus();
            prompter.yesNoAnswers << true;
            QTest::keyClick(list.DBGridMain, Qt::Key_F9, Qt::ControlModifier);
            // Read from the database rather than the grid, so the withdrawn approval is known to
            // be stored before the bill is opened for editing.
            QCOMPARE(one(u"SELECT IIF(ISSH, 1, 0) FROM BUSBILL WHERE BILLCODE = '%1'"_s.arg(outCodes[1])), u"0"_s);
            // The position is set again after the list may have been refreshed, because F2 works
            // on the current row.
            QVERIFY(list.DBGridMain->dataset()->locate(u"BILLCODE"_s, outCodes[1]));
            WhenModal([&](QWidget *w) {
                auto *ed = qobject_cast<TfrmSXCHBill *>(w);
                QVERIFY(ed);
                activate(ed);
                ed->strGrid->setFocus();
                // Only the quantity cell is touched. The price must still be 2.35 from the first
                // entry for the sum to become 20 × 2.35 = 47.00.
                ed->strGrid->openCell(0, C::Qty);
                typeCell(*ed, u"20"_s);
                QCOMPARE(ed->edtSumMoney->text(), u"47.00"_s);
                // Answering no saves the bill unapproved, which leaves the approval to F9 in the
                // list below.
                prompter.yesNoAnswers << false;   // saved only
                activate(ed);
                QTest::keyClick(ed->focusWidget(), Qt::Key_S, Qt::ControlModifier);
                ed->close();
            });
            QTest::keyClick(list.DBGridMain, Qt::Key_F2);
            activate(&list);
            QVERIFY(list.DBGridMain->dataset()->locate(u"BILLCODE"_s, outCodes[1]));
            list.DBGridMain->setFocus();
            prompter.yesNoAnswers << true;
            QTest::keyClick(list.DBGridMain, Qt::Key_F9);
            QCOMPARE(one(u"SELECT IIF(ISSH, 1, 0) || '|' || CAST(BILLMONEY AS VARCHAR(20)) FROM BUSBILL WHERE BILLCODE = '%1'"_s
                             .arg(outCodes[1])),
                     u"1|47.0000"_s);

            // The first bill is settled: the list narrowed to it, then 批量结算.
            const QDate today = QDate::currentDate();
            // The bills carry the date of the day the test runs, so the range covers the whole
            // current month. Narrowing to one code matters because settling acts on what the list
            // shows.
            list.SearchRecord(QDate(today.year(), today.month(), 1).toString(u"yyyy-MM-dd"_s),
                              QDate(today.year(), today.month(), today.daysInMonth()).toString(u"yyyy-MM-dd"_s),
                              u"BILLCODE"_s, outCodes[0], false, TBillState::bsAll);
            QCOMPARE(list.DBGridMain->model()->rowCount(), 1);
            // Drops answers left over from earlier steps, so the next question is sure to get the
            // one queued here.
            prompter.yesNoAnswers.clear();
            prompter.yesNoAnswers << true;
            list.mmSettle->trigger();
            QCOMPARE(prompter.last().text, u"本次单据结算成功。"_s);
            // In bill code order, the first bill is settled and the second is untouched.
            QCOMPARE(one(u"SELECT LIST(IIF(ISOVER, 1, 0), ',') FROM (SELECT ISOVER FROM BUSBILL WHERE BILLTYPE = 'CK' "
                         u"ORDER BY BILLCODE)"_s),
                     u"1,0"_s);
        }

        // ---- what the owner reads: the month of today
        {
            TfrmViewStock view;
            view.show();
            // The view is waited for here. The 58 pieces are 40 pens and 18 notebooks.
            QTRY_COMPARE(footer(view.DBGrid, u"SPQTY"_s), u"58"_s);
            QCOMPARE(footer(view.DBGrid, u"SPMONEY"_s), u"111.20"_s);
        }
        {
            TfrmInOutSum sum;
            sum.show();
            QCOMPARE(footer(sum.DBGrid, u"CKJHMONEY"_s), u"227.00"_s);
            QCOMPARE(footer(sum.DBGrid, u"SXCHMONEY"_s), u"228.60"_s);
            QCOMPARE(footer(sum.DBGrid, u"THISQTY"_s), u"58"_s);
            // The account set began without stock, so the net movement of the month and the
            // current stock must be the same: 130 in less 72 out.
            QCOMPARE(footer(sum.DBGrid, u"NOWQTY"_s), u"58"_s);
        }
        {
            TfrmInOutDetail ledger;
            ledger.show();
            // One row per bill line: two received, two on the first issue and one on the second.
            // The bill that was taken back and approved again must not appear twice.
            QCOMPARE(ledger.DBGrid->model()->rowCount(), 5);
            QCOMPARE(footer(ledger.DBGrid, u"SPQTY"_s), u"58"_s);
        }
        {
            TfrmYsGetCount owed;
            owed.show();
            QCOMPARE(owed.DBGrid->model()->rowCount(), 1);
            QCOMPARE(footer(owed.DBGrid, u"YSMONEY"_s), u"228.60"_s);
            // 100.00 came in with the first bill, and settling it added the remaining 81.60. The
            // second bill is still open with its 47.00.
            QCOMPARE(footer(owed.DBGrid, u"GETEDMONEY"_s), u"181.60"_s);
            QCOMPARE(footer(owed.DBGrid, u"NOGETMONEY"_s), u"47.00"_s);
        }
        {
            TfrmSpLR profit;
            profit.show();
            // One row per line sold. Cost and profit together must give the sales: 115.80 + 112.80
            // = 228.60.
            QCOMPARE(profit.DBGrid->model()->rowCount(), 3);
            QCOMPARE(footer(profit.DBGrid, u"SPINMONEY"_s), u"115.80"_s);
            QCOMPARE(footer(profit.DBGrid, u"MYMONEY"_s), u"112.80"_s);
        }
        {
            TfrmMonthSale month;
            month.show();
            QCOMPARE(month.DBGrid->model()->rowCount(), 2);
            QCOMPARE(footer(month.DBGrid, u"SPQTY"_s), u"72.00"_s);
            QCOMPARE(footer(month.DBGrid, u"SPMONEY"_s), u"228.60"_s);
            // All the sales fall in one month, so the chart has a single bar, and its value must
            // equal the footer amount.
            QCOMPARE(month.chart->bars().size(), 1);
            QCOMPARE(month.chart->bars().first().value, Money::parse(u"228.60"));
        }
    }
};

QTEST_MAIN(TestClerkMonth)
#include "tst_clerkmonth.moc"
