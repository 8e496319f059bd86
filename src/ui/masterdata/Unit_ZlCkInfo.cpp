/*
 * Shows the warehouse list and edits one warehouse at a time, with the warehouse name serving as
 * the key. The list form opens the editor to add, change or view a row, and both use the shared
 * dataset Tdm::fdZlCkInfo. In the editor, writeRow turns the boxes into column values, postRecord
 * stores them, and applyDefault afterwards makes the warehouse the default one if its box is
 * ticked. Because the name is the key, its box is locked during editing and a rename takes a
 * separate path through changeKey.
 */
#include "ui/masterdata/Unit_ZlCkInfo.h"
#include "ui/widgets/Inputs.h"
#include "ui/widgets/Named.h"

#include "core/masterdata/MasterDataOps.h"
#include "core/masterdata/MasterRecords.h"
#include "ui/pickers/Unit_SelectEmp.h"
#include "core/base/Common.h"
#include "core/base/Prompter.h"
#include "ui/widgets/DataGrid.h"
#include "core/sql/SqlError.h"
#include "core/store/AppState.h"
#include "core/store/UnitDm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {
Dataset &cks() { return *Tdm::instance()->fdZlCkInfo; }
}

TfrmZlCkInfo::TfrmZlCkInfo(QWidget *parent)
    : TfrmBaseBaseInfoNotLeftManager(parent)
{
    setObjectName(u"frmZlCkInfo"_s);
    setWindowTitle(u"仓库设置"_s);
    // Warehouse rows carry no class, so the class button has nothing to act on here.
    setToolVisible(btnClass, false);
    DBGrid->setDataset(&cks());
    DBGrid->addColumns({{"CKNAME", "仓库名称"}, {"ADDR", "所在位置"}, {"CKMAN", "仓库员"},
                       {"CKPHONE", "联系电话"}, {"CKSTATE", "使用状态"}, {"CKNOTE", "备注说明"},
                       {"INPUTDATE", "录入时间"}, {"LASTDATE", "最后修改时间"}, {"OPERMAN", "操作员"}});
}

void TfrmZlCkInfo::RefreshRecord(const QString &AWhere)
{
    ProgressScope wait(u"正在获取数据...请稍后！"_s);
    reopenList(AWhere);
    Dataset &d = cks();
    // Set after each reopening, on the list just read. The text before the semicolon is for true
    // and the one after it for false, so a row that writeRow stored with CKSTATE true reads 启用.
    d.fieldByName(u"CKSTATE"_s).setDisplayFormat(u"启用;停用"_s);
}

void TfrmZlCkInfo::AddRecord() { openEditor<TfrmEditCkInfo>(TOpType::otAdd); }

void TfrmZlCkInfo::EditRecord()
{
    openEditorOnCurrent<TfrmEditCkInfo>(TOpType::otEdit, MasterRecords::Warehouses(), u"当前没有仓库信息。"_s);
}

void TfrmZlCkInfo::ViewRecord()
{
    openEditorOnCurrent<TfrmEditCkInfo>(TOpType::otView, MasterRecords::Warehouses(), u"当前没有仓库信息。"_s);
}

void TfrmZlCkInfo::DelRecord()
{
    if (refuseEmptyList(u"当前没有仓库信息。"_s))
        return;
    // The block also covers the in-use lookup, which queries the database before anything is
    // deleted; an SqlError from either step ends in the same message.
    try {
        // Checked before the question, so that nobody confirms a deletion that is then refused.
        // The same check and message are handed to deleteCurrent below.
        if (MasterDataOps::WarehouseInUse(cks().fieldByName(u"CKNAME"_s).asString())) {
            ShowWarning(u"该仓库已使用，不有删除"_s, u"系统警告"_s);
            return;
        }
        if (!AskYesNo(u"是否真的要删除该仓库资料。"_s, u"系统询问"_s))
            return;
        deleteCurrent(MasterRecords::Warehouses(), MasterDataOps::WarehouseInUse, u"该仓库已使用，不有删除"_s);
    } catch (const SqlError &e) {
        ShowError(u"删除失败。错误信息："_s + e.message(), u"错误提示"_s);
    }
}

