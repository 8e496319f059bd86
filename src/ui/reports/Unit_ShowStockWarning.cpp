/*
 * Shows the stock warning rows in a grid with an export button below. The constructor binds the
 * grid to fdShowWarning, a dataset that belongs to Tdm, and runs no query itself. So
 * Tdm::IfShowStockWarning has to fill that dataset before the window opens.
 */
#include "ui/reports/Unit_ShowStockWarning.h"

#include "ui/widgets/GridExport.h"
#include "ui/widgets/DataGrid.h"
#include "core/store/UnitDm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmShowStockWarning::TfrmShowStockWarning(QWidget *parent)
    : TfrmBase(parent)
{
    setObjectName(u"frmShowStockWarning"_s);
    setWindowTitle(u"库存警报簿"_s);
    DBGrid = new DataGrid(this);
    DBGrid->setObjectName(u"DBGrid"_s);
    // Without a Tdm the window still builds, with column headings but no rows.
    if (Tdm *dm = Tdm::instance())
        DBGrid->setDataset(dm->fdShowWarning);
    // Pairs of field name and caption; the captions are not ASCII and so go through fromUtf8.
    const char *const cols[][2] = {{"CKNAME", "仓库名称"}, {"SPCODE", "商品编码"}, {"SPNAME", "商品名称"},
                                   {"SPKG", "规格型号"},   {"SPDW", "计量单位"},   {"SPCOLOR", "颜色"},
                                   {"SPPINPAI", "品牌"},   {"SPSN", "条形码"},     {"SPLOW", "库存下限"},
                                   {"SPHI", "库存上限"},   {"SPQTY", "库存数量"}};
    for (const auto &c : cols)
        DBGrid->addColumn(QLatin1StringView(c[0]), QString::fromUtf8(c[1]), 90);
    btnExcel = new QPushButton(u"导出EXCEL(&E)"_s, this);
    btnExcel->setObjectName(u"btnExcel"_s);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(u"提示：在【系统管理】-【系统参数设置】中可以取消该窗口的显示 "_s, this));
    bottom->addStretch();
    bottom->addWidget(btnExcel);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(DBGrid);
    lay->addLayout(bottom);
    resize(900, 420);
    // The dataset is asked for at the click, so the export takes whatever the grid is bound to
    // then.
    connect(btnExcel, &QPushButton::clicked, this,
            [this] { ToExcelWithDialog(DBGrid, DBGrid->dataset(), u"StockWarning"_s); });
}
