/*
 * Runs the product list window and the product editor. The list shows one shared dataset;
 * RefreshRecord rebuilds its SQL from a condition, the filter for stopped products and code order,
 * and liveReload rereads single products under that same SQL. Batch commands gather product codes
 * from the ticked rows or the whole table and write one column for them. The editor fills its
 * boxes from defaults or a record, CheckInput completes and tests them, and writeRow then turns
 * them into the row to post. The editor reaches the list through a static pointer that may be
 * null.
 */
#include "ui/masterdata/Unit_ZlSp.h"
#include <QSqlRecord>
#include <QSqlQuery>
#include "ui/widgets/Icons.h"
#include "ui/masterdata/Unit_ExcelImport.h"
#include "core/system/Commands.h"
#include "core/sql/SqlText.h"
#include "ui/widgets/Inputs.h"
#include "ui/widgets/Named.h"

#include "ui/widgets/ClassTree.h"
#include "core/masterdata/MasterDataOps.h"
#include "core/masterdata/MasterRecords.h"
#include "ui/pickers/Unit_ClassSelect.h"
#include "ui/pickers/Unit_KgPinPaiColor.h"
#include "core/base/Common.h"
#include "core/base/ImCode.h"
#include "core/base/Prompter.h"
#include "ui/widgets/DataGrid.h"
#include "core/base/IniFile.h"
#include "core/sql/SqlError.h"
#include "core/store/AppState.h"
#include "core/store/SysSettings.h"
#include "core/store/UnitDm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// One dataset object serves the grid here and the editor, which returns it from listDataset(). Its
// SQL, parameters and current row are therefore shared state: moving the row in one place moves it
// for the other.
Dataset &sps() { return *Tdm::instance()->fdSpInfo; }
const QString kEmpty = u"当前没有商品记录。"_s;
} // namespace

TfrmZlSp::TfrmZlSp(QWidget *parent)
    : TfrmBaseBaseInfoLeftManager(parent)
{
    setObjectName(u"frmZlSp"_s);
    setWindowTitle(u"商品资料管理"_s);
    DBGrid->setDataset(&sps());
    DBGrid->addColumns({{"SPCODE", "商品编码"},  {"SPNAME", "商品名称"},    {"SPPINPAI", "品牌名称"},
                       {"SPCOLOR", "商品颜色"}, {"SPKG", "规格型号"},      {"SPSN", "条形码"},
                       {"SPDW", "计量单位"},    {"SPNOTE", "备注说明"},    {"INPUTDATE", "录入时间"},
                       {"LASTDATE", "最后修改时间"}, {"OPERMAN", "操作员"}, {"SPSTATE", "状态"},
                       {"IMCODE", "拼音简码"},  {"SPLOW", "库存下限"},     {"SPHI", "库存上限"},
                       {"SPINPRICE", "预设入库价"}, {"SPOUTPRICE", "预设出库价"}});
    DBGrid->greyRowsWhereFalse(u"SPSTATE"_s);
    btnPrint->setText(u"导入"_s);
    btnPrint->setIcon(CommandIcon(u"btnImport"_s));
    btnPrintBarCode = new QPushButton(u"打印标签条码"_s, this);
    btnPrintBarCode->setObjectName(u"btnPrintBarCode"_s);
    CheckBox1 = new QCheckBox(u"批量选择"_s, this);
    CheckBox1->setObjectName(u"CheckBox1"_s);
    btnState = new QCheckBox(u"不显示已停用商品"_s, this);
    btnState->setObjectName(u"btnState"_s);
    RadioButton1 = new QRadioButton(u"全选"_s, this);
    RadioButton1->setObjectName(u"RadioButton1"_s);
    RadioButton2 = new QRadioButton(u"全清"_s, this);
    RadioButton2->setObjectName(u"RadioButton2"_s);
    // The two buttons act on ticks alone, so they stay hidden until multiSelectClick turns
    // multiple selection on.
    RadioButton1->hide();
    RadioButton2->hide();
    auto *row = static_cast<QHBoxLayout *>(Panel2->layout());
    // Inserting at count() - 1 puts a widget just before the last item of the row, so that item
    // stays last and the widgets keep the order of these calls. With 5 items, btnState goes to
    // index 4, the next box to 5, and the old last item ends at 9.
    row->insertWidget(row->count() - 1, btnState);
    row->insertWidget(row->count() - 1, CheckBox1);
    row->insertWidget(row->count() - 1, RadioButton1);
    row->insertWidget(row->count() - 1, RadioButton2);
    row->insertWidget(row->count() - 1, btnPrintBarCode);
    connect(btnPrintBarCode, &QPushButton::clicked, this, [] { Commands::Run(u"frmPrintBarCode"_s); });

    MoreMenu->addSeparator();
    N9 = MoreMenu->addAction(u"生成拼音简码"_s);
    N9->setObjectName(u"N9"_s);
    QMenu *batch = MoreMenu->addMenu(u"批量操作"_s);
    batch->menuAction()->setObjectName(u"N10"_s);
    auto item = [batch](const char *name, const QString &caption) {
        QAction *a = batch->addAction(caption);
        a->setObjectName(QLatin1StringView(name));
        return a;
    };
    N11 = item("N11", u"批量停用当前表格中的商品"_s);
    N15 = item("N15", u"批量启用当前表格中的商品"_s);
    N16 = item("N16", u"批量设置当前表格商品上限"_s);
    N17 = item("N17", u"批量设置当前表格商品下限"_s);
    N18 = item("N18", u"批量设置当前表格商品分类"_s);
    for (QAction *a : {N9, batch->menuAction(), N11, N15, N16, N17, N18})
        guardedByEdit(a);
    connect(N9, &QAction::triggered, this, &TfrmZlSp::makeIMCodes);
    connect(N11, &QAction::triggered, this, [this] { SetGoodsState(false); });
    connect(N15, &QAction::triggered, this, [this] { SetGoodsState(true); });
    connect(N16, &QAction::triggered, this, [this] { setLimit(true); });
    connect(N17, &QAction::triggered, this, [this] { setLimit(false); });
    connect(N18, &QAction::triggered, this, &TfrmZlSp::setClass);
    // The signal is clicked, not toggled: the setChecked call in FormShow does not emit it, so
    // restoring the saved state neither writes the INI file nor starts a refresh.
    connect(btnState, &QCheckBox::clicked, this, &TfrmZlSp::btnStateClick);
    connect(CheckBox1, &QCheckBox::clicked, this, &TfrmZlSp::multiSelectClick);
    connect(RadioButton1, &QRadioButton::clicked, this, [this] { DBGrid->setAllChecked(true); });
    connect(RadioButton2, &QRadioButton::clicked, this, [this] { DBGrid->setAllChecked(false); });

    addClassTree(u"ZlSpClass"_s, u"刷新商品类别"_s, u"N20"_s, u"CLASSID"_s);
    // Read after addClassTree, which sets up the tree that classTree() returns.
    tvClass = classTree();
}

