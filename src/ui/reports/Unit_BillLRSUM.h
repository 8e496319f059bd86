#pragma once

#include "core/reports/BillReports.h"
#include "ui/reports/ReportPage.h"

#include <QPointer>

// "整张出库单利润统计": per approved stock-out bill, its amount due less its lines' cost.
class TfrmBillLRSum : public TfrmReportPage
{
    Q_OBJECT
public:
    explicit TfrmBillLRSum(QWidget *parent = nullptr)
        : TfrmReportPage(Reports::BillProfit(), parent)
    {
    }
    static inline QPointer<TfrmBillLRSum> frmBillLRSum;
};
