/*
 * Drives an editing window for one bill: it builds the widgets, passes what the clerk types to a
 * BillSession and shows the results. The session owns the line model that the grid displays, so
 * grid edits land in the session's data directly, and each change is followed by a recalculation
 * and new totals. Products reach a row by a typed code, the picker or a barcode scan, and these
 * paths share one product data set that is closed after use. Saving checks the bill first, then
 * stores it, locks the inputs and may go on to approval. What a control may do depends on the mode
 * in FOpt, on whether the session has saved, and on the operator's denied controls, which are read
 * when the window is shown.
 */
#include "ui/bills/UnitBaseBillForm.h"
#include "ui/widgets/LiveRefresh.h"
#include "ui/widgets/Icons.h"

#include "core/base/Common.h"
#include "core/base/IniFile.h"
#include "core/base/Prompter.h"
#include "core/bills/BillLinesModel.h"
#include "core/bills/BillOps.h"
#include "core/bills/BillQueries.h"
#include "core/sql/Dataset.h"
#include "core/sql/SqlError.h"
#include "core/store/AppState.h"
#include "core/security/Rights.h"
#include "core/store/UnitDm.h"
#include "ui/bills/BillGrid.h"
#include "ui/pickers/Unit_SelectEmp.h"
#include "ui/pickers/Unit_SelectSp.h"
#include "ui/widgets/Unit_SetColVisible.h"
#include "ui/widgets/WindowHooks.h"
#include "ui/widgets/DataGrid.h"
#include "ui/widgets/Guard.h"
#include "ui/widgets/Inputs.h"
#include "ui/widgets/Named.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

#include "core/store/ProductSearch.h"
#include <QTime>
#include <algorithm>
using namespace Qt::StringLiterals;

namespace {
// The one product data set shared by the picker, the code search and the barcode scan. Its SQL,
// its open state and its current record are common to them, so a caller must position it before
// reading and close it when finished.
Dataset &sps() { return *Tdm::instance()->fdSelectSP; }


QFrame *panel(QWidget *parent, const char *name)
{
    auto *f = Named(new QFrame(parent), name);
    f->setFrameShape(QFrame::NoFrame);
    return f;
}

QToolButton *toolButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = Named(new QToolButton(parent), name);
    b->setText(caption);
    DecorateButton(b);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(false);
    b->setMinimumHeight(30);
    return b;
}

// The approved / not approved stamps.
QLabel *stamp(QWidget *parent, const char *name, const QString &text, const QString &colour)
{
    // Created hidden. Both stamps are put in the same layout cells, so whichever code shows one
    // has to hide the other or they overlap.
    auto *l = Named(new QLabel(text, parent), name);
    l->setAlignment(Qt::AlignCenter);
    l->setStyleSheet(u"QLabel { color: %1; border: 2px solid %1; border-radius: 6px; padding: 2px 10px; "
                     u"font-size: 16px; font-weight: bold; }"_s.arg(colour));
    l->hide();
    return l;
}

// The object name matters beyond lookup: allow() compares it, in lower case, with the operator's
// denied controls.
QAction *menuItem(QMenu *menu, const char *name, const QString &caption)
{
    QAction *a = menu->addAction(caption);
    a->setObjectName(QLatin1StringView(name));
    return a;
}
} // namespace