void TfrmZlSp::FormShow()
{
    // RefreshRecord takes its filter from the box and not from G().SpState, so the box must hold
    // the saved value before the base class shows the form and may load the list.
    btnState->setChecked(G().SpState == 1);
    TfrmBaseBaseInfoLeftManager::FormShow();
}

void TfrmZlSp::FillSearchFields()
{
    addSearchFields({{"SpCode", "商品编码"}, {"SpName", "商品名称"}, {"SpKg", "规格型号"},
                     {"SpDW", "计量单位"},   {"SpPinPai", "品牌名称"}, {"SpColor", "颜色"},
                     {"SpSn", "条形码"},     {"SpNote", "备注说明"}, {"IMCode", "拼音简码"}});
}

// The containing search cannot use an index: the products are chosen from the in-memory copy
// and read by code, still under the column condition, so the list is what the engine would give.
void TfrmZlSp::SearchRecords(const QString &column, const QString &key, bool exact)
{
    const auto field = ProductSearch::fieldFromColumn(column);
    // The base search still answers in four cases: an empty key, a column ProductSearch has no
    // field for, a match that returns no value, and an SqlError on the way.
    if (!key.isEmpty() && field) {
        try {
            if (const auto codes = Tdm::instance()->productSearch().matchColumn(*field, key, exact,
                                                                                btnState->isChecked(), 50)) {
                // The condition reads WHERE, the code list, AND, the column condition, and
                // RefreshRecord may add the state filter behind it. SearchCondition receives the
                // dataset's own parameters, so a value bound there stays with the SQL and is still
                // present when liveReload takes the parameters over.
                RefreshRecord(u" WHERE "_s + ProductSearch::inCondition(*codes) + u" AND "_s
                              + ::SearchCondition(column, key, exact, sps().params()));
                return;
            }
        } catch (const SqlError &) {
            // The engine answers instead.
        }
    }
    TfrmBaseBaseInfoLeftManager::SearchRecords(column, key, exact);
}

void TfrmZlSp::PrintRecord()
{
    TfrmExcelToSp dlg(this);
    dlg.exec();
    // Runs however the import dialog was closed. The empty condition brings back the whole list,
    // less the stopped products if the box is ticked, and not the search that was showing before.
    RefreshRecord(QString());
}

