/*
 * Shows the incoming or outgoing stock bills found by a search, with the lines of the current bill
 * in a second grid, and runs the commands on them. SearchRecord remembers the search and its
 * settlement filter, and openListed runs that pair again for live updates, so panel edits not yet
 * searched do not leak in. Add, edit, view, approve and unapprove hand the work to an editor
 * window or the bill operations, then refreshBill re-reads one row and shifts the footers by its
 * difference. Bulk settlement touches many rows and searches again through relist. The two
 * subclasses supply the texts, the bill type and the editor.
 */
#include "ui/bills/Unit_BillList.h"
#include "ui/widgets/LiveRefresh.h"

#include "core/base/Common.h"
#include "core/base/Prompter.h"
#include "core/bills/BillLinesModel.h"
#include "core/bills/BillOps.h"
#include "core/bills/BillQueries.h"
#include "core/bills/StockPosting.h"
#include "core/sql/Dataset.h"
#include "core/sql/SqlError.h"
#include "core/store/AppState.h"
#include "core/store/UnitDm.h"
#include "ui/bills/Unit_StockBill.h"
#include "ui/widgets/DataGrid.h"
#include "ui/widgets/Guard.h"
#include "ui/widgets/ListParts.h"
#include "ui/widgets/Named.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

// The kind fixes what differs between the two lists: data set, column titles, object names and
// whether the lines grid sums. Everything else here is shared, so a change reaches both lists.
TfrmBillList::TfrmBillList(const Kind &kind, QWidget *parent)
    : TfrmBaseDataLeftManager(parent)
    , m_kind(kind)
    , m_changedElsewhere(u"该单据已被其他电脑修改或删除，列表已刷新，请核对后再操作。"_s)
{
    setObjectName(QLatin1StringView(kind.objectName));
    // Bills saved, approved or deleted anywhere show at once, where the clerk was.
    live = new LiveFollower(this, {LiveEvents::Family::Bills}, [this] {
        // An event can arrive before the first search has opened the data set; then there is
        // nothing to reload.
        Dataset *d = DBGridMain->dataset();
        if (!d || !d->isActive())
            return;
        // The reload goes through openListed and not Search, so it repeats the remembered search
        // even if the clerk has meanwhile changed the dates or the key in the panel. BILLCODE is
        // the key by which the place is found again.
        Guarded([this] { ReloadKeepingPlace(DBGridMain, {u"BILLCODE"_s}, [this] { openListed(); }); },
                u"刷新单据列表失败："_s);
    });
    setWindowTitle(kind.caption);
    // The data set belongs to the data module, not to this window. Type RK takes fdCKJH and any
    // other type takes fdSXCH1, so a third kind would share the outgoing list's data set unless
    // this choice is extended.
    Dataset *list = kind.billType == u"RK"_s ? Tdm::instance()->fdCKJH : Tdm::instance()->fdSXCH1;
    DBGridMain->setDataset(list);
    DBGridMain->addColumns({{"BILLCODE", "单据编号"}, {"DDATE", "业务日期"}, {"BILLMAN", "经手人"},
                            {"CUSCODE", "单位编码"}, {"CUSNAME", "单位名称"}, {"CUSADDR", "联系地址"},
                            {"CUSPHONE", "联系电话"}, {"CUSMAN", "联系人"}, {"DBILLCODE", "订单号"},
                            {"BILLMONEY", "单据金额"}, {"BILLQTY", "单据数量"}, {"YHMONEY", "优惠金额"}},
                           100);
    // Columns whose title depends on the kind are added singly between the fixed groups, which
    // keeps the column order the same in both lists. YSMONEY, for instance, is titled 应付金额 for
    // incoming bills and 应收金额 for outgoing ones.
    DBGridMain->addColumn(u"YSMONEY"_s, kind.ysTitle);
    DBGridMain->addColumn(u"GETEDMONEY"_s, kind.getedTitle);
    DBGridMain->addColumns({{"BILLNOTE", "摘要说明"}, {"ISSH", "审核状态"}, {"ISPRINT", "打印状态"},
                            {"OPERMAN", "操作员"}, {"INPUTDATE", "录入时间"}, {"LASTDATE", "最后修改时间"}},
                           100);
    DBGridMain->addColumn(u"FPCODE"_s, kind.fpTitle);
    DBGridMain->addColumns({{"SHMAN", "审核人"}, {"MONEYTYPE", "结算方式"}}, 100);
    DBGridMain->addColumn(u"SHTYPE"_s, kind.typeTitle);
    DBGridMain->addColumn(u"ISOVER"_s, u"结算状态"_s);
    DBGridMain->addColumn(u"MYBILLCODE"_s, u"自定义单号"_s);
    DBGridMain->addColumn(u"CKNAME"_s, kind.stockTitle);
    DBGridMain->addColumn(u"NOGET"_s, kind.nogetTitle);
    // The footers are set by looking up each column by its field, so this loop has to come after
    // the columns are added; NOGET is the last of them.
    for (const char *f : {"BILLMONEY", "BILLQTY", "YHMONEY", "YSMONEY", "GETEDMONEY", "NOGET"})
        DBGridMain->setFooterKind(DBGridMain->displayColumnOfField(QLatin1StringView(f)), GridColumns::FooterKind::Sum);
    DBGridMain->setFooterVisible(true);

    if (kind.billType == u"RK"_s)
        DBGridDetail->addColumns({{"SH", "序号"}, {"SPCODE", "商品编码"}, {"SPNAME", "商品名称"}, {"SPKG", "规格型号"},
                                  {"SPDW", "计量单位"}, {"SPSN", "条形码"}, {"SPPINPAI", "品牌名称"}, {"SPCOLOR", "颜色"},
                                  {"SPQTY", "数量"}, {"SPPRICE", "单价"}, {"JK", "折扣"}, {"JKPRICE", "折后价"},
                                  {"SPMONEY", "金额"}, {"SPNOTE", "备注说明"}},
                                 90);
    else
        DBGridDetail->addColumns({{"SH", "序号"}, {"SPCODE", "商品编码"}, {"SPNAME", "商品名称"}, {"SPKG", "规格型号"},
                                  {"SPDW", "计量单位"}, {"SPPINPAI", "品牌名称"}, {"SPCOLOR", "颜色"}, {"SPSN", "条形码"},
                                  {"SPQTY", "数量"}, {"SPPRICE", "单价"}, {"JK", "折扣"}, {"JKPRICE", "折后价"},
                                  {"SPMONEY", "金额"}, {"SPNOTE", "备注说明"}},
                                 90);
    if (kind.detailSums) {
        // Column 0 is SH, the line number, added first in both layouts. Putting another column in
        // front of it would hide the wrong one here.
        DBGridDetail->setColumnVisible(0, false);
        for (const char *f : {"SPQTY", "SPMONEY"})
            DBGridDetail->setFooterKind(DBGridDetail->displayColumnOfField(QLatin1StringView(f)),
                                        GridColumns::FooterKind::Sum);
        DBGridDetail->setFooterVisible(true);
    }

    // Settled or not: approved bills only.
    btnOvered = Named(new QRadioButton(u"已结算单据"_s, btnAll->parentWidget()), "btnOvered");
    btnNoOver = Named(new QRadioButton(u"未结算单据"_s, btnAll->parentWidget()), "btnNoOver");
    for (QRadioButton *r : {btnOvered, btnNoOver}) {
        rgState->addButton(r);
        m_stateBox->addWidget(r);
        // Both buttons search with the same approved state; which of them is checked is not part
        // of that argument. SearchRecord gets the difference from settlement(), which reads the
        // buttons themselves.
        connect(r, &QRadioButton::clicked, this, [this] { stateClicked(TBillState::bsComfir); });
    }
    // Each insert goes directly before N18, so the calls build the menu from top to bottom:
    // separator, settle, unsettle, separator, N18.
    PopupMenu->insertSeparator(N18);
    // Index 0 names the item in the popup menu and index 1 its twin in the More menu. The two
    // kinds use the same names the other way round (N19 then N11 for incoming, N11 then N19 for
    // outgoing), so the names have to come from the kind.
    mmSettle = Named(new QAction(u"批量结算表格中的单据"_s, this), kind.settleItems[0]);
    mmUnsettle = Named(new QAction(u"批量反结算表格的单据"_s, this), kind.unsettleItems[0]);
    PopupMenu->insertAction(N18, mmSettle);
    PopupMenu->insertAction(N18, mmUnsettle);
    PopupMenu->insertSeparator(N18);
    MoreMenu->addSeparator();
    mmSettle2 = AddMenuItem(MoreMenu, kind.settleItems[1], u"批量结算表格中的单据"_s);
    mmUnsettle2 = AddMenuItem(MoreMenu, kind.unsettleItems[1], u"批量反结算表格的单据"_s);
    for (QAction *a : {mmSettle, mmSettle2})
        connect(a, &QAction::triggered, this, [this] { settleListed(true); });
    for (QAction *a : {mmUnsettle, mmUnsettle2})
        connect(a, &QAction::triggered, this, [this] { settleListed(false); });

    connect(DBGridMain, &QAbstractItemView::clicked, this, [this] { DBGridMainCellClick(); });
    // Moving with the keyboard emits no click, and clicking the row that is already current
    // changes no row, so both signals are needed. This one is tied to the selection model the grid
    // has now; a model set later would need connecting again.
    connect(DBGridMain->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { DBGridMainCellClick(); });
    TfrmStockBill::setListGrids(kind.billType, DBGridMain, DBGridDetail);
}

