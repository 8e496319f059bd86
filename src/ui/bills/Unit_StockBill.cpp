/*
 * Builds and runs the window in which one stock bill is entered, edited or viewed; stock-in and
 * stock-out share the code and differ in the Kind values their constructors pass. The session
 * holds the bill: showHeader copies its header into the widgets, gather copies the widgets back,
 * and showTotals recomputes the sums under the line grid. AddRecord, EditRecord and ViewRecord
 * each call their prepare method first, which loads and shows the bill, and then run the window
 * modally. Pickers write their choice into the boxes, and the customer picker also sets the
 * customer code in the session header. Captions follow the column titles of the list grids
 * registered per bill type, so setListGrids has to run before a bill is shown for that to take
 * effect.
 */
#include "ui/bills/Unit_StockBill.h"

#include "core/base/Common.h"
#include "core/base/Prompter.h"
#include "core/bills/BillDefaults.h"
#include "core/bills/BillLinesModel.h"
#include "core/bills/BillOps.h"
#include "core/bills/BillQueries.h"
#include "core/bills/StockPosting.h"
#include "core/sql/Dataset.h"
#include "core/sql/SqlError.h"
#include "core/store/AppState.h"
#include "core/store/UnitDm.h"
#include "ui/bills/BillGrid.h"
#include "ui/pickers/Unit_KgPinPaiColor.h"
#include "ui/pickers/Unit_QueryPrice.h"
#include "ui/pickers/Unit_SelectDBill.h"
#include "ui/pickers/Unit_SelectEmp.h"
#include "ui/widgets/DataGrid.h"
#include "ui/widgets/Guard.h"
#include "ui/widgets/Inputs.h"
#include "ui/widgets/Named.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Keyed by bill type and shared by all bill windows. The QPointers turn null when a grid is
// destroyed, so a closed list leaves no dangling pointer here.
QHash<QString, std::pair<QPointer<DataGrid>, QPointer<DataGrid>>> &listGrids()
{
    static QHash<QString, std::pair<QPointer<DataGrid>, QPointer<DataGrid>>> grids;
    return grids;
}

QLabel *label(QWidget *parent, const char *name, const QString &text)
{
    auto *l = Named(new QLabel(text, parent), name);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// A read-only box takes focus by click only: Tab passes over it, yet its figure can still be
// selected and copied with the mouse.
QLineEdit *totalBox(QWidget *parent, const char *name, bool readOnly)
{
    QLineEdit *e = NamedEdit(parent, name);
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    e->setReadOnly(readOnly);
    e->setMaximumWidth(150);
    e->setMaxLength(30);
    e->setMinimumWidth(90);
    if (readOnly)
        e->setFocusPolicy(Qt::ClickFocus);
    return e;
}

// Indexed by model column, so the order must match the columns of BillLinesModel.
// ApplyListCaptions starts from this list and replaces single titles.
const QStringList kLineTitles{u"序号"_s, u"商品编码"_s, u"商品名称"_s, u"规格型号"_s, u"单位"_s,
                              u"条形码"_s, u"品牌"_s, u"颜色"_s, u"单价"_s, u"数量"_s,
                              u"折扣"_s, u"折后价"_s, u"金额"_s, u"备注"_s, u""_s};
} // namespace

