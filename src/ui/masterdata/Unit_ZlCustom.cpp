/*
 * Lists customers and suppliers beside a class tree, imports them from a workbook and edits them
 * one at a time. The list and the editor share the dataset Tdm::fdZlCustom. The plain text boxes
 * are built from the table kEditFields and kept in a hash by column name, so the same loop idea
 * serves for building, loading and storing them. Code, class, state and pinyin code have rules of
 * their own and are handled singly. The class box holds text of the form id)name, from which
 * writeRow takes the number.
 */
#include "ui/masterdata/Unit_ZlCustom.h"
#include "ui/widgets/Icons.h"
#include "ui/masterdata/Unit_ExcelImport.h"
#include "ui/widgets/Inputs.h"

#include "ui/widgets/ClassTree.h"
#include "core/masterdata/MasterDataOps.h"
#include "core/masterdata/MasterRecords.h"
#include "ui/pickers/Unit_ClassSelect.h"
#include "core/base/Common.h"
#include "core/base/ImCode.h"
#include "core/base/Prompter.h"
#include "ui/widgets/DataGrid.h"
#include "core/base/IniFile.h"
#include "core/sql/SqlError.h"
#include "core/store/AppState.h"
#include "core/store/SysSettings.h"
#include "core/store/UnitDm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {
Dataset &units() { return *Tdm::instance()->fdZlCustom; }

// One entry is column, object name, label. An entry added here gets its box, is filled from the
// record and is stored, without further code; the column must therefore exist in the table.
const char *const kEditFields[][3] = {
    {"CUSNAME", "edtName", "名称"},      {"CUSMAN", "edtMan", "联系人"},   {"CUSPHONE", "edtPhone", "电话"},
    {"CUSADDR", "edtAddr", "联系地址"},  {"CUSFAX", "edtFax", "传真"},     {"CUSEMAIL", "edtEmail", "电子邮箱"},
    {"CUSURL", "edtUrl", "企业网址"},    {"CUSBANK", "edtBank", "开户行"}, {"CUSACCNO", "edtAcc", "帐号"},
    {"CUSTAXNO", "edtTax", "税号"},      {"CUSNOTE", "edtRemark", "备注说明"}};
} // namespace

TfrmZlCustom::TfrmZlCustom(QWidget *parent)
    : TfrmBaseBaseInfoLeftManager(parent)
{
    setObjectName(u"frmZlCustom"_s);
    setWindowTitle(u"往来单位资料管理"_s);
    DBGrid->setDataset(&units());
    DBGrid->addColumns({{"CUSCODE", "编码"},       {"CUSNAME", "名称"},       {"CUSADDR", "联系地址"},
                       {"CUSPHONE", "联系电话"},  {"CUSEMAIL", "电子邮箱"},  {"CUSURL", "公司网址"},
                       {"CUSFAX", "传真号码"},    {"CUSNOTE", "备注说明"},   {"CUSBANK", "开户行名称"},
                       {"CUSACCNO", "开户账号"},  {"CUSTAXNO", "税号"},      {"CUSSTATE", "状态"},
                       {"INPUTDATE", "录入时间"}, {"LASTDATE", "最后修改时间"}, {"OPERMAN", "操作员"},
                       {"CUSMAN", "联系人"},      {"IMCODE", "拼音简码"}});
    // Rows whose CUSSTATE is false, the disabled units, stand out in grey.
    DBGrid->greyRowsWhereFalse(u"CUSSTATE"_s);
    // The base form's print button serves as the import button here, which is why PrintRecord
    // opens the import dialog.
    btnPrint->setText(u"导入"_s);
    btnPrint->setIcon(CommandIcon(u"btnImport"_s));
    MoreMenu->addSeparator();
    N9 = MoreMenu->addAction(u"生成拼音简码"_s);
    N9->setObjectName(u"N9"_s);
    guardedByEdit(N9);
    connect(N9, &QAction::triggered, this, &TfrmZlCustom::makeIMCodes);
    addClassTree(u"ZlCustomClass"_s, u"刷新类别"_s, u"N16"_s, u"ClassID"_s);
    // Must follow addClassTree, which sets the tree up; tvClass is just another pointer to it.
    tvClass = classTree();
    tvClass->setToolTip(u"右键可进行类别的操作：新增、修改等"_s);
}

