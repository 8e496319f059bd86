#pragma once

#include <QSet>

#include "ui/widgets/UnitBaseForm.h"

#include <QHash>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

// "系统参数设置": company details, decimals and the workstation settings.
class TfrmSysSet : public TfrmBase
{
    Q_OBJECT
public:
    explicit TfrmSysSet(QWidget *parent = nullptr);

    QTabWidget *PageControl1;
    QHash<QString, QLineEdit *> company;      // by column name
    QPlainTextEdit *edtNote;                   // CompanyNote
    QComboBox *cbbPrice, *cbbCount, *cbbMoney;
    QHash<QString, QCheckBox *> flags;         // by settings key
    QComboBox *cbbFontSize, *cbbDefaultUI, *cbbIME;
    QLineEdit *edtAutoDir;
    QPushButton *btnDir, *btnSave, *btnClose;

    // "保存(&S)": saves the active tab; false when the window is to stay open.
    bool save();

private:
    // Reads a tab's settings the first time it is shown: what the clerk typed on a tab stays
    // when another tab is looked at before saving.
    void loadTab(int index);
    QSet<int> m_loadedTabs;
    QWidget *companyTab();
    QWidget *decimalsTab();
    QWidget *paramsTab();
};
