/*
 * Shows the operators in a grid and, beside it, the rights of the current one as a tree of ticks.
 * Dataset signals drive the tree: a new current row or a reset makes loadTree read the rights
 * again. Ticks change only the screen until saveRights sends them, and m_treeEdited marks that
 * some are waiting. Meanwhile a live change from elsewhere does not reload the list but is noted
 * in m_liveMissed and caught up after the save. Adding and editing go through TfrmEditUser, and
 * afterwards refreshList reloads the list.
 */
#include "ui/rights/Unit_UserManager.h"
#include "ui/widgets/LiveRefresh.h"

#include <QScopeGuard>

#include "core/base/Prompter.h"
#include "core/security/Operators.h"
#include "core/sql/Dataset.h"
#include "core/sql/SqlError.h"
#include "core/store/AppState.h"
#include "core/store/UnitDm.h"
#include "ui/rights/Unit_EditUser.h"
#include "ui/widgets/DataGrid.h"
#include "ui/widgets/Guard.h"
#include "ui/widgets/ListParts.h"
#include "ui/widgets/Named.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QRadioButton>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// Holds the key of a right on its tree item; loadTree writes it and saveRights reads it back to
// know which right a tick belongs to.
constexpr int kMainKeyRole = Qt::UserRole + 1;

} // namespace

TfrmUserManager::TfrmUserManager(QWidget *parent)
    : TfrmBaseManager(parent)
{
    setObjectName(u"frmUserManager"_s);
    setWindowTitle(u"操作员权限管理"_s);
    tbTop = Named(new QToolBar(this), "tbTop");
    tbTop->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btnAdd = AddToolButton(tbTop, "btnAdd", u"      新建      "_s);
    btnMod = AddToolButton(tbTop, "btnMod", u"修改"_s);
    btnDel = AddToolButton(tbTop, "btnDel", u"删除"_s);
    btnRefresh = AddToolButton(tbTop, "btnRefresh", u"刷新"_s);
    btnSave = AddToolButton(tbTop, "btnSave", u"保存权限"_s);
    btnSelectAll = AddToolButton(tbTop, "btnSelectAll", u"全选"_s);
    btnClean = AddToolButton(tbTop, "btnClean", u"全清"_s);
    btnClose = AddToolButton(tbTop, "btnClose", u"退出"_s);
    AddButtonKey(this, btnAdd, QKeySequence(Qt::Key_Insert), u"新建"_s);
    AddButtonKey(this, btnMod, QKeySequence(Qt::Key_F2), u"修改"_s);
    AddButtonKey(this, btnRefresh, QKeySequence(Qt::Key_F5), u"刷新"_s);
    AddButtonKey(this, btnSave, QKeySequence(Qt::CTRL | Qt::Key_S), u"保存权限"_s);

    m_list = new Dataset(this, u"operators"_s);
    m_list->setConnectionName(QString::fromLatin1(Tdm::kConnectionName));
    // The state is turned into its display text in the query, so USESTATE is a word in this
    // dataset and not the stored number.
    m_list->setSql(u"SELECT USERCODE, USERNAME, IIF(USESTATE = 1, '使用', '停用') AS USESTATE, USERNOTE "
                   u"FROM ZLUSERINFO ORDER BY USERCODE"_s);
    DBGrid = Named(new DataGrid(this), "DBGrid");
    DBGrid->setDataset(m_list);
    DBGrid->addColumns({{"USERCODE", "操作员编码"}, {"USERNAME", "操作员名称"}, {"USESTATE", "状态"},
                        {"USERNOTE", "描述说明"}},
                       110);
    DBGrid->setEmptyText(u"暂无数据显示"_s);
    tvQX = Named(new QTreeWidget(this), "tvQX");
    tvQX->header()->hide();
    RadioButton1 = Named(new QRadioButton(u"全部展开"_s, this), "RadioButton1");
    RadioButton2 = Named(new QRadioButton(u"全部收缩"_s, this), "RadioButton2");
    // Besides being the starting choice, this is read by loadTree, which expands each newly loaded
    // tree while this button is checked.
    RadioButton1->setChecked(true);

    auto *right = new QWidget(this);
    auto *rl = new QVBoxLayout(right);
    rl->setContentsMargins(0, 0, 0, 0);
    auto *radios = new QHBoxLayout;
    radios->addWidget(RadioButton1);
    radios->addWidget(RadioButton2);
    radios->addStretch();
    rl->addLayout(radios);
    rl->addWidget(tvQX, 1);
    auto *split = new QSplitter(this);
    split->addWidget(DBGrid);
    split->addWidget(right);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(2, 2, 2, 2);
    lay->addWidget(tbTop);
    lay->addWidget(split, 1);

    connect(btnAdd, &QToolButton::clicked, this, &TfrmUserManager::addOperator);
    connect(btnMod, &QToolButton::clicked, this, &TfrmUserManager::editOperator);
    connect(DBGrid, &QAbstractItemView::doubleClicked, this, &TfrmUserManager::editOperator);
    connect(btnDel, &QToolButton::clicked, this, &TfrmUserManager::deleteOperator);
    // The selected code is passed along so that the reload comes back to the same operator.
    connect(btnRefresh, &QToolButton::clicked, this, [this] { refreshList(selectedCode()); });
    connect(btnSave, &QToolButton::clicked, this, &TfrmUserManager::saveRights);
    connect(btnSelectAll, &QToolButton::clicked, this, [this] { selectAll(true); });
    connect(btnClean, &QToolButton::clicked, this, [this] { selectAll(false); });
    connect(btnClose, &QToolButton::clicked, this, [this] { close(); });
    connect(RadioButton1, &QRadioButton::clicked, tvQX, &QTreeWidget::expandAll);
    connect(RadioButton2, &QRadioButton::clicked, tvQX, &QTreeWidget::collapseAll);
    // The tree always shows the operator of the current row.
    connect(m_list, &Dataset::currentChanged, this, [this] { loadTree(selectedCode()); });
    connect(m_list, &Dataset::dataReset, this, [this] { loadTree(selectedCode()); });
    // itemChanged also fires when the program fills the tree. Without the m_loadingTree test,
    // merely loading an operator would count as an edit and hold back live updates.
    connect(tvQX, &QTreeWidget::itemChanged, this, [this] {
        if (!m_loadingTree)
            m_treeEdited = true;
    });
    // Operators added, changed or deleted on another workstation show at once, unless ticks
    // are waiting to be saved here.
    live = new LiveFollower(this, {LiveEvents::Family::Operators}, [this] {
        // Before the page was first shown there is no open list to bring up to date; showEvent
        // will read it then.
        if (!m_list->isActive())
            return;
        if (m_treeEdited) {
            m_liveMissed = true;   // caught up once the ticks are saved
            return;
        }
        // The row is found again by USERCODE, so a change made elsewhere does not throw the user
        // off the operator he is looking at.
        Guarded([this] { ReloadKeepingPlace(DBGrid, {u"USERCODE"_s}, [this] { m_list->refresh(); }); },
                u"读取操作员失败："_s);
    });
}

