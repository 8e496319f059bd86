/*
 * Lets the operator find a bill and tick those of its lines that are to be taken over. listBills()
 * reads the bills of FstrBillType between the two dates and then calls loadLines() for the current
 * bill, which also runs when a bill is clicked. FstrBillType must be set before the dialog is
 * shown, because the first show event starts the query. confirm() sets FIsSelect and accepts once
 * a line is ticked. The destructor closes both datasets, so the ticked lines have to be read while
 * the dialog still exists.
 */
#include "ui/pickers/Unit_SelectDBill.h"
#include "ui/widgets/GridLayout.h"
#include "ui/widgets/Named.h"
#include "core/bills/BillQueries.h"

#include "core/base/Common.h"
#include "ui/widgets/Inputs.h"
#include "core/base/Prompter.h"
#include "ui/widgets/DataGrid.h"
#include "core/sql/SqlError.h"
#include "core/store/AppState.h"
#include "core/store/UnitDm.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmSelectDBill::TfrmSelectDBill(QWidget *parent)
    : TfrmBase(parent), FDQuery1(new Dataset(this, u"FDQuery1"_s)), fdQuery2(new Dataset(this, u"fdQuery2"_s))
{
    setObjectName(u"frmSelectDBill"_s);
    setWindowTitle(u"单据选择"_s);
    setWindowState(windowState() | Qt::WindowMaximized);
    MakeMonthRange(this, dt1, dt2);
    DBGrid = new DataGrid(this);
    DBGrid->setObjectName(u"DBGrid"_s);
    QFont f = DBGrid->font();
    // A point size must be greater than zero, so a setting of 0 or less falls back to 8. With a
    // setting of 11 the bill grid uses 11.
    f.setPointSize(G().FontSize > 0 ? G().FontSize : 8);
    DBGrid->setFont(f);
    DBGrid->setDataset(FDQuery1);
    DBGrid->addColumns({
        {"BILLCODE", "单据编号"}, {"DDATE", "业务日期"}, {"BILLMAN", "经手人"}, {"CUSCODE", "单位编号"},
        {"CUSNAME", "单位名称"}, {"CUSADDR", "地址"}, {"CUSPHONE", "电话"}, {"CUSMAN", "联系人"},
        {"BILLMONEY", "单据金额"}, {"BILLQTY", "单据数量"}, {"DBILLCODE", "订单号码"}, {"BILLNOTE", "摘要说明"},
        {"INPUTDATE", "录入时间"}, {"LASTDATE", "最后修改时间"}, {"SHMAN", "审核人"}, {"MONEYTYPE", "结算方式"},
        {"MYBILLCODE", "自定义单号"}, {"CKNAME", "仓库名称"}});
    DBGridDetail = new DataGrid(this);
    DBGridDetail->setObjectName(u"DBGridDetail"_s);
    DBGridDetail->setDataset(fdQuery2);
    DBGridDetail->addColumns({{"SpCode", "商品编码"}, {"SpName", "商品名称"}, {"SpKg", "规格型号"},
                             {"Sppinpai", "品牌"},    {"SpColor", "颜色"},    {"SpDW", "单位"},
                             {"SPSN", "条形码"},      {"SpQty", "数量"},      {"SpPrice", "单价"},
                             {"JK", "折扣"},          {"JKPrice", "折后价"},  {"SpMoney", "金额"},
                             {"SpNote", "备注"}});
    // confirm() depends on the ticked rows of this grid, and btnAll and btnNone set or clear them
    // all. The bill grid needs no ticks, since its current row names the bill.
    DBGridDetail->setMultiSelect(true);
    btnQuery = NamedButton(this, "btnQuery", u"查询"_s);
    btnAll = NamedButton(this, "btnAll", u"全选"_s);
    btnNone = NamedButton(this, "btnNone", u"全不选"_s);
    btnOK = NamedButton(this, "btnOK", u"确定(&S)"_s);
    btnClose = NamedButton(this, "btnClose", u"关闭(&C)"_s);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(u"业务日期"_s, this));
    top->addWidget(dt1);
    top->addWidget(new QLabel(u"至"_s, this));
    top->addWidget(dt2);
    top->addWidget(btnQuery);
    top->addStretch();
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(btnAll);
    bottom->addWidget(btnNone);
    bottom->addStretch();
    bottom->addWidget(btnOK);
    bottom->addWidget(btnClose);
    auto *split = new QSplitter(Qt::Vertical, this);
    split->addWidget(DBGrid);
    split->addWidget(DBGridDetail);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(split, 1);
    lay->addLayout(bottom);
    resize(1000, 640);
    connect(btnQuery, &QPushButton::clicked, this, &TfrmSelectDBill::listBills);
    connect(DBGrid, &QAbstractItemView::clicked, this, &TfrmSelectDBill::loadLines);
    connect(DBGrid, &QAbstractItemView::doubleClicked, this, &TfrmSelectDBill::confirm);
    connect(btnAll, &QPushButton::clicked, this, [this] { DBGridDetail->setAllChecked(true); });
    connect(btnNone, &QPushButton::clicked, this, [this] { DBGridDetail->setAllChecked(false); });
    connect(btnOK, &QPushButton::clicked, this, &TfrmSelectDBill::confirm);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmSelectDBill::~TfrmSelectDBill()
{
    // An exception that leaves a destructor ends the program, so a failure to save the layouts is
    // swallowed. The second grid is saved under frmSelectDBill_2 to keep the two layouts apart;
    // listBills() has to restore them under the same names.
    try {
        if (Tdm *dm = Tdm::instance()) {
            GridLayout::Save(objectName(), DBGrid);
            GridLayout::Save(objectName() + u"_2"_s, DBGridDetail);
        }
    } catch (...) {
    }
    FDQuery1->close();
    fdQuery2->close();
}

