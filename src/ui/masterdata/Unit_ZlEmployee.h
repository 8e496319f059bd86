/*
 * Declares the employee list window and the form that edits one employee. The list tells its base
 * class which module and table it serves and overrides the record commands; the editor supplies
 * the fields, the input check and the filling of a row map, with separate entry points for insert
 * and update. Both plug into shared base classes, so the overrides here are steps of a sequence
 * that the base drives.
 */
#pragma once

#include "ui/masterdata/UnitBaseBaseInfoLeftManager.h"
#include "ui/widgets/UnitBaseInputForm.h"

#include <QPointer>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

// "员工资料管理"
class TfrmZlEmployee : public TfrmBaseBaseInfoLeftManager
{
    Q_OBJECT
public:
    explicit TfrmZlEmployee(QWidget *parent = nullptr);
    // A QPointer becomes null by itself when the window is destroyed, so test it before each use.
    static inline QPointer<TfrmZlEmployee> frmZlEmployee;

    QString moduleName() const override { return QStringLiteral("mmEmp"); }
    QString tableName() const override { return QStringLiteral("ZLEMPLOYEE"); }
    void AddRecord() override;
    void EditRecord() override;
    void DelRecord() override;
    void ViewRecord() override;
    void RefreshRecord(const QString &AWhere) override;
    void PrintRecord() override;   // "导入"
    void FillSearchFields() override;
    void makeIMCodes();   // "生成拼音简码"

    QTreeWidget *tvClass;
    QAction *N9;
};

// The employee editor.
class TfrmEditEmployee : public TfrmBaseBaseInfoInput
{
    Q_OBJECT
public:
    explicit TfrmEditEmployee(QWidget *parent = nullptr);
    bool CheckInput() override;
    bool DoInsert() override;
    bool DoUpdate() override;
    void EditRecord(const QString &ACode) override;

    QLineEdit *edtName, *edtPhone, *edtAddr, *edtClass, *edtIMCode;
    QComboBox *cbbSex, *cbbState;
    QDateEdit *dDate;
    QPlainTextEdit *mmNote;
    QPushButton *btnClass;
    QCheckBox *btnAutoCode, *btnDefault;

protected:
    void FillDefaults() override;
    void FillFromRecord() override;

private:
    void writeRow(QVariantMap &row, bool insert) override;
    bool applyDefault(bool saved);
    const MasterTable *masterTable() const override;
    Dataset *listDataset() const override;
};
