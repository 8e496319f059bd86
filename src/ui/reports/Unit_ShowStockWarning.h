#pragma once

#include "ui/widgets/UnitBaseForm.h"

class DataGrid;
class QPushButton;

// "库存警报簿": the products outside their stock limits, as Tdm::IfShowStockWarning left them
// in fdShowWarning.
class TfrmShowStockWarning : public TfrmBase
{
    Q_OBJECT
public:
    explicit TfrmShowStockWarning(QWidget *parent = nullptr);
    DataGrid *DBGrid;
    QPushButton *btnExcel;
};
