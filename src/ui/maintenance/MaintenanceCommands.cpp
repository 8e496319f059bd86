#include "ui/maintenance/MaintenanceCommands.h"

#include "core/system/Commands.h"
#include "ui/maintenance/Unit_InitSys.h"
#include "ui/maintenance/Unit_SQL.h"
#include "ui/widgets/PageHost.h"

using namespace Qt::StringLiterals;

void RegisterMaintenanceCommands()
{
    Commands::Register(u"mmClean"_s, [] {
        PageHost *host = PageHost::current();
        TfrmInitSys dlg(host ? host->hostWindow() : nullptr);
        dlg.exec();
    });
    Commands::Register(u"mmSQL"_s, [] {
        PageHost *host = PageHost::current();
        TfrmSQL dlg(host ? host->hostWindow() : nullptr);
        dlg.exec();
    });
}
