#include "Fixture.h"
#include "ModalDriver.h"
#include "ScriptedPrompter.h"
#include "core/base/IniFile.h"
#include "core/bills/BillLinesModel.h"
#include "core/bills/BillOps.h"
#include "core/bills/StockPosting.h"
#include "core/store/AppState.h"
#include "core/store/SysSettings.h"
#include "core/store/UnitDm.h"
#include "ui/bills/BillGrid.h"
#include "ui/bills/Unit_StockBill.h"
#include "ui/pickers/Unit_SelectSp.h"
#include "ui/widgets/DataGrid.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QDateEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

using namespace Qt::StringLiterals;
using C = BillLinesModel::Column;

// The stock-in and stock-out editors driven as a clerk drives them: the keyboard, a scanner,
// the toolbar; what they store is checked in the database to the 0.0001.
class TestBillEditor : public QObject, public TestFixture
{
    Q_OBJECT

    // The header a bill needs before it saves.
    static void fillHeader(TfrmStockBill &ed)
    {
        ed.edtCustom->setText(u"K1)东方五金"_s);
        ed.edtShType->setText(ed.kind().billType == u"RK"_s ? u"采购入库"_s : u"销售出库"_s);
        ed.FillCkInfo(ed.cbbStock);
        ed.cbbStock->setCurrentIndex(ed.cbbStock->findText(u"总仓"_s));
    }


    // A new bill with its header filled, shown.
    static void startBill(TfrmStockBill &ed)
    {
        QVERIFY(ed.prepareAdd());
        ed.edtEmp->setText(u"张三"_s);
        fillHeader(ed);
        ed.show();
    }

    // Types into the open cell editor and presses Enter.
    static void typeCell(TfrmStockBill &ed, const QString &text)
    {
        QLineEdit *e = ed.strGrid->cellEditor();
        QVERIFY2(e, "no cell editor is open");
        TypeText(e, text);
        QTest::keyClick(e, Qt::Key_Return);
        QCoreApplication::processEvents();
    }

    static SqlParams code(const QString &c)
    {
        SqlParams p;
        p.set(u"c"_s, c);
        return p;
    }

    static QModelIndex current(TfrmStockBill &ed) { return ed.strGrid->currentIndex(); }