// The session is created in the initialiser list because the body already takes its line model for
// the grid. Signals are connected last, when the widgets they touch exist.
TfrmBaseBillForm::TfrmBaseBillForm(const BillSession::Kind &kind, QWidget *parent)
    : TfrmBase(parent)
    , m_session(std::make_unique<BillSession>(kind))
{
    // Enter belongs to the grid, the trading-unit box and the barcode box here.
    setEnterMovesFocus(false);
    setSizeGripEnabled(true);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);

    ToolBar1 = Named(new QWidget(this), "ToolBar1");
    btnAdd = toolButton(ToolBar1, "btnAdd", u"      新建      "_s);
    btnSave = toolButton(ToolBar1, "btnSave", u"保存"_s);
    btnSH = toolButton(ToolBar1, "btnSH", u"审核"_s);
    btnPrint = toolButton(ToolBar1, "btnPrint", u"打印"_s);
    btnMore = toolButton(ToolBar1, "btnMore", u"更多"_s);
    btnClose = toolButton(ToolBar1, "btnClose", u"关闭"_s);
    btnSave->setToolTip(u"保存 (Ctrl+S)"_s);
    btnSH->setToolTip(u"审核 (F9)"_s);
    auto *tl = new QHBoxLayout(ToolBar1);
    tl->setContentsMargins(0, 0, 0, 0);
    for (QToolButton *b : {btnAdd, btnSave, btnSH, btnPrint, btnMore, btnClose}) {
        b->setMinimumWidth(64);
        tl->addWidget(b);
    }
    tl->addStretch();

    Panel1 = panel(this, "Panel1");
    lbTitle = Named(new QLabel(Panel1), "lbTitle");
    lbTitle->setAlignment(Qt::AlignCenter);
    lbTitle->setStyleSheet(u"QLabel { font-size: 22px; font-weight: bold; letter-spacing: 4px; }"_s);
    Label2 = Named(new QLabel(u"业务日期"_s, Panel1), "Label2");
    dDate = Named(new QDateEdit(QDate::currentDate(), Panel1), "dDate");
    dDate->setCalendarPopup(true);
    dDate->setDisplayFormat(u"yyyy-MM-dd"_s);
    dDate->setMinimumWidth(120);
    lbCode = Named(new QLabel(u"单据编号"_s, Panel1), "lbCode");
    edtCode = NamedEdit(Panel1, "edtCode");
    edtCode->setReadOnly(true);
    edtCode->setMinimumWidth(170);
    lbMyCode = Named(new QLabel(u"自定义单号"_s, Panel1), "lbMyCode");
    edtMyCode = NamedEdit(Panel1, "edtMyCode");
    edtMyCode->setMaxLength(1000);
    imgYes = stamp(Panel1, "imgYes", u"已审核"_s, u"#C00000"_s);
    imgNo = stamp(Panel1, "imgNo", u"未审核"_s, u"#808080"_s);
    auto *p1 = new QGridLayout(Panel1);
    p1->setContentsMargins(0, 0, 0, 0);
    p1->addWidget(lbTitle, 0, 0, 1, 8);
    p1->addWidget(Label2, 1, 0);
    p1->addWidget(dDate, 1, 1);
    p1->addWidget(lbCode, 1, 2);
    p1->addWidget(edtCode, 1, 3);
    p1->addWidget(lbMyCode, 1, 4);
    p1->addWidget(edtMyCode, 1, 5);
    p1->addWidget(imgYes, 0, 7, 2, 1, Qt::AlignRight | Qt::AlignVCenter);
    p1->addWidget(imgNo, 0, 7, 2, 1, Qt::AlignRight | Qt::AlignVCenter);
    p1->setColumnStretch(6, 1);

    Panel2 = panel(this, "Panel2");
    lbEmp = Named(new QLabel(u"经手人"_s, Panel2), "lbEmp");
    edtEmp = NamedEdit(Panel2, "edtEmp");
    edtEmp->setReadOnly(true);
    btnEmp = NamedButton(Panel2, "btnEmp", u"..."_s);
    lbNote = Named(new QLabel(u"摘要说明"_s, Panel2), "lbNote");
    edtNote = NamedEdit(Panel2, "edtNote");
    edtNote->setMaxLength(1000);

    Panel4 = panel(this, "Panel4");
    // A borrowed pointer into the session. It is valid only as long as m_session lives, which is
    // what fixes the order in the destructor.
    lines = &m_session->lines();
    lines->setFormats(G().PriceSet, G().CountSet, G().MoneySet);
    strGrid = Named(new BillGrid(Panel4), "strGrid");
    strGrid->setLines(lines);
    strGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    // Both buttons are children of the viewport, so the cell rectangles that placeOn() gets from
    // visualRect() can be used as button positions without conversion.
    btnSelectSP = NamedButton(strGrid->viewport(), "btnSelectSP", u"..."_s);
    btnSelectPrice = NamedButton(strGrid->viewport(), "btnSelectPrice", u"..."_s);
    for (QPushButton *b : {btnSelectSP, btnSelectPrice}) {
        // Without focus of its own, a click on the button leaves the cell editor open, and
        // btnSelectSPClick() can still read the half-typed code from it.
        b->setFocusPolicy(Qt::NoFocus);
        b->setFixedSize(24, 24);
        b->hide();
    }
    btnSelectSP->setToolTip(u"选择商品 (F4)"_s);
    btnSelectPrice->setToolTip(u"近期价格"_s);
    auto *p4 = new QVBoxLayout(Panel4);
    p4->setContentsMargins(0, 0, 0, 0);
    p4->addWidget(strGrid);

    Panel3 = panel(this, "Panel3");
    Panel5 = panel(this, "Panel5");
    lbSN = Named(new QLabel(u"扫描条码"_s, Panel5), "lbSN");
    edtSN = NamedEdit(Panel5, "edtSN");
    edtSN->setMaxLength(1000);
    edtSN->setMinimumWidth(220);
    edtSN->setProperty("vnOwnEnter", true);
    // The filter lets edtSNKeyEnter() handle Enter before the line edit or the window sees it.
    edtSN->installEventFilter(this);
    lbScanMsg = Named(new QLabel(Panel5), "lbScanMsg");
    lbScanMsg->setFocusPolicy(Qt::NoFocus);
    lbScanMsg->setTextFormat(Qt::PlainText);
    lbScanMsg->setStyleSheet(u"color: #C0392B;"_s);
    lbScanMsg->setMinimumWidth(120);

    pMenu = new QMenu(this);
    pMenu->setObjectName(u"pMenu"_s);
    mmPrint = menuItem(pMenu, "mmPrint", u"打印单据"_s);
    mmDel = menuItem(pMenu, "mmDel", u"删除选中行"_s);
    N2 = menuItem(pMenu, "N2", u"复制表格信息"_s);
    pMenu->addSeparator();
    mmAddRow = menuItem(pMenu, "mmAddRow", u"增加表格行"_s);
    mmAddRow->setVisible(false);
    mmClean = menuItem(pMenu, "mmClean", u"清除表格数据"_s);
    mmDel->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    mmDel->setShortcutContext(Qt::WindowShortcut);
    // An action that sits only in a pop-up menu does not react to its shortcut here; adding it to
    // the window makes Ctrl+Delete work while the menu is closed.
    addAction(mmDel);
    mMenu = new QMenu(this);
    mMenu->setObjectName(u"mMenu"_s);
    N3 = menuItem(mMenu, "N3", u"表格列设置"_s);
    N4 = menuItem(mMenu, "N4", u"选择单据"_s);
    N4->setVisible(false);
    btnMore->setMenu(mMenu);
    btnMore->setPopupMode(QToolButton::InstantPopup);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(8, 6, 8, 6);
    lay->setSpacing(6);
    lay->addWidget(ToolBar1);
    lbElsewhere = Named(new QLabel(this), "lbElsewhere");
    lbElsewhere->setWordWrap(true);
    lbElsewhere->setStyleSheet(u"QLabel { background: #fff0f0; color: #c00000; border: 1px solid #e0a0a0; "
                               u"padding: 6px; font-weight: bold; }"_s);
    lbElsewhere->hide();
    lay->addWidget(lbElsewhere);
    lay->addWidget(Panel1);
    (new LiveFollower(this, {LiveEvents::Family::Bills}, [this] { checkChangedElsewhere(); }))->setNoticeOnly(true);
    lay->addWidget(Panel2);
    lay->addWidget(Panel4, 1);
    lay->addWidget(Panel3);
    lay->addWidget(Panel5);

    connect(btnAdd, &QToolButton::clicked, this, &TfrmBaseBillForm::btnAddClick);
    connect(btnSave, &QToolButton::clicked, this, &TfrmBaseBillForm::btnSaveClick);
    connect(btnSH, &QToolButton::clicked, this, &TfrmBaseBillForm::btnSHClick);
    connect(btnPrint, &QToolButton::clicked, this, &TfrmBaseBillForm::btnPrintClick);
    connect(btnClose, &QToolButton::clicked, this, [this] { close(); });
    connect(btnEmp, &QPushButton::clicked, this, &TfrmBaseBillForm::edtEmpRightButtonClick);
    connect(btnSelectSP, &QPushButton::clicked, this, &TfrmBaseBillForm::btnSelectSPClick);
    connect(btnSelectPrice, &QPushButton::clicked, this, [this] { Guarded([this] { recentPrices(); }); });
    connect(mmPrint, &QAction::triggered, this, &TfrmBaseBillForm::btnPrintClick);
    connect(mmDel, &QAction::triggered, this, &TfrmBaseBillForm::mmDelClick);
    connect(N2, &QAction::triggered, this, &TfrmBaseBillForm::N2Click);
    connect(mmClean, &QAction::triggered, this, &TfrmBaseBillForm::mmCleanClick);
    connect(N3, &QAction::triggered, this, &TfrmBaseBillForm::N3Click);
    connect(strGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { pMenu->popup(strGrid->viewport()->mapToGlobal(at)); });
    connect(strGrid, &BillGrid::enterPressed, this, &TfrmBaseBillForm::onEnter);
    connect(strGrid, &BillGrid::cellSelected, this, &TfrmBaseBillForm::onCellSelected);
    connect(strGrid, &BillGrid::cellEdited, this, [this](int row, int col) {
        // A typed amount or discounted price prices its own row back; the rest computes forward.
        if (col == BillLinesModel::Amount || col == BillLinesModel::JkPrice)
            strGridClick(row, col);
        else
            strGridClick();
    });
    connect(strGrid, &QAbstractItemView::clicked, this, [this] { strGridClick(); });
    connect(strGrid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &at) {
        if (FOpt != TBillOpType::otView && (at.column() == BillLinesModel::Code || at.column() == BillLinesModel::Name)
            && btnSelectSP->isEnabled())
            btnSelectSPClick();
    });
    // The floating buttons are positioned from the current cell's rectangle and belong to no
    // layout, so scrolling or resizing a column has to place them again.
    connect(strGrid->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeButtons(); });
    connect(strGrid->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeButtons(); });
    connect(strGrid->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { placeButtons(); });

    auto *save = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
    // The shortcuts go through the buttons and test their enabled state, so the rights and the
    // bill's state govern the keys just as they govern the mouse.
    connect(save, &QShortcut::activated, this, [this] {
        if (btnSave->isEnabled())
            btnSave->click();
    });
    auto *approve = new QShortcut(QKeySequence(Qt::Key_F9), this);
    connect(approve, &QShortcut::activated, this, [this] {
        if (btnSH->isEnabled())
            btnSH->click();
    });
    auto *pick = new QShortcut(QKeySequence(Qt::Key_F4), strGrid);
    // F4 works while the focus is in the grid or in a child of it, which includes an open cell
    // editor; elsewhere in the window it does nothing.
    pick->setContext(Qt::WidgetWithChildrenShortcut);
    connect(pick, &QShortcut::activated, this, [this] {
        if (FOpt != TBillOpType::otView && btnSelectSP->isEnabled())
            btnSelectSPClick();
    });

    // Creation: nothing saved yet, no next bill before this one is saved.
    ifDel = 0;
    btnAdd->setEnabled(false);
    dDate->setDate(QDate::currentDate());
    // Until the clerk sizes it (and the size is kept), the window shows every column of a line.
    resize(1120, 640);
}

