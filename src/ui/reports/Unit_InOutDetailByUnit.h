#pragma once

#include "core/reports/StockReports.h"
#include "ui/reports/ReportPage.h"

#include <QPointer>

// "往来单位出入库明细": the bill lines of a period with their trading unit, prices and amounts.
class TfrmInOutDetailByUnit : public TfrmReportPage
{
    Q_OBJECT
public:
    explicit TfrmInOutDetailByUnit(QWidget *parent = nullptr)
        : TfrmReportPage(Reports::InOutDetailByUnit(), parent)
    {
    }
    static inline QPointer<TfrmInOutDetailByUnit> frmInOutDetailByUnit;
};
