#include "ui/widgets/Application.h"
#include "ui/widgets/Icons.h"
#include "ui/widgets/ProgramStyle.h"
#include "ui/widgets/Unit_Process.h"
#include "ui/widgets/WidgetPrompter.h"
#include "core/system/SingleInstance.h"
#include "core/system/TerminationSignals.h"
#include "core/system/Utf8Locale.h"
#include "ui/shell/StartUp.h"
#include "ui/bills/BillCommands.h"
#include "ui/rights/RightsCommands.h"
#include "ui/maintenance/MaintenanceCommands.h"
#include "ui/masterdata/MasterDataCommands.h"
#include "ui/reports/ReportCommands.h"
#include "ui/print/Unit_BillReport.h"
#include "ui/bills/UnitBaseBillForm.h"
#include "ui/widgets/WindowHooks.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QStyleFactory>
#include <QTranslator>

int main(int argc, char *argv[])
{
    EnsureUtf8Locale();   // before anything reads the locale
    VnApplication app(argc, argv);
    InstallProgramStyle();
    QApplication::setWindowIcon(ProgramIcon());

    // Qt's own dialogs (file choosers, input boxes) in Chinese.
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                          QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);

    WidgetPrompter prompter;
    SetPrompter(&prompter);
    ProcessProgressSink progress;
    SetProgressSink(&progress);

    // Each subsystem tells the shell what its menu commands run.
    RegisterMasterDataCommands();
    RegisterBillCommands();
    RegisterRightsCommands();
    RegisterMaintenanceCommands();
    RegisterReportCommands();
    InstallBillPrinting();
    // The print window prints the bills and the reports.
    TfrmBaseBillForm::printHook = PrintStoredBill;
    WindowHooks::printReport = PrintReport;

    SingleInstance instance;
    // Termination signals end the program in order, from here to the end, whatever step it is at.
    TerminationSignals::setHook([&instance](int signal) { EndProgramOnSignal(instance, signal); });
    const int rc = RunProgram(instance);
    TerminationSignals::setHook({});
    SetPrompter(nullptr);
    SetProgressSink(nullptr);
    return rc;
}
