/*
 * Drives the stock view and the stock reports through their own widgets and compares what the user
 * would see: row counts, footer totals, colours and message texts. Before each test a small
 * account set is seeded with three products, their stock and two bills, and most expected numbers
 * are worked out from those few rows. A ScriptedPrompter takes the place of the message boxes:
 * answers are queued before a command is triggered, and the texts shown are read back afterwards.
 * Some checks read the database directly, because a command can change a row without the open grid
 * showing it yet.
 */
#include "Fixture.h"
#include "ScriptedPrompter.h"
#include "core/sql/Dataset.h"
#include "core/store/AppState.h"
#include "core/store/UnitDm.h"
#include "core/reports/ReportStore.h"
#include "print/ReportEngine.h"
#include "print/ReportTemplate.h"
#include "ui/print/ReportRun.h"
#include "ui/reports/Unit_InOutDetail.h"
#include "ui/reports/Unit_InOutDetailByUnit.h"
#include "ui/reports/Unit_InOutSum.h"
#include "ui/reports/Unit_ViewStock.h"
#include "ui/widgets/DataGrid.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QSqlQuery>
#include <QtTest>

using namespace Qt::StringLiterals;

// The stock view and the stock reports as a clerk uses them: what they show, their commands'
// messages, their rights.
class TestStockWindows : public QObject, public TestFixture
{
    Q_OBJECT

    static QString footer(DataGrid *g, const QString &field)
    {
        // Footer texts are addressed by displayed column, so the field name is translated first
        // and the tests stay independent of the column order.
        return g->footerText(g->displayColumnOfField(field));
    }
    // Saves a picture of the page for a look by eye (VN_SHOTS=folder).
    static void shoot(QWidget *w, const QString &name)
    {
        // An unset and an empty variable both mean no picture. The result of the save is not
        // checked, so a folder that cannot be written does not fail a test.
        const QString dir = qEnvironmentVariable("VN_SHOTS");
        if (!dir.isEmpty())
            w->grab().save(dir + u'/' + name + u".png"_s);
    }

private Q_SLOTS:
    // Qt Test runs this before each test function, so every test may change or delete the seeded
    // rows without affecting the next one's starting numbers.
    void init()
    {
        QVERIFY(setUp());
        // The number formats are fixed here because footers, prints and stored prices are compared
        // as text with two decimals, such as "30.50".
        G().iShowZero = 0;
        G().SpState = 0;
        G().CountSet = u"0.00"_s;
        G().MoneySet = u"0.00"_s;
        G().PriceSet = u"0.00"_s;
        makeWarehouse(u"总仓"_s);
        // The low limit of 10 lies just above P1's stock of 9.5. P2 is retired, which lets the
        // colour test show that gray wins over red.
        makeProduct(u"P1"_s, u"螺丝钉"_s, {.low = 10_m});
        makeProduct(u"P2"_s, u"停用的"_s, {.state = false});
        makeProduct(u"P3"_s, u"锤子🔨"_s);
        // Quantity times price gives the money footer: 9.5 × 2 = 19, 1 × 1 = 1 and 20 × 3.333 =
        // 66.66. The quantities add up to 30.5.
        makeStock(u"总仓"_s, u"P1"_s, 9.5_m, {.price = 2_m, .name = u"螺丝钉"_s});
        makeStock(u"总仓"_s, u"P2"_s, 1_m, {.price = 1_m, .name = u"停用的"_s});
        makeStock(u"总仓"_s, u"P3"_s, 20_m, {.price = 3.333_m, .name = u"锤子🔨"_s});
        // An approved receipt of 12 at 2, so 24 in money. The seeded stock of 9.5 equals this
        // receipt less the issue below, while approved bills alone give 12, so the tests can tell
        // the two figures apart.
        makeBill(u"RK.1"_s, u"RK"_s, {.billMan = u"张三"_s, .isSh = true, .ckName = u"总仓"_s},
                 {{u"P1"_s, u"螺丝钉"_s, 2_m, 12_m, {}, 2_m, 24_m}});
        // An issue of 2.5 that is not approved. It separates the views that show approved bills
        // from those that show both.
        makeBill(u"CK.1"_s, u"CK"_s, {.billMan = u"张三"_s, .isSh = false, .ckName = u"总仓"_s},
                 {{u"P1"_s, u"螺丝钉"_s, 4_m, 2.5_m, {}, 4_m, 10_m}});
    }
    void cleanup() { tearDown(); }

