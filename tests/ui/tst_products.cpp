/*
 * Drives the product list, its editor and the product, price and source-bill pickers as a clerk
 * would, against a live Firebird-style database. A test seeds rows, sets fields of the global
 * settings, operates the forms, then compares prompt texts, grid rows and the stored tables. Modal
 * dialogs block their caller, so a WhenModal handler is registered before the click or call that
 * opens the dialog and does its work inside it. ScriptedPrompter records what the forms say and
 * hands out queued answers, which must be queued before the action that asks. Lists and pickers
 * work on datasets of the shared data module, so their cursor, SQL text and open state carry over
 * between forms.
 */
#include "Fixture.h"
#include "ModalDriver.h"
#include "ScriptedPrompter.h"
#include "core/masterdata/MasterDataOps.h"
#include "ui/pickers/Unit_QueryPrice.h"
#include "ui/pickers/Unit_SelectDBill.h"
#include "ui/pickers/Unit_SelectSp.h"
#include "ui/masterdata/Unit_ZlSp.h"
#include "ui/masterdata/Unit_ZlEmployee.h"
#include "ui/masterdata/Unit_ZlCustom.h"
#include "ui/widgets/DataGrid.h"
#include "core/base/IniFile.h"
#include "core/sql/SqlError.h"
#include "core/sql/SqlText.h"
#include "core/store/AppState.h"
#include "core/store/SysSettings.h"
#include "core/store/UnitDm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>
#include "core/masterdata/MasterRecords.h"
#include <QtTest>

using namespace Qt::StringLiterals;

// QObject must stay the first base class, because moc requires it when a class has several bases.
class TestProducts : public QObject, public TestFixture
{
    Q_OBJECT

    // Fills the editor's required boxes and saves it.
    static void save(TfrmEditSp *ed, const QString &name, const QString &kg = {})
    {
        // The price box is left alone, so a price typed before the call is saved with the product.
        // Omitting kg clears the model box instead of keeping the text of the previous save.
        ed->edtName->setText(name);
        ed->edtKG->setText(kg);
        // The class box holds the class ID, a bracket and the class name. The row inserted by init
        // gets ID 1, which keyboardOnlyEntry confirms in the CLASSID it reads back.
        ed->cbbCls->setText(u"1)五金"_s);
        ed->btnSaveClick();
    }

private Q_SLOTS:
    // Qt Test runs init before each test function and cleanup after it, so settings changed by one
    // test are set again here only if init names them.
    void init()
    {
        // QVERIFY returns from init on failure, and Qt Test then skips the test function, so
        // nothing below runs without a working fixture.
        QVERIFY(setUp());
        // The settings file lies under AppPath; hideRetiredAndBulkStateOnShownRows later reads the
        // list's saved state from this same path.
        SysSettings::writeFirstStart(SysSettings::iniPath(G().AppPath), G());
        G().UserName = u"管理员"_s;
        // With this format a stored price of 1.2345 appears as 1.23 in the editor, which
        // editWritesOnlyWhatTheClerkChanged depends on.
        G().PriceSet = u"0.00"_s;
        G().CountSet = u"0."_s;
        exec(u"INSERT INTO ZLSPCLASS (PARENTID, CLASSNAME) VALUES (0, '五金')"_s);
    }
    void cleanup() { tearDown(); }

    // One workstation: a product saved (as its editor saves it) shows at once in an open
    // picker of the same program, through the database's own event.
    void openPickerFollowsThisProgramsEditor()
    {
        // Declared before the forms, so it is destroyed after them and outlives whatever they
        // still have to say.
        ScriptedPrompter prompter;
        makeProduct(u"S00001"_s, u"螺丝"_s);
        TfrmSelectSp picker;
        picker.prepare(u"RK"_s);
        picker.show();
        QCOMPARE(picker.gdGrid->model()->rowCount(), 1);
        // Puts the current row on S00001, so that the check after the reload can tell whether the
        // position was kept.
        picker.gdGrid->setCurrentIndex(picker.gdGrid->model()->index(0, 2));
        // SPSTATE has to be true: the picker lists products in use only, and a retired one would
        // never raise the row count.
        MasterRecords::Insert(MasterRecords::Products(),
                              {{u"SPCODE"_s, u"S00002"_s}, {u"SPNAME"_s, u"螺母"_s}, {u"SPSTATE"_s, true}});
        // The database event arrives through the event loop some time after the insert, so the
        // count is polled for up to a second. A plain comparison would run too early.
        QTRY_COMPARE_WITH_TIMEOUT(picker.gdGrid->model()->rowCount(), 2, 1000);
        QCOMPARE(picker.gdGrid->dataset()->fieldByName(u"SPCODE"_s).asString(), u"S00001"_s);   // where the clerk was
        QVERIFY(prompter.shown.isEmpty());
    }