TfrmUserManager::~TfrmUserManager()
{
    // An exception leaving a destructor would end the program, so a failing close is swallowed
    // here.
    try {
        m_list->close();
    } catch (...) {
        // The page goes either way.
    }
}

void TfrmUserManager::showEvent(QShowEvent *e)
{
    TfrmBaseManager::showEvent(e);
    // showEvent comes each time the page appears, but the list is read only the first time. Later
    // visits keep the row and any unsaved ticks.
    if (!m_shown) {
        m_shown = true;
        refreshList();
    }
}

// Closes and reopens the dataset so that the query runs again, then looks for keepCode. With an
// empty keepCode the row that opening leaves current is kept. Unsaved ticks are lost, since the
// tree is loaded anew.
void TfrmUserManager::refreshList(const QString &keepCode)
{
    Guarded([&] {
        m_list->close();
        m_list->open();
        if (!keepCode.isEmpty())
            m_list->locate(u"USERCODE"_s, keepCode);
        // Called directly as well, so the tree matches the final row whether or not locate moved
        // it.
        loadTree(selectedCode());
    }, u"读取操作员失败："_s);
}

// Returns an empty string when the list is closed or has no rows; callers take that as nothing
// selected. The value is trimmed so that it can be compared with other codes.
QString TfrmUserManager::selectedCode() const
{
    return m_list->isActive() && !m_list->isEmpty() ? m_list->fieldByName(u"USERCODE"_s).asString().trimmed() : QString();
}

QString TfrmUserManager::selectedName() const
{
    return m_list->isActive() && !m_list->isEmpty() ? m_list->fieldByName(u"USERNAME"_s).asString().trimmed() : QString();
}

bool TfrmUserManager::isCurrentAdmin() const { return Operators::IsAdmin(G().UserCode); }

bool TfrmUserManager::selectedIsCurrent() const
{
    return selectedCode().compare(G().UserCode.trimmed(), Qt::CaseInsensitive) == 0;
}