TfrmEditCkInfo::TfrmEditCkInfo(QWidget *parent)
    : TfrmBaseBaseInfoInput(parent)
{
    setObjectName(u"frmEditCkInfo"_s);
    lbCode->setText(u"仓库名称"_s);
    edtAddr = NamedEdit(this, "edtAddr");
    edtMan = NamedEdit(this, "edtMan");   // typed, or chosen with the picker
    btnMan = new QPushButton(u"..."_s, this);
    btnMan->setObjectName(u"btnMan"_s);
    // The box and its button are joined into one widget, because addField takes a single widget
    // for each label.
    QWidget *man = pickerField(edtMan, btnMan);
    edtPhone = NamedEdit(this, "edtPhone");
    edtNote = NamedEdit(this, "edtNote");
    cbbState = new QComboBox(this);
    cbbState->setObjectName(u"cbbState"_s);
    cbbState->addItems({u"启用"_s, u"停用"_s});
    addField(u"所在位置"_s, edtAddr, 0, 1, u"ADDR"_s);
    addField(u"仓管员"_s, man, 0, 1, u"CKMAN"_s);
    addField(u"联系电话"_s, edtPhone, 0, 1, u"CKPHONE"_s);
    addField(u"备注说明"_s, edtNote, 0, 1, u"CKNOTE"_s);
    addField(u"使用状态"_s, cbbState, 0, 1, u"CKSTATE"_s);
    // lbCode comes from the base form and does not pass through addField, so it is entered under
    // its column by hand.
    fieldLabels.insert(u"CKNAME"_s, lbCode);
    btnDefault = new QCheckBox(u"设为默认仓库"_s, this);
    btnDefault->setObjectName(u"btnDefault"_s);
    btnEditCode = new QPushButton(u"修改名称"_s, this);
    btnEditCode->setObjectName(u"btnEditCode"_s);
    // Hidden until EditRecord shows it: a new warehouse has no stored name to change.
    btnEditCode->hide();
    fields()->addWidget(btnDefault, 6, 1);
    fields()->addWidget(btnEditCode, 0, 2);
    resize(420, 300);
    connect(btnMan, &QPushButton::clicked, this, &TfrmEditCkInfo::pickKeeper);
    connect(btnEditCode, &QPushButton::clicked, this, &TfrmEditCkInfo::btnEditCodeClick);
    // The list may not be open; the QPointer is then null and the labels keep the texts given
    // above. This comes after the labels have been entered.
    if (TfrmZlCkInfo *list = TfrmZlCkInfo::frmZlCkInfo)
        applyListCaptions(list->DBGrid);
}

void TfrmEditCkInfo::pickKeeper()
{
    // Works on its own modal picker. If nothing was chosen, FIsSelect is false and a name typed
    // earlier stays in the box.
    TfrmSelectEmp picker(this);
    picker.exec();
    if (picker.FIsSelect)
        edtMan->setText(picker.chosen(u"EmpName"_s));
}

void TfrmEditCkInfo::AddRecord()
{
    // The name has to be typed for a new row, so this undoes the lock that EditRecord sets.
    edtCode->setEnabled(true);
    TfrmBaseBaseInfoInput::AddRecord();
}

void TfrmEditCkInfo::EditRecord(const QString &ACode)
{
    // CKNAME identifies the stored row, so it must not change as a side effect of an ordinary
    // save. The button shown next is the way to rename.
    edtCode->setEnabled(false);
    btnEditCode->show();
    TfrmBaseBaseInfoInput::EditRecord(ACode);
}

void TfrmEditCkInfo::FillFromRecord()
{
    Dataset &d = record();
    auto f = [&](const char *n) { return d.fieldByName(QLatin1StringView(n)).asString().trimmed(); };
    edtCode->setText(f("CKNAME"));
    edtAddr->setText(f("ADDR"));
    edtMan->setText(f("CKMAN"));
    edtPhone->setText(f("CKPHONE"));
    edtNote->setText(f("CKNOTE"));
    ShowStoredFlag(cbbState, d.fieldByName(u"CKSTATE"_s).value(), u"启用"_s, u"停用"_s);
    // Both sides are trimmed, so padding around the stored name does not hide a match.
    btnDefault->setChecked(G().DefaultCK.trimmed() == f("CKNAME"));
}

