/*
 * Connects the master-data windows to the rest of the program: menu commands open the list pages
 * and the simple group lists, and the addRecord hook lets other windows open an editor in add
 * mode. The hook works on the datasets of Tdm that the list pages share, so addOnList must leave
 * an open list open and close one that it opened itself.
 */
#include "ui/masterdata/MasterDataCommands.h"

#include "core/system/Commands.h"
#include "ui/pickers/Unit_KgPinPaiColor.h"
#include "ui/masterdata/Unit_ZlCkInfo.h"
#include "ui/masterdata/Unit_ZlCustom.h"
#include "ui/masterdata/Unit_ZlEmployee.h"
#include "ui/masterdata/Unit_ZlSp.h"
#include "core/base/Common.h"
#include "core/base/Prompter.h"
#include "core/sql/Dataset.h"
#include "core/sql/SqlError.h"
#include "core/sql/SqlText.h"
#include "core/store/UnitDm.h"
#include "ui/widgets/PageHost.h"
#include "ui/widgets/WindowHooks.h"

using namespace Qt::StringLiterals;

namespace {
// Opens an editor in add mode on its list's data set, opening that empty first when no list is.
template <class Editor> void addOnList(Dataset &list, QWidget *parent)
{
    // Remembered before anything changes, because only a dataset opened here may be closed at the
    // end.
    const bool opened = !list.isActive();
    try {
        if (opened) {
            // 1=2 is never true, so the dataset opens with its columns but no rows.
            list.setSql(SqlBeforeWhere(list.sql()) + u" WHERE 1=2"_s);
            list.open();
        }
        Editor ed(parent);
        ed.AddRecord();
    } catch (const std::exception &e) {
        ShowError(u"打开窗体失败。"_s + ErrorText(e), u"错误提示"_s);
    }
    // Placed after the catch so that it also runs when the editor failed.
    if (opened)
        list.close();
}
} // namespace

void RegisterMasterDataCommands()
{
    // "新增" of the pickers and of the bill editors' warehouse box.
    WindowHooks::addRecord = [](WindowHooks::Record record, QWidget *parent) {
        Tdm *dm = Tdm::instance();
        // Without a Tdm the request is dropped silently.
        if (!dm)
            return;
        switch (record) {
        case WindowHooks::Record::Employee:
            addOnList<TfrmEditEmployee>(*dm->fdZlEmployee, parent);
            break;
        case WindowHooks::Record::Unit:
            addOnList<TfrmEditCustom>(*dm->fdZlCustom, parent);
            break;
        case WindowHooks::Record::Product:
            addOnList<TfrmEditSp>(*dm->fdSpInfo, parent);
            break;
        case WindowHooks::Record::Warehouse:
            addOnList<TfrmEditCkInfo>(*dm->fdZlCkInfo, parent);
            break;
        }
    };
    Commands::Register(u"mmCkInfo"_s, [] { ShowPage(TfrmZlCkInfo::frmZlCkInfo); });
    Commands::Register(u"mmSpInfo"_s, [] { ShowPage(TfrmZlSp::frmZlSp); });
    Commands::Register(u"mmCustom"_s, [] { ShowPage(TfrmZlCustom::frmZlCustom); });
    Commands::Register(u"mmEmp"_s, [] { ShowPage(TfrmZlEmployee::frmZlEmployee); });
    // The number is handed unchanged to TfrmGroup::ShowME, together with the command name.
    const struct { const char *item; int kind; } lists[] = {
        {"mmColor", 1}, {"mmPinPai", 2}, {"mmSpKG", 3}, {"mmDW", 6}, {"mmMoneyType", 7}, {"mmOutType", 11}, {"mmInType", 10}};
    for (const auto &l : lists) {
        // The array is gone by the time a command runs, so the lambda needs copies of both values.
        const int kind = l.kind;
        const QString item = QLatin1StringView(l.item);
        Commands::Register(item, [kind, item] {
            PageHost *host = PageHost::current();
            TfrmGroup dlg(host ? host->hostWindow() : nullptr);
            dlg.ShowME(kind, item);
        });
    }
}