// Members are destroyed before the QWidget base deletes its children, so left alone the grid would
// outlive the model it points to. Deleting a child also removes it from its parent, so it is not
// deleted twice.
TfrmBaseBillForm::~TfrmBaseBillForm()
{
    // The grid goes before the session whose lines it shows.
    delete strGrid;
}

// ---- states -------------------------------------------------------------------------------

void TfrmBaseBillForm::checkChangedElsewhere()
{
    // A bill in state New is not compared with anything, so the notice is taken down and the
    // session is not asked.
    if (m_session->state() == BillSession::State::New) {
        lbElsewhere->hide();
        return;
    }
    // An empty text means there is nothing to report, and it hides the banner again after an
    // earlier notice.
    const QString text = m_session->changedElsewhere();
    lbElsewhere->setText(text);
    lbElsewhere->setVisible(!text.isEmpty());
}

// Enables a control only if the state wants it and the operator's rights do not deny it; switching
// off works regardless. With "btnsave" in m_denied, allow(btnSave, true) leaves the button
// disabled. Entries must be stored in lower case, as showEvent() does, or they will not match.
void TfrmBaseBillForm::allow(QWidget *w, bool on) { w->setEnabled(on && !m_denied.contains(w->objectName().toLower())); }

void TfrmBaseBillForm::allow(QAction *a, bool on) { a->setEnabled(on && !m_denied.contains(a->objectName().toLower())); }

// One switch between an editable and a locked bill. It reads FOpt and m_denied, so both must be
// set before it is called: btnAddClick() lets NewBill() set the mode first, and showEvent() loads
// the rights first.
void TfrmBaseBillForm::setBillInputsEnabled(bool on)
{
    // onEnter() recognises a locked grid by exactly NoEditTriggers, so the locked state must keep
    // this value.
    strGrid->setEditTriggers(on ? QAbstractItemView::CurrentChanged | QAbstractItemView::AnyKeyPressed
                                      | QAbstractItemView::EditKeyPressed
                                : QAbstractItemView::NoEditTriggers);
    // Changing the triggers only prevents new editors from opening; one that is already open would
    // still take keys.
    if (!on)
        strGrid->closeCellEditor();
    btnSelectSP->setEnabled(on);
    btnSelectPrice->setEnabled(on);
    // placeButtons() hides them too, but it runs on the next move or scroll, and until then a dead
    // button would stay over the cell.
    if (!on) {
        btnSelectSP->hide();
        btnSelectPrice->hide();
    }
    for (QWidget *w : std::initializer_list<QWidget *>{dDate, edtMyCode, edtEmp, btnEmp, edtNote, edtSN})
        w->setEnabled(on);
    // Deleting a stored line changes the bill: it takes the right to save it.
    allow(mmDel, on && !(FOpt == TBillOpType::otEdit && m_denied.contains(u"btnsave"_s)));
    // Clearing the lines and taking them from another bill are for a bill being added, not for one
    // opened for editing.
    allow(mmClean, on && FOpt == TBillOpType::otAdd);
    allow(N4, on && FOpt == TBillOpType::otAdd);
    setHeaderEnabled(on);
}

// Sets the mode only. The session is not started here, unlike in NewBill().
void TfrmBaseBillForm::AddRecord() { FOpt = TBillOpType::otAdd; }

// Sets the stamps, the mode and the save button; the bill code passed in is not used at this
// level, and no data is loaded.
void TfrmBaseBillForm::EditRecord(const QString &)
{
    imgNo->show();
    imgYes->hide();
    FOpt = TBillOpType::otEdit;
    allow(btnSave, true);
}

// Turns off the main buttons at once. The header fields and the grid are locked later, when
// showEvent() sees the view mode.
void TfrmBaseBillForm::ViewRecord(const QString &)
{
    FOpt = TBillOpType::otView;
    btnSelectSP->setEnabled(false);
    btnSelectSP->hide();
    btnSave->setEnabled(false);
    btnSH->setEnabled(false);
    btnAdd->setEnabled(false);
}

void TfrmBaseBillForm::InitGrid() {}

// Turns a session outcome into a message box and a plain yes or no. The message and the result are
// independent: a successful outcome may carry a warning, and a failed one with an empty message
// shows nothing, so callers add their own failure text.
bool TfrmBaseBillForm::said(const BillSession::Outcome &outcome)
{
    if (!outcome.message.isEmpty()) {
        if (outcome.error)
            ShowError(outcome.message, u"错误提示"_s);
        else
            ShowWarning(outcome.message, u"系统警告"_s);
    }
    return outcome.ok;
}