void TfrmZlSp::RefreshRecord(const QString &AWhere)
{
    ProgressScope wait(u"正在获取数据...请稍后！"_s);
    Dataset &d = sps();
    // Changes from here on are what a live reload reads (started first: none is missed).
    try {
        LiveEvents::StartProductCursor(Tdm::instance()->fdCon(), m_changes);
    } catch (const SqlError &) {
        m_changes = {};   // a set without the change table: live reloads read everything
    }
    // A caller's condition must bring its own WHERE, because the filter is attached with AND;
    // WHERE 1=1 gives that AND something to follow when there is no condition. A top-level OR in
    // AWhere needs brackets, since AND binds tighter. An empty AWhere with the box ticked ends as
    // WHERE 1=1 AND SpState=true ORDER BY SPCODE ASC.
    QString where = AWhere.isEmpty() ? u" WHERE 1=1 "_s : AWhere;
    if (btnState->isChecked())
        where += u" AND SpState=true "_s;
    // Starts from the part of the current SQL before its WHERE, so a new condition replaces the
    // last one and repeated refreshes do not pile them up.
    d.setSql(SqlBeforeWhere(d.sql()) + where + u" ORDER BY SPCODE ASC"_s);
    d.open();
    // The formats are read from the settings at each refresh, after the dataset is open.
    d.fieldByName(u"SpInPrice"_s).setDisplayFormat(G().PriceSet);
    d.fieldByName(u"SpOutPrice"_s).setDisplayFormat(G().PriceSet);
    d.fieldByName(u"SpHI"_s).setDisplayFormat(G().CountSet);
    d.fieldByName(u"SpLow"_s).setDisplayFormat(G().CountSet);
    d.fieldByName(u"SPSTATE"_s).setDisplayFormat(u"启用;停用"_s);
}

void TfrmZlSp::liveReload()
{
    Dataset &d = sps();
    QSqlDatabase db = Tdm::instance()->fdCon();
    // A list limited to its first rows (SELECT first 50) is read again whole: it is short, and
    // which products belong in it depends on the others. So are ticked rows, whose ticks are
    // put back by key.
    const bool limited = d.sql().contains(u"first "_s, Qt::CaseInsensitive);
    const bool ticked = DBGrid->multiSelect() && !DBGrid->checkedRows().isEmpty();
    // No value here means that everything must be read again. A list without entries is different:
    // nothing has changed, and the loop below does no work.
    const std::optional<QStringList> codes =
        limited || ticked ? std::nullopt : LiveEvents::ProductsChangedSince(db, m_changes);
    if (!codes) {
        // The cursor is set before the full read, so a change made during the read is reported
        // again next time instead of being lost.
        LiveEvents::StartProductCursor(db, m_changes);
        liveRowsRead = -1;   // everything
        TfrmBaseBaseInfoLeftManager::liveReload();
        return;
    }
    // Each changed product read again under the list's own condition: changed in place, new
    // ones where they belong in code order, those deleted or no longer matching taken out.
    QString inner = d.sql();
    // The query becomes a derived table that is searched for one code, so its order has no use,
    // and placeRecord finds the position instead. The last ORDER BY is taken so that one inside an
    // earlier subquery is not cut by mistake; with none found, at is -1 and the SQL stays whole.
    if (const qsizetype at = inner.lastIndexOf(u" ORDER BY"_s, -1, Qt::CaseInsensitive); at > 0)
        inner.truncate(at);
    liveRowsRead = 0;
    for (const QString &code : *codes) {
        // The list's values are taken over because the inner query still refers to them. The extra
        // code goes into this local set and not into the parameters of the dataset.
        SqlParams p = d.params();
        p.set(u"vn_live_code"_s, code);
        QSqlQuery q = RunQuery(db, u"SELECT * FROM ("_s + inner + u") VN_LIVE WHERE VN_LIVE.SPCODE = :vn_live_code"_s, p);
        if (NextRow(q)) {
            QVariantMap row;
            const QSqlRecord rec = q.record();
            for (int i = 0; i < rec.count(); ++i)
                row.insert(rec.fieldName(i).toUpper(), q.value(i));
            // The current row is remembered by code, because its index can move: with row 4
            // current, a new product placed at row 2 pushes it to row 5. Without a current row
            // keepCode stays empty and no row is looked up afterwards.
            const int keep = d.currentRow();
            const QString keepCode = keep >= 0 ? d.cell(keep, d.fieldIndex(u"SPCODE"_s)).toString() : QString();
            d.placeRecord(row, u"SPCODE"_s);
            // Counts the rows placed, not those taken out; -1 is kept for a full reload.
            ++liveRowsRead;
            if (!keepCode.isEmpty())
                d.locate(u"SPCODE"_s, keepCode);
        } else {
            d.dropRecord(u"SPCODE"_s, code);
        }
    }
}

