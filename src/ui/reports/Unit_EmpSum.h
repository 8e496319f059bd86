/*
 * Hands the report definition Reports::OutByHandler to the shared report page, which does the
 * work; frmEmpSum reads null once its window is destroyed.
 */
#pragma once

#include "core/reports/SaleReports.h"
#include "ui/reports/ReportPage.h"

#include <QPointer>

// "按经手人统计报表": stock-out bills per handler.
class TfrmEmpSum : public TfrmReportPage
{
    Q_OBJECT
public:
    explicit TfrmEmpSum(QWidget *parent = nullptr)
        : TfrmReportPage(Reports::OutByHandler(), parent)
    {
    }
    static inline QPointer<TfrmEmpSum> frmEmpSum;
};
