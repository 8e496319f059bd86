/*
 * Registers, under string names, the commands that open the stock and report pages, plus the
 * stock-warning dialog and two commands for the home page's figures. The page commands only hand a
 * page's static pointer to ShowPage. The two glance commands open nothing themselves: they expect
 * the page to be there already, then set its dates and approval filter and compute it again.
 * RegisterReportCommands has to run before one of these names is used.
 */
#include "ui/reports/ReportCommands.h"

#include "core/system/Commands.h"
#include "ui/reports/Unit_CKJHDetail.h"
#include "ui/reports/Unit_SXCHDetailCount.h"
#include "ui/reports/Unit_CKCount.h"
#include "ui/reports/Unit_XSCount.h"
#include "ui/reports/Unit_CountNotGetMoney.h"
#include "ui/reports/Unit_CountNotPayMoney.h"
#include "ui/reports/Unit_SpLRSum.h"
#include "ui/reports/Unit_BillLRSUM.h"
#include "ui/reports/Unit_EmpSum.h"
#include "ui/reports/Unit_InOutDetail.h"
#include "ui/reports/Unit_KhSum.h"
#include "ui/reports/Unit_SaleReport.h"
#include "ui/reports/Unit_InOutDetailByUnit.h"
#include "ui/reports/Unit_InOutSum.h"
#include "ui/reports/Unit_ViewStock.h"
#include "ui/reports/Unit_ShowStockWarning.h"
#include "ui/widgets/Guard.h"
#include "ui/widgets/PageHost.h"

#include <QCheckBox>
#include <QDateEdit>

using namespace Qt::StringLiterals;

namespace {
// A period page opened from the home page's figure: the figure's days, approved bills only.
void approvedOnly(TfrmReportPage *page, const QDate &from, const QDate &to)
{
    // The page may not have opened, for instance when the user lacks the right to it; then there
    // is nothing to set.
    if (!page)
        return;
    // Dates and filter are set before RefreshRecord, which reads the panel at the moment it runs.
    page->dDate1->setDate(from);
    page->dDate2->setDate(to);
    // Box and text are both needed, since the text of an unticked filter is ignored. A page
    // without this filter is computed by its dates alone.
    if (QCheckBox *check = page->filterCheck(u"Sh"_s)) {
        check->setChecked(true);
        TfrmReportPage::setFilterText(page->filterCombo(u"Sh"_s), u"已审核"_s);
    }
    Guarded([page] { page->RefreshRecord(); });
}
} // namespace

void RegisterReportCommands()
{
    // The stock-warning list the main window shows once after start-up.
    Commands::Register(u"frmShowStockWarning"_s, [] {
        // Without a current host the dialog simply has no parent window.
        PageHost *host = PageHost::current();
        TfrmShowStockWarning dlg(host ? host->hostWindow() : nullptr);
        dlg.exec();
    });
    // After the home page opened the page of its figure (rights checked there).
    Commands::Register(u"glanceTodayOut"_s, [] {
        approvedOnly(TfrmDaySaleBill::frmDaySaleBill, QDate::currentDate(), QDate::currentDate());
    });
    Commands::Register(u"glanceMonthOut"_s, [] {
        // Read once, so that year, month and number of days all come from the same date.
        const QDate t = QDate::currentDate();
        // The range runs to the last day of the month, days still to come included: on 10 February
        // 2024 it is 1 to 29 February.
        approvedOnly(TfrmMonthSaleBill::frmMonthSaleBill, QDate(t.year(), t.month(), 1),
                     QDate(t.year(), t.month(), t.daysInMonth()));
    });
    // The lambdas capture nothing and read the page pointer when the command runs, not at
    // registration, so the pointer may change in between.
    Commands::Register(u"mmViewStock"_s, [] { ShowPage(TfrmViewStock::frmViewStock); });
    Commands::Register(u"mmJXCSUM"_s, [] { ShowPage(TfrmInOutSum::frmInOutSum); });
    Commands::Register(u"mmJXCDetail"_s, [] { ShowPage(TfrmInOutDetail::frmInOutDetail); });
    Commands::Register(u"mmInOutDetailByUnit"_s, [] { ShowPage(TfrmInOutDetailByUnit::frmInOutDetailByUnit); });
    Commands::Register(u"mmCKJHDetail"_s, [] { ShowPage(TfrmCKJHDetail::frmCKJHDetail); });
    Commands::Register(u"mmSXCHDetail"_s, [] { ShowPage(TfrmSXCHDetail::frmSXCHDetail); });
    Commands::Register(u"mmCKCount"_s, [] { ShowPage(TfrmCKCount::frmCKCount); });
    Commands::Register(u"mmXSCount"_s, [] { ShowPage(TfrmXSCount::frmXSCount); });
    Commands::Register(u"mmYs"_s, [] { ShowPage(TfrmYsGetCount::frmYsGetCount); });
    Commands::Register(u"mmYf"_s, [] { ShowPage(TfrmYfGetCount::frmYfGetCount); });
    Commands::Register(u"mmSpLR"_s, [] { ShowPage(TfrmSpLR::frmSpLR); });
    Commands::Register(u"mmBillLR"_s, [] { ShowPage(TfrmBillLRSum::frmBillLRSum); });
    Commands::Register(u"N5"_s, [] { ShowPage(TfrmDaySale::frmDaySale); });
    Commands::Register(u"N10"_s, [] { ShowPage(TfrmMonthSale::frmMonthSale); });
    Commands::Register(u"N14"_s, [] { ShowPage(TfrmYearSale::frmYearSale); });
    // N2 and N6 open the same two pages that glanceTodayOut and glanceMonthOut fill in.
    Commands::Register(u"N2"_s, [] { ShowPage(TfrmDaySaleBill::frmDaySaleBill); });
    Commands::Register(u"N6"_s, [] { ShowPage(TfrmMonthSaleBill::frmMonthSaleBill); });
    Commands::Register(u"N13"_s, [] { ShowPage(TfrmYearSaleBill::frmYearSaleBill); });
    Commands::Register(u"mmkhsum"_s, [] { ShowPage(TfrmKhSum::frmKhSum); });
    Commands::Register(u"mmEmpSum"_s, [] { ShowPage(TfrmEmpSum::frmEmpSum); });
}
