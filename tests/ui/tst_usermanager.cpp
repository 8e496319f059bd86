/*
 * Runs the operators page and its edit dialog against a seeded account set, first as the
 * administrator and then as an ordinary operator. A test picks a row, presses the page's buttons
 * and checks both the message shown and the rights rows stored in the database. The rights tree
 * belongs to the row last selected, so selection comes before each group of commands. Answers to
 * questions are queued in the ScriptedPrompter before the click that asks them.
 */
#include "Fixture.h"
#include "ModalDriver.h"
#include "ScriptedPrompter.h"
#include "core/security/Operators.h"
#include "core/sql/Dataset.h"
#include "core/store/AppState.h"
#include "core/store/UnitDm.h"
#include "ui/rights/Unit_EditUser.h"
#include "ui/rights/Unit_UserManager.h"
#include "ui/widgets/DataGrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtTest>

using namespace Qt::StringLiterals;

// The operators page and its dialog as the administrator and an operator use them.
class TestUserManager : public QObject, public TestFixture
{
    Q_OBJECT

    static void select(TfrmUserManager &page, const QString &code)
    {
        // The dataset is moved first, then the grid's current cell is set to the same row, as a
        // click would do. A failed check returns only from this helper; the calling test still
        // goes on.
        Dataset *d = page.DBGrid->dataset();
        QVERIFY(d->locate(u"USERCODE"_s, code));
        page.DBGrid->setCurrentIndex(page.DBGrid->model()->index(d->currentRow(), 0));
    }
    static int ticked(TfrmUserManager &page)
    {
        int n = 0;
        // The iterator walks nested items too, not just the top level. A partly checked item does
        // not count as ticked.
        for (QTreeWidgetItemIterator it(page.tvQX); *it; ++it)
            n += (*it)->checkState(0) == Qt::Checked ? 1 : 0;
        return n;
    }
    QString canPop(const QString &code)
    {
        // CANPOP is 0 or 1 per module, so the sum is the number of modules granted. In SQL the sum
        // over no rows is NULL, not 0.
        SqlParams p;
        p.set(u"c"_s, code);
        return one(u"SELECT SUM(CANPOP) FROM ZLUSERMODULE WHERE USERCODE = :c"_s, p);
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(setUp());
        G().UserCode = u"admin"_s;
        G().UserName = u"admin"_s;
        // With the built-in admin these two make the three rows the page test expects. Both have
        // the password "pw", which the dialog test later looks for.
        for (const auto &[code, name] : {std::pair{u"E1"_s, u"张三"_s}, std::pair{u"E2"_s, u"李四"_s}})
            QCOMPARE(Operators::Create(u"admin"_s, {code, name, u"pw"_s, {}, u"问"_s, u"答"_s, true}),
                     Operators::Result::Done);
    }
    void cleanup() { tearDown(); }