void TfrmSelectDBill::showEvent(QShowEvent *e)
{
    TfrmBase::showEvent(e);
    // A window can receive several show events, for instance after being hidden. The flag keeps
    // the automatic query to the first, so a later one does not replace the list the operator is
    // working with.
    if (!m_shown) {
        m_shown = true;
        listBills();
    }
}

void TfrmSelectDBill::listBills()
{
    try {
        BillQueries::OpenBillsOfPeriod(*FDQuery1, FstrBillType, dt1->date(), dt2->date());
        for (const char *fld : {"BILLMONEY"})
            FDQuery1->fieldByName(QLatin1StringView(fld)).setDisplayFormat(G().MoneySet);
        FDQuery1->fieldByName(u"BILLQTY"_s).setDisplayFormat(G().CountSet);
        // A new list of bills brings a new current bill. Without this call the lower grid would go
        // on showing lines of a bill from the previous query.
        loadLines();
        if (Tdm *dm = Tdm::instance()) {
            GridLayout::Restore(objectName(), DBGrid);
            GridLayout::Restore(objectName() + u"_2"_s, DBGridDetail);
        }
    } catch (const SqlError &e) {
        ShowError(e.message(), u"错误提示"_s);
    }
}

void TfrmSelectDBill::loadLines()
{
    // With no bill in the list there is no current row to read, so an empty code is passed
    // instead. The query is opened all the same, because the format lines below need its fields.
    BillQueries::OpenBillLines(*fdQuery2,
                               FDQuery1->isEmpty() ? QString() : FDQuery1->fieldByName(u"BillCode"_s).asString().trimmed());
    fdQuery2->fieldByName(u"SpQty"_s).setDisplayFormat(G().CountSet);
    for (const char *fld : {"SpPrice", "JKPrice"})
        fdQuery2->fieldByName(QLatin1StringView(fld)).setDisplayFormat(G().PriceSet);
    fdQuery2->fieldByName(u"SpMoney"_s).setDisplayFormat(G().MoneySet);
}

void TfrmSelectDBill::confirm()
{
    // Two things are checked in turn: that there is a bill, and that at least one of its lines is
    // ticked. A double click on a bill also ends up here, so it closes the dialog only when lines
    // are ticked.
    if (!FDQuery1->isActive() || FDQuery1->isEmpty()) {
        ShowWarning(u"没有单据信息。"_s, u"系统警告"_s);
        return;
    }
    if (fdQuery2->isActive() && !fdQuery2->isEmpty() && !DBGridDetail->checkedRows().isEmpty()) {
        // FIsSelect starts as false and is set nowhere else in this class, so closing or
        // cancelling leaves it false. It is set before accept(), so it is ready when the dialog
        // returns.
        FIsSelect = true;
        accept();
        return;
    }
    ShowWarning(u"请选择商品明细。"_s, u"系统警告"_s);
}