    void addWithDuplicateRules()
    {
        ScriptedPrompter prompter;
        // With automatic codes the editor proposes the next free code and locks the code box, as
        // the first checks in the handler show.
        G().AutoSpCode = 1;
        TfrmZlSp list;
        TfrmZlSp::frmZlSp = &list;
        list.resize(1100, 500);
        list.show();
        // The handler may capture locals by reference because btnAdd->click() below does not
        // return until the editor has closed.
        WhenModal([&](QWidget *w) {
            auto *ed = qobject_cast<TfrmEditSp *>(w);
            QVERIFY(ed);
            QCOMPARE(ed->edtCode->text(), u"S00001"_s);
            QVERIFY(!ed->edtCode->isEnabled());
            QCOMPARE(ed->fieldLabels[u"SPKG"_s]->text(), u"规格型号"_s);   // the list's caption
            QCOMPARE(ed->fieldLabels[u"SPSTATE"_s]->text(), u"状态"_s);
            // A minus sign cannot be typed into a price.
            QTest::keyClicks(ed->edtInPrice, u"-12.5"_s);
            // Key events pass the box's input check one character at a time, so the minus is
            // dropped and 12.5 remains.
            QCOMPARE(ed->edtInPrice->text(), u"12.5"_s);
            // Another workstation takes S00001 meanwhile: the code is fetched again on saving.
            makeProduct(u"S00001"_s, u"别处录入"_s);
            // The code shown was S00001, which makeProduct has just taken, so this save stores
            // S00002 with the price typed above.
            save(ed, u"螺丝"_s);
            QCOMPARE(prompter.last().text, u"保存成功，可继续录入下笔记录。"_s);
            G().SameSpName = 0;
            save(ed, u"螺丝"_s);   // the same name is allowed with SameSpName 0
            QCOMPARE(prompter.last().text, u"保存成功，可继续录入下笔记录。"_s);
            // A refused save uses up no code: this one fails, and the next successful save gets
            // S00004.
            G().SameSpName = 1;
            save(ed, u"螺丝"_s);
            QCOMPARE(prompter.last().text, u"已存在相同商品名称， 不能录入。"_s);
            // The first M3 is saved as S00004 because no other product has that model yet; the
            // second M3 is then refused.
            G().SameSpKg = 1;
            save(ed, u"螺母"_s, u"M3"_s);
            QCOMPARE(prompter.last().text, u"保存成功，可继续录入下笔记录。"_s);
            save(ed, u"垫片"_s, u"M3"_s);
            QCOMPARE(prompter.last().text, u"已存在相同商品规格， 不能录入。"_s);
            save(ed, u"垫片"_s);   // an empty model (规格) is never a duplicate
            QCOMPARE(prompter.last().text, u"保存成功，可继续录入下笔记录。"_s);
            Shot(ed, u"editsp"_s);
            // After adding, the editor stays open for the next entry, so it must be closed here or
            // the click below would never return.
            ed->reject();
        });
        list.btnAdd->click();
        // The row from makeProduct has a NULL price; COALESCE turns it into an empty text, since a
        // NULL would make the whole concatenation NULL and LIST would skip the row. Only S00002
        // shows 12.5000, because the editor does not carry a price over to the next entry. The
        // ordered subselect fixes the sequence of the list.
        QCOMPARE(one(u"SELECT LIST(SPCODE || ':' || SPNAME || ':' || COALESCE(CAST(SPINPRICE AS VARCHAR(20)), ''), '|') "
                     u"FROM (SELECT * FROM ZLSPINFO ORDER BY SPCODE)"_s),
                 u"S00001:别处录入:|S00002:螺丝:12.5000|S00003:螺丝:0.0000|S00004:螺母:0.0000|S00005:垫片:0.0000"_s);
        list.RefreshRecord(QString());
        Shot(&list, u"zlsp"_s);
        // Cleared while the list still exists, so the static pointer does not go on pointing at a
        // destroyed local.
        TfrmZlSp::frmZlSp = nullptr;
    }