TfrmBillList::~TfrmBillList() = default;

void TfrmBillList::FormShow()
{
    TfrmBaseDataLeftManager::FormShow();
    if (Tdm *dm = Tdm::instance()) {
        dm->GetFieldInfo(DBGridMain, Tdm::FieldInfoFilter(u"BUSBILL"_s, m_kind.flag));
        dm->GetFieldInfo(DBGridDetail, Tdm::FieldInfoFilter(u"ZLSPINFO"_s));
    }
    // The two bulk-settlement items are one right: either denied denies both.
    for (auto [a, b] : {std::pair{mmSettle, mmSettle2}, std::pair{mmUnsettle, mmUnsettle2}})
        if (!a->isEnabled() || !b->isEnabled()) {
            // Disabling both twins keeps a command denied in one menu from staying reachable in
            // the other.
            a->setEnabled(false);
            b->setEnabled(false);
        }
    Search();
    // SearchRecord leaves the fit out while the window is not visible, so the first listing is
    // fitted here, once the search has had a chance to bring rows.
    fitOnce();
}

void TfrmBillList::fitOnce()
{
    // Without a layout of the user's own the columns fit what they show: the first rows found
    // (an empty month fits only the titles, so the fit waits for rows).
    Dataset *d = DBGridMain->dataset();
    // m_fitted allows one fit per window: later searches keep the widths, including those the
    // clerk has dragged since.
    if (m_ownLayout || m_fitted || !d || !d->isActive() || d->isEmpty())
        return;
    AutoFitGridColumns(DBGridMain);
    m_fitted = true;
}

