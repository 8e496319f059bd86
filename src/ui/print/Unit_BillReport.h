#pragma once

#include "ui/widgets/WindowHooks.h"

#include "ui/widgets/UnitBaseForm.h"

#include <QDateTime>
#include <QImage>
#include <QString>

class DataGrid;
class Dataset;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "单据格式管理": the templates of one report kind, and everything done with them: preview,
// direct print, design, delete, rename, renumber, hide and show, import and export.
class TfrmBillReport : public TfrmBase
{
    Q_OBJECT
public:
    explicit TfrmBillReport(QWidget *parent = nullptr);
    ~TfrmBillReport() override;

    // A bill or report by its code: binds the data sets by kind and shows the window.
    void ShowReport(int BillType, const QString &sBillCode);
    // The editors: their own master and detail.
    void ShowReport(int BillType, Dataset *fdMaster, Dataset *fdDetail);
    // Loads the list and binds without showing (ShowReport without the modal loop); false with
    // the error shown when the list cannot be loaded.
    bool prepare(int BillType, const QString &sBillCode);
    bool prepare(int BillType, Dataset *fdMaster, Dataset *fdDetail);

    void btnYesClick();     // 打印预览
    void btnPrintClick();   // 直接打印
    void btnDesClick();     // 修改格式
    void btnDelClick();
    void btnEditNameClick();
    void btnEditSNClick();
    void btnHiClick();
    void btnShowClick();
    void btnOutFRClick();
    void btnInFRClick();
    void fillPrinters();

    int MyBillType = 0;
    bool printfclosefrm = false;
    QDateTime FBeginDate, FEndDate;
    QString billCode;   // the bill being printed, marked printed after a completed job
    // A report's chart, printed on a page of its own after the rows (preview, print, PDF).
    QImage appendix;
    QString appendixCaption;

    QPushButton *btnYes, *btnPrint, *btnDes, *btnDel, *btnEditSN, *btnOutFR, *btnInFR, *btnEditName, *btnShow, *btnHi;
    QCheckBox *btnCloseFrm, *btnState;
    QLabel *Label1;
    QComboBox *ComboBox1;
    DataGrid *DBGrid;
    class LiveFollower *live = nullptr;   // follows templates changed anywhere

private:
    bool loadList();
    QString currentName(bool quiet = false);
    void run(int mode);   // 0 preview, 1 print, 2 design
    void afterPrinted();
    void finished();
    void manage(const QString &prefix, const std::function<void()> &action);
    void setShown(bool visible);   // 显示该格式 / 隐藏该格式

    Dataset *m_master = nullptr, *m_detail = nullptr;
    Dataset *m_bill = nullptr;   // the bill printed by its code
};

// "导入报表格式"
class TfrmImPortReport : public TfrmBase
{
    Q_OBJECT
public:
    explicit TfrmImPortReport(QWidget *parent = nullptr);
    void BitBtn1Click();
    bool FisSelect = false;
    QLineEdit *edtName, *edtFileName;
    QPushButton *btnFile, *BitBtn1, *BitBtn2;
};

// Prints through TfrmBillReport from windows that know only kinds and codes (the bills'
// printing hook), and registers the label printing command "frmPrintBarCode".
void InstallBillPrinting();
// A stored bill ("RK", "CK") in the print window, with its kind's template.
void PrintStoredBill(const QString &billType, const QString &billCode, QWidget *parent);
// Report rows in the print window, with the report's template kind.
void PrintReport(const WindowHooks::ReportPrint &print, QWidget *parent);
