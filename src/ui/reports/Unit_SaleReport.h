/*
 * Turns a period and a flag into one of the stock-out report definitions and passes it to the
 * shared report page. TfrmSaleReport makes that choice once, at construction; the classes derived
 * from it just fix the two arguments. They add no behaviour, but give each report its own type and
 * its own static window pointer.
 */
#pragma once

#include "core/reports/SaleReports.h"
#include "ui/reports/ReportPage.h"

#include <QPointer>

// Stock-out per period: one window, the period and whether per product or per whole bill given.
class TfrmSaleReport : public TfrmReportPage
{
    Q_OBJECT
public:
    // The definition is chosen before the base is built: Day with false gives SaleByProduct(Day),
    // Day with true gives SaleByBill(Day).
    TfrmSaleReport(Reports::Period period, bool byBill, QWidget *parent = nullptr)
        : TfrmReportPage(byBill ? Reports::SaleByBill(period) : Reports::SaleByProduct(period), parent)
    {
    }
};

// "每日商品出库统计", "每月商品出库统计", "年终出库报表": per period and product.
class TfrmDaySale : public TfrmSaleReport
{
    Q_OBJECT
public:
    explicit TfrmDaySale(QWidget *parent = nullptr) : TfrmSaleReport(Reports::Period::Day, false, parent) {}
    // Null until a window is assigned and null again once that window is destroyed, so test it
    // before use.
    static inline QPointer<TfrmDaySale> frmDaySale;
};
class TfrmMonthSale : public TfrmSaleReport
{
    Q_OBJECT
public:
    explicit TfrmMonthSale(QWidget *parent = nullptr) : TfrmSaleReport(Reports::Period::Month, false, parent) {}
    static inline QPointer<TfrmMonthSale> frmMonthSale;
};
class TfrmYearSale : public TfrmSaleReport
{
    Q_OBJECT
public:
    explicit TfrmYearSale(QWidget *parent = nullptr) : TfrmSaleReport(Reports::Period::Year, false, parent) {}
    static inline QPointer<TfrmYearSale> frmYearSale;
};

// "每日商品送货统计", "每月商品送货统计", "年终销售报表": per period, whole bills.
class TfrmDaySaleBill : public TfrmSaleReport
{
    Q_OBJECT
public:
    explicit TfrmDaySaleBill(QWidget *parent = nullptr) : TfrmSaleReport(Reports::Period::Day, true, parent) {}
    static inline QPointer<TfrmDaySaleBill> frmDaySaleBill;
};
class TfrmMonthSaleBill : public TfrmSaleReport
{
    Q_OBJECT
public:
    explicit TfrmMonthSaleBill(QWidget *parent = nullptr) : TfrmSaleReport(Reports::Period::Month, true, parent) {}
    static inline QPointer<TfrmMonthSaleBill> frmMonthSaleBill;
};
class TfrmYearSaleBill : public TfrmSaleReport
{
    Q_OBJECT
public:
    explicit TfrmYearSaleBill(QWidget *parent = nullptr) : TfrmSaleReport(Reports::Period::Year, true, parent) {}
    static inline QPointer<TfrmYearSaleBill> frmYearSaleBill;
};