void TfrmBillList::FillComboBoxField()
{
    // The box is filled in the order of m_fields, so a position in the box is also the position of
    // its field in m_fields, provided the box was empty before.
    m_fields = BillList::SearchFields(m_kind.billType);
    for (const TFieldObj &f : std::as_const(m_fields))
        cbbField->addItem(f.FChName);
}

void TfrmBillList::SearchRecord(const QString &ABeginDate, const QString &AEndDate, const QString &AFieldName,
                                const QString &AFieldValue, bool ALike, TBillState ABs)
{
    TSearchObj s{ABeginDate, AEndDate, AFieldName, AFieldValue, ALike, ABs};
    // The search and the settlement filter must both be stored before openListed, which takes no
    // arguments and reads just these two members. Totals and single-row refreshes use them later
    // too, so rows and footers keep describing the same search.
    m_listed = s;
    const BillList::Settlement settlement = this->settlement();
    m_listedSettlement = settlement;
    openListed();
    if (isVisible())
        fitOnce();
}

// The search last run, opened again (also when other workstations changed bills).
void TfrmBillList::openListed()
{
    // The data set is dereferenced unchecked: callers rely on the constructor having given the
    // grid one.
    Dataset &list = *DBGridMain->dataset();
    BillList::Open(list, m_kind.billType, m_listed, m_listedSettlement);
    for (const char *f : {"BillMoney", "GetedMoney", "YhMoney", "YsMoney", "NOGET"})
        list.fieldByName(QLatin1StringView(f)).setDisplayFormat(G().MoneySet);
    list.fieldByName(u"BillQty"_s).setDisplayFormat(G().CountSet);
    // The text before the semicolon stands for true and the one after it for false, so swapping
    // them would show approved bills as unapproved.
    list.fieldByName(u"ISSH"_s).setDisplayFormat(u"已审核;未审核"_s);
    list.fieldByName(u"ISOVER"_s).setDisplayFormat(u"已结算;未结算"_s);
    list.fieldByName(u"ISPRINT"_s).setDisplayFormat(u"已打印;未打印"_s);
    // The sums cover every bill found, also those not loaded yet.
    DBGridMain->setFooterTotals(BillList::Totals(m_kind.billType, m_listed, m_listedSettlement));
    // Opening the list again can leave another bill current, so the lines grid has to be reloaded
    // to match.
    DBGridMainCellClick();
}

