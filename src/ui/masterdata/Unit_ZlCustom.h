/*
 * Declares the list of trading units and its editor. The list adds import, search fields and
 * pinyin codes to the shared list form; the editor keeps most of its boxes in a hash by column and
 * leaves the storing of a row to the base form. After a class is picked, the editor uses
 * frmZlCustom to refresh the tree of an open list.
 */
#pragma once

#include "ui/masterdata/UnitBaseBaseInfoLeftManager.h"
#include "ui/widgets/UnitBaseInputForm.h"

#include <QHash>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// "往来单位资料管理": customers and suppliers.
class TfrmZlCustom : public TfrmBaseBaseInfoLeftManager
{
    Q_OBJECT
public:
    explicit TfrmZlCustom(QWidget *parent = nullptr);
    // Turns null by itself when the list form is destroyed; the editor can run without it.
    static inline QPointer<TfrmZlCustom> frmZlCustom;

    QString moduleName() const override { return QStringLiteral("mmCustom"); }
    QString tableName() const override { return QStringLiteral("ZLCUSTOM"); }
    void AddRecord() override;
    void EditRecord() override;
    void DelRecord() override;
    void ViewRecord() override;
    void RefreshRecord(const QString &AWhere) override;
    void PrintRecord() override;   // "导入"
    void FillSearchFields() override;
    void makeIMCodes();

    // Points to the tree that the base form's classTree() returns.
    QTreeWidget *tvClass;
    QAction *N9;
};

// The trading-unit editor.
class TfrmEditCustom : public TfrmBaseBaseInfoInput
{
    Q_OBJECT
public:
    explicit TfrmEditCustom(QWidget *parent = nullptr);
    bool CheckInput() override;
    bool DoInsert() override;
    bool DoUpdate() override;
    void EditRecord(const QString &ACode) override;
    void btnEditCodeClick();

    // The keys are the upper-case column names and are case-sensitive.
    QHash<QString, QLineEdit *> edits;   // by column: CUSNAME, CUSMAN, …
    QLineEdit *edtClass, *edtIMCode;
    QComboBox *cbbState;
    QPushButton *btnClass, *btnEditCode;
    QCheckBox *btnAutoCode;

protected:
    void FillDefaults() override;
    void FillFromRecord() override;

private:
    void writeRow(QVariantMap &row, bool insert) override;
    const MasterTable *masterTable() const override;
    Dataset *listDataset() const override;
};
