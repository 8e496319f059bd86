/*
 * Builds the login dialog and four smaller windows: password recovery, change of the operator's
 * own password, change of his security question, and the screen lock. Each window passes what was
 * typed to the Security functions. The windows that get an answer back show its message and close
 * when it counts as true. The login and the lock leave their outcome in flags that the caller
 * reads after exec(). The login reads the operator list from the database when its name box is
 * opened, so the dialog itself appears without a query.
 */
#include "ui/shell/UnitLogin.h"

#include "core/security/Security.h"
#include "core/base/Prompter.h"
#include "core/sql/SqlError.h"
#include "core/store/AppState.h"
#include "core/store/UnitDm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// The name becomes the object name, by which the widget can be found from outside. A masked box
// hides its text as a password field does.
QLineEdit *lineEdit(QWidget *parent, const char *name, bool masked = false)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1StringView(name));
    if (masked)
        e->setEchoMode(QLineEdit::Password);
    return e;
}

QPushButton *pushButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1StringView(name));
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// The stretch goes in first and takes the spare width, so the buttons sit together at the right
// edge in the order given.
QHBoxLayout *buttonRow(std::initializer_list<QPushButton *> buttons)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (QPushButton *b : buttons)
        row->addWidget(b);
    return row;
}
} // namespace

// ---------------------------------------------------------------- login

TfrmLogin::TfrmLogin(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(u"frmLogin"_s);
    setWindowTitle(u"系统登陆"_s);
    cbbName = new QComboBox(this);
    cbbName->setObjectName(u"cbbName"_s);
    cbbName->setEditable(false);
    // Key and mouse presses on the box reach eventFilter() first, which is how the operator list
    // gets loaded.
    cbbName->installEventFilter(this);
    edtPassWord = lineEdit(this, "edtPassWord", true);
    edtPassWord->setMaxLength(20);
    Label2 = new QLabel(u"<a href=\"#\">找回密码</a>"_s, this);
    Label2->setObjectName(u"Label2"_s);
    btnLogin = pushButton(this, "btnLogin", u"登 陆(&L)"_s);
    btnLogin->setDefault(true);
    BitBtn2 = pushButton(this, "BitBtn2", u"退 出(&C)"_s);

    auto *form = new QFormLayout;
    form->addRow(u"操作员"_s, cbbName);
    form->addRow(u"密    码"_s, edtPassWord);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(form);
    auto *note = new QHBoxLayout;
    note->addWidget(new QLabel(u"初次使用密码为空，请直接点击登陆！"_s, this));
    note->addStretch();
    note->addWidget(Label2);
    lay->addLayout(note);
    lay->addLayout(buttonRow({btnLogin, BitBtn2}));
    resize(380, 170);

    connect(btnLogin, &QPushButton::clicked, this, &TfrmLogin::btnLoginClick);
    // Enter in the password presses "登 陆" as the default button; a second handler on the box
    // would log in twice.
    connect(BitBtn2, &QPushButton::clicked, this, [this] {
        // Cleared before closing, since the start-up code reads CanLogin() and not the dialog's
        // result.
        m_canLogin = false;
        reject();
    });
    connect(Label2, &QLabel::linkActivated, this, [this] {
        TfrmGetPassWord dlg(this);
        dlg.exec();
    });
}

// Each showing starts from nothing granted and offers just the last operator's name. The full list
// waits for fillNames(). The focus goes to the password, as the name is usually already right.
void TfrmLogin::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    m_canLogin = false;
    cbbName->clear();
    cbbName->addItem(G().LastLoginUser.trimmed());
    edtPassWord->setFocus();
}

// Reloads the operators while keeping the choice. The old name is searched again because its
// position may have moved: found at 2 it gives index 2, not found in a list of three it gives 0,
// and in an empty list -1. When the query fails the box has already been cleared, so it stays
// empty after the error message.
void TfrmLogin::fillNames()
{
    const QString current = cbbName->currentText();
    cbbName->clear();
    try {
        cbbName->addItems(Security::LoginNames());
    } catch (const SqlError &e) {
        ShowError(e.message(), u"错误提示"_s);
    }
    const int at = cbbName->findText(current);
    cbbName->setCurrentIndex(at >= 0 ? at : (cbbName->count() ? 0 : -1));
}

