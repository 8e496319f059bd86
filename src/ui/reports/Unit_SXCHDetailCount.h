#pragma once

#include "core/reports/BillReports.h"
#include "ui/reports/ReportPage.h"

#include <QPointer>

// "出库单明细表": every stock-out line of a period with its bill; a row opens its bill.
class TfrmSXCHDetail : public TfrmReportPage
{
    Q_OBJECT
public:
    explicit TfrmSXCHDetail(QWidget *parent = nullptr)
        : TfrmReportPage(Reports::OutBillLines(), parent)
    {
    }
    static inline QPointer<TfrmSXCHDetail> frmSXCHDetail;
};