    void stockViewShowsAndColours()
    {
        ScriptedPrompter prompter;
        TfrmViewStock w;
        w.resize(1280, 700);
        w.show();
        QCOMPARE(w.DBGrid->model()->rowCount(), 3);
        QCOMPARE(w.tvSpClass->topLevelItem(0)->text(0), u"所有类别"_s);
        // The footer is polled because its total may arrive through the event loop after the page
        // is shown. Once the quantity is there, the money total is compared directly.
        QTRY_COMPARE(footer(w.DBGrid, u"SPQTY"_s), u"30.50"_s);
        QCOMPARE(footer(w.DBGrid, u"SPMONEY"_s), u"86.66"_s);   // 19 + 1 + 66.66
        QVERIFY(!w.btnView->isVisible());

        // "10" marks 9.5 red, but a retired product stays gray.
        Dataset &rows = w.rows();
        // Finds a row by product code, so the colour checks do not depend on the sort order. The
        // dataset's row number is used as the grid's row number; -1 means the code is not in the
        // view.
        auto rowOf = [&](const char *code) {
            for (int r = 0; r < rows.recordCount(); ++r)
                if (rows.cell(r, rows.fieldIndex(u"SPCODE"_s)).toString() == QLatin1StringView(code))
                    return r;
            return -1;
        };
        // An invalid QColor means no special colour. P1 is already below its own low limit here,
        // so it is the number typed into edtQty that turns it red, not that limit.
        QCOMPARE(w.DBGrid->rowColor(rowOf("P1")), QColor());
        QCOMPARE(w.DBGrid->rowColor(rowOf("P2")), QColor(0x80, 0x80, 0x80));
        // Real key events are sent because setText would bypass input filtering; the letter is
        // dropped and "10" remains.
        QTest::keyClicks(w.edtQty, u"1a0"_s);   // only digits go in
        QCOMPARE(w.edtQty->text(), u"10"_s);
        QCOMPARE(w.DBGrid->rowColor(rowOf("P1")), QColor(Qt::red));
        // P2 has 1 in stock, also below 10, yet keeps its gray; P3 has 20 and stays uncoloured.
        QCOMPARE(w.DBGrid->rowColor(rowOf("P2")), QColor(0x80, 0x80, 0x80));
        QCOMPARE(w.DBGrid->rowColor(rowOf("P3")), QColor());
        shoot(&w, u"viewstock"_s);

        // A key without a field is pointed out, not run.
        w.edtKey->setText(u"锤子"_s);
        w.btnSearch->click();
        QCOMPARE(prompter.last().text, u"请先在“查询字段”中选择要查询的字段。"_s);
        QCOMPARE(prompter.last().title, u"系统警告"_s);
        QCOMPARE(w.DBGrid->model()->rowCount(), 3);
        w.cbbField->setCurrentText(u"商品名称"_s);
        // Return in the key box starts the search just as the button does. Only P3's name contains
        // the key, so one row with a quantity of 20 is left.
        QTest::keyClick(w.edtKey, Qt::Key_Return);
        QCOMPARE(w.DBGrid->model()->rowCount(), 1);
        QTRY_COMPARE(footer(w.DBGrid, u"SPQTY"_s), u"20.00"_s);

        // The reminder counts every row found.
        w.btnRefresh->click();
        // The refresh has to come first: the search above left only P3 in the view, and the row
        // expected in the count is P1, with 9.5 against a low limit of 10.
        w.N12->trigger();
        QVERIFY(w.pnlTip->isVisible());
        QCOMPARE(w.Label9->text(), u"0 条"_s);
        QCOMPARE(w.Label11->text(), u"1 条"_s);
        shoot(&w, u"viewstock-tip"_s);
        w.btnTipClose->click();
        QVERIFY(!w.pnlTip->isVisible());
        // Escape takes the panel away, not the page.
        w.N12->trigger();
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(!w.pnlTip->isVisible());
        QVERIFY(w.isVisible());

        // One warehouse, then every warehouse again: through the blank entry or 刷新, which
        // shows so in the drop-down.
        makeWarehouse(u"分仓"_s);
        // The second warehouse was added while the page was already open, so the drop-down is
        // opened once before its entries are counted: the blank one and two warehouses make 3.
        w.cbbStock->showPopup();
        w.cbbStock->hidePopup();
        QCOMPARE(w.cbbStock->itemText(0), QString());
        QCOMPARE(w.cbbStock->count(), 3);
        w.cbbStock->setCurrentIndex(w.cbbStock->findText(u"分仓"_s));
        // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the
        // signal is sent by hand. The new warehouse holds no stock, hence no rows.
        Q_EMIT w.cbbStock->activated(w.cbbStock->currentIndex());
        QCOMPARE(w.DBGrid->model()->rowCount(), 0);
        w.btnRefresh->click();
        QCOMPARE(w.cbbStock->currentText(), QString());
        QCOMPARE(w.DBGrid->model()->rowCount(), 3);
    }