// The result and the stamp come from different sources. The return value is the outcome of this
// call, while the stamp follows the session's state, so a failed call on a bill that turns out to
// be approved still switches the stamp and turns both buttons off.
bool TfrmBaseBillForm::ShBill()
{
    const bool ok = said(m_session->approve(G().UserName));
    // The approved mark only once the approval is committed (or found made elsewhere).
    if (m_session->state() == BillSession::State::Approved) {
        imgNo->hide();
        imgYes->show();
        btnSH->setEnabled(false);
        btnSave->setEnabled(false);
    }
    return ok;
}

void TfrmBaseBillForm::PrintBill() {}

void TfrmBaseBillForm::focusProblem(const BillSession::Problem &problem)
{
    // Takes the clerk to where the problem can be solved. The employee box is read-only, so its
    // picker is opened instead of giving it the focus; fields without a case of their own leave
    // the focus where it is.
    switch (problem.field) {
    case BillSession::Field::Code:
        edtCode->setFocus();
        break;
    case BillSession::Field::Employee:
        edtEmpRightButtonClick();
        break;
    case BillSession::Field::Line:
        strGrid->openCell(problem.row, BillLinesModel::Code);
        break;
    default:
        break;
    }
}

// Runs before every save. Hard problems are looked for first and end the check; the stock
// questions come only for a bill without them, so the clerk is not asked about stock on a bill
// that cannot be saved anyway.
bool TfrmBaseBillForm::CheckBillInfo()
{
    gather();
    const std::optional<BillSession::Problem> problem = m_session->check();
    // The arithmetic as checked, and blank amounts as the zeros they count as.
    showChecked();
    showTotals();
    if (problem) {
        ShowWarning(problem->message, u"系统警告"_s);
        focusProblem(*problem);
        return false;
    }
    // Every question needs a yes. The first no stops the loop and with it the save, and the
    // remaining questions are not asked.
    for (const QString &question : m_session->stockQuestions())
        if (!AskYesNo(question, u"系统询问"_s))
            return false;
    return true;
}

// The mode, the stamps and the displayed header change even if the session cannot start a new
// bill. Callers must therefore use the return value to decide whether saving is allowed.
bool TfrmBaseBillForm::NewBill()
{
    imgNo->show();
    imgYes->hide();
    FOpt = TBillOpType::otAdd;
    const BillSession::Outcome started = m_session->startNew();
    showHeader();
    showTotals();
    // Reported, and 保存 stays off: the last bill's lines are not saved again as a new bill.
    return said(started);
}

void TfrmBaseBillForm::showEvent(QShowEvent *e)
{
    TfrmBase::showEvent(e);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. Running the rest again would put the stored size back over the clerk's and move
    // the cursor to the first row.
    if (e->spontaneous())
        return;
    GetFormInfo();
    // The operator's rights: what they deny stays off whatever the state says.
    if (Tdm *dm = Tdm::instance()) {
        // Rebuilt on each show made by the program, so changed rights take effect when the window
        // is shown again.
        m_denied.clear();
        for (const QString &name : dm->rights().deniedControls(rightsModule()))
            m_denied.insert(name.toLower());
        // Rights that could not be read deny every guarded control, here as everywhere.
        if (dm->rights().state() == Rights::State::Failed)
            for (QObject *o : findChildren<QObject *>())
                if (Rights::isGuardedControlName(o->objectName()) && !o->property("vnCloses").toBool())
                    m_denied.insert(o->objectName().toLower());
    }
    // Editing takes no lines from another bill and clears none; viewing changes nothing.
    m_session->setMayApprove(!m_denied.contains(u"btnsh"_s));
    // Must follow the filling of m_denied, which allow() consults inside. A bill that this window
    // has already saved stays locked when it is shown again.
    setBillInputsEnabled(FOpt != TBillOpType::otView && !m_session->saved());
    if (FOpt == TBillOpType::otView) {
        mmAddRow->setEnabled(false);
        mmDel->setEnabled(false);
        mmClean->setEnabled(false);
    }
    if (Tdm *dm = Tdm::instance())
        dm->ModuleIfTrue(rightsModule(), this);
    // Entry starts in the code cell of the first row, ready for typing or F4.
    if (FOpt != TBillOpType::otView)
        strGrid->openCell(0, BillLinesModel::Code);
    placeButtons();
}

// ---- layout -------------------------------------------------------------------------------

QString TfrmBaseBillForm::layoutFile() const { return G().AppPath + u"GridDB/"_s + objectName() + u".ini"_s; }

// Keeps the window size and the grid's columns in a file named after the window's object name, so
// each window name has its own layout. closeEvent() calls this only once the close is going ahead.
void TfrmBaseBillForm::SaveFormInfo()
{
    try {
        QDir().mkpath(G().AppPath + u"GridDB"_s);
        IniFile ini(layoutFile());
        ini.writeInteger(u"FormXY"_s, u"x"_s, width());
        ini.writeInteger(u"FormXY"_s, u"Y"_s, height());
        // Column 0 is left out, and GetFormInfo() skips it as well. The key is the column number
        // and -1 stands for hidden: column 3 at 120 pixels is kept as 120, and hidden as -1, which
        // loses its former width.
        for (int c = 1; c < BillLinesModel::ColumnCount; ++c)
            ini.writeInteger(u"FormGrid"_s, QString::number(c),
                             strGrid->isColumnHidden(c) ? -1 : strGrid->columnWidth(c));
        ini.sync();
    } catch (...) {
        // A layout that cannot be kept is no reason to bother the clerk.
    }
}

// Restores what SaveFormInfo() wrote. With no file the size from the constructor and the grid's
// own columns stay, and an exception leaves the layout as far as it had been applied.
void TfrmBaseBillForm::GetFormInfo()
{
    try {
        if (!QFile::exists(layoutFile()))
            return;
        IniFile ini(layoutFile());
        // The floors keep a damaged or tiny stored size usable: a stored width of 150 opens at
        // 400, and a height of 100 at 300.
        resize(std::max(400, ini.readInteger(u"FormXY"_s, u"X"_s, 916)),
               std::max(300, ini.readInteger(u"FormXY"_s, u"Y"_s, 599)));
        for (const QString &key : ini.readSection(u"FormGrid"_s)) {
            bool ok = false;
            const int col = key.toInt(&ok);
            // Keys that are not numbers, or that name column 0 or a column past the table's end,
            // are skipped, so a file from a grid with other columns does no harm.
            if (!ok || col < 1 || col >= BillLinesModel::ColumnCount)
                continue;
            const int w = ini.readInteger(u"FormGrid"_s, key, 80);
            // The cost column stays hidden whatever the file says.
            if (w < 0 || col == BillLinesModel::InPrice)
                strGrid->setColumnHidden(col, true);
            else {
                strGrid->setColumnHidden(col, false);
                // The cap keeps one bad entry from pushing the other columns out of reach: a
                // stored 5000 becomes 2000.
                strGrid->setColumnWidth(col, std::min(w, 2000));
            }
        }
    } catch (...) {
    }
}

