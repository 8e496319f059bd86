#include "ui/masterdata/MasterDataCommands.h"

#include "ui/masterdata/Unit_KgPinPaiColor.h"
#include "ui/masterdata/Unit_ZlCkInfo.h"
#include "ui/masterdata/Unit_ZlCustom.h"
#include "ui/masterdata/Unit_ZlSp.h"
#include "ui/masterdata/Unit_ZlEmployee.h"
#include "ui/shell/UnitMain.h"

using namespace Qt::StringLiterals;

void RegisterMasterDataCommands()
{
    TfrmMain::commands().insert(u"mmCkInfo"_s, [] { TfrmMain::instance()->ShowMPIForm(TfrmZlCkInfo::frmZlCkInfo); });
    TfrmMain::commands().insert(u"mmSpInfo"_s, [] { TfrmMain::instance()->ShowMPIForm(TfrmZlSp::frmZlSp); });
    TfrmMain::commands().insert(u"mmCustom"_s, [] { TfrmMain::instance()->ShowMPIForm(TfrmZlCustom::frmZlCustom); });
    TfrmMain::commands().insert(u"mmEmp"_s, [] { TfrmMain::instance()->ShowMPIForm(TfrmZlEmployee::frmZlEmployee); });
    const struct { const char *item; int kind; } lists[] = {
        {"mmColor", 1}, {"mmPinPai", 2}, {"mmSpKG", 3}, {"mmDW", 6}, {"mmMoneyType", 7}, {"mmOutType", 11}, {"mmInType", 10}};
    for (const auto &l : lists) {
        const int kind = l.kind;
        const QString item = QLatin1StringView(l.item);
        TfrmMain::commands().insert(item, [kind, item] {
            TfrmGroup dlg(TfrmMain::instance());
            dlg.ShowME(kind, item);
        });
    }
}
