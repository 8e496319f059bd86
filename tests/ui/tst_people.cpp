// Warehouses, employees and the employee picker.
#include "Fixture.h"
#include "ModalDriver.h"
#include "ScriptedPrompter.h"
#include "core/masterdata/MasterDataOps.h"
#include "ui/pickers/Unit_SelectEmp.h"
#include "ui/pickers/Unit_SelectSp.h"
#include "ui/masterdata/MasterDataCommands.h"
#include "ui/widgets/WindowHooks.h"
#include "ui/masterdata/Unit_ZlCkInfo.h"
#include "ui/masterdata/Unit_ZlCustom.h"
#include "ui/masterdata/Unit_ZlEmployee.h"
#include "ui/masterdata/Unit_ZlSp.h"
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
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using namespace Qt::StringLiterals;

// Runs the list windows, editors and pickers for warehouses, employees and trading units against
// the fixture's database, then reads the tables to see what was really written. The windows are
// modal and block the call that opens them, so each slot arms WhenModal() first and does its
// checks inside the handler. Answers to questions are likewise queued in the prompter before the
// click that asks. Windows and tests share the datasets of m_dm and the settings in G(), so the
// current row of a dataset decides what a list's buttons act on.
class TestPeople : public QObject, public TestFixture
{
    Q_OBJECT

private Q_SLOTS:
    // Each slot starts with class 1 and two employees: 王五, in use, and 赵六's, who has left and
    // whose name has an apostrophe. Counts and codes further down build on these two, such as
    // E00003 for the next free number.
    void init()
    {
        QVERIFY(setUp());
        G().UserName = u"管理员"_s;
        exec(u"INSERT INTO ZLEMPLOYEECLASS (PARENTID, CLASSNAME) VALUES (0, '仓储部')"_s);
        makeEmployee(u"E00001"_s, u"王五"_s, {.classId = 1, .imCode = u"WW"_s});
        makeEmployee(u"E00002"_s, u"赵六's"_s, {.state = false, .classId = 1});
    }
    void cleanup() { tearDown(); }

    void warehouseEditorAndList()
    {
        ScriptedPrompter prompter;
        makeWarehouse(u"乙库"_s);
        makeWarehouse(u"甲库"_s);
        TfrmZlCkInfo list;
        list.resize(900, 400);
        list.show();
        QVERIFY(!list.btnClass->isVisible());
        QCOMPARE(list.windowTitle(), u"仓库设置"_s);
        Dataset &ck = *m_dm->fdZlCkInfo;
        QCOMPARE(ck.fieldByName(u"CKNAME"_s).asString(), u"乙库"_s);   // the database's order, unsorted
        // The editor reports one problem at a time, the name before the keeper, so each save below
        // gets one step further than the one before.
        WhenModal([&](QWidget *w) {
            auto *ed = qobject_cast<TfrmEditCkInfo *>(w);
            QVERIFY(ed);
            Shot(ed, u"editckinfo"_s);
            ed->btnSaveClick();
            QCOMPARE(prompter.last().text, u"仓库名称不能为空。"_s);
            ed->edtCode->setText(u" 主仓库 "_s);
            ed->btnSaveClick();
            QCOMPARE(prompter.last().text, u"仓管员不能为空。"_s);
            // The keeper comes from the employee picker.
            WhenModal([](QWidget *p) {
                auto *picker = qobject_cast<TfrmSelectEmp *>(p);
                QVERIFY(picker);
                QCOMPARE(picker->gdGrid->datasetModel()->rowCount(), 1);   // employees in use only
                picker->choose();
            }, ed);
            // The click returns only after the handler above has chosen an employee and the picker
            // has closed, so the keeper's box can be read on the next line.
            ed->btnMan->click();
            QCOMPARE(ed->edtMan->text(), u"王五"_s);
            QVERIFY(!m_dm->fdSelectEmp->isActive());   // the picker's query is closed afterwards
            ed->edtAddr->setText(u" 一楼 "_s);
            ed->btnDefault->setChecked(true);
            ed->btnSaveClick();
            QCOMPARE(prompter.last().text, u"保存成功，可继续录入下笔记录。"_s);
            // The editor stays open after an insert, so the same name can be tried again. It was
            // first typed with spaces around it; that the bare name now counts as a duplicate
            // shows that it was stored trimmed.
            ed->edtCode->setText(u"主仓库"_s);
            ed->edtMan->setText(u"王五"_s);
            ed->btnSaveClick();
            QCOMPARE(prompter.last().text, u"已存在该仓库名称，请重新输入一个。"_s);
            ed->reject();
        });
        list.btnAdd->click();
        // Joining the columns checks the whole row in one comparison. The address has lost its
        // spaces, the operator is the user name set in init(), and IIF turns the boolean into a
        // letter that can be joined.
        QCOMPARE(one(u"SELECT CKNAME || '|' || ADDR || '|' || CKMAN || '|' || OPERMAN || '|' || IIF(CKSTATE, 'T', 'F') "
                     u"FROM ZLCKINFO WHERE CKNAME='主仓库'"_s),
                 u"主仓库|一楼|王五|管理员|T"_s);
        // Only the presence and the format of the time are checked, since its value depends on
        // when the test runs; an empty or differently written text gives an invalid QDateTime.
        QVERIFY(QDateTime::fromString(one(u"SELECT INPUTDATE FROM ZLCKINFO WHERE CKNAME='主仓库'"_s),
                                      u"yyyy-MM-dd hh:mm:ss"_s).isValid());
        // The default warehouse has to agree in three places: the settings in memory, the data
        // module's lookup and the ini file.
        QCOMPARE(G().DefaultCK, u"主仓库"_s);
        QCOMPARE(m_dm->GetDefaultCK(), u"主仓库"_s);
        QCOMPARE(IniFile(SysSettings::iniPath(G().AppPath)).readString(u"SysSet"_s, u"DefaultCK"_s), u"主仓库"_s);
        // Two warehouses made at the start and one saved in the editor; the refused duplicate
        // added no row.
        QCOMPARE(list.DBGrid->datasetModel()->rowCount(), 3);   // shown at once

        // Empty list warnings.
        ck.close();
        // With the dataset closed there is no row to edit, so the button must warn and open no
        // editor; no handler is armed for one.
        list.btnMod->click();
        QCOMPARE(prompter.last().text, u"当前没有仓库信息。"_s);
    }