// The session gets its own small Kind, while m_kind keeps the full set for captions, pickers and
// printing. The title, the employee widgets, the note and the panels come from the base class and
// are only filled and laid out here; InitGrid comes last.
TfrmStockBill::TfrmStockBill(const Kind &kind, QWidget *parent)
    : TfrmBaseBillForm(BillSession::Kind{kind.billType, kind.typeMissing, kind.stockQuestion}, parent)
    , m_kind(kind)
{
    setObjectName(QLatin1StringView(kind.objectName));
    lbTitle->setText(kind.title);
    lbEmp->setText(kind.empCaption);
    N4->setText(kind.n4Caption);
    N4->setVisible(true);

    Label1 = label(Panel2, "Label1", u"对方单位"_s);
    edtCustom = NamedEdit(Panel2, "edtCustom");
    edtCustom->setReadOnly(true);
    // The box is read-only, so its text changes only through the picker or showHeader. The event
    // filter installed below turns Enter into opening that picker.
    edtCustom->setProperty("vnOwnEnter", true);
    edtCustom->installEventFilter(this);
    btnCustom = NamedButton(Panel2, "btnCustom", u"..."_s);
    lbAddr = label(Panel2, "lbAddr", u"联系地址"_s);
    edtAddr = NamedEdit(Panel2, "edtAddr");
    lbPhone = label(Panel2, "lbPhone", u"联系电话"_s);
    edtPhone = NamedEdit(Panel2, "edtPhone");
    lbMan = label(Panel2, "lbMan", u"联  系  人"_s);
    edtMan = NamedEdit(Panel2, "edtMan");
    Label4 = label(Panel2, "Label4", kind.typeCaption);
    edtShType = NamedEdit(Panel2, "edtShType");
    edtShType->setReadOnly(true);
    btnShType = NamedButton(Panel2, "btnShType", u"..."_s);
    Label3 = label(Panel2, "Label3", u"结算方式"_s);
    edtMoneyType = NamedEdit(Panel2, "edtMoneyType");
    btnMoneyType = NamedButton(Panel2, "btnMoneyType", u"..."_s);
    Label6 = label(Panel2, "Label6", kind.stockCaption);
    cbbStock = Named(new QComboBox(Panel2), "cbbStock");
    cbbStock->setEditable(false);
    cbbStock->setMinimumContentsLength(10);
    lbDBillCode = label(Panel2, "lbDBillCode", u"订单号码"_s);
    edtDBillCode = NamedEdit(Panel2, "edtDBillCode");
    lbFPCode = label(Panel2, "lbFPCode", u"发票号码"_s);
    edtFPCode = NamedEdit(Panel2, "edtFPCode");
    lbEmp->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lbNote->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (QLineEdit *e : {edtAddr, edtPhone, edtMan, edtMoneyType, edtDBillCode, edtFPCode})
        e->setMaxLength(1000);

    // Eight columns: labels stand in the even ones and fields in the odd ones, which is why only
    // 1, 3, 5 and 7 stretch. The customer and the address span columns 1 to 3, the note 1 to 7.
    auto *g = new QGridLayout(Panel2);
    g->setContentsMargins(0, 0, 0, 0);
    g->setHorizontalSpacing(6);
    g->setVerticalSpacing(4);
    g->addWidget(Label1, 0, 0);
    g->addWidget(PickerField(Panel2, edtCustom, btnCustom), 0, 1, 1, 3);
    g->addWidget(lbMan, 0, 4);
    g->addWidget(edtMan, 0, 5);
    g->addWidget(lbPhone, 0, 6);
    g->addWidget(edtPhone, 0, 7);
    g->addWidget(lbAddr, 1, 0);
    g->addWidget(edtAddr, 1, 1, 1, 3);
    g->addWidget(Label6, 1, 4);
    g->addWidget(cbbStock, 1, 5);
    g->addWidget(lbEmp, 1, 6);
    g->addWidget(PickerField(Panel2, edtEmp, btnEmp), 1, 7);
    g->addWidget(Label4, 2, 0);
    g->addWidget(PickerField(Panel2, edtShType, btnShType), 2, 1);
    g->addWidget(Label3, 2, 2);
    g->addWidget(PickerField(Panel2, edtMoneyType, btnMoneyType), 2, 3);
    g->addWidget(lbDBillCode, 2, 4);
    g->addWidget(edtDBillCode, 2, 5);
    g->addWidget(lbFPCode, 2, 6);
    g->addWidget(edtFPCode, 2, 7);
    g->addWidget(lbNote, 3, 0);
    g->addWidget(edtNote, 3, 1, 1, 7);
    for (int c : {1, 3, 5, 7})
        g->setColumnStretch(c, 1);

    lbSumQty = label(Panel3, "lbSumQty", u"合计数量"_s);
    edtSumQty = totalBox(Panel3, "edtSumQty", true);
    lbSumMoney = label(Panel3, "lbSumMoney", u"合计金额"_s);
    edtSumMoney = totalBox(Panel3, "edtSumMoney", true);
    lbYhMoney = label(Panel3, "lbYhMoney", u"优惠金额"_s);
    edtYhMoney = totalBox(Panel3, "edtYhMoney", false);
    lbYsMoney = label(Panel3, "lbYsMoney", kind.ysCaption);
    edtYsMoney = totalBox(Panel3, "edtYsMoney", true);
    lbGetedMoney = label(Panel3, "lbGetedMoney", kind.getedCaption);
    edtGetedMoney = totalBox(Panel3, "edtGetedMoney", false);
    auto *t = new QHBoxLayout(Panel3);
    t->setContentsMargins(0, 0, 0, 0);
    t->addStretch();
    for (auto [l, e] : {std::pair{lbSumQty, edtSumQty}, {lbSumMoney, edtSumMoney}, {lbYhMoney, edtYhMoney},
                        {lbYsMoney, edtYsMoney}, {lbGetedMoney, edtGetedMoney}}) {
        t->addWidget(l);
        t->addWidget(e);
        t->addSpacing(8);
    }
    lbJK = label(Panel5, "lbJK", u"一键打折"_s);
    edtJK = totalBox(Panel5, "edtJK", false);
    edtJK->setMaximumWidth(80);
    lbJKHint = Named(new QLabel(u"（如：0.8即整单商品打8折）"_s, Panel5), "lbJKHint");
    auto *b = new QHBoxLayout(Panel5);
    b->setContentsMargins(0, 0, 0, 0);
    b->addWidget(lbSN);
    b->addWidget(edtSN);
    b->addSpacing(20);
    b->addWidget(lbJK);
    b->addWidget(edtJK);
    b->addWidget(lbJKHint);
    b->addSpacing(20);
    b->addWidget(lbScanMsg, 1);
    // These are the amount boxes a user can type in; eventFilter keeps non-numeric keys out of
    // them.
    for (QLineEdit *e : {edtYhMoney, edtGetedMoney, edtJK})
        e->installEventFilter(this);

    cbbStock->installEventFilter(this);
    // activated is emitted for a user's choice only. setCurrentIndex in showHeader and in the
    // arrow key handling therefore does not reach cbbChang.
    connect(cbbStock, &QComboBox::activated, this, [this] { cbbChang(cbbStock); });
    connect(btnCustom, &QPushButton::clicked, this, &TfrmStockBill::chooseCustom);
    connect(btnShType, &QPushButton::clicked, this, [this] { chooseType(edtShType, m_kind.typeKind); });
    connect(btnMoneyType, &QPushButton::clicked, this, [this] { chooseType(edtMoneyType, 7); });
    // textEdited is not emitted by setText, so filling the box from the session does not start a
    // recalculation; typing in it does.
    connect(edtYhMoney, &QLineEdit::textEdited, this, [this] { Guarded([this] { showTotals(); }); });
    // The one-key discount applies when a number was typed, not on every key.
    connect(edtJK, &QLineEdit::textEdited, this, [this](const QString &text) {
        // Empty or unparsable text gives no value and leaves the lines as they are, so clearing
        // the box does not undo a discount already applied.
        const std::optional<Money> jk = text.trimmed().isEmpty() ? std::nullopt : Money::tryParse(text.trimmed());
        if (!jk)
            return;
        // The cell editor is closed before the discount rewrites the lines, so that no
        // half-finished edit stays open over a changed row.
        strGrid->closeCellEditor();
        Guarded([&] {
            lines->applyDiscount(*jk);
            showTotals();
        });
    });
    connect(N4, &QAction::triggered, this, &TfrmStockBill::N4Click);
    auto *unit = new QShortcut(QKeySequence(Qt::Key_F6), this);
    // The shortcut works wherever the focus is in the window, so it has to test the mode itself.
    connect(unit, &QShortcut::activated, this, [this] {
        if (FOpt != TBillOpType::otView && edtCustom->isEnabled())
            chooseCustom();
    });
    edtCustom->setToolTip(u"回车或 F6 选择对方单位"_s);

    // Tab runs through the header in reading order, then the lines, the totals and the scan box.
    setTabOrder(dDate, edtMyCode);
    setTabOrder(edtMyCode, edtCustom);
    setTabOrder(edtCustom, edtMan);
    setTabOrder(edtMan, edtPhone);
    setTabOrder(edtPhone, edtAddr);
    setTabOrder(edtAddr, cbbStock);
    setTabOrder(cbbStock, edtEmp);
    setTabOrder(edtEmp, edtShType);
    setTabOrder(edtShType, edtMoneyType);
    setTabOrder(edtMoneyType, edtDBillCode);
    setTabOrder(edtDBillCode, edtFPCode);
    setTabOrder(edtFPCode, edtNote);
    setTabOrder(edtNote, strGrid);
    setTabOrder(strGrid, edtYhMoney);
    setTabOrder(edtYhMoney, edtGetedMoney);
    setTabOrder(edtGetedMoney, edtSN);
    setTabOrder(edtSN, edtJK);

    InitGrid();
}

