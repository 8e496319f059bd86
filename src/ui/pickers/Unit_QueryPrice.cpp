/*
 * Lists recent prices of a product for one trading unit and hands back the one chosen. The caller
 * sets billType, productCode and cusCode first, since query() passes them on together with the two
 * dates. Rows arrive in a dataset held by Tdm, which the grid displays and whose current row
 * choosePrice() reads. The price is returned as text in FstrPrice.
 */
#include "ui/pickers/Unit_QueryPrice.h"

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
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// The constructor already binds the grid to this dataset, so Tdm must exist before the dialog is
// created.
Dataset &prices() { return *Tdm::instance()->fdQueryPrice; }
}

TfrmQueryPrice::TfrmQueryPrice(QWidget *parent)
    : TfrmBase(parent)
{
    setObjectName(u"frmQueryPrice"_s);
    setWindowTitle(u"近期价格比较"_s);
    MakeMonthRange(this, dt1, dt2);
    DBGridEh1 = new DataGrid(this);
    DBGridEh1->setObjectName(u"DBGridEh1"_s);
    DBGridEh1->setDataset(&prices());
    DBGridEh1->addColumn(u"BILLCODE"_s, u"单据编号"_s, 150);
    DBGridEh1->addColumn(u"DDATE"_s, u"业务日期"_s);
    DBGridEh1->addColumn(u"BILLMAN"_s, u"经手人"_s);
    DBGridEh1->addColumn(u"SPPRICE"_s, u"单价"_s);
    btnQuery = new QPushButton(u"查询"_s, this);
    btnQuery->setObjectName(u"btnQuery"_s);
    btnSelect = new QPushButton(u"选择价格"_s, this);
    btnSelect->setObjectName(u"btnSelect"_s);
    btnClose = new QPushButton(u"关闭"_s, this);
    btnClose->setObjectName(u"btnClose"_s);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(u"日期从"_s, this));
    top->addWidget(dt1);
    top->addWidget(new QLabel(u"到"_s, this));
    top->addWidget(dt2);
    top->addWidget(btnQuery);
    top->addStretch();
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnSelect);
    bottom->addWidget(btnClose);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(DBGridEh1, 1);
    lay->addLayout(bottom);
    resize(560, 360);
    connect(btnQuery, &QPushButton::clicked, this, &TfrmQueryPrice::query);
    connect(btnSelect, &QPushButton::clicked, this, &TfrmQueryPrice::choosePrice);
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, &TfrmQueryPrice::choosePrice);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmQueryPrice::query()
{
    Dataset &d = prices();
    try {
        BillQueries::OpenRecentPrices(d, billType, productCode, cusCode, dt1->date(), dt2->date());
        // This follows the open, so a failed query skips it and goes straight to the message. The
        // dialog stays open and the operator can try other dates.
        d.fieldByName(u"SPPRICE"_s).setDisplayFormat(G().PriceSet);
    } catch (const SqlError &e) {
        ShowInfo(u"查询近期价格失败："_s + e.message(), u"友情提示"_s);
    }
}

void TfrmQueryPrice::choosePrice()
{
    Dataset &d = prices();
    if (!d.isActive() || d.isEmpty()) {
        ShowInfo(u"没有数据可选择。"_s, u"友情提示"_s);
        return;
    }
    // The price has to be read before close(), which takes the current row away. Leaving through
    // btnClose does not touch FstrPrice.
    FstrPrice = d.fieldByName(u"SPPRICE"_s).asMoney().toString();
    d.close();
    accept();
}
