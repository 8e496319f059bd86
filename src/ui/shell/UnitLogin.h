/*
 * Declares the modal windows around an operator's identity: login, password recovery, password and
 * question changes, and the lock. Each is built, run with exec() and then asked for its outcome
 * where the caller needs one.
 */
#pragma once

#include "ui/widgets/UnitBaseForm.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "系统登陆". Not a TfrmBase window: Enter in the password logs in.
class TfrmLogin : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmLogin(QWidget *parent = nullptr);
    // Read after exec(). False until Security has accepted the name and password, and again after
    // the exit button.
    bool CanLogin() const { return m_canLogin; }

    QComboBox *cbbName;
    QLineEdit *edtPassWord;
    QLabel *Label2;
    QPushButton *btnLogin, *BitBtn2;

protected:
    void showEvent(QShowEvent *e) override;
    // Watches cbbName, so that a key or click there loads the operators.
    bool eventFilter(QObject *obj, QEvent *e) override;

private:
    void fillNames();
    void btnLoginClick();
    bool m_canLogin = false;
};

// "找回密码"
class TfrmGetPassWord : public TfrmBase
{
    Q_OBJECT
public:
    explicit TfrmGetPassWord(QWidget *parent = nullptr);
    QLineEdit *edtUserCode, *edtWen, *edtTi;
    QPushButton *btnOK, *btnClose;

private:
    void submit();
};

// "修改当前用户密码"
class TfrmModPWD : public TfrmBase
{
    Q_OBJECT
public:
    explicit TfrmModPWD(QWidget *parent = nullptr);
    QLineEdit *edtCurUser, *edtOldPWD, *edtNewPWD, *edtNewPWD2;
    QPushButton *btnSave, *btnClose;
};

// "修改当前操作员的密码提示问题"
class TfrmModWenTi : public TfrmBase
{
    Q_OBJECT
public:
    explicit TfrmModWenTi(QWidget *parent = nullptr);
    QLineEdit *edtCode, *edtPassword, *edtOldDaan, *edtNewDaan;
    // Editable: a question of one's own may be typed.
    QComboBox *cbbOldWenTi, *cbbNewWenTi;
    QPushButton *btnOK, *btnCancel;
};

// "系统锁定": stays until the operator's password is typed (any letter case) or the program
// is ended.
class TfrmLockSys : public TfrmBase
{
    Q_OBJECT
public:
    explicit TfrmLockSys(QWidget *parent = nullptr);
    QLineEdit *edtPWD;
    QPushButton *btnUnlock, *btnExit;
    // While false, closeEvent() and reject() refuse to close the lock.
    bool FIfLocal = false;
    // Tells "退出系统" from an unlock, as both accept the dialog.
    bool exitRequested() const { return m_exit; }

protected:
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void reject() override;

private:
    bool m_exit = false;
};