    // A scanner's burst: every key of every code (each ended by Enter) queued before the
    // window handles the first.
    static void postScans(TfrmStockBill &ed, const QStringList &codes)
    {
        for (const QString &code : codes) {
            for (const QChar c : code) {
                QCoreApplication::postEvent(ed.edtSN, new QKeyEvent(QEvent::KeyPress, 0, Qt::NoModifier, QString(c)));
                QCoreApplication::postEvent(ed.edtSN, new QKeyEvent(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c)));
            }
            QCoreApplication::postEvent(ed.edtSN, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
            QCoreApplication::postEvent(ed.edtSN, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier));
        }
    }

    static void scan(TfrmStockBill &ed, const QString &code)
    {
        ed.edtSN->setFocus();
        ed.edtSN->selectAll();
        QTest::keyClicks(ed.edtSN, code);
        QTest::keyClick(ed.edtSN, Qt::Key_Return);
    }

    QString stock(const QString &productCode)
    {
        return one(u"SELECT CAST(SPQTY AS VARCHAR(30)) || '@' || COALESCE(CAST(SPPRICE AS VARCHAR(30)), 'NULL') FROM STOCKINFO "
                   u"WHERE CKNAME='总仓' AND SPCODE=:c"_s,
                   code(productCode));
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
        G().SavedPopPrint = 0;
        G().iStockTip = 0;
        G().iInPriceInCos = 0;
        G().iOutPriceInCos = 0;
        G().DefaultCK.clear();
        makeWarehouse(u"总仓"_s);
        makeUnit(u"K1"_s, u"东方五金"_s);
        makeEmployee(u"E1"_s, u"张三"_s);
        makeProduct(u"S1"_s, u"螺丝"_s, {.sn = u"6901"_s, .dw = u"个"_s, .inPrice = 8.3333_m, .outPrice = 12_m});
        makeProduct(u"S2"_s, u"螺母"_s, {.sn = u"6902"_s, .inPrice = 1.5_m, .outPrice = 2_m});
        makeProduct(u"S3"_s, u"垫片"_s, {.sn = u"6902"_s, .inPrice = 0.1_m, .outPrice = 0.2_m});   // shares a barcode
        QDir(G().AppPath).mkpath(u"GridDB"_s);
        QFile::remove(G().AppPath + u"GridDB/frmCKJHBill.ini"_s);
    }
    void cleanup() { tearDown(); }

    // A bill typed with the keyboard alone: a code typed and found, the Enter path through the
    // line, a barcode scanned twice, an amount typed on column 12, saved with Ctrl+S and
    // approved with F9.
    void typeSaveApproveByKeyboard()
    {
        ScriptedPrompter prompter;
        TfrmCKJHBill ed;
        QVERIFY(ed.prepareAdd());
        QVERIFY(ed.edtCode->text().startsWith(u"RK."_s));
        ed.edtEmp->setText(u"张三"_s);
        fillHeader(ed);
        ed.show();
        ed.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&ed));
        QCOMPARE(current(ed), ed.lines->index(0, C::Code));

        // An exact code + Enter is the product at once, without the picker.
        typeCell(ed, u"S1"_s);
        QTRY_COMPARE(ed.lines->text(0, C::Name), u"螺丝"_s);
        QCOMPARE(current(ed), ed.lines->index(0, C::Qty));
        QCOMPARE(ed.lines->text(0, C::Price), u"8.33"_s);
        QCOMPARE(*ed.lines->number(0, C::InPrice), 8.3333_m);

        typeCell(ed, u"3"_s);        // quantity → price
        QCOMPARE(current(ed), ed.lines->index(0, C::Price));
        QTest::keyClick(ed.strGrid->cellEditor(), Qt::Key_Return);   // keeps the price → discount
        QCoreApplication::processEvents();
        QCOMPARE(current(ed), ed.lines->index(0, C::Jk));
        ed.strGrid->cellEditor()->selectAll();
        QTest::keyClicks(ed.strGrid->cellEditor(), u"0.9"_s);
        QCOMPARE(ed.edtSumMoney->text(), u"22.50"_s);   // the totals follow the keys
        QTest::keyClick(ed.strGrid->cellEditor(), Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(current(ed), ed.lines->index(0, C::JkPrice));
        QTest::keyClick(ed.strGrid->cellEditor(), Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(current(ed), ed.lines->index(0, C::Note));
        typeCell(ed, u"🙂备注"_s);
        QCOMPARE(current(ed), ed.lines->index(1, C::Code));

        // Letters do not reach a number cell.
        ed.strGrid->openCell(0, C::Qty);
        QTest::keyClicks(ed.strGrid->cellEditor(), u"x"_s);
        QCOMPARE(ed.lines->text(0, C::Qty), u"3"_s);
        ed.strGrid->closeCellEditor();

        // A barcode two products share: the picker asks; the same barcode again adds one.
        WhenModal([](QWidget *w) {
            auto *picker = qobject_cast<TfrmSelectSp *>(w);
            QVERIFY(picker);
            QCOMPARE(picker->gdGrid->model()->rowCount(), 2);
            picker->gdGrid->setCurrentIndex(picker->gdGrid->model()->index(0, 0));
            QTest::keyClick(picker->gdGrid, Qt::Key_Return);
        });
        scan(ed, u"6902"_s);
        QCOMPARE(ed.lines->text(1, C::Code), u"S2"_s);
        QCOMPARE(ed.focusWidget(), ed.edtSN);
        scan(ed, u"6901"_s);
        QCOMPARE(ed.lines->text(0, C::Qty), u"4"_s);
        QCOMPARE(*ed.lines->number(0, C::Amount), 30_m);   // 4 × (8.3333 × 0.9 = 7.49997 → 7.5000)
        // An unknown barcode is said on the message line; no box takes the keyboard.
        const qsizetype boxes = prompter.shown.size();
        scan(ed, u"0000"_s);
        QCOMPARE(prompter.shown.size(), boxes);
        QVERIFY2(ed.lbScanMsg->text().endsWith(u"条码【0000】：系统找不到该商品条码，请确认商品资料中是否已录入该条码。"_s),
                 qPrintable(ed.lbScanMsg->text()));
        QCOMPARE(ed.focusWidget(), ed.edtSN);

        // An amount typed on column 12 prices its row back.
        ed.strGrid->openCell(1, C::Amount);
        ed.strGrid->cellEditor()->selectAll();
        QTest::keyClicks(ed.strGrid->cellEditor(), u"10"_s);
        QCOMPARE(*ed.lines->number(1, C::JkPrice), 10_m);
        QCOMPARE(*ed.lines->number(1, C::Price), 10_m);
        ed.strGrid->closeCellEditor();

        ed.edtYhMoney->setFocus();
        ed.edtYhMoney->selectAll();
        QTest::keyClicks(ed.edtYhMoney, u"a0.99"_s);   // the letter is dropped
        QCOMPARE(ed.edtYhMoney->text(), u"0.99"_s);
        QCOMPARE(ed.edtYsMoney->text(), u"39.01"_s);   // 40 − 0.99

        prompter.yesNoAnswers << false;   // not approved yet
        ed.activateWindow();   // the pickers had it
        QVERIFY(QTest::qWaitForWindowActive(&ed));
        QTest::keyClick(ed.focusWidget(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(prompter.shown.at(prompter.shown.size() - 1).text, u"单据信息已成功存入草稿，审核后单据正式生效，是否审核？"_s);
        QVERIFY(prompter.progressTexts.contains(u"正在存入数据，请稍后..."_s));
        const QString code = ed.edtCode->text();
        QCOMPARE(one(u"SELECT CAST(BILLQTY AS VARCHAR(30)) || '|' || CAST(BILLMONEY AS VARCHAR(30)) || '|' || "
                     u"CAST(YHMONEY AS VARCHAR(30)) || '|' || CAST(YSMONEY AS VARCHAR(30)) || '|' || CUSCODE || '|' || "
                     u"CUSNAME || '|' || CKNAME || '|' || BILLMAN || '|' || BILLTYPE || '|' || OPERMAN FROM BUSBILL "
                     u"WHERE BILLCODE=:c"_s, TestBillEditor::code(code)),
                 u"5.0000|40.0000|0.9900|39.0100|K1|东方五金|总仓|张三|RK|管理员"_s);
        QCOMPARE(one(u"SELECT LIST(SH || ':' || SPCODE || ':' || CAST(SPPRICE AS VARCHAR(30)) || ':' || "
                     u"CAST(SPQTY AS VARCHAR(30)) || ':' || CAST(JK AS VARCHAR(30)) || ':' || CAST(JKPRICE AS VARCHAR(30)) "
                     u"|| ':' || CAST(SPMONEY AS VARCHAR(30)) || ':' || CAST(SPINPRICE AS VARCHAR(30)) || ':' || "
                     u"CAST(SPINMONEY AS VARCHAR(30)) || ':' || COALESCE(SPNOTE, ''), ',') FROM "
                     u"(SELECT * FROM BUSBILL_2 ORDER BY SH)"_s),
                 u"1:S1:8.3333:4.0000:0.9000:7.5000:30.0000:8.3333:33.3332:🙂备注,"
                 u"2:S2:10.0000:1.0000:1.0000:10.0000:10.0000:1.5000:1.5000:"_s);
        // Saved: nothing that changes the bill can be typed any more.
        QVERIFY(!ed.btnSave->isEnabled());
        QVERIFY(!ed.edtSN->isEnabled());
        QVERIFY(!ed.edtJK->isEnabled());
        QVERIFY(!ed.cbbStock->isEnabled());
        QVERIFY(!ed.N4->isEnabled());
        QVERIFY(ed.btnAdd->isEnabled());
        QVERIFY(ed.imgNo->isVisible());
        QCOMPARE(stock(u"S1"_s), QString());

        QTest::keyClick(ed.focusWidget(), Qt::Key_F9);
        QCOMPARE(prompter.last().text, u"审核成功，本单据已生效！"_s);
        QVERIFY(prompter.progressTexts.contains(u"正在审核数据,请稍后..."_s));
        QVERIFY(ed.imgYes->isVisible());
        QVERIFY(!ed.btnSH->isEnabled());
        QCOMPARE(stock(u"S1"_s), u"4.0000@7.5000"_s);
        QCOMPARE(stock(u"S2"_s), u"1.0000@10.0000"_s);
        QCOMPARE(one(u"SELECT IIF(ISSH, 1, 0) || SHMAN FROM BUSBILL"_s), u"1管理员"_s);

        // The next bill starts empty with a new number.
        ed.btnAdd->click();
        QVERIFY(ed.btnSave->isEnabled());
        QVERIFY(ed.edtSN->isEnabled());
        QVERIFY(!ed.lines->hasLines());
        QVERIFY(ed.edtCode->text() != code);
        QVERIFY(ed.session().state() == BillSession::State::New);
        QVERIFY(!ed.session().saved());
        ed.hide();
    }

    // SaveAndSh 1: one click saves and approves; with SavedPopPrint the print follows.
    void saveAndApproveInOneClick()
    {
        ScriptedPrompter prompter;
        G().SaveAndSh = 1;
        TfrmSXCHBill ed;
        startBill(ed);
        scan(ed, u"6901"_s);
        QCOMPARE(ed.lines->text(0, C::Price), u"12.00"_s);   // the selling price
        QCOMPARE(*ed.lines->number(0, C::InPrice), 0_m);    // never received: no cost
        ed.btnSave->click();
        QCOMPARE(prompter.last().text, u"单据信息已保存并审核入账成功。"_s);
        QCOMPARE(prompter.last().title, u"友情提示"_s);
        QCOMPARE(stock(u"S1"_s), u"-1.0000@NULL"_s);
        QCOMPARE(one(u"SELECT BILLTYPE || IIF(ISSH, 1, 0) FROM BUSBILL"_s), u"CK1"_s);
        ed.hide();
    }

    // Approval is refused before the first save; checks come in their order and stop the save.
    void refusalsBeforeSaving()
    {
        ScriptedPrompter prompter;
        TfrmCKJHBill ed;
        QVERIFY(ed.prepareAdd());
        ed.show();
        ed.btnSH->click();
        QCOMPARE(prompter.last().text, u"单据未保存，不能执行审核过程。"_s);
        QCOMPARE(prompter.last().title, u"系统警告"_s);

        struct Step
        {
            std::function<void()> fix;
            QString message;
            bool opensPicker;
        };
        ed.edtEmp->clear();
        const QList<Step> steps{
            {[&] {}, u"请选择经手人。"_s, true},
            {[&] { ed.edtEmp->setText(u"张三"_s); }, u"请选择对方单位。"_s, true},
            {[&] { ed.edtCustom->setText(u"K1)东方五金"_s); }, u"请选择仓库"_s, false},
            {[&] {
                 ed.cbbStock->hidePopup();
                 ed.FillCkInfo(ed.cbbStock);
                 ed.cbbStock->setCurrentIndex(ed.cbbStock->findText(u"总仓"_s));
             },
             u"请选择入库类型"_s, false},
            {[&] { ed.edtShType->setText(u"采购入库"_s); }, u"表格中的商品资料填写不完整。如：数量、单价等商品信息"_s,
             false},
        };
        for (const Step &s : steps) {
            s.fix();
            prompter.clear();
            // The picker a check opens is closed at once.
            if (s.opensPicker)
                WhenModal([](QWidget *w) { static_cast<QDialog *>(w)->reject(); }, &ed);
            ed.btnSaveClick();
            QCOMPARE(prompter.shown.value(0).text, s.message);
            QCOMPARE(one(u"SELECT COUNT(*) FROM BUSBILL"_s), u"0"_s);
        }
        // A line whose quantity is not a number is incomplete.
        ed.strGrid->openCell(0, C::Code);
        ed.lines->fillRow(0, {u"S1"_s, u"螺丝"_s, {}, {}, {}, {}, {}, {}, 1_m, 1_m});
        ed.lines->setData(ed.lines->index(0, C::Qty), u"1..2"_s);
        prompter.clear();
        ed.btnSaveClick();
        QCOMPARE(prompter.shown.value(0).text, u"表格中的商品资料填写不完整。如：数量、单价等商品信息"_s);
        QCOMPARE(one(u"SELECT COUNT(*) FROM BUSBILL"_s), u"0"_s);
        ed.hide();
    }

    // Stock-out: the stock question per line; "否" writes nothing.
    void stockQuestion()
    {
        ScriptedPrompter prompter;
        G().iStockTip = 1;
        makeStock(u"总仓"_s, u"S1"_s, 2_m, {.price = 5_m});
        TfrmSXCHBill ed;
        startBill(ed);
        scan(ed, u"6901"_s);
        scan(ed, u"6901"_s);
        scan(ed, u"6901"_s);
        QCOMPARE(*ed.lines->number(0, C::InPrice), 5_m);   // the average cost when entered
        ed.btnSaveClick();
        QCOMPARE(prompter.last().text, u"商品【S1】的当前出库数量大于该商品的库存数量，是否继续保存该单据？\n（螺丝：库存 2，本单出库 3）"_s);
        QCOMPARE(one(u"SELECT COUNT(*) FROM BUSBILL"_s), u"0"_s);
        QVERIFY(ed.btnSave->isEnabled());
        // Two lines of a product the warehouse holds 2 of ask once for their sum; a product it
        // never held counts as 0.
        ed.lines->fillRow(1, {u"S1"_s, u"螺丝"_s, {}, {}, {}, {}, {}, {}, 1_m, 1_m});
        ed.lines->fillRow(2, {u"S2"_s, u"螺母"_s, {}, {}, {}, {}, {}, {}, 1_m, 1_m});
        ed.strGridClick();
        prompter.clear();
        prompter.yesNoAnswers << true << false;   // go on for S1; stop at S2
        ed.btnSaveClick();
        QCOMPARE(prompter.shown.size(), 2);
        QCOMPARE(prompter.shown[0].text.section(u'\n', 1), u"（螺丝：库存 2，本单出库 4）"_s);
        QCOMPARE(prompter.shown[1].text.section(u'\n', 1), u"（螺母：库存 0，本单出库 1）"_s);
        QCOMPARE(one(u"SELECT COUNT(*) FROM BUSBILL"_s), u"0"_s);
        ed.lines->removeLine(2);
        ed.lines->removeLine(1);
        ed.strGridClick();
        prompter.yesNoAnswers << true << false;   // go on; then do not approve
        ed.btnSaveClick();
        QCOMPARE(one(u"SELECT CAST(SPINMONEY AS VARCHAR(30)) FROM BUSBILL_2"_s), u"15.0000"_s);
        ed.hide();
    }

    // Editing: a line deleted at once, N4 off, closing after a deletion saves without asking,
    // another workstation's save is not overwritten, and the layout is kept.
    // A bill being changed is saved before it prints, or printed as saved only when the clerk
    // says so.
    void printWhileEditing()
    {
        ScriptedPrompter prompter;
        makeBill(u"RK.1"_s, u"RK"_s, {.billMan = u"张三"_s, .cusCode = u"K1"_s, .cusName = u"东方五金"_s, .ckName = u"总仓"_s},
                 {{.code = u"S1"_s, .name = u"螺丝"_s, .price = 2_m, .qty = 1_m, .jkPrice = 2_m, .money = 2_m}});
        exec(u"UPDATE BUSBILL SET SHTYPE='采购入库', LASTDATE='2026-12-01 10:00:00', BILLQTY=1, BILLMONEY=2, YSMONEY=2"_s);
        exec(u"UPDATE BUSBILL_2 SET JK=1"_s);
        QStringList printed;
        auto keep = TfrmBaseBillForm::printHook;
        auto restore = qScopeGuard([&] { TfrmBaseBillForm::printHook = keep; });
        TfrmBaseBillForm::printHook = [&](const QString &, const QString &code, QWidget *) {
            printed << code + u'@' + one(u"SELECT CAST(SPQTY AS VARCHAR(20)) FROM BUSBILL_2"_s);
        };
        TfrmCKJHBill ed;
        QVERIFY(ed.prepareEdit(u"RK.1"_s));
        ed.show();
        ed.lines->setData(ed.lines->index(0, C::Qty), u"5"_s);
        prompter.yesNoAnswers << false;   // print the bill as saved
        ed.btnPrint->click();
        QCOMPARE(prompter.last().text, u"单据正处于修改状态，打印的是上次保存的内容。是否先保存再打印？"_s);
        QCOMPARE(printed, QStringList{u"RK.1@1.0000"_s});
        prompter.yesNoAnswers << true;    // save first
        ed.btnPrint->click();
        QCOMPARE(printed.last(), u"RK.1@5.0000"_s);
    }

    void editDeleteLineAndClose()
    {
        ScriptedPrompter prompter;
        makeBill(u"RK.1"_s, u"RK"_s, {.billMan = u"张三"_s, .cusCode = u"K1"_s, .cusName = u"东方五金"_s, .ckName = u"总仓"_s},
                 {{.code = u"S1"_s, .name = u"螺丝"_s, .price = 2_m, .qty = 1_m, .jkPrice = 2_m, .money = 2_m},
                  {.code = u"S2"_s, .name = u"螺母"_s, .price = 3_m, .qty = 2_m, .jkPrice = 3_m, .money = 6_m},
                  {.code = u"S3"_s, .name = u"垫片"_s, .price = 1_m, .qty = 1_m, .jkPrice = 1_m, .money = 1_m}});
        exec(u"UPDATE BUSBILL SET SHTYPE='采购入库', LASTDATE='2026-12-01 10:00:00', BILLQTY=4, BILLMONEY=9, YSMONEY=9"_s);
        exec(u"UPDATE BUSBILL_2 SET JK=1"_s);
        {
            TfrmCKJHBill ed;
            QVERIFY(ed.prepareEdit(u"RK.1"_s));
            QCOMPARE(ed.windowTitle(), u"编辑入库单"_s);
            ed.show();
            QVERIFY(!ed.N4->isEnabled());
            QVERIFY(!ed.mmClean->isEnabled());
            // An opened bill is approved only once this window saved it: the typed change
            // would otherwise be dropped while the stored version posts.
            ed.lines->setData(ed.lines->index(0, C::Qty), u"5"_s);
            ed.btnSHClick();
            QCOMPARE(prompter.last().text, u"单据未保存，不能执行审核过程。"_s);
            QCOMPARE(one(u"SELECT IIF(ISSH, 1, 0) FROM BUSBILL"_s), u"0"_s);
            QVERIFY(ed.btnSave->isEnabled());
            ed.lines->setData(ed.lines->index(0, C::Qty), u"1"_s);
            ed.strGrid->setCurrentIndex(ed.lines->index(1, C::Name));
            prompter.yesNoAnswers << true;
            ed.mmDel->trigger();
            QCOMPARE(one(u"SELECT LIST(SH) FROM BUSBILL_2"_s), u"1,3"_s);   // gone at once
            QCOMPARE(ed.lines->text(1, C::Sh), u"3"_s);                     // the numbers keep their gap
            QCOMPARE(ed.edtSumMoney->text(), u"3.00"_s);
            ed.strGrid->setCurrentIndex(ed.lines->index(0, C::Name));
            ed.mmDel->trigger();   // "否": nothing deleted, yet the close saves without asking
            QCOMPARE(one(u"SELECT COUNT(*) FROM BUSBILL_2"_s), u"2"_s);
            ed.resize(1000, 650);
            ed.strGrid->setColumnWidth(2, 222);
            prompter.clear();
            QVERIFY(ed.close());
            QCOMPARE(prompter.shown.value(0).text, u"单据信息已成功存入草稿，审核后单据正式生效，是否审核？"_s);
        }
        QCOMPARE(one(u"SELECT CAST(BILLMONEY AS VARCHAR(30)) FROM BUSBILL"_s), u"3.0000"_s);
        IniFile ini(G().AppPath + u"GridDB/frmCKJHBill.ini"_s);
        QCOMPARE(ini.readInteger(u"FormXY"_s, u"X"_s, 0), 1000);
        QCOMPARE(ini.readInteger(u"FormGrid"_s, u"2"_s, 0), 222);
        QCOMPARE(ini.readInteger(u"FormGrid"_s, u"14"_s, 0), -1);

        // Another workstation saves the bill while this one has it open: this save is refused.
        TfrmCKJHBill ed;
        QVERIFY(ed.prepareEdit(u"RK.1"_s));
        ed.show();
        QCOMPARE(ed.width(), 1000);   // the layout came back
        QCOMPARE(ed.strGrid->columnWidth(2), 222);
        exec(u"UPDATE BUSBILL SET LASTDATE='2026-12-13 09:00:00', BILLNOTE='别处改过'"_s);
        ed.lines->setData(ed.lines->index(0, C::Qty), u"7"_s);
        prompter.clear();
        ed.btnSaveClick();
        QCOMPARE(prompter.shown.value(0).text, u"提示：该单据已被其他电脑修改，请关闭窗口后重新打开再修改。"_s);
        QCOMPARE(prompter.last().text, u"保存失败"_s);
        QCOMPARE(one(u"SELECT CAST(SPQTY AS VARCHAR(30)) FROM BUSBILL_2 WHERE SH=1"_s), u"1.0000"_s);
        QVERIFY(ed.btnSave->isEnabled());   // the window stays as it was
        // Closing asks; "否" closes without saving.
        prompter.clear();
        QVERIFY(ed.close());
        QCOMPARE(prompter.shown.value(0).text, u"修改状态如更改了单据信息请点【保存】按钮保存信息，点【是】按钮执行保存。"_s);
    }

    // A bill that is full takes no further product from a scan, and a new bill that cannot be
    // numbered is not saved over the last one.
    void fullGridAndFailedNewBill()
    {
        ScriptedPrompter prompter;
        TfrmCKJHBill ed;
        QVERIFY(ed.prepareAdd());
        fillHeader(ed);
        for (int r = 0; r < BillLinesModel::kRows; ++r)
            ed.lines->fillRow(r, {u"X"_s + QString::number(r), u"x"_s, {}, {}, {}, {}, {}, {}, 1_m, 1_m});
        scan(ed, u"6901"_s);
        QCOMPARE(ed.lbScanMsg->text().section(u' ', 1),
                 u"条码【6901】：当前表格不足填充您所选择的商品，部份选择的商品行被载断，请在下一张单中录入。"_s);
        QCOMPARE(ed.lines->text(0, C::Code), u"X0"_s);
        WhenModal([](QWidget *w) { QTest::keyClick(w, Qt::Key_Escape); });
        scan(ed, u"6902"_s);   // the picker for the shared barcode is left with Esc
        QCOMPARE(ed.lines->text(199, C::Code), u"X199"_s);
        // A bill number of a shape nobody can continue: the new bill is refused.
        makeBill(u"RK."_s + QDate::currentDate().toString(u"yyyyMMdd"_s) + u"-ABCDE"_s, u"RK"_s);
        ed.btnAdd->setEnabled(true);
        ed.btnAddClick();
        QVERIFY(prompter.last().text.startsWith(u"新建单据失败："_s));
        QVERIFY(!ed.btnSave->isEnabled());
    }

    // Both editors with twenty lines, saved as pictures when VN_SHOTS names a folder.
    void twentyLines()
    {
        ScriptedPrompter prompter;
        for (int i = 0; i < 20; ++i)
            makeProduct(u"P%1"_s.arg(i, 4, 10, QChar(u'0')), u"不锈钢内六角螺丝 %1 号"_s.arg(i),
                        {.kg = u"M%1×40"_s.arg(i + 3), .sn = u"69%1"_s.arg(i, 6, 10, QChar(u'0')), .dw = u"盒"_s,
                         .inPrice = Money::fromInt(i + 1) / 3_m, .outPrice = Money::fromInt(i + 2)});
        TfrmCKJHBill in;
        TfrmSXCHBill out;
        for (TfrmStockBill *ed : {static_cast<TfrmStockBill *>(&in), static_cast<TfrmStockBill *>(&out)}) {
            QVERIFY(ed->prepareAdd());
            ed->edtEmp->setText(u"张三"_s);
            fillHeader(*ed);
            ed->edtAddr->setText(u"上海市浦东新区张江路 88 号"_s);
            ed->edtNote->setText(u"月初补货"_s);
            ed->show();
            for (int i = 0; i < 20; ++i)
                scan(*ed, u"69%1"_s.arg(i, 6, 10, QChar(u'0')));
            for (int i = 0; i < 20; i += 3)
                ed->lines->setData(ed->lines->index(i, C::Qty), QString::number(i + 5));
            ed->strGridClick();
            QCOMPARE(ed->lines->lines().size(), 20);
            ed->strGrid->openCell(3, C::Qty);
            Shot(ed, ed->objectName() + u"-20"_s);
            ed->hide();
        }
        QVERIFY(prompter.shown.isEmpty());
    }

    // An operator without the approve right saves drafts only, and 新建 does not give it back.
    void approveRightDenied()
    {
        ScriptedPrompter prompter;
        exec(u"INSERT INTO ZLUSERMODULE (USERCODE, MAINKEY, UPKEY, MODULEENNAME, MODULECHNAME, IFFORM, CANPOP) "
             u"SELECT 'E00001', MAINKEY, UPKEY, MODULEENNAME, MODULECHNAME, IFFORM, "
             u"IIF(MODULEENNAME = 'btnSH' AND UPKEY = 24, 0, 1) FROM ZLFUNMODULE"_s);
        G().UserCode = u"E00001"_s;
        QObject bar;
        m_dm->MenuPop(&bar);
        G().SaveAndSh = 1;
        TfrmCKJHBill ed;
        startBill(ed);
        QVERIFY(!ed.btnSH->isEnabled());
        scan(ed, u"6901"_s);
        ed.btnSaveClick();
        QCOMPARE(prompter.last().text, u"单据已成功存入草稿。"_s);
        QCOMPARE(one(u"SELECT IIF(ISSH, 1, 0) FROM BUSBILL"_s), u"0"_s);
        ed.btnAddClick();
        QVERIFY(!ed.btnSH->isEnabled());
        QVERIFY(ed.btnSave->isEnabled());
        TfrmSXCHBill out;   // the stock-out editor has its own row
        QVERIFY(out.prepareAdd());
        out.show();
        QVERIFY(out.btnSH->isEnabled());
        ed.hide();
        out.hide();
    }

    // The one-key discount takes numbers only, "选择单据" asks before it drops typed lines, and
    // the approved mark waits for the approval to commit.
    void discountSourceBillAndMark()
    {
        ScriptedPrompter prompter;
        TfrmCKJHBill ed;
        startBill(ed);
        scan(ed, u"6901"_s);
        ed.lines->setData(ed.lines->index(0, C::Jk), u"0.5"_s);
        ed.strGridClick();
        ed.edtJK->setFocus();
        QTest::keyClick(ed.edtJK, Qt::Key_Left);   // moving in the box changes no discount
        QTest::keyClick(ed.edtJK, Qt::Key_Right);
        QCOMPARE(*ed.lines->number(0, C::Jk), 0.5_m);
        QTest::keyClicks(ed.edtJK, u"-"_s);        // not a number yet
        QCOMPARE(*ed.lines->number(0, C::Jk), 0.5_m);
        ed.edtJK->clear();
        QTest::keyClicks(ed.edtJK, u"0.8"_s);
        QCOMPARE(*ed.lines->number(0, C::Jk), 0.8_m);
        QCOMPARE(ed.edtSumMoney->text(), u"6.67"_s);   // 8.3333 × 0.8 = 6.66664 → 6.6666

        prompter.yesNoAnswers << false;
        ed.N4->trigger();   // "否": no picker, the line stays
        QCOMPARE(prompter.last().text, u"表格中已有商品信息，选择单据后将清除这些信息，是否继续？"_s);
        QCOMPARE(ed.lines->text(0, C::Code), u"S1"_s);

        prompter.yesNoAnswers << false;
        ed.btnSaveClick();
        exec(u"DELETE FROM BUSBILL_2"_s);   // another workstation deletes the bill meanwhile
        exec(u"DELETE FROM BUSBILL"_s);
        prompter.clear();
        ed.btnSHClick();
        QCOMPARE(prompter.shown.value(0).text, u"提示：该单据已被其他电脑删除。"_s);
        QCOMPARE(prompter.last().text, u"审核失败，请关闭窗口重试。"_s);
        QVERIFY(!ed.imgYes->isVisible());
        QVERIFY(ed.imgNo->isVisible());
        QCOMPARE(one(u"SELECT COUNT(*) FROM STOCKINFO"_s), u"0"_s);
        ed.hide();
    }

    // Enter in the last line's note saves the bill, also when line deletions made the grid
    // shorter.
    void lastLineSaves()
    {
        ScriptedPrompter prompter;
        TfrmCKJHBill ed;
        startBill(ed);
        scan(ed, u"6901"_s);
        ed.strGrid->setCurrentIndex(ed.lines->index(5, C::Name));
        prompter.yesNoAnswers << true;
        ed.mmDelClick();   // a blank row: the grid is one row shorter
        QCOMPARE(ed.lines->rowCount(), 199);
        ed.strGrid->openCell(198, C::Note);
        prompter.yesNoAnswers << false;
        QTest::keyClick(ed.strGrid->cellEditor(), Qt::Key_Return);
        QTRY_COMPARE(one(u"SELECT COUNT(*) FROM BUSBILL"_s), u"1"_s);
        QCOMPARE(one(u"SELECT SPCODE FROM BUSBILL_2"_s), u"S1"_s);
        ed.hide();
    }

    // The keyboard: what is typed right after opening lands in the cell, Tab leaves the grid,
    // the arrows in the closed warehouse box never choose "==新增仓库==", and a number too
    // large for an amount is refused, not fatal.
    void keyboardAndLimits()
    {
        ScriptedPrompter prompter;
        makeWarehouse(u"分仓"_s);
        TfrmCKJHBill ed;
        QVERIFY(ed.prepareAdd());
        ed.show();
        ed.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&ed));
        QTest::keyClicks(QApplication::focusWidget(), u"S1"_s);
        QCOMPARE(ed.lines->text(0, C::Code), u"S1"_s);

        ed.strGrid->openCell(0, C::Note);
        QTest::keyClick(ed.strGrid->cellEditor(), Qt::Key_Tab);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(ed.edtYhMoney));

        ed.cbbStock->setFocus();
        QTest::keyClick(ed.cbbStock, Qt::Key_Down);
        QTest::keyClick(ed.cbbStock, Qt::Key_Up);
        QTest::keyClick(ed.cbbStock, Qt::Key_Home);
        QCOMPARE(ed.cbbStock->currentIndex(), 1);
        QVERIFY(ed.cbbStock->currentText() != u"==新增仓库=="_s);
        QTest::keyClick(ed.cbbStock, Qt::Key_End);
        QCOMPARE(ed.cbbStock->currentIndex(), 2);
        QVERIFY(prompter.shown.isEmpty());   // no new-warehouse window

        fillHeader(ed);
        ed.edtEmp->setText(u"张三"_s);
        ed.lines->clear();
        scan(ed, u"6901"_s);
        ed.strGrid->openCell(0, C::Price);
        ed.strGrid->cellEditor()->selectAll();
        QTest::keyClicks(ed.strGrid->cellEditor(), u"99999999999999"_s);
        ed.strGrid->openCell(0, C::Qty);
        ed.strGrid->cellEditor()->selectAll();
        QTest::keyClicks(ed.strGrid->cellEditor(), u"99999"_s);
        QCOMPARE(ed.lines->text(0, C::Amount), u"数值过大"_s);
        ed.btnSaveClick();
        QCOMPARE(prompter.last().text, u"表格中的商品资料填写不完整。如：数量、单价等商品信息"_s);
        QCOMPARE(one(u"SELECT COUNT(*) FROM BUSBILL"_s), u"0"_s);
        ed.hide();
    }

    // A typed discounted price gives the discount; Esc takes a cell's typing back; a code
    // typed over and not looked up is not saved as the old product.
    void cellEditing()
    {
        ScriptedPrompter prompter;
        TfrmCKJHBill ed;
        startBill(ed);
        ed.lines->fillRow(0, {u"S2"_s, u"螺母"_s, {}, {}, {}, {}, {}, {}, 3_m, 1.5_m});
        ed.strGrid->openCell(0, C::JkPrice);
        ed.strGrid->cellEditor()->selectAll();
        QTest::keyClicks(ed.strGrid->cellEditor(), u"2"_s);
        QTest::keyClick(ed.strGrid->cellEditor(), Qt::Key_Return);
        QCOMPARE(*ed.lines->number(0, C::Jk), 0.6667_m);
        QCOMPARE(*ed.lines->number(0, C::Amount), 2_m);

        ed.strGrid->openCell(0, C::Qty);
        ed.strGrid->cellEditor()->selectAll();
        QTest::keyClicks(ed.strGrid->cellEditor(), u"55"_s);
        QCOMPARE(ed.edtSumMoney->text(), u"110.00"_s);
        QTest::keyClick(ed.strGrid->cellEditor(), Qt::Key_Escape);
        QTRY_COMPARE(ed.edtSumMoney->text(), u"2.00"_s);
        QCOMPARE(ed.lines->text(0, C::Qty), u"1"_s);

        ed.strGrid->openCell(0, C::Code);
        QTest::keyClicks(ed.strGrid->cellEditor(), u"S1"_s);
        ed.strGrid->closeCellEditor();
        QCOMPARE(ed.lines->text(0, C::Name), u"螺母"_s);   // nothing lost by a stray key …
        ed.btnSaveClick();                                 // … and nothing saved as the wrong product
        QCOMPARE(prompter.last().text, u"序号为【1】的商品编码“S1”还没有选定商品，请在该格按回车键选择商品。"_s);
        QCOMPARE(one(u"SELECT COUNT(*) FROM BUSBILL"_s), u"0"_s);
        ed.hide();
    }

    // Two workstations: an approval posts only the version the window saved; a stored line
    // cleared on the screen is not left stored; a save that fails on closing can be given up.
    void versionsAndClosing()
    {
        ScriptedPrompter prompter;
        {
            TfrmCKJHBill ed;
            startBill(ed);
            scan(ed, u"6901"_s);
            prompter.yesNoAnswers << false;
            ed.btnSaveClick();
            exec(u"UPDATE BUSBILL_2 SET SPQTY = 50"_s);   // another workstation saves its version
            exec(u"UPDATE BUSBILL SET LASTDATE = '2099-01-01 00:00:00'"_s);
            prompter.clear();
            ed.btnSHClick();
            QCOMPARE(prompter.shown.value(0).text, u"提示：该单据已被其他电脑修改，请关闭窗口后重新打开再审核。"_s);
            QCOMPARE(one(u"SELECT COUNT(*) FROM STOCKINFO"_s), u"0"_s);
            ed.hide();
        }
        const QString code = one(u"SELECT BILLCODE FROM BUSBILL"_s);
        exec(u"UPDATE BUSBILL SET SHTYPE = '采购入库'"_s);
        TfrmCKJHBill ed;
        QVERIFY(ed.prepareEdit(code));
        ed.show();
        ed.lines->setData(ed.lines->index(0, C::Code), QString());
        ed.btnSaveClick();
        QCOMPARE(prompter.shown.value(prompter.shown.size() - 1).text,
                 u"序号为【1】的商品已清空；要去掉已保存的商品行，请使用“删除选中行”。"_s);
        QCOMPARE(one(u"SELECT CAST(SPQTY AS VARCHAR(30)) FROM BUSBILL_2"_s), u"50.0000"_s);
        // A line delete answered "否" deletes nothing and does not make the close save silently.
        ed.strGrid->setCurrentIndex(ed.lines->index(0, C::Qty));
        prompter.clear();
        prompter.yesNoAnswers << false;
        ed.mmDelClick();
        QCOMPARE(ed.ifDel, 0);
        QCOMPARE(ed.lines->text(0, C::Sh), u"1"_s);
        // The close saves after a line command; the save is refused; the clerk gives it up.
        ed.ifDel = 1;
        prompter.clear();
        prompter.yesNoAnswers << true;
        QVERIFY(ed.close());
        QCOMPARE(prompter.last().text, u"单据没有保存成功，是否放弃修改并关闭窗口？"_s);
    }

    // Rights that cannot be read deny the guarded buttons, and 新建 does not give them back.
    void unreadableRightsFailClosed()
    {
        ScriptedPrompter prompter;
        exec(u"DROP TABLE ZLUSERMODULE"_s);
        G().UserCode = u"E00001"_s;
        QObject bar;
        m_dm->MenuPop(&bar);
        QVERIFY(prompter.last().text.startsWith(u"读取操作员权限失败，受权限控制的功能已停用。"_s));
        TfrmCKJHBill ed;
        QVERIFY(ed.prepareAdd());
        ed.show();
        QVERIFY(!ed.btnSave->isEnabled());
        QVERIFY(!ed.btnSH->isEnabled());
        ed.btnAddClick();
        QVERIFY(!ed.btnSave->isEnabled());
        QVERIFY(!ed.btnSH->isEnabled());
        QVERIFY(ed.btnClose->isEnabled());
        ed.hide();
    }

    // The clipboard copy and the column titles.
    void copyAndTitles()
    {
        TfrmCKJHBill ed;
        QVERIFY(ed.prepareAdd());
        ed.lines->fillRow(0, {u"S1"_s, u"螺丝"_s, u"M6"_s, u"个"_s, u"6901"_s, {}, {}, {}, 2_m, 1_m});
        ed.N2->trigger();
        const QStringList rows = QApplication::clipboard()->text().split(u'\n', Qt::SkipEmptyParts);
        QCOMPARE(rows.size(), 2);
        QVERIFY(rows[0].startsWith(u"商品编码\t商品名称\t规格型号\t单位\t条形码\t品牌\t颜色\t单价\t数量\t折扣\t折后价\t金额\t备注\t"_s));
        QCOMPARE(rows[1], u"S1\t螺丝\tM6\t个\t6901\t\t\t2.00\t1\t1.00\t2.00\t2.00\t\t1.00\t\t"_s);
        QCOMPARE(ed.lbTitle->text(), u"商品入库单"_s);
        QCOMPARE(ed.btnAdd->text(), u"      新建      "_s);
        TfrmSXCHBill out;
        QCOMPARE(out.Label6->text(), u"发货仓库"_s);
        QCOMPARE(out.lbYsMoney->text(), u"应收金额"_s);
        QCOMPARE(out.N4->text(), u"从入库单中选择"_s);
    }
    // A scanner sends its keys in bursts, faster than the window answers: every scan lands,
    // in order; one that cannot be placed (unknown, not in use) is said on the message line,
    // no box takes the keyboard, and the scans after it land too.
    void scannerBurstsLoseNothing()
    {
        ScriptedPrompter prompter;
        makeProduct(u"S9"_s, u"羊角锤"_s, {.sn = u"6909"_s, .state = false});
        TfrmCKJHBill ed;
        startBill(ed);
        ed.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&ed));
        ed.edtSN->setFocus();
        postScans(ed, {u"6901"_s, u"0000"_s, u"6909"_s, u"6901"_s, u"6901"_s});
        QCoreApplication::processEvents();
        QCOMPARE(ed.lines->text(0, C::Code), u"S1"_s);
        QCOMPARE(ed.lines->text(0, C::Qty), u"3"_s);
        QVERIFY(ed.lines->isBlankRow(1));
        QVERIFY(prompter.shown.isEmpty());
        QCOMPARE(ed.unplaced.size(), 2);
        QCOMPARE(ed.unplaced[0].section(u' ', 1), u"条码【0000】：系统找不到该商品条码，请确认商品资料中是否已录入该条码。"_s);
        QCOMPARE(ed.unplaced[1].section(u' ', 1), u"条码【6909】：商品【S9 羊角锤】该商品已停用。"_s);
        QVERIFY(ed.lbScanMsg->text().contains(u"该商品已停用"_s));
        QCOMPARE(ed.focusWidget(), ed.edtSN);
        // No warehouse chosen: said on the line too; the scan box keeps the keyboard.
        const int ck = ed.cbbStock->currentIndex();
        ed.cbbStock->setCurrentIndex(-1);
        scan(ed, u"6901"_s);
        QCOMPARE(ed.unplaced.last().section(u' ', 1), u"条码【6901】：请选择仓库。"_s);
        QVERIFY(prompter.shown.isEmpty());
        QCOMPARE(ed.focusWidget(), ed.edtSN);
        QCOMPARE(ed.lines->text(0, C::Qty), u"3"_s);
        ed.cbbStock->setCurrentIndex(ck);
        ed.unplaced.removeLast();
        // Typed into the code cell, a product not in use is said the same way.
        ed.strGrid->openCell(1, C::Code);
        typeCell(ed, u"S9"_s);
        QCOMPARE(ed.unplaced.last().section(u' ', 1), u"商品【S9 羊角锤】该商品已停用。"_s);
        QVERIFY(ed.lines->text(1, C::Name).isEmpty());
        QVERIFY(prompter.shown.isEmpty());
        // Esc in a cell takes back only that cell's typing; Esc outside it asks before the
        // typed bill is thrown away, Enter answering "否".
        ed.strGrid->openCell(0, C::Qty);
        TypeText(ed.strGrid->cellEditor(), u"9"_s);
        QTest::keyClick(ed.strGrid->cellEditor(), Qt::Key_Escape);
        QCoreApplication::processEvents();
        QCOMPARE(ed.lines->text(0, C::Qty), u"3"_s);
        QVERIFY(prompter.shown.isEmpty());
        ed.strGrid->setFocus();
        QTest::keyClick(ed.strGrid, Qt::Key_Escape);
        QCOMPARE(prompter.shown.size(), 1);
        QCOMPARE(prompter.last().text, u"输入的内容尚未保存，是否放弃并关闭窗口？"_s);
        QVERIFY(prompter.last().defaultNo);
        QVERIFY(ed.isVisible());
        QCOMPARE(ed.lines->text(0, C::Code), u"S1"_s);
    }

    // F4 in the code cell, however it was reached, opens the picker on what was typed there,
    // the keyboard in its search box; the list follows the typing, and Enter takes the current
    // row only once the list shows what the box says. Pinyin initials in lower case match.
    void pickerFromTheCodeCell()
    {
        ScriptedPrompter prompter;
        exec(u"UPDATE ZLSPINFO SET IMCODE = 'LS' WHERE SPCODE = 'S1'"_s);
        exec(u"UPDATE ZLSPINFO SET IMCODE = 'LM' WHERE SPCODE = 'S2'"_s);
        TfrmCKJHBill ed;
        startBill(ed);
        ed.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&ed));
        // Reached with the mouse, nothing typed: every product, the box empty and focused.
        QString box;
        int listed = -1;
        WhenModal([&](QWidget *w) {
            auto *picker = qobject_cast<TfrmSelectSp *>(w);
            QVERIFY(picker);
            QTRY_COMPARE(QApplication::focusWidget(), picker->edtSpKey);
            box = picker->edtSpKey->text();
            listed = picker->gdGrid->model()->rowCount();
            QTest::keyClick(picker->edtSpKey, Qt::Key_Escape);
        }, &ed);
        QTest::mouseClick(ed.strGrid->viewport(), Qt::LeftButton, {},
                          ed.strGrid->visualRect(ed.lines->index(0, C::Code)).center());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
        QCOMPARE(box, QString());
        QCOMPARE(listed, 3);
        ed.activateWindow();   // the picker had it
        QVERIFY(QTest::qWaitForWindowActive(&ed));
        // Typed in the cell, then F4: the picker on "l" (lower case); typing "s" follows; Enter
        // while the list still shows "l" filters only, the next Enter takes 螺丝.
        ed.strGrid->openCell(0, C::Code);
        TypeText(ed.strGrid->cellEditor(), u"l"_s);
        bool choseEarly = true;
        WhenModal([&](QWidget *w) {
            auto *picker = qobject_cast<TfrmSelectSp *>(w);
            QVERIFY(picker);
            QTRY_COMPARE(QApplication::focusWidget(), picker->edtSpKey);
            QCOMPARE(picker->edtSpKey->text(), u"l"_s);
            QCOMPARE(picker->gdGrid->model()->rowCount(), 2);
            QTest::keyClicks(picker->edtSpKey, u"s"_s);
            QTest::keyClick(picker->edtSpKey, Qt::Key_Return);
            choseEarly = !picker->isVisible();
            QCOMPARE(picker->gdGrid->model()->rowCount(), 1);
            QTest::keyClick(picker->edtSpKey, Qt::Key_Return);
        }, &ed);
        QTest::keyClick(ed.strGrid->cellEditor(), Qt::Key_F4);
        QVERIFY(!choseEarly);
        QCOMPARE(ed.lines->text(0, C::Code), u"S1"_s);
        QCOMPARE(current(ed), ed.lines->index(0, C::Qty));
        ed.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&ed));
        // Reached by Enter from the line above: F4 on the next row's code cell.
        ed.strGrid->closeCellEditor();
        ed.strGrid->openCell(0, C::Note);
        QTest::keyClick(ed.strGrid->cellEditor(), Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(current(ed), ed.lines->index(1, C::Code));
        WhenModal([&](QWidget *w) {
            auto *picker = qobject_cast<TfrmSelectSp *>(w);
            QVERIFY(picker);
            QTRY_COMPARE(QApplication::focusWidget(), picker->edtSpKey);
            QTest::keyClick(picker->edtSpKey, Qt::Key_Down);   // to the list, on its first row
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }, &ed);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
        QCOMPARE(ed.lines->text(1, C::Code), u"S2"_s);
        QVERIFY(prompter.shown.isEmpty());
    }
    // The bill date takes typed digits: eight at once, or with separators on Tab; a text that
    // is no date gives the box its date back.
    void datesTypedAsDigits()
    {
        ScriptedPrompter prompter;
        TfrmCKJHBill ed;
        startBill(ed);
        ed.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&ed));
        ed.dDate->setFocus();
        QTest::keyClicks(ed.dDate, u"20251231"_s);
        QCOMPARE(ed.dDate->date(), QDate(2025, 12, 31));
        QTest::keyClicks(ed.dDate, u"2026-3-5"_s);
        QCOMPARE(ed.dDate->date(), QDate(2025, 12, 31));   // not whole until Tab
        QTest::keyClick(ed.dDate, Qt::Key_Tab);
        QCOMPARE(ed.dDate->date(), QDate(2026, 3, 5));
        ed.dDate->setFocus();
        QTest::keyClicks(ed.dDate, u"2026-13"_s);
        QTest::keyClick(ed.dDate, Qt::Key_Backspace);
        QTest::keyClicks(ed.dDate, u"2-40"_s);
        QTest::keyClick(ed.dDate, Qt::Key_Tab);
        QCOMPARE(ed.dDate->date(), QDate(2026, 3, 5));
        QCOMPARE(ed.dDate->text(), u"2026-03-05"_s);
        ed.dDate->setFocus();
        QTest::keyClicks(ed.dDate, u"2026-1"_s);
        QTest::keyClick(ed.dDate, Qt::Key_Escape);
        QCOMPARE(ed.dDate->text(), u"2026-03-05"_s);
        QTest::keyClick(ed.dDate, Qt::Key_Up);   // the arrows still step
        QVERIFY(ed.dDate->date() != QDate(2026, 3, 5));
    }
    // A new account set comes with the common bill types, and the next bill offers the type,
    // warehouse and handler of the last one saved here (of its own kind and account set).
    void readyForTheFirstBills()
    {
        ScriptedPrompter prompter;
        QCOMPARE(one(u"SELECT LIST(TYPENAME, ',') FROM (SELECT TYPENAME FROM ZLTYPE WHERE TYPE = 10 ORDER BY ID)"_s),
                 u"采购入库,退货入库"_s);
        QCOMPARE(one(u"SELECT LIST(TYPENAME, ',') FROM (SELECT TYPENAME FROM ZLTYPE WHERE TYPE = 11 ORDER BY ID)"_s),
                 u"销售出库,领用出库"_s);
        makeWarehouse(u"二号仓"_s);
        makeEmployee(u"E2"_s, u"李四"_s);
        {
            TfrmCKJHBill ed;
            QVERIFY(ed.prepareAdd());
            QCOMPARE(ed.edtShType->text(), QString());   // nothing saved yet
            ed.edtEmp->setText(u"李四"_s);
            ed.edtCustom->setText(u"K1)东方五金"_s);
            ed.edtShType->setText(u"退货入库"_s);
            ed.cbbStock->setCurrentIndex(ed.cbbStock->findText(u"二号仓"_s));
            ed.show();
            scan(ed, u"6901"_s);
            ed.btnSaveClick();
            QCOMPARE(one(u"SELECT COUNT(*) FROM BUSBILL"_s), u"1"_s);
            ed.hide();
        }
        {
            TfrmCKJHBill ed;
            QVERIFY(ed.prepareAdd());
            QCOMPARE(ed.edtShType->text(), u"退货入库"_s);
            QCOMPARE(ed.edtEmp->text(), u"李四"_s);
            QCOMPARE(ed.cbbStock->currentText(), u"二号仓"_s);
        }
        {
            TfrmSXCHBill ed;   // the other kind keeps its own
            QVERIFY(ed.prepareAdd());
            QCOMPARE(ed.edtShType->text(), QString());
        }
        // A warehouse gone since is not offered.
        exec(u"DELETE FROM ZLCKINFO WHERE CKNAME = '二号仓'"_s);
        TfrmCKJHBill ed;
        QVERIFY(ed.prepareAdd());
        QVERIFY(ed.cbbStock->currentText() != u"二号仓"_s);
    }
    // A 20-line bill on a catalogue of 100,000 products, by keyboard and scanner: ten codes
    // typed (one as lower-case pinyin initials through the picker), ten scans arriving in one
    // burst with an unknown and a disabled barcode among them. Every line is checked and no
    // scan is lost.
    void twentyLinesOnALargeCatalogue()
    {
        ScriptedPrompter prompter;
        {
            // PSQL variables are not parameters: the text goes to the engine as it is.
            QSqlQuery q(db());
            QVERIFY2(q.exec(u"EXECUTE BLOCK AS DECLARE i INTEGER = 1; BEGIN WHILE (i <= 100000) DO BEGIN "
                            u"INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPSN, IMCODE, SPINPRICE, SPOUTPRICE, SPSTATE) VALUES ("
                            u"'P' || LPAD(:i, 6, '0'), '货品' || :i, '69' || LPAD(:i, 11, '0'), 'HP' || :i, 1, 2, :i <> 777); "
                            u"i = i + 1; END END"_s),
                     qPrintable(q.lastError().text()));
        }
        TfrmCKJHBill ed;
        startBill(ed);
        ed.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&ed));
        QStringList expected;
        for (int n = 0; n < 10; ++n) {
            const QString code = u"P%1"_s.arg(1 + n * 9973, 6, 10, QChar(u'0'));
            expected << code;
            QCOMPARE(current(ed), ed.lines->index(n, C::Code));
            if (n == 4) {
                // Pinyin initials in lower case: the picker on them, Enter takes the match.
                WhenModal([&](QWidget *w) {
                    auto *picker = qobject_cast<TfrmSelectSp *>(w);
                    QVERIFY(picker);
                    QTRY_COMPARE(QApplication::focusWidget(), picker->edtSpKey);
                    QCOMPARE(picker->gdGrid->model()->rowCount(), 1);
                    QTest::keyClick(picker->edtSpKey, Qt::Key_Return);
                }, &ed);
                typeCell(ed, u"hp%1"_s.arg(1 + n * 9973));
            } else {
                typeCell(ed, code);
            }
            QCOMPARE(ed.lines->text(n, C::Code), code);
            typeCell(ed, QString::number(n + 1));   // quantity
            for (int k = 0; k < 4; ++k)             // price, discount, discounted price, note
                QTest::keyClick(ed.strGrid->cellEditor(), Qt::Key_Return), QCoreApplication::processEvents();
        }
        // The burst: ten product barcodes, one unknown, one of a product not in use.
        QStringList burst;
        for (int n = 10; n < 20; ++n) {
            burst << u"69%1"_s.arg(50000 + n, 11, 10, QChar(u'0'));
            expected << u"P%1"_s.arg(50000 + n, 6, 10, QChar(u'0'));
            if (n == 13)
                burst << u"6999999999999"_s;
            if (n == 16)
                burst << u"69%1"_s.arg(777, 11, 10, QChar(u'0'));
        }
        ed.edtSN->setFocus();
        postScans(ed, burst);
        QCoreApplication::processEvents();
        for (int n = 0; n < 20; ++n) {
            QCOMPARE(ed.lines->text(n, C::Code), expected[n]);
            QCOMPARE(ed.lines->text(n, C::Qty), QString::number(n < 10 ? n + 1 : 1));
        }
        QVERIFY(ed.lines->isBlankRow(20));
        QCOMPARE(ed.unplaced.size(), 2);
        QVERIFY(ed.unplaced[0].contains(u"条码【6999999999999】：系统找不到该商品条码"_s));
        QVERIFY(ed.unplaced[1].contains(u"商品【P000777 货品777】该商品已停用。"_s));
        QVERIFY(prompter.shown.isEmpty());
        ed.resize(1366, 768);
        Shot(&ed, u"bill-1366"_s);
        // Saved as typed: 20 lines, 10 + … + 1 and ten ones.
        ed.btnSaveClick();
        QCOMPARE(one(u"SELECT COUNT(*) || '|' || CAST(SUM(SPQTY) AS VARCHAR(30)) FROM BUSBILL_2"_s), u"20|65.0000"_s);
    }
};

QTEST_MAIN(TestBillEditor)
#include "tst_billeditor.moc"
