#pragma once

#include "core/base/Money.h"
#include "ui/bills/UnitBaseBillForm.h"

#include <QPointer>

struct BillData;

// The stock-in and stock-out bill editors: twins that differ in their words, their bill type,
// the type list they offer and how a line is priced and posted (see Kind).
class TfrmStockBill : public TfrmBaseBillForm
{
    Q_OBJECT
public:
    struct Kind
    {
        const char *objectName;        // "frmCKJHBill": also the name of its layout file
        QString billType;              // "RK", "CK"
        QString title, empCaption, typeCaption, stockCaption, ysCaption, getedCaption, n4Caption;
        QString addCaption, editCaption, viewCaption;
        int typeKind;                  // the simple list of in- or out-types
        QString typeMissing;           // "请选择入库类型"
        QString sourceBillType;        // the bills "选择单据" copies lines from
        QString rightsModule;
        bool stockQuestion;            // asks when a line issues more than the warehouse holds
    };

    TfrmStockBill(const Kind &kind, QWidget *parent = nullptr);

    void AddRecord() override;
    void EditRecord(const QString &ABillCode) override;
    void ViewRecord(const QString &ABillCode) override;
    // The same without showing the window (the lists show it; tests drive it shown plainly).
    bool prepareAdd();
    bool prepareEdit(const QString &ABillCode);
    bool prepareView(const QString &ABillCode);

    // Labels and line titles take the captions of the bill list's columns, when the list is open.
    void ApplyListCaptions();
    // The bill list tells the editors its grids (header and lines).
    static void setListGrids(const QString &billType, DataGrid *main, DataGrid *lineGrid);

    void chooseCustom();
    void chooseType(QLineEdit *box, int kind);
    void recentPrices() override;
    void N4Click();

    QLabel *Label1, *lbAddr, *lbPhone, *lbMan, *Label4, *Label3, *Label6, *lbDBillCode, *lbFPCode;
    QLabel *lbSumMoney, *lbSumQty, *lbYhMoney, *lbYsMoney, *lbGetedMoney, *lbJK, *lbJKHint;
    QLineEdit *edtCustom, *edtAddr, *edtPhone, *edtMan, *edtShType, *edtMoneyType, *edtDBillCode, *edtFPCode;
    QLineEdit *edtSumMoney, *edtSumQty, *edtYhMoney, *edtYsMoney, *edtGetedMoney, *edtJK;
    QPushButton *btnCustom, *btnShType, *btnMoneyType;
    QComboBox *cbbStock;

    const Kind &kind() const { return m_kind; }

protected:
    void InitGrid() override;
    void PrintBill() override;
    bool NewBill() override;
    void gather() override;
    void showHeader() override;
    void showChecked() override;
    void focusProblem(const BillSession::Problem &problem) override;

    QString billType() const override { return m_kind.billType; }
    QComboBox *warehouseBox() const override { return cbbStock; }
    QString rightsModule() const override { return m_kind.rightsModule; }
    void showTotals() override;
    void setHeaderEnabled(bool on) override;
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *obj, QEvent *e) override;

private:
    bool loadBill(const QString &code);
    Kind m_kind;
};

// "商品入库单"
class TfrmCKJHBill : public TfrmStockBill
{
    Q_OBJECT
public:
    explicit TfrmCKJHBill(QWidget *parent = nullptr);
};

// "商品出库单"
class TfrmSXCHBill : public TfrmStockBill
{
    Q_OBJECT
public:
    explicit TfrmSXCHBill(QWidget *parent = nullptr);
};
