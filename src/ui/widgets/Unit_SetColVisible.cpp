/*
 * Lets the user tick which columns of a grid show, in two dialogs that each fill a list in prepare
 * and touch the grid only in btnSaveClick. TfrmSetCol serves a DataGrid and in edit mode also
 * stores changed captions, both in the database and in the in-memory field table.
 * TfrmstrGridColSet serves a QTableView and stores nothing beyond the view itself. Both hold a
 * plain pointer to the caller's grid, which has to stay alive until saving is done.
 */
#include "ui/widgets/Unit_SetColVisible.h"
#include "ui/widgets/Named.h"
#include "core/masterdata/MasterDataOps.h"

#include "core/base/Common.h"
#include "core/base/Prompter.h"
#include "ui/widgets/DataGrid.h"
#include "core/sql/SqlError.h"
#include "core/store/UnitDm.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    return NamedButton(parent, name, caption);
}

QTreeWidget *listView(QWidget *parent, const QStringList &headers)
{
    auto *v = new QTreeWidget(parent);
    v->setObjectName(u"lView"_s);
    // The rows have no children, so the space for expand arrows is dropped.
    v->setRootIsDecorated(false);
    v->setHeaderLabels(headers);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    return v;
}
} // namespace

TfrmSetCol::TfrmSetCol(QWidget *parent)
    : TfrmBase(parent)
{
    setObjectName(u"frmSetCol"_s);
    setWindowTitle(u"表格列设置"_s);
    lView = listView(this, {u"列名称"_s, u"字段名"_s});
    lView->setColumnWidth(0, 180);
    btnSelectAll = button(this, "btnSelectAll", u"全选"_s);
    btnClean = button(this, "btnClean", u"全不选"_s);
    btnEditName = button(this, "btnEditName", u"更改名称"_s);
    btnSave = button(this, "btnSave", u"保存设置(&S)"_s);
    btnCancel = button(this, "btnCancel", u"关闭(&C)"_s);
    auto *side = new QVBoxLayout;
    for (QPushButton *b : {btnSelectAll, btnClean, btnEditName})
        side->addWidget(b);
    side->addStretch();
    side->addWidget(btnSave);
    side->addWidget(btnCancel);
    auto *lay = new QHBoxLayout(this);
    lay->addWidget(lView, 1);
    lay->addLayout(side);
    resize(460, 420);
    // Changes the ticks in the list only; the grid stays as it is until the user saves.
    auto tickAll = [this](bool on) {
        for (int i = 0; i < lView->topLevelItemCount(); ++i)
            lView->topLevelItem(i)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    };
    connect(btnSelectAll, &QPushButton::clicked, this, [tickAll] { tickAll(true); });
    connect(btnClean, &QPushButton::clicked, this, [tickAll] { tickAll(false); });
    connect(btnEditName, &QPushButton::clicked, this, &TfrmSetCol::btnEditNameClick);
    connect(btnSave, &QPushButton::clicked, this, &TfrmSetCol::btnSaveClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmSetCol::~TfrmSetCol() { gGrid = nullptr; }

// Has to run before btnSaveClick, which works from the grid, table name, edit mode and flag stored
// here. The grid must not be null; ShowMe checks that. The list is emptied first, so preparing
// again does not double the rows.
void TfrmSetCol::prepare(DataGrid *dbgrid, const QString &fTableName, const QString &fFormName, bool isEdit)
{
    gGrid = dbgrid;
    FisEdit = isEdit;
    FTableName = fTableName;
    btnEditName->setVisible(isEdit);
    lView->clear();
    for (int c = 0; c < dbgrid->columnCount(); ++c) {
        // Passing lView as the parent also adds the row to the list.
        auto *item = new QTreeWidgetItem(lView, {dbgrid->columnTitle(c), dbgrid->columnField(c)});
        item->setCheckState(0, dbgrid->columnVisible(c) ? Qt::Checked : Qt::Unchecked);
    }
    // The flag is part of the key a caption is stored under, so these two forms keep captions of
    // their own for a table that other forms show too. Case does not matter in the form name.
    if (fFormName.compare(u"frmSXCH"_s, Qt::CaseInsensitive) == 0)
        FFlag = u"SXCH"_s;
    else if (fFormName.compare(u"frmCKJH"_s, Qt::CaseInsensitive) == 0)
        FFlag = u"CKJH"_s;
    else
        FFlag.clear();
}

void TfrmSetCol::ShowMe(DataGrid *dbgrid, const QString &fTableName, const QString &fFormName, bool isEdit)
{
    if (!dbgrid)
        return;
    prepare(dbgrid, fTableName, fFormName, isEdit);
    exec();
}

void TfrmSetCol::btnEditNameClick()
{
    QTreeWidgetItem *item = lView->currentItem();
    if (!item) {
        ShowInfo(u"请选择表格中需要修改的名称。"_s, u"友情提示"_s);
        return;
    }
    // No value means the user cancelled; that and a name of blanks alone leave the caption
    // unchanged. A new name stays in the list until btnSaveClick stores it.
    const auto reply = InputBox(u"更改名称"_s, u"请输入列名："_s, item->text(0));
    if (reply && !reply->trimmed().isEmpty())
        item->setText(0, reply->trimmed());
}

void TfrmSetCol::btnSaveClick()
{
    if (!AskYesNo(u"确定要设置当前的列参数吗？"_s, u"系统询问"_s))
        return;
    Tdm *dm = Tdm::instance();
    // A SqlError ends the loop at the row it hits and leaves the dialog open. What earlier rows
    // changed in the grid is not taken back here.
    try {
        for (int i = 0; i < lView->topLevelItemCount(); ++i) {
            QTreeWidgetItem *item = lView->topLevelItem(i);
            const QString caption = item->text(0).trimmed();
            const QString field = item->text(1).trimmed();
            const bool on = item->checkState(0) == Qt::Checked;
            for (int c = 0; c < gGrid->columnCount(); ++c)
                if (gGrid->columnTitle(c).trimmed() == caption)
                    gGrid->setColumnVisible(c, on);
            // Captions are stored only in edit mode and with a data module present; otherwise the
            // row is finished here.
            if (!FisEdit || !dm)
                continue;
            MasterDataOps::SaveFieldCaption(FTableName, field, caption, FFlag);
            // The same caption in the in-memory copy, so later windows see it without a reload.
            Dataset &mem = *dm->fdMemField;
            if (!mem.isActive())
                continue;
            // The filter is lifted so that it can't narrow the lookup, and is put back afterwards
            // if it was on.
            const bool wasFiltered = mem.filtered();
            mem.setFiltered(false);
            QStringList keys{u"FTABLENAME"_s, u"FFIELDNAME"_s, u"FLAG"_s};
            // Table, field and flag together identify a caption. A row that is found gets a new
            // SHOWNAME only; otherwise a whole row is added, whose values carry no field names, so
            // their order (table, field, caption, flag) matters.
            if (mem.locate(keys, {FTableName, field, FFlag}, true)) {
                mem.putRecord({{u"SHOWNAME"_s, caption}}, false);
            } else {
                mem.appendRecord({FTableName, field, caption, FFlag});
            }
            if (wasFiltered)
                mem.setFiltered(true);
        }
    } catch (const SqlError &e) {
        ShowError(u"保存失败："_s + e.message(), u"错误提示"_s);
        return;
    }
    ShowInfo(u"设置成功,下次进入该窗口后生效。"_s, u"友情提示"_s);
    accept();
}

TfrmstrGridColSet::TfrmstrGridColSet(QWidget *parent)
    : TfrmBase(parent)
{
    setObjectName(u"frmstrGridColSet"_s);
    setWindowTitle(u"表格列设置"_s);
    lView = listView(this, {u"列名称"_s});
    btnSave = button(this, "btnSave", u"保存设置"_s);
    btnClose = button(this, "btnClose", u"关闭"_s);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(btnSave);
    row->addWidget(btnClose);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(lView, 1);
    lay->addLayout(row);
    resize(300, 420);
    connect(btnSave, &QPushButton::clicked, this, &TfrmstrGridColSet::btnSaveClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

namespace {
// A view without a model counts as having no columns, so the loops over its columns don't run.
int columnCount(QTableView *grid) { return grid->model() ? grid->model()->columnCount() : 0; }
QString titleOf(QTableView *grid, int c)
{
    // Trimmed here for both uses, filling the list and comparing on save, so that the two texts
    // can match.
    return grid->model() ? grid->model()->headerData(c, Qt::Horizontal).toString().trimmed() : QString();
}
} // namespace

void TfrmstrGridColSet::prepare(QTableView *stringGrid)
{
    strGrid = stringGrid;
    lView->clear();
    // Column 0 is left out here and in btnSaveClick, so it can't be hidden through this dialog.
    for (int c = 1; c < columnCount(stringGrid); ++c) {
        const QString text = titleOf(stringGrid, c);
        // A column without a title has nothing to be listed or found by and keeps its state.
        if (text.isEmpty())
            continue;
        auto *item = new QTreeWidgetItem(lView, {text});
        item->setCheckState(0, stringGrid->isColumnHidden(c) ? Qt::Unchecked : Qt::Checked);
    }
}

void TfrmstrGridColSet::ShowME(QTableView *stringGrid)
{
    if (!stringGrid)
        return;
    prepare(stringGrid);
    exec();
}

void TfrmstrGridColSet::btnSaveClick()
{
    if (!AskYesNo(u"确定要设置当前表格列参数吗？"_s, u"系统询问"_s))
        return;
    for (int i = 0; i < lView->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = lView->topLevelItem(i);
        const bool on = item->checkState(0) == Qt::Checked;
        // The search goes on after a match, so columns that share a title end up hidden or shown
        // together.
        for (int c = 1; c < columnCount(strGrid); ++c) {
            if (titleOf(strGrid, c) != item->text(0))
                continue;
            // A width of -1 is how the old grid hid a column; a shown column comes back at 70.
            if (!on) {
                strGrid->setColumnHidden(c, true);
            } else if (strGrid->isColumnHidden(c)) {
                // Only a column that was hidden gets the fixed width; one already showing keeps
                // the width it has.
                strGrid->setColumnHidden(c, false);
                strGrid->setColumnWidth(c, 70);
            }
        }
    }
    ShowInfo(u"设置成功。"_s, u"友情提示"_s);
    accept();
}
