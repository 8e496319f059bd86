#pragma once

#include "core/reports/ReportDef.h"
#include "core/reports/StockReports.h"
#include "core/sql/Dataset.h"
#include "ui/reports/UnitBaseQueryManagerForm.h"

#include <QPointer>
#include <functional>

class QFrame;
class QLabel;
class QLineEdit;
class QTreeWidget;

// "库存查看": every stock row with its product, by class, warehouse or a search; the reminder
// counts, the stock alarm list, and the commands on the stock table (cost, recompute, delete).
class TfrmViewStock : public TfrmBaseQueryNotLeftManager
{
    Q_OBJECT
public:
    explicit TfrmViewStock(QWidget *parent = nullptr);
    ~TfrmViewStock() override;
    static inline QPointer<TfrmViewStock> frmViewStock;
    class LiveFollower *live = nullptr;   // follows stock changed anywhere

    QString moduleName() const override { return QStringLiteral("mmViewStock"); }
    QStringList fieldInfoFilters() const override { return Reports::ViewStock().fieldInfoFilters; }
    void RefreshRecord() override;   // everything, whatever the tree, warehouse and search show
    void PrintRecord() override;

    void tvSpClassChange();
    void cbbStockChange();
    void btnSearchClick();
    void N12Click();   // 库存汇总提醒
    void N13Click();   // 库存明细提醒
    void N3Click();    // 自定义设置当前库存成本
    void N4Click();    // 设置当前库存成本为预设进价
    void N5Click();    // 设置当前成本为最后一次入库价
    void N7Click();    // 批量: 预设入库价
    void N8Click();    // 批量: 最后一次入库价
    void N10Click();   // 重新计算当前库存数量
    void N11Click();   // 删除选中的库存记录

    Dataset &rows() { return m_rows; }
    // The font colour of a row: gray for a retired product, red under the number in edtQty.
    QColor stockRowColor(int row) const;

    QLabel *Label1, *Label2;
    PickerCombo *cbbStock;
    QComboBox *cbbField;
    QLineEdit *edtKey, *edtQty;
    QCheckBox *cbxLike;
    QPushButton *btnSearch;
    QTreeWidget *tvSpClass;
    QFrame *pnlTip;
    QLabel *Label9, *Label10, *Label11;
    QPushButton *btnTipClose;
    QToolButton *btnTip;
    QMenu *StockTip;
    QAction *N12, *N13, *N3, *N4, *N5, *N6, *N7, *N8, *N10, *N11;

protected:
    void FormCreate() override;
    // Escape takes the reminder panel away first, the page only after.
    void keyPressEvent(QKeyEvent *e) override;

private:
    // Loads with the view's input; false when the load failed (the message was shown).
    void load(const StockView::Input &in);
    void openQuery();
    bool refuseEmpty(const QString &text, const QString &title);
    StockView::Key currentKey();
    QList<StockView::Key> allKeys();
    void costFailed(const std::exception &e);
    // 批量设置库存成本: asks, sets the cost of every row the view found, says it is done.
    void batchCost(const QString &question, const std::function<void(const QList<StockView::Key> &)> &set,
                   const QString &done);
    void showSumFooters(bool on);

    Dataset m_rows;
    Reports::Query m_query;   // what the grid shows
    int m_loads = 0;          // loads so far: a late total of an earlier load is dropped
};