    void warehouseInUseCannotGo()
    {
        ScriptedPrompter prompter;
        makeWarehouse(u"空库"_s);
        makeWarehouse(u"零库"_s);
        // A stock row with quantity 0 is the only thing that ties this warehouse to any use, so
        // the refusal below rests on the row being there and not on its amount.
        makeStock(u"零库"_s, u"S1"_s, 0_m);
        TfrmZlCkInfo list;
        list.show();
        Dataset &ck = *m_dm->fdZlCkInfo;
        QVERIFY(ck.locate(u"CKNAME"_s, u"零库"_s));
        list.btnDel->click();
        QCOMPARE(prompter.last().text, u"该仓库已使用，不有删除"_s);   // zero stock still counts as use
        QVERIFY(ck.locate(u"CKNAME"_s, u"空库"_s));
        // Queued only for the unused warehouse: the one in use is refused outright, without a
        // question that would need an answer.
        prompter.yesNoAnswers << true;
        list.btnDel->click();
        QCOMPARE(prompter.last().text, u"是否真的要删除该仓库资料。"_s);
        QCOMPARE(one(u"SELECT LIST(CKNAME) FROM ZLCKINFO"_s), u"零库"_s);
    }

    void warehouseRenameCascades()
    {
        ScriptedPrompter prompter;
        makeWarehouse(u"旧库"_s, {.man = u"王五"_s});
        makeWarehouse(u"别的库"_s);
        // Bills and stock hold the warehouse by its name, not by an id, so a rename has to change
        // BUSBILL and STOCKINFO together with ZLCKINFO.
        makeBill(u"RK.1"_s, u"RK"_s, {.ckName = u"旧库"_s});
        makeStock(u"旧库"_s, u"S1"_s, 5_m);
        MasterDataOps::SetDefaultCK(u"旧库"_s);
        TfrmZlCkInfo list;
        list.show();
        QVERIFY(m_dm->fdZlCkInfo->locate(u"CKNAME"_s, u"旧库"_s));
        WhenModal([&](QWidget *w) {
            auto *ed = qobject_cast<TfrmEditCkInfo *>(w);
            // An existing name cannot be typed over in its box. It changes only through
            // btnEditCode, which asks for the new name in an input prompt and carries it to the
            // bills and the stock.
            QVERIFY(!ed->edtCode->isEnabled());
            QVERIFY(ed->btnEditCode->isVisible());
            QVERIFY(ed->btnDefault->isChecked());
            prompter.inputAnswers << u"别的库"_s;   // exists: refused before anything is written
            ed->btnEditCodeClick();
            QCOMPARE(prompter.last().text, u"系统已存在该名称，请输入另一个。"_s);
            // The spaces around the new name must be gone in all three tables, which the queries
            // below compare with the bare 新库.
            prompter.inputAnswers << u" 新库 "_s;
            ed->btnEditCodeClick();
        });
        list.btnMod->click();
        QCOMPARE(prompter.last().text, u"名称修改成功，刷新仓库资料窗口将会看到已修改的名称。"_s);
        QCOMPARE(one(u"SELECT CKNAME FROM BUSBILL"_s), u"新库"_s);
        QCOMPARE(one(u"SELECT CKNAME FROM STOCKINFO"_s), u"新库"_s);
        QCOMPARE(one(u"SELECT COUNT(*) FROM ZLCKINFO WHERE CKNAME='新库'"_s), u"1"_s);
        QCOMPARE(G().DefaultCK, u"旧库"_s);   // a rename leaves the default as it was

        // A failure in the last step leaves bills and stock as they were.
        exec(u"CREATE EXCEPTION E_NO_RENAME 'no rename'"_s);
        // From here on any update of ZLCKINFO fails, so this has to stay the last part of the
        // slot. The rename must pass the SqlError on to its caller and undo what it had already
        // changed: both queries still find 新库, not 第三库.
        exec(u"CREATE TRIGGER T_NO_RENAME FOR ZLCKINFO BEFORE UPDATE AS BEGIN EXCEPTION E_NO_RENAME; END"_s);
        QVERIFY_THROWS_EXCEPTION(SqlError, MasterDataOps::RenameWarehouse(u"新库"_s, u"第三库"_s));
        QCOMPARE(one(u"SELECT CKNAME FROM BUSBILL"_s), u"新库"_s);
        QCOMPARE(one(u"SELECT CKNAME FROM STOCKINFO"_s), u"新库"_s);
    }

