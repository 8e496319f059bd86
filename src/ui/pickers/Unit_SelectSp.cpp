#include "ui/pickers/Unit_SelectSp.h"
#include "ui/widgets/GridLayout.h"
#include "ui/widgets/LiveRefresh.h"
#include "ui/widgets/Named.h"
#include "core/bills/BillQueries.h"
#include "ui/widgets/Guard.h"

#include <QSignalBlocker>
#include <QTimer>

#include "ui/widgets/ClassTree.h"
#include "ui/widgets/WindowHooks.h"
#include "core/base/Common.h"
#include "ui/widgets/KeywordBox.h"
#include "core/base/Prompter.h"
#include "ui/widgets/DataGrid.h"
#include "core/sql/SqlError.h"
#include "core/sql/SqlText.h"
#include "core/store/AppState.h"
#include "core/store/UnitDm.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
Dataset &sps() { return *Tdm::instance()->fdSelectSP; }
}

TfrmSelectSp::TfrmSelectSp(QWidget *parent)
    : TfrmBase(parent)
{
    setObjectName(u"frmSelectSp"_s);
    setWindowTitle(u"商品选择"_s);
    // Products added or changed anywhere (another window of this program too) show at once.
    live = new LiveFollower(this, {LiveEvents::Family::Products}, [this] {
        if (!sps().isActive())
            return;
        ReloadKeepingPlace(gdGrid, {u"SPCODE"_s}, [this] {
            if (m_listed.isEmpty() || m_keyword->keyword() != m_listed)
                Guarded([this] { sps().refresh(); }, u"获取数据失败，错误信息："_s);
            else
                searchKeyword();
        });
    });
    setEnterMovesFocus(false);   // Enter belongs to the search box and the grid here
    tvClass = new QTreeWidget(this);
    tvClass->setObjectName(u"tvClass"_s);
    tvClass->header()->hide();
    edtSpKey = new QLineEdit(this);
    edtSpKey->setObjectName(u"edtSpKey"_s);
    gdGrid = new DataGrid(this);
    gdGrid->setObjectName(u"gdGrid"_s);
    gdGrid->setEmptyText(u"无商品数据"_s);
    gdGrid->setDataset(&sps());
    gdGrid->addColumns({{"SPCODE", "商品编码"},    {"SPNAME", "商品名称"},   {"SPPINPAI", "品牌名称"},
                       {"SPCOLOR", "颜色"},       {"SPKG", "规格型号"},     {"SPSN", "条形码"},
                       {"SPDW", "计量单位"},      {"SPOUTPRICE", "预设出库价"}, {"SPINPRICE", "预设入库价"},
                       {"SPNOTE", "备注说明"},    {"INPUTDATE", "录入时间"}, {"LASTDATE", "最后修改时间"},
                       {"SPSTATE", "使用状态"},   {"IMCODE", "拼音简码"}}, 90);
    gdGrid->setMultiSelect(true);
    gdGrid->installEventFilter(this);
    Label1 = new QLabel(u"当前仓库该商品库存数量："_s, this);
    Label1->setObjectName(u"Label1"_s);
    lbQty = new QLabel(u"0"_s, this);
    lbQty->setObjectName(u"lbQty"_s);
    btnSelect = NamedButton(this, "btnSelect", u"       选择       "_s);
    btnAll = NamedButton(this, "btnAll", u"全选"_s);
    btnClear = NamedButton(this, "btnClear", u"全清"_s);
    btnAddUnit = NamedButton(this, "btnAddUnit", u"新增"_s);
    btnClose = NamedButton(this, "btnClose", u"关闭"_s);
    // As the old window had it, "新增" follows the right to the trading-unit list.
    if (Tdm *dm = Tdm::instance())
        btnAddUnit->setEnabled(dm->rights().allows(u"mmCustom"_s));

    auto *right = new QWidget(this);
    auto *rl = new QVBoxLayout(right);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->addWidget(edtSpKey);
    rl->addWidget(gdGrid, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(Label1);
    bottom->addWidget(lbQty);
    bottom->addStretch();
    for (QPushButton *b : {btnSelect, btnAll, btnClear, btnAddUnit, btnClose})
        bottom->addWidget(b);
    rl->addLayout(bottom);
    auto *split = new QSplitter(this);
    split->addWidget(tvClass);
    split->addWidget(right);
    split->setStretchFactor(1, 1);
    split->setSizes({180, 760});
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(split);
    resize(960, 540);
    m_keyword = new KeywordBox(edtSpKey, kHint, gdGrid);
    connect(m_keyword, &KeywordBox::search, this, &TfrmSelectSp::searchKeyword);
    // The list follows the typing after a short pause; Enter is handled here before the box
    // (this filter is installed after the box's, so it runs first).
    m_typing = new QTimer(this);
    m_typing->setSingleShot(true);
    m_typing->setInterval(150);
    connect(m_typing, &QTimer::timeout, this, &TfrmSelectSp::followTyping);
    connect(edtSpKey, &QLineEdit::textEdited, this, [this] { m_typing->start(); });
    edtSpKey->installEventFilter(this);

    connect(tvClass, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *node) {
        // A class lists its products without the keyword: the box says so, and Enter there
        // takes a row of what is listed.
        m_typing->stop();
        m_listed.clear();
        if (!edtSpKey->hasFocus())
            m_keyword->showHint(true);
        else
            edtSpKey->clear();
        const QString filter = ClassFilter(node, u"CLASSID"_s);
        RefreshRecord(filter.isEmpty() ? QString() : u" AND"_s + filter.mid(6));
    });
    connect(btnSelect, &QPushButton::clicked, this, &TfrmSelectSp::choose);
    connect(gdGrid, &QAbstractItemView::doubleClicked, this, &TfrmSelectSp::choose);
    // The stock figure follows the current row however it moves (mouse, arrows, a search).
    connect(gdGrid, &QAbstractItemView::clicked, this, &TfrmSelectSp::showStock);
    connect(gdGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TfrmSelectSp::showStock);
    connect(btnAll, &QPushButton::clicked, this, [this] {
        if (!sps().isActive() || sps().isEmpty()) {
            ShowWarning(u"没有商品信息。"_s, u"系统警告"_s);
            return;
        }
        sps().fetchAllRows();   // every product listed, also those not scrolled to
        gdGrid->setAllChecked(true);
    });
    connect(btnClear, &QPushButton::clicked, this, [this] {
        if (!sps().isActive() || sps().isEmpty()) {
            ShowWarning(u"没有商品信息。"_s, u"系统警告"_s);
            return;
        }
        gdGrid->setAllChecked(false);
    });
    connect(btnAddUnit, &QPushButton::clicked, this, &TfrmSelectSp::addProduct);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmSelectSp::~TfrmSelectSp()
{
    try {
        if (Tdm *dm = Tdm::instance())
            GridLayout::Save(objectName(), gdGrid);
    } catch (...) {
    }
}

void TfrmSelectSp::prepare(const QString &AstrBillType)
{
    FBillType = AstrBillType;
    const bool filled = bIsSnScan;
    {
        // Selecting the root lists everything, unless the caller has filled the list already
        // (a scanned barcode or a typed code): then only this first listing is skipped.
        QSignalBlocker quiet(filled ? tvClass : nullptr);
        LoadClassTree(u"ZlSpClass"_s, tvClass);
    }
    bIsSnScan = false;
    if (!filled && !sps().isActive())
        RefreshRecord();
    GridLayout::Restore(objectName(), gdGrid);
    const bool showQty = !FCKName.isEmpty();
    Label1->setVisible(showQty);
    lbQty->setVisible(showQty);
    showStock();
    // By field: the user may have moved the columns.
    for (const auto &[field, type] : {std::pair{u"SPINPRICE"_s, u"RK"_s}, std::pair{u"SPOUTPRICE"_s, u"CK"_s}})
        if (const int col = gdGrid->displayColumnOfField(field); col >= 0)
            gdGrid->setColumnVisible(col, FBillType == type);
}

void TfrmSelectSp::ShowSpInfo(const QString &AstrBillType)
{
    prepare(AstrBillType);
    exec();
}

void TfrmSelectSp::RefreshRecord(const QString &condition)
{
    Guarded([&] {
        ProgressScope wait(u"正在获取数据...请稍后！"_s);
        Dataset &d = sps();
        // In code order, read as the rows are shown: the first screen of every product at once.
        d.close();
        d.setFetchAll(false);
        d.setSql(SqlBeforeWhere(d.sql()) + u" WHERE SpState=TRUE "_s + condition + u" ORDER BY SPCODE"_s);
        d.open();
        for (const char *f : {"SPINPRICE", "SPOUTPRICE"})
            d.fieldByName(QLatin1StringView(f)).setDisplayFormat(G().PriceSet);
        d.fieldByName(u"SPSTATE"_s).setDisplayFormat(u"启用;停用"_s);
    }, u"获取数据失败，错误信息："_s);
}

void TfrmSelectSp::setKeyword(const QString &key)
{
    m_searchBoxFirst = true;
    if (key.trimmed().isEmpty())
        return;   // every product, as the picker lists them anyway
    m_keyword->showHint(false);
    edtSpKey->setText(key.trimmed());
    searchKeyword();
    bIsSnScan = true;   // listed already: prepare() keeps it
}

void TfrmSelectSp::showEvent(QShowEvent *e)
{
    TfrmBase::showEvent(e);
    if (m_searchBoxFirst) {
        edtSpKey->setFocus();
        edtSpKey->end(false);
    }
}

void TfrmSelectSp::followTyping()
{
    m_typing->stop();
    if (m_keyword->keyword() == m_listed)
        return;
    if (m_keyword->keyword().isEmpty()) {
        m_listed.clear();
        RefreshRecord();
    } else {
        searchKeyword();
    }
}

void TfrmSelectSp::searchKeyword()
{
    const QString key = m_keyword->keyword();
    if (key.isEmpty())
        return;
    m_typing->stop();
    m_listed = key;
    bIsSnScan = false;
    const QString pattern = u'%' + key + u'%';
    // No column holds a key this long: nothing is found.
    if (!FitsBoundText(pattern)) {
        RefreshRecord(u" AND 1=0"_s);
        return;
    }
    sps().setParam(u"vnKeyword"_s, pattern);
    const QString p = BoundText(u"vnKeyword"_s);
    // Few matches are chosen in memory and read by code (the scan of the wide product table is
    // what costs); many are left to the engine, where reading the rows is the cost anyway.
    QString chosen;
    try {
        if (const auto codes = Tdm::instance()->productSearch().matchKeyword(key, 1000))
            chosen = u" AND "_s + ProductSearch::inCondition(*codes);
    } catch (const SqlError &) {
    }
    RefreshRecord(chosen + u" AND (SpCode LIKE "_s + p + u" or SpName LIKE "_s + p + u" or Spkg LIKE "_s + p + u" OR SpSn LIKE "_s
                  + p + u" OR UPPER(IMCode) LIKE UPPER("_s + p + u") OR SPNOTE LIKE "_s + p + u" OR SpPinPai LIKE "_s + p
                  + u" or SpColor LIKE "_s + p + u')');
}

void TfrmSelectSp::showStock()
{
    if (FCKName.isEmpty() || !sps().isActive() || sps().isEmpty())
        return;
    const std::optional<Money> qty = BillQueries::StockQty(FCKName, sps().fieldByName(u"spcode"_s).asString());
    lbQty->setText(qty ? FormatFloat(G().CountSet, *qty) : u"0"_s);
}

void TfrmSelectSp::choose()
{
    if (!sps().isActive() || sps().isEmpty()) {
        ShowWarning(u"没有商品信息。"_s, u"系统警告"_s);
        return;
    }
    if (gdGrid->checkedRows().isEmpty())
        gdGrid->setRowChecked(std::max(0, sps().currentRow()), true);
    FIsSelect = true;
    accept();
}

void TfrmSelectSp::addProduct()
{
    if (WindowHooks::addRecord)
        WindowHooks::addRecord(WindowHooks::Record::Product, this);
    bIsSnScan = false;
    RefreshRecord();
}

bool TfrmSelectSp::eventFilter(QObject *obj, QEvent *e)
{
    if (obj == edtSpKey && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter takes the row the clerk sees: first the list must show what the box says.
            if (m_typing->isActive() || m_keyword->keyword() != m_listed) {
                followTyping();
                return true;
            }
            if (sps().isActive() && !sps().isEmpty()) {
                gdGrid->setRowChecked(std::max(0, sps().currentRow()), true);
                choose();
            }
            return true;
        }
    }
    if (obj == gdGrid && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter ticks the current row first, then chooses.
            if (sps().isActive() && !sps().isEmpty())
                gdGrid->setRowChecked(std::max(0, sps().currentRow()), true);
            choose();
            return true;
        }
    }
    return TfrmBase::eventFilter(obj, e);
}

void TfrmSelectSp::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    TfrmBase::keyPressEvent(e);
}
