#include "ui/reports/ReportCommands.h"

#include "core/system/Commands.h"
#include "ui/reports/Unit_InOutDetail.h"
#include "ui/reports/Unit_InOutDetailByUnit.h"
#include "ui/reports/Unit_InOutSum.h"
#include "ui/reports/Unit_ViewStock.h"
#include "ui/widgets/PageHost.h"

using namespace Qt::StringLiterals;

void RegisterReportCommands()
{
    Commands::Register(u"mmViewStock"_s, [] { ShowPage(TfrmViewStock::frmViewStock); });
    Commands::Register(u"mmJXCSUM"_s, [] { ShowPage(TfrmInOutSum::frmInOutSum); });
    Commands::Register(u"mmJXCDetail"_s, [] { ShowPage(TfrmInOutDetail::frmInOutDetail); });
    Commands::Register(u"mmInOutDetailByUnit"_s, [] { ShowPage(TfrmInOutDetailByUnit::frmInOutDetailByUnit); });
}
