#pragma once

#include "core/reports/BillReports.h"
#include "ui/reports/ReportPage.h"

#include <QPointer>

// "商品利润明细": per approved stock-out line, its amount less the cost stored on it.
class TfrmSpLR : public TfrmReportPage
{
    Q_OBJECT
public:
    explicit TfrmSpLR(QWidget *parent = nullptr)
        : TfrmReportPage(Reports::LineProfit(), parent)
    {
    }
    static inline QPointer<TfrmSpLR> frmSpLR;
};