    void stockViewCommands()
    {
        ScriptedPrompter prompter;
        TfrmViewStock w;
        w.show();
        Dataset &rows = w.rows();
        // The commands work on the dataset's current row, so each step places it with locate
        // before triggering one.
        QVERIFY(rows.locate(u"SPCODE"_s, u"P3"_s));

        // A typed cost: not a number, then one with too many decimals.
        prompter.inputAnswers << u"abc"_s;
        w.N3->trigger();
        QCOMPARE(prompter.last().text, u"请输入合法数字。"_s);
        QCOMPARE(prompter.last().title, u"友情提示"_s);
        // Both answers are queued before the trigger, since the input and the question are handled
        // within that one call. 4.567 is rounded to 4.57, not cut to 4.56, and reads back as
        // 4.5700 with the column's four decimals.
        prompter.inputAnswers << u"4.567"_s;
        prompter.yesNoAnswers << true;
        w.N3->trigger();
        // The question comes second to last and the result last, so the pair is read from the end
        // of the list and earlier messages do not matter.
        QCOMPARE(prompter.shown[prompter.shown.size() - 2].text, u"确定要设置当前的库存成本吗？"_s);
        QCOMPARE(prompter.last().text, u"商品编码： P3 的平均成本价修改成功，点刷新按钮获取最新数据。"_s);
        QCOMPARE(one(u"SELECT CAST(SPPRICE AS VARCHAR(30)) FROM STOCKINFO WHERE SPCODE='P3'"_s), u"4.5700"_s);

        // A row a bill names cannot be deleted; one no bill names can, after the question.
        QVERIFY(rows.locate(u"SPCODE"_s, u"P1"_s));
        // Both seeded bills name P1. No yes/no answer is queued because the refusal is expected
        // without a question.
        w.N11->trigger();
        QCOMPARE(prompter.last().text, u"已有单据在引用了此件商品，不能删除。"_s);
        QVERIFY(rows.locate(u"SPCODE"_s, u"P2"_s));
        prompter.yesNoAnswers << true;
        w.N11->trigger();
        QCOMPARE(prompter.shown[prompter.shown.size() - 2].text, u"确定要删除此库存记录？删除后不能恢复。"_s);
        QCOMPARE(prompter.last().text, u"此库存记录已删除，请点击刷新按钮查看最新库存状况。"_s);
        QCOMPARE(one(u"SELECT COUNT(*) FROM STOCKINFO WHERE SPCODE='P2'"_s), u"0"_s);

        // Recompute: Σ approved in − Σ approved out; the unapproved issue does not count.
        w.N10->trigger();
        QCOMPARE(prompter.last().text, u"计算完成，请点击本窗口的刷新按钮查看最新库存状态。"_s);
        // The result is 12 and not the seeded 9.5: RK.1 brings in 12, and the 2.5 of CK.1 would
        // count only once approved.
        QCOMPARE(one(u"SELECT CAST(SPQTY AS VARCHAR(30)) FROM STOCKINFO WHERE SPCODE='P1'"_s), u"12.0000"_s);

        // An empty view answers each command with its own words.
        exec(u"DELETE FROM STOCKINFO"_s);
        // The rows were deleted behind the page's back, so the view has to be reloaded before it
        // is empty.
        w.btnRefresh->click();
        QCOMPARE(w.DBGrid->model()->rowCount(), 0);
        struct Case
        {
            QAction *item;
            QString text, title;
        };
        for (const Case &c : {Case{w.N3, u"没有库存数据。"_s, u"系统警告"_s}, Case{w.N8, u"没有库存数据。"_s, u"系统警告"_s},
                              Case{w.N11, u"当前没有库存记录可操作。"_s, u"系统警告"_s},
                              Case{w.N12, u"当前表格中没有库存记录。"_s, u"友情提示"_s}}) {
            c.item->trigger();
            QCOMPARE(prompter.last().text, c.text);
            QCOMPARE(prompter.last().title, c.title);
        }
    }