void TfrmZlSp::btnStateClick()
{
    // The choice goes to the shared settings and to the INI file, from which it can be restored in
    // FormShow. The condition passed on holds the filter alone, without any earlier search.
    G().SpState = btnState->isChecked() ? 1 : 0;
    IniFile(SysSettings::iniPath(G().AppPath)).writeInteger(u"SysSet"_s, u"SpState"_s, G().SpState);
    refreshGuarded(btnState->isChecked() ? u" where SpState=true "_s : QString());
}

// This box decides what the other commands work on. Ticked, batch changes and deletion use the
// checked rows; clear, a batch change covers every row of the table while deletion takes the
// current row.
void TfrmZlSp::multiSelectClick()
{
    const bool on = CheckBox1->isChecked();
    DBGrid->setMultiSelect(on);
    RadioButton1->setVisible(on);
    RadioButton2->setVisible(on);
    if (on)
        ShowInfo(u"多项选择后可以点击工具条的【更多】按钮执行批量操作菜单或批量删除"_s, u"友情提示"_s);
}

bool TfrmZlSp::refuseEmpty() { return refuseEmptyList(kEmpty); }

// Returns codes and not row numbers, because DelRecord takes rows out of the dataset while it
// walks this list, and row numbers would shift under it.
QStringList TfrmZlSp::selectedCodes() const
{
    QStringList codes;
    Dataset &d = sps();
    for (int r : DBGrid->checkedRows())
        codes << d.cell(r, d.fieldIndex(u"SPCODE"_s)).toString().trimmed();
    return codes;
}

// Pass askFirst as true when the caller has already put the question: nothing more is asked then.
// With false the question is put here, using the question text for the whole table and a fixed
// text for ticked rows. The column travels as an int and must be a value of ProductColumn. The
// list is not read again afterwards, so the success messages tell the user to refresh.
void TfrmZlSp::bulk(int column, const QVariant &value, bool askFirst, const QString &question)
{
    const auto col = static_cast<MasterDataOps::ProductColumn>(column);
    Dataset &d = sps();
    if (CheckBox1->isChecked()) {
        if (!askFirst && !AskYesNo(u"是否真的要操作当前选中的商品资料。"_s, u"系统询问"_s))
            return;
        try {
            MasterDataOps::SetProductsColumn(col, selectedCodes(), value);
            ShowInfo(u"修改成功，请点击刷新按钮"_s, u"友情提示"_s);
        } catch (const SqlError &e) {
            ShowError(u"修改失败。错误信息："_s + e.message(), u"错误提示"_s);
        }
        return;
    }
    if (!askFirst && !AskYesNo(question, u"系统询问"_s))
        return;
    QStringList codes;
    // Takes the rows now in the dataset, so the search and filter in force limit what is changed.
    // Cells are read by index, which leaves the current row alone until first() is called at the
    // end.
    for (int r = 0; r < d.recordCount(); ++r)
        codes << d.cell(r, d.fieldIndex(u"SPCODE"_s)).toString().trimmed();
    try {
        MasterDataOps::SetProductsColumn(col, codes, value);
        ShowInfo(u"已设置成功, 请刷新数据"_s, u"友情提示"_s);
    } catch (const SqlError &e) {
        ShowInfo(u"错误:"_s + e.message(), u"友情提示"_s);
    }
    d.first();
}

void TfrmZlSp::SetGoodsState(bool state)
{
    if (refuseEmpty())
        return;
    // bulk does not test for an empty selection, so each caller stops here first; otherwise it
    // would be run with no codes.
    if (CheckBox1->isChecked() && DBGrid->checkedRows().isEmpty()) {
        ShowInfo(u"请选择需要操作的商品。"_s, u"友情提示"_s);
        return;
    }
    bulk(int(MasterDataOps::ProductColumn::State), state, false,
         u"是否执行批量操作，执行后将对当前表格中的数据进行设置。"_s);
}

void TfrmZlSp::setLimit(bool high)
{
    if (refuseEmpty())
        return;
    if (CheckBox1->isChecked() && DBGrid->checkedRows().isEmpty()) {
        ShowInfo(u"请选择需要操作的商品。"_s, u"友情提示"_s);
        return;
    }
    if (!AskYesNo(u"是否执行批量操作，执行后将对当前表格中的数据进行设置。"_s, u"系统询问"_s))
        return;
    const auto reply = InputBox(u"请输入一个数值"_s, high ? u"请输入一个库存上限数值："_s : u"请输入一个库存下限数值："_s);
    // A cancelled box and text that is not a number both give no value, and both end in the same
    // message. An input of 12.5 goes on to bulk as the amount 12.5.
    const auto value = reply ? Money::tryParse(*reply) : std::nullopt;
    if (!value) {
        ShowError(u"请输入一个合法的数值。"_s, u"错误提示"_s);
        return;
    }
    bulk(int(high ? MasterDataOps::ProductColumn::High : MasterDataOps::ProductColumn::Low),
         QVariant::fromValue(*value), true, {});
}

