/*
 * Ties command names and the bill viewing hook to the bill windows. The handlers look up the list
 * windows when they run, not when they are registered.
 */
#include "ui/bills/BillCommands.h"

#include "core/system/Commands.h"
#include "ui/bills/Unit_StockBill.h"
#include "ui/widgets/WindowHooks.h"
#include "ui/bills/Unit_BillList.h"
#include "ui/widgets/PageHost.h"

#include <QRadioButton>
#include <memory>

using namespace Qt::StringLiterals;

void RegisterBillCommands()
{
    // The home page's count of unapproved bills, after it opened the stock-out list.
    Commands::Register(u"glanceUnapproved"_s, [] {
        if (TfrmSXCH *list = TfrmSXCH::frmSXCH) {
            list->btnNotSh->setChecked(true);
            // setChecked does not emit clicked, so the signal is sent by hand for the slots that
            // listen to it.
            Q_EMIT list->btnNotSh->clicked(true);
        }
    });
    // A bill shown from a report's row.
    WindowHooks::viewBill = [](const QString &billType, const QString &billCode, QWidget *parent) {
        std::unique_ptr<TfrmStockBill> ed;
        if (billType == u"RK"_s)
            ed = std::make_unique<TfrmCKJHBill>(parent);
        else
            ed = std::make_unique<TfrmSXCHBill>(parent);
        // The window is destroyed as soon as ViewRecord returns.
        ed->ViewRecord(billCode);
    };
    Commands::Register(u"mmCKJH"_s, [] { ShowPage(TfrmCKJH::frmCKJH); });
    Commands::Register(u"mmSXCH"_s, [] { ShowPage(TfrmSXCH::frmSXCH); });
}
