/*
 * Gives commands their icons and puts them on buttons and menu items. A table built once maps a
 * command name to a theme icon name and a drawing in the resources; CommandIcon turns that entry
 * into a QIcon and keeps it for the next request. The Decorate functions go through CommandIcon,
 * normally with the widget's objectName, so that name has to be set first. An icon already present
 * is kept, and a name outside the table changes nothing.
 */
#include "ui/widgets/Icons.h"

#include <QAbstractButton>
#include <QAction>
#include <QHash>
#include <QMenu>
#include <QMenuBar>

using namespace Qt::StringLiterals;

namespace {

// The pointers refer to the string literals in table(), which live as long as the program, so
// copying an entry copies no text.
struct Entry
{
    const char *theme;   // the freedesktop icon name; empty when themes have no fitting one
    const char *own;     // the drawing in :/icons
};

// Filled by the lambda on the first call and constant afterwards. Names are matched exactly,
// including case, which is why both "btnSh" and "btnSH" are listed.
const QHash<QString, Entry> &table()
{
    static const QHash<QString, Entry> t = [] {
        QHash<QString, Entry> h;
        // Several names can share one pair of icons. insert() replaces an existing value, so if a
        // name were listed twice, the later line would win.
        auto add = [&h](std::initializer_list<const char *> names, const char *theme, const char *own) {
            for (const char *n : names)
                h.insert(QString::fromLatin1(n), Entry{theme, own});
        };
        // Toolbar buttons of lists, pages and editors.
        add({"btnAdd"}, "document-new", "add");
        add({"btnMod"}, "document-edit", "edit");
        add({"btnDel"}, "edit-delete", "trash");
        // An empty theme name makes CommandIcon use the drawing without asking the theme.
        add({"btnView"}, "", "view");
        add({"btnRefresh"}, "view-refresh", "refresh");
        add({"btnExcel"}, "x-office-spreadsheet", "export");
        add({"btnImport"}, "document-import", "import");   // the lists' 打印 button where it imports
        add({"btnPrint"}, "document-print", "print");
        add({"btnSet", "btnMore"}, "", "more");
        add({"btnClose"}, "window-close", "close");
        add({"btnClass"}, "folder", "folder");
        add({"btnSave"}, "document-save", "save");
        add({"btnSh", "btnSH"}, "", "approve");
        add({"btnNoSh"}, "edit-undo", "unapprove");
        add({"btnClean"}, "edit-clear", "clear");
        add({"btnSelectAll"}, "edit-select-all", "selectall");
        add({"btnTip"}, "dialog-information", "info");
        add({"btnQuery", "btnSearch"}, "system-search", "search");
        // 系统管理
        add({"mmSysSet"}, "preferences-system", "settings");
        add({"mmOperMan"}, "system-users", "users");
        add({"mmModWenTi"}, "dialog-question", "question");
        add({"mmModPas"}, "dialog-password", "key");
        add({"mmBackup"}, "", "backup");
        add({"mmRest"}, "document-revert", "restore");
        add({"mmSQL"}, "utilities-terminal", "database");
        add({"mmClean"}, "edit-clear-all", "clear");
        add({"mmClose"}, "window-close", "close");
        add({"N9"}, "system-reboot", "restart");
        add({"mmLock"}, "system-lock-screen", "lock");
        add({"mmOut"}, "application-exit", "exit");
        // 基础资料
        add({"mmSpInfo"}, "package-x-generic", "product");
        add({"mmCustom"}, "x-office-address-book", "contact");
        add({"mmEmp"}, "avatar-default", "person");
        add({"mmCkInfo"}, "", "warehouse");
        add({"mmColor"}, "", "palette");
        add({"mmPinPai"}, "", "tag");
        add({"mmSpKG"}, "", "ruler");
        add({"mmDW"}, "", "unit");
        add({"mmMoneyType"}, "", "money");
        add({"mmOutType", "mmInType", "mmType", "btnType"}, "", "list");
        // 出入库管理
        add({"mmCKJH"}, "", "stockin");
        add({"mmSXCH"}, "", "stockout");
        add({"mmViewStock"}, "", "stock");
        add({"mmJXCSUM", "mmReport", "btnReport"}, "x-office-spreadsheet", "table");
        add({"mmJXCDetail", "mmInOutDetailByUnit"}, "", "list");
        // 对账分析
        add({"mmCKJHDetail"}, "", "reportin");
        add({"mmSXCHDetail"}, "", "reportout");
        add({"mmCKCount", "mmXSCount"}, "", "chart");
        add({"mmYs"}, "", "receivable");
        add({"mmYf"}, "", "payable");
        add({"mmSpLR", "mmBillLR"}, "", "profit");
        add({"mmDaySaleReport", "mmMonthSaleReport", "mmYearSaleReport", "N2", "N5", "N6", "N10", "N13", "N14"},
            "x-office-calendar", "calendar");
        add({"mmkhsum", "mmEmpSum"}, "", "pie");
        // 系统帮助
        add({"mmHelp"}, "help-contents", "help");
        add({"N11"}, "mail-send", "mail");
        add({"mmUrl"}, "web-browser", "web");
        add({"QQQQ1"}, "", "chat");
        add({"mmAbout"}, "help-about", "info");
        return h;
    }();
    return t;
}

} // namespace