void TfrmZlSp::setClass()
{
    if (refuseEmpty())
        return;
    if (CheckBox1->isChecked() && DBGrid->checkedRows().isEmpty()) {
        ShowInfo(u"请选择需要操作的商品。"_s, u"友情提示"_s);
        return;
    }
    // Exactly one question is asked in either mode. For the whole table it comes here, before a
    // class is picked, and bulk is then told not to ask; for ticked rows bulk asks after the pick.
    if (!CheckBox1->isChecked() && !AskYesNo(u"是否对当前表格中的商品批量设置分类？"_s, u"系统询问"_s))
        return;
    TfrmClassSelect dlg(this);
    dlg.ShowMe(u"ZlSpClass"_s);
    if (dlg.GetClass().isEmpty())
        return;
    // The class arrives as text with its number before the bracket: 12)Name gives 12, and that
    // number is what CLASSID stores.
    const int id = TextBefore(dlg.GetClass(), u")"_s).toInt();
    bulk(int(MasterDataOps::ProductColumn::Class), id, !CheckBox1->isChecked(), {});
}

void TfrmZlSp::makeIMCodes()
{
    if (!refuseEmpty())
        makeIMCodesFor(u"SpName"_s, u"SPCODE"_s, MasterRecords::Products(),
                       u"生成拼音简码成功, 请刷新数据"_s);
}

bool TfrmZlSp::CheckGoodsUse(const QString &sCode) { return MasterDataOps::CheckGoodsUse(sCode); }

void TfrmZlSp::AddRecord() { openEditor<TfrmEditSp>(TOpType::otAdd); }

void TfrmZlSp::EditRecord()
{
    openEditorOnCurrent<TfrmEditSp>(TOpType::otEdit, MasterRecords::Products(), kEmpty);
}

void TfrmZlSp::ViewRecord()
{
    openEditorOnCurrent<TfrmEditSp>(TOpType::otView, MasterRecords::Products(), u"当前没有货品记录。"_s);
}

namespace {
const QString kInUse = QStringLiteral("该商品已经开始使用，不能删除，如不使用请修改为停用状态。");
}

void TfrmZlSp::DelRecord()
{
    if (refuseEmpty())
        return;
    Dataset &d = sps();
    try {
        if (!CheckBox1->isChecked()) {
            // A product in use is refused before the user is asked to confirm. The same test is
            // handed to deleteCurrent, as use may begin while the question is open.
            if (CheckGoodsUse(d.fieldByName(u"SPCODE"_s).asString().trimmed())) {
                ShowWarning(kInUse, u"系统警告"_s);
                return;
            }
            if (!AskYesNo(u"是否真的要删除当前选中的商品资料。"_s, u"系统询问"_s))
                return;
            deleteCurrent(MasterRecords::Products(), MasterDataOps::CheckGoodsUse, kInUse);
            return;
        }
        const QStringList codes = selectedCodes();
        if (codes.isEmpty()) {
            ShowInfo(u"请选择需要删除的商品。"_s, u"友情提示"_s);
            return;
        }
        if (!AskYesNo(u"是否真的要删除当前选中的商品资料。"_s, u"系统询问"_s))
            return;
        QString used;
        for (const QString &code : codes) {
            // A code no longer in the list is skipped. For the others this also makes the row
            // current, which dropCurrent below depends on.
            if (!d.locate(u"SPCODE"_s, code))
                continue;
            // The use test runs again inside each delete.
            if (MasterRecords::Delete(MasterRecords::Products(), code, [&] { return CheckGoodsUse(code); })
                == MasterRecords::DeleteResult::InUse) {
                // Products in use do not stop the run; their codes are gathered and reported
                // together at the end.
                used += code + u',';
                continue;
            }
            d.dropCurrent();
        }
        DBGrid->setAllChecked(false);
        if (!used.isEmpty())
            ShowInfo(u"商品编码："_s + used + u" 已经在出入库单据中使用，不能删除。"_s, u"友情提示"_s);
    } catch (const SqlError &e) {
        // An error inside the loop ends the run here. Rows already dropped stay out of the list,
        // the codes after the failing one are not tried, and the ticks are not cleared.
        ShowError(u"删除失败。错误信息："_s + e.message(), u"错误提示"_s);
    }
}

// ---------------------------------------------------------------- editor

