/*
 * Provides the common window of the master-data lists: tool bar, grid, context menu, optional
 * class tree and live refresh. Subclasses supply the table, the module and the record actions,
 * while the helpers here reopen, delete from and recode the dataset bound to DBGrid. The first
 * showEvent runs FormShow, which loads the data, restores the layout and applies the rights, and
 * only then starts following changes made elsewhere. A class tree must be added before that first
 * show, because FormShow is what fills it.
 */
#include "ui/masterdata/UnitBaseBaseInfoManagerForm.h"
#include "ui/widgets/GridLayout.h"
#include "ui/widgets/LiveRefresh.h"
#include "core/masterdata/MasterDataOps.h"
#include "ui/widgets/Guard.h"
#include "core/masterdata/MasterRecords.h"

#include "ui/widgets/ClassTree.h"
#include "ui/pickers/Unit_ClassSelect.h"
#include "ui/widgets/Unit_SetColVisible.h"
#include "core/base/ImCode.h"
#include "core/sql/SqlError.h"
#include "core/base/Common.h"
#include "ui/widgets/DataGrid.h"
#include "ui/widgets/ListParts.h"
#include "core/sql/Dataset.h"
#include "core/store/AppState.h"
#include "core/store/UnitDm.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTreeWidget>
#include <QMenu>
#include <QToolBar>
#include <QTreeWidgetItemIterator>
#include <QSignalBlocker>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// Builds the controls and wires them but loads no data. The record actions are called through
// lambdas, so virtual calls are resolved at the click, when the subclass is complete.
TfrmBaseBaseInfoManager::TfrmBaseBaseInfoManager(QWidget *parent)
    : TfrmBaseManager(parent)
{
    ttBar = new QToolBar(this);
    ttBar->setObjectName(u"ttBar"_s);
    ttBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto tool = [this](const char *name, const QString &caption) { return AddToolButton(ttBar, name, caption); };
    btnClass = tool("btnClass", u" 分类操作 "_s);
    btnAdd = tool("btnAdd", u"       新增       "_s);
    btnMod = tool("btnMod", u"修改"_s);
    btnDel = tool("btnDel", u"删除"_s);
    btnView = tool("btnView", u"查看"_s);
    btnRefresh = tool("btnRefresh", u"刷新"_s);
    btnExcel = tool("btnExcel", u"导出"_s);
    btnPrint = tool("btnPrint", u"打印"_s);
    btnSet = tool("btnSet", u"更多"_s);
    btnClose = tool("btnClose", u"退出"_s);

    DBGrid = new DataGrid(this);
    setLayoutGrid(DBGrid);
    DBGrid->setObjectName(u"DBGrid"_s);
    DBGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    UseFontSize(DBGrid);

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(u"PopupMenu"_s);
    const auto item = AddMenuItem;
    N1 = item(PopupMenu, "N1", u"新增记录"_s);
    N2 = item(PopupMenu, "N2", u"修改记录"_s);
    N3 = item(PopupMenu, "N3", u"删除记当"_s);
    N4 = item(PopupMenu, "N4", u"查看记录"_s);
    N5 = item(PopupMenu, "N5", u"刷新记录"_s);
    PopupMenu->addSeparator();
    N6 = item(PopupMenu, "N6", u"导出EXCEL文件"_s);
    N7 = item(PopupMenu, "N7", u"打印报表"_s);
    PopupMenu->addSeparator();
    N12 = item(PopupMenu, "N12", u"关闭当前窗口"_s);
    N12->setProperty("vnCloses", true);   // stays usable when the rights cannot be read
    MoreMenu = new QMenu(this);
    MoreMenu->setObjectName(u"MoreMenu"_s);
    N8 = item(MoreMenu, "N8", u"表格列设置"_s);
    mmDefault = item(MoreMenu, "mmDefault", u"恢复默认表格列宽度"_s);
    btnSet->setMenu(MoreMenu);
    // InstantPopup opens the menu on a press, so the button needs no click handler of its own.
    btnSet->setPopupMode(QToolButton::InstantPopup);

    connect(btnAdd, &QToolButton::clicked, this, [this] { AddRecord(); });
    connect(btnMod, &QToolButton::clicked, this, [this] { EditRecord(); });
    connect(btnDel, &QToolButton::clicked, this, [this] { DelRecord(); });
    connect(btnView, &QToolButton::clicked, this, [this] { ViewRecord(); });
    connect(btnRefresh, &QToolButton::clicked, this, [this] { refreshGuarded(QString()); });
    connect(btnExcel, &QToolButton::clicked, this, [this] { ToExcel(DBGrid, DBGrid->dataset(), windowTitle().trimmed()); });
    connect(btnPrint, &QToolButton::clicked, this, [this] { PrintRecord(); });
    connect(btnClose, &QToolButton::clicked, this, [this] { close(); });
    // Ties each menu entry to the tool button that does the same job, so the entries need no
    // handlers here.
    const auto twin = LinkTwin;
    twin(N1, btnAdd);
    twin(N2, btnMod);
    // Keys beside the captions, shown in the buttons' hints. Each acts only while its button
    // may be used (rights, hidden buttons), and boxes that take the key themselves keep it.
    auto key = [this](QToolButton *b, const QKeySequence &seq, const QString &hint) { AddButtonKey(this, b, seq, hint); };
    key(btnAdd, QKeySequence(Qt::Key_Insert), u"新增"_s);
    key(btnMod, QKeySequence(Qt::Key_F2), u"修改"_s);
    key(btnDel, QKeySequence(Qt::Key_Delete), u"删除"_s);
    key(btnRefresh, QKeySequence(Qt::Key_F5), u"刷新"_s);
    twin(N3, btnDel);
    twin(N4, btnView);
    twin(N5, btnRefresh);
    twin(N6, btnExcel);
    twin(N7, btnPrint);
    twin(N12, btnClose);
    // A double click does not pass through btnMod, so the button's permission has to be asked for
    // explicitly.
    connect(DBGrid, &QAbstractItemView::doubleClicked, this, [this] {
        if (twinAllows(btnMod))
            EditRecord();
    });
    connect(DBGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu->popup(DBGrid->viewport()->mapToGlobal(p)); });
    connect(N8, &QAction::triggered, this, [this] {
        TfrmSetCol dlg(this);
        dlg.ShowMe(DBGrid, tableName(), objectName(), true);
    });
    connect(mmDefault, &QAction::triggered, this, [this] { DefaultColumnWidths(DBGrid, objectName()); });

    // The grid sits in a horizontal layout of its own so that addClassTree can put the tree to its
    // left.
    m_body = new QWidget(this);
    m_body->setObjectName(u"pnlBody"_s);
    auto *bodyLay = new QHBoxLayout(m_body);
    bodyLay->setContentsMargins(0, 0, 0, 0);
    bodyLay->addWidget(DBGrid, 1);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(2, 2, 2, 2);
    lay->addWidget(ttBar);
    lay->addWidget(m_body, 1);
}

