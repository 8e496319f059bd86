/*
 * Runs the dialog that creates an operator or changes an existing one. prepareAdd or prepareEdit
 * must come first: each sets Opt, the mode, and FCode, the code of the operator, and fills or
 * clears the boxes. AddUser and EditUser do this and then show the dialog modally. btnSaveClick
 * checks the input, gathers it trimmed into one OperatorData and hands it to Operators::Create or
 * Operators::Update according to Opt. The dialog is accepted only when the result is Done; after
 * any refusal or error it stays open with the input kept.
 */
#include "ui/rights/Unit_EditUser.h"

#include "core/base/Prompter.h"
#include "core/security/Operators.h"
#include "core/security/Security.h"
#include "core/sql/Dataset.h"
#include "core/sql/SqlError.h"
#include "core/sql/SqlText.h"
#include "core/store/AppState.h"
#include "core/store/UnitDm.h"
#include "ui/pickers/Unit_SelectEmp.h"
#include "ui/widgets/Guard.h"
#include "ui/widgets/Inputs.h"
#include "ui/widgets/Named.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// QPlainTextEdit has no maximum length of its own, so the textChanged handler in the constructor
// applies this one.
constexpr int kNoteLength = 255;
} // namespace

TfrmEditUser::TfrmEditUser(QWidget *parent)
    : TfrmBase(parent)
{
    setObjectName(u"frmEditUser"_s);
    edtEmp = NamedEdit(this, "edtEmp");
    edtEmp->setReadOnly(true);
    btnEmp = NamedButton(this, "btnEmp", u"..."_s);
    edtPwd1 = NamedEdit(this, "edtPwd1");
    edtPwd2 = NamedEdit(this, "edtPwd2");
    // Both password boxes send their events through eventFilter, which turns away characters a
    // password may not hold.
    for (QLineEdit *e : {edtPwd1, edtPwd2}) {
        e->setEchoMode(QLineEdit::Password);
        e->setMaxLength(20);
        e->installEventFilter(this);
    }
    cbbState = Named(new QComboBox(this), "cbbState");
    // The order matters: index 0 is in use and index 1 is disabled, and prepareAdd and prepareEdit
    // select by these numbers. btnSaveClick compares the first text, so a change of wording must
    // be made there too.
    cbbState->addItems({u"使用"_s, u"停用"_s});
    mmNote = Named(new QPlainTextEdit(this), "mmNote");
    // Tab moves on to the next field instead of being typed into the description.
    mmNote->setTabChangesFocus(true);
    mmNote->setFixedHeight(60);
    cbbWen = Named(new QComboBox(this), "cbbWen");
    // Editable, so the user can pick one of the listed questions or type his own.
    cbbWen->setEditable(true);
    cbbWen->addItems(Security::Questions());
    cbbWen->lineEdit()->setMaxLength(1000);
    edtTi = NamedEdit(this, "edtTi");
    edtTi->setMaxLength(1000);
    lbNote = Named(new QLabel(u"提示：提示问题、问题答案用于找回密码"_s, this), "lbNote");
    btnSave = NamedButton(this, "btnSave", u"保存(&S)"_s);
    btnExit = NamedButton(this, "btnExit", u"退出(&E)"_s);

    auto *form = new QFormLayout;
    form->addRow(u"选择操作员"_s, PickerField(this, edtEmp, btnEmp));
    form->addRow(u"输入密码 "_s, edtPwd1);
    form->addRow(u"再次输入密码"_s, edtPwd2);
    form->addRow(u"使用状态 "_s, cbbState);
    form->addRow(u"用户描述 "_s, mmNote);
    form->addRow(u"提示问题 "_s, cbbWen);
    form->addRow(u"问题答案"_s, edtTi);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnExit);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addWidget(lbNote);
    lay->addLayout(buttons);
    resize(420, 360);

    connect(btnEmp, &QPushButton::clicked, this, &TfrmEditUser::pickEmployee);
    connect(btnSave, &QPushButton::clicked, this, &TfrmEditUser::btnSaveClick);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    // The description holds 255 characters at most.
    connect(mmNote, &QPlainTextEdit::textChanged, this, [this] {
        // setPlainText fires textChanged again from inside this handler. It ends there: a pasted
        // text of 300 characters is cut to 255, and the second call finds 255, which is not over
        // the limit. setPlainText also puts the cursor at the start, so it is moved back to the
        // end.
        const QString t = mmNote->toPlainText();
        if (t.size() > kNoteLength) {
            mmNote->setPlainText(t.left(kNoteLength));
            mmNote->moveCursor(QTextCursor::End);
        }
    });
}