    // Each report is filled as soon as it is shown, so the first row counts are checked without
    // pressing its count button.
    void reportsShowTheirPeriod()
    {
        ScriptedPrompter prompter;
        TfrmInOutDetail ledger;
        ledger.resize(1280, 700);
        ledger.show();
        QVERIFY(ledger.RadioButton1->isChecked());
        QCOMPARE(ledger.DBGrid->model()->rowCount(), 1);   // the unapproved issue is left out
        // Choosing the other option reruns the report by itself. Issues count as negative, so the
        // two rows total 12 − 2.5 = 9.5.
        ledger.RadioButton3->click();
        QCOMPARE(ledger.DBGrid->model()->rowCount(), 2);
        QCOMPARE(footer(ledger.DBGrid, u"SPQTY"_s), u"9.50"_s);
        shoot(&ledger, u"inoutdetail"_s);

        TfrmInOutDetailByUnit byUnit;
        byUnit.resize(1280, 700);
        byUnit.show();
        QCOMPARE(byUnit.DBGrid->model()->rowCount(), 1);
        // Only the approved receipt is in this total, 12 × 2 = 24; the unapproved issue's 10 has
        // no part in it.
        QCOMPARE(footer(byUnit.DBGrid, u"SPMONEY"_s), u"24.00"_s);
        QVERIFY(byUnit.filterCheck(u"Unit"_s));
        shoot(&byUnit, u"inoutdetailbyunit"_s);

        TfrmInOutSum sum;
        sum.resize(1280, 700);
        sum.show();
        QCOMPARE(sum.Label3->text(), u"未审核单据不在汇总范围"_s);
        QCOMPARE(sum.DBGrid->model()->rowCount(), 1);
        // This is the quantity held in the stock row. The approved bills alone would give 12.
        QCOMPARE(footer(sum.DBGrid, u"NOWQTY"_s), u"9.50"_s);
        QCOMPARE(sum.DBGrid->model()->headerData(sum.DBGrid->displayColumnOfField(u"THISQTY"_s) + 1, Qt::Horizontal,
                                                 Qt::ForegroundRole)
                     .value<QColor>(),
                 QColor(Qt::red));
        shoot(&sum, u"inoutsum"_s);

        // A range that ends before it begins is pointed out, not run.
        sum.dDate1->setDate(QDate(2030, 1, 1));
        sum.btnCount->click();
        QCOMPARE(prompter.last().text, u"开始日期不能晚于结束日期。"_s);
        // A refused range leaves the previous result in the grid.
        QCOMPARE(sum.DBGrid->model()->rowCount(), 1);

        // Nothing in the period: export and print say so.
        sum.dDate1->setDate(QDate(2000, 1, 1));
        // Both ends move to a month without bills, so the range is valid but the result is empty.
        sum.dDate2->setDate(QDate(2000, 1, 31));
        sum.btnCount->click();
        QCOMPARE(sum.DBGrid->model()->rowCount(), 0);
        sum.btnExcel->click();
        QCOMPARE(prompter.last().text, u"没有数据可导出。"_s);
    }