    void employeeEditor()
    {
        ScriptedPrompter prompter;
        G().AutoEmpCode = 1;
        // The switch is set in memory and written to the ini file before the list opens, so both
        // sources agree when the editor decides whether to offer a code.
        SysSettings::writeFirstStart(SysSettings::iniPath(G().AppPath), G());
        TfrmZlEmployee list;
        list.resize(1000, 500);
        list.show();
        QCOMPARE(list.tvClass->topLevelItem(0)->text(0), u"所有类别"_s);
        QCOMPARE(list.DBGrid->datasetModel()->rowCount(), 2);
        // Employees who have left are grey.
        QCOMPARE(list.DBGrid->datasetModel()->index(1, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray));
        // Row 1 is 赵六's, created with state false; the list shows that flag as a word.
        QCOMPARE(list.DBGrid->datasetModel()->index(1, list.DBGrid->logicalColumn(7)).data().toString(), u"离职"_s);
        Shot(&list, u"zlemployee"_s);
        WhenModal([&](QWidget *w) {
            auto *ed = qobject_cast<TfrmEditEmployee *>(w);
            QVERIFY(ed);
            // E00001 and E00002 are taken by init(), so the automatic code is the next number.
            QCOMPARE(ed->edtCode->text(), u"E00003"_s);
            QVERIFY(ed->btnAutoCode->isChecked());
            ed->edtName->setText(u"孙七"_s);
            // The code follows the name as it is set: 孙七 reads Sun Qi, which gives SQ.
            QCOMPARE(ed->edtIMCode->text(), u"SQ"_s);
            ed->btnSaveClick();
            QCOMPARE(prompter.last().text, u"请选择所属分类。"_s);
            // The class box holds the id and the name as "id)name". Only the id goes into the
            // table, so "1)仓储部" is read back below as CLASSID 1.
            ed->edtClass->setText(u"1)仓储部"_s);
            ed->dDate->setDate(QDate(2024, 3, 15));
            ed->btnDefault->setChecked(true);
            Shot(ed, u"editemployee"_s);
            ed->btnSaveClick();
            QCOMPARE(prompter.last().text, u"保存成功，可继续录入下笔记录。"_s);
            ed->reject();
        });
        list.btnAdd->click();
        // The sex was not touched in the handler, so 男性 is what the editor offers for a new
        // employee.
        QCOMPARE(one(u"SELECT EMPCODE || '|' || EMPNAME || '|' || EMPSEX || '|' || CAST(EMPINDATE AS VARCHAR(10)) "
                     u"|| '|' || CLASSID || '|' || IMCODE FROM ZLEMPLOYEE WHERE EMPNAME='孙七'"_s),
                 u"E00003|孙七|男性|2024-03-15|1|SQ"_s);
        // The default handler of new bills at once, without a restart.
        QCOMPARE(m_dm->GetDefaultEmp(), u"孙七"_s);

        // Changing a staff number to one that exists: the key refuses, the editor stays open.
        QVERIFY(m_dm->fdZlEmployee->locate(u"EMPCODE"_s, u"E00003"_s));
        // Noted inside the handler, because the editor is closed by the time btnMod's click
        // returns and its visibility would then tell nothing.
        bool stayed = false;
        WhenModal([&](QWidget *w) {
            auto *ed = qobject_cast<TfrmEditEmployee *>(w);
            QVERIFY(ed->edtCode->isEnabled());
            QVERIFY(!ed->btnAutoCode->isEnabled());
            QCOMPARE(ed->edtClass->text(), u"1)仓储部"_s);
            ed->edtCode->setText(u"E00001"_s);
            ed->btnSaveClick();
            // The wording differs by one character from the refusal on insert further down, so
            // each check also tells which of the two paths refused the number.
            QCOMPARE(prompter.last().text, u"系统已存在相同工号，请重新输入。"_s);
            stayed = ed->isVisible();
            // A free number lets the save go through, which closes the editor and lets the click
            // on btnMod return.
            ed->edtCode->setText(u"E00009"_s);
            ed->btnSaveClick();
        });
        list.btnMod->click();
        QVERIFY(stayed);
        QCOMPARE(prompter.last().text, u"保存成功，即将关闭该窗口。"_s);
        QCOMPARE(one(u"SELECT EMPNAME FROM ZLEMPLOYEE WHERE EMPCODE='E00009'"_s), u"孙七"_s);

        // A staff number that exists is refused on insert before the database is asked.
        G().AutoEmpCode = 0;
        WhenModal([&](QWidget *w) {
            auto *ed = qobject_cast<TfrmEditEmployee *>(w);
            // Unticked before the code is typed, because unticking can empty the box and would
            // take the typed code with it.
            ed->btnAutoCode->setChecked(false);
            ed->edtCode->setText(u"E00001"_s);
            ed->edtName->setText(u"重复"_s);
            ed->edtClass->setText(u"1)仓储部"_s);
            ed->btnSaveClick();
            QCOMPARE(prompter.last().text, u"系统已存在相同的工号。"_s);
            ed->reject();
        });
        list.btnAdd->click();

        // Pinyin codes for the whole list.
        list.makeIMCodes();
        QCOMPARE(prompter.last().text, u"生成拼音简码成功。刷新数据后可看到效果"_s);
        // 赵六's becomes ZLS: Z for Zhao, L for Liu, the Latin s in upper case and nothing for the
        // apostrophe. He has left, so the run covers employees who are no longer in use too.
        QCOMPARE(one(u"SELECT IMCODE FROM ZLEMPLOYEE WHERE EMPCODE='E00002'"_s), u"ZLS"_s);

        // Deletion asks and checks nothing else.
        prompter.yesNoAnswers << true;
        QVERIFY(m_dm->fdZlEmployee->locate(u"EMPCODE"_s, u"E00002"_s));
        list.btnDel->click();
        QCOMPARE(one(u"SELECT COUNT(*) FROM ZLEMPLOYEE WHERE EMPCODE='E00002'"_s), u"0"_s);
    }

