#include "Fixture.h"
#include "core/reports/ReportStore.h"
#include "ModalDriver.h"
#include "ScriptedPrompter.h"
#include "core/bills/BillLinesModel.h"
#include "core/bills/StockPosting.h"
#include "core/store/AppState.h"
#include "core/store/SysSettings.h"
#include "core/store/UnitDm.h"
#include "core/system/Commands.h"
#include "ui/bills/BillCommands.h"
#include "ui/bills/Unit_BillList.h"
#include "ui/bills/Unit_StockBill.h"
#include "ui/widgets/DataGrid.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// The bill lists as a clerk works them: search, open, approve, un-approve, delete, settle.
class TestBillLists : public QObject, public TestFixture
{
    Q_OBJECT

    static QDate day(int d) { return QDate(QDate::currentDate().year(), QDate::currentDate().month(), d); }

    QString stock(const QString &code)
    {
        SqlParams p;
        p.set(u"c"_s, code);
        return one(u"SELECT CAST(SPQTY AS VARCHAR(30)) || '@' || COALESCE(CAST(SPPRICE AS VARCHAR(30)), 'NULL') "
                   u"FROM STOCKINFO WHERE CKNAME='总仓' AND SPCODE=:c"_s,
                   p);
    }
    static void select(TfrmBillList &list, int row)
    {
        list.DBGridMain->setFocus();
        list.DBGridMain->setCurrentIndex(list.DBGridMain->model()->index(row, 0));
    }
    static int rows(TfrmBillList &list) { return list.DBGridMain->model()->rowCount(); }
    static QString code(TfrmBillList &list)
    {
        return list.DBGridMain->dataset()->fieldByName(u"BILLCODE"_s).asString().trimmed();
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(setUp());
        SysSettings::writeFirstStart(SysSettings::iniPath(G().AppPath), G());
        G().UserName = u"管理员"_s;
        G().PriceSet = u"0.00"_s;
        G().CountSet = u"0."_s;
        G().MoneySet = u"0.00"_s;
        G().SaveAndSh = 0;
        makeWarehouse(u"总仓"_s);
        makeProduct(u"S1"_s, u"螺丝"_s, {.sn = u"6901"_s, .inPrice = 2_m, .outPrice = 3_m});
    }
    void cleanup() { tearDown(); }

    // Every bill of the month is listed (also past the twentieth stock-out bill), with sums
    // under the amount columns, red while unapproved; the search panel narrows it.
    void listAndSearch()
    {
        ScriptedPrompter prompter;
        for (int i = 1; i <= 25; ++i)
            makeBill(u"CK.%1"_s.arg(i, 2, 10, QChar(u'0')), u"CK"_s,
                     {.date = day(1 + i % 27), .cusName = i == 21 ? u"O'Neil 商行"_s : u"东方五金"_s,
                      .ysMoney = 10_m, .getedMoney = 4_m, .isSh = i % 2 == 0});
        makeBill(u"RK.01"_s, u"RK"_s, {.date = day(3)});
        TfrmSXCH list;
        list.resize(1200, 700);
        list.show();
        QCOMPARE(rows(list), 25);
        QCOMPARE(list.DBGridMain->footerText(list.DBGridMain->displayColumnOfField(u"YSMONEY"_s)), u"250.00"_s);
        QCOMPARE(list.DBGridMain->footerText(list.DBGridMain->displayColumnOfField(u"NOGET"_s)), u"150.00"_s);
        QCOMPARE(list.DBGridMain->rowColor(0), QColor(Qt::red));   // CK.01 unapproved
        QCOMPARE(list.DBGridMain->rowColor(1), QColor());
        QCOMPARE(list.windowTitle(), u"出库单据管理"_s);

        // Field, keyword with a quote, Enter.
        list.cbbField->setCurrentIndex(3);
        QCOMPARE(list.cbbField->currentText(), u"单位名称"_s);
        list.edtKey->setFocus();
        QTest::keyClicks(list.edtKey, u"O'Neil"_s);
        QTest::keyClick(list.edtKey, Qt::Key_Return);
        QCOMPARE(rows(list), 1);
        QCOMPARE(list.DBGridMain->dataset()->fieldByName(u"BILLCODE"_s).asString(), u"CK.21"_s);
        list.edtKey->clear();
        list.btnSearchClick();
        QCOMPARE(rows(list), 25);

        list.btnNotSh->click();
        QCOMPARE(rows(list), 13);
        list.btnShed->click();
        QCOMPARE(rows(list), 12);
        list.btnAll->click();
        // The year list: last year has nothing.
        list.yearClicked(u"去年"_s);
        QCOMPARE(rows(list), 0);
        QCOMPARE(list.dt1->date(), QDate(QDate::currentDate().year() - 1, 1, 1));
        list.yearClicked(u"今年"_s);
        QCOMPARE(rows(list), 25);
        Shot(&list, u"frmSXCH"_s);
        list.DBGridMain->horizontalScrollBar()->setValue(list.DBGridMain->horizontalScrollBar()->maximum());
        Shot(list.DBGridMain, u"frmSXCH-grid"_s);
        // The sums show under the grid, also while the grid scrolls sideways.
        QVERIFY(list.DBGridMain->horizontalScrollBar()->isVisible());
        const QWidget *footer = list.DBGridMain->findChild<QWidget *>(u"gridFooter"_s);
        QVERIFY(footer->isVisible());
        QCOMPARE(footer->geometry().top(), list.DBGridMain->viewport()->geometry().bottom() + 1);
    }