void TfrmZlCustom::FillSearchFields()
{
    addSearchFields({{"CusCode", "编码"},     {"CusName", "名称"},     {"CusMan", "联系人"},
                     {"CusAddr", "联系地址"}, {"CusPhone", "联系电话"}, {"CusEmail", "电子邮箱"},
                     {"CusUrl", "公司网址"},  {"CusFax", "传真号码"},   {"CusBank", "开户行"},
                     {"CusAccNo", "帐号"},    {"CusTaxNo", "税号"},     {"IMCode", "拼音简码"},
                     {"CUSNOTE", "备注说明"}});
}

void TfrmZlCustom::PrintRecord()
{
    TfrmExcelToCustom dlg(this);
    dlg.exec();
    // Runs however the dialog was closed. The empty condition drops any filter, so imported rows
    // are not hidden by an earlier search.
    RefreshRecord(QString());
}

void TfrmZlCustom::RefreshRecord(const QString &AWhere)
{
    ProgressScope wait(u"正在获取数据...请稍后！"_s);
    reopenList(AWhere, u" ORDER BY CUSCODE ASC"_s);
    Dataset &d = units();
    // In step with writeRow, which stores true for 启用: the first text is shown for true, the
    // second for false.
    d.fieldByName(u"CUSSTATE"_s).setDisplayFormat(u"启用;停用"_s);
}

void TfrmZlCustom::AddRecord() { openEditor<TfrmEditCustom>(TOpType::otAdd); }

void TfrmZlCustom::EditRecord()
{
    openEditorOnCurrent<TfrmEditCustom>(TOpType::otEdit, MasterRecords::Customs(), u"当前没有往来单位资料记录。"_s);
}

void TfrmZlCustom::ViewRecord()
{
    openEditorOnCurrent<TfrmEditCustom>(TOpType::otView, MasterRecords::Customs(), u"当前没有记录。"_s);
}

void TfrmZlCustom::DelRecord()
{
    if (refuseEmptyList(u"当前没有记录。"_s))
        return;
    try {
        // A unit in use is refused before the question is asked, and the message points to
        // disabling it instead. deleteCurrent receives the same check and message.
        if (MasterDataOps::CustomInUse(units().fieldByName(u"CUSCODE"_s).asString())) {
            ShowWarning(u"该往来单位已经开始使用，不能删除，如不使用请修改为停用状态。"_s, u"系统警告"_s);
            return;
        }
        if (!AskYesNo(u"是否真的要删除当前选中的信息。"_s, u"系统询问"_s))
            return;
        deleteCurrent(MasterRecords::Customs(), MasterDataOps::CustomInUse,
                      u"该往来单位已经开始使用，不能删除，如不使用请修改为停用状态。"_s);
    } catch (const SqlError &e) {
        ShowError(u"删除失败。错误信息："_s + e.message(), u"错误提示"_s);
    }
}

void TfrmZlCustom::makeIMCodes()
{
    // refuseEmptyList returns true once it has refused, so the codes are made only when the list
    // has rows.
    if (!refuseEmptyList(u"当前没有往来单位记录。"_s))
        makeIMCodesFor(u"cusName"_s, u"cusCode"_s, MasterRecords::Customs(),
                       u"生成拼音简码成功。刷新后可看到效果"_s);
}