BillList::Settlement TfrmBillList::settlement() const
{
    // With neither button checked, the settlement does not narrow the search, which is what the
    // other state choices need.
    return btnOvered->isChecked()   ? BillList::Settlement::Settled
           : btnNoOver->isChecked() ? BillList::Settlement::Unsettled
                                    : BillList::Settlement::Any;
}

// Sums the whole remembered search in the database. DelRecord uses it; refreshBill avoids the cost
// by adjusting the totals already shown.
void TfrmBillList::refreshTotals()
{
    Guarded([this] { DBGridMain->setFooterTotals(BillList::Totals(m_kind.billType, m_listed, m_listedSettlement)); },
            u"读取合计失败："_s);
}

void TfrmBillList::RefreshRecord()
{
    // The panel shows the search that runs: this month, every field, every state.
    const QDate today = QDate::currentDate();
    dt1->setDate(QDate(today.year(), today.month(), 1));
    dt2->setDate(QDate(today.year(), today.month(), today.daysInMonth()));
    cbbField->setCurrentIndex(-1);
    edtKey->clear();
    btnAll->setChecked(true);
    // The range runs from the first to the last day of the current month. On 2024-02-10 it is
    // 2024-02-01 to 2024-02-29, since daysInMonth accounts for leap years. It has to match the
    // dates just put in the panel.
    FSearchObj = TSearchObj{QDate(today.year(), today.month(), 1).toString(u"yyyy-MM-dd"_s),
                            QDate(today.year(), today.month(), today.daysInMonth()).toString(u"yyyy-MM-dd"_s),
                            {}, {}, false, TBillState::bsAll};
    Search();
}

QString TfrmBillList::currentCode() const
{
    Dataset *d = DBGridMain->dataset();
    // Gives an empty text when the list is closed or has no rows, which the commands check before
    // they act. The code is trimmed, as settleListed does with the codes it collects.
    return d && d->isActive() && !d->isEmpty() ? d->fieldByName(u"BILLCODE"_s).asString().trimmed() : QString();
}

bool TfrmBillList::hasCurrent() const
{
    Dataset *d = DBGridMain->dataset();
    return d && d->isActive() && !d->isEmpty();
}

// Also false when there is no current bill, so the commands test hasCurrent first; otherwise an
// empty list would be taken for an unapproved bill.
bool TfrmBillList::currentApproved() const { return hasCurrent() && DBGridMain->dataset()->fieldByName(u"ISSH"_s).asBoolean(); }