bool TfrmLogin::eventFilter(QObject *obj, QEvent *e)
{
    // The name cannot be typed: a key or a click opens the list of operators instead.
    if (obj == cbbName && (e->type() == QEvent::KeyPress || e->type() == QEvent::MouseButtonPress)) {
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(e)->key();
            // Tab and Shift+Tab go through untouched, otherwise the keyboard could not leave the
            // name box. Other keys, Enter and Esc included, open the list.
            if (key == Qt::Key_Tab || key == Qt::Key_Backtab)
                return false;
        }
        fillNames();
        cbbName->showPopup();
        // True keeps the box from handling the same press itself, on top of the popup just opened.
        return true;
    }
    return QDialog::eventFilter(obj, e);
}

void TfrmLogin::btnLoginClick()
{
    // Without a name the message is taken from Security::Login, called with empty strings, so its
    // wording stays in one place. The operator list then opens and the dialog stays, whatever the
    // answer.
    if (cbbName->currentText().trimmed().isEmpty()) {
        Say(Security::Login(QString(), QString()).message);
        fillNames();
        cbbName->showPopup();
        return;
    }
    // A refusal and a database error both leave the dialog open and fall through to the password
    // box. Its text is selected there, so the next attempt simply types over it.
    try {
        const Security::Answer answer = Security::Login(cbbName->currentText(), edtPassWord->text());
        Say(answer.message);
        if (answer) {
            // Must be set before accept(): once exec() returns, RunProgram looks at CanLogin() to
            // decide whether the program goes on.
            m_canLogin = true;
            accept();
            return;
        }
    } catch (const SqlError &e) {
        ShowError(e.message(), u"错误提示"_s);
    }
    edtPassWord->selectAll();
    edtPassWord->setFocus();
}

// ---------------------------------------------------------------- password recovery