TfrmEditSp::TfrmEditSp(QWidget *parent)
    : TfrmBaseBaseInfoInput(parent)
{
    setObjectName(u"frmEditSp"_s);
    lbCode->setText(u"商品编码"_s);
    // The button takes its name from the edit, so the edit must be named first: edtColor gives
    // edtColorBtn.
    auto withButton = [this](QLineEdit *e, const std::function<void()> &onClick) {
        auto *b = new QPushButton(u"..."_s, this);
        b->setObjectName(e->objectName() + u"Btn"_s);
        connect(b, &QPushButton::clicked, this, onClick);
        return pickerField(e, b);
    };
    edtName = NamedEdit(this, "edtName");
    edtPinPai = NamedEdit(this, "edtPinPai");
    edtColor = NamedEdit(this, "edtColor");
    edtKG = NamedEdit(this, "edtKG");
    edtSn = NamedEdit(this, "edtSn");
    edtDW = NamedEdit(this, "edtDW");
    cbbCls = NamedEdit(this, "cbbCls");
    cbbCls->setReadOnly(true);
    edtInPrice = NamedEdit(this, "edtInPrice");
    edtOutPrice = NamedEdit(this, "edtOutPrice");
    edtHi = NamedEdit(this, "edtHi");
    edtLow = NamedEdit(this, "edtLow");
    edtRemark = NamedEdit(this, "edtRemark");
    edtIMCode = NamedEdit(this, "edtIMCode");
    edtIMCode->setReadOnly(true);
    edtIMCode->setFocusPolicy(Qt::NoFocus);   // filled from the name
    // The descriptors a stock row copies hold 500 characters there.
    for (QLineEdit *e : {edtName, edtPinPai, edtColor, edtKG, edtDW, edtSn})
        e->setMaxLength(MasterRecords::kStockCopyWidth);
    // Prices and limits: digits and a point only (no minus sign).
    for (QLineEdit *e : {edtInPrice, edtOutPrice, edtHi, edtLow})
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]*\\.?[0-9]*"_s), e));
    cbbState = new QComboBox(this);
    cbbState->setObjectName(u"cbbState"_s);
    // The order matters: FillDefaults selects index 1 for a product in use. writeRow and
    // CheckInput compare the texts themselves, so a changed caption must be changed there too.
    cbbState->addItems({u"停用"_s, u"启用"_s});
    auto pickType = [this](QLineEdit *target, int kind) {
        // The field and the kind are captured by value, because the click comes long after the
        // constructor's locals are gone. Closing the dialog without a choice leaves the field as
        // it was.
        return [this, target, kind] {
            TfrmGroup dlg(this);
            dlg.ShowME(kind);
            if (!dlg.FClassName.isEmpty())
                target->setText(dlg.FClassName);
        };
    };
    // This label belongs to the base form and does not pass through add(), so it is entered under
    // its field name by hand.
    fieldLabels.insert(u"SPCODE"_s, lbCode);
    auto add = [this](const char *field, const QString &caption, QWidget *w, int col) {
        addField(caption, w, col, 1, QLatin1StringView(field));
    };
    add("SPNAME", u"商品名称"_s, edtName, 0);
    add("IMCODE", u"拼音简码"_s, edtIMCode, 1);
    add("SPPINPAI", u"品牌名称"_s, withButton(edtPinPai, pickType(edtPinPai, 2)), 0);
    add("SPCOLOR", u"商品颜色"_s, withButton(edtColor, pickType(edtColor, 1)), 1);
    add("SPKG", u"商品规格"_s, withButton(edtKG, pickType(edtKG, 3)), 0);
    add("SPDW", u"计量单位"_s, withButton(edtDW, pickType(edtDW, 6)), 1);
    add("SPSN", u"条形码"_s, edtSn, 0);
    add("CLASSID", u"所属类别"_s, withButton(cbbCls, [this] {
            TfrmClassSelect dlg(this);
            dlg.ShowMe(u"ZlSpClass"_s);
            cbbCls->setText(dlg.GetClass());
            if (TfrmZlSp *list = TfrmZlSp::frmZlSp)
                list->reloadClassTree();   // a class added in the picker shows in the list at once
        }), 1);
    add("SPINPRICE", u"成本单价"_s, edtInPrice, 0);
    add("SPOUTPRICE", u"送货单价"_s, edtOutPrice, 1);
    add("SPHI", u"库存上限"_s, edtHi, 0);
    add("SPLOW", u"库存下限"_s, edtLow, 1);
    add("SPSTATE", u"使用状态 "_s, cbbState, 0);
    add("SPNOTE", u"备注"_s, edtRemark, 1);
    btnAutoCode = new QCheckBox(u"自动编码"_s, this);
    btnAutoCode->setObjectName(u"btnAutoCode"_s);
    btnEditCode = new QPushButton(u"修改编码"_s, this);
    btnEditCode->setObjectName(u"btnEditCode"_s);
    btnEditCode->hide();
    fields()->addWidget(btnAutoCode, 0, 2);
    fields()->addWidget(btnEditCode, 0, 3);
    resize(640, 360);
    // Fires for setText as well as for typing, so loading a record also computes a code.
    connect(edtName, &QLineEdit::textChanged, this, [this](const QString &t) { edtIMCode->setText(MakeIMCode(t, 2, 255)); });
    bindAutoCode(btnAutoCode, {&AppState::AutoSpCode, "AutoSpCode", "ZlSpInfo", "SpCode", "S"});
    connect(btnEditCode, &QPushButton::clicked, this, &TfrmEditSp::btnEditCodeClick);
    takeListCaptions();
}