// Sets titles and widths once, from the constructor. ApplyListCaptions may change the titles
// later, but the widths stay as computed here.
void TfrmStockBill::InitGrid()
{
    lines->setHeaderTexts(kLineTitles);
    // The column is hidden, not absent: lines taken over from another bill still carry their
    // SpInPrice value.
    strGrid->setColumnHidden(BillLinesModel::InPrice, true);
    const int widths[] = {40, 90, 150, 80, 44, 100, 56, 50, 72, 60, 50, 72, 84, 100};
    // Never narrower than the column's title ("计量单位" did not fit its 44).
    const QFontMetrics fm(strGrid->horizontalHeader()->font());
    // widths needs an entry for each column before InPrice. The larger of the preset and the title
    // plus 24 pixels wins: a title 40 pixels wide asks for 64, so the unit column grows from 44 to
    // 64, while the name column keeps its 150.
    for (int c = 0; c < BillLinesModel::InPrice; ++c)
        strGrid->setColumnWidth(c, std::max(widths[c], fm.horizontalAdvance(kLineTitles.value(c)) + 24));
    // A 13-digit barcode shows whole.
    strGrid->setColumnWidth(BillLinesModel::Sn, std::max(strGrid->columnWidth(BillLinesModel::Sn),
                                                         QFontMetrics(strGrid->font()).horizontalAdvance(u"6900000000000"_s) + 16));
}

