#include "ui/bills/BillCommands.h"

#include "core/system/Commands.h"
#include "ui/bills/Unit_ShowStockWarning.h"
#include "ui/bills/Unit_StockBill.h"
#include "ui/widgets/PageHost.h"

using namespace Qt::StringLiterals;

void RegisterBillCommands()
{
    // The stock-warning list the main window shows once after start-up.
    Commands::Register(u"frmShowStockWarning"_s, [] {
        PageHost *host = PageHost::current();
        TfrmShowStockWarning dlg(host ? host->hostWindow() : nullptr);
        dlg.exec();
    });
    // Until the bill lists are there, their menu items open a new bill directly.
    Commands::Register(u"mmCKJH"_s, [] {
        PageHost *host = PageHost::current();
        TfrmCKJHBill ed(host ? host->hostWindow() : nullptr);
        ed.AddRecord();
    });
    Commands::Register(u"mmSXCH"_s, [] {
        PageHost *host = PageHost::current();
        TfrmSXCHBill ed(host ? host->hostWindow() : nullptr);
        ed.AddRecord();
    });
}