QString TfrmBillList::currentVersion() const
{
    // The last-changed time of the row as it was listed serves as its version. Deleting, approving
    // and unapproving pass it along, so that a bill changed since then is answered with Changed
    // instead of being acted on.
    return hasCurrent() ? DBGridMain->dataset()->fieldByName(u"LASTDATE"_s).asString() : QString();
}

void TfrmBillList::DBGridMainCellClick()
{
    Guarded([this] {
        Dataset *d = DBGridMain->dataset();
        if (!d || !d->isActive())
            return;
        BillQueries::OpenBillLines(*fdQuery, currentCode());
        fdQuery->fieldByName(u"SpQty"_s).setDisplayFormat(G().CountSet);
        // The discount with its digits, as the editor shows it.
        fdQuery->fieldByName(u"JK"_s).setDisplayFormat(QString::fromUtf16(kDiscountFormat));
        for (const char *f : {"SpPrice", "JKPrice"})
            fdQuery->fieldByName(QLatin1StringView(f)).setDisplayFormat(G().PriceSet);
        fdQuery->fieldByName(u"SpMoney"_s).setDisplayFormat(G().MoneySet);
        AutoFitGridColumns(DBGridDetail);
    }, QString());
}

// Runs the whole search again and returns to the given bill. If the bill no longer matches the
// search, the locate fails and the current row stays where the search left it.
void TfrmBillList::relist(const QString &code)
{
    Search();
    Dataset *d = DBGridMain->dataset();
    // Keeps the current column so the grid does not jump sideways. Without a current cell the
    // column is -1, and column 0 is used.
    if (!code.isEmpty() && d && d->isActive() && d->locate(u"BILLCODE"_s, code))
        DBGridMain->setCurrentIndex(DBGridMain->model()->index(d->currentRow(), DBGridMain->currentIndex().column() < 0
                                                                                     ? 0
                                                                                     : DBGridMain->currentIndex().column()));
    DBGridMainCellClick();
}

// Brings one bill up to date without a new search: it is re-read under the remembered search, then
// placed in the list if it still matches or dropped if not. When the list is not open there is no
// row to patch, so it falls back to relist.
void TfrmBillList::refreshBill(const QString &code)
{
    Dataset *d = DBGridMain->dataset();
    if (code.isEmpty() || !d || !d->isActive()) {
        if (!code.isEmpty())
            relist(code);
        return;
    }
    Guarded([&] {
        const std::optional<QVariantMap> row = BillList::ListedRow(m_kind.billType, m_listed, m_listedSettlement, code);
        // The footers move by the difference the bill made (summing the whole search again
        // is what a year's list cannot afford after every bill).
        QHash<QString, Money> totals = DBGridMain->footerTotals();
        // The old amounts come off before the new ones are added: with a footer of 1000, a bill
        // going from 100 to 130 gives 1000 - 100 + 130 = 1030. This has to happen before
        // placeRecord or dropRecord, because the old amounts are read from the loaded record those
        // calls change.
        if (const std::optional<QVariantMap> before = d->loadedRecord(u"BILLCODE"_s, code))
            for (const auto &[f, v] : BillList::RowSums(*before).asKeyValueRange())
                totals[f] -= v;
        if (row)
            for (const auto &[f, v] : BillList::RowSums(*row).asKeyValueRange())
                totals[f] += v;
        DBGridMain->setFooterTotals(totals);
        if (row) {
            const int at = d->placeRecord(*row, u"BILLCODE"_s);
            if (at >= 0)
                DBGridMain->setCurrentIndex(DBGridMain->model()->index(
                    at, DBGridMain->currentIndex().column() < 0 ? 0 : DBGridMain->currentIndex().column()));
        } else {
            d->dropRecord(u"BILLCODE"_s, code);
        }
    }, u"读取单据失败："_s);
    // Stands outside the guarded part, so the lines grid is reloaded even when reading the bill
    // failed.
    DBGridMainCellClick();
}