// The grid is a child widget and still exists here, since Qt deletes children only after this body
// has run. Exceptions are swallowed because they must not leave a destructor.
TfrmBaseBaseInfoManager::~TfrmBaseBaseInfoManager()
{
    try {
        if (Dataset *ds = DBGrid->dataset())
            ds->close();
    } catch (...) {
    }
}

// Returns true when the action must stop: no dataset, a closed one or one without rows. The
// warning has then already been shown.
bool TfrmBaseBaseInfoManager::refuseEmptyList(const QString &warning)
{
    Dataset *ds = DBGrid->dataset();
    if (ds && ds->isActive() && !ds->isEmpty())
        return false;
    ShowWarning(warning, u"系统警告"_s);
    return true;
}

bool TfrmBaseBaseInfoManager::refreshGuarded(const QString &where)
{
    return Guarded([&] { RefreshRecord(where); }, u"获取数据失败，错误信息："_s);
}

// Needs a dataset bound to the grid; the key is trimmed, unlike the one deleteCurrent uses.
QString TfrmBaseBaseInfoManager::listKeyOfCurrent(const MasterTable &table) const
{
    return DBGrid->dataset()->fieldByName(table.key).asString().trimmed();
}

// Puts a new condition and order behind the part of the statement that precedes its WHERE. A
// non-empty where must bring its own leading " WHERE ". An empty one with the order " ORDER BY A"
// appends " WHERE 1=1 ORDER BY A".
void TfrmBaseBaseInfoManager::reopenList(const QString &where, const QString &orderBy)
{
    Dataset &d = *DBGrid->dataset();
    d.setSql(SqlBeforeWhere(d.sql()) + (where.isEmpty() ? u" WHERE 1=1"_s : where) + orderBy);
    d.open();
}

