#pragma once

#include "core/reports/BillReports.h"
#include "ui/reports/ReportPage.h"

#include <QPointer>

// "入库单统计表": stock-in lines totalled per trading unit, handler or product.
class TfrmCKCount : public TfrmReportPage
{
    Q_OBJECT
public:
    explicit TfrmCKCount(QWidget *parent = nullptr)
        : TfrmReportPage(Reports::InBillCounts(), parent)
    {
    }
    static inline QPointer<TfrmCKCount> frmCKCount;
};