void TfrmBillList::AddRecord()
{
    try {
        std::unique_ptr<TfrmStockBill> ed(makeEditor());
        ed->AddRecord();
        // One editor window can save several bills in a row. Their codes are copied because the
        // next statement destroys the window that holds them.
        const QStringList saved = ed->savedBills;
        ed.reset();
        for (const QString &code : saved)
            refreshBill(code);
    } catch (const std::exception &e) {
        ShowError(u"打开窗体失败。"_s + ErrorText(e), u"错误提示"_s);
    }
}

void TfrmBillList::EditRecord()
{
    if (!hasCurrent()) {
        ShowWarning(u"当前没有记录。"_s, u"系统警告"_s);
        return;
    }
    if (currentApproved()) {
        ShowWarning(u"已审核的单据不能修改，请点击去审后再修改。"_s, u"系统警告"_s);
        return;
    }
    const QString code = currentCode();
    if (code.isEmpty()) {
        ShowWarning(u"请选择一张单据后点修改。"_s, u"系统警告"_s);
        return;
    }
    try {
        {
            // The inner block destroys the editor before the list is refreshed.
            std::unique_ptr<TfrmStockBill> ed(makeEditor());
            ed->EditRecord(code);
        }
        refreshBill(code);
    } catch (const std::exception &e) {
        ShowError(u"打开窗体失败。"_s + ErrorText(e), u"错误提示"_s);
    }
}

void TfrmBillList::ViewRecord()
{
    if (!hasCurrent()) {
        ShowWarning(u"当前没有记录。"_s, u"系统警告"_s);
        return;
    }
    const QString code = currentCode();
    if (code.isEmpty()) {
        ShowWarning(m_kind.noCodeToView, u"系统警告"_s);
        return;
    }
    try {
        std::unique_ptr<TfrmStockBill> ed(makeEditor());
        ed->ViewRecord(code);
    } catch (const std::exception &e) {
        ShowError(u"打开窗体失败。"_s + ErrorText(e), u"错误提示"_s);
    }
    // Outside the try block, so the row is re-read even if the window failed to open; the bill may
    // have changed since it was listed.
    refreshBill(code);
}

void TfrmBillList::DelRecord()
{
    if (!hasCurrent()) {
        ShowWarning(u"当前没有记录。"_s, u"系统警告"_s);
        return;
    }
    if (currentApproved()) {
        ShowWarning(u"单据已审核不能删除，请点击去审后再删除。"_s, u"系统警告"_s);
        return;
    }
    if (!AskYesNo(u"是否真的要删除当前选中的单据？"_s, u"系统询问"_s))
        return;
    const QString code = currentCode();
    const QString version = currentVersion();
    try {
        // Outcomes that break go on to refreshTotals, as the row was dropped without adjusting the
        // footers. Approved and Changed return early because refreshBill has already updated the
        // row, the footers and the lines.
        switch (BillOps::DeleteBill(code, &version)) {
        case BillOps::DeleteResult::Deleted:
            DBGridMain->dataset()->dropCurrent();
            break;
        case BillOps::DeleteResult::Approved:
            // Approved on another workstation since it was listed.
            ShowWarning(u"单据已审核不能删除，请点击去审后再删除。"_s, u"系统警告"_s);
            refreshBill(code);
            return;
        case BillOps::DeleteResult::Changed:
            ShowWarning(m_changedElsewhere, u"系统警告"_s);
            refreshBill(code);
            return;
        case BillOps::DeleteResult::Missing:
        case BillOps::DeleteResult::NoLine:
            ShowWarning(u"该单据已不存在，可能已被其他用户删除。"_s, u"系统警告"_s);
            DBGridMain->dataset()->dropCurrent();
            break;
        }
    } catch (const std::exception &e) {
        ShowError(u"单据删除失败。错误信息："_s + StockPosting::PlainErrorText(e), u"错误提示"_s);
    }
    // The sums under the grid are those of the bills still listed.
    refreshTotals();
    DBGridMainCellClick();
}