    // The administrator gives rights; the tree always belongs to the current row, and the
    // save goes to the operator the tree shows.
    void adminGivesRights()
    {
        ScriptedPrompter prompter;
        TfrmUserManager page;
        page.resize(1000, 600);
        page.show();
        QCOMPARE(page.DBGrid->model()->rowCount(), 3);
        select(page, u"E1"_s);
        QCOMPARE(page.treeCode(), u"E1"_s);
        QCOMPARE(ticked(page), 0);
        page.btnSelectAll->click();
        prompter.yesNoAnswers << true;
        page.btnSave->click();
        // The question is the first message of the test, so selecting a row and ticking everything
        // must have shown nothing. value(0) also avoids reading past the end if no message came.
        QCOMPARE(prompter.shown.value(0).text, u"确定要更改操作员：张三 的权限吗？"_s);
        QCOMPARE(prompter.last().text, u"操作员权限已分配成功，该操作员在下次登陆系统后设置方可生效。"_s);
        // Every module is granted, so the sum equals the number of modules, while E2's sum stays 0
        // because the save touches only the selected operator.
        QCOMPARE(canPop(u"E1"_s), one(u"SELECT COUNT(*) FROM ZLFUNMODULE"_s));
        QCOMPARE(canPop(u"E2"_s), u"0"_s);
        // A parent's tick does not run to its children.
        QTreeWidgetItem *parent = nullptr;
        // Stops at the first item that has children. All items are still ticked from the
        // select-all, so a child that stays checked after its parent is cleared proves that the
        // change is not passed down.
        for (QTreeWidgetItemIterator it(page.tvQX); *it && !parent; ++it)
            if ((*it)->childCount() > 0)
                parent = *it;
        QVERIFY(parent);
        parent->setCheckState(0, Qt::Unchecked);
        QCOMPARE(parent->child(0)->checkState(0), Qt::Checked);

        // Deleting E1 moves to another row: the tree and the save follow it.
        prompter.yesNoAnswers << true;
        page.btnDel->click();
        QCOMPARE(prompter.last().text, u"已成功删除该操作员。"_s);
        QVERIFY(page.treeCode() != u"E1"_s);
        // Which row becomes current after the delete is left open; the tree only has to agree with
        // it, or a later save would go to the wrong operator.
        QCOMPARE(page.treeCode(), page.selectedCode());
        QCOMPARE(one(u"SELECT COUNT(*) FROM ZLUSERMODULE WHERE USERCODE='E1'"_s), u"0"_s);

        // The administrator row: no rights to give, no deleting.
        select(page, u"admin"_s);
        page.btnSelectAll->click();
        QCOMPARE(prompter.last().text, u"当前选中的为系统管理员，具有最高权限，不需再执行此操作。"_s);
        page.btnClean->click();
        QCOMPARE(prompter.last().text, u"系统管理员为内置账号，不能修改权限。"_s);
        page.btnSave->click();
        QCOMPARE(prompter.last().text, u"当前选中的为系统管理员，不能更改权限。"_s);
        page.btnDel->click();
        QCOMPARE(prompter.last().text, u"系统内置的管理员帐号不能删除。"_s);
        Shot(&page, u"frmUserManager"_s);
    }

    // An operator changes nothing but his own row, and not his rights.
    void operatorRefusals()
    {
        ScriptedPrompter prompter;
        // The user is switched before the page is built. The first refusals are for E1's own row,
        // the later ones for another operator's row, which has its own texts.
        G().UserCode = u"E1"_s;
        TfrmUserManager page;
        page.show();
        select(page, u"E1"_s);
        page.btnSelectAll->click();
        QCOMPARE(prompter.last().text, u"只有系统管理员才能分配操作员权限。"_s);
        page.btnSave->click();
        QCOMPARE(prompter.last().text, u"只有系统管理员才能分配操作员权限。"_s);
        // The refused save is also checked in the database, where E1 still has no module granted.
        QCOMPARE(canPop(u"E1"_s), u"0"_s);
        select(page, u"E2"_s);
        page.btnClean->click();
        QCOMPARE(prompter.last().text, u"您不是管理员，不能更改其它操作员信息，请联系管理员来操作。"_s);
        page.btnSave->click();
        QCOMPARE(prompter.last().text, u"您不是系统管理员，不能修改其它操作员信息，请联系管理员来操作。"_s);
        page.btnMod->click();
        QCOMPARE(prompter.last().text, u"您不是系统管理员，不能修改其它操作员信息。"_s);
        page.btnDel->click();
        QCOMPARE(prompter.last().text, u"不是系统管理员，不能删除操作员，请用系统管理员登陆再操作。"_s);
        page.btnAdd->click();
        QCOMPARE(prompter.last().text, u"不是系统管理员，不能新建操作员，请用系统管理员登陆再操作。"_s);
    }

