#pragma once

#include "ui/widgets/UnitBaseForm.h"

class DataGrid;
class Dataset;
class QDateEdit;
class QPushButton;

// "单据选择": bills of one kind in a date range, and the lines of the current bill to copy.
class TfrmSelectDBill : public TfrmBase
{
    Q_OBJECT
public:
    explicit TfrmSelectDBill(QWidget *parent = nullptr);
    ~TfrmSelectDBill() override;
    void listBills();    // "查询"
    void loadLines();
    void confirm();      // "确定(&S)"

    QString FstrBillType;
    bool FIsSelect = false;
    Dataset *FDQuery1, *fdQuery2;
    QDateEdit *dt1, *dt2;
    DataGrid *DBGrid, *DBGridDetail;
    QPushButton *btnQuery, *btnAll, *btnNone, *btnOK, *btnClose;

protected:
    void showEvent(QShowEvent *e) override;

private:
    bool m_shown = false;
};