void TfrmEditSp::takeListCaptions()
{
    // Without an open list window the captions given in the constructor stay.
    if (TfrmZlSp *list = TfrmZlSp::frmZlSp)
        applyListCaptions(list->DBGrid);
}

void TfrmEditSp::FillDefaults()
{
    cbbState->setCurrentIndex(1);
    // Called before the box is read, since it prepares the automatic code. With such a code there
    // is nothing to type in the code field, so the focus goes to the name.
    autoCodeDefaults();
    if (btnAutoCode->isChecked())
        edtName->setFocus();
}

void TfrmEditSp::AddRecord() { TfrmBaseBaseInfoInput::AddRecord(); }

void TfrmEditSp::EditRecord(const QString &ACode)
{
    // The code of a stored product is locked, and automatic coding with it. A new code goes
    // through btnEditCode instead.
    btnAutoCode->setEnabled(false);
    btnEditCode->show();
    edtCode->setEnabled(false);
    TfrmBaseBaseInfoInput::EditRecord(ACode);
}

void TfrmEditSp::FillFromRecord()
{
    Dataset &d = record();
    if (!d.isActive() || d.isEmpty())
        return;
    auto f = [&](const char *n) { return d.fieldByName(QLatin1StringView(n)).asString().trimmed(); };
    edtCode->setText(f("SPCODE"));
    edtName->setText(f("SPNAME"));
    edtPinPai->setText(f("SPPINPAI"));
    edtColor->setText(f("SPCOLOR"));
    edtKG->setText(f("SPKG"));
    edtSn->setText(f("SPSN"));
    edtDW->setText(f("SPDW"));
    edtRemark->setText(f("SPNOTE"));
    // Must follow the name: setting that has already put a computed code in this box, and the
    // stored one has to replace it.
    edtIMCode->setText(f("IMCODE"));
    edtInPrice->setText(FormatFloat(G().PriceSet, d.fieldByName(u"SPINPRICE"_s).asMoney()));
    edtOutPrice->setText(FormatFloat(G().PriceSet, d.fieldByName(u"SPOUTPRICE"_s).asMoney()));
    edtHi->setText(FormatFloat(G().CountSet, d.fieldByName(u"SPHI"_s).asMoney()));
    edtLow->setText(FormatFloat(G().CountSet, d.fieldByName(u"SPLOW"_s).asMoney()));
    ShowStoredFlag(cbbState, d.fieldByName(u"SPSTATE"_s).value(), u"启用"_s, u"停用"_s);
    const Field cls = d.fieldByName(u"CLASSID"_s);
    // A product without a class gets an empty box, which CheckInput refuses, so a class must be
    // chosen before it can be saved.
    cbbCls->setText(cls.isNull() ? QString() : Tdm::instance()->GetZlClassCodeAndName(u"zlspclass"_s, cls.asInteger()));
    edtName->setFocus();
}