    // The dialog: the password never shows, empty keeps it, odd characters are refused, names
    // are unique ignoring case, and a new operator gets every right denied.
    void editAndAddDialog()
    {
        ScriptedPrompter prompter;
        TfrmEditUser ed;
        QVERIFY(ed.prepareEdit(u"E1"_s));
        QCOMPARE(ed.windowTitle(), u"修改操作员"_s);
        QCOMPARE(ed.edtEmp->text(), u"张三"_s);
        QVERIFY(ed.edtPwd1->text().isEmpty());
        ed.show();
        ed.edtPwd1->setFocus();
        // Typed as key events so that each character is checked on entry: the hyphen is refused
        // with a message, while a and b stay.
        QTest::keyClicks(ed.edtPwd1, u"a-b"_s);
        QCOMPARE(ed.edtPwd1->text(), u"ab"_s);
        QCOMPARE(prompter.last().text, u"非法的密码字符。"_s);
        ed.edtPwd1->clear();
        // This name already belongs to E2, so the save must be refused although the row edited is
        // E1.
        ed.edtEmp->setText(u"李四"_s);
        ed.btnSaveClick();
        QCOMPARE(prompter.last().text, u"该操作员名称已经存在，请选择其它职员作为操作员。"_s);
        ed.edtEmp->setText(u"张三丰"_s);
        // 300 characters are put in and the note keeps 255.
        ed.mmNote->setPlainText(QString(300, u'注'));
        QCOMPARE(ed.mmNote->toPlainText().size(), 255);
        ed.btnSaveClick();
        QCOMPARE(prompter.last().text, u"修改用户成功，请您记住该用户的新信息。"_s);
        // The password box was cleared before saving, and the stored password is still "pw". The
        // bar joins both columns into a single comparison.
        QCOMPARE(one(u"SELECT USERNAME || '|' || USERPASSWORD FROM ZLUSERINFO WHERE USERCODE='E1'"_s), u"张三丰|pw"_s);
        ed.hide();

        TfrmEditUser add;
        add.prepareAdd();
        QCOMPARE(add.windowTitle(), u"新增操作员"_s);
        // Each save stops at the first thing missing, and the test fills in just that before
        // saving again. The messages therefore also fix the order of the checks: code, password
        // question, then matching passwords.
        add.btnSaveClick();
        QCOMPARE(prompter.last().text, u"操作员编码不能为空。"_s);
        add.FCode = u"E3"_s;
        add.edtEmp->setText(u"王五"_s);
        add.btnSaveClick();
        QCOMPARE(prompter.last().text, u"请输入密码提示问题，用于找回密码。"_s);
        add.cbbWen->setEditText(u"我的生日是多少"_s);
        add.edtTi->setText(u"0101"_s);
        // Only the first password box is filled, so the two differ until edtPwd2 gets the same
        // text.
        add.edtPwd1->setText(u"x1"_s);
        add.btnSaveClick();
        QCOMPARE(prompter.last().text, u"两次输入的用户密码不一致，请重新输入。"_s);
        add.edtPwd2->setText(u"x1"_s);
        add.btnSaveClick();
        QCOMPARE(prompter.last().text, u"添加操作员成功，请返回操作员管理界面分配权限。"_s);
        QCOMPARE(canPop(u"E3"_s), u"0"_s);
        // Two columns joined without a separator: the password "x1" followed by the use state 1.
        QCOMPARE(one(u"SELECT USERPASSWORD || USESTATE FROM ZLUSERINFO WHERE USERCODE='E3'"_s), u"x11"_s);

        TfrmEditUser admin;
        QVERIFY(admin.prepareEdit(u"admin"_s));
        // The second entry stands for a disabled account, which the save refuses for the built-in
        // administrator.
        admin.cbbState->setCurrentIndex(1);
        admin.btnSaveClick();
        QCOMPARE(prompter.last().text, u"系统内置帐号，不能停用。"_s);
    }
};

QTEST_MAIN(TestUserManager)
#include "tst_usermanager.moc"
