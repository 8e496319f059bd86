#pragma once

#include "ui/widgets/UnitBaseForm.h"

class DataGrid;
class QDateEdit;
class QPushButton;

// "近期价格比较": recent prices of a product for a trading unit; the caller has opened
// Tdm::fdQueryPrice for this month and named the bill type, product and unit, and reads
// FstrPrice afterwards (empty when none was chosen).
class TfrmQueryPrice : public TfrmBase
{
    Q_OBJECT
public:
    explicit TfrmQueryPrice(QWidget *parent = nullptr);
    void query();         // "查询"
    void choosePrice();   // "选择价格"

    QString billType, productCode, cusCode;
    QString FstrPrice;
    QDateEdit *dt1, *dt2;
    DataGrid *DBGridEh1;
    QPushButton *btnQuery, *btnSelect, *btnClose;
};