// Returns true only when this call deleted the record. An empty inUse means no usage test, and
// Delete then receives an empty function.
bool TfrmBaseBaseInfoManager::deleteCurrent(const MasterTable &table, const std::function<bool(const QString &)> &inUse,
                                            const QString &inUseText)
{
    Dataset &d = *DBGrid->dataset();
    const QVariant key = d.fieldByName(table.key).value();
    std::function<bool()> test;
    if (inUse)
        test = [&] { return inUse(key.toString()); };
    switch (MasterRecords::Delete(table, key, test)) {
    case MasterRecords::DeleteResult::Deleted:
        d.dropCurrent();
        return true;
    case MasterRecords::DeleteResult::InUse:
        ShowWarning(inUseText, u"系统警告"_s);
        return false;
    case MasterRecords::DeleteResult::Missing:
        ShowWarning(u"该记录已不存在，可能已被其他用户删除。"_s, u"系统警告"_s);
        // The row leaves the list here too, although the result is false, so false does not mean
        // that the list is unchanged.
        d.dropCurrent();
        return false;
    }
    return false;
}

// Builds pairs of record code and input code for the rows the dataset holds at the moment, then
// writes them in one call. Rows left out by the current filter are therefore not touched.
void TfrmBaseBaseInfoManager::makeIMCodesFor(const QString &nameField, const QString &codeField,
                                             const MasterTable &table, const QString &success)
{
    Dataset &d = *DBGrid->dataset();
    QList<std::pair<QString, QString>> codes;
    for (int r = 0; r < d.recordCount(); ++r)
        codes.append({d.cell(r, d.fieldIndex(codeField)).toString().trimmed(),
                      MakeIMCode(d.cell(r, d.fieldIndex(nameField)).toString(), 2, 255).trimmed()});
    try {
        MasterDataOps::WriteIMCodes(table, codes);
        ShowInfo(success, u"友情提示"_s);
    } catch (const SqlError &e) {
        ShowInfo(u"错误:"_s + e.message(), u"友情提示"_s);
    }
    // Moves to the first row whether or not the writing succeeded.
    d.first();
}

// Creates the tree empty and links it to the list: a change of the current node reloads the list
// with the filter ClassFilter makes from that node and column. The class button opens the class
// editor and reloads the tree once it closes.
void TfrmBaseBaseInfoManager::addClassTree(const QString &classTable, const QString &refreshCaption,
                                           const QString &refreshName, const QString &column)
{
    m_classTable = classTable;
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(u"tvClass"_s);
    m_tree->header()->hide();
    m_tree->setMaximumWidth(220);
    // With this policy Qt builds the tree's context menu from its own actions, so adding refresh
    // to the tree is enough.
    m_tree->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *refresh = new QAction(refreshCaption, m_tree);
    refresh->setObjectName(refreshName);
    m_tree->addAction(refresh);
    static_cast<QHBoxLayout *>(m_body->layout())->insertWidget(0, m_tree);
    connect(refresh, &QAction::triggered, this, [this] { LoadClassTree(m_classTable, m_tree); });
    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [this, column](QTreeWidgetItem *node) { refreshGuarded(ClassFilter(node, column)); });
    connect(btnClass, &QToolButton::clicked, this, [this] {
        TfrmClassSelect dlg(this);
        dlg.ShowMe(m_classTable);
        LoadClassTree(m_classTable, m_tree);
    });
}

void TfrmBaseBaseInfoManager::reloadClassTree()
{
    if (!m_tree)
        return;
    // The list stays as it is: the node shown keeps its selection, nothing is listed again.
    const QVariant current = m_tree->currentItem() ? m_tree->currentItem()->data(0, ClassTree::IdRole) : QVariant();
    // Blocks the tree's signals until the function returns; otherwise clearing, filling and
    // reselecting would each be able to fire currentItemChanged and reload the list.
    const QSignalBlocker quiet(m_tree);
    LoadClassTree(m_classTable, m_tree);
    // Nodes are matched by their stored id, because the old item pointers do not survive a reload.
    // If the class is gone, no node is selected by this loop.
    if (current.isValid())
        for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
            if ((*it)->data(0, ClassTree::IdRole) == current) {
                m_tree->setCurrentItem(*it);
                break;
            }
}

