#pragma once

#include "ui/widgets/UnitBaseForm.h"

#include <QSet>
#include <functional>

class BillGrid;
class BillLinesModel;
class DataGrid;
class QAction;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class QWidget;

enum class TBillOpType { otAdd, otEdit, otView };

// The window one bill is typed, corrected, approved and printed in. It owns the layout, the
// line grid with its product entry paths, the three working states, the order of the save and
// approve steps and the saved window size; what depends on the kind of bill (header fields,
// checks, storing, posting, printing) is left to the editors through the virtual operations.
//
// Keys: F4 picks products for the current line, Ctrl+S saves, F9 approves, Ctrl+Delete deletes
// the current line; Enter walks the line (quantity, price, discount, discounted price, note,
// next line) and is never turned into Tab here. The editors add F6 for the trading unit.
class TfrmBaseBillForm : public TfrmBase
{
    Q_OBJECT
public:
    explicit TfrmBaseBillForm(QWidget *parent = nullptr);
    ~TfrmBaseBillForm() override;

    // Called by the bill lists (and the menu until they exist). Each shows the window modally.
    virtual void AddRecord();
    virtual void EditRecord(const QString &ABillCode);
    virtual void ViewRecord(const QString &ABillCode);

    // Line operations.
    void FillSpToGrid(const QString &AstrBillType, DataGrid *gdGrid, const QString &ckName);
    void FillSpToGrid_SN(const QString &AstrSpSN, const QString &AstrBillType, const QString &ckName);
    void DeleteDetailInfo(const QString &strDetailTableName, const QString &strBillCode, int iSH);

    // Window size and column widths in GridDB/<objectName>.ini.
    void SaveFormInfo();
    void GetFormInfo();
    QString layoutFile() const;

    // The warehouse drop-down: "==新增仓库==" first, then the warehouses in use.
    void FillCkInfo(QComboBox *cbbControl);
    void cbbChang(QComboBox *sender);
    void edtEmpRightButtonClick();

    // The commands of the window.
    void btnSaveClick();
    void btnSHClick();
    void btnAddClick();
    void btnPrintClick();
    void btnSelectSPClick();
    void mmDelClick();
    void mmCleanClick();
    void N2Click();   // "复制表格信息"
    void N3Click();   // "表格列设置"
    void edtSNKeyEnter();
    // The line arithmetic and the totals; after a typed amount, with its cell.
    void strGridClick(int editedRow = -1, int editedCol = -1);

    TBillOpType FOpt = TBillOpType::otAdd;
    int ifDel = 0;
    bool FIfsave = false;
    QStringList savedBills;   // the bills this window saved, in order (the list shows them after)
    bool FisSh = false;

    QFrame *Panel1, *Panel2, *Panel3, *Panel4, *Panel5;
    // Said at once when another workstation approves, changes or deletes the bill shown here
    // (saving it is refused anyway).
    QLabel *lbElsewhere;
    void checkChangedElsewhere();
    // Scans and typed codes that could not be placed, said without taking the keyboard.
    QLabel *lbScanMsg;
    void noteUnplaced(const QString &text);
    QStringList unplaced;   // this bill's messages, oldest first
    QLabel *lbTitle, *Label2, *lbCode, *lbMyCode, *imgYes, *imgNo, *lbEmp, *lbNote, *lbSN;
    QDateEdit *dDate;
    QLineEdit *edtCode, *edtMyCode, *edtEmp, *edtNote, *edtSN;
    QPushButton *btnEmp;
    BillGrid *strGrid;
    BillLinesModel *lines;
    QPushButton *btnSelectSP, *btnSelectPrice;
    QWidget *ToolBar1;
    QToolButton *btnAdd, *btnSave, *btnSH, *btnPrint, *btnMore, *btnClose;
    QMenu *pMenu, *mMenu;
    QAction *mmPrint, *mmDel, *N2, *mmAddRow, *mmClean, *N3, *N4;

    // Printing is provided by the print subsystem; until it is there the window says so.
    static inline std::function<void(const QString &billType, const QString &billCode, QWidget *parent)> printHook;

protected:
    // The operations the editors give their meaning.
    virtual void InitGrid();
    virtual bool ShBill();
    virtual bool SaveNewBill();
    virtual bool SaveEditBill();
    virtual void PrintBill();
    // False ends the save without a further word (the check has said why).
    virtual bool CheckBillInfo();
    virtual bool NewBill();

    // What the line grid needs of the editor.
    virtual QString billType() const = 0;
    virtual QComboBox *warehouseBox() const = 0;
    virtual void showTotals() {}
    virtual void recentPrices() {}
    // The rights module of the window ("mmCKJH", "mmSXCH").
    virtual QString rightsModule() const = 0;
    // The header inputs the editor adds, locked once the bill is saved.
    virtual void setHeaderEnabled(bool on) { (void)on; }

    // Enables a control unless the operator's rights deny it.
    void allow(QWidget *w, bool on);
    void allow(QAction *a, bool on);
    // Everything that would change the bill: locked once it is saved, and while viewing.
    void setBillInputsEnabled(bool on);
    // The warehouse must be chosen before products are entered.
    bool requireWarehouse();
    // Runs the close rules; false keeps the window open.
    bool mayClose();
    QString warehouse() const;

    QString m_lastDate;   // LASTDATE of the bill as this window last read or wrote it

    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *obj, QEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void onEnter(int row, int col);
    void onCellSelected(int row, int col);
    void typedSearch(int row);
    // Reads the products into the picker's data set by code and puts the first into the row.
    void fillRowWith(int row, const QStringList &codes, bool scanned);
    // The product picker over what was typed (empty: every product), the chosen product(s)
    // into the lines from `row`; true when one was chosen.
    bool pickProducts(int row, const QString &typed);
    void placeButtons();
    void placeOn(QPushButton *button, int row, int col);
    bool runSave();
    bool m_closing = false;
    bool m_layoutSaved = false;
    QSet<QString> m_denied;
};