bool TfrmEditCkInfo::CheckInput()
{
    if (edtCode->text().trimmed().isEmpty()) {
        ShowWarning(u"仓库名称不能为空。"_s, u"系统警告"_s);
        edtCode->setFocus();
        return false;
    }
    if (refuseUnstorableKey(edtCode->text(), u"仓库名称"_s)) {
        edtCode->setFocus();
        return false;
    }
    if (edtMan->text().trimmed().isEmpty()) {
        ShowWarning(u"仓管员不能为空。"_s, u"系统警告"_s);
        edtMan->setFocus();
        return false;
    }
    if (cbbState->currentText().trimmed().isEmpty()) {
        ShowWarning(u"请选择使用状态。"_s, u"系统警告"_s);
        cbbState->showPopup();
        return false;
    }
    // Looked up only when adding: an existing row would find its own name and could not be saved.
    if (FOpt == TOpType::otAdd && Tdm::instance()->HaveValue(u"zlckinfo"_s, u"ckname"_s, edtCode->text())) {
        ShowWarning(u"已存在该仓库名称，请重新输入一个。"_s, u"系统警告"_s);
        edtCode->selectAll();
        edtCode->setFocus();
        return false;
    }
    return true;
}

void TfrmEditCkInfo::writeRow(QVariantMap &row, bool insert)
{
    // The column names are plain ASCII, so Latin-1 decoding is exact.
    auto set = [&row](const char *n, const QVariant &v) { row.insert(QString::fromLatin1(n), v); };
    set("CKNAME", edtCode->text().trimmed());
    set("ADDR", edtAddr->text().trimmed());
    set("CKMAN", edtMan->text().trimmed());
    set("CKPHONE", edtPhone->text().trimmed());
    set("CKNOTE", edtNote->text().trimmed());
    set("CKSTATE", cbbState->currentText() == u"启用"_s);
    set("OPERMAN", G().UserName.trimmed());
    // The entry time is written once, on insert; updates leave the column out of the row and so
    // keep the first value. LASTDATE is written both times.
    if (insert)
        set("INPUTDATE", NowText());
    set("LASTDATE", NowText());
}

// postRecord runs first, as the argument, and its result decides whether the default may be
// changed.
bool TfrmEditCkInfo::DoInsert() { return applyDefault(postRecord(true, [this](QVariantMap &row) { writeRow(row, true); })); }

// "设为默认…" takes effect once the row is saved.
bool TfrmEditCkInfo::applyDefault(bool saved)
{
    // A failed save changes no default. After a successful one the box is cleared, so another save
    // from the same form does not set the default again unless it is ticked once more.
    if (saved && btnDefault->isChecked()) {
        MasterDataOps::SetDefaultCK(edtCode->text());
        btnDefault->setChecked(false);
    }
    return saved;
}

bool TfrmEditCkInfo::DoUpdate()
{
    return applyDefault(postRecord(false, [this](QVariantMap &row) { writeRow(row, false); }, u"系统已存在相同仓库，请重新输入。"_s, u"错误信息："_s));
}

void TfrmEditCkInfo::btnEditCodeClick()
{
    // The braces hold the dialog texts; the renaming itself is done by
    // MasterDataOps::RenameWarehouse, not by writeRow.
    changeKey({u"名称修改"_s, u"请输入一个新的名称"_s, u"仓库名称"_s, u"系统已存在该名称，请输入另一个。"_s,
               u"名称修改成功，刷新仓库资料窗口将会看到已修改的名称。"_s},
              MasterDataOps::RenameWarehouse);
}

const MasterTable *TfrmEditCkInfo::masterTable() const { return &MasterRecords::Warehouses(); }

Dataset *TfrmEditCkInfo::listDataset() const { return Tdm::instance()->fdZlCkInfo; }