// Looks at each character and stops at the first one that is not allowed: "aB9_" passes, "a-b"
// fails at "-". Empty text passes, which eventFilter relies on for input method events that commit
// nothing.
bool TfrmEditUser::passwordKeyAllowed(const QString &text)
{
    for (const QChar c : text) {
        if (!c.isPrint())
            continue;   // Backspace, Tab, Enter and the like
        // The ranges are compared by code instead of with isLetter or isDigit, which would also
        // accept letters and digits of other scripts.
        const ushort u = c.unicode();
        const bool ok = (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '!'
                        || u == '.' || u == '_' || u == '~';
        if (!ok)
            return false;
    }
    return true;
}

bool TfrmEditUser::eventFilter(QObject *obj, QEvent *e)
{
    if ((obj == edtPwd1 || obj == edtPwd2) && e->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(e);
        // Keys without text, such as the arrows, and Ctrl combinations are let through, so moving
        // and shortcuts keep working in the password boxes. Returning true swallows the key, so
        // the refused character never reaches the box.
        if (!ke->text().isEmpty() && !(ke->modifiers() & Qt::ControlModifier) && !passwordKeyAllowed(ke->text())) {
            ShowWarning(u"非法的密码字符。"_s, u"系统警告"_s);
            return true;
        }
    }
    // Text put in by an input method is held to the same characters.
    if ((obj == edtPwd1 || obj == edtPwd2) && e->type() == QEvent::InputMethod) {
        auto *ie = static_cast<QInputMethodEvent *>(e);
        // While a word is still being composed the commit string is empty and passes; the check
        // bites when the finished text arrives.
        if (!passwordKeyAllowed(ie->commitString())) {
            ShowWarning(u"非法的密码字符。"_s, u"系统警告"_s);
            return true;
        }
    }
    return TfrmBase::eventFilter(obj, e);
}

void TfrmEditUser::prepareAdd()
{
    Opt = Mode::otAdd;
    setWindowTitle(u"新增操作员"_s);
    // FCode stays empty until pickEmployee fills it, and btnSaveClick refuses an empty code, so
    // nothing can be saved before an employee is chosen.
    FCode.clear();
    for (QLineEdit *e : {edtEmp, edtPwd1, edtPwd2, edtTi})
        e->clear();
    mmNote->clear();
    // Index -1 takes away the selection, and the edit text is cleared separately because the box
    // is editable. The user has to give a question himself.
    cbbWen->setCurrentIndex(-1);
    cbbWen->setEditText(QString());
    cbbState->setCurrentIndex(0);
    edtEmp->setFocus();
}

void TfrmEditUser::AddUser()
{
    prepareAdd();
    exec();
}

// Loads the operator and returns false, after a warning, when the row is gone, for example deleted
// while the list was still showing it. EditUser then does not open the dialog.
bool TfrmEditUser::prepareEdit(const QString &AUserCode)
{
    Opt = Mode::otEdit;
    setWindowTitle(u"修改操作员"_s);
    FCode = AUserCode.trimmed();
    SqlParams p;
    p.set(u"code"_s, FCode);
    QSqlQuery q = RunQuery(Tdm::instance()->fdCon(),
                           u"SELECT USERNAME, USERNOTE, USESTATE FROM ZLUSERINFO WHERE USERCODE = :code"_s, p);
    if (!NextRow(q)) {
        ShowWarning(u"该操作员已不存在，可能已被其他用户删除。"_s, u"系统警告"_s);
        return false;
    }
    edtEmp->setText(q.value(0).toString().trimmed());
    // The stored password is never shown: empty boxes keep it.
    edtPwd1->clear();
    edtPwd2->clear();
    mmNote->setPlainText(q.value(1).toString());
    // 1 selects the first entry, in use. Any other value, including a null that toInt turns into
    // 0, selects the second, disabled.
    cbbState->setCurrentIndex(q.value(2).toInt() == 1 ? 0 : 1);
    // Only the administrator decides who is in use.
    cbbState->setEnabled(Operators::IsAdmin(G().UserCode));
    // The stored question and answer are not read back, so both boxes start blank. btnSaveClick
    // demands them only when adding.
    cbbWen->setCurrentIndex(-1);
    cbbWen->setEditText(QString());
    edtTi->clear();
    edtPwd1->setPlaceholderText(u"不修改请留空"_s);
    return true;
}

void TfrmEditUser::EditUser(const QString &AUserCode)
{
    if (prepareEdit(AUserCode))
        exec();
}

void TfrmEditUser::pickEmployee()
{
    TfrmSelectEmp picker(this);
    picker.exec();
    if (!picker.FIsSelect)
        return;
    // The code is taken from the employee only when adding. When editing, it names the row to be
    // updated, so choosing another employee changes the name and leaves the code alone.
    if (Opt == Mode::otAdd)
        FCode = picker.chosen(u"EmpCode"_s);
    edtEmp->setText(picker.chosen(u"EmpName"_s));
}

// The checks run from the top and the first that fails ends the save, mostly with the focus set to
// the field concerned. Only input that passes them all reaches the database calls below.
void TfrmEditUser::btnSaveClick()
{
    const QString warn = u"系统警告"_s;
    if (FCode.trimmed().isEmpty()) {
        ShowWarning(u"操作员编码不能为空。"_s, warn);
        return;
    }
    if (edtEmp->text().trimmed().isEmpty()) {
        ShowWarning(u"请选择操作员。"_s, warn);
        edtEmp->setFocus();
        return;
    }
    if (Opt == Mode::otAdd) {
        if (cbbWen->currentText().trimmed().isEmpty()) {
            ShowWarning(u"请输入密码提示问题，用于找回密码。"_s, warn);
            cbbWen->setFocus();
            cbbWen->showPopup();
            return;
        }
        if (edtTi->text().trimmed().isEmpty()) {
            ShowWarning(u"请输入密码提示问题的回答，用于找回密码。"_s, warn);
            edtTi->setFocus();
            return;
        }
    }
    // Compared trimmed because the password is also saved trimmed: "abc" and "abc " count as
    // equal. Two blank boxes match as well, which is how an edit leaves the password as it was.
    if (edtPwd1->text().trimmed() != edtPwd2->text().trimmed()) {
        ShowWarning(u"两次输入的用户密码不一致，请重新输入。"_s, warn);
        edtPwd2->setFocus();
        return;
    }
    if (cbbState->currentText().trimmed().isEmpty()) {
        ShowWarning(u"请选择该用户的状态。"_s, warn);
        cbbState->showPopup();
        return;
    }
    const bool inUse = cbbState->currentText() == u"使用"_s;
    // Stops the built-in account from being disabled before any call is made. Update can report
    // the same refusal as AdminDisabled.
    if (!inUse && Operators::IsAdmin(FCode)) {
        ShowWarning(u"系统内置帐号，不能停用。"_s, warn);
        return;
    }
    const Operators::OperatorData data{FCode.trimmed(), edtEmp->text().trimmed(), edtPwd1->text().trimmed(),
                                       mmNote->toPlainText().trimmed(), cbbWen->currentText().trimmed(),
                                       edtTi->text().trimmed(), inUse};
    const QString nameTaken = u"该操作员名称已经存在，请选择其它职员作为操作员。"_s;
    if (Opt == Mode::otAdd) {
        Operators::Result r = Operators::Result::Done;
        // An exception is a failure of the call itself, while a refusal by the rules comes back as
        // a Result. Both leave the dialog open.
        try {
            r = Operators::Create(G().UserCode, data);
        } catch (const std::exception &e) {
            ShowInfo(u"错误信息:"_s + ErrorText(e), u"友情提示"_s);
            ShowError(u"添加用户失败，请关闭该窗口重试。"_s, u"错误提示"_s);
            return;
        }
        switch (r) {
        case Operators::Result::Done:
            ShowNotice(u"添加操作员成功，请返回操作员管理界面分配权限。"_s, u"友情提示"_s);
            // Accepting tells the operators page that FCode is a new operator, which it then
            // selects in its list.
            accept();
            return;
        case Operators::Result::CodeExists:
            ShowWarning(u"该操作员的编号已经存在，请选择其它职员作为操作员。"_s, warn);
            return;
        case Operators::Result::Builtin:
            ShowWarning(u"该名称为内置管理员账号，不能添加，请重新选择。"_s, warn);
            return;
        case Operators::Result::NameExists:
            ShowWarning(nameTaken, warn);
            return;
        // Whatever result is not named above is reported as lacking the administrator's rights.
        default:
            ShowWarning(u"不是系统管理员，不能新建操作员，请用系统管理员登陆再操作。"_s, warn);
            return;
        }
    }
    if (Opt == Mode::otEdit) {
        Operators::Result r = Operators::Result::Done;
        try {
            r = Operators::Update(G().UserCode, data);
        } catch (const std::exception &e) {
            ShowError(u"修改用户失败，请关闭该窗口重试"_s + u"\n"_s + ErrorText(e), u"错误提示"_s);
            return;
        }
        switch (r) {
        case Operators::Result::Done:
            // The operator logged in changed himself: the lock screen and the title follow.
            if (G().UserCode.trimmed().compare(data.code, Qt::CaseInsensitive) == 0) {
                // The codes are compared without regard to case, so "u01" and "U01" are the same
                // operator. A blank password means unchanged, so the one held for the session is
                // replaced only when a new one was typed.
                G().UserName = data.name;
                if (!data.password.isEmpty())
                    G().UserPassword = data.password;
            }
            ShowNotice(u"修改用户成功，请您记住该用户的新信息。"_s, u"友情提示"_s);
            accept();
            return;
        case Operators::Result::NameExists:
            ShowWarning(nameTaken, warn);
            return;
        case Operators::Result::AdminDisabled:
            ShowWarning(u"系统内置帐号，不能停用。"_s, warn);
            return;
        case Operators::Result::Missing:
            ShowWarning(u"该操作员已不存在，可能已被其他用户删除。"_s, warn);
            return;
        default:
            ShowWarning(u"您不是系统管理员，不能修改其它操作员信息。"_s, warn);
            return;
        }
    }
    // Reached only while Opt is still None, since both branches above return on every path.
    ShowWarning(u"不处于新增或修改状态。"_s, warn);
}