    void hideRetiredAndBulkStateOnShownRows()
    {
        ScriptedPrompter prompter;
        // Codes are padded to five digits, so 7 gives S00007 and text order equals number order.
        // Sixty products exceed the 50 rows the list shows, which separates "shown" from "all".
        for (int i = 1; i <= 60; ++i)
            makeProduct(u"S%1"_s.arg(i, 5, 10, QChar(u'0')), {}, {.classId = 1});
        TfrmZlSp list;
        list.show();
        QCOMPARE(list.DBGrid->datasetModel()->rowCount(), 50);   // at most the first 50
        // The bulk command asks for confirmation, so the answer has to be waiting before the
        // action is triggered.
        prompter.yesNoAnswers << true;
        list.N11->trigger();   // disable everything shown
        QCOMPARE(prompter.last().text, u"已设置成功, 请刷新数据"_s);
        QCOMPARE(one(u"SELECT COUNT(*) FROM ZLSPINFO WHERE SPSTATE=FALSE"_s), u"50"_s);
        // Only the 50 listed rows, S00001 to S00050, were disabled; the ten that were never shown
        // remain in use.
        QCOMPARE(one(u"SELECT MIN(SPCODE) FROM ZLSPINFO WHERE SPSTATE=TRUE"_s), u"S00051"_s);
        list.btnState->click();   // "不显示已停用商品"
        QCOMPARE(list.DBGrid->datasetModel()->rowCount(), 10);
        // The choice is written to the settings file at once, which is how the second form below
        // opens with the button already checked.
        QCOMPARE(IniFile(SysSettings::iniPath(G().AppPath)).readString(u"SysSet"_s, u"SpState"_s), u"1"_s);
        TfrmZlSp again;   // and after reopening
        again.show();
        QVERIFY(again.btnState->isChecked());
        QCOMPARE(again.DBGrid->datasetModel()->rowCount(), 10);

        // Selection mode: a limit for the ticked rows only; a bad number is refused.
        again.CheckBox1->click();
        QVERIFY(again.RadioButton1->isVisible());
        // The list now starts at S00051, so rows 0 and 2 are S00051 and S00053. Leaving S00052
        // unticked shows that the ticks count and not the range between them.
        again.DBGrid->setRowChecked(0, true);
        again.DBGrid->setRowChecked(2, true);
        // Confirmation and typed value come from separate queues, and one of each is needed per
        // run. The ticks survive the refused "abc", so the second run works on the same two rows.
        prompter.yesNoAnswers << true;
        prompter.inputAnswers << u"abc"_s;
        again.N16->trigger();
        QCOMPARE(prompter.last().text, u"请输入一个合法的数值。"_s);
        prompter.yesNoAnswers << true;
        prompter.inputAnswers << u"99.5"_s;
        again.N16->trigger();
        QCOMPARE(prompter.last().text, u"修改成功，请点击刷新按钮"_s);
        QCOMPARE(one(u"SELECT LIST(SPCODE) FROM (SELECT SPCODE FROM ZLSPINFO WHERE SPHI = 99.5 ORDER BY SPCODE)"_s),
                 u"S00051,S00053"_s);
    }

    // The list's search: the first 50 matches in code order, retired ones left out when
    // "不显示已停用商品" is ticked, and a product renamed a moment ago found under its new name.
    void listSearch()
    {
        ScriptedPrompter prompter;
        // Names run from 螺丝1 to 螺丝60, and S00002 alone is retired. That one gap shifts the last
        // code listed once retired products are hidden.
        for (int i = 1; i <= 60; ++i)
            makeProduct(u"S%1"_s.arg(i, 5, 10, QChar(u'0')), u"螺丝%1"_s.arg(i), {.classId = 1, .state = i != 2});
        TfrmZlSp list;
        list.show();
        // Sums up the result as count:first,last. All rows are fetched first so that recordCount
        // covers the whole result, and the cursor is left on the last row.
        const auto shown = [&] {
            Dataset &d = *m_dm->fdSpInfo;
            d.fetchAllRows();
            d.first();
            const QString first = d.fieldByName(u"SPCODE"_s).asString();
            d.last();
            return QString::number(d.recordCount()) + u':' + first + u',' + d.fieldByName(u"SPCODE"_s).asString();
        };
        list.btnSearchClick();
        QCOMPARE(prompter.last().text, u"请选择查询字段。"_s);
        list.cbbField->setCurrentIndex(list.cbbField->findText(u"商品名称"_s));
        list.edtKey->setText(u"螺丝1"_s);
        list.btnSearchClick();
        // The key matches 螺丝1 and 螺丝10 to 螺丝19, which makes 1 + 10 = 11 products, from S00001 to
        // S00019.
        QCOMPARE(shown(), u"11:S00001,S00019"_s);
        list.edtKey->setText(u"螺丝"_s);
        list.btnSearchClick();
        QCOMPARE(shown(), u"50:S00001,S00050"_s);
        list.btnState->click();
        list.btnSearchClick();
        // With S00002 left out, the limit of 50 reaches one code further, to S00051.
        QCOMPARE(shown(), u"50:S00001,S00051"_s);
        // S00060 was beyond the 50 rows listed so far and is changed by plain SQL, so the search
        // can find it only by asking the database.
        exec(u"UPDATE ZLSPINFO SET SPNAME = '扳手' WHERE SPCODE = 'S00060'"_s);
        list.edtKey->setText(u"扳手"_s);
        list.btnSearchClick();
        QCOMPARE(shown(), u"1:S00060,S00060"_s);
        list.cbxLike->setChecked(true);   // exact
        list.edtKey->setText(u"螺丝1"_s);
        list.btnSearchClick();
        QCOMPARE(shown(), u"1:S00001,S00001"_s);
        list.edtKey->setText(u"螺丝"_s);
        list.btnSearchClick();
        // With exact matching the common stem alone equals no name, so the result is empty
        // although 59 products still begin with it.
        QCOMPARE(m_dm->fdSpInfo->recordCount(), 0);
    }