// Rebuilds the tree for one operator; an empty code just leaves it empty.
void TfrmUserManager::loadTree(const QString &code)
{
    m_loadingTree = true;
    // The guard runs on every way out, the early return and an exception included. A flag left at
    // true would make the page ignore all later ticks.
    const auto done = qScopeGuard([this] {
        m_loadingTree = false;
        m_treeEdited = false;
    });
    tvQX->clear();
    // Cleared first and set again only after the whole tree is built. If reading the rights fails,
    // it stays empty and saveRights does nothing, so a partial tree cannot be saved for the
    // operator.
    m_treeCode.clear();
    if (code.isEmpty())
        return;
    Guarded([&] {
        ProgressScope wait(u"正在获取数据...请稍后！"_s);
        const QList<Operators::RightRow> rows = Operators::RightsOf(code);
        tvQX->setUpdatesEnabled(false);
        QHash<int, QTreeWidgetItem *> byKey;
        // A row with upKey 0 becomes a top item. A row with mainKey 12 and upKey 1 goes under the
        // item of key 1, which must have come earlier in the list. If it did not, row 12 is
        // skipped and never entered in byKey, so rows below 12 are skipped too.
        for (const Operators::RightRow &r : rows) {
            QTreeWidgetItem *parent = nullptr;
            if (r.upKey != 0) {
                parent = byKey.value(r.upKey);
                if (!parent)
                    continue;   // a row whose parent is not there is left out
            }
            auto *item = parent ? new QTreeWidgetItem(parent, {r.chName}) : new QTreeWidgetItem(tvQX, {r.chName});
            // Ticks do not run between parents and children.
            item->setFlags((item->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsAutoTristate);
            item->setCheckState(0, r.canPop ? Qt::Checked : Qt::Unchecked);
            item->setData(0, kMainKeyRole, r.mainKey);
            byKey.insert(r.mainKey, item);
        }
        tvQX->setUpdatesEnabled(true);
        if (RadioButton1->isChecked())
            tvQX->expandAll();
        m_treeCode = code;
    }, u"读取操作员权限失败："_s);
}

// Sets or clears every tick on screen; nothing is stored until saveRights. The refusals go from
// the general to the special: another operator's rights, then the built-in administrator, and last
// a plain operator who has selected himself.
void TfrmUserManager::selectAll(bool on)
{
    const QString warn = u"系统警告"_s;
    if (!isCurrentAdmin() && !selectedIsCurrent()) {
        ShowWarning(on ? u"您不是系统管理员，不能更改其它操作员信息，请联系管理员来操作。"_s
                       : u"您不是管理员，不能更改其它操作员信息，请联系管理员来操作。"_s,
                    warn);
        return;
    }
    if (Operators::IsAdmin(selectedCode())) {
        ShowWarning(on ? u"当前选中的为系统管理员，具有最高权限，不需再执行此操作。"_s : u"系统管理员为内置账号，不能修改权限。"_s,
                    warn);
        return;
    }
    if (!isCurrentAdmin()) {
        ShowWarning(u"只有系统管理员才能分配操作员权限。"_s, warn);
        return;
    }
    // The iterator walks the whole tree, children included. Each tick that really changes fires
    // itemChanged and so marks the tree as edited.
    for (QTreeWidgetItemIterator it(tvQX); *it; ++it)
        (*it)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
}

void TfrmUserManager::saveRights()
{
    const QString warn = u"系统警告"_s;
    // Taken from the loaded tree and not from the grid, so the ticks are saved for the operator
    // they were read for.
    const QString code = m_treeCode;
    if (code.isEmpty())
        return;
    if (Operators::IsAdmin(code)) {
        ShowWarning(u"当前选中的为系统管理员，不能更改权限。"_s, warn);
        return;
    }
    // A plain operator is refused in either case; the two tests differ only in the message, one
    // for another operator's rights and one for his own.
    if (!isCurrentAdmin() && code.compare(G().UserCode.trimmed(), Qt::CaseInsensitive) != 0) {
        ShowWarning(u"您不是系统管理员，不能修改其它操作员信息，请联系管理员来操作。"_s, warn);
        return;
    }
    if (!isCurrentAdmin()) {
        ShowWarning(u"只有系统管理员才能分配操作员权限。"_s, warn);
        return;
    }
    if (!AskYesNo(u"确定要更改操作员："_s + selectedName() + u" 的权限吗？"_s, u"系统询问"_s))
        return;
    // Every item is sent, ticked or not, so a right taken away is passed on as well: an unticked
    // right with key 12 goes out as {12, false}.
    QList<std::pair<int, bool>> flags;
    for (QTreeWidgetItemIterator it(tvQX); *it; ++it)
        flags.append({(*it)->data(0, kMainKeyRole).toInt(), (*it)->checkState(0) == Qt::Checked});
    try {
        if (Operators::SaveRights(G().UserCode, code, flags) == Operators::Result::Done) {
            // Lowered before the catch-up below, so live changes are followed again from here on.
            m_treeEdited = false;
            ShowNotice(u"操作员权限已分配成功，该操作员在下次登陆系统后设置方可生效。"_s, u"友情提示"_s);
            // std::exchange reads the flag and clears it in one step, so a missed change causes
            // one reload. The code keeps the same operator selected.
            if (std::exchange(m_liveMissed, false))
                refreshList(code);
        } else
            ShowWarning(u"该操作员已不存在，可能已被其他用户删除。"_s, warn);
    } catch (const std::exception &e) {
        ShowError(u"保存操作员权限失败，请重试。\n"_s + ErrorText(e), u"错误提示"_s);
        // Reads the stored rights again, so after a failed save the tree shows what the database
        // holds and not the ticks that were refused.
        refreshList(code);
    }
}

void TfrmUserManager::addOperator()
{
    if (!isCurrentAdmin()) {
        ShowWarning(u"不是系统管理员，不能新建操作员，请用系统管理员登陆再操作。"_s, u"系统警告"_s);
        return;
    }
    // Stays empty unless the dialog was accepted. The list then goes to the new operator, or back
    // to the one selected before if the user cancelled.
    QString added;
    Guarded([&] {
        TfrmEditUser dlg(this);
        dlg.AddUser();
        if (dlg.result() == QDialog::Accepted)
            added = dlg.FCode;
    }, u"打开窗体失败。"_s);
    refreshList(added.isEmpty() ? selectedCode() : added);
}

void TfrmUserManager::editOperator()
{
    const QString code = selectedCode();
    if (code.isEmpty()) {
        ShowWarning(u"请选中表格中的操作员。"_s, u"系统警告"_s);
        return;
    }
    // An operator may change his own entry; anyone else's needs the administrator.
    if (!isCurrentAdmin() && !selectedIsCurrent()) {
        ShowWarning(u"您不是系统管理员，不能修改其它操作员信息。"_s, u"系统警告"_s);
        return;
    }
    Guarded([&] {
        TfrmEditUser dlg(this);
        dlg.EditUser(code);
    }, u"打开窗体失败。"_s);
    // Reloads even after a cancel, which also clears away a row that the dialog found to be
    // deleted. The code does not change in an edit, so it still finds the row.
    refreshList(code);
}

// The tests run before the question, so the user is not asked about a deletion that would be
// refused. Only an administrator gets as far as the last two, which protect the built-in account
// and the operator now logged in.
void TfrmUserManager::deleteOperator()
{
    const QString warn = u"系统警告"_s;
    const QString code = selectedCode();
    if (code.isEmpty()) {
        ShowWarning(u"请选择一个操作员。"_s, warn);
        return;
    }
    if (!isCurrentAdmin()) {
        ShowWarning(u"不是系统管理员，不能删除操作员，请用系统管理员登陆再操作。"_s, warn);
        return;
    }
    if (Operators::IsAdmin(code)) {
        ShowWarning(u"系统内置的管理员帐号不能删除。"_s, warn);
        return;
    }
    if (selectedIsCurrent()) {
        ShowWarning(u"该操作员目前正在使用中。不能删除。"_s, warn);
        return;
    }
    if (!AskYesNo(u"确定要从系统中删除操作员："_s + selectedName() + u" 吗？"_s, u"系统询问"_s))
        return;
    try {
        switch (Operators::Delete(G().UserCode, code)) {
        case Operators::Result::Done:
            ShowNotice(u"已成功删除该操作员。"_s, u"友情提示"_s);
            break;
        case Operators::Result::Missing:
            ShowWarning(u"该操作员已不存在，可能已被其他用户删除。"_s, warn);
            break;
        // Results other than Done and Missing are reported as lacking the administrator's rights.
        default:
            ShowWarning(u"不是系统管理员，不能删除操作员，请用系统管理员登陆再操作。"_s, warn);
            break;
        }
    } catch (const std::exception &e) {
        ShowError(u"删除失败，请重试。\n"_s + ErrorText(e), u"错误提示"_s);
    }
    // Runs after success, refusal and error alike, so the grid shows the current rows. No code is
    // passed because the selected operator is normally gone.
    refreshList();
}
