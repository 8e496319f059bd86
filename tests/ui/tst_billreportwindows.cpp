/*
 * Works the report pages through their own buttons, boxes and grids over a few bills, and compares
 * the rows, footers, headings and messages with sums worked by hand. Before each test, init stores
 * one stock-in and two stock-out bills of March 2026. Most tests build a page, let showMarch
 * compute that month, then read the grid by field name through footer and title. Modal windows are
 * met by WhenModal, which has to be armed before the click that opens them, while message texts
 * are read back from a ScriptedPrompter. Printing, the home page and rights need extra data or
 * settings, which their tests add themselves.
 */
#include "Fixture.h"
#include "ModalDriver.h"
#include "ScriptedPrompter.h"
#include "core/reports/ReportStore.h"
#include "core/store/AppState.h"
#include "core/store/UnitDm.h"
#include "core/system/Commands.h"
#include "ui/bills/Unit_StockBill.h"
#include "ui/bills/BillCommands.h"
#include "ui/widgets/WindowHooks.h"
#include "ui/print/ReportPreview.h"
#include "ui/print/Unit_BillReport.h"
#include "ui/reports/ReportCommands.h"
#include "ui/reports/Unit_BillLRSUM.h"
#include "ui/reports/Unit_CKCount.h"
#include "ui/reports/Unit_CKJHDetail.h"
#include "ui/reports/Unit_CountNotGetMoney.h"
#include "ui/reports/Unit_CountNotPayMoney.h"
#include "ui/reports/Unit_EmpSum.h"
#include "ui/reports/Unit_KhSum.h"
#include "ui/reports/Unit_SaleReport.h"
#include "ui/reports/Unit_SXCHDetailCount.h"
#include "ui/reports/Unit_SpLRSum.h"
#include "ui/reports/Unit_XSCount.h"
#include "ui/shell/UnitUI.h"
#include "ui/widgets/DataGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTextDocumentFragment>
#include <QtTest>

using namespace Qt::StringLiterals;

// The line lists, statistics, receivables, payables and profit windows as a clerk uses them.
class TestBillReportWindows : public QObject, public TestFixture
{
    Q_OBJECT