// A second call for the same bill type replaces the earlier pair. The grids are not owned here.
void TfrmStockBill::setListGrids(const QString &billType, DataGrid *main, DataGrid *lineGrid)
{
    listGrids()[billType] = {main, lineGrid};
}

// Walks the columns of the registered list grids and takes over their titles wherever a field name
// matches, ignoring case. Fields without a matching column keep the caption they had, and a list
// that is gone or has no open data changes nothing.
void TfrmStockBill::ApplyListCaptions()
{
    // Captions are cosmetic, so an exception on the way is swallowed and the bill still opens,
    // with whatever captions were set up to then.
    try {
        const auto grids = listGrids().value(m_kind.billType);
        if (DataGrid *main = grids.first; main && main->dataOpen()) {
            const std::pair<const char *, QWidget *> fields[] = {
                {"billcode", lbCode},        {"mybillcode", lbMyCode}, {"ddate", Label2},     {"cusname", Label1},
                {"cusaddr", lbAddr},         {"cusman", lbMan},        {"cusphone", lbPhone}, {"BillMan", lbEmp},
                {"ShType", Label4},          {"MoneyType", Label3},    {"DBillCode", lbDBillCode},
                {"CKNAME", Label6},          {"FPCode", lbFPCode},     {"BillNote", lbNote},
                {"BillMoney", lbSumMoney},   {"BillQty", lbSumQty},    {"YHMoney", lbYhMoney},
                {"YSMoney", lbYsMoney}};
            // The cast below is unchecked, so each target in the table must be a QLabel.
            for (const auto &[field, target] : fields)
                for (int c = 0; c < main->columnCount(); ++c)
                    if (main->columnField(c).compare(QLatin1StringView(field), Qt::CaseInsensitive) == 0)
                        static_cast<QLabel *>(target)->setText(main->columnTitle(c));
        }
        if (DataGrid *lineGrid = grids.second; lineGrid && lineGrid->dataOpen()) {
            // The order is that of the model columns after the row number, hence i + 1 below:
            // SpCode at index 0 sets title 1, and SpNote at index 12 sets title 13. A field added
            // here needs the loop bound of 13 raised too.
            static const char *const fields[] = {"SpCode", "SpName", "Spkg",   "SPDW",    "SPSN",    "SpPinpai", "SpColor",
                                                 "SpPrice", "SpQty", "JK",     "JKPrice", "SpMoney", "SpNote"};
            QStringList titles = kLineTitles;
            for (int i = 0; i < 13; ++i)
                for (int c = 0; c < lineGrid->columnCount(); ++c)
                    if (lineGrid->columnField(c).compare(QLatin1StringView(fields[i]), Qt::CaseInsensitive) == 0)
                        titles[i + 1] = lineGrid->columnTitle(c);
            lines->setHeaderTexts(titles);
        }
    } catch (...) {
    }
}

void TfrmStockBill::showEvent(QShowEvent *e)
{
    TfrmBaseBillForm::showEvent(e);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored; only a show made by the program rereads the captions.
    if (!e->spontaneous())
        ApplyListCaptions();
}