TfrmEditCustom::TfrmEditCustom(QWidget *parent)
    : TfrmBaseBaseInfoInput(parent)
{
    setObjectName(u"frmEditCustom"_s);
    int i = 0;
    for (const auto &f : kEditFields) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1StringView(f[1]));
        edits.insert(QLatin1StringView(f[0]), e);
        // The post-increment makes the third argument alternate: CUSNAME gets 0, CUSMAN 1,
        // CUSPHONE 0. The eleventh entry, CUSNOTE, gets 0 again, and the pinyin field added after
        // the loop goes on with 1. The labels are Chinese and need UTF-8 decoding; the column
        // names are ASCII.
        addField(QString::fromUtf8(f[2]), e, i++ % 2, 1, QLatin1StringView(f[0]));
    }
    edtIMCode = new QLineEdit(this);
    edtIMCode->setObjectName(u"edtIMCode"_s);
    // Read-only because the text is derived from the name by the textChanged connection below.
    edtIMCode->setReadOnly(true);
    edtClass = new QLineEdit(this);
    edtClass->setObjectName(u"edtClass"_s);
    // Filled by the picker or from the record, never typed, so that the id)name form that writeRow
    // depends on is kept.
    edtClass->setReadOnly(true);
    btnClass = new QPushButton(u"..."_s, this);
    btnClass->setObjectName(u"btnClass"_s);
    QWidget *cls = pickerField(edtClass, btnClass);
    cbbState = new QComboBox(this);
    cbbState->setObjectName(u"cbbState"_s);
    cbbState->addItems({u"启用"_s, u"停用"_s});
    addField(u"拼音"_s, edtIMCode, 1, 1, u"IMCODE"_s);
    // Passed without a column name: the list's grid shows no class column whose caption it could
    // take.
    addField(u"所属类别"_s, cls, 0);
    addField(u"使用状态 "_s, cbbState, 1, 1, u"CUSSTATE"_s);
    fieldLabels.insert(u"CUSCODE"_s, lbCode);
    btnAutoCode = new QCheckBox(u"自动编码"_s, this);
    btnAutoCode->setObjectName(u"btnAutoCode"_s);
    btnEditCode = new QPushButton(u"修改编码"_s, this);
    btnEditCode->setObjectName(u"btnEditCode"_s);
    btnEditCode->hide();
    fields()->addWidget(btnAutoCode, 0, 2);
    fields()->addWidget(btnEditCode, 0, 3);
    resize(620, 330);
    // The key must match kEditFields exactly, case included. QHash's operator[] inserts a null
    // pointer for an unknown key, and connecting or using that would fail.
    connect(edits[u"CUSNAME"_s], &QLineEdit::textChanged, this,
            [this](const QString &t) { edtIMCode->setText(MakeIMCode(t, 2, 255)); });
    connect(btnClass, &QPushButton::clicked, this, [this] {
        TfrmClassSelect dlg(this);
        dlg.ShowMe(u"ZlCustomClass"_s);
        edtClass->setText(dlg.GetClass());
        if (auto *list = TfrmZlCustom::frmZlCustom.data())
            list->reloadClassTree();   // a class added in the picker shows in the list at once
    });
    // The pointer to member lets the shared base code work on the AppState flag that belongs to
    // this editor. The table and column are the ones CheckInput searches for duplicates.
    bindAutoCode(btnAutoCode, {&AppState::AutoCusCode, "AutoCusCode", "ZlCustom", "CusCode", "K"});
    connect(btnEditCode, &QPushButton::clicked, this, &TfrmEditCustom::btnEditCodeClick);
    if (TfrmZlCustom *list = TfrmZlCustom::frmZlCustom)
        applyListCaptions(list->DBGrid);
}

void TfrmEditCustom::FillDefaults()
{
    // Called for what automatic coding needs; after it the state is set to the first entry, 启用, so
    // a new unit starts out enabled.
    autoCodeDefaults();
    cbbState->setCurrentIndex(0);
}

void TfrmEditCustom::EditRecord(const QString &ACode)
{
    // Automatic coding is for new rows; this one already has its code, which is the key and is
    // therefore locked too. The button shown here changes it.
    btnAutoCode->setEnabled(false);
    btnEditCode->show();
    edtCode->setEnabled(false);
    TfrmBaseBaseInfoInput::EditRecord(ACode);
}

void TfrmEditCustom::FillFromRecord()
{
    Dataset &d = record();
    edtCode->setText(d.fieldByName(u"CUSCODE"_s).asString().trimmed());
    // The hash has no fixed order, which does no harm because the boxes do not depend on one
    // another.
    for (auto it = edits.begin(); it != edits.end(); ++it)
        it.value()->setText(d.fieldByName(it.key()).asString().trimmed());
    // Must come after the loop: setting CUSNAME fires textChanged, which writes a freshly made
    // code into this box. Reading the stored IMCODE last puts the saved value back.
    edtIMCode->setText(d.fieldByName(u"IMCODE"_s).asString().trimmed());
    ShowStoredFlag(cbbState, d.fieldByName(u"CUSSTATE"_s).value(), u"启用"_s, u"停用"_s);
    const Field cls = d.fieldByName(u"CLASSID"_s);
    // A row without a class leaves the box empty, and CheckInput then asks for a class before the
    // row can be saved.
    edtClass->setText(cls.isNull() ? QString()
                                   : Tdm::instance()->GetZlClassCodeAndName(u"zlcustomclass"_s, cls.asInteger()));
}