    static QString footer(DataGrid *g, const QString &field)
    {
        // The footer is kept by display column, so the field name is first turned into a position.
        // A field the grid does not show has position -1, as statistics() checks.
        return g->footerText(g->displayColumnOfField(field));
    }
    static QString title(DataGrid *g, const QString &field)
    {
        // Header sections run one ahead of the display columns, hence the + 1: display column 0
        // has its heading in section 1. A field that is not shown gives -1 + 1 = 0 and so reads
        // the heading of section 0.
        return g->model()->headerData(g->displayColumnOfField(field) + 1, Qt::Horizontal).toString();
    }
    // The page on March 2026, shown and computed.
    static void showMarch(TfrmReportPage &page, const QString &shot)
    {
        page.resize(1280, 700);
        page.show();
        // Both dates go in before the click, because the rows are computed for the range the boxes
        // hold at that moment.
        page.dDate1->setDate(QDate(2026, 3, 1));
        page.dDate2->setDate(QDate(2026, 3, 31));
        page.btnCount->click();
        Shot(&page, shot);
    }
    // isVisibleTo tells whether the button would show once the page does, so the answer depends on
    // the button's own hidden state and not on whether the page is on screen.
    static bool visibleTool(TfrmReportPage &page, QToolButton *b) { return b->isVisibleTo(&page); }

private Q_SLOTS:
    void initTestCase()
    {
        // Wired as the program wires them: bills viewed from a row, rows printed.
        RegisterBillCommands();
        // The hook belongs to no window, so setting it once before the first test serves every
        // page built later.
        WindowHooks::printReport = PrintReport;
    }
    void init()
    {
        QVERIFY(setUp());
        // The expected texts have two decimals, such as "25.00" and "11.00", so the count, money
        // and price formats are fixed here instead of being left to whatever the settings hold.
        G().CountSet = u"0.00"_s;
        G().MoneySet = u"0.00"_s;
        G().PriceSet = u"0.00"_s;
        makeProduct(u"P1"_s, u"螺丝钉"_s);
        // The apostrophe matters: a query that pasted this name into its text without escaping
        // would break, and the tests filter and group by it.
        makeUnit(u"K1"_s, u"O'Neil"_s);
        makeEmployee(u"E1"_s, u"张三"_s);
        makeWarehouse(u"总仓"_s);
        // 10 pieces at 2.5 make 25. No payment is given, so the whole 25 is still owed to the unit
        // in the payables test.
        makeBill(u"RK.1"_s, u"RK"_s, {.date = QDate(2026, 3, 2), .billMan = u"张三"_s, .cusCode = u"K1"_s,
                                      .cusName = u"O'Neil"_s, .ysMoney = 25_m, .isSh = true, .ckName = u"总仓"_s,
                                      .billMoney = 25_m},
                 {{u"P1"_s, u"螺丝钉"_s, 2.5_m, 10_m, {}, 2.5_m, 25_m}});
        // 10 pieces at 4 make 40; less the 4 in yhMoney leaves 36 due, of which 10 is received, so
        // 26 stays open. The cost is 10 × 2.5 = 25. The receivables and profit sums all come from
        // these figures.
        makeBill(u"CK.1"_s, u"CK"_s, {.date = QDate(2026, 3, 5), .billMan = u"张三"_s, .cusCode = u"K1"_s,
                                      .cusName = u"O'Neil"_s, .ysMoney = 36_m, .getedMoney = 10_m, .isSh = true,
                                      .ckName = u"总仓"_s, .billMoney = 40_m, .yhMoney = 4_m},
                 {{u"P1"_s, u"螺丝钉"_s, 4_m, 10_m, {}, 4_m, 40_m, 2.5_m, 25_m}});
        // One piece at 4, not approved. Pages limited to approved bills leave it out, so a total
        // of 40 means CK.1 alone and 44 means both. Its date, a day after CK.1, gives the daily
        // report a second row.
        makeBill(u"CK.2"_s, u"CK"_s, {.date = QDate(2026, 3, 6), .billMan = u"张三"_s, .cusCode = u"K1"_s,
                                      .cusName = u"O'Neil"_s, .ysMoney = 4_m, .isSh = false, .ckName = u"总仓"_s,
                                      .billMoney = 4_m},
                 {{u"P1"_s, u"螺丝钉"_s, 4_m, 1_m, {}, 4_m, 4_m, 2.5_m, 2.5_m}});
    }
    void cleanup() { tearDown(); }

    // Every command of the reports menu opens its page (no main window here: nothing opens,
    // nothing fails).
    void commandsAreRegistered()
    {
        RegisterReportCommands();
        for (const char *c : {"mmCKJHDetail", "mmSXCHDetail", "mmCKCount", "mmXSCount", "mmYs", "mmYf", "mmSpLR", "mmBillLR",
                              "N2", "N5", "N6", "N10", "N13", "N14", "mmkhsum", "mmEmpSum"})
            QVERIFY2(Commands::Run(QString::fromLatin1(c)), c);
    }