// ---- header pickers -----------------------------------------------------------------------

void TfrmBaseBillForm::FillCkInfo(QComboBox *cbbControl)
{
    Guarded([&] {
        // The text is taken before the list is cleared, because clearing loses it and the reload
        // is meant to keep the clerk's choice.
        const QString keep = cbbControl->currentText();
        const QStringList names = QStringList{u"==新增仓库=="_s} + BillQueries::WarehousesInUse();
        // Filling an empty box can select its first entry, which is the "add warehouse" one. With
        // signals on, a listener that calls cbbChang() would take that for the clerk's choice.
        QSignalBlocker quiet(cbbControl);
        cbbControl->clear();
        cbbControl->addItems(names);
        const int at = names.indexOf(keep.trimmed());
        // Index 0 is the "add" entry and does not count as a match. With the list {add, A, B}, a
        // kept "B" is found at 2 and selected; a kept "C" gives -1, so nothing is selected and the
        // text is put back as typed.
        cbbControl->setCurrentIndex(at > 0 ? at : -1);
        if (at <= 0)
            cbbControl->setEditText(keep);
    }, u"读取仓库失败："_s);
}

void TfrmBaseBillForm::cbbChang(QComboBox *sender)
{
    // Only the first entry means "add a warehouse"; an empty box or an ordinary name needs
    // nothing.
    if (sender->currentIndex() != 0 || sender->count() == 0)
        return;
    {
        // The box is emptied so that warehouse() does not return the caption of the "add" entry as
        // a name. Signals are held back to keep the clearing from being reported as another
        // change.
        QSignalBlocker quiet(sender);
        sender->clear();
    }
    // The hook is tested first because it may be unset, in which case the box is simply left
    // empty.
    if (WindowHooks::addRecord)
        WindowHooks::addRecord(WindowHooks::Record::Warehouse, this);
}

void TfrmBaseBillForm::edtEmpRightButtonClick()
{
    TfrmSelectEmp picker(this);
    picker.exec();
    // A cancelled picker leaves the employee as it was.
    if (picker.FIsSelect)
        edtEmp->setText(picker.chosen(u"EmpName"_s));
}

// A window without a warehouse box gives an empty name, which requireWarehouse() and the scan path
// treat the same as nothing chosen.
QString TfrmBaseBillForm::warehouse() const { return warehouseBox() ? warehouseBox()->currentText().trimmed() : QString(); }

bool TfrmBaseBillForm::requireWarehouse()
{
    // Used before the product picker opens or a typed code is searched. If no warehouse is chosen,
    // it tells the clerk and drops the list open, and the caller stops.
    if (!warehouse().isEmpty())
        return true;
    ShowInfo(u"请选择仓库。"_s, u"友情提示"_s);
    if (QComboBox *box = warehouseBox()) {
        box->setFocus();
        box->showPopup();
    }
    return false;
}

// ---- save, approve, next, print, close ---------------------------------------------------

bool TfrmBaseBillForm::runSave()
{
    // The result tells whether the bill was stored, not whether it was approved. Printing and
    // closing depend on that: a failed approval after a good save still returns true. The check
    // comes before the progress notice because it may open message boxes.
    if (!CheckBillInfo())
        return false;
    // Held in an optional so that it can be ended before a message box appears and started again
    // for the approval.
    std::optional<ProgressScope> busy(std::in_place, u"正在存入数据，请稍后..."_s);
    // Lets the notice paint before the blocking work starts. User input is excluded, so a second
    // click on save cannot get in here.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    const bool ok = FOpt != TBillOpType::otView && said(m_session->save(G().UserName));
    if (!ok) {
        busy.reset();
        ShowError(u"保存失败"_s, u"错误提示"_s);
        return false;
    }
    // From here the bill is locked in this window; btnAddClick() opens the inputs again for the
    // next one.
    btnSave->setEnabled(false);
    setBillInputsEnabled(false);
    if (FOpt == TBillOpType::otAdd)
        allow(btnAdd, true);
    // The code is read back from the session after saving, so the box shows the one the bill was
    // stored under. The list below takes each code once, even if the bill is saved again.
    edtCode->setText(m_session->header().billCode);
    if (const QString code = edtCode->text().trimmed(); !code.isEmpty() && !savedBills.contains(code))
        savedBills << code;
    // Goes through the button, so a disabled print button also stops the automatic print. The save
    // button is already off by now, so btnPrintClick() does not ask about saving first.
    auto print = [this] {
        if (G().SavedPopPrint == 1)
            btnPrint->click();
    };
    auto draft = [&] {
        busy.reset();
        ShowInfo(u"单据已成功存入草稿。"_s, u"友情提示"_s);
        print();
    };
    // An operator who may not approve stores drafts.
    if (m_session->savesAsDraft()) {
        draft();
        return true;
    }
    // With this setting approval follows without a question. The draft case has to be handled
    // before it, or an operator without the right would be sent into approval.
    if (G().SaveAndSh == 1) {
        busy->setText(u"正在审核数据，请稍后..."_s);
        const bool approved = ShBill();
        busy.reset();
        if (approved) {
            ShowInfo(u"单据信息已保存并审核入账成功。"_s, u"友情提示"_s);
            print();
        } else {
            ShowError(u"单据审核失败，请关闭该窗口，刷新后重试。"_s, u"错误提示"_s);
        }
        return true;
    }
    busy.reset();
    if (AskYesNo(u"单据信息已成功存入草稿，审核后单据正式生效，是否审核？"_s, u"系统询问"_s)) {
        // The first notice was ended for the question, so a new one is started for the approval.
        busy.emplace(u"正在审核数据，请稍后..."_s);
        const bool approved = ShBill();
        busy.reset();
        if (approved) {
            ShowInfo(u"单据信息已审核入账成功。"_s, u"友情提示"_s);
            print();
        } else {
            ShowError(u"单据审核失败，请关闭该窗口，刷新后重试。"_s, u"错误提示"_s);
        }
    } else {
        print();
    }
    return true;
}

void TfrmBaseBillForm::btnSaveClick()
{
    // onEnter() calls this directly from the last row, without the button, so the button's state
    // has to be tested here.
    if (!btnSave->isEnabled())
        return;
    strGrid->closeCellEditor();
    Guarded([this] { runSave(); });
}

void TfrmBaseBillForm::btnSHClick()
{
    // Only what this window saved is approved: an opened bill's typed changes would be lost.
    if (!m_session->saved()) {
        ShowWarning(u"单据未保存，不能执行审核过程。"_s, u"系统警告"_s);
        return;
    }
    Guarded([this] {
        // The approval itself reports its reason through said(); the messages below only state the
        // final result, after the notice is gone.
        std::optional<ProgressScope> busy(std::in_place, u"正在审核数据,请稍后..."_s);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (ShBill()) {
            if (FOpt == TBillOpType::otAdd)
                allow(btnAdd, true);
            busy.reset();
            ShowInfo(u"审核成功，本单据已生效！"_s, u"友情提示"_s);
        } else {
            busy.reset();
            ShowError(u"审核失败，请关闭窗口重试。"_s, u"错误提示"_s);
        }
    });
}

