// A clerk's first day with the keyboard alone: keys of the lists and editors, the simple-list
// pickers, visible focus, searches in any case, and nothing typed lost without a question.
#include "Fixture.h"
#include "ModalDriver.h"
#include "ScriptedPrompter.h"
#include "core/store/AppState.h"
#include "core/store/UnitDm.h"
#include "ui/pickers/Unit_ClassSelect.h"
#include "ui/pickers/Unit_KgPinPaiColor.h"
#include "ui/masterdata/Unit_ZlEmployee.h"
#include "ui/masterdata/Unit_ZlSp.h"
#include "ui/widgets/DataGrid.h"
#include "ui/widgets/ProgramStyle.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QVBoxLayout>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestKeyboard : public QObject, public TestFixture
{
    Q_OBJECT

    static void activate(QWidget &w)
    {
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
    }

private Q_SLOTS:
    void initTestCase() { InstallProgramStyle(); }
    void init()
    {
        QVERIFY(setUp());
        exec(u"INSERT INTO ZLEMPLOYEECLASS (PARENTID, CLASSNAME) VALUES (0, '仓储部')"_s);
        makeEmployee(u"E00001"_s, u"王五"_s, {.classId = 1, .imCode = u"WW"_s});
        makeEmployee(u"E00002"_s, u"赵六"_s, {.classId = 1, .imCode = u"ZL"_s});
    }
    void cleanup() { tearDown(); }

    // Insert, F2, Delete, F5 and Ctrl+F in a list; the hints name them. Lower-case pinyin finds.
    void listKeys()
    {
        ScriptedPrompter prompter;
        TfrmZlEmployee list;
        activate(list);
        QCOMPARE(list.btnMod->toolTip(), u"修改（F2）"_s);
        QCOMPARE(list.btnAdd->toolTip(), u"新增（Ins）"_s);

        list.DBGrid->setFocus();
        QTest::keyClick(list.DBGrid, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), list.edtKey);
        QTest::keyClick(list.cbbField, Qt::Key_F4);
        list.cbbField->hidePopup();
        list.cbbField->setCurrentIndex(list.cbbField->findText(u"拼音简码"_s));
        QTest::keyClicks(list.edtKey, u"ww"_s);
        QTest::keyClick(list.edtKey, Qt::Key_Return);
        QCOMPARE(m_dm->fdZlEmployee->recordCount(), 1);
        QCOMPARE(m_dm->fdZlEmployee->fieldByName(u"EMPNAME"_s).asString(), u"王五"_s);
        list.cbxLike->setChecked(true);   // exact, any case
        QTest::keyClick(list.edtKey, Qt::Key_Return);
        QCOMPARE(m_dm->fdZlEmployee->recordCount(), 1);

        list.DBGrid->setFocus();
        QTest::keyClick(list.DBGrid, Qt::Key_F5);
        QCOMPARE(m_dm->fdZlEmployee->recordCount(), 2);

        QString opened;
        WhenModal([&](QWidget *w) {
            opened = w->windowTitle();
            static_cast<QDialog *>(w)->reject();
        });
        QTest::keyClick(list.DBGrid, Qt::Key_F2);
        QCOMPARE(opened, u"修改记录"_s);
        activate(list);
        list.DBGrid->setFocus();
        WhenModal([&](QWidget *w) {
            opened = w->windowTitle();
            static_cast<QDialog *>(w)->reject();
        });
        QTest::keyClick(list.DBGrid, Qt::Key_Insert);
        QCOMPARE(opened, u"新增记录"_s);
        activate(list);
        list.DBGrid->setFocus();

        prompter.yesNoAnswers << false;
        QTest::keyClick(list.DBGrid, Qt::Key_Delete);
        QCOMPARE(prompter.last().text, u"是否真的要删除该员工资料。"_s);
        QCOMPARE(one(u"SELECT COUNT(*) FROM ZLEMPLOYEE"_s), u"2"_s);
        // Delete inside the search box edits the text, it deletes no record.
        list.edtKey->setText(u"abc"_s);
        list.edtKey->setFocus();
        list.edtKey->setCursorPosition(0);
        const int asked = int(prompter.shown.size());
        QTest::keyClick(list.edtKey, Qt::Key_Delete);
        QCOMPARE(list.edtKey->text(), u"bc"_s);
        QCOMPARE(int(prompter.shown.size()), asked);

        // Enter on a focused toolbar button presses it.
        opened.clear();
        WhenModal([&](QWidget *w) {
            opened = w->windowTitle();
            static_cast<QDialog *>(w)->reject();
        });
        list.btnAdd->setFocus();
        QTest::keyClick(list.btnAdd, Qt::Key_Return);
        QCOMPARE(opened, u"新增记录"_s);
    }

    // Ctrl+S saves; a refused save leaves the focus on the field it is about; Esc asks before
    // typed input goes, and closes an untouched editor at once.
    void editorKeys()
    {
        ScriptedPrompter prompter;
        G().AutoEmpCode = 0;
        TfrmZlEmployee list;
        activate(list);
        bool stillOpen = false;
        WhenModal([&](QWidget *w) {
            auto *ed = qobject_cast<TfrmEditEmployee *>(w);
            QVERIFY(QTest::qWaitForWindowActive(ed));
            QCOMPARE(ed->btnSave->toolTip(), u"保存（Ctrl+S）"_s);
            QTest::keyClicks(ed->edtCode, u"E9"_s);
            QTest::keyClick(ed->edtCode, Qt::Key_S, Qt::ControlModifier);
            QCOMPARE(prompter.last().text, u"姓名不能为空。"_s);
            QCOMPARE(QApplication::focusWidget(), ed->edtName);
            prompter.yesNoAnswers << false;
            QTest::keyClick(ed->edtName, Qt::Key_Escape);
            QCOMPARE(prompter.last().text, u"输入的内容尚未保存，是否放弃并关闭窗口？"_s);
            QCOMPARE(prompter.last().title, u"系统询问"_s);
            stillOpen = ed->isVisible();
            QTest::keyClicks(ed->edtName, u"Sun"_s);
            ed->edtClass->setText(u"1)仓储部"_s);
            QTest::keyClick(ed->edtName, Qt::Key_S, Qt::ControlModifier);
            QCOMPARE(prompter.last().text, u"保存成功，可继续录入下笔记录。"_s);
            const int asked = int(prompter.shown.size());
            QTest::keyClick(ed->edtName, Qt::Key_Escape);   // nothing typed since the save
            QCOMPARE(int(prompter.shown.size()), asked);
        });
        list.btnAdd->click();
        QVERIFY(stillOpen);
        QCOMPARE(one(u"SELECT EMPNAME FROM ZLEMPLOYEE WHERE EMPCODE='E9'"_s), u"Sun"_s);
    }

    // The simple lists open with the focus on the list: arrows move, letters jump by name or
    // by pinyin initials, Enter chooses.
    void simpleListPicker()
    {
        ScriptedPrompter prompter;
        for (const char *name : {"白色", "红色", "黑色", "Navy"})
            exec(u"INSERT INTO ZLTYPE (TYPENAME, TYPE) VALUES ('%1', 1)"_s.arg(QString::fromUtf8(name)));
        auto pick = [&](const std::function<void(TfrmGroup *)> &keys) {
            TfrmGroup dlg;
            WhenModal([&](QWidget *w) {
                auto *g = qobject_cast<TfrmGroup *>(w);
                QVERIFY(QTest::qWaitForWindowActive(g));
                QCOMPARE(QApplication::focusWidget(), g->DBGrid);
                keys(g);
                if (g->isVisible())
                    g->reject();
            });
            dlg.ShowME(1);
            return dlg.FClassName;
        };
        QCOMPARE(pick([](TfrmGroup *g) {
                     QTest::keyClick(g->DBGrid, Qt::Key_Down);
                     QTest::keyClick(g->DBGrid, Qt::Key_Return);
                 }),
                 u"红色"_s);
        QCOMPARE(pick([](TfrmGroup *g) {
                     QTest::keyClicks(g->DBGrid, u"hs"_s);   // 红色 and 黑色 share the initials: the first
                     QTest::keyClick(g->DBGrid, Qt::Key_Return);
                 }),
                 u"红色"_s);
        QCOMPARE(pick([](TfrmGroup *g) {
                     QTest::keyClicks(g->DBGrid, u"na"_s);
                     QTest::keyClick(g->DBGrid, Qt::Key_Return);
                 }),
                 u"Navy"_s);
    }

    // A class added in the class picker opened from an editor stands in the list's tree at once.
    void treeFollowsThePicker()
    {
        ScriptedPrompter prompter;
        TfrmZlEmployee list;
        TfrmZlEmployee::frmZlEmployee = &list;
        activate(list);
        QCOMPARE(list.tvClass->topLevelItem(0)->childCount(), 1);
        WhenModal([&](QWidget *w) {
            auto *ed = qobject_cast<TfrmEditEmployee *>(w);
            WhenModal([&](QWidget *p) {
                auto *picker = qobject_cast<TfrmClassSelect *>(p);
                QVERIFY(picker);
                picker->TreeView1->setCurrentItem(picker->TreeView1->topLevelItem(0));
                prompter.inputAnswers << std::optional<QString>(u"财务部"_s);
                picker->btnSubAdd->click();
                picker->reject();
            }, ed);
            ed->edtClass->setFocus();
            QTest::keyClick(ed->edtClass, Qt::Key_F4);
            ed->reject();
        });
        list.btnAdd->click();
        QStringList names;
        for (int i = 0; i < list.tvClass->topLevelItem(0)->childCount(); ++i)
            names << list.tvClass->topLevelItem(0)->child(i)->text(0);
        QVERIFY2(names.contains(u"财务部"_s), qPrintable(names.join(u',')));
        QCOMPARE(m_dm->fdZlEmployee->recordCount(), 2);   // the list was not emptied or reloaded
        TfrmZlEmployee::frmZlEmployee = nullptr;
    }

    // Focus can be seen on buttons, drop-downs and check boxes also when the program set it.
    void focusMarkIsVisible()
    {
        QDialog dlg;
        auto *button = new QPushButton(u"保存(&S)"_s, &dlg);
        auto *combo = new QComboBox(&dlg);
        combo->addItems({u"启用"_s, u"停用"_s});
        auto *lay = new QVBoxLayout(&dlg);
        lay->addWidget(button);
        lay->addWidget(combo);
        dlg.resize(240, 120);
        activate(dlg);
        for (QWidget *w : std::initializer_list<QWidget *>{button, combo}) {
            w->setFocus(Qt::OtherFocusReason);   // as after a message box, not by Tab
            QCOMPARE(w->grab().toImage().pixelColor(1, w->height() / 2), ProgramStyle::focusColor());
        }
        Shot(&dlg, u"focusmark"_s);
    }

    // Without a saved layout the columns are as wide as what they show.
    void columnsFitTheirContent()
    {
        ScriptedPrompter prompter;
        makeProduct(u"S00001"_s, u"螺丝"_s, {.classId = 1});
        exec(u"UPDATE ZLSPINFO SET INPUTDATE='2026-12-13 19:45:12'"_s);
        TfrmZlSp list;
        list.resize(1366, 700);
        activate(list);
        const int col = list.DBGrid->displayColumnOfField(u"INPUTDATE"_s);
        const int width = list.DBGrid->columnWidth(col);
        QVERIFY2(width >= QFontMetrics(list.DBGrid->font()).horizontalAdvance(u"2026-12-13 19:45:12"_s),
                 qPrintable(QString::number(width)));
    }
};

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