    // The line lists: their filters, red unapproved lines, footers, and a line's bill opened
    // read-only by double-click or Enter.
    void lineLists()
    {
        ScriptedPrompter prompter;
        TfrmSXCHDetail out;
        QCOMPARE(out.windowTitle(), u"出库单明细表"_s);
        for (const char *name : {"btnUnit", "cbbUnit", "btnMan", "btnSpKg", "cbbkg", "btnMoneyType", "cbbShType", "cbbCK",
                                 "cbbClass"})
            QVERIFY2(out.findChild<QWidget *>(QLatin1StringView(name)), name);
        QCOMPARE(out.filterCheck(u"Unit"_s)->text(), u"单位名称"_s);
        QCOMPARE(out.filterCheck(u"ShType"_s)->text(), u"出库类型"_s);
        QVERIFY(!out.filterCombo(u"Class"_s)->isEditable());
        QVERIFY(out.filterCombo(u"Unit"_s)->isEditable());
        showMarch(out, u"sxchdetail"_s);
        QVERIFY(visibleTool(out, out.btnView));
        QVERIFY(!visibleTool(out, out.btnPrint));
        // The page starts on approved bills, so only CK.1's line is listed.
        QCOMPARE(out.DBGrid->model()->rowCount(), 1);
        // The radio button recomputes by itself; btnCount is not pressed again before CK.2's line
        // is expected.
        out.RadioButton3->click();
        QCOMPARE(out.DBGrid->model()->rowCount(), 2);
        // 10 + 1 pieces here and 40 + 4 money below. The price footer is a plain sum of the unit
        // prices, 4 + 4 = 8, not an average.
        QCOMPARE(footer(out.DBGrid, u"SPQTY"_s), u"11.00"_s);
        QCOMPARE(footer(out.DBGrid, u"SPMONEY"_s), u"44.00"_s);
        QCOMPARE(footer(out.DBGrid, u"SPPRICE"_s), u"8.00"_s);
        QCOMPARE(title(out.DBGrid, u"SPINPRICE"_s), u"成本价"_s);
        QCOMPARE(title(out.DBGrid, u"WLMONEY"_s), u"运输费用"_s);
        // A row has to be current before viewing, since the bill to open is taken from it. The
        // code is read from the same row, so the check holds whichever bill is sorted first.
        out.DBGrid->setCurrentIndex(out.DBGrid->model()->index(0, 1));
        const QString code = out.rows().fieldByName(u"BILLCODE"_s).asString();
        bool opened = false;
        WhenModal([&](QWidget *w) {
            auto *ed = qobject_cast<TfrmSXCHBill *>(w);
            QVERIFY(ed);
            QCOMPARE(ed->windowTitle(), u"查看出库单"_s);
            QCOMPARE(ed->edtCode->text(), code);
            QVERIFY(!ed->btnSave->isEnabled());
            // Set only after the checks above. A failing QVERIFY in a lambda returns from the
            // lambda alone, so the test also looks at this flag to know that the right window came
            // and was examined.
            opened = true;
            ed->close();
        });
        out.btnView->click();
        QVERIFY(opened);
        // Enter on the row opens it too; the page opens with the rows focused.
        out.activateWindow();
        // focusWidget() is null while the application has no active window, and activation is up
        // to the window system, so the test waits for it before asking about focus or sending
        // keys.
        QVERIFY(QTest::qWaitForWindowActive(&out));
        QCOMPARE(QApplication::focusWidget(), out.DBGrid);
        opened = false;
        WhenModal([&](QWidget *w) {
            opened = qobject_cast<TfrmSXCHBill *>(w) != nullptr;
            w->close();
        });
        QTest::keyClick(out.DBGrid, Qt::Key_Return);
        QVERIFY(opened);
        // Tab walks the panel from the dates down to the button.
        out.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&out));
        out.dDate2->setFocus();
        // A date box uses Tab to step through its own sections before letting the focus go. The
        // bound of four keeps the loop finite if the focus never leaves, and the comparison below
        // then fails.
        for (int i = 0; i < 4 && QApplication::focusWidget() == out.dDate2; ++i)   // through year, month, day
            QTest::keyClick(out.dDate2, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), out.filterCheck(u"Unit"_s));

        TfrmCKJHDetail in;
        QCOMPARE(in.filterCheck(u"Unit"_s)->text(), u"对方单位"_s);
        showMarch(in, u"ckjhdetail"_s);
        QCOMPARE(in.DBGrid->model()->rowCount(), 1);
        QCOMPARE(title(in.DBGrid, u"YSMONEY"_s), u"应付金额"_s);
        QCOMPARE(footer(in.DBGrid, u"SPMONEY"_s), u"25.00"_s);
        // An empty list: nothing to view.
        in.dDate1->setDate(QDate(2000, 1, 1));
        in.dDate2->setDate(QDate(2000, 1, 2));
        // No stored bill falls in these two days of 2000, so the list becomes empty and viewing
        // has to answer with a message instead of opening a window.
        in.btnCount->click();
        in.btnView->click();
        QCOMPARE(prompter.last().text, u"没有数据可查看。"_s);
    }

    // A unit typed that is no trading unit is said so and the box takes the focus; the grid
    // shows nothing rather than a wrong answer.
    void typedChoiceThatDoesNotExist()
    {
        ScriptedPrompter prompter;
        TfrmCKJHDetail in;
        showMarch(in, QString());
        in.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&in));
        in.filterCheck(u"Unit"_s)->setChecked(true);
        in.filterCombo(u"Unit"_s)->setEditText(u"乙"_s);
        in.btnCount->click();
        QCOMPARE(prompter.last().kind, u"warning"_s);
        QCOMPARE(prompter.last().title, u"系统警告"_s);
        QCOMPARE(prompter.last().text, u"往来单位“乙”不存在，请点击下拉按钮选择往来单位。"_s);
        // showMarch had listed one row. It has to go, or the old result would look like the answer
        // for the unit just typed.
        QCOMPARE(in.DBGrid->model()->rowCount(), 0);
        QCOMPARE(QApplication::focusWidget(), in.filterCombo(u"Unit"_s));
        // A unit that does exist brings the row back, so the refusal leaves the page usable, and
        // the apostrophe passes through the filter unharmed.
        in.filterCombo(u"Unit"_s)->setEditText(u"O'Neil"_s);
        in.btnCount->click();
        QCOMPARE(in.DBGrid->model()->rowCount(), 1);
    }

    // The statistics: one window, three groupings, the columns titled by the grouping.
    void statistics()
    {
        ScriptedPrompter prompter;
        TfrmXSCount count;
        QCOMPARE(count.windowTitle(), u"出库单统计报表"_s);
        QVERIFY(count.cbbType);
        QCOMPARE(count.Label3->text(), u"统计类型"_s);
        QCOMPARE(count.cbbType->count(), 3);
        QCOMPARE(count.cbbType->itemText(0), u"按往来单位统计"_s);
        QCOMPARE(count.cbbType->itemText(2), u"按商品统计"_s);
        // filterCheck gives null for a filter the page does not have, so this asserts that the box
        // is absent.
        QVERIFY(!count.filterCheck(u"MoneyType"_s));
        showMarch(count, u"xscount"_s);
        QVERIFY(!visibleTool(count, count.btnView));
        QVERIFY(!visibleTool(count, count.btnPrint));
        QCOMPARE(count.DBGrid->model()->rowCount(), 1);
        QCOMPARE(title(count.DBGrid, u"单位名称"_s), u"单位名称"_s);
        QCOMPARE(footer(count.DBGrid, u"出库金额"_s), u"40.00"_s);
        count.cbbType->setCurrentIndex(1);
        // setCurrentIndex does not emit activated, which Qt sends only for a choice made by the
        // user. Without this line the page would not hear of the new grouping.
        Q_EMIT count.cbbType->activated(1);
        QCOMPARE(count.DBGrid->displayColumnOfField(u"单位名称"_s), -1);
        QCOMPARE(title(count.DBGrid, u"经手人"_s), u"经手人"_s);
        // Only the approved CK.1 counts: 10 pieces, not 11.
        QCOMPARE(footer(count.DBGrid, u"出库数量"_s), u"10.00"_s);
        Shot(&count, u"xscount-handler"_s);

        TfrmCKCount in;
        QCOMPARE(in.windowTitle(), u"入库单统计表"_s);
        showMarch(in, u"ckcount"_s);
        QCOMPARE(footer(in.DBGrid, u"入库金额"_s), u"25.00"_s);
    }

    // Receivables and payables: the note, the unit chosen only, footers, and printing with
    // the default template of their kind.
    void owedAndOwing()
    {
        ScriptedPrompter prompter;
        TfrmYsGetCount ys;
        QCOMPARE(ys.windowTitle(), u"应收款统计"_s);
        QCOMPARE(ys.Label3->text(), u"提醒：未审核单据不在统计范围内"_s);
        QVERIFY(!ys.filterCombo(u"Unit"_s)->isEditable());
        // The approval buttons are missing altogether here, as the null pointer shows, in keeping
        // with the reminder that unapproved bills are not counted.
        QVERIFY(!ys.RadioButton1);
        showMarch(ys, u"ysgetcount"_s);
        QVERIFY(visibleTool(ys, ys.btnPrint));
        QCOMPARE(ys.DBGrid->model()->rowCount(), 1);
        QCOMPARE(title(ys.DBGrid, u"NOGETMONEY"_s), u"未收总金额"_s);
        // 36 due less 10 received. CK.2's 4 would make it 30 if unapproved bills were let in.
        QCOMPARE(footer(ys.DBGrid, u"NOGETMONEY"_s), u"26.00"_s);
        QCOMPARE(footer(ys.DBGrid, u"YHMONEY"_s), u"4.00"_s);

        // The unit is only picked: the choice shows in the box and narrows the report.
        TfrmReportPage::setFilterText(ys.filterCombo(u"Unit"_s), u"O'Neil"_s);
        ys.filterCheck(u"Unit"_s)->setChecked(true);
        QCOMPARE(ys.filterCombo(u"Unit"_s)->currentText(), u"O'Neil"_s);
        ys.btnCount->click();
        QCOMPARE(ys.DBGrid->model()->rowCount(), 1);
        TfrmReportPage::setFilterText(ys.filterCombo(u"Unit"_s), u"甲"_s);
        ys.btnCount->click();
        QCOMPARE(ys.DBGrid->model()->rowCount(), 0);
        QCOMPARE(prompter.last().text, u"往来单位“甲”不存在，请点击下拉按钮选择往来单位。"_s);

        TfrmYfGetCount yf;
        showMarch(yf, u"yfgetcount"_s);
        QCOMPARE(title(yf.DBGrid, u"NOGETMONEY"_s), u"未付总金额"_s);
        // RK.1 alone: 25 due with nothing paid.
        QCOMPARE(footer(yf.DBGrid, u"NOGETMONEY"_s), u"25.00"_s);
        // Each kind, the two profit reports included, must have at least one template stored. The
        // kind's number is the failure message, so a missing one can be told from the rest.
        for (int kind : {int(ReportStore::btNotGetMoney), int(ReportStore::btNotPayMoney), int(ReportStore::btSpLRSum),
                         int(ReportStore::btBillLRSum)})
            QVERIFY2(one(u"SELECT COUNT(*) FROM REPORTS WHERE TYPE = %1"_s.arg(kind)).toInt() > 0,
                     qPrintable(QString::number(kind)));
    }

    // The profit windows: their panel texts, no view or print button, footers.
    void profit()
    {
        ScriptedPrompter prompter;
        TfrmSpLR line;
        QCOMPARE(line.windowTitle(), u"商品利润明细"_s);
        QCOMPARE(line.Label3->text(), u"未审核单据不在统计范围内"_s);
        QCOMPARE(line.filterCheck(u"SpKg"_s)->text(), u"货品规格"_s);
        showMarch(line, u"splr"_s);
        QVERIFY(!visibleTool(line, line.btnView));
        QVERIFY(!visibleTool(line, line.btnPrint));
        QCOMPARE(line.DBGrid->model()->rowCount(), 1);
        // Profit by line is the line's money less its cost: 40 - 25 = 15. CK.2 is not approved and
        // adds nothing.
        QCOMPARE(footer(line.DBGrid, u"MYMONEY"_s), u"15.00"_s);

        TfrmBillLRSum bill;
        QCOMPARE(bill.Label3->text(), u"提醒：未审核单据不在统计范围内\n\n    利润=应收金额-成本金额"_s);
        showMarch(bill, u"billlrsum"_s);
        // Profit by bill starts from the amount due, after the reduction of 4: 36 - 25 = 11. That
        // is why it differs from the 15 by line for the same bill.
        QCOMPARE(footer(bill.DBGrid, u"MYMONEY"_s), u"11.00"_s);
        QCOMPARE(title(bill.DBGrid, u"MYMONEY"_s), u"整单利润"_s);
    }

    // The period windows: the range's quick choice sets the dates only, a year window starts on
    // the year, the chart follows the rows and can be switched off.
    void periodWindows()
    {
        ScriptedPrompter prompter;
        TfrmMonthSale month;
        QCOMPARE(month.windowTitle(), u"每月商品出库统计"_s);
        QCOMPARE(month.Label3->text(), u"月份选择"_s);
        QVERIFY(month.cbbMonth);
        QCOMPARE(month.cbbMonth->currentText(), u"本月"_s);
        QVERIFY(!month.filterCombo(u"Unit"_s)->isEditable());
        QCOMPARE(month.filterCombo(u"Sh"_s)->count(), 2);
        // Index -1 means no approval state is chosen, so both stock-out bills are counted: 40 + 4
        // = 44 in a single row for the month and product.
        QCOMPARE(month.filterCombo(u"Sh"_s)->currentIndex(), -1);
        showMarch(month, u"monthsale"_s);
        QCOMPARE(month.DBGrid->model()->rowCount(), 1);   // 2026-03, P1 (both bills, every state)
        QCOMPARE(footer(month.DBGrid, u"SPMONEY"_s), u"44.00"_s);
        QCOMPARE(month.chart->bars().size(), 1);
        QCOMPARE(month.chart->bars().first().label, u"2026-03"_s);
        QCOMPARE(month.chart->bars().first().value, 44_m);
        month.cbbMonth->setCurrentIndex(month.cbbMonth->findText(u"上月"_s));
        Q_EMIT month.cbbMonth->activated(month.cbbMonth->currentIndex());
        QCOMPARE(month.dDate1->date(), QDate(2026, 2, 1));
        QCOMPARE(month.dDate2->date(), QDate(2026, 2, 28));
        QCOMPARE(month.DBGrid->model()->rowCount(), 1);   // not computed until asked
        month.btnCount->click();
        QCOMPARE(month.DBGrid->model()->rowCount(), 0);
        QVERIFY(month.chart->bars().isEmpty());
        month.chkChart->setChecked(false);
        QVERIFY(!month.chart->isVisible());

        TfrmYearSaleBill year;
        year.show();
        // The opening range has to be read before showMarch replaces it with March 2026.
        QCOMPARE(year.dDate1->date(), QDate(QDate::currentDate().year(), 1, 1));
        QCOMPARE(year.cbbYear->currentText(), u"今年"_s);
        QVERIFY(!visibleTool(year, year.btnPrint));
        showMarch(year, u"yearsalebill"_s);
        // This column adds the amounts due, 36 + 4, not the bill money, which would give 44.
        QCOMPARE(footer(year.DBGrid, u"YSMONEY"_s), u"40.00"_s);

        TfrmDaySale day;
        QVERIFY(!day.cbbMonth && !day.cbbYear);
        QVERIFY(day.filterCombo(u"Unit"_s)->isEditable());
        showMarch(day, u"daysale"_s);
        // CK.1 on the 5th and CK.2 on the 6th: two days, so two rows and two bars.
        QCOMPARE(day.DBGrid->model()->rowCount(), 2);
        QCOMPARE(day.chart->bars().size(), 2);

        TfrmKhSum unit;
        showMarch(unit, u"khsum"_s);
        QCOMPARE(unit.DBGrid->model()->rowCount(), 1);
        // Approved bills only at first, hence 40. The employee page below is switched by
        // RadioButton3 to both bills, hence 44.
        QCOMPARE(footer(unit.DBGrid, u"BILLMONEY"_s), u"40.00"_s);
        QCOMPARE(unit.chart->bars().first().label, u"O'Neil"_s);
        TfrmEmpSum man;
        showMarch(man, u"empsum"_s);
        man.RadioButton3->click();
        QCOMPARE(footer(man.DBGrid, u"BILLMONEY"_s), u"44.00"_s);
    }

    // The chart prints on a page after the rows, as shown: the window's caption over the
    // picture, within the paper; switched off, nothing more is printed.
    void chartPrintsAfterRows()
    {
        ScriptedPrompter prompter;
        G().printfClosefrm = 0;
        G().Printer = u"办公室打印机"_s;
        QList<Report::Document> printed;
        // Takes the place of the real print routine: the finished document is kept for inspection,
        // and returning true reports success to the caller.
        g_printDocument = [&printed](const Report::Document &doc, const QString &, QWidget *) {
            printed << doc;
            return true;
        };
        // The replacement refers to the local list, so it must not outlive this test. The guard
        // puts the real routine back even when a failed check returns early.
        const auto restore = qScopeGuard([] { g_printDocument = PrintDocument; });
        TfrmDaySale day;
        showMarch(day, u"daysale"_s);
        const auto printThrough = [&day] {
            // The print button opens the preview as a modal window, so the handler that presses
            // its print button is set up first.
            WhenModal([](QWidget *w) {
                auto *dlg = qobject_cast<TfrmBillReport *>(w);
                QVERIFY(dlg);
                dlg->btnPrintClick();
            });
            day.btnPrint->click();
        };
        printThrough();
        QCOMPARE(printed.size(), 1);
        // A copy, not a reference: the second printing appends to the list, which may move its
        // elements, while this document is still needed for the page count at the end.
        const Report::Document doc = printed.first();
        QVERIFY(doc.pages.size() >= 2);
        const Report::Page &last = doc.pages.last();
        QCOMPARE(last.texts.size(), 1);
        QCOMPARE(last.texts.first().text, day.windowTitle());
        QCOMPARE(last.images.size(), 1);
        const Report::ImageItem &chart = last.images.first();
        QVERIFY(!chart.image.isNull());
        QVERIFY(QRectF(0, 0, doc.width, doc.height).contains(chart.rect));
        QVERIFY(chart.rect.width() > doc.width / 2);
        // The PDF is written only when the VN_SHOTS environment variable names a folder; an
        // ordinary run leaves no file.
        if (!qEnvironmentVariableIsEmpty("VN_SHOTS"))
            Report::WritePdf(doc, QString::fromLocal8Bit(qgetenv("VN_SHOTS")) + u"/daysale-print.pdf"_s, nullptr);
        // The rows are on the pages before it.
        QStringList texts;
        for (const Report::TextItem &t : doc.pages.first().texts)
            texts << t.text;
        // The date of CK.1, which appears in the rows. The joined text is searched as well, so a
        // date inside a longer text counts too.
        QVERIFY2(texts.contains(u"2026-03-05"_s) || texts.join(u'|').contains(u"2026-03-05"_s), qPrintable(texts.join(u'|')));

        day.chkChart->setChecked(false);
        printThrough();
        QCOMPARE(printed.size(), 2);
        // Exactly one page fewer: the chart page goes and the pages of rows stay as they were.
        QCOMPARE(printed.last().pages.size(), doc.pages.size() - 1);
        for (const Report::Page &p : printed.last().pages)
            QVERIFY(p.images.isEmpty());
    }

    // The home page's figures: today's and this month's approved stock-out, bills waiting for
    // approval, stock rows below their limit; a dash for what cannot be read, never a box.
    void homeGlance()
    {
        ScriptedPrompter prompter;
        // Stock 2 against a lower limit of 5 makes the one row below its limit.
        makeProduct(u"P2"_s, u"锤子"_s, {.low = 5_m});
        makeStock(u"总仓"_s, u"P2"_s, 2_m);
        // No date is given here, and the bill is expected under today. Of the three made this way
        // only CK.T1 may count towards today's figure: CK.T2 is not approved and RK.T3 is
        // stock-in.
        makeBill(u"CK.T1"_s, u"CK"_s, {.isSh = true, .billMoney = 12.5_m}, {{u"P1"_s}});
        makeBill(u"CK.T2"_s, u"CK"_s, {.isSh = false, .billMoney = 100_m}, {{u"P1"_s}});
        makeBill(u"RK.T3"_s, u"RK"_s, {.isSh = true, .billMoney = 7_m}, {{u"P1"_s}});
        const QDate today = QDate::currentDate();
        // Another day of the same month: yesterday, or tomorrow when today is the 1st. Always
        // taking yesterday would put CK.T4 into the previous month on the 1st and break the
        // monthly sum.
        const QDate other = today.day() > 1 ? today.addDays(-1) : today.addDays(1);
        makeBill(u"CK.T4"_s, u"CK"_s, {.date = other, .isSh = true, .billMoney = 2_m}, {{u"P1"_s}});
        TfrmUI home;
        home.show();
        // The labels hold HTML, so the markup is stripped before the wording is compared.
        auto plain = [](QLabel *l) { return QTextDocumentFragment::fromHtml(l->text()).toPlainText(); };
        // The figures arrive after show() returns, so the test keeps the event loop running until
        // none is pending.
        QTRY_VERIFY(!home.glancePending());
        QCOMPARE(plain(home.lbTodayOut), u"今日出库金额：12.50"_s);
        // CK.T1's 12.50 plus CK.T4's 2.00.
        QCOMPARE(plain(home.lbMonthOut), u"本月出库金额：14.50"_s);
        QCOMPARE(plain(home.lbUnapproved), u"未审核单据：2 张"_s);   // CK.T2 and the fixture's CK.2
        QCOMPARE(plain(home.lbBelowLower), u"低于库存下限：1 条"_s);
        home.resize(900, 420);
        QTest::qWait(20);
        Shot(&home, u"home-glance"_s);
        // Without a connection: dashes, and no box.
        m_dm->fdCon().close();
        home.refreshGlance();
        QTRY_VERIFY(!home.glancePending());
        QCOMPARE(plain(home.lbTodayOut), u"今日出库金额：—"_s);
        QCOMPARE(plain(home.lbBelowLower), u"低于库存下限：—"_s);
        QVERIFY(prompter.shown.isEmpty());
        // The connection has to be open again, because the monthly page below reads from it.
        QVERIFY(m_dm->fdCon().open());

        // The month's figure opens the month's page on approved bills only: the same 14.50.
        TfrmMonthSaleBill month;
        // The command finds its page through this static pointer, so the link works on the local
        // window, whose filter and footer can then be read.
        TfrmMonthSaleBill::frmMonthSaleBill = &month;
        month.show();
        RegisterReportCommands();
        // Emits what a click on the figure would send.
        home.lbMonthOut->linkActivated(u"#"_s);
        QCOMPARE(month.filterCombo(u"Sh"_s)->currentText(), u"已审核"_s);
        QCOMPARE(month.filterCombo(u"Sh"_s)->count(), 2);
        QCOMPARE(footer(month.DBGrid, u"BILLMONEY"_s), u"14.50"_s);
        // The window is local and about to be destroyed; the pointer is cleared so that it does
        // not dangle.
        TfrmMonthSaleBill::frmMonthSaleBill = nullptr;
    }

    // Rights of the windows' own controls.
    void rights()
    {
        ScriptedPrompter prompter;
        // Gives the user a copy of the whole rights catalogue, allowed everywhere except keys 3001
        // and 3402. As the checks below show, these guard the view button of one page and the
        // print button of the other.
        exec(u"INSERT INTO ZLUSERMODULE (USERCODE, MAINKEY, UPKEY, MODULEENNAME, MODULECHNAME, IFFORM, CANPOP) "
             u"SELECT 'E00001', MAINKEY, UPKEY, MODULEENNAME, MODULECHNAME, IFFORM, "
             u"IIF(MAINKEY IN (3001, 3402), 0, 1) FROM ZLFUNMODULE"_s);
        G().UserCode = u"E00001"_s;
        QObject bar;
        // Comes after the user code is set and before the windows are built, so the pages find
        // this user's rights. A bare QObject stands in for the menu bar.
        m_dm->MenuPop(&bar);
        TfrmCKJHDetail in;
        in.show();
        QVERIFY(!in.btnView->isEnabled());
        // The neighbouring export button stays enabled, so the refusal touches one control and not
        // the whole page.
        QVERIFY(in.btnExcel->isEnabled());
        TfrmYsGetCount ys;
        ys.show();
        QVERIFY(!ys.btnPrint->isEnabled());
        QVERIFY(ys.btnExcel->isEnabled());
    }
};

QTEST_MAIN(TestBillReportWindows)
#include "tst_billreportwindows.moc"