void TfrmBaseBillForm::btnAddClick()
{
    // Scan messages belong to the bill they were made on, so the list, the label and its hint are
    // cleared together.
    unplaced.clear();
    lbScanMsg->clear();
    lbScanMsg->setToolTip(QString());
    const bool ok = NewBill();
    // Stays off until the new bill has been saved or approved.
    btnAdd->setEnabled(false);
    // A new bill that could not be prepared is not saved over the last one.
    allow(btnSave, ok);
    allow(btnSH, true);
    setBillInputsEnabled(true);
    if (ok)
        strGrid->openCell(0, BillLinesModel::Code);
}

void TfrmBaseBillForm::btnPrintClick()
{
    // The pop-up item follows the button, and so the operator's right to print.
    if (!btnPrint->isEnabled())
        return;
    // Printing prints the bill as stored: a bill being changed is saved first, or printed as it
    // was saved only when the clerk says so, never silently.
    if (FOpt == TBillOpType::otEdit && btnSave->isEnabled()
        && AskYesNo(u"单据正处于修改状态，打印的是上次保存的内容。是否先保存再打印？"_s, u"系统询问"_s)) {
        strGrid->closeCellEditor();
        // Starts as false so that an exception caught by Guarded() counts as a failed save and
        // nothing is printed.
        bool saved = false;
        Guarded([&] { saved = runSave(); });
        if (!saved)
            return;   // the save said why
    }
    Guarded([this] { PrintBill(); });
}

bool TfrmBaseBillForm::mayClose()
{
    // An enabled save button is the sign of unsaved work. For an edited bill, a no to the first
    // question closes without saving; a yes saves, and only a failed save leads to the second
    // question.
    if (FOpt == TBillOpType::otEdit && btnSave->isEnabled()) {
        // Once a stored line has been deleted (ifDel is 1), the save runs without asking, so that
        // the rest of the bill is brought into line with the deletion.
        if (ifDel == 1
            || AskYesNo(u"修改状态如更改了单据信息请点【保存】按钮保存信息，点【是】按钮执行保存。"_s, u"系统询问"_s)) {
            strGrid->closeCellEditor();
            bool saved = false;
            Guarded([&] { saved = runSave(); });
            // A bill that did not save stays on the screen unless the clerk gives the changes up.
            if (!saved && !AskYesNoDefaultNo(u"单据没有保存成功，是否放弃修改并关闭窗口？"_s, u"系统询问"_s))
                return false;
        }
    } else if (FOpt == TBillOpType::otAdd && btnSave->isEnabled() && lines->hasLines()
               && !AskYesNoDefaultNo(u"输入的内容尚未保存，是否放弃并关闭窗口？"_s, u"系统询问"_s)) {
        // A new bill is asked about only when it has lines; a typed header alone is dropped
        // without a question.
        return false;
    }
    return true;
}

void TfrmBaseBillForm::closeEvent(QCloseEvent *e)
{
    // mayClose() shows message boxes and may save, and another close can arrive meanwhile. The
    // flag keeps that inner close from starting the questions a second time.
    if (!m_closing) {
        m_closing = true;
        const bool ok = mayClose();
        m_closing = false;
        if (!ok) {
            e->ignore();
            return;
        }
    }
    SaveFormInfo();
    TfrmBase::closeEvent(e);
}

void TfrmBaseBillForm::keyPressEvent(QKeyEvent *e)
{
    // Escape takes the route through close(), so closeEvent() can ask about unsaved work and keep
    // the layout. Escape with a modifier is left to the base class.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    TfrmBase::keyPressEvent(e);
}

void TfrmBaseBillForm::resizeEvent(QResizeEvent *e)
{
    TfrmBase::resizeEvent(e);
    placeButtons();
}

// ---- the line grid ------------------------------------------------------------------------

void TfrmBaseBillForm::strGridClick(int editedRow, int editedCol)
{
    // The common end of every change to the lines: recalculate, then show the totals. The edited
    // cell is passed on when its own value should drive the row; otherwise the whole table is
    // calculated in the usual direction.
    Guarded([&] {
        lines->recalc(editedRow, editedCol);
        showTotals();
    });
}

void TfrmBaseBillForm::onEnter(int row, int col)
{
    // The grid reports Enter on a locked bill too. Without this test, Enter in the last row of a
    // saved bill would go on to the save step.
    if (FOpt == TBillOpType::otView || strGrid->editTriggers() == QAbstractItemView::NoEditTriggers)
        return;
    using C = BillLinesModel::Column;
    switch (col) {
    // An empty code cell ignores Enter and the cursor stays. With text, typedSearch() decides
    // where the cursor goes next.
    case C::Code:
        if (!lines->text(row, C::Code).trimmed().isEmpty())
            typedSearch(row);
        return;
    // Enter walks from quantity to price, Jk, JkPrice and the note, then to the code cell of the
    // next row.
    case C::Qty:
        strGrid->openCell(row, C::Price);
        return;
    case C::Price:
        strGrid->openCell(row, C::Jk);
        return;
    case C::Jk:
        strGrid->openCell(row, C::JkPrice);
        return;
    case C::JkPrice:
        strGrid->openCell(row, C::Note);
        return;
    case C::Note:
        // The row is recalculated before it is left. With 10 rows, Enter in the note of row 8
        // opens row 9, while in row 9 the test 10 < 10 fails and the bill is saved.
        strGridClick();
        if (row + 1 < lines->rowCount())
            strGrid->openCell(row + 1, C::Code);
        else
            btnSaveClick();
        return;
    default:
        return;
    }
}

void TfrmBaseBillForm::onCellSelected(int row, int col)
{
    (void)row;
    (void)col;
    placeButtons();
}

void TfrmBaseBillForm::placeOn(QPushButton *button, int row, int col)
{
    const QRect cell = strGrid->visualRect(lines->index(row, col));
    // A hidden column or a cell scrolled out of view has no place for the button.
    if (!cell.isValid() || !strGrid->viewport()->rect().intersects(cell)) {
        button->hide();
        return;
    }
    // The button is a square that leaves 3 pixels above and below in a 30 pixel cell: max(16, 24)
    // is 24. A cell 20 high gives the minimum 16 and a margin of 2.
    const int side = std::max(16, cell.height() - 6);
    button->setFixedSize(side, side);
    button->move(cell.right() - side - 2, cell.top() + (cell.height() - side) / 2);
    button->show();
    // Cell editors are children of the same viewport and may have opened later, so the button is
    // brought in front of them.
    button->raise();
}

