#pragma once

#include "core/reports/BillReports.h"
#include "ui/reports/ReportPage.h"

#include <QPointer>

// "入库单明细表": every stock-in line of a period with its bill; a row opens its bill.
class TfrmCKJHDetail : public TfrmReportPage
{
    Q_OBJECT
public:
    explicit TfrmCKJHDetail(QWidget *parent = nullptr)
        : TfrmReportPage(Reports::InBillLines(), parent)
    {
    }
    static inline QPointer<TfrmCKJHDetail> frmCKJHDetail;
};
