#include "ui/bills/BillCommands.h"

#include "core/system/Commands.h"
#include "ui/bills/Unit_ShowStockWarning.h"
#include "ui/bills/Unit_BillList.h"
#include "ui/widgets/PageHost.h"

#include <QRadioButton>

using namespace Qt::StringLiterals;

void RegisterBillCommands()
{
    // The home page's count of unapproved bills, after it opened the stock-out list.
    Commands::Register(u"glanceUnapproved"_s, [] {
        if (TfrmSXCH *list = TfrmSXCH::frmSXCH) {
            list->btnNotSh->setChecked(true);
            Q_EMIT list->btnNotSh->clicked(true);
        }
    });
    // The stock-warning list the main window shows once after start-up.
    Commands::Register(u"frmShowStockWarning"_s, [] {
        PageHost *host = PageHost::current();
        TfrmShowStockWarning dlg(host ? host->hostWindow() : nullptr);
        dlg.exec();
    });
    Commands::Register(u"mmCKJH"_s, [] { ShowPage(TfrmCKJH::frmCKJH); });
    Commands::Register(u"mmSXCH"_s, [] { ShowPage(TfrmSXCH::frmSXCH); });
}
