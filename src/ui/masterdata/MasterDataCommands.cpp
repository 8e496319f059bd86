#include "ui/masterdata/MasterDataCommands.h"

#include "core/system/Commands.h"
#include "ui/masterdata/Unit_KgPinPaiColor.h"
#include "ui/masterdata/Unit_ZlCkInfo.h"
#include "ui/masterdata/Unit_ZlCustom.h"
#include "ui/masterdata/Unit_ZlEmployee.h"
#include "ui/masterdata/Unit_ZlSp.h"
#include "ui/widgets/PageHost.h"

using namespace Qt::StringLiterals;

void RegisterMasterDataCommands()
{
    Commands::Register(u"mmCkInfo"_s, [] { ShowPage(TfrmZlCkInfo::frmZlCkInfo); });
    Commands::Register(u"mmSpInfo"_s, [] { ShowPage(TfrmZlSp::frmZlSp); });
    Commands::Register(u"mmCustom"_s, [] { ShowPage(TfrmZlCustom::frmZlCustom); });
    Commands::Register(u"mmEmp"_s, [] { ShowPage(TfrmZlEmployee::frmZlEmployee); });
    const struct { const char *item; int kind; } lists[] = {
        {"mmColor", 1}, {"mmPinPai", 2}, {"mmSpKG", 3}, {"mmDW", 6}, {"mmMoneyType", 7}, {"mmOutType", 11}, {"mmInType", 10}};
    for (const auto &l : lists) {
        const int kind = l.kind;
        const QString item = QLatin1StringView(l.item);
        Commands::Register(item, [kind, item] {
            PageHost *host = PageHost::current();
            TfrmGroup dlg(host ? host->hostWindow() : nullptr);
            dlg.ShowME(kind, item);
        });
    }
}