    // The ledger's default template prints the rows shown, the approval state in words and the
    // total of the period.
    void ledgerPrintsWithItsTemplate()
    {
        ScriptedPrompter prompter;
        TfrmInOutDetail ledger;
        ledger.show();
        // Both bills must be in the rows, otherwise the print could not contain both approval
        // states.
        ledger.RadioButton3->click();
        Dataset &rows = ledger.rows();
        // The template's name is looked up by report type instead of being written here. The
        // lambda is called on the spot, only to build the parameter set inside the expression.
        QSqlQuery q = RunQuery(db(), u"SELECT REPORTNAME FROM REPORTS WHERE TYPE = :t"_s,
                               [] { SqlParams p; p.set(u"t"_s, int(ReportStore::btInOutDetail)); return p; }());
        QVERIFY(NextRow(q));
        Report::Template t;
        QString error;
        QVERIFY2(Report::Template::fromXml(ReportStore::Load(q.value(0).toString()), &t, &error), qPrintable(error));
        // The same rows serve as both dataset arguments. An empty QTime with a valid date makes
        // QDateTime start at midnight.
        const ReportRun run(&rows, &rows, QDateTime(ledger.dDate1->date(), QTime()), QDateTime(ledger.dDate2->date(), QTime()));
        const Report::Document doc = run.layout(t);
        QVERIFY2(doc.errors.isEmpty(), qPrintable(doc.errors.join(u'\n')));
        QStringList texts;
        // Texts are gathered from all pages, so the checks depend neither on position nor on page
        // breaks. Each contains call needs a whole text item to match, not a part of one.
        for (const Report::Page &p : doc.pages)
            for (const Report::TextItem &item : p.texts)
                texts << item.text;
        QVERIFY(texts.contains(u"库存出入明细报表"_s));
        QVERIFY(texts.contains(u"已审核"_s));
        QVERIFY(texts.contains(u"未审核"_s));
        QVERIFY(texts.contains(u"-2.50"_s));   // the account set's quantity decimals
        QVERIFY(texts.contains(u"9.50"_s));    // the period's total
        const QString dir = qEnvironmentVariable("VN_SHOTS");
        if (!dir.isEmpty())
            Report::RenderImage(doc, 0, 96).save(dir + u"/inoutdetail-print.png"_s);
    }

    // The connection gone under an open report: the report's own words and the driver's text,
    // the page keeps working.
    void databaseGoneUnderAReport()
    {
        ScriptedPrompter prompter;
        TfrmInOutDetail ledger;
        ledger.show();
        QCOMPARE(ledger.DBGrid->model()->rowCount(), 1);
        // QSqlDatabase is a shared handle to a named connection, so closing this copy closes the
        // connection the report uses too.
        QSqlDatabase db = m_dm->fdCon();
        db.close();
        ledger.btnCount->click();
        QCOMPARE(prompter.last().title, u"错误提示"_s);
        QCOMPARE(prompter.last().text, u"生成商品出入库明细报表错误,请重试：数据库没有回应，与数据库的连接可能已经断开。"_s);
        // After a failed run the grid is empty instead of showing old rows as if they were
        // current, and the progress display has been ended despite the error.
        QCOMPARE(ledger.DBGrid->model()->rowCount(), 0);
        QCOMPARE(prompter.progressDepth, 0);
        QVERIFY(ledger.isVisible());
        // Once the connection is open again, the same window can count again without being
        // reopened.
        QVERIFY(db.open());
        ledger.btnCount->click();
        QCOMPARE(ledger.DBGrid->model()->rowCount(), 1);
    }

    // The summary takes the rights of its menu command.
    void summaryRights()
    {
        ScriptedPrompter prompter;
        exec(u"INSERT INTO ZLUSERMODULE (USERCODE, MAINKEY, UPKEY, MODULEENNAME, MODULECHNAME, IFFORM, CANPOP) "
             u"SELECT 'E00001', MAINKEY, UPKEY, MODULEENNAME, MODULECHNAME, IFFORM, "
             u"IIF(MAINKEY = 2701, 0, 1) FROM ZLFUNMODULE"_s);
        // The order matters: the rights rows and the current user are in place before MenuPop, and
        // the window is built after it. Only module 2701 is denied, so the disabled export button
        // shows that the summary follows that module.
        G().UserCode = u"E00001"_s;
        QObject bar;
        m_dm->MenuPop(&bar);
        TfrmInOutSum sum;
        sum.show();
        QVERIFY(!sum.btnExcel->isEnabled());
        QVERIFY(sum.btnRefresh->isEnabled());
    }
};

// The class is declared in a source file, so its moc output must be included after it for the
// Q_OBJECT code to be built.
QTEST_MAIN(TestStockWindows)
#include "tst_stockwindows.moc"
