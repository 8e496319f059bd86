#pragma once

#include "ui/widgets/UnitBaseForm.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "新增操作员" / "修改操作员": an operator is an employee chosen with the picker, with a
// password, a state, a description and a question for finding the password again.
class TfrmEditUser : public TfrmBase
{
    Q_OBJECT
public:
    enum class Mode { None, otAdd, otEdit };

    explicit TfrmEditUser(QWidget *parent = nullptr);

    void AddUser();
    void EditUser(const QString &AUserCode);
    // The same without showing (tests drive the dialog shown plainly).
    void prepareAdd();
    bool prepareEdit(const QString &AUserCode);
    void pickEmployee();
    void btnSaveClick();

    // Which characters a password takes: digits, Latin letters, "!", ".", "_", "~".
    static bool passwordKeyAllowed(const QString &text);

    Mode Opt = Mode::None;
    QString FCode;
    QLineEdit *edtEmp, *edtPwd1, *edtPwd2, *edtTi;
    QPushButton *btnEmp, *btnSave, *btnExit;
    QComboBox *cbbState, *cbbWen;
    QPlainTextEdit *mmNote;
    QLabel *lbNote;

protected:
    bool eventFilter(QObject *obj, QEvent *e) override;
};