bool TfrmEditCustom::CheckInput()
{
    if (edtCode->text().trimmed().isEmpty()) {
        ShowWarning(u"编码不能为空。"_s, u"系统警告"_s);
        edtCode->setFocus();
        return false;
    }
    if (refuseUnstorableKey(edtCode->text(), u"编码"_s)) {
        edtCode->setFocus();
        return false;
    }
    if (edits[u"CUSNAME"_s]->text().trimmed().isEmpty()) {
        ShowWarning(u"名称不能为空。"_s, u"系统警告"_s);
        edits[u"CUSNAME"_s]->setFocus();
        return false;
    }
    if (cbbState->currentText().trimmed().isEmpty()) {
        ShowWarning(u"使用状态不能为空。"_s, u"系统警告"_s);
        cbbState->showPopup();
        return false;
    }
    if (edtClass->text().trimmed().isEmpty()) {
        ShowWarning(u"所属分类不能为空。"_s, u"系统警告"_s);
        edtClass->setFocus();
        return false;
    }
    // Needed only when adding, since an existing row would match its own code.
    if (FOpt == TOpType::otAdd && Tdm::instance()->HaveValue(u"ZlCustom"_s, u"CusCode"_s, edtCode->text().trimmed())) {
        ShowWarning(u"系统已存在相同的编码，请重新录入。"_s, u"系统警告"_s);
        edtCode->setFocus();
        edtCode->selectAll();
        return false;
    }
    // Asked last, after the checks that can refuse the input, so the user does not confirm
    // something that is then turned down. Answering no returns false and leaves the form as it is.
    if (cbbState->currentText() == u"停用"_s
        && !AskYesNo(u"是否要停用该信息？停用后在业务单据中将不能使用本信息，继续吗？"_s, u"系统询问"_s))
        return false;
    return true;
}

void TfrmEditCustom::writeRow(QVariantMap &row, bool insert)
{
    // A new row takes its code from codeToSave at the moment of saving. An update keeps the code
    // in the locked box.
    const QString code = insert ? codeToSave() : edtCode->text().trimmed();
    row.insert(u"CUSCODE"_s, code);
    for (auto it = edits.cbegin(); it != edits.cend(); ++it)
        row.insert(it.key(), it.value()->text().trimmed());
    row.insert(u"IMCODE"_s, edtIMCode->text().trimmed());
    // For "12)Suppliers" the part before the bracket is "12", so CLASSID becomes 12. toInt yields
    // 0 for text that is not a number.
    row.insert(u"CLASSID"_s, TextBefore(edtClass->text(), u")"_s).toInt());
    row.insert(u"CUSSTATE"_s, cbbState->currentText() == u"启用"_s);
    // The two money columns get a default Money when the row is created. Updates leave them out,
    // so that editing an address, say, does not overwrite amounts that have built up since.
    if (insert) {
        row.insert(u"INPUTDATE"_s, NowText());
        row.insert(u"YSMONEY"_s, QVariant::fromValue(Money()));
        row.insert(u"YFMONEY"_s, QVariant::fromValue(Money()));
    }
    row.insert(u"LASTDATE"_s, NowText());
    row.insert(u"OPERMAN"_s, G().UserName.trimmed());
}

bool TfrmEditCustom::DoInsert() { return postRecord(true, [this](QVariantMap &row) { writeRow(row, true); }); }

bool TfrmEditCustom::DoUpdate() { return postRecord(false, [this](QVariantMap &row) { writeRow(row, false); }); }

void TfrmEditCustom::btnEditCodeClick()
{
    // Only the texts and the function differ from other key changes;
    // MasterDataOps::ChangeCustomCode carries out the change.
    changeKey({u"编码修改"_s, u"请输入一个新的编码"_s, u"编码"_s, u"系统已存在该编码，请输入另一个。"_s,
               u"编码修改成功，刷新往来单位资料窗口将会看到已修改的编码。"_s},
              MasterDataOps::ChangeCustomCode);
}

// This and listDataset tell the base form which table and which open list the editor belongs to.
const MasterTable *TfrmEditCustom::masterTable() const { return &MasterRecords::Customs(); }

Dataset *TfrmEditCustom::listDataset() const { return Tdm::instance()->fdZlCustom; }
