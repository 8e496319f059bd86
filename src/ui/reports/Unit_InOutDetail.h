#pragma once

#include "core/reports/StockReports.h"
#include "ui/reports/ReportPage.h"

#include <QPointer>

// "库存出入明细报表": every bill line of a period, issues with negative quantities.
class TfrmInOutDetail : public TfrmReportPage
{
    Q_OBJECT
public:
    explicit TfrmInOutDetail(QWidget *parent = nullptr)
        : TfrmReportPage(Reports::InOutDetail(), parent)
    {
    }
    static inline QPointer<TfrmInOutDetail> frmInOutDetail;
};