    void productPicker()
    {
        ScriptedPrompter prompter;
        makeProduct(u"S00001"_s, u"螺丝 O'Ring"_s, {.classId = 1, .imCode = u"LSOR"_s});
        makeProduct(u"S00002"_s, u"螺母"_s, {.classId = 1, .imCode = u"LM"_s});
        makeProduct(u"S00003"_s, u"旧货"_s, {.classId = 1, .state = false});
        makeStock(u"主仓库"_s, u"S00002"_s, 7_m);
        makeStock(u"主仓库"_s, u"S00001"_s, 15_m);
        // A second warehouse for the same product: the label must show 15, the stock of the bill's
        // warehouse, and not the total of 18.
        makeStock(u"分仓库"_s, u"S00001"_s, 3_m);
        TfrmSelectSp picker;
        // The warehouse is set before prepare, because the quantity has to be right for the first
        // row as soon as the picker shows.
        picker.FCKName = u"主仓库"_s;
        picker.prepare(u"CK"_s);
        picker.show();
        // The figure is that of the current row in the bill's warehouse, from the start and
        // as the arrows move.
        QCOMPARE(m_dm->fdSelectSP->fieldByName(u"SPCODE"_s).asString(), u"S00001"_s);
        QCOMPARE(picker.lbQty->text(), u"15"_s);
        picker.gdGrid->setFocus();
        QTest::keyClick(picker.gdGrid, Qt::Key_Down);
        QCOMPARE(picker.lbQty->text(), u"7"_s);
        QTest::keyClick(picker.gdGrid, Qt::Key_Up);
        QCOMPARE(picker.lbQty->text(), u"15"_s);
        QCOMPARE(picker.windowTitle(), u"商品选择"_s);
        QCOMPARE(picker.gdGrid->datasetModel()->rowCount(), 2);   // products in use
        QVERIFY(picker.gdGrid->isColumnHidden(picker.gdGrid->logicalColumn(8)));    // stock-in price hidden for "CK"
        QVERIFY(!picker.gdGrid->isColumnHidden(picker.gdGrid->logicalColumn(7)));
        QVERIFY(picker.lbQty->isVisibleTo(&picker));
        Shot(&picker, u"selectsp"_s);
        picker.gdGrid->setCurrentIndex(picker.gdGrid->datasetModel()->index(0, 1));
        picker.showStock();
        QCOMPARE(picker.lbQty->text(), u"15"_s);
        picker.gdGrid->setCurrentIndex(picker.gdGrid->datasetModel()->index(1, 1));
        picker.showStock();
        QCOMPARE(picker.lbQty->text(), u"7"_s);
        QApplication::sendEvent(picker.edtSpKey, new QFocusEvent(QEvent::FocusIn));
        picker.edtSpKey->setText(u"O'R"_s);   // a quote is matched literally
        QTest::keyClick(picker.edtSpKey, Qt::Key_Return);
        QCOMPARE(picker.gdGrid->datasetModel()->rowCount(), 1);
        picker.edtSpKey->setText(u"lm"_s);    // pinyin initials in any case
        QTest::keyClick(picker.edtSpKey, Qt::Key_Return);
        QCOMPARE(picker.gdGrid->datasetModel()->rowCount(), 1);
        QCOMPARE(m_dm->fdSelectSP->fieldByName(u"SPCODE"_s).asString(), u"S00002"_s);
        picker.choose();   // nothing ticked: the current row is taken
        QVERIFY(picker.FIsSelect);
        // choose() ticks the current row itself, so a caller can read checkedRows in both cases.
        // Row 0 is S00002 here, the only row left by the search.
        QCOMPARE(picker.gdGrid->checkedRows(), QList<int>{0});

        TfrmSelectSp empty;
        empty.prepare(u"RK"_s);
        empty.edtSpKey->setText(u"无此商品"_s);
        QApplication::sendEvent(empty.edtSpKey, new QFocusEvent(QEvent::FocusIn));
        // Set again after the focus event, so the search runs with this text whatever the focus
        // handling did to the box.
        empty.edtSpKey->setText(u"无此商品"_s);
        QTest::keyClick(empty.edtSpKey, Qt::Key_Return);
        empty.choose();
        QCOMPARE(prompter.last().text, u"没有商品信息。"_s);
        QVERIFY(!empty.FIsSelect);
        // The dataset belongs to the data module and outlives both pickers, so it is closed
        // explicitly.
        m_dm->fdSelectSP->close();
    }