    // A sex the box does not offer ("未知" from an import, NULL) is shown and kept; an automatic
    // code cannot be typed over and unticking empties the box; keys the engine could not find
    // again are refused when typed.
    void editorsKeepWhatTheyCannotShow()
    {
        ScriptedPrompter prompter;
        exec(u"UPDATE ZLEMPLOYEE SET EMPSEX='未知' WHERE EMPCODE='E00001'"_s);
        exec(u"UPDATE ZLEMPLOYEE SET EMPSEX=NULL WHERE EMPCODE='E00002'"_s);
        TfrmZlEmployee list;
        list.show();
        QVERIFY(m_dm->fdZlEmployee->locate(u"EMPCODE"_s, u"E00001"_s));
        WhenModal([&](QWidget *w) {
            auto *ed = qobject_cast<TfrmEditEmployee *>(w);
            QCOMPARE(ed->cbbSex->currentText(), u"未知"_s);
            // Changing another field makes the save write the row again, which is when a sex
            // missing from the box's list could be lost.
            ed->edtPhone->setText(u"13800000000"_s);
            ed->btnSaveClick();
        });
        list.btnMod->click();
        QCOMPARE(prompter.last().text, u"保存成功，即将关闭该窗口。"_s);
        QCOMPARE(one(u"SELECT EMPSEX || '|' || EMPPHONE FROM ZLEMPLOYEE WHERE EMPCODE='E00001'"_s), u"未知|13800000000"_s);
        QVERIFY(m_dm->fdZlEmployee->locate(u"EMPCODE"_s, u"E00002"_s));
        WhenModal([&](QWidget *w) {
            auto *ed = qobject_cast<TfrmEditEmployee *>(w);
            QCOMPARE(ed->cbbSex->currentText(), QString());
            ed->btnSaveClick();
            QCOMPARE(prompter.last().text, u"请选择性别。"_s);   // chosen, never guessed
            ed->reject();
        });
        list.btnMod->click();
        // COALESCE turns NULL into a word, so the check tells a value left NULL from one
        // overwritten with an empty text.
        QCOMPARE(one(u"SELECT COALESCE(EMPSEX, 'NULL') FROM ZLEMPLOYEE WHERE EMPCODE='E00002'"_s), u"NULL"_s);

        G().AutoEmpCode = 1;
        SysSettings::writeFirstStart(SysSettings::iniPath(G().AppPath), G());
        WhenModal([&](QWidget *w) {
            auto *ed = qobject_cast<TfrmEditEmployee *>(w);
            QVERIFY(ed->btnAutoCode->isChecked());
            QVERIFY(!ed->edtCode->isEnabled());
            QVERIFY(!ed->edtCode->text().isEmpty());
            // click() acts as the user would and emits clicked() as well as toggled(), which
            // setChecked() does not.
            ed->btnAutoCode->click();   // unticked: the box is free and empty
            QVERIFY(ed->edtCode->isEnabled());
            QCOMPARE(ed->edtCode->text(), QString());
            ed->edtCode->setText(u"MY01"_s);
            ed->edtName->setText(u"赵八"_s);
            ed->edtClass->setText(u"1)仓储部"_s);
            ed->btnSaveClick();
            ed->reject();
        });
        list.btnAdd->click();
        QCOMPARE(one(u"SELECT EMPNAME FROM ZLEMPLOYEE WHERE EMPCODE='MY01'"_s), u"赵八"_s);   // the typed code
        // The setting was 1 before the editor opened, so leaving the box unticked has been carried
        // back into the settings for the next new employee.
        QCOMPARE(G().AutoEmpCode, 0);

        TfrmZlCkInfo cks;
        cks.show();
        WhenModal([&](QWidget *w) {
            auto *ed = qobject_cast<TfrmEditCkInfo *>(w);
            ed->edtCode->setText(u"仓库😀"_s);
            // Sent as key strokes because a read-only box ignores those, while setText() would
            // fill it all the same and prove nothing.
            QTest::keyClicks(ed->edtMan, u"Wang"_s);   // the keeper may be typed; the picker stays
            QCOMPARE(ed->edtMan->text(), u"Wang"_s);
            ed->btnSaveClick();
            QCOMPARE(prompter.last().text, u"仓库名称中含有系统不支持的字符（如表情符号），请重新输入。"_s);
            QCOMPARE(prompter.last().title, u"系统警告"_s);
            ed->reject();
        });
        cks.btnAdd->click();
        // The pattern also catches a row saved with the last character dropped or replaced, not
        // just one stored exactly as typed.
        QCOMPARE(one(u"SELECT COUNT(*) FROM ZLCKINFO WHERE CKNAME LIKE '仓库%'"_s), u"0"_s);
    }