// Covers the widgets this class adds to the header and totals. Disabling edtCustom also blocks the
// picker, since both chooseCustom and the F6 shortcut test it.
void TfrmStockBill::setHeaderEnabled(bool on)
{
    for (QWidget *w : std::initializer_list<QWidget *>{edtCustom, btnCustom, edtAddr, edtPhone, edtMan, edtShType, btnShType,
                                                       edtMoneyType, btnMoneyType, cbbStock, edtDBillCode, edtFPCode,
                                                       edtYhMoney, edtGetedMoney, edtJK})
        w->setEnabled(on);
}

// Returning true consumes the event. Whatever is not consumed goes on to the base filter at the
// end, so the cases that only refill the warehouse list still let the box open normally.
bool TfrmStockBill::eventFilter(QObject *obj, QEvent *e)
{
    if (e->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(e);
        const bool enter = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
        if (obj == edtCustom && enter) {
            chooseCustom();
            return true;
        }
        // Keys without text, such as the arrows, pass, and so do Ctrl combinations, so copy and
        // paste keep working. Pasted text is not checked here.
        if ((obj == edtYhMoney || obj == edtGetedMoney || obj == edtJK) && !ke->text().isEmpty()
            && !(ke->modifiers() & Qt::ControlModifier) && !BillGrid::numericKeyAllowed(ke->text()))
            return true;
    }
    if (obj == cbbStock && e->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(e);
        const int key = ke->key();
        const bool alt = ke->modifiers() & Qt::AltModifier;
        if (key == Qt::Key_F4 || (key == Qt::Key_Down && alt)) {
            // The warehouses are read afresh whenever the list drops down.
            FillCkInfo(cbbStock);
        } else if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Home || key == Qt::Key_End
                   || key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
            // Stepping through the closed box goes over the warehouses only, never onto
            // "==新增仓库==" (which opens the new-warehouse window when chosen from the list).
            if (cbbStock->count() <= 1)
                FillCkInfo(cbbStock);
            const int last = cbbStock->count() - 1;
            if (last >= 1) {
                int at = cbbStock->currentIndex();
                if (key == Qt::Key_Home || key == Qt::Key_PageUp)
                    at = 1;
                else if (key == Qt::Key_End || key == Qt::Key_PageDown)
                    at = last;
                else
                    at = std::clamp(at + (key == Qt::Key_Down ? 1 : -1), 1, last);
                cbbStock->setCurrentIndex(at);
            }
            // The key is consumed even when there is no warehouse to step to; otherwise the combo
            // box would move the selection itself.
            return true;
        }
    }
    // The refill happens on the press, before the box handles it and drops its list down.
    if (obj == cbbStock && e->type() == QEvent::MouseButtonPress)
        FillCkInfo(cbbStock);
    // The wheel and typed letters would choose items of the closed box, "==新增仓库==" too.
    if (obj == cbbStock && e->type() == QEvent::Wheel)
        return true;
    if (obj == cbbStock && e->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(e);
        // Space counts as printable and is stopped as well. Enter, Tab and Escape carry control
        // characters or no text and go through.
        if (!ke->text().isEmpty() && ke->text().at(0).isPrint())
            return true;
    }
    return TfrmBaseBillForm::eventFilter(obj, e);
}

// ---- opening ------------------------------------------------------------------------------

bool TfrmStockBill::NewBill()
{
    // The discount rate is not part of the bill header and showHeader does not touch it, so the
    // previous bill's rate would stay in the box. Clearing it by code does not emit textEdited, so
    // no discount is applied.
    edtJK->clear();
    return TfrmBaseBillForm::NewBill();
}

// The counterpart of gather: a header field added to one needs its line in the other, or it is
// lost on the way to or from the session.
void TfrmStockBill::showHeader()
{
    const BillSession::Header &h = session().header();
    // A bill without a valid date shows today's.
    dDate->setDate(h.date.isValid() ? h.date : QDate::currentDate());
    edtCode->setText(h.billCode);
    edtMyCode->setText(h.myBillCode);
    edtEmp->setText(h.billMan);
    edtCustom->setText(h.customer);
    edtAddr->setText(h.cusAddr);
    edtPhone->setText(h.cusPhone);
    edtMan->setText(h.cusMan);
    edtShType->setText(h.shType);
    edtMoneyType->setText(h.moneyType);
    edtDBillCode->setText(h.dBillCode);
    edtFPCode->setText(h.fpCode);
    edtNote->setText(h.billNote);
    edtYhMoney->setText(h.discount);
    edtGetedMoney->setText(h.paid);
    if (session().state() == BillSession::State::New) {
        // The warehouses in use; the last bill's, else the default one.
        FillCkInfo(cbbStock);
        // findText needs an exact match. A remembered warehouse that is no longer listed gives -1
        // and falls back to the default; if that is missing too, the box stays unselected and
        // gather reads an empty name.
        int at = h.ckName.isEmpty() ? -1 : cbbStock->findText(h.ckName);
        if (at < 0 && !session().defaultWarehouse().isEmpty())
            at = cbbStock->findText(session().defaultWarehouse());
        cbbStock->setCurrentIndex(at);
    } else {
        // An opened bill shows its stored warehouse name even if that warehouse is no longer in
        // use. Signals are blocked because clearing and adding an item change the current index.
        const QSignalBlocker quiet(cbbStock);
        cbbStock->clear();
        cbbStock->addItem(h.ckName);
        cbbStock->setCurrentIndex(0);
    }
}