QString CommandIconFile(const QString &name)
{
    const auto it = table().constFind(name);
    // The bare name, without the ":/icons/" and ".svg" that CommandIcon adds: "btnDel" gives
    // "trash".
    return it == table().cend() ? QString() : QString::fromLatin1(it->own);
}

QIcon CommandIcon(const QString &name)
{
    const auto it = table().constFind(name);
    // Unknown names leave before the cache is touched, so it holds only names from the table.
    if (it == table().cend())
        return {};
    // Keyed by command name, not by drawing: "btnClose" and "mmClose" share an entry's contents
    // but are cached separately. The choice between theme icon and drawing is made on the first
    // request for a name and then reused.
    static QHash<QString, QIcon> cache;
    if (const auto c = cache.constFind(name); c != cache.cend())
        return *c;
    const QIcon own(u":/icons/"_s + QString::fromLatin1(it->own) + u".svg"_s);
    const QString theme = QString::fromLatin1(it->theme);
    // fromTheme returns its second argument when the theme lacks the icon. For "btnDel" it asks
    // for "edit-delete" and falls back to :/icons/trash.svg.
    const QIcon icon = theme.isEmpty() ? own : QIcon::fromTheme(theme, own);
    cache.insert(name, icon);
    return icon;
}

QIcon ProgramIcon() { return QIcon(u":/icons/varnok.svg"_s); }

void DecorateButton(QAbstractButton *button, const QString &command)
{
    if (!button || !button->icon().isNull())
        return;
    // A given command takes precedence over the objectName, for buttons that are not named after
    // the command they run.
    const QIcon icon = CommandIcon(command.isEmpty() ? button->objectName() : command);
    if (!icon.isNull())
        button->setIcon(icon);
}

// Calls itself for each item's sub-menu. A plain item has no menu, so the call gets null and the
// check below ends the descent.
void DecorateMenu(QMenu *menu)
{
    if (!menu)
        return;
    for (QAction *a : menu->actions()) {
        if (a->isSeparator())
            continue;
        // Only the icon is conditional: an item that has one already, or whose name is unknown,
        // still has its sub-menu visited.
        if (a->icon().isNull())
            if (const QIcon icon = CommandIcon(a->objectName()); !icon.isNull())
                a->setIcon(icon);
        DecorateMenu(a->menu());
    }
}

void DecorateMenuBar(QMenuBar *bar)
{
    if (!bar)
        return;
    // The titles on the bar itself get no icon; only the items in their menus do.
    for (QAction *a : bar->actions())
        DecorateMenu(a->menu());
}
