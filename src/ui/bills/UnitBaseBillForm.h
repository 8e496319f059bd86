#pragma once

#include "core/bills/BillSession.h"
#include "ui/widgets/UnitBaseForm.h"

#include <QSet>
#include <functional>
#include <memory>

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

// The window one bill is typed, corrected, approved and printed in: a view over a BillSession,
// which holds the bill's state, rules, totals and operations. The window owns the layout, the
// line grid with its product entry paths, the prompts around the save and approve steps and the
// saved window size; the editors add their header fields (copied into the session before it is
// checked or saved, and shown from it after it was opened or started).
//
// Keys: F4 picks products for the current line, Ctrl+S saves, F9 approves, Ctrl+Delete deletes
// the current line; Enter walks the line (quantity, price, discount, discounted price, note,
// next line) and is never turned into Tab here. The editors add F6 for the trading unit.
class TfrmBaseBillForm : public TfrmBase
{
    Q_OBJECT
public:
    explicit TfrmBaseBillForm(const BillSession::Kind &kind, QWidget *parent = nullptr);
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

    // How the window was opened (what it offers); the bill's own state is the session's.
    TBillOpType FOpt = TBillOpType::otAdd;
    // A stored line was deleted: closing saves without asking.
    int ifDel = 0;
    QStringList savedBills;   // the bills this window saved, in order (the list shows them after)
    BillSession &session() { return *m_session; }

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
    virtual void PrintBill();
    // Approves through the session and shows the approved mark once it is committed.
    bool ShBill();
    // The session's checks and questions; false ends the save (the window has said why).
    bool CheckBillInfo();
    // Starts a new bill in the session and shows it.
    virtual bool NewBill();
    // Copies the header inputs into the session.
    virtual void gather() = 0;
    // Shows the session's header in the inputs (after a new bill was started or one was read).
    virtual void showHeader() = 0;
    // Shows what the checks made of the typed amounts (a blank one counts as 0).
    virtual void showChecked() {}
    // Takes the clerk to the input a check refused.
    virtual void focusProblem(const BillSession::Problem &problem);
    // Shows an operation's answer; false when it failed.
    static bool said(const BillSession::Outcome &outcome);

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

    std::unique_ptr<BillSession> m_session;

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