void TfrmBillList::PrintRecord()
{
    if (!hasCurrent()) {
        ShowWarning(u"没有数据可打印。"_s, u"系统警告"_s);
        return;
    }
    const QString code = currentCode();
    if (code.isEmpty())
        return;
    // The hook is an empty function until printing is provided, and calling an empty std::function
    // throws, hence the test.
    if (TfrmBaseBillForm::printHook) {
        TfrmBaseBillForm::printHook(m_kind.billType, code, this);
        // A completed print marked the bill printed: the listed row says so at once.
        Guarded([&] {
            SqlParams p;
            p.set(u"code"_s, code);
            // The hook returns nothing, so whether the bill was really printed is read back from
            // the table.
            const QVariant printed =
                SelectValue(Tdm::instance()->fdCon(), u"SELECT ISPRINT FROM BUSBILL WHERE BILLCODE = :code"_s, p);
            Dataset *d = DBGridMain->dataset();
            // The bill is located again because the current row may have moved while printing.
            // Patching ISPRINT alone is enough, since no footer depends on it.
            if (printed.isValid() && d && d->isActive() && d->locate(u"BILLCODE"_s, code))
                d->putRecord({{u"ISPRINT"_s, printed}}, false);
        });
    } else
        ShowInfo(u"本版本还不能打印单据。"_s, u"友情提示"_s);
}

void TfrmBillList::ConfirRecord() { postCurrent(true); }

void TfrmBillList::CancelRecord() { postCurrent(false); }

void TfrmBillList::postCurrent(bool approve)
{
    const QString already = approve ? u"单据已经处于审核状态，不需执行此操作。"_s : u"单据已经处于未审核状态，不需执行此操作。"_s;
    if (!hasCurrent()) {
        ShowInfo(m_kind.noBill, u"友情提示"_s);
        return;
    }
    // The wanted state equals the listed one: approving an approved bill (true == true) or
    // unapproving an unapproved one (false == false) stops here without touching the database.
    if (currentApproved() == approve) {
        ShowWarning(already, u"系统警告"_s);
        return;
    }
    const QString code = currentCode();
    try {
        const StockPosting::Result r = approve ? StockPosting::ApproveAsRead(code, G().UserName, currentVersion())
                                               : StockPosting::UnapproveAsRead(code, G().UserName, currentVersion());
        switch (r) {
        case StockPosting::Result::Done:
            ShowInfo(approve ? u"审核成功"_s : u"去审成功。"_s, u"友情提示"_s);
            break;
        // These answers mean the listed row was behind the stored bill. AlreadyApproved while
        // approving gives true == true, and NotApproved while unapproving gives false == false, so
        // both show the same text as the check above.
        case StockPosting::Result::AlreadyApproved:
        case StockPosting::Result::NotApproved:
            // The state the command wants already; the other state cannot come back from it.
            if ((r == StockPosting::Result::AlreadyApproved) == approve)
                ShowWarning(already, u"系统警告"_s);
            else
                ShowWarning(u"该单据已不存在，可能已被其他用户删除。"_s, u"系统警告"_s);
            break;
        case StockPosting::Result::Changed:
            ShowWarning(m_changedElsewhere, u"系统警告"_s);
            break;
        case StockPosting::Result::Missing:
            ShowWarning(u"该单据已不存在，可能已被其他用户删除。"_s, u"系统警告"_s);
            break;
        }
    } catch (const std::exception &e) {
        ShowError((approve ? u"单据审核失败。"_s : u"单据去审失败。"_s) + ErrorText(e), u"错误提示"_s);
    }
    // Runs after success, refusal and error alike: a refusal means the row shown is out of date,
    // and a success changes its state and may take it out of the search.
    refreshBill(code);
}