// Puts the session's texts for the two amounts back into their boxes, without starting showTotals,
// which listens to typing only.
void TfrmStockBill::showChecked()
{
    edtYhMoney->setText(session().header().discount);
    edtGetedMoney->setText(session().header().paid);
}

// Copies the widgets into the session header. Only the bill code and the warehouse name are
// trimmed; amounts stay as typed text. The customer code is not read here, because chooseCustom
// has already stored it in the header.
void TfrmStockBill::gather()
{
    BillSession::Header &h = session().header();
    h.billCode = edtCode->text().trimmed();
    h.date = dDate->date();
    h.myBillCode = edtMyCode->text();
    h.billMan = edtEmp->text();
    h.customer = edtCustom->text();
    h.cusAddr = edtAddr->text();
    h.cusPhone = edtPhone->text();
    h.cusMan = edtMan->text();
    h.ckName = cbbStock->currentText().trimmed();
    h.dBillCode = edtDBillCode->text();
    h.fpCode = edtFPCode->text();
    h.moneyType = edtMoneyType->text();
    h.shType = edtShType->text();
    h.billNote = edtNote->text();
    h.discount = edtYhMoney->text();
    h.paid = edtGetedMoney->text();
}

// Leads the user to the field a check complained about. Fields not handled here go to the base
// class.
void TfrmStockBill::focusProblem(const BillSession::Problem &problem)
{
    using F = BillSession::Field;
    switch (problem.field) {
    case F::Customer:
        chooseCustom();
        break;
    case F::Warehouse:
        cbbStock->setFocus();
        // The list is filled before it is shown, because for an opened bill it may hold just the
        // one stored name.
        FillCkInfo(cbbStock);
        cbbStock->showPopup();
        break;
    case F::Type:
        edtShType->setFocus();
        break;
    case F::Discount:
    case F::Paid: {
        QLineEdit *box = problem.field == F::Discount ? edtYhMoney : edtGetedMoney;
        box->setFocus();
        box->selectAll();
        break;
    }
    default:
        TfrmBaseBillForm::focusProblem(problem);
    }
}

// The base AddRecord runs before NewBill. The result tells whether a new bill could be started; if
// not, saving is disabled, but AddRecord still shows the window.
bool TfrmStockBill::prepareAdd()
{
    TfrmBaseBillForm::AddRecord();
    setWindowTitle(m_kind.addCaption);
    const bool ok = NewBill();
    allow(btnSave, ok);
    return ok;
}

// Shared by editing and viewing; FOpt decides how the session opens the bill, so the base
// EditRecord or ViewRecord must have run first. The result decides whether the window is shown at
// all.
bool TfrmStockBill::loadBill(const QString &code)
{
    const BillSession::Outcome opened =
        FOpt == TBillOpType::otEdit ? session().openToEdit(code) : session().openToView(code);
    // Without a bill code nothing was loaded, so the window is left as it was and only the outcome
    // is reported. If a bill was loaded despite a failed outcome, it is still filled in before the
    // message.
    if (!opened.ok && session().opened().billCode.isEmpty())
        return said(opened);
    showHeader();
    showTotals();
    // The stored totals, as saved (the lines give the same unless the bill was written elsewhere).
    const BillData &b = session().opened();
    // This must follow showTotals, which writes the same three boxes from the lines and would
    // overwrite the stored figures. The next edit that calls showTotals replaces them with
    // computed ones.
    edtSumMoney->setText(FormatFloat(G().MoneySet, b.billMoney));
    edtSumQty->setText(FormatFloat(G().CountSet, b.billQty));
    edtYsMoney->setText(FormatFloat(G().MoneySet, b.ysMoney));
    imgYes->setVisible(b.isSh);
    imgNo->setVisible(!b.isSh);
    return said(opened);
}

