/*
 * Opens the operators page through the static frmUserManager, which ShowPage receives when the
 * command runs.
 */
#include "ui/rights/RightsCommands.h"

#include "core/system/Commands.h"
#include "ui/rights/Unit_UserManager.h"
#include "ui/widgets/PageHost.h"

using namespace Qt::StringLiterals;

void RegisterRightsCommands()
{
    Commands::Register(u"mmOperMan"_s, [] { ShowPage(TfrmUserManager::frmUserManager); });
}