    void enterWalksTheEditors()
    {
        // Enter alone takes a clerk through every box of each editor, in the order the boxes
        // stand, then the check boxes, to "保存" (not from the code box straight to the buttons).
        ScriptedPrompter prompter;
        G().AutoEmpCode = 1;
        G().AutoCusCode = 1;
        // Arms the handler, opens the editor with AddRecord(), which blocks, and returns the
        // object names of the boxes in the order Enter reached them.
        auto walk = [&](TfrmBaseBaseInfoInput &ed) {
            QStringList seen;
            WhenModal([&](QWidget *) {
                ed.activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(&ed));
                // The limit ends the walk if the focus goes round in circles without reaching
                // btnSave; the list then differs from the expected one and the comparison fails.
                for (int step = 0; step < 40; ++step) {
                    QWidget *f = ed.focusWidget();
                    if (!f)
                        break;
                    seen << f->objectName();
                    // Tested after the name is noted and before the key is sent: btnSave ends the
                    // list, but Enter is not pressed on it, as that would start a save.
                    if (f == ed.btnSave)
                        break;
                    QTest::keyClick(f, Qt::Key_Return);
                }
                ed.reject();
            });
            ed.AddRecord();
            return seen;
        };
        {
            TfrmEditCkInfo ed;
            QCOMPARE(walk(ed), (QStringList{u"edtCode"_s, u"edtAddr"_s, u"edtMan"_s, u"edtPhone"_s, u"edtNote"_s,
                                            u"cbbState"_s, u"btnDefault"_s, u"btnSave"_s}));
        }
        {
            TfrmEditEmployee ed;
            // With automatic codes the code box is not typed in: the walk starts at the name.
            QCOMPARE(walk(ed), (QStringList{u"edtName"_s, u"cbbSex"_s, u"edtClass"_s, u"cbbState"_s,
                                            u"edtIMCode"_s, u"edtPhone"_s, u"edtAddr"_s, u"dDate"_s, u"mmNote"_s,
                                            u"btnAutoCode"_s, u"btnDefault"_s, u"btnSave"_s}));
        }
        {
            TfrmEditCustom ed;
            // The code box is missing here too, since AutoCusCode is on and the code is not typed.
            QCOMPARE(walk(ed), (QStringList{u"edtName"_s, u"edtMan"_s, u"edtPhone"_s, u"edtAddr"_s,
                                            u"edtFax"_s, u"edtEmail"_s, u"edtUrl"_s, u"edtBank"_s, u"edtAcc"_s,
                                            u"edtTax"_s, u"edtRemark"_s, u"edtIMCode"_s, u"edtClass"_s, u"cbbState"_s,
                                            u"btnAutoCode"_s, u"btnSave"_s}));
        }
    }

    // In every editor F4 or Alt+Down in a box with a "..." button opens that box's picker.
    void pickerKeys()
    {
        ScriptedPrompter prompter;
        makeEmployee(u"E1"_s, u"张三"_s);
        // Opens the editor, puts the focus in the named box, sends the key and returns the class
        // name of the window that came up. The inner handler has to be armed before the key,
        // because the picker blocks keyClick() until it is closed. The result stays empty if no
        // picker opens.
        auto opens = [&](TfrmBaseBaseInfoInput &ed, const char *box, QKeyCombination key) {
            QString picker;
            WhenModal([&](QWidget *) {
                auto *b = ed.findChild<QWidget *>(QLatin1StringView(box));
                b->setFocus();
                WhenModal([&](QWidget *w) {
                    // The class name comes from the meta-object, so one helper serves pickers of
                    // different types without a cast to each.
                    picker = QString::fromLatin1(w->metaObject()->className());
                    w->close();
                }, &ed);
                QTest::keyClick(b, key.key(), key.keyboardModifiers());
                ed.reject();
            });
            ed.AddRecord();
            return picker;
        };
        {
            TfrmEditCkInfo ed;
            QCOMPARE(opens(ed, "edtMan", Qt::Key_F4), u"TfrmSelectEmp"_s);
        }
        {
            TfrmEditEmployee ed;
            QCOMPARE(opens(ed, "edtClass", Qt::AltModifier | Qt::Key_Down), u"TfrmClassSelect"_s);
        }
        {
            TfrmEditCustom ed;
            QCOMPARE(opens(ed, "edtClass", Qt::Key_F4), u"TfrmClassSelect"_s);
        }
        {
            TfrmEditSp ed;
            QCOMPARE(opens(ed, "edtDW", Qt::Key_F4), u"TfrmGroup"_s);
        }
    }

    void tradingUnits()
    {
        ScriptedPrompter prompter;
        G().AutoCusCode = 1;
        exec(u"INSERT INTO ZLCUSTOMCLASS (PARENTID, CLASSNAME) VALUES (0, '客户')"_s);
        TfrmZlCustom list;
        list.resize(1000, 500);
        list.show();
        QCOMPARE(list.windowTitle(), u"往来单位资料管理"_s);
        for (int i = 0; i < 2; ++i) {   // two units may share a name
            WhenModal([&](QWidget *w) {
                auto *ed = qobject_cast<TfrmEditCustom *>(w);
                QVERIFY(ed);
                ed->edits[u"CUSNAME"_s]->setText(u"华东五金"_s);
                // The initials of Hua Dong Wu Jin, filled in from the name alone.
                QCOMPARE(ed->edtIMCode->text(), u"HDWJ"_s);
                ed->edtClass->setText(u"1)客户"_s);
                if (i == 1) {
                    ed->cbbState->setCurrentIndex(1);   // 停用 asks first
                    // Only the second unit is set to 停用, so only its save needs a yes; without it
                    // the question would stand in the way of the save.
                    prompter.yesNoAnswers << true;
                }
                Shot(ed, u"editcustom"_s);
                ed->btnSaveClick();
                QCOMPARE(prompter.last().text, u"保存成功，可继续录入下笔记录。"_s);
                ed->reject();
            });
            list.btnAdd->click();
        }
        // Two messages for the two saves and one question for 停用 make at least three.
        QVERIFY(prompter.shown.size() >= 3);
        // LIST gives no order of its own, so the rows are sorted in a subquery first. The same
        // name appears under K00001 and K00002, both start with zero balances, and the second is F
        // because it was set to 停用.
        QCOMPARE(one(u"SELECT LIST(CUSCODE || ':' || CUSNAME || ':' || CAST(YSMONEY AS VARCHAR(20)) || ':' || "
                     u"CAST(YFMONEY AS VARCHAR(20)) || ':' || IIF(CUSSTATE, 'T', 'F'), '|') FROM "
                     u"(SELECT * FROM ZLCUSTOM ORDER BY CUSCODE)"_s),
                 u"K00001:华东五金:0.0000:0.0000:T|K00002:华东五金:0.0000:0.0000:F"_s);
        QCOMPARE(list.DBGrid->datasetModel()->index(1, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray));
        Shot(&list, u"zlcustom"_s);

        // On a bill: cannot be deleted; renaming leaves the bill's copy; the code change moves it.
        makeBill(u"CK.1"_s, u"CK"_s, {.cusCode = u"K00001"_s, .cusName = u"华东五金"_s});
        QVERIFY(m_dm->fdZlCustom->locate(u"CUSCODE"_s, u"K00001"_s));
        // No answer is queued: a unit that stands on a bill is refused before it comes to a
        // question.
        list.btnDel->click();
        QCOMPARE(prompter.last().text, u"该往来单位已经开始使用，不能删除，如不使用请修改为停用状态。"_s);
        WhenModal([&](QWidget *w) {
            auto *ed = qobject_cast<TfrmEditCustom *>(w);
            QVERIFY(!ed->edtCode->isEnabled());
            ed->edits[u"CUSNAME"_s]->setText(u"华东五金公司"_s);
            ed->btnSaveClick();
        });
        list.btnMod->click();
        // The bill has its own copy of the name, so it goes on showing the name under which it was
        // written.
        QCOMPARE(one(u"SELECT CUSNAME FROM BUSBILL"_s), u"华东五金"_s);
        // The editor works on the current row, so the unit is located again before it is opened a
        // second time.
        QVERIFY(m_dm->fdZlCustom->locate(u"CUSCODE"_s, u"K00001"_s));
        WhenModal([&](QWidget *w) {
            auto *ed = qobject_cast<TfrmEditCustom *>(w);
            prompter.inputAnswers << u"K00002"_s;
            ed->btnEditCodeClick();
            QCOMPARE(prompter.last().text, u"系统已存在该编码，请输入另一个。"_s);
            // K00002 was refused as taken; this code is free and is stored without its spaces.
            // Unlike the name, the code is what links a bill to its unit, so BUSBILL has to
            // follow.
            prompter.inputAnswers << u" C001 "_s;
            ed->btnEditCodeClick();
        });
        list.btnMod->click();
        QCOMPARE(prompter.last().text, u"编码修改成功，刷新往来单位资料窗口将会看到已修改的编码。"_s);
        QCOMPARE(one(u"SELECT CUSCODE FROM BUSBILL"_s), u"C001"_s);
        QCOMPARE(one(u"SELECT COUNT(*) FROM ZLCUSTOM WHERE CUSCODE='C001'"_s), u"1"_s);
        // A failure on the unit table leaves the bills as they were.
        exec(u"CREATE EXCEPTION E_NO_CODE 'no code change'"_s);
        exec(u"CREATE TRIGGER T_NO_CODE FOR ZLCUSTOM BEFORE UPDATE AS BEGIN EXCEPTION E_NO_CODE; END"_s);
        QVERIFY_THROWS_EXCEPTION(SqlError, MasterDataOps::ChangeCustomCode(u"C001"_s, u"C002"_s));
        // The bill still has C001, so its change was undone together with the one that failed.
        QCOMPARE(one(u"SELECT CUSCODE FROM BUSBILL"_s), u"C001"_s);
        // An unused unit goes after the question.
        list.RefreshRecord(QString());
        QVERIFY(m_dm->fdZlCustom->locate(u"CUSCODE"_s, u"K00002"_s));
        prompter.yesNoAnswers << true;
        // The trigger above fires on updates only, so a delete still goes through. What remains is
        // C001, the unit on the bill.
        list.btnDel->click();
        QCOMPARE(one(u"SELECT COUNT(*) FROM ZLCUSTOM"_s), u"1"_s);
    }

    void tradingUnitPicker()
    {
        ScriptedPrompter prompter;
        makeUnit(u"K00001"_s, u"O'Neil商行"_s, {.man = u"张"_s});
        makeUnit(u"K00002"_s, u"停用商行"_s, {.state = false});
        TfrmSelectCustom picker;
        QCOMPARE(picker.windowTitle(), u"往来单位选择"_s);
        picker.show();
        // The query need not be open as soon as show() returns, so the check is repeated while
        // events are processed, before the rows are counted.
        QTRY_VERIFY(m_dm->fdSelectCustom->isActive());
        QCOMPARE(picker.gdGrid->datasetModel()->rowCount(), 1);   // units in use only
        // setFocus() brings a FocusIn event only while the window is active, which a test cannot
        // count on; the event is also sent directly so that the box reacts as if it had been
        // entered.
        picker.edtCustom->setFocus();
        QApplication::sendEvent(picker.edtCustom, new QFocusEvent(QEvent::FocusIn));
        picker.edtCustom->setText(u"'Neil"_s);   // the quote is matched, not obeyed
        QTest::keyClick(picker.edtCustom, Qt::Key_Return);
        QCOMPARE(picker.gdGrid->datasetModel()->rowCount(), 1);
        // A search without a match leaves an empty grid, and choosing from it must warn instead of
        // taking a row that is not there.
        picker.edtCustom->setText(u"无此单位"_s);
        QTest::keyClick(picker.edtCustom, Qt::Key_Return);
        picker.choose();
        QCOMPARE(prompter.last().text, u"没有客户信息。"_s);
        Shot(&picker, u"selectcustom"_s);
    }

    void employeeSearchAndPicker()
    {
        ScriptedPrompter prompter;
        // A second employee in use, so the list starts with two rows, 王五 and this one; 赵六's has
        // left and is not offered.
        makeEmployee(u"E00003"_s, u"O'Hara"_s, {.phone = u"138"_s, .classId = 1});
        TfrmSelectEmp picker;
        picker.show();
        QTRY_VERIFY(m_dm->fdSelectEmp->isActive());
        QCOMPARE(picker.edtCustom->text(), TfrmSelectEmp::kHint);
        QCOMPARE(picker.gdGrid->datasetModel()->rowCount(), 2);
        Shot(&picker, u"selectemp"_s);
        picker.edtCustom->setFocus();
        QApplication::sendEvent(picker.edtCustom, new QFocusEvent(QEvent::FocusIn));
        picker.edtCustom->setText(u"'Hara"_s);
        QTest::keyClick(picker.edtCustom, Qt::Key_Return);
        QCOMPARE(picker.gdGrid->datasetModel()->rowCount(), 1);
        QCOMPARE(m_dm->fdSelectEmp->fieldByName(u"EMPNAME"_s).asString(), u"O'Hara"_s);
        picker.edtCustom->setText(u"ww"_s);   // pinyin initials in any case
        QTest::keyClick(picker.edtCustom, Qt::Key_Return);
        QCOMPARE(picker.gdGrid->datasetModel()->rowCount(), 1);
        picker.edtCustom->setText(u"无此人"_s);
        QTest::keyClick(picker.edtCustom, Qt::Key_Return);
        QCOMPARE(picker.gdGrid->datasetModel()->rowCount(), 0);
        picker.choose();
        QCOMPARE(prompter.last().text, u"没有职员信息。"_s);
        // FIsSelect tells whether an employee was really taken. It has to stay false after the
        // warning and turns true only with the Enter in the grid below.
        QVERIFY(!picker.FIsSelect);
        picker.edtCustom->setText(u"WW"_s);
        QTest::keyClick(picker.edtCustom, Qt::Key_Return);
        QCOMPARE(picker.gdGrid->datasetModel()->rowCount(), 1);
        QTest::keyClick(picker.edtCustom, Qt::Key_Down);   // back to the hint, on to the grid
        QCOMPARE(picker.edtCustom->text(), TfrmSelectEmp::kHint);
        QCOMPARE(picker.edtCustom->palette().color(QPalette::Text), QColor(Qt::gray));
        QTest::keyClick(picker.edtCustom, Qt::Key_Return);   // the hint itself is no keyword
        // A search for the hint's own text would have found nobody, so the single row left from
        // the search for WW shows that no search was run.
        QCOMPARE(picker.gdGrid->datasetModel()->rowCount(), 1);
        QTest::keyClick(picker.gdGrid, Qt::Key_Return);   // Enter in the grid chooses
        QVERIFY(picker.FIsSelect);
        // The choice is read from the dataset's current row, so it has to stand on the employee
        // that was picked.
        QCOMPARE(m_dm->fdSelectEmp->fieldByName(u"EMPNAME"_s).asString(), u"王五"_s);
    }

    // Opened from an editor as a clerk does (F4), the picker has the keyboard in its list and
    // Enter takes the current employee, whatever had the focus before.
    void pickerEnterChooses()
    {
        ScriptedPrompter prompter;
        // With two employees in use, the result shows which row Enter took and not merely that it
        // took one.
        makeEmployee(u"E1"_s, u"张三"_s);
        TfrmEditCkInfo ed;
        QString chosen, focus;
        WhenModal([&](QWidget *) {
            ed.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&ed));
            ed.edtMan->setFocus();
            WhenModal([&](QWidget *w) {
                QVERIFY(QTest::qWaitForWindowActive(w));
                // An active window may still have no focus widget, or the editor's box may still
                // hold it, so this waits until the focus lies inside the picker itself.
                QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget()->window() == w);
                QWidget *f = QApplication::focusWidget();
                focus = f ? f->objectName() : QString();
                QTest::keyClick(f ? f : w, Qt::Key_Return);
                // Reached only if Enter did not close the picker. It is then closed here, along
                // with a further window that closing may bring up, so that the slot goes on to its
                // comparisons and does not wait on an open window.
                if (w->isVisible()) {
                    WhenModal([](QWidget *x) { x->close(); });
                    w->close();
                }
            }, &ed);
            QTest::keyClick(ed.edtMan, Qt::Key_F4);
            chosen = ed.edtMan->text();
            ed.reject();
        });
        ed.AddRecord();
        QCOMPARE(focus, u"gdGrid"_s);
        QCOMPARE(chosen, u"王五"_s);   // the first in the list
    }

    // "新增" of a picker opens the master-data editor the master-data part registered; without
    // it the picker opens nothing.
    void pickersAddThroughTheRegisteredEditors()
    {
        ScriptedPrompter prompter;
        // The hook is static and would outlast this slot. The guard clears it on each way out,
        // including the early return of a failed check.
        auto unregister = qScopeGuard([] { WindowHooks::addRecord = {}; });
        // Functions and not finished windows, so each round builds a fresh picker; beside each
        // stands the editor its button should open.
        const QList<std::pair<std::function<QDialog *()>, const char *>> pickers{
            {[] { return new TfrmSelectEmp; }, "TfrmEditEmployee"},
            {[] { return new TfrmSelectCustom; }, "TfrmEditCustom"},
            {[] { return new TfrmSelectSp; }, "TfrmEditSp"},
        };
        // The round without registration has to come first, because the registered editors stay in
        // place until the guard runs at the end of the slot.
        for (const bool registered : {false, true}) {
            if (registered)
                RegisterMasterDataCommands();
            for (const auto &[make, editor] : pickers) {
                std::unique_ptr<QDialog> picker(make());
                picker->show();
                QString opened;
                WhenModal([&](QWidget *w) {
                    opened = QString::fromLatin1(w->metaObject()->className());
                    static_cast<QDialog *>(w)->reject();
                }, picker.get());
                picker->findChild<QPushButton *>(u"btnAddUnit"_s)->click();
                // opened is set only by the handler, so an empty text means that no window came
                // up.
                QCOMPARE(opened, registered ? QString::fromLatin1(editor) : QString());
                picker->hide();
            }
        }
        // A button without an editor behind it does nothing at all; it does not put up a message
        // either.
        QVERIFY(prompter.shown.isEmpty());
    }
};

QTEST_MAIN(TestPeople)
#include "tst_people.moc"
