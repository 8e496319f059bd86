#pragma once

#include "ui/widgets/UnitBaseForm.h"

class QLabel;
class QPushButton;
class QTableWidget;

// "打印条码标签": products with a barcode and how many labels each, printed through the
// report window with the label template.
class TfrmPrintBarCode : public TfrmBase
{
    Q_OBJECT
public:
    explicit TfrmPrintBarCode(QWidget *parent = nullptr);
    ~TfrmPrintBarCode() override;

    void BitBtn3Click();   // 添加商品
    void BitBtn4Click();   // 清空商品
    void BitBtn1Click();   // 打印条码
    void reload();         // the grid from the product list

    QPushButton *BitBtn1, *BitBtn2, *BitBtn3, *BitBtn4;
    QTableWidget *DBGridEh1;
    QLabel *lbEmpty;

private:
    bool m_loading = false;
};