bool TfrmStockBill::prepareEdit(const QString &ABillCode)
{
    TfrmBaseBillForm::EditRecord(ABillCode);
    setWindowTitle(m_kind.editCaption);
    return loadBill(ABillCode);
}

bool TfrmStockBill::prepareView(const QString &ABillCode)
{
    TfrmBaseBillForm::ViewRecord(ABillCode);
    setWindowTitle(m_kind.viewCaption);
    return loadBill(ABillCode);
}

void TfrmStockBill::AddRecord()
{
    prepareAdd();
    exec();
}

void TfrmStockBill::EditRecord(const QString &ABillCode)
{
    if (prepareEdit(ABillCode))
        exec();
}

void TfrmStockBill::ViewRecord(const QString &ABillCode)
{
    if (prepareView(ABillCode))
        exec();
}

// ---- totals -------------------------------------------------------------------------------

void TfrmStockBill::showTotals()
{
    // The typed discount goes into the header first, so that the amount due is worked out from
    // what the box shows now and not from the last gather.
    session().header().discount = edtYhMoney->text();
    edtSumQty->setText(FormatFloat(G().CountSet, session().totalQty()));
    edtSumMoney->setText(FormatFloat(G().MoneySet, session().totalMoney()));
    // No value means the amount cannot be represented; the box then shows a text instead of a
    // number.
    const std::optional<Money> due = session().amountDue();
    edtYsMoney->setText(due ? FormatFloat(G().MoneySet, *due) : u"数值过大"_s);
}

// ---- checks, saving, approving, printing --------------------------------------------------

void TfrmStockBill::PrintBill()
{
    // The code is looked up in BUSBILL first, so a number that is merely displayed on an unsaved
    // new bill, or one whose bill was deleted meanwhile, is refused. Database errors end in the
    // message below.
    const QString code = edtCode->text().trimmed();
    try {
        if (code.isEmpty() || !Tdm::instance()->HaveValue(u"BUSBILL"_s, u"BillCode"_s, code)) {
            ShowError(u"单据不存在，原因：没保存或已被删除。"_s, u"错误提示"_s);
            return;
        }
        if (printHook)
            printHook(m_kind.billType, code, this);
        else
            ShowInfo(u"本版本还不能打印单据。"_s, u"友情提示"_s);
    } catch (const std::exception &e) {
        ShowError(u"打印出错，错误信息："_s + ErrorText(e), u"错误提示"_s);
    }
}

// ---- pickers ------------------------------------------------------------------------------

void TfrmStockBill::chooseCustom()
{
    if (!edtCustom->isEnabled())
        return;
    TfrmSelectCustom picker(this);
    picker.exec();
    if (!picker.FIsSelect)
        return;
    session().header().customerCode = picker.chosen(u"CusCode"_s);
    // The box holds code and name joined by a bracket, as in "K01)Name". recentPrices cuts the
    // code off again at the first bracket, so the two must keep the same format.
    edtCustom->setText(picker.chosen(u"CusCode"_s) + u')' + picker.chosen(u"CusName"_s));
    edtAddr->setText(picker.chosen(u"CusAddr"_s));
    edtPhone->setText(picker.chosen(u"CusPhone"_s));
    edtMan->setText(picker.chosen(u"CusMan"_s));
}

// kind selects the group the dialog lists: 7 for the settlement box, m_kind.typeKind for the bill
// type. An empty result keeps the present text.
void TfrmStockBill::chooseType(QLineEdit *box, int kind)
{
    TfrmGroup g(this);
    g.ShowME(kind);
    if (!g.FClassName.isEmpty())
        box->setText(g.FClassName);
}