    // Price columns follow their fields wherever the user dragged them; a scanned list still
    // lists a class that is clicked afterwards.
    void pickerColumnsByFieldAndClassAfterScan()
    {
        ScriptedPrompter prompter;
        exec(u"INSERT INTO ZLSPCLASS (PARENTID, CLASSNAME) VALUES (0, '五金')"_s);
        const int cls = one(u"SELECT ID FROM ZLSPCLASS WHERE CLASSNAME='五金'"_s).toInt();
        makeProduct(u"S00001"_s, u"螺丝"_s, {.classId = cls});
        makeProduct(u"S00002"_s, u"螺母"_s, {.classId = cls});
        {
            // The enclosing block destroys this picker before the loop builds the next ones, which
            // then start with the sale price column in its new place.
            TfrmSelectSp first;
            first.prepare(u"CK"_s);
            first.gdGrid->moveColumn(first.gdGrid->displayColumnOfField(u"SPOUTPRICE"_s), 1);   // the layout is kept
        }
        // For "CK" the SPOUTPRICE column shows and SPINPRICE is hidden; for "RK" it is the other
        // way round. SPDW stays visible in both.
        for (const QString &type : {u"CK"_s, u"RK"_s}) {
            TfrmSelectSp picker;
            picker.prepare(type);
            // Goes from field name to displayed position and from there to the logical column, the
            // index isColumnHidden works with. A fixed position would test the wrong column after
            // the move above.
            auto hidden = [&](const QString &field) {
                return picker.gdGrid->isColumnHidden(picker.gdGrid->logicalColumn(picker.gdGrid->displayColumnOfField(field)));
            };
            QCOMPARE(hidden(u"SPOUTPRICE"_s), type != u"CK"_s);
            QCOMPARE(hidden(u"SPINPRICE"_s), type != u"RK"_s);
            QVERIFY(!hidden(u"SPDW"_s));
        }

        TfrmSelectSp scanned;
        Dataset &d = *m_dm->fdSelectSP;
        d.setSql(u"SELECT * FROM ZLSPINFO WHERE SPCODE='S00002'"_s);   // what a scan lists
        d.open();
        // The dataset is opened and the flag set before prepare, which then keeps the one scanned
        // row instead of listing both products.
        scanned.bIsSnScan = true;
        scanned.prepare(u"CK"_s);
        QCOMPARE(scanned.gdGrid->datasetModel()->rowCount(), 1);   // the scan is not replaced
        // The first child of the root is a class. Selecting it runs a new query although the scan
        // flag is still set.
        scanned.tvClass->setCurrentItem(scanned.tvClass->topLevelItem(0)->child(0));
        QCOMPARE(scanned.gdGrid->datasetModel()->rowCount(), 2);
        d.close();
    }

    // A search the engine refuses is reported and the list keeps working.
    void databaseErrorsInTheListAreShown()
    {
        ScriptedPrompter prompter;
        makeProduct(u"S00001"_s, u"螺丝"_s, {.classId = 1});
        TfrmZlSp list;
        list.show();
        // F4 on the field box fills it, as a mouse press does.
        QCOMPARE(list.cbbField->count(), 0);
        // The box is empty until it is opened, so the field can be looked up by its caption only
        // after this key.
        QTest::keyClick(list.cbbField, Qt::Key_F4);
        QVERIFY(list.cbbField->count() > 0);
        list.cbbField->hidePopup();
        list.cbbField->setCurrentIndex(list.cbbField->findText(u"商品名称"_s));
        // A key longer than any name finds nothing and is no error.
        list.edtKey->setText(QString(22000, u'螺'));
        list.btnSearchClick();
        QVERIFY(prompter.shown.isEmpty());
        QCOMPARE(m_dm->fdSpInfo->recordCount(), 0);
        // A statement the engine refuses is said.
        const QString sql = m_dm->fdSpInfo->sql();
        // The search runs on the statement held by the dataset, so a table that does not exist
        // makes the engine fail inside the search. The saved text is put back afterwards for the
        // final search.
        m_dm->fdSpInfo->setSql(u"SELECT * FROM NOSUCHTABLE"_s);
        list.edtKey->setText(u"螺丝"_s);
        list.btnSearchClick();
        m_dm->fdSpInfo->setSql(sql);
        QCOMPARE(prompter.last().kind, u"error"_s);
        QCOMPARE(prompter.last().title, u"错误提示"_s);
        QVERIFY(prompter.last().text.startsWith(u"获取数据失败，错误信息："_s));
        // Text must follow the fixed prefix, so the message carries the cause of the failure too.
        QVERIFY(prompter.last().text.size() > u"获取数据失败，错误信息："_s.size());
        list.edtKey->setText(u"螺丝"_s);
        list.btnSearchClick();
        QCOMPARE(m_dm->fdSpInfo->recordCount(), 1);
    }

    // Saving a change to one box leaves the others as stored: a price shown rounded, a NULL
    // shown as 0, and a value another workstation changed meanwhile.
    void editWritesOnlyWhatTheClerkChanged()
    {
        ScriptedPrompter prompter;
        // The price has more decimals than the display format, so writing the box text back would
        // store 1.2300 and lose digits.
        makeProduct(u"S00001"_s, u"螺丝"_s, {.classId = 1, .inPrice = Money::parse(u"1.2345"), .hi = Money::parse(u"99.5")});
        makeStock(u"总仓"_s, u"S00001"_s, Money::fromInt(3), {.name = u"螺丝"_s});
        G().PriceSet = u"0.00"_s;
        G().CountSet = u"0."_s;
        TfrmZlSp list;
        list.show();
        // The editor opens on the dataset's current row, so the cursor is placed before the button
        // is clicked.
        QVERIFY(m_dm->fdSpInfo->locate(u"SPCODE"_s, u"S00001"_s));
        WhenModal([&](QWidget *w) {
            auto *ed = qobject_cast<TfrmEditSp *>(w);
            QCOMPARE(ed->edtInPrice->text(), u"1.23"_s);
            // The editor has already loaded the old name and sale price. Its boxes for them are
            // not touched, so the save must leave the new values 7 and 不锈钢螺丝 in place.
            exec(u"UPDATE ZLSPINFO SET SPOUTPRICE = 7, SPNAME = '不锈钢螺丝' WHERE SPCODE = 'S00001'"_s);   // the other workstation
            ed->edtKG->setText(u"M8"_s);
            // Saving a change closes the editor by itself, so no reject is needed here, unlike
            // after adding.
            ed->btnSaveClick();
        });
        list.btnMod->click();
        QCOMPARE(prompter.last().text, u"保存成功，即将关闭该窗口。"_s);
        QCOMPARE(one(u"SELECT SPKG || '|' || CAST(SPINPRICE AS VARCHAR(30)) || '|' || CAST(SPHI AS VARCHAR(30)) || '|' "
                     u"|| CAST(SPOUTPRICE AS VARCHAR(30)) FROM ZLSPINFO"_s),
                 u"M8|1.2345|99.5000|7.0000"_s);
        // The stock row's copy follows the product as it now stands, in the same transaction.
        QCOMPARE(one(u"SELECT SPNAME || '|' || SPKG FROM STOCKINFO"_s), u"不锈钢螺丝|M8"_s);
    }

