#pragma once

#include "ui/widgets/UnitBaseDataManager.h"

#include <QPointer>

class TfrmStockBill;

// The stock-in and stock-out bill lists: find, open, approve, un-approve, settle, delete and
// print bills. One implementation; the twins differ in their words and their bill type (Kind).
class TfrmBillList : public TfrmBaseDataLeftManager
{
    Q_OBJECT
public:
    // After a command on one bill: that bill's row read again (added at its place, changed in
    // place, or dropped when the search no longer finds it), its lines and the footers; never
    // the whole list.
    void refreshBill(const QString &code);
    class LiveFollower *live = nullptr;   // follows bills changed anywhere
    void fitOnce();
    struct Kind
    {
        const char *objectName;   // "frmCKJH"
        QString caption, billType, flag, rightsModule;
        QString ysTitle, getedTitle, fpTitle, typeTitle, stockTitle, nogetTitle;
        QString noBill, noCodeToView, settleLast, unsettleLast;
        const char *settleItems[2];     // pop-up item, "更多" item
        const char *unsettleItems[2];
        bool detailSums;   // the stock-out line grid sums quantity and amount
    };

    TfrmBillList(const Kind &kind, QWidget *parent = nullptr);
    ~TfrmBillList() override;

    void AddRecord() override;
    void EditRecord() override;
    void DelRecord() override;
    void ViewRecord() override;
    void RefreshRecord() override;
    void PrintRecord() override;
    void ConfirRecord() override;
    void CancelRecord() override;
    void FillComboBoxField() override;
    void SearchRecord(const QString &ABeginDate, const QString &AEndDate, const QString &AFieldName,
                      const QString &AFieldValue, bool ALike, TBillState ABs) override;
    QString moduleName() const override { return m_kind.rightsModule; }

    // The lines of the current bill into the detail grid.
    void DBGridMainCellClick();
    void settleListed(bool settle);
    // 审核 (approve) or 去审 of the bill as listed.
    void postCurrent(bool approve);

    QRadioButton *btnOvered, *btnNoOver;
    QAction *mmSettle, *mmUnsettle, *mmSettle2, *mmUnsettle2;
    const Kind &kind() const { return m_kind; }

protected:
    // The editor of the list's bill type.
    virtual TfrmStockBill *makeEditor() = 0;
    void FormShow() override;

private:
    bool m_fitted = false;
    QString currentCode() const;
    bool hasCurrent() const;
    bool currentApproved() const;
    QString currentVersion() const;   // LASTDATE of the bill as listed
    // Lists again with the same search and returns to the bill.
    void relist(const QString &code);
    void openListed();
    TSearchObj m_listed;
    BillList::Settlement m_listedSettlement = BillList::Settlement::Any;
    // The footer sums over every bill the current search finds, read again.
    void refreshTotals();
    BillList::Settlement settlement() const;
    Kind m_kind;
    QString m_changedElsewhere;
};

// "入库单据管理"
class TfrmCKJH : public TfrmBillList
{
    Q_OBJECT
public:
    explicit TfrmCKJH(QWidget *parent = nullptr);
    ~TfrmCKJH() override;
    static inline QPointer<TfrmCKJH> frmCKJH;

protected:
    TfrmStockBill *makeEditor() override;
};

// "出库单据管理"
class TfrmSXCH : public TfrmBillList
{
    Q_OBJECT
public:
    explicit TfrmSXCH(QWidget *parent = nullptr);
    ~TfrmSXCH() override;
    static inline QPointer<TfrmSXCH> frmSXCH;

protected:
    TfrmStockBill *makeEditor() override;
};