TfrmGetPassWord::TfrmGetPassWord(QWidget *parent)
    : TfrmBase(parent)
{
    setObjectName(u"frmGetPassWord"_s);
    setWindowTitle(u"找回密码"_s);
    setEnterMovesFocus(false);   // Enter has its own meaning in the name and answer fields
    edtUserCode = lineEdit(this, "edtUserCode");
    edtWen = lineEdit(this, "edtWen");
    edtTi = lineEdit(this, "edtTi");
    btnOK = pushButton(this, "btnOK", u"提交(&Y)"_s);
    btnClose = pushButton(this, "btnClose", u"关闭(&C)"_s);
    auto *form = new QFormLayout;
    form->addRow(u"操作员名称"_s, edtUserCode);
    form->addRow(u"密码提示问题"_s, edtWen);
    form->addRow(u"密码提示答案"_s, edtTi);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addLayout(buttonRow({btnOK, btnClose}));
    resize(380, 170);
    // Leaving the name box, or pressing Enter in it, looks up that operator's question. An empty
    // result leaves the question box as it is. A database error is passed over in silence, because
    // the question can still be typed by hand.
    connect(edtUserCode, &QLineEdit::editingFinished, this, [this] {
        if (edtUserCode->text().trimmed().isEmpty())
            return;
        try {
            const QString q = Security::QuestionOf(edtUserCode->text());
            if (!q.isEmpty())
                edtWen->setText(q);
        } catch (const SqlError &) {
        }
    });
    // Enter belongs to the boxes here: no button takes it as the dialog's default.
    for (QPushButton *b : {btnOK, btnClose})
        b->setAutoDefault(false);
    // Enter in the name skips the question, which the lookup above normally fills in, and goes to
    // the answer. Enter in the answer submits.
    connect(edtUserCode, &QLineEdit::returnPressed, this, [this] { edtTi->setFocus(); });
    connect(edtTi, &QLineEdit::returnPressed, this, &TfrmGetPassWord::submit);
    connect(btnOK, &QPushButton::clicked, this, &TfrmGetPassWord::submit);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

// Puts the cursor in the first box left empty, in the order name, question, answer.
// RecoverPassword is called even then, so the message about a missing entry comes from there and
// not from this window.
void TfrmGetPassWord::submit()
{
    if (edtUserCode->text().trimmed().isEmpty())
        edtUserCode->setFocus();
    else if (edtWen->text().trimmed().isEmpty())
        edtWen->setFocus();
    else if (edtTi->text().trimmed().isEmpty())
        edtTi->setFocus();
    Say(Security::RecoverPassword(edtUserCode->text(), edtWen->text(), edtTi->text()));
}

// ---------------------------------------------------------------- own password

TfrmModPWD::TfrmModPWD(QWidget *parent)
    : TfrmBase(parent)
{
    setObjectName(u"frmModPWD"_s);
    setWindowTitle(u"修改当前用户密码"_s);
    edtCurUser = lineEdit(this, "edtCurUser");
    edtCurUser->setReadOnly(true);
    edtCurUser->setText(G().UserName.trimmed());
    edtOldPWD = lineEdit(this, "edtOldPWD", true);
    edtNewPWD = lineEdit(this, "edtNewPWD", true);
    edtNewPWD2 = lineEdit(this, "edtNewPWD2", true);
    // The same limit of 20 characters as in the login box: a longer password could be set here but
    // not typed at login.
    for (QLineEdit *e : {edtOldPWD, edtNewPWD, edtNewPWD2})
        e->setMaxLength(20);
    btnSave = pushButton(this, "btnSave", u"保存(&S)"_s);
    btnClose = pushButton(this, "btnClose", u"关闭(&C)"_s);
    auto *form = new QFormLayout;
    form->addRow(u"当前操作员"_s, edtCurUser);
    form->addRow(u"旧密码"_s, edtOldPWD);
    form->addRow(u"输入新密码"_s, edtNewPWD);
    form->addRow(u"再次输入新密码"_s, edtNewPWD2);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addLayout(buttonRow({btnSave, btnClose}));
    resize(360, 200);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // The answer says where the cursor belongs after a refusal: "old" is the old password, "new2"
    // the repeated one, whose text is also selected for retyping. With another value the focus
    // stays where it is. The window closes only on success.
    connect(btnSave, &QPushButton::clicked, this, [this] {
        const Security::Answer answer = Security::ChangeMyPassword(edtOldPWD->text(), edtNewPWD->text(), edtNewPWD2->text());
        Say(answer.message);
        if (answer) {
            accept();
        } else if (answer.focus == u"old"_s) {
            edtOldPWD->setFocus();
        } else if (answer.focus == u"new2"_s) {
            edtNewPWD2->setFocus();
            edtNewPWD2->selectAll();
        }
    });
}

// ---------------------------------------------------------------- own security question

TfrmModWenTi::TfrmModWenTi(QWidget *parent)
    : TfrmBase(parent)
{
    setObjectName(u"frmModWenTi"_s);
    setWindowTitle(u"修改当前操作员的密码提示问题"_s);
    edtCode = lineEdit(this, "edtCode");
    edtCode->setReadOnly(true);
    edtCode->setText(G().UserName);
    edtPassword = lineEdit(this, "edtPassword", true);
    edtOldDaan = lineEdit(this, "edtOldDaan");
    edtNewDaan = lineEdit(this, "edtNewDaan");
    // Both question boxes offer the ready-made questions and also take free text. Adding items to
    // a combo box selects the first one, so the index and the text are cleared to start with no
    // question chosen.
    auto combo = [this](const char *name) {
        auto *c = new QComboBox(this);
        c->setObjectName(QLatin1StringView(name));
        c->setEditable(true);
        c->addItems(Security::Questions());
        c->setCurrentIndex(-1);
        c->setEditText(QString());
        return c;
    };
    cbbOldWenTi = combo("cbbOldWenTi");
    cbbNewWenTi = combo("cbbNewWenTi");
    btnOK = pushButton(this, "btnOK", u"确定(&Y)"_s);
    btnCancel = pushButton(this, "btnCancel", u"取消(&C)"_s);
    auto *form = new QFormLayout;
    form->addRow(u"当前操作员"_s, edtCode);
    form->addRow(u"操作员密码"_s, edtPassword);
    form->addRow(u"旧的密码问题"_s, cbbOldWenTi);
    form->addRow(u"旧的密码答案"_s, edtOldDaan);
    form->addRow(u"新的密码问题 "_s, cbbNewWenTi);
    form->addRow(u"新的密码答案"_s, edtNewDaan);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(form);
    lay->addLayout(buttonRow({btnOK, btnCancel}));
    resize(400, 260);
    // Fills in the question now on record to spare the typing. If the database fails the box stays
    // empty and the window still opens.
    try {
        cbbOldWenTi->setEditText(Security::QuestionOf(G().UserName));
    } catch (const SqlError &) {
    }
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // A refusal keeps the window open with everything typed still in place, so one wrong entry can
    // be corrected alone.
    connect(btnOK, &QPushButton::clicked, this, [this] {
        const Security::Answer answer = Security::ChangeMyQuestion(
            edtPassword->text(), cbbOldWenTi->currentText(), edtOldDaan->text(), cbbNewWenTi->currentText(),
            edtNewDaan->text());
        Say(answer.message);
        if (answer)
            accept();
    });
}

// ---------------------------------------------------------------- lock screen

TfrmLockSys::TfrmLockSys(QWidget *parent)
    : TfrmBase(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    // The window flags above leave a title bar without a close button, so the two buttons are the
    // visible ways out. Other attempts to close end in closeEvent() or reject().
    setObjectName(u"frmLockSys"_s);
    setWindowTitle(u"系统锁定"_s);
    setEnterMovesFocus(false);
    edtPWD = lineEdit(this, "edtPWD", true);
    btnUnlock = pushButton(this, "btnUnlock", u"解锁"_s);
    setDefaultButton(btnUnlock);
    btnExit = pushButton(this, "btnExit", u"退出系统"_s);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(new QLabel(u"系统已锁定，请输入密码："_s, this));
    lay->addWidget(edtPWD);
    lay->addLayout(buttonRow({btnUnlock, btnExit}));
    resize(340, 130);
    connect(btnUnlock, &QPushButton::clicked, this, [this] {
        // A wrong password leaves FIfLocal false and the lock in place, with the text selected for
        // another try.
        if (!Security::UnlockMatches(edtPWD->text())) {
            ShowWarning(u"当前用户密码错误，不能解锁，请输入正确的密码！"_s, u"系统警告"_s);
            edtPWD->setFocus();
            edtPWD->selectAll();
            return;
        }
        // Has to come before accept(): closing is refused for as long as this is false.
        FIfLocal = true;
        accept();
    });
    // Leaving needs no password, just a confirmation. The database is closed first. FIfLocal then
    // lets the window close, and m_exit tells the caller that this was an exit and not an unlock,
    // since both end in accept().
    connect(btnExit, &QPushButton::clicked, this, [this] {
        if (!AskYesNo(u"退出系统吗？"_s, u"系统询问"_s))
            return;
        if (Tdm *dm = Tdm::instance())
            dm->DataModuleDestroy();
        FIfLocal = true;
        m_exit = true;
        accept();
    });
}

// Catches closing by the window manager or the keyboard. While locked the event is ignored and the
// operator is told why.
void TfrmLockSys::closeEvent(QCloseEvent *e)
{
    if (!FIfLocal) {
        e->ignore();
        ShowWarning(u"请输入正确的密码解锁。"_s, u"系统警告"_s);
        return;
    }
    TfrmBase::closeEvent(e);
}

// Escape is turned into close(), so it meets the refusal in closeEvent() like other attempts to
// close.
void TfrmLockSys::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {   // Escape would reject the dialog
        close();
        return;
    }
    TfrmBase::keyPressEvent(e);
}

// Guards the dialog's own cancel path, which does not have to pass through closeEvent() first.
void TfrmLockSys::reject()
{
    if (!FIfLocal) {
        ShowWarning(u"请输入正确的密码解锁。"_s, u"系统警告"_s);
        return;
    }
    TfrmBase::reject();
}
