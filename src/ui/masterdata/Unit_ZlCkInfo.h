/*
 * Declares the warehouse list and its editor. The list names its module and table to the base form
 * and overrides the record commands, while the editor supplies the checks, the column values and
 * the dataset that the base form's saving steps work with. The editor reaches an open list through
 * the static pointer frmZlCkInfo.
 */
#pragma once

#include "ui/masterdata/UnitBaseBaseInfoLeftManager.h"
#include "ui/widgets/UnitBaseInputForm.h"

#include <QPointer>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// "仓库设置": the warehouses, in the database's order.
class TfrmZlCkInfo : public TfrmBaseBaseInfoNotLeftManager
{
    Q_OBJECT
public:
    explicit TfrmZlCkInfo(QWidget *parent = nullptr);
    // A QPointer turns null when the form is destroyed, so test it before each use.
    static inline QPointer<TfrmZlCkInfo> frmZlCkInfo;

    QString moduleName() const override { return QStringLiteral("mmCkInfo"); }
    QString tableName() const override { return QStringLiteral("ZLCKINFO"); }
    void AddRecord() override;
    void EditRecord() override;
    void DelRecord() override;
    void ViewRecord() override;
    void RefreshRecord(const QString &AWhere) override;
};

// The warehouse editor.
class TfrmEditCkInfo : public TfrmBaseBaseInfoInput
{
    Q_OBJECT
public:
    explicit TfrmEditCkInfo(QWidget *parent = nullptr);
    bool CheckInput() override;
    bool DoInsert() override;
    bool DoUpdate() override;
    void AddRecord() override;
    void EditRecord(const QString &ACode) override;
    void btnEditCodeClick();
    void pickKeeper();

    QLineEdit *edtAddr, *edtMan, *edtPhone, *edtNote;
    QComboBox *cbbState;
    QPushButton *btnMan, *btnEditCode;
    QCheckBox *btnDefault;

protected:
    void FillFromRecord() override;

private:
    void writeRow(QVariantMap &row, bool insert) override;
    // Takes the result of the save and returns it unchanged, so it can wrap postRecord in a return
    // statement.
    bool applyDefault(bool saved);
    const MasterTable *masterTable() const override;
    Dataset *listDataset() const override;
};