    // A long list loads its rows as they are scrolled to; the sums cover every bill from the
    // start, and bulk settlement takes the bills not yet scrolled to as well.
    void longListInPackets()
    {
        ScriptedPrompter prompter;
        for (int i = 1; i <= 120; ++i)
            makeBill(u"CK.%1"_s.arg(i, 3, 10, QChar(u'0')), u"CK"_s,
                     {.date = day(1 + i % 27), .ysMoney = 1.5_m, .getedMoney = 0_m, .isSh = true});
        exec(u"UPDATE BUSBILL SET ISOVER = FALSE"_s);
        TfrmSXCH list;
        list.show();
        QVERIFY(rows(list) < 120);
        QCOMPARE(list.DBGridMain->footerText(list.DBGridMain->displayColumnOfField(u"YSMONEY"_s)), u"180.00"_s);
        prompter.yesNoAnswers << true;
        list.mmSettle->trigger();
        QCOMPARE(one(u"SELECT COUNT(*) FROM BUSBILL WHERE ISOVER"_s), u"120"_s);
        QCOMPARE(rows(list), 120);
    }

    // Approve and un-approve from the list post the stored lines; the refusals of approved
    // and unapproved bills; deleting.
    void approveUnapproveDelete()
    {
        ScriptedPrompter prompter;
        makeBill(u"RK.1"_s, u"RK"_s, {.date = day(2), .ysMoney = 20_m, .getedMoney = 20_m, .ckName = u"总仓"_s},
                 {{.code = u"S1"_s, .name = u"螺丝"_s, .price = 2_m, .qty = 10_m, .jkPrice = 2_m, .money = 20_m}});
        TfrmCKJH list;
        list.show();
        list.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&list));
        select(list, 0);
        QTest::keyClick(list.DBGridMain, Qt::Key_F9);
        QCOMPARE(prompter.last().text, u"审核成功"_s);
        QCOMPARE(stock(u"S1"_s), u"10.0000@2.0000"_s);
        QCOMPARE(one(u"SELECT IIF(ISSH, 1, 0) || IIF(ISOVER, 1, 0) || SHMAN FROM BUSBILL"_s), u"11管理员"_s);
        QVERIFY(list.DBGridMain->rowColor(0) != QColor(Qt::red));
        list.btnSh->click();
        QCOMPARE(prompter.last().text, u"单据已经处于审核状态，不需执行此操作。"_s);
        list.btnMod->click();
        QCOMPARE(prompter.last().text, u"已审核的单据不能修改，请点击去审后再修改。"_s);
        list.btnDel->click();
        QCOMPARE(prompter.last().text, u"单据已审核不能删除，请点击去审后再删除。"_s);

        list.btnNoSh->click();
        QCOMPARE(prompter.last().text, u"去审成功。"_s);
        QCOMPARE(stock(u"S1"_s), u"0.0000@2.0000"_s);
        QCOMPARE(one(u"SELECT IIF(ISSH, 1, 0) || IIF(ISOVER, 1, 0) FROM BUSBILL"_s), u"00"_s);
        list.btnNoSh->click();
        QCOMPARE(prompter.last().text, u"单据已经处于未审核状态，不需执行此操作。"_s);

        // Another workstation approves it meanwhile: the delete is refused after all.
        QSqlDatabase other = openSecondWorkstation(u"other"_s);
        QCOMPARE(StockPosting::Approve(other, u"RK.1"_s, u"别人"_s), StockPosting::Result::Done);
        prompter.yesNoAnswers << true;
        list.btnDel->click();
        QCOMPARE(prompter.last().text, u"单据已审核不能删除，请点击去审后再删除。"_s);
        QCOMPARE(one(u"SELECT COUNT(*) FROM BUSBILL"_s), u"1"_s);
        QCOMPARE(StockPosting::Unapprove(other, u"RK.1"_s, u"别人"_s), StockPosting::Result::Done);
        QTest::keyClick(list.DBGridMain, Qt::Key_F5);

        prompter.yesNoAnswers << false;
        list.btnDel->click();
        QCOMPARE(prompter.last().text, u"是否真的要删除当前选中的单据？"_s);
        QCOMPARE(one(u"SELECT COUNT(*) FROM BUSBILL"_s), u"1"_s);
        prompter.yesNoAnswers << true;
        QTest::keyClick(list.DBGridMain, Qt::Key_Delete);
        QCOMPARE(one(u"SELECT COUNT(*) FROM BUSBILL"_s) + one(u"SELECT COUNT(*) FROM BUSBILL_2"_s), u"00"_s);
        QCOMPARE(rows(list), 0);
        list.btnSh->click();
        QCOMPARE(prompter.last().text, u"当前没有单据。"_s);
        list.btnMod->click();
        QCOMPARE(prompter.last().text, u"当前没有记录。"_s);
        list.btnPrint->click();
        QCOMPARE(prompter.last().text, u"没有数据可打印。"_s);
    }

    // Deleting a bill or printing one leaves the list true without 刷新: the sums under the grid
    // are those of the bills still listed, the printed bill says so.
    void listStaysTrueAfterCommands()
    {
        ScriptedPrompter prompter;
        makeBill(u"CK.1"_s, u"CK"_s, {.date = day(2), .ysMoney = 130_m, .getedMoney = 0_m, .isSh = true},
                 {{.code = u"S1"_s, .price = 10_m, .qty = 1_m, .jkPrice = 9_m, .money = 9_m}});
        exec(u"UPDATE BUSBILL_2 SET JK = 0.9"_s);
        makeBill(u"CK.2"_s, u"CK"_s, {.date = day(3), .ysMoney = 75_m, .getedMoney = 0_m, .isSh = false});
        TfrmSXCH list;
        list.show();
        // The line pane shows the discount with its digits (the quantity pattern is "0." here).
        QVERIFY(list.DBGridMain->dataset()->locate(u"BILLCODE"_s, u"CK.1"_s));
        list.DBGridMainCellClick();
        QCOMPARE(list.DBGridDetail->dataset()->fieldByName(u"JK"_s).displayText(), u"0.90"_s);
        auto footer = [&](const char *field) {
            return list.DBGridMain->footerText(list.DBGridMain->displayColumnOfField(QString::fromLatin1(field)));
        };
        QCOMPARE(footer("YSMONEY"), u"205.00"_s);
        QVERIFY(list.DBGridMain->dataset()->locate(u"BILLCODE"_s, u"CK.2"_s));
        prompter.yesNoAnswers << true;
        list.btnDel->click();
        QCOMPARE(rows(list), 1);
        QCOMPARE(footer("YSMONEY"), u"130.00"_s);
        QCOMPARE(footer("NOGET"), u"130.00"_s);

        auto keep = TfrmBaseBillForm::printHook;
        TfrmBaseBillForm::printHook = [](const QString &, const QString &code, QWidget *) {
            ReportStore::MarkPrinted(code);   // a print job that completed
        };
        list.btnPrint->click();
        TfrmBaseBillForm::printHook = keep;
        Dataset *d = list.DBGridMain->dataset();
        QVERIFY(d->locate(u"BILLCODE"_s, u"CK.1"_s));
        QCOMPARE(d->fieldByName(u"ISPRINT"_s).displayText(), u"已打印"_s);
    }

    // Bulk settlement over the listed bills only: approved ones, not yet settled.
    void bulkSettle()
    {
        ScriptedPrompter prompter;
        makeBill(u"CK.1"_s, u"CK"_s, {.date = day(1), .ysMoney = 10_m, .getedMoney = 1_m, .isSh = true});
        makeBill(u"CK.2"_s, u"CK"_s, {.date = day(2), .ysMoney = 20_m, .getedMoney = 0_m, .isSh = false});
        makeBill(u"CK.3"_s, u"CK"_s, {.date = QDate(2000, 1, 1), .ysMoney = 30_m, .getedMoney = 0_m, .isSh = true});
        exec(u"UPDATE BUSBILL SET ISOVER = FALSE"_s);
        TfrmSXCH list;
        list.show();
        QCOMPARE(rows(list), 2);
        prompter.yesNoAnswers << true;
        list.mmSettle->trigger();
        QCOMPARE(prompter.shown.value(0).text,
                 u"是否要执行批量结算？\n提示：只有审核了的单据才会列入批量结算中，\n"
                 u"没审核的单据将会跳过批量结算操作。结算后，已收款金额等于应收款金额"_s);
        QCOMPARE(prompter.last().text, u"本次单据结算成功。"_s);
        const QString state = u"SELECT LIST(BILLCODE || ':' || CAST(GETEDMONEY AS VARCHAR(30)) || ':' || "
                              u"IIF(ISOVER, 1, 0), ',') FROM (SELECT * FROM BUSBILL ORDER BY BILLCODE)"_s;
        QCOMPARE(one(state), u"CK.1:10.0000:1,CK.2:0.0000:0,CK.3:0.0000:0"_s);
        list.btnOvered->click();
        QCOMPARE(rows(list), 1);
        list.btnNoOver->click();
        QCOMPARE(rows(list), 0);
        list.btnAll->click();
        prompter.yesNoAnswers << true;
        list.mmUnsettle2->trigger();
        QCOMPARE(prompter.last().text, u"本次单据反结算成功。"_s);
        QCOMPARE(one(state), u"CK.1:0.0000:0,CK.2:0.0000:0,CK.3:0.0000:0"_s);
        list.yearClicked(u"前年"_s);
        list.mmSettle->trigger();
        QCOMPARE(prompter.last().text, u"当前表格没有单据信息。"_s);
    }

    // The list acts on the bill as listed: a version saved elsewhere since is refused; a
    // settlement with nothing to settle says so; F5 shows the search it runs.
    void staleRowsAndRefresh()
    {
        ScriptedPrompter prompter;
        makeBill(u"RK.1"_s, u"RK"_s, {.date = day(2), .ckName = u"总仓"_s},
                 {{.code = u"S1"_s, .name = u"螺丝"_s, .price = 2_m, .qty = 1_m, .jkPrice = 2_m, .money = 2_m}});
        exec(u"UPDATE BUSBILL SET LASTDATE = '2026-12-01 10:00:00.000'"_s);
        TfrmCKJH list;
        list.show();
        select(list, 0);
        exec(u"UPDATE BUSBILL_2 SET SPQTY = 999"_s);   // another workstation saves
        exec(u"UPDATE BUSBILL SET LASTDATE = '2026-12-01 10:00:01.000'"_s);
        list.btnSh->click();
        QCOMPARE(prompter.last().text, u"该单据已被其他电脑修改或删除，列表已刷新，请核对后再操作。"_s);
        QCOMPARE(one(u"SELECT COUNT(*) FROM STOCKINFO"_s), u"0"_s);
        exec(u"UPDATE BUSBILL SET LASTDATE = '2026-12-01 10:00:02.000'"_s);
        prompter.yesNoAnswers << true;
        list.btnDel->click();
        QCOMPARE(prompter.last().text, u"该单据已被其他电脑修改或删除，列表已刷新，请核对后再操作。"_s);
        QCOMPARE(one(u"SELECT COUNT(*) FROM BUSBILL"_s), u"1"_s);

        prompter.yesNoAnswers << true;
        list.mmSettle->trigger();
        QCOMPARE(prompter.last().text, u"表格中没有需要结算的已审核单据。"_s);

        list.btnShed->click();
        list.edtKey->setText(u"x"_s);
        list.btnRefresh->click();
        QVERIFY(list.btnAll->isChecked());
        QVERIFY(list.edtKey->text().isEmpty());
        QCOMPARE(list.dt1->date(), day(1));
        QCOMPARE(rows(list), 1);
    }

    // The search panel by keyboard: Delete there deletes nothing, Enter in a date searches, odd
    // ranges and a keyword without a field are pointed out; a bill deleted elsewhere says so.
    void searchPanelKeys()
    {
        ScriptedPrompter prompter;
        makeBill(u"CK.1"_s, u"CK"_s, {.date = day(1)});
        TfrmSXCH list;
        list.show();
        list.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&list));
        list.lsbYear->setFocus();
        QTest::keyClick(list.lsbYear, Qt::Key_Delete);
        QVERIFY(prompter.shown.isEmpty());
        QCOMPARE(rows(list), 1);

        list.dt1->setDate(QDate(2024, 12, 31));
        list.dt2->setDate(QDate(2024, 1, 1));
        list.dt2->setFocus();
        QTest::keyClick(list.dt2, Qt::Key_Return);
        QCOMPARE(prompter.last().text, u"开始日期不能晚于结束日期。"_s);
        list.dt1->setDate(QDate(2024, 1, 1));
        QTest::keyClick(list.dt2, Qt::Key_Return);
        QCOMPARE(rows(list), 0);   // Enter in a date searched

        list.btnRefresh->click();
        list.edtKey->setText(u"甲"_s);
        list.btnSearchClick();
        QCOMPARE(prompter.last().text, u"请先在“查询字段”中选择要查询的字段。"_s);

        exec(u"DELETE FROM BUSBILL"_s);   // another workstation
        select(list, 0);
        list.btnView->click();
        QCOMPARE(prompter.last().text, u"该单据已不存在，可能已被其他用户删除。"_s);
        QCOMPARE(rows(list), 0);
        // A month of the year chosen in the year list, however the year was chosen.
        auto clickItem = [](QListWidget *l, const QString &text) {
            QListWidgetItem *item = l->findItems(text, Qt::MatchExactly).value(0);
            QVERIFY(item);
            l->setCurrentItem(item);
            Q_EMIT l->itemClicked(item);
        };
        const int year = QDate::currentDate().year();
        clickItem(list.lsbYear, u"前年"_s);
        clickItem(list.lsbMonth, u"1月份"_s);
        QCOMPARE(list.dt1->date(), QDate(year - 2, 1, 1));
        QCOMPARE(list.dt2->date(), QDate(year - 2, 1, 31));
        list.lsbYear->setFocus();
        QTest::keyClick(list.lsbYear, Qt::Key_Down);   // 去年, chosen with the arrows alone
        QCOMPARE(list.lsbYear->currentItem()->text(), u"去年"_s);
        clickItem(list.lsbMonth, u"2月份"_s);
        QCOMPARE(list.dt1->date(), QDate(year - 1, 2, 1));
    }

    // An operator without 去审 and 删除 on the stock-out list: buttons, keys and pop-up items
    // all refuse; the stock-in list keeps its own rights.
    void rightsOfTheList()
    {
        ScriptedPrompter prompter;
        makeBill(u"CK.1"_s, u"CK"_s, {.date = day(1), .isSh = true});
        exec(u"INSERT INTO ZLUSERMODULE (USERCODE, MAINKEY, UPKEY, MODULEENNAME, MODULECHNAME, IFFORM, CANPOP) "
             u"SELECT 'E00001', MAINKEY, UPKEY, MODULEENNAME, MODULECHNAME, IFFORM, "
             u"IIF(UPKEY = 25 AND MODULEENNAME IN ('btnNoSh', 'btnDel', 'N11'), 0, 1) FROM ZLFUNMODULE"_s);
        G().UserCode = u"E00001"_s;
        QObject bar;
        m_dm->MenuPop(&bar);
        TfrmSXCH list;
        list.show();
        list.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&list));
        select(list, 0);
        QVERIFY(!list.btnNoSh->isEnabled());
        QVERIFY(!list.btnDel->isEnabled());
        QVERIFY(!list.mmSettle->isEnabled());
        QVERIFY(!list.mmSettle2->isEnabled());   // one right for both items
        QVERIFY(list.mmUnsettle->isEnabled());
        QTest::keyClick(list.DBGridMain, Qt::Key_F9, Qt::ControlModifier);
        list.N16->trigger();
        QTest::keyClick(list.DBGridMain, Qt::Key_Delete);
        QVERIFY(prompter.shown.isEmpty());
        QCOMPARE(one(u"SELECT IIF(ISSH, 1, 0) FROM BUSBILL"_s), u"1"_s);
        TfrmCKJH in;
        in.show();
        QVERIFY(in.btnNoSh->isEnabled());
    }

    // 新建 opens the editor; what it saves is listed and its lines shown below; 修改 opens
    // the bill with the list's captions.
    // Closing an editor opened from a long list reads back only the bills it saved: the list is
    // not opened again nor read to its end; the changed row, a new bill held back past the
    // loaded rows until the list reaches it, and the footers are right.
    void closingAnEditorTouchesOnlyItsBills()
    {
        ScriptedPrompter prompter;
        // What the editor's closing reads, without the live refresh that follows every commit.
        G().LiveRefresh = 0;
        m_dm->applyLiveRefreshSetting();
        makeUnit(u"K1"_s, u"东方五金"_s);
        for (int i = 1; i <= 120; ++i)
            makeBill(u"RK.%1"_s.arg(i, 3, 10, QChar(u'0')), u"RK"_s,
                     {.date = day(1 + i % 27), .billMan = u"张三"_s, .cusCode = u"K1"_s, .cusName = u"东方五金"_s,
                      .ysMoney = 2_m, .isSh = false, .ckName = u"总仓"_s, .billMoney = 2_m},
                     {{.code = u"S1"_s, .name = u"螺丝"_s, .price = 2_m, .qty = 1_m, .jkPrice = 2_m, .money = 2_m}});
        TfrmCKJH list;
        list.show();
        list.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&list));
        Dataset *d = list.DBGridMain->dataset();
        const int loaded = rows(list);
        QVERIFY(loaded < 120);
        const auto footer = [&list](const QString &f) {
            return list.DBGridMain->footerText(list.DBGridMain->displayColumnOfField(f));
        };
        QCOMPARE(footer(u"YSMONEY"_s), u"240.00"_s);
        QSignalSpy reopened(d, &Dataset::dataReset);
        const auto fillHeader = [](TfrmCKJHBill *ed) {
            ed->edtEmp->setText(u"张三"_s);
            ed->edtCustom->setText(u"K1)东方五金"_s);
            ed->edtShType->setText(u"采购入库"_s);
            ed->FillCkInfo(ed->cbbStock);
            ed->cbbStock->setCurrentIndex(ed->cbbStock->findText(u"总仓"_s));
        };

        select(list, 9);
        QCOMPARE(code(list), u"RK.010"_s);
        WhenModal([&](QWidget *w) {
            auto *ed = qobject_cast<TfrmCKJHBill *>(w);
            QVERIFY(ed);
            fillHeader(ed);
            ed->edtNote->setText(u"改过"_s);
            ed->lines->setData(ed->lines->index(0, BillLinesModel::Jk), u"1"_s);
            ed->lines->setData(ed->lines->index(0, BillLinesModel::Qty), u"3"_s);
            ed->lines->recalc(0, BillLinesModel::Qty);
            prompter.yesNoAnswers << false;
            ed->btnSaveClick();
            ed->close();
        });
        list.EditRecord();
        QCOMPARE(reopened.count(), 0);
        QCOMPARE(rows(list), loaded);
        QCOMPARE(code(list), u"RK.010"_s);
        QCOMPARE(d->fieldByName(u"BILLNOTE"_s).asString(), u"改过"_s);
        QCOMPARE(footer(u"YSMONEY"_s), u"244.00"_s);
        QCOMPARE(list.fdQuery->fieldByName(u"SPQTY"_s).asString(), u"3"_s);

        // Two bills typed one after the other in one editor.
        WhenModal([&](QWidget *w) {
            auto *ed = qobject_cast<TfrmCKJHBill *>(w);
            QVERIFY(ed);
            for (int n = 0; n < 2; ++n) {
                if (n == 1)
                    ed->btnAddClick();
                fillHeader(ed);
                ed->edtSN->setText(u"6901"_s);
                ed->edtSNKeyEnter();
                prompter.yesNoAnswers << false;
                ed->btnSaveClick();
            }
            QCOMPARE(ed->savedBills.size(), 2);
            ed->close();
        });
        list.AddRecord();
        QCOMPARE(reopened.count(), 0);
        QCOMPARE(rows(list), loaded);   // their numbers come after the loaded ones
        QCOMPARE(footer(u"YSMONEY"_s), u"248.00"_s);
        d->fetchAllRows();
        QStringList codes;
        for (int r = 0; r < d->recordCount(); ++r)
            codes << d->cell(r, d->fieldIndex(u"BILLCODE"_s)).toString();
        QCOMPARE(codes.size(), 122);
        QStringList sorted = codes;
        sorted.sort();
        QCOMPARE(codes, sorted);
        QCOMPARE(codes.last(), QDate::currentDate().toString(u"'RK.'yyyyMMdd'-00002'"_s));

        // A bill another workstation deleted meanwhile leaves the list when it is looked at again.
        select(list, 0);
        exec(u"DELETE FROM BUSBILL_2 WHERE BILLCODE = 'RK.001'"_s);
        exec(u"DELETE FROM BUSBILL WHERE BILLCODE = 'RK.001'"_s);
        list.ViewRecord();   // the viewer finds no bill and says so
        QCOMPARE(prompter.last().text, u"该单据已不存在，可能已被其他用户删除。"_s);
        QCOMPARE(rows(list), 121);
        QVERIFY(code(list) != u"RK.001"_s);
        QCOMPARE(footer(u"YSMONEY"_s), u"246.00"_s);
    }

    // The list shows every bill number, date and unit name whole (a name wider than half the
    // grid gets half of it), fitted to the rows once there are rows (not to the empty month it
    // opened on), with no empty band.
    void columnsShowWholeTexts()
    {
        ScriptedPrompter prompter;
        TfrmCKJH list;
        list.resize(1366, 768);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        QCOMPARE(rows(list), 0);
        const QString longName = u"广州市天河区东方五金机电设备批发有限公司第二门市部"_s;
        makeBill(u"RK.20261214-00001"_s, u"RK"_s, {.date = day(2), .cusCode = u"K1"_s, .cusName = longName});
        list.btnSearchClick();
        QCOMPARE(rows(list), 1);
        Shot(&list, u"ckjh-1366"_s);
        DataGrid *g = list.DBGridMain;
        const QFontMetrics fm(g->font());
        int used = 0;
        for (int c = 0; c < g->columnCount(); ++c)
            if (g->columnVisible(c))
                used += g->columnWidth(c);
        for (const auto &[field, text] : {std::pair{u"BILLCODE"_s, u"RK.20261214-00001"_s},
                                          std::pair{u"DDATE"_s, g->model()->index(0, g->displayColumnOfField(u"DDATE"_s) + 1).data().toString()},
                                          std::pair{u"CUSNAME"_s, longName}}) {
            const int c = g->displayColumnOfField(field);
            QVERIFY2(c >= 0, qPrintable(field));
            // A text wider than half the grid is given half of it (and the grid scrolls).
            QVERIFY2(g->columnWidth(c) >= std::min(fm.horizontalAdvance(text) + 8, std::max(200, g->viewport()->width() / 2)),
                     qPrintable(field));
        }
        QVERIFY(used >= g->viewport()->width() - 2 || g->horizontalScrollBar()->maximum() > 0);
    }

    void addAndEditThroughTheEditor()
    {
        ScriptedPrompter prompter;
        makeUnit(u"K1"_s, u"东方五金"_s);
        RegisterBillCommands();
        QVERIFY(Commands::Run(u"mmCKJH"_s));   // no main window here: nothing opens, nothing fails
        TfrmCKJH list;
        list.show();
        list.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&list));
        WhenModal([&](QWidget *w) {
            auto *ed = qobject_cast<TfrmCKJHBill *>(w);
            QVERIFY(ed);
            QCOMPARE(ed->windowTitle(), u"新建入库单"_s);
            ed->edtEmp->setText(u"张三"_s);
            ed->edtCustom->setText(u"K1)东方五金"_s);
            ed->edtShType->setText(u"采购入库"_s);
            ed->FillCkInfo(ed->cbbStock);
            ed->cbbStock->setCurrentIndex(ed->cbbStock->findText(u"总仓"_s));
            ed->edtSN->setText(u"6901"_s);
            ed->edtSNKeyEnter();
            prompter.yesNoAnswers << false;
            ed->btnSaveClick();
            ed->close();
        });
        list.btnAdd->click();
        QCOMPARE(rows(list), 1);
        QCOMPARE(list.DBGridDetail->model()->rowCount(), 1);
        QCOMPARE(list.fdQuery->fieldByName(u"SPCODE"_s).asString(), u"S1"_s);
        list.DBGridMain->setColumnTitle(list.DBGridMain->displayColumnOfField(u"CUSNAME"_s), u"供货单位"_s);
        WhenModal([&](QWidget *w) {
            auto *ed = qobject_cast<TfrmCKJHBill *>(w);
            QVERIFY(ed);
            QCOMPARE(ed->windowTitle(), u"编辑入库单"_s);
            QCOMPARE(ed->Label1->text(), u"供货单位"_s);   // the list's caption
            QCOMPARE(ed->lines->text(0, BillLinesModel::Code), u"S1"_s);
            ed->close();
        });
        list.activateWindow();   // the editor had it
        QVERIFY(QTest::qWaitForWindowActive(&list));
        QTest::keyClick(list.DBGridMain, Qt::Key_F2);
        WhenModal([&](QWidget *w) {
            auto *ed = qobject_cast<TfrmCKJHBill *>(w);
            QVERIFY(ed);
            QCOMPARE(ed->windowTitle(), u"查看入库单"_s);
            QVERIFY(!ed->btnSave->isEnabled());
            QVERIFY(!ed->btnSH->isEnabled());
            ed->close();
        });
        QTest::keyClick(list.DBGridMain, Qt::Key_Return);
    }
};

QTEST_MAIN(TestBillLists)
#include "tst_billlists.moc"
