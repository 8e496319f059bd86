#pragma once

#include "ui/masterdata/UnitBaseBaseInfoLeftManager.h"
#include "ui/widgets/UnitBaseInputForm.h"

#include <QHash>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

// "商品资料管理": at most the first 50 matching products, in code order.
class TfrmZlSp : public TfrmBaseBaseInfoLeftManager
{
    Q_OBJECT
public:
    explicit TfrmZlSp(QWidget *parent = nullptr);
    static inline QPointer<TfrmZlSp> frmZlSp;

    QString moduleName() const override { return QStringLiteral("mmSpInfo"); }
    QString tableName() const override { return QStringLiteral("ZLSPINFO"); }
    void AddRecord() override;
    void EditRecord() override;
    void DelRecord() override;
    void ViewRecord() override;
    void RefreshRecord(const QString &AWhere) override;
    void PrintRecord() override;   // "导入"
    void FillSearchFields() override;
    void SearchRecords(const QString &column, const QString &key, bool exact) override;

    void SetGoodsState(bool state);
    bool CheckGoodsUse(const QString &sCode);
    void setLimit(bool high);
    void setClass();
    void makeIMCodes();
    void btnStateClick();
    void multiSelectClick();
    // After a product changed elsewhere only the changed products are read again.
    void liveReload() override;
    int liveRowsRead = 0;   // rows read by the last live reload (tests, benchmark)

    QTreeWidget *tvClass;
    QCheckBox *CheckBox1, *btnState;
    QRadioButton *RadioButton1, *RadioButton2;
    QPushButton *btnPrintBarCode;
    QAction *N9, *N11, *N15, *N16, *N17, *N18;

protected:
    void FormShow() override;

private:
    LiveEvents::ProductChangeCursor m_changes;
    // Sets one product column (MasterDataOps::ProductColumn) to the value for the ticked rows
    // or, without "批量选择", for every row of the grid.
    void bulk(int column, const QVariant &value, bool askFirst, const QString &question);
    QStringList selectedCodes() const;
    bool refuseEmpty();
};

// The product editor.
class TfrmEditSp : public TfrmBaseBaseInfoInput
{
    Q_OBJECT
public:
    explicit TfrmEditSp(QWidget *parent = nullptr);
    bool CheckInput() override;
    bool DoInsert() override;
    bool DoUpdate() override;
    void AddRecord() override;
    void EditRecord(const QString &ACode) override;
    void btnEditCodeClick();

    QLineEdit *edtName, *edtPinPai, *edtColor, *edtKG, *edtSn, *edtDW, *cbbCls, *edtInPrice, *edtOutPrice, *edtHi,
        *edtLow, *edtRemark, *edtIMCode;
    QComboBox *cbbState;
    QCheckBox *btnAutoCode;
    QPushButton *btnEditCode;

protected:
    void FillDefaults() override;
    void FillFromRecord() override;

private:
    void writeRow(QVariantMap &row, bool insert) override;
    void alsoWrite(const QVariant &key) override;
    const MasterTable *masterTable() const override;
    Dataset *listDataset() const override;
    void takeListCaptions();
};
