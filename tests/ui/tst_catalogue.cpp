/*
 * Checks the rights catalogue in the database against the real windows. A table maps each menu
 * command to factories for the windows it opens; the test then walks the catalogue's rows, builds
 * a command's windows when it first meets the command, and looks for the row's control among their
 * object names. A new command with guarded controls therefore needs an entry in the table, or the
 * test fails.
 */
#include "Fixture.h"
#include "ScriptedPrompter.h"
#include "core/sql/SqlText.h"
#include "core/store/AppState.h"
#include "ui/bills/Unit_BillList.h"
#include "ui/bills/Unit_StockBill.h"
#include "ui/pickers/Unit_KgPinPaiColor.h"
#include "ui/masterdata/Unit_ZlCkInfo.h"
#include "ui/masterdata/Unit_ZlCustom.h"
#include "ui/masterdata/Unit_ZlEmployee.h"
#include "ui/masterdata/Unit_ZlSp.h"
#include "ui/reports/Unit_BillLRSUM.h"
#include "ui/reports/Unit_CKCount.h"
#include "ui/reports/Unit_CKJHDetail.h"
#include "ui/reports/Unit_CountNotGetMoney.h"
#include "ui/reports/Unit_CountNotPayMoney.h"
#include "ui/reports/Unit_EmpSum.h"
#include "ui/reports/Unit_InOutDetail.h"
#include "ui/reports/Unit_KhSum.h"
#include "ui/reports/Unit_SaleReport.h"
#include "ui/reports/Unit_SXCHDetailCount.h"
#include "ui/reports/Unit_SpLRSum.h"
#include "ui/reports/Unit_XSCount.h"
#include "ui/reports/Unit_InOutDetailByUnit.h"
#include "ui/reports/Unit_InOutSum.h"
#include "ui/reports/Unit_ViewStock.h"

#include <QSqlQuery>
#include <QtTest>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

// Every guarded control the rights catalogue names exists under that name in a window its
// menu command opens: a misspelt row would guard nothing.
class TestCatalogue : public QObject, public TestFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QVERIFY(setUp()); }
    void cleanup() { tearDown(); }

    void everyRowNamesAControl()
    {
        ScriptedPrompter prompter;
        using Make = std::function<std::unique_ptr<QWidget>()>;
        // Seven commands share this one window class, so the factory is written once and handed to
        // each.
        auto group = [] { return Make([] { return std::make_unique<TfrmGroup>(); }); };
        // Holds factories, not windows, so a window is built only when a row asks for it. Commands
        // with both a list and a bill window have two entries, and a control may be in either.
        const QHash<QString, QList<Make>> windows{
            {u"mmSpInfo"_s, {[] { return std::make_unique<TfrmZlSp>(); }}},
            {u"mmCustom"_s, {[] { return std::make_unique<TfrmZlCustom>(); }}},
            {u"mmEmp"_s, {[] { return std::make_unique<TfrmZlEmployee>(); }}},
            {u"mmCkInfo"_s, {[] { return std::make_unique<TfrmZlCkInfo>(); }}},
            {u"mmColor"_s, {group()}}, {u"mmPinPai"_s, {group()}}, {u"mmSpKG"_s, {group()}}, {u"mmDW"_s, {group()}},
            {u"mmMoneyType"_s, {group()}}, {u"mmOutType"_s, {group()}}, {u"mmInType"_s, {group()}},
            {u"mmCKJH"_s, {[] { return std::make_unique<TfrmCKJH>(); }, [] { return std::make_unique<TfrmCKJHBill>(); }}},
            {u"mmSXCH"_s, {[] { return std::make_unique<TfrmSXCH>(); }, [] { return std::make_unique<TfrmSXCHBill>(); }}},
            {u"mmViewStock"_s, {[] { return std::make_unique<TfrmViewStock>(); }}},
            {u"mmJXCSUM"_s, {[] { return std::make_unique<TfrmInOutSum>(); }}},
            {u"mmJXCDetail"_s, {[] { return std::make_unique<TfrmInOutDetail>(); }}},
            {u"mmInOutDetailByUnit"_s, {[] { return std::make_unique<TfrmInOutDetailByUnit>(); }}},
            {u"mmCKJHDetail"_s, {[] { return std::make_unique<TfrmCKJHDetail>(); }}},
            {u"mmSXCHDetail"_s, {[] { return std::make_unique<TfrmSXCHDetail>(); }}},
            {u"mmCKCount"_s, {[] { return std::make_unique<TfrmCKCount>(); }}},
            {u"mmXSCount"_s, {[] { return std::make_unique<TfrmXSCount>(); }}},
            {u"mmYs"_s, {[] { return std::make_unique<TfrmYsGetCount>(); }}},
            {u"mmYf"_s, {[] { return std::make_unique<TfrmYfGetCount>(); }}},
            {u"mmSpLR"_s, {[] { return std::make_unique<TfrmSpLR>(); }}},
            {u"mmBillLR"_s, {[] { return std::make_unique<TfrmBillLRSum>(); }}},
            {u"mmDaySaleReport"_s, {[] { return std::make_unique<TfrmDaySale>(); }}},
            {u"mmMonthSaleReport"_s, {[] { return std::make_unique<TfrmMonthSale>(); }}},
            {u"mmYearSaleReport"_s, {[] { return std::make_unique<TfrmYearSale>(); }}},
            {u"mmkhsum"_s, {[] { return std::make_unique<TfrmKhSum>(); }}},
            {u"mmEmpSum"_s, {[] { return std::make_unique<TfrmEmpSum>(); }}},
        };
        // The table is joined to itself: a row's UPKEY is the MAINKEY of its parent, so p is the
        // command and c the control. Rows without a parent drop out of the join.
        QSqlQuery q = RunQuery(db(), u"SELECT p.MODULEENNAME, c.MODULEENNAME FROM ZLFUNMODULE c "
                                     u"JOIN ZLFUNMODULE p ON p.MAINKEY = c.UPKEY ORDER BY c.MAINKEY"_s);
        int checked = 0;
        QHash<QString, QStringList> names;   // objectNames under each command, lower case
        while (q.next()) {
            const QString command = q.value(0).toString().trimmed();
            const QString control = q.value(1).toString().trimmed();
            QVERIFY2(windows.contains(command), qPrintable(u"no window known for "_s + command));
            // Building a window is the costly step, so it is done once per command and later rows
            // use the stored names.
            if (!names.contains(command)) {
                QStringList all;
                for (const Make &make : windows[command]) {
                    std::unique_ptr<QWidget> w = make();
                    // The search goes through all levels below the window and takes any QObject,
                    // so a control that is not a widget is found too. Only the names are kept; the
                    // window is destroyed at the end of each pass.
                    for (QObject *o : w->findChildren<QObject *>())
                        all << o->objectName().toLower();
                }
                names.insert(command, all);
            }
            // Both sides are in lower case, so a difference in case alone is no failure. The
            // message gives the command and the control.
            QVERIFY2(names[command].contains(control.toLower()), qPrintable(command + u" → "_s + control));
            ++checked;
        }
        // Without this, a query that returned no rows would pass having compared nothing.
        QVERIFY(checked > 50);
    }
};

QTEST_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