    void recentPrices()
    {
        ScriptedPrompter prompter;
        makeBill(u"RK.1"_s, u"RK"_s, {.billMan = u"王五"_s, .cusCode = u"K1"_s}, {{.code = u"S1"_s, .price = 12.345_m}});
        Dataset &q = *m_dm->fdQueryPrice;
        // The condition is never true, so the dialog has its columns but no rows, and choosing
        // before query() must be refused.
        q.setSql(u"SELECT a.BillCode, a.dDate, a.BILLMAN, b.SpPrice from BUSBILL a, BUSBILL_2 b WHERE 1=2"_s);
        TfrmQueryPrice dlg;
        QCOMPARE(dlg.dt1->date().day(), 1);
        // Bill kind, product and customer together select the price; all three agree with the bill
        // made above.
        dlg.billType = u"RK"_s;
        dlg.productCode = u"S1"_s;
        dlg.cusCode = u"K1"_s;
        dlg.choosePrice();
        QCOMPARE(prompter.last().text, u"没有数据可选择。"_s);
        dlg.query();
        QCOMPARE(dlg.DBGridEh1->datasetModel()->rowCount(), 1);
        dlg.choosePrice();
        // The price is handed over as stored, not rounded to the two decimals of PriceSet.
        QCOMPARE(dlg.FstrPrice, u"12.345"_s);
        QVERIFY(!q.isActive());
    }

    void sourceBillPicker()
    {
        ScriptedPrompter prompter;
        // Of the three bills only CK.1 qualifies: RK.1 is of another kind and CK.0 dates from the
        // year 2000. Its two lines are the detail rows counted below.
        makeBill(u"CK.1"_s, u"CK"_s, {.isSh = false}, {{.code = u"S1"_s, .qty = 2_m}, {.code = u"S2"_s, .qty = 3_m}});
        makeBill(u"RK.1"_s, u"RK"_s, {.isSh = true});
        makeBill(u"CK.0"_s, u"CK"_s, {.date = QDate(2000, 1, 1)});
        TfrmSelectDBill dlg;
        dlg.FstrBillType = u"CK"_s;
        dlg.listBills();
        QCOMPARE(dlg.FDQuery1->recordCount(), 1);   // this month, this kind, any approval state
        QCOMPARE(dlg.fdQuery2->recordCount(), 2);
        // Unlike the product picker, this one does not fall back on the current row: with no line
        // ticked, confirm refuses.
        dlg.confirm();
        QCOMPARE(prompter.last().text, u"请选择商品明细。"_s);
        dlg.btnAll->click();
        dlg.confirm();
        QVERIFY(dlg.FIsSelect);
        QCOMPARE(dlg.DBGridDetail->checkedRows().size(), 2);
        // No bill has this kind, so confirm must report the missing bill and not the missing
        // detail line.
        TfrmSelectDBill none;
        none.FstrBillType = u"XX"_s;
        none.listBills();
        none.confirm();
        QCOMPARE(prompter.last().text, u"没有单据信息。"_s);
    }

