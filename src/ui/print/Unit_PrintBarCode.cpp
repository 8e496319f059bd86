/*
 * Lets the user collect products in a grid, edit their prices and label counts, and print the
 * labels. The grid only mirrors the fmBarCode dataset: adding, clearing and a refused edit end in
 * reload, which rebuilds the cells, while an accepted edit goes the other way through
 * BarcodeLabels::SetValue. Printing first has BarcodeLabels::Expand work out the labels, and a
 * result of 0 stops it before the report window opens. The product list is opened and closed
 * together with the dialog.
 */
#include "ui/print/Unit_PrintBarCode.h"

#include "core/base/Money.h"
#include "core/base/Prompter.h"
#include "core/masterdata/BarcodeLabels.h"
#include "core/reports/ReportStore.h"
#include "core/sql/Dataset.h"
#include "core/store/UnitDm.h"
#include "ui/pickers/Unit_SelectSp.h"
#include "ui/print/Unit_BillReport.h"
#include "ui/widgets/DataGrid.h"
#include "ui/widgets/Guard.h"
#include "ui/widgets/Named.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// field is the dataset's field name and also the key under which an edit is stored, so it must
// match the dataset exactly.
struct Column
{
    const char *field;
    const char16_t *title;
    int width;
};
// The position in this table is the grid's column number. Headers, cells and the edit handler all
// index it that way, so reordering the entries here moves a column everywhere at once.
constexpr Column kColumns[] = {{"SpCode", u"商品编码", 100}, {"SpName", u"商品名称", 150}, {"Spkg", u"规格型号", 90},
                               {"SpPinPai", u"品牌名称", 80}, {"SpColor", u"颜色", 60},     {"SpDW", u"计量单位", 70},
                               {"SpSn", u"条形码", 120},      {"SpOutPrice", u"送货单价", 80}, {"SpPrintQty", u"打印份数", 70},
                               {"SpNote", u"备注说明", 120}};
Dataset &chosen() { return *Tdm::instance()->fmBarCode; }
} // namespace

TfrmPrintBarCode::TfrmPrintBarCode(QWidget *parent)
    : TfrmBase(parent)
{
    setObjectName(u"frmPrintBarCode"_s);
    setWindowTitle(u"打印条码标签"_s);
    setEnterMovesFocus(false);
    auto *note = new QLabel(u"说明：先点击添加商品，然后再点击打印条码按钮进行打印"_s, this);
    BitBtn3 = NamedButton(this, "BitBtn3", u"添加商品(&A)"_s);
    BitBtn4 = NamedButton(this, "BitBtn4", u"清空商品(&C)"_s);
    BitBtn1 = NamedButton(this, "BitBtn1", u"打印条码(&P)"_s);
    BitBtn2 = NamedButton(this, "BitBtn2", u"关闭(&E)"_s);
    DBGridEh1 = Named(new QTableWidget(this), "DBGridEh1");
    DBGridEh1->setColumnCount(int(std::size(kColumns)));
    for (int c = 0; c < int(std::size(kColumns)); ++c) {
        DBGridEh1->setHorizontalHeaderItem(c, new QTableWidgetItem(QString::fromUtf16(kColumns[c].title)));
        DBGridEh1->setColumnWidth(c, kColumns[c].width);
    }
    DBGridEh1->verticalHeader()->setDefaultSectionSize(26);
    // Every column can be typed into, not just price and count; edits of the other fields are
    // stored as trimmed text.
    DBGridEh1->setEditTriggers(QAbstractItemView::AllEditTriggers);
    // A child of the viewport, so the hint lies over the cell area. reload shows it only while the
    // list has no rows.
    lbEmpty = Named(new QLabel(u"暂无商品信息，请点击\"添加商品\"按钮选择"_s, DBGridEh1->viewport()), "lbEmpty");
    lbEmpty->setStyleSheet(u"color: gray;"_s);
    lbEmpty->move(12, 12);
    lbEmpty->adjustSize();
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(note, 1);
    for (QPushButton *b : {BitBtn3, BitBtn4, BitBtn1, BitBtn2})
        buttons->addWidget(b);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(buttons);
    lay->addWidget(DBGridEh1, 1);
    resize(1000, 520);

    // The list must be open before reload reads its record count.
    BarcodeLabels::Open();
    reload();
    connect(BitBtn3, &QPushButton::clicked, this, &TfrmPrintBarCode::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TfrmPrintBarCode::BitBtn4Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmPrintBarCode::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGridEh1, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (m_loading)
            return;
        const Column &c = kColumns[item->column()];
        const QString field = QLatin1StringView(c.field);
        QVariant value = item->text().trimmed();
        if (field == u"SpPrintQty"_s) {
            bool ok = false;
            const int n = item->text().trimmed().toInt(&ok);
            // An empty cell, text that is no whole number and a count above 10000 are refused:
            // 10000 passes, 10001 does not.
            if (!ok || n > 10000) {
                ShowWarning(u"打印份数请输入0到10000之间的整数。"_s, u"系统警告"_s);
                // Puts the stored count back. It also replaces every cell, which deletes the one
                // item points to, so the handler has to return without touching item again.
                reload();
                return;
            }
            value = n;
        } else if (field == u"SpOutPrice"_s) {
            const auto m = Money::tryParse(item->text());
            if (!m) {
                ShowWarning(u"送货单价请输入数字。"_s, u"系统警告"_s);
                reload();
                return;
            }
            value = QVariant::fromValue(*m);
        }
        // The grid's row number serves as the list's row number. That holds because reload fills
        // the rows in dataset order and leaves none out; sorting the grid would break it.
        Guarded([&] { BarcodeLabels::SetValue(item->row(), field, value); });
    });
}