void TfrmBaseBillForm::placeButtons()
{
    // Both are hidden first, so at most one is visible, the one for the current cell. In view
    // mode, on a locked bill or without a current cell, neither comes back.
    btnSelectSP->hide();
    btnSelectPrice->hide();
    if (FOpt == TBillOpType::otView || !btnSelectSP->isEnabled())
        return;
    const QModelIndex at = strGrid->currentIndex();
    if (!at.isValid())
        return;
    if (at.column() == BillLinesModel::Code || at.column() == BillLinesModel::Name)
        placeOn(btnSelectSP, at.row(), at.column());
    else if (at.column() == BillLinesModel::Price)
        placeOn(btnSelectPrice, at.row(), at.column());
}

void TfrmBaseBillForm::btnSelectSPClick()
{
    if (FOpt == TBillOpType::otView || !requireWarehouse())
        return;
    // What the clerk was typing in the code cell goes to the picker's search box.
    QString typed;
    const QModelIndex at = strGrid->currentIndex();
    if (QLineEdit *cell = strGrid->cellEditor(); cell && at.isValid() && at.column() == BillLinesModel::Code)
        typed = cell->text().trimmed();
    // The text has to be read before this, since closing ends the editor that holds it.
    strGrid->closeCellEditor();
    // With no current cell the row is -1, which is turned into the first row.
    const int row = std::max(0, strGrid->currentIndex().row());
    Guarded([&] {
        if (pickProducts(row, typed)) {
            strGridClick();
            strGrid->openCell(std::max(0, strGrid->currentIndex().row()), BillLinesModel::Qty);
        }
    }, u"选择商品失败："_s);
}

bool TfrmBaseBillForm::pickProducts(int row, const QString &typed)
{
    // Returns true once the clerk has confirmed the picker, whether or not a row was filled. The
    // picker lives in the inner block, so it is gone before the data set is closed.
    bool chosen = false;
    {
        TfrmSelectSp picker(this);
        picker.FCKName = warehouse();   // the stock figure of the warehouse the bill names
        picker.setKeyword(typed);
        picker.ShowSpInfo(billType());
        if (picker.FIsSelect) {
            // Set before filling, because FillSpToGrid() puts a single chosen product into the
            // current row.
            strGrid->setCurrentIndex(lines->index(row, BillLinesModel::Code));
            FillSpToGrid(billType(), picker.gdGrid, warehouse());
            chosen = true;
        }
    }
    sps().close();
    return chosen;
}

void TfrmBaseBillForm::noteUnplaced(const QString &text)
{
    // Each message gets its time, so that the clerk can match it to a scan made a moment ago.
    unplaced << QTime::currentTime().toString(u"HH:mm:ss "_s) + text;
    // The newest first; all of them in the hint.
    QStringList shown = unplaced.mid(std::max<qsizetype>(0, unplaced.size() - 2));
    // With messages a, b and c, the last two are b and c, and reversing shows c before b. The hint
    // keeps all of them, oldest first.
    std::reverse(shown.begin(), shown.end());
    lbScanMsg->setText(shown.join(u"；"_s));
    lbScanMsg->setToolTip(unplaced.join(u'\n'));
}

void TfrmBaseBillForm::typedSearch(int row)
{
    if (!requireWarehouse())
        return;
    // Three results are possible: one product fills the row at once, a disabled one is reported
    // and the cell reopened, and anything else goes to the picker with the typed text as its
    // keyword.
    const QString key = lines->text(row, BillLinesModel::Code).trimmed();
    Guarded([&] {
        // An exact code or barcode is the product at once; the picker is for the rest.
        const BillQueries::ProductMatch m = BillQueries::FindProduct(key, false);
        if (m.kind == BillQueries::ProductMatch::Kind::One) {
            fillRowWith(row, m.codes, false);
            // fillRowWith() leaves the data set open; the picker route closes it in
            // pickProducts().
            sps().close();
            strGridClick();
            strGrid->openCell(row, BillLinesModel::Qty);
            return;
        }
        if (m.kind == BillQueries::ProductMatch::Kind::Disabled) {
            noteUnplaced(u"商品【%1 %2】该商品已停用。"_s.arg(m.codes.value(0), m.names.value(0)));
            strGrid->openCell(row, BillLinesModel::Code);
            return;
        }
        if (pickProducts(row, key)) {
            strGridClick();
            strGrid->openCell(std::max(0, strGrid->currentIndex().row()), BillLinesModel::Qty);
        } else {
            // No product was chosen, so the clerk returns to the code to correct it.
            strGrid->openCell(row, BillLinesModel::Code);
        }
    }, u"查找商品失败："_s);
}

namespace {
// A product row of the picker's data set.
BillSession::Catalogued catalogued(Dataset &sp)
{
    // Reads the data set's current record, so the caller must have positioned it. The values below
    // are matched to the members of Catalogued by position, and their order must not change.
    auto s = [&](const char *f) { return sp.fieldByName(QLatin1StringView(f)).asString().trimmed(); };
    return {s("SpCode"), s("SpName"), s("SpKg"), s("SpDw"), s("SPSN"), s("SpPinPai"), s("SPCOLOR"), s("SpNote"),
            sp.fieldByName(u"SpInprice"_s).asMoney(), sp.fieldByName(u"SpOutprice"_s).asMoney()};
}
} // namespace

void TfrmBaseBillForm::FillSpToGrid(const QString &AstrBillType, DataGrid *gdGrid, const QString &ckName)
{
    if (ckName.trimmed().isEmpty() || !gdGrid)
        return;
    // Bills of other types take nothing from the picker, and the grid stays as it is.
    if (AstrBillType != u"RK"_s && AstrBillType != u"CK"_s)
        return;
    const QList<int> chosen = gdGrid->checkedRows();
    if (chosen.isEmpty())
        return;
    Dataset &sp = sps();
    // Taken once before the loop, so filling rows cannot shift the target.
    const int current = std::max(0, strGrid->currentIndex().row());
    for (const int row : chosen) {
        // A single product replaces the current row, while several go to free rows one after
        // another and overwrite nothing chosen before. With five ticked and three rows free, three
        // are placed, the fourth brings the warning and the rest are dropped.
        const int target = chosen.size() == 1 ? current : lines->firstFreeRow(true);
        if (target < 0) {
            ShowWarning(u"当前表格不足填充您所选择的商品，部份选择的商品行被载断，请在下一张单中录入。"_s, u"系统警告"_s);
            break;
        }
        // Grid rows count from 0 and record numbers from 1, so ticked row 4 is record 5.
        sp.setRecNo(row + 1);
        lines->fillRow(target, m_session->lineOf(catalogued(sp), ckName, false));
    }
}