// Shows what this product was priced at for this customer in the current month and puts a chosen
// price into the line. It needs a customer and a line with a product code, since both go into the
// query.
void TfrmStockBill::recentPrices()
{
    // The row is fixed before the dialog opens, so the price goes to the line the query was made
    // for.
    const int row = strGrid->currentIndex().row();
    if (edtCustom->text().trimmed().isEmpty()) {
        ShowInfo(u"请选择对方单位。"_s, u"友情提示"_s);
        return;
    }
    if (row < 0 || lines->text(row, BillLinesModel::Code).trimmed().isEmpty()) {
        ShowInfo(u"请选择该行的商品信息。"_s, u"友情提示"_s);
        return;
    }
    const QString spCode = lines->text(row, BillLinesModel::Code).trimmed();
    const QString cusCode = edtCustom->text().section(u')', 0, 0);
    // This dataset belongs to the shared data module, so it is closed at the end on both the
    // normal and the error path, after the dialog that displays it is gone.
    Dataset &q = *Tdm::instance()->fdQueryPrice;
    try {
        TfrmQueryPrice dlg(this);
        const QDate today = QDate::currentDate();
        // The range runs from the first to the last day of the current month; in a 30-day month
        // that is 1 to 30.
        BillQueries::OpenRecentPrices(q, m_kind.billType, spCode, cusCode, QDate(today.year(), today.month(), 1),
                                      QDate(today.year(), today.month(), today.daysInMonth()));
        // The field is looked up in the opened result, so the format is set after the query.
        q.fieldByName(u"SPPRICE"_s).setDisplayFormat(G().PriceSet);
        dlg.billType = m_kind.billType;
        dlg.productCode = spCode;
        dlg.cusCode = cusCode;
        dlg.exec();
        if (!dlg.FstrPrice.isEmpty()) {
            strGrid->closeCellEditor();
            lines->setData(lines->index(row, BillLinesModel::Price), dlg.FstrPrice);
            strGridClick();
        }
    } catch (const std::exception &e) {
        ShowInfo(u"查询近期价格失败："_s + ErrorText(e), u"友情提示"_s);
    }
    q.close();
}

// Fills a new bill from the checked lines of a bill of the opposite type: stock-in reads "CK"
// bills, stock-out "RK" bills. The lines are collected first and handed over in one call, so an
// error while reading leaves the present lines untouched.
void TfrmStockBill::N4Click()
{
    if (!N4->isEnabled() || FOpt != TBillOpType::otAdd)
        return;
    if (lines->hasLines() && !AskYesNo(u"表格中已有商品信息，选择单据后将清除这些信息，是否继续？"_s, u"系统询问"_s))
        return;
    TfrmSelectDBill dlg(this);
    dlg.FstrBillType = m_kind.sourceBillType;
    dlg.exec();
    if (!dlg.FIsSelect)
        return;
    Guarded([&] {
        Dataset &d = *dlg.fdQuery2;
        QList<BillLineData> taken;
        for (const int row : dlg.DBGridDetail->checkedRows()) {
            // The grid holds kRows lines at most; checked rows beyond that are left out without a
            // message.
            if (taken.size() >= BillLinesModel::kRows)
                break;
            // Grid rows count from 0 and dataset records from 1, so checked row 0 is record 1.
            d.setRecNo(row + 1);
            auto s = [&](const char *f) { return d.fieldByName(QLatin1StringView(f)).asString().trimmed(); };
            auto m = [&](const char *f) { return d.fieldByName(QLatin1StringView(f)).asMoney(); };
            taken << BillLineData{int(taken.size()) + 1, s("SpCode"), s("SpName"), s("SpKG"), s("SPDW"), s("SpSn"),
                                  s("SpPinPai"), s("SpColor"), s("SpNote"), m("SpPrice"), m("SpQty"), m("JK"),
                                  m("JKPrice"), m("SpMoney"), m("SpInPrice")};
        }
        strGrid->closeCellEditor();
        session().takeLines(taken);
        showTotals();
    }, u"选择单据失败："_s);
}

// ---- the two bills ------------------------------------------------------------------------

TfrmCKJHBill::TfrmCKJHBill(QWidget *parent)
    : TfrmStockBill(Kind{"frmCKJHBill", u"RK"_s, u"商品入库单"_s, u"经手人"_s, u"入库类型"_s, u"收货仓库"_s,
                         u"应付金额"_s, u"付款金额"_s, u"从出库单中选择"_s, u"新建入库单"_s, u"编辑入库单"_s,
                         u"查看入库单"_s, 10, u"请选择入库类型"_s, u"CK"_s, u"mmCKJH"_s, false},
                    parent)
{
}

// Mirrors the stock-in bill with group 11 and "RK" as the source of lines.
TfrmSXCHBill::TfrmSXCHBill(QWidget *parent)
    : TfrmStockBill(Kind{"frmSXCHBill", u"CK"_s, u"商品出库单"_s, u"经  手  人"_s, u"出库类型"_s, u"发货仓库"_s,
                         u"应收金额"_s, u"收款金额"_s, u"从入库单中选择"_s, u"新建出库单"_s, u"编辑出库单"_s,
                         u"查看出库单"_s, 11, u"请选择出库类型"_s, u"RK"_s, u"mmSXCH"_s, true},
                    parent)
{
}