// A widget in a QToolBar is shown and hidden through its action; hiding the button directly would
// not last, as the tool bar manages its visibility.
void TfrmBaseBaseInfoManager::setToolVisible(QToolButton *button, bool visible)
{
    for (QAction *a : ttBar->actions())
        if (ttBar->widgetForAction(a) == button)
            a->setVisible(visible);
}

bool TfrmBaseBaseInfoManager::twinAllows(QToolButton *button) { return TwinAllows(button); }

void TfrmBaseBaseInfoManager::showEvent(QShowEvent *e)
{
    TfrmBaseManager::showEvent(e);
    if (!m_shown) {
        // Set before FormShow so that a further show event arriving during the load does not start
        // it again.
        m_shown = true;
        FormShow();
        // A table that is not in kListTables yields no families, and then no follower is created.
        if (const QList<LiveEvents::Family> families = liveFamilies(); !families.isEmpty())
            live = new LiveFollower(this, families, [this] {
                // A change that arrives while the list is closed is ignored instead of opening it.
                if (DBGrid->dataset() && DBGrid->dataset()->isActive())
                    Guarded([this] { liveReload(); }, u"刷新列表失败："_s);
            });
    }
}

namespace {
// Links a table to its key column, used to find the row again after a reload, and to the event
// family that announces its changes.
struct ListTable
{
    const char *table, *key;
    LiveEvents::Family family;
};
const ListTable kListTables[] = {{"ZLSPINFO", "SPCODE", LiveEvents::Family::Products},
                                 {"ZLCUSTOM", "CUSCODE", LiveEvents::Family::Customs},
                                 {"ZLEMPLOYEE", "EMPCODE", LiveEvents::Family::Employees},
                                 {"ZLCKINFO", "CKNAME", LiveEvents::Family::Warehouses}};
// Ignores case, so "zlcustom" finds the ZLCUSTOM entry. Returns null for an unlisted table, which
// both callers handle.
const ListTable *listTable(const QString &table)
{
    for (const ListTable &t : kListTables)
        if (table.compare(QLatin1StringView(t.table), Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}
} // namespace

QList<LiveEvents::Family> TfrmBaseBaseInfoManager::liveFamilies() const
{
    const ListTable *t = listTable(tableName());
    return t ? QList<LiveEvents::Family>{t->family} : QList<LiveEvents::Family>{};
}

// Refreshes the dataset directly instead of going through RefreshRecord, so no condition is
// rebuilt here. An unlisted table passes an empty key list.
void TfrmBaseBaseInfoManager::liveReload()
{
    const ListTable *t = listTable(tableName());
    ReloadKeepingPlace(DBGrid, t ? QStringList{QString::fromLatin1(t->key)} : QStringList{},
                       [this] { DBGrid->dataset()->refresh(); });
}

// Runs once per window. The data comes before the layout and the column widths, and the rights
// come after the field information.
void TfrmBaseBaseInfoManager::FormShow()
{
    Tdm *dm = Tdm::instance();
    if (!dm)
        return;
    if (m_tree)
        LoadClassTree(m_classTable, m_tree);   // selecting the root loads the whole list
    refreshGuarded(QString());
    const bool saved = restoreLayout(false);
    if (!tableName().isEmpty())
        dm->GetFieldInfo(DBGrid, Tdm::FieldInfoFilter(tableName()));
    if (!moduleName().isEmpty())
        dm->ModuleIfTrue(moduleName(), this);
    // Must follow ModuleIfTrue, because it takes btnMod's state as the answer for the further edit
    // commands, which have no button check of their own here.
    if (!btnMod->isEnabled())
        for (QAction *a : std::as_const(m_editCommands))
            a->setEnabled(false);
    // Without a layout of the user's own the columns fit what they show.
    if (!saved)
        AutoFitGridColumns(DBGrid);
}

