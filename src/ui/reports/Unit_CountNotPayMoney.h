#pragma once

#include "core/reports/BillReports.h"
#include "ui/reports/ReportPage.h"

#include <QPointer>

// "应付款统计": per trading unit, what the approved stock-in bills say we owe.
class TfrmYfGetCount : public TfrmReportPage
{
    Q_OBJECT
public:
    explicit TfrmYfGetCount(QWidget *parent = nullptr)
        : TfrmReportPage(Reports::Payables(), parent)
    {
    }
    static inline QPointer<TfrmYfGetCount> frmYfGetCount;
};