TfrmPrintBarCode::~TfrmPrintBarCode() { BarcodeLabels::Close(); }

void TfrmPrintBarCode::reload()
{
    // Cells set from code raise itemChanged just as typing does. Without the flag, filling the
    // grid would write every cell back into the list.
    m_loading = true;
    Dataset &d = chosen();
    DBGridEh1->setRowCount(d.recordCount());
    for (int r = 0; r < d.recordCount(); ++r)
        for (int c = 0; c < int(std::size(kColumns)); ++c) {
            const QString field = QLatin1StringView(kColumns[c].field);
            const QVariant v = d.cell(r, d.fieldIndex(field));
            // A price is shown with two decimals, so 3.5 reads 3.50; an invalid price and the
            // other fields go through plain toString.
            auto *item = new QTableWidgetItem(field == u"SpOutPrice"_s && v.isValid() ? Money::fromVariant(v).toFixed(2)
                                                                                      : v.toString());
            if (field == u"SpOutPrice"_s || field == u"SpPrintQty"_s)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            DBGridEh1->setItem(r, c, item);
        }
    lbEmpty->setVisible(d.recordCount() == 0);
    m_loading = false;
}

void TfrmPrintBarCode::BitBtn3Click()
{
    TfrmSelectSp picker(this);
    Dataset &sps = *Tdm::instance()->fdSelectSP;
    Guarded([&] {
        picker.ShowSpInfo(QString());
        if (picker.FIsSelect) {
            QList<int> rows = picker.gdGrid->checkedRows();
            // Checked rows win; with none checked, the row the cursor stands on is taken as the
            // choice.
            if (rows.isEmpty() && sps.isActive() && !sps.isEmpty())
                rows << sps.currentRow();
            BarcodeLabels::AddProducts(sps, rows);
        }
    });
    // A guard of its own, so that the shared product dataset is closed even after picking failed.
    // It cannot be closed sooner, because AddProducts reads the chosen rows from it.
    Guarded([&] { sps.close(); });
    reload();
}

void TfrmPrintBarCode::BitBtn4Click()
{
    BarcodeLabels::Clear();
    reload();
}

void TfrmPrintBarCode::BitBtn1Click()
{
    DBGridEh1->setCurrentItem(nullptr);   // a cell still being typed in is taken first
    if (!chosen().isActive() || chosen().isEmpty()) {
        ShowWarning(u"没有数据可打印，请点击上面的【添加商品】按钮加入需要打印的商品。"_s, u"系统警告"_s);
        return;
    }
    int labels = 0;
    // A failed Expand ends here. Going on with labels still 0 would blame the failure on an empty
    // list.
    if (!Guarded([&] { labels = BarcodeLabels::Expand(); }))
        return;
    if (labels == 0) {
        // Every count is 0 or less: a blank page would print.
        ShowWarning(u"没有数据可打印，请点击上面的【添加商品】按钮加入需要打印的商品。"_s, u"系统警告"_s);
        return;
    }
    // No labels are handed over, only the report kind and an empty string, so Expand must have run
    // before this window opens.
    TfrmBillReport report(this);
    report.ShowReport(ReportStore::btBarCodeBySn, QString());
}
