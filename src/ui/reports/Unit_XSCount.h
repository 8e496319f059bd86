#pragma once

#include "core/reports/BillReports.h"
#include "ui/reports/ReportPage.h"

#include <QPointer>

// "出库单统计报表": stock-out lines totalled per trading unit, handler or product.
class TfrmXSCount : public TfrmReportPage
{
    Q_OBJECT
public:
    explicit TfrmXSCount(QWidget *parent = nullptr)
        : TfrmReportPage(Reports::OutBillCounts(), parent)
    {
    }
    static inline QPointer<TfrmXSCount> frmXSCount;
};