    void keyboardOnlyEntry()
    {
        // A clerk enters a product without the mouse: type, Enter to move on, F4 in the class
        // box opens the class picker where Enter chooses, and Enter on "保存" saves.
        ScriptedPrompter prompter;
        G().AutoSpCode = 1;
        m_dm->fdSpInfo->setSql(u"SELECT first 50 * FROM ZLSPINFO WHERE 1=2"_s);   // as a list would have it
        m_dm->fdSpInfo->open();
        TfrmEditSp ed;
        WhenModal([&](QWidget *) {
            QVERIFY(ed.edtCode->text() == u"S00001"_s);
            ed.activateWindow();
            // Activation is asynchronous, and key input and focus are reliable only once the
            // window system has made the editor active.
            QVERIFY(QTest::qWaitForWindowActive(&ed));
            QCOMPARE(ed.focusWidget(), ed.edtName);   // automatic code: the name first
            QTest::keyClicks(ed.edtName, u"Bolt M3"_s);
            // Focus is still in the class box after the picker closes; the flag lets Enter move on
            // instead of opening the picker again.
            bool classChosen = false;
            // The loop reads the focus afresh at each step and so does not fix the order of the
            // boxes. The limit of 40 steps ends it if focus never reaches the save button.
            for (int step = 0; step < 40 && ed.isVisible(); ++step) {
                QWidget *f = ed.focusWidget();
                if (!f)
                    break;
                if (f == ed.cbbCls && !classChosen) {
                    classChosen = true;
                    // A second handler is needed because F4 opens a dialog on top of the editor.
                    // The key press returns only when that dialog has closed, so the class text
                    // can be checked right after it.
                    WhenModal([](QWidget *w) {
                        auto *tree = w->findChild<QTreeWidget *>(u"TreeView1"_s);
                        w->activateWindow();
                        tree->setFocus();
                        QTest::keyClick(tree, Qt::Key_Down);   // from the root to the first class
                        QTest::keyClick(tree, Qt::Key_Return);
                    }, &ed);
                    QTest::keyClick(f, Qt::Key_F4);
                    QCOMPARE(ed.cbbCls->text(), u"1)五金"_s);
                }
                if (f == ed.edtInPrice)
                    QTest::keyClicks(f, u"2.5"_s);
                // The save button gets exactly one Enter; leaving the loop here keeps the general
                // Enter below from pressing it a second time.
                if (f == ed.btnSave) {
                    QTest::keyClick(f, Qt::Key_Return);
                    break;
                }
                QTest::keyClick(f, Qt::Key_Return);
            }
            QCOMPARE(prompter.last().text, u"保存成功，可继续录入下笔记录。"_s);
            ed.reject();
        });
        ed.AddRecord();
        QCOMPARE(one(u"SELECT SPCODE || '|' || SPNAME || '|' || CLASSID || '|' || CAST(SPINPRICE AS VARCHAR(20)) FROM ZLSPINFO"_s),
                 u"S00001|Bolt M3|1|2.5000"_s);
    }

    void revokedRightsOnTheList()
    {
        ScriptedPrompter prompter;
        // The user first gets a copy of every function entry with CANPOP 1; the update below then
        // withdraws two of them.
        exec(u"INSERT INTO ZLUSERMODULE (USERCODE, MAINKEY, UPKEY, MODULEENNAME, MODULECHNAME, IFFORM, CANPOP) "
             u"SELECT 'E00001', MAINKEY, UPKEY, MODULEENNAME, MODULECHNAME, IFFORM, 1 FROM ZLFUNMODULE"_s);
        // Button names such as btnDel are not tied to one screen, so the UPKEY condition limits
        // the change to the entries under mmSpInfo.
        exec(u"UPDATE ZLUSERMODULE SET CANPOP=0 WHERE USERCODE='E00001' AND MODULEENNAME IN ('btnDel', 'btnPrintBarCode') "
             u"AND UPKEY=(SELECT MAINKEY FROM ZLFUNMODULE WHERE MODULEENNAME='mmSpInfo')"_s);
        G().UserCode = u"E00001"_s;
        QObject bar;
        // MenuPop reads the rights of G().UserCode, so it runs after the user is set and before
        // the list is built.
        m_dm->MenuPop(&bar);
        TfrmZlSp list;
        list.show();
        QVERIFY(!list.btnDel->isEnabled());
        QVERIFY(!list.btnPrintBarCode->isEnabled());
        QVERIFY(list.btnAdd->isEnabled());
        QVERIFY(list.N11->isEnabled());   // 修改 allowed: the bulk commands too
        QCOMPARE(one(u"SELECT COUNT(*) FROM ZLFUNMODULE WHERE UPKEY=(SELECT MAINKEY FROM ZLFUNMODULE WHERE "
                     u"MODULEENNAME='mmCkInfo')"_s),
                 u"5"_s);
    }

    // Without 修改, no bulk command changes a record either.
    void bulkCommandsNeedTheRightToChange()
    {
        ScriptedPrompter prompter;
        // No UPKEY condition here: btnMod is withdrawn under every menu entry, which is why the
        // customer and employee lists can be checked as well.
        exec(u"INSERT INTO ZLUSERMODULE (USERCODE, MAINKEY, UPKEY, MODULEENNAME, MODULECHNAME, IFFORM, CANPOP) "
             u"SELECT 'E00001', MAINKEY, UPKEY, MODULEENNAME, MODULECHNAME, IFFORM, "
             u"IIF(MODULEENNAME = 'btnMod', 0, 1) FROM ZLFUNMODULE"_s);
        G().UserCode = u"E00001"_s;
        QObject bar;
        m_dm->MenuPop(&bar);
        TfrmZlSp products;
        products.show();
        QVERIFY(!products.btnMod->isEnabled());
        // The action's object name goes into the message, since a bare failure in the loop would
        // not tell which command was enabled.
        for (QAction *a : {products.N9, products.N11, products.N15, products.N16, products.N17, products.N18})
            QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
        QVERIFY(products.btnAdd->isEnabled());
        TfrmZlCustom units;
        units.show();
        QVERIFY(!units.N9->isEnabled());
        TfrmZlEmployee staff;
        staff.show();
        QVERIFY(!staff.N9->isEnabled());
    }