// Tests that need just the boxes come first, then the lookups in the database for a new product,
// and the question about stopping a product last, so nobody confirms a record that would be
// refused anyway. The method also changes boxes: empty amounts become zero and a new product's
// code may be replaced.
bool TfrmEditSp::CheckInput()
{
    // The message, then the focus on the field it is about.
    auto warn = [](const QString &text, QWidget *field = nullptr) {
        ShowWarning(text, u"系统警告"_s);
        if (field)
            field->setFocus();
        return false;
    };
    if (edtCode->text().trimmed().isEmpty())
        return warn(u"商品编码不能为空。"_s, edtCode);
    if (refuseUnstorableKey(edtCode->text(), u"商品编码"_s)) {
        edtCode->setFocus();
        return false;
    }
    if (edtName->text().trimmed().isEmpty()) {
        return warn(u"商品名称不能为空。"_s, edtName);
    }
    if (cbbCls->text().trimmed().isEmpty())
        return warn(u"该商品所属类别不能为空。"_s, cbbCls);
    if (cbbState->currentText().trimmed().isEmpty()) {
        cbbState->showPopup();
        return warn(u"使用状态不能为空。"_s, cbbState);
    }
    for (QLineEdit *e : {edtInPrice, edtOutPrice})
        if (e->text().trimmed().isEmpty())
            e->setText(FormatFloat(G().PriceSet, Money()));
    for (QLineEdit *e : {edtHi, edtLow})
        if (e->text().trimmed().isEmpty())
            e->setText(FormatFloat(G().CountSet, Money()));
    Tdm *dm = Tdm::instance();
    // Duplicates are looked for only when adding. In an edit the code is locked, and an unchanged
    // name or specification would match the product's own row.
    if (FOpt == TOpType::otAdd) {
        // An automatic code is taken afresh when saving: another workstation may have used
        // the one shown since the editor opened.
        edtCode->setText(codeToSave());
        if (dm->HaveValue(u"ZlSpInfo"_s, u"SpCode"_s, edtCode->text())) {
            edtCode->selectAll();
            return warn(u"注：商品编号具有唯一性，不能重复。系统已存在了相同的商品资料编码，请重新录入。"_s, edtCode);
        }
        if (G().SameSpName == 1 && dm->HaveValue(u"ZlSpInfo"_s, u"SpName"_s, edtName->text())) {
            edtName->selectAll();
            return warn(u"已存在相同商品名称， 不能录入。"_s, edtName);
        }
        // An empty specification is not compared, or a second product without one could be
        // refused.
        if (G().SameSpKg == 1 && !edtKG->text().trimmed().isEmpty()
            && dm->HaveValue(u"ZlSpInfo"_s, u"SpKg"_s, edtKG->text())) {
            edtKG->selectAll();
            return warn(u"已存在相同商品规格， 不能录入。"_s, edtKG);
        }
    }
    if (cbbState->currentText() == u"停用"_s
        && !AskYesNo(u"是否真的要停用该商品资料？停用后将不能在业务单据中使用本商品资料，继续吗？"_s, u"系统询问"_s))
        return false;
    return true;
}

void TfrmEditSp::writeRow(QVariantMap &row, bool insert)
{
    auto set = [&row](const char *n, const QVariant &v) { row.insert(QString::fromLatin1(n), v); };
    // A new product asks for its code again, as CheckInput did; a changed one keeps the code in
    // the locked box.
    const QString code = insert ? codeToSave() : edtCode->text().trimmed();
    // Text that cannot be parsed counts as zero. With a format of two decimals, 3.14159 is
    // formatted to 3.14 and that text is parsed back, so the stored value equals the shown one.
    auto money = [](QLineEdit *e, const QString &fmt) {
        // Brought to the decimals of the display format, as the box shows it.
        const Money m = Money::tryParse(e->text()).value_or(Money());
        return QVariant::fromValue(Money::parse(FormatFloat(fmt, m)));
    };
    set("SPCODE", code);
    set("SPSN", edtSn->text().trimmed());
    set("SPNAME", edtName->text().trimmed());
    set("SPKG", edtKG->text().trimmed());
    set("SPPINPAI", edtPinPai->text().trimmed());
    set("SPCOLOR", edtColor->text().trimmed());
    set("SPDW", edtDW->text().trimmed());
    set("SPNOTE", edtRemark->text().trimmed());
    set("IMCODE", edtIMCode->text().trimmed());
    set("CLASSID", TextBefore(cbbCls->text(), u")"_s).toInt());
    set("SPOUTPRICE", money(edtOutPrice, G().PriceSet));
    set("SPINPRICE", money(edtInPrice, G().PriceSet));
    set("SPHI", money(edtHi, G().CountSet));
    set("SPLOW", money(edtLow, G().CountSet));
    set("SPSTATE", cbbState->currentText() == u"启用"_s);
    // Left out of the row on an update, so that the first entry time is not overwritten.
    if (insert)
        set("INPUTDATE", NowText());
    set("LASTDATE", NowText());
    set("OPERMAN", G().UserName.trimmed());
}

// The flag given to postRecord and the one inside the callback must agree: true takes a new code
// and sets the entry time.
bool TfrmEditSp::DoInsert() { return postRecord(true, [this](QVariantMap &row) { writeRow(row, true); }); }

// The stock rows' copies of the product follow it in the same transaction.
bool TfrmEditSp::DoUpdate() { return postRecord(false, [this](QVariantMap &row) { writeRow(row, false); }); }

void TfrmEditSp::alsoWrite(const QVariant &key) { MasterDataOps::RefreshStockCopies(key.toString()); }

// The way to a new code for a stored product. DoUpdate cannot do it, as it writes back the code
// from the locked box; ChangeProductCode is handed over to carry out the change.
void TfrmEditSp::btnEditCodeClick()
{
    changeKey({u"编码修改"_s, u"请输入一个新的编码"_s, u"商品编码"_s, u"系统已存在该编码，请输入另一个。"_s,
               u"编码修改成功，刷新商品资料窗口将会看到已修改的编码。"_s},
              MasterDataOps::ChangeProductCode);
}

const MasterTable *TfrmEditSp::masterTable() const { return &MasterRecords::Products(); }

Dataset *TfrmEditSp::listDataset() const { return Tdm::instance()->fdSpInfo; }
