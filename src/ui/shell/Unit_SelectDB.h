#pragma once

#include "ui/widgets/UnitBaseForm.h"

class AccountSets;
class DataGrid;
class QPushButton;

// "账套文件管理": the account sets to choose from before login.
class TfrmSelectDB : public TfrmBase
{
    Q_OBJECT
public:
    explicit TfrmSelectDB(QWidget *parent = nullptr);
    ~TfrmSelectDB() override;

    // Connects and loads the list; false when that failed (the messages and, in the server
    // modes, the settings window have been shown) and the program is to end.
    bool prepare();
    bool CanLogin() const;
    AccountSets *sets() const { return m_sets; }

    DataGrid *DBGrid;
    QPushButton *btnIn, *btnNew, *btnDemo, *btnDel, *btnMod;

protected:
    void showEvent(QShowEvent *e) override;

private:
    void btnInClick();
    void btnNewClick();
    void btnDemoClick();
    bool offersDemo() const;
    void configureColumns();

    AccountSets *m_sets;
    bool m_demoFirst = false;
};

// "新建账套"
class TfrmAddDB : public TfrmBase
{
    Q_OBJECT
public:
    TfrmAddDB(AccountSets *sets, QWidget *parent = nullptr);
    class QLineEdit *edtName;
    class QPlainTextEdit *mmNote;
    QPushButton *btnOK, *btnCancel;

private:
    AccountSets *m_sets;
};