void TfrmBillList::settleListed(bool settle)
{
    Dataset *d = DBGridMain->dataset();
    if (!d || !d->isActive() || d->isEmpty()) {
        ShowWarning(u"当前表格没有单据信息。"_s, u"系统警告"_s);
        return;
    }
    const QString question = settle ? u"是否要执行批量结算？\n提示：只有审核了的单据才会列入批量结算中，\n"_s + m_kind.settleLast
                                    : u"是否要执行批量反结算？\n提示：只有审核了的单据才会列入批量反结算中，\n"_s
                                          + m_kind.unsettleLast;
    if (!AskYesNo(question, u"系统询问"_s))
        return;
    // Exactly the bills listed now, those not yet scrolled to as well.
    d->fetchAllRows();
    QStringList codes;
    const int f = d->fieldIndex(u"BILLCODE"_s);
    for (int r = 0; r < d->recordCount(); ++r)
        codes << d->cell(r, f).toString().trimmed();
    // Remembers the selected bill, because the new search at the end moves the current row.
    const QString keep = currentCode();
    try {
        // The result is how many bills were settled or reversed. Unapproved bills in the list are
        // skipped, so 0 is a normal answer and gets its own message instead of an error.
        if (BillList::Settle(codes, settle) > 0)
            ShowInfo(settle ? u"本次单据结算成功。"_s : u"本次单据反结算成功。"_s, u"友情提示"_s);
        else
            ShowInfo(settle ? u"表格中没有需要结算的已审核单据。"_s : u"表格中没有需要反结算的已审核单据。"_s,
                     u"友情提示"_s);
    } catch (const std::exception &e) {
        ShowWarning((settle ? u"结算失败："_s : u"反结算失败："_s) + StockPosting::PlainErrorText(e), u"系统警告"_s);
    }
    // Many rows may have changed, and under a settled or unsettled filter they may leave the list,
    // so a full search replaces row-by-row refreshing. It also runs after a failure.
    relist(keep);
}

// ---- the two lists ------------------------------------------------------------------------

TfrmCKJH::TfrmCKJH(QWidget *parent)
    : TfrmBillList(Kind{"frmCKJH", u"入库单据管理"_s, u"RK"_s, u"CKJH"_s, u"mmCKJH"_s, u"应付金额"_s, u"已付金额"_s,
                        u"发票号码"_s, u"入库类型"_s, u"收货仓库"_s, u"未付金额"_s, u"当前没有单据。"_s,
                        u"请选择一单后点查看。"_s,
                        u"没审核的单据将会跳过批量结算操作。结算后，已付款金额等于应付款金额"_s,
                        u"没审核的单据将会跳过批量反结算操作。反结算后，已付款金额等于 0"_s,
                        {"N19", "N11"}, {"N20", "N12"}, false},
                   parent)
{
}

TfrmCKJH::~TfrmCKJH() = default;

// The caller owns the editor and wraps it in a unique_ptr. The list is its parent as well, which
// does no harm: a QObject deleted first removes itself from its parent.
TfrmStockBill *TfrmCKJH::makeEditor() { return new TfrmCKJHBill(this); }

// The values fill Kind by position, and most are plain texts, so two swapped ones would still
// compile and just show in the wrong place. The closing true turns on the sums in the lines grid
// and hides its line-number column, unlike the incoming list.
TfrmSXCH::TfrmSXCH(QWidget *parent)
    : TfrmBillList(Kind{"frmSXCH", u"出库单据管理"_s, u"CK"_s, u"SXCH"_s, u"mmSXCH"_s, u"应收金额"_s, u"已收金额"_s,
                        u"发票编码"_s, u"出库类型"_s, u"发货仓库"_s, u"未收金额"_s, u"当前没有出库单据。"_s,
                        u"请选择一张出库单后点查看。"_s,
                        u"没审核的单据将会跳过批量结算操作。结算后，已收款金额等于应收款金额"_s,
                        u"没审核的单据将会跳过批量反结算操作。反结算后，已收款金额等于 0"_s,
                        {"N11", "N19"}, {"N12", "N20"}, true},
                   parent)
{
}

TfrmSXCH::~TfrmSXCH() = default;

TfrmStockBill *TfrmSXCH::makeEditor() { return new TfrmSXCHBill(this); }
