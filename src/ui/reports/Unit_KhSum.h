/*
 * Hands the report definition Reports::OutByUnit to the shared report page, which does the work;
 * frmKhSum reads null once its window is destroyed.
 */
#pragma once

#include "core/reports/SaleReports.h"
#include "ui/reports/ReportPage.h"

#include <QPointer>

// "按往来单位统计出库": stock-out bills per trading unit.
class TfrmKhSum : public TfrmReportPage
{
    Q_OBJECT
public:
    explicit TfrmKhSum(QWidget *parent = nullptr)
        : TfrmReportPage(Reports::OutByUnit(), parent)
    {
    }
    static inline QPointer<TfrmKhSum> frmKhSum;
};