    void deleteAndCodeChange()
    {
        ScriptedPrompter prompter;
        makeProduct(u"S00001"_s, u"螺丝"_s, {.classId = 1});
        makeProduct(u"S00002"_s, u"螺母"_s, {.classId = 1});
        makeProduct(u"S00003"_s, u"垫片"_s, {.classId = 1});
        // This bill line is what puts S00001 in use; the stock row beside it serves the code
        // change further down.
        makeBill(u"RK.1"_s, u"RK"_s, {}, {{.code = u"S00001"_s}});
        makeStock(u"主仓库"_s, u"S00001"_s, 5_m, {.name = u"螺丝"_s});
        TfrmZlSp list;
        list.show();
        list.btnDel->click();   // S00001 is in use
        QCOMPARE(prompter.last().text, u"该商品已经开始使用，不能删除，如不使用请修改为停用状态。"_s);
        // Selection mode: used ones are reported, the rest go.
        list.CheckBox1->click();
        // Rows 0 and 1 are S00001 and S00002. The first is kept and reported, the second is
        // deleted, and the unticked S00003 stays.
        list.DBGrid->setRowChecked(0, true);
        list.DBGrid->setRowChecked(1, true);
        prompter.yesNoAnswers << true;
        list.btnDel->click();
        QCOMPARE(prompter.last().text, u"商品编码：S00001, 已经在出入库单据中使用，不能删除。"_s);
        QCOMPARE(one(u"SELECT LIST(SPCODE) FROM (SELECT SPCODE FROM ZLSPINFO ORDER BY SPCODE)"_s), u"S00001,S00003"_s);

        // The code change moves bill lines and stock rows; an existing code is refused first.
        list.CheckBox1->click();
        QVERIFY(m_dm->fdSpInfo->locate(u"SPCODE"_s, u"S00001"_s));
        WhenModal([&](QWidget *w) {
            auto *ed = qobject_cast<TfrmEditSp *>(w);
            // The code cannot be typed even when editing; it changes only through
            // btnEditCodeClick, which asks for the new code by a prompt.
            QVERIFY(!ed->edtCode->isEnabled());
            prompter.inputAnswers << u"S00003"_s;
            ed->btnEditCodeClick();
            QCOMPARE(prompter.last().text, u"系统已存在该编码，请输入另一个。"_s);
            prompter.inputAnswers << u"A-001"_s;
            ed->btnEditCodeClick();
        });
        list.btnMod->click();
        QCOMPARE(prompter.last().text, u"编码修改成功，刷新商品资料窗口将会看到已修改的编码。"_s);
        QCOMPARE(one(u"SELECT SPCODE FROM BUSBILL_2"_s), u"A-001"_s);
        QCOMPARE(one(u"SELECT SPCODE FROM STOCKINFO"_s), u"A-001"_s);
        QCOMPARE(one(u"SELECT COUNT(*) FROM ZLSPINFO WHERE SPCODE='A-001'"_s), u"1"_s);
        // A failure in the middle of the cascade leaves every table as it was.
        exec(u"CREATE EXCEPTION E_NO_SP 'no'"_s);
        // The trigger makes any update of STOCKINFO fail, so the change to B-001 breaks at the
        // stock row. The error must reach the caller, with bill line and product both still at
        // A-001.
        exec(u"CREATE TRIGGER T_NO_SP FOR STOCKINFO BEFORE UPDATE AS BEGIN EXCEPTION E_NO_SP; END"_s);
        QVERIFY_THROWS_EXCEPTION(SqlError, MasterDataOps::ChangeProductCode(u"A-001"_s, u"B-001"_s));
        QCOMPARE(one(u"SELECT SPCODE FROM BUSBILL_2"_s), u"A-001"_s);
        QCOMPARE(one(u"SELECT COUNT(*) FROM ZLSPINFO WHERE SPCODE='A-001'"_s), u"1"_s);
        // The save at the end updates STOCKINFO as well and would fail if the trigger were still
        // there.
        exec(u"DROP TRIGGER T_NO_SP"_s);

        // Editing refreshes the copies in the stock rows.
        list.RefreshRecord(QString());
        // The list had loaded this product as S00001; the refresh just above makes it available
        // under its new code.
        QVERIFY(m_dm->fdSpInfo->locate(u"SPCODE"_s, u"A-001"_s));
        WhenModal([&](QWidget *w) {
            auto *ed = qobject_cast<TfrmEditSp *>(w);
            ed->edtName->setText(u"不锈钢螺丝"_s);
            ed->edtKG->setText(u"M4"_s);
            ed->btnSaveClick();
        });
        list.btnMod->click();
        QCOMPARE(one(u"SELECT SPNAME || '|' || SPKG FROM STOCKINFO"_s), u"不锈钢螺丝|M4"_s);
    }
};

// Supplies main() with the application object that widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestProducts)
#include "tst_products.moc"
