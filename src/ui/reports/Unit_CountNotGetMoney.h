#pragma once

#include "core/reports/BillReports.h"
#include "ui/reports/ReportPage.h"

#include <QPointer>

// "应收款统计": per trading unit, what the approved stock-out bills say is owed to us.
class TfrmYsGetCount : public TfrmReportPage
{
    Q_OBJECT
public:
    explicit TfrmYsGetCount(QWidget *parent = nullptr)
        : TfrmReportPage(Reports::Receivables(), parent)
    {
    }
    static inline QPointer<TfrmYsGetCount> frmYsGetCount;
};
