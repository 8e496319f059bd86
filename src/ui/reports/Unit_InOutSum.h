#pragma once

#include "core/reports/StockReports.h"
#include "ui/reports/ReportPage.h"

#include <QPointer>

class QLabel;

// "进出存汇总": what came in, went out and is in stock, per warehouse and product.
class TfrmInOutSum : public TfrmReportPage
{
    Q_OBJECT
public:
    explicit TfrmInOutSum(QWidget *parent = nullptr);
    static inline QPointer<TfrmInOutSum> frmInOutSum;
    QLabel *Label3;
};