void TfrmBaseBillForm::fillRowWith(int row, const QStringList &codes, bool scanned)
{
    Dataset &sp = sps();
    sp.close();
    // The select part of the present SQL is kept and only its condition is replaced, so the fields
    // that catalogued() reads remain available.
    sp.setSql(SqlBeforeWhere(sp.sql()) + u" WHERE "_s + ProductSearch::inCondition(codes) + u" ORDER BY SPCODE"_s);
    sp.open();
    // If no product matches, the row keeps its content. With several matches only the first by
    // SPCODE is used.
    if (sp.isEmpty())
        return;
    lines->fillRow(row, m_session->lineOf(catalogued(sp), warehouse(), scanned));
}

void TfrmBaseBillForm::FillSpToGrid_SN(const QString &AstrSpSN, const QString &AstrBillType, const QString &ckName)
{
    // Places one scanned barcode. An unknown or disabled product is reported and ends the scan; a
    // product already on the bill is added to its row, and a new one takes a free row.
    const QString sn = AstrSpSN.trimmed();
    if (sn.isEmpty())
        return;
    (void)AstrBillType;
    (void)ckName;
    const BillQueries::ProductMatch m = BillQueries::FindProduct(sn, true);
    using K = BillQueries::ProductMatch::Kind;
    // A scan that cannot be placed is said on the message line; the next scans go on landing.
    if (m.kind == K::None) {
        noteUnplaced(u"条码【%1】：系统找不到该商品条码，请确认商品资料中是否已录入该条码。"_s.arg(sn));
        return;
    }
    if (m.kind == K::Disabled) {
        noteUnplaced(u"条码【%1】：商品【%2 %3】该商品已停用。"_s.arg(sn, m.codes.value(0), m.names.value(0)));
        return;
    }
    QString code = m.codes.value(0);
    if (m.kind == K::Many) {
        // Several products share the barcode: the clerk says which.
        Dataset &sp = sps();
        // The data set is narrowed to the products sharing the barcode before the picker opens on
        // it.
        sp.close();
        sp.setSql(SqlBeforeWhere(sp.sql()) + u" WHERE "_s + ProductSearch::inCondition(m.codes) + u" ORDER BY SPCODE"_s);
        sp.open();
        TfrmSelectSp picker(this);
        picker.bIsSnScan = true;
        picker.FCKName = warehouse();
        picker.ShowSpInfo(billType());
        if (!picker.FIsSelect)
            return;
        // The product ticked (the first, when several are), else the one the cursor is on.
        const QList<int> ticked = picker.gdGrid->checkedRows();
        if (!ticked.isEmpty())
            sp.setRecNo(ticked.first() + 1);
        // Read while the picker is still open and after any repositioning, since the data set's
        // current record is what identifies the choice.
        code = sp.fieldByName(u"SpCode"_s).asString().trimmed();
    }
    // Scanning the same product again goes to the row it already has, so three scans of one item
    // take one row and not three.
    if (const int row = lines->rowOfCode(code); row >= 0) {
        lines->addOne(row);
        strGrid->scrollTo(lines->index(row, BillLinesModel::Code));
        return;
    }
    const int target = lines->firstFreeRow(false);
    if (target < 0) {
        // Every line row is taken: nothing is written over a line already entered.
        noteUnplaced(u"条码【%1】：当前表格不足填充您所选择的商品，部份选择的商品行被载断，请在下一张单中录入。"_s.arg(sn));
        return;
    }
    fillRowWith(target, {code}, true);
    strGrid->scrollTo(lines->index(target, BillLinesModel::Code));
}

void TfrmBaseBillForm::edtSNKeyEnter()
{
    // An empty box is ignored, so a stray Enter leaves no message.
    if (edtSN->text().trimmed().isEmpty())
        return;
    if (warehouse().isEmpty()) {
        // Said on the message line: a box or an open list would take the next scans' keys.
        noteUnplaced(u"条码【%1】：请选择仓库。"_s.arg(edtSN->text().trimmed()));
        // With the text selected, the next scan replaces it and is not appended to it.
        edtSN->selectAll();
        return;
    }
    // Closed before the lines change, so that no editor stays open over a row the scan may fill.
    strGrid->closeCellEditor();
    Guarded([this] { FillSpToGrid_SN(edtSN->text(), billType(), warehouse()); }, u"扫描条码失败："_s);
    // Guarded on its own, so the data set is closed even when the scan above failed.
    Guarded([] { sps().close(); });
    strGridClick();
    edtSN->selectAll();
    // The focus returns here, also after a picker, so that scans can follow one another without
    // the mouse.
    edtSN->setFocus();
}

bool TfrmBaseBillForm::eventFilter(QObject *obj, QEvent *e)
{
    if (obj == edtSN && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            edtSNKeyEnter();
            // Reporting the event as handled stops Enter here; passed on, it could trigger a
            // default button of the window.
            return true;
        }
    }
    return TfrmBase::eventFilter(obj, e);
}

void TfrmBaseBillForm::mmDelClick()
{
    if (!mmDel->isEnabled())
        return;
    // Only a line really deleted makes closing save without asking (the stored bill changed
    // already); a "否" here must not.
    if (!AskYesNo(u"是否要删除选中的信息行？删除后不能恢复。"_s, u"系统询问"_s))
        return;
    // Without a current cell the row is -1 and there is nothing to delete.
    const int row = strGrid->currentIndex().row();
    if (row < 0)
        return;
    strGrid->closeCellEditor();
    // The table name, bill code and line number are passed for the method's signature; the
    // implementation below ignores them and deletes the grid's current row.
    DeleteDetailInfo(u"BUSBILL_2"_s, edtCode->text().trimmed(), lines->text(row, BillLinesModel::Sh).toInt());
    strGridClick();
}

void TfrmBaseBillForm::DeleteDetailInfo(const QString &, const QString &, int)
{
    bool storedChanged = false;
    // Set only when the deletion succeeded and changed the stored bill. Removing a line that was
    // not stored yet leaves ifDel alone, and mayClose() goes on asking as usual.
    if (said(m_session->deleteLine(strGrid->currentIndex().row(), &storedChanged)) && storedChanged)
        ifDel = 1;
}

void TfrmBaseBillForm::mmCleanClick()
{
    if (!mmClean->isEnabled())
        return;
    if (!AskYesNo(u"确定要清除表格中的数据吗？"_s, u"系统询问"_s))
        return;
    strGrid->closeCellEditor();
    // Empties the model only; nothing stored is touched here, and the menu item is enabled just
    // for a bill being added.
    lines->clear();
    strGridClick();
}

void TfrmBaseBillForm::N2Click() { QApplication::clipboard()->setText(lines->copyText()); }

void TfrmBaseBillForm::N3Click()
{
    TfrmstrGridColSet dlg(this);
    // The dialog works on the grid itself, and the columns as they then stand are what
    // SaveFormInfo() writes when the window closes.
    dlg.ShowME(strGrid);
}
