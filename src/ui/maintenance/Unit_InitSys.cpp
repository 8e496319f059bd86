/*
 * Lets the operator tick tables and clears the ticked ones in a single call. The check marks in
 * lvTables are the only record of the choice: the radio buttons merely set them, and btnClearClick
 * reads them back through tickedTables, whether or not the advanced panel is showing. The outcome
 * is written to the third column of the same rows, where statusOf finds it. Column 0 holds the
 * table name and serves as the key throughout.
 */
#include "ui/maintenance/Unit_InitSys.h"

#include "core/base/Prompter.h"
#include "core/maintenance/Maintenance.h"
#include "ui/widgets/Guard.h"
#include "ui/widgets/Named.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TfrmInitSys::TfrmInitSys(QWidget *parent)
    : TfrmBase(parent)
{
    setObjectName(u"frmInitSys"_s);
    setWindowTitle(u"系统初始化"_s);
    // Qt makes radio buttons with the same parent exclusive, so this pair forms one group and the
    // pair inside pnlAdvanced another.
    rbBusiness = Named(new QRadioButton(u"清空业务数据，保留基础资料"_s, this), "rbBusiness");
    rbAll = Named(new QRadioButton(u"清空系统所有数据"_s, this), "rbAll");
    auto *hint1 = new QLabel(u"说明：此项操作会清空销售送货单、收款单等，只保留基础资料信息"_s, this);
    auto *hint2 = new QLabel(u"说明：此项操作将清空所有系统数据，操作前请谨慎"_s, this);
    for (QLabel *l : {hint1, hint2})
        l->setStyleSheet(u"QLabel { color: #606060; margin-left: 20px; }"_s);
    btnClear = NamedButton(this, "btnClear", u"开始清除(&Y)"_s);
    btnMore = NamedButton(this, "btnMore", u"高级选项>>"_s);

    pnlAdvanced = Named(new QWidget(this), "pnlAdvanced");
    rbTickAll = Named(new QRadioButton(u"全选"_s, pnlAdvanced), "rbTickAll");
    rbTickNone = Named(new QRadioButton(u"全不选"_s, pnlAdvanced), "rbTickNone");
    lvTables = Named(new QTreeWidget(pnlAdvanced), "lvTables");
    lvTables->setRootIsDecorated(false);
    lvTables->setHeaderLabels({u"表名"_s, u"表名描述"_s, u"状态"_s});
    for (const Maintenance::ClearableTable &t : Maintenance::ClearableTables()) {
        auto *item = new QTreeWidgetItem(lvTables, {t.name, t.description, QString()});
        // A tree item shows a check box only once a check state is set, so each row needs this
        // even though it starts unticked.
        item->setCheckState(0, Qt::Unchecked);
    }
    lvTables->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    auto *ticks = new QHBoxLayout;
    ticks->addWidget(rbTickAll);
    ticks->addWidget(rbTickNone);
    ticks->addStretch();
    auto *adv = new QVBoxLayout(pnlAdvanced);
    adv->setContentsMargins(0, 0, 0, 0);
    adv->addLayout(ticks);
    adv->addWidget(lvTables);
    pnlAdvanced->hide();

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnMore);
    buttons->addStretch();
    buttons->addWidget(btnClear);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(rbBusiness);
    lay->addWidget(hint1);
    lay->addWidget(rbAll);
    lay->addWidget(hint2);
    lay->addLayout(buttons);
    lay->addWidget(pnlAdvanced, 1);
    // The height equals the collapsed height in setAdvanced, so the window starts in the same
    // shape it folds back to.
    resize(480, 198);

    // Sets every row, so ticks made by hand are overwritten. With all true the names do not
    // matter; an empty list with all false clears every tick.
    auto tickOnly = [this](const QStringList &names, bool all) {
        for (int i = 0; i < lvTables->topLevelItemCount(); ++i) {
            QTreeWidgetItem *item = lvTables->topLevelItem(i);
            item->setCheckState(0, all || names.contains(item->text(0)) ? Qt::Checked : Qt::Unchecked);
        }
    };
    // clicked, unlike toggled, also fires when the button is already chosen, so a second click
    // restores its selection after ticks were changed by hand. The lambdas copy tickOnly because
    // it is local to the constructor.
    connect(rbBusiness, &QRadioButton::clicked, this, [tickOnly] { tickOnly(Maintenance::BusinessTables(), false); });
    connect(rbAll, &QRadioButton::clicked, this, [tickOnly] { tickOnly({}, true); });
    connect(rbTickAll, &QRadioButton::clicked, this, [tickOnly] { tickOnly({}, true); });
    connect(rbTickNone, &QRadioButton::clicked, this, [tickOnly] { tickOnly({}, false); });
    connect(btnMore, &QPushButton::clicked, this, [this] { setAdvanced(!pnlAdvanced->isVisible()); });
    connect(btnClear, &QPushButton::clicked, this, &TfrmInitSys::btnClearClick);
}

// Keeps the current width and changes only the height, to 603 with the panel and 198 without it.
void TfrmInitSys::setAdvanced(bool on)
{
    pnlAdvanced->setVisible(on);
    resize(width(), on ? 603 : 198);
}

// Names come back in the order of the rows.
QStringList TfrmInitSys::tickedTables() const
{
    QStringList out;
    for (int i = 0; i < lvTables->topLevelItemCount(); ++i)
        if (lvTables->topLevelItem(i)->checkState(0) == Qt::Checked)
            out << lvTables->topLevelItem(i)->text(0);
    return out;
}

// Gives an empty string for a table not in the list and for a row without a result yet.
QString TfrmInitSys::statusOf(const QString &table) const
{
    for (int i = 0; i < lvTables->topLevelItemCount(); ++i)
        if (lvTables->topLevelItem(i)->text(0) == table)
            return lvTables->topLevelItem(i)->text(2);
    return {};
}

// Asks for confirmation first and checks for ticks afterwards, so an empty selection is reported
// only after a yes.
void TfrmInitSys::btnClearClick()
{
    if (!AskYesNo(u"是否真的要执行此操作，数据将不能再恢复，继续吗？"_s, u"系统询问"_s))
        return;
    const QStringList tables = tickedTables();
    if (tables.isEmpty()) {
        ShowWarning(u"至少要选中一个项目。"_s, u"系统警告"_s);
        return;
    }
    // Kept outside the lambda because the rows below are marked from it after Guarded returns.
    Maintenance::ClearResult r;
    Guarded([&] {
        ProgressScope wait(u"正在清除数据，请稍后..."_s);
        r = Maintenance::ClearTables(tables);
    });
    // All or none: each ticked row says which.
    for (int i = 0; i < lvTables->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = lvTables->topLevelItem(i);
        // Unticked rows are blanked, which removes what an earlier run left there; ticked rows all
        // get the same word, since r.ok covers the whole call.
        item->setText(2, item->checkState(0) != Qt::Checked ? QString() : r.ok ? u"已清除"_s : u"已失败"_s);
    }
    if (!r.ok)
        ShowError(u"清除失败，没有清除任何数据："_s + r.error, u"错误提示"_s);
}
