/*
 * Lists employees beside a class tree, imports them from a workbook and edits them one at a time,
 * with both forms on the shared dataset Tdm::fdZlEmployee. The editor fills its boxes in
 * FillDefaults or FillFromRecord, checks them in CheckInput and turns them into column values in
 * writeRow, which postRecord calls through a lambda. After a successful save, applyDefault can
 * make the employee the default handler for documents. The staff number may be edited like any
 * other box, so there is no separate command for changing it.
 */
#include "ui/masterdata/Unit_ZlEmployee.h"
#include "ui/widgets/Icons.h"
#include "ui/masterdata/Unit_ExcelImport.h"
#include "ui/widgets/Inputs.h"
#include "ui/widgets/Named.h"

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
#include <QLabel>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {
Dataset &emps() { return *Tdm::instance()->fdZlEmployee; }
}

TfrmZlEmployee::TfrmZlEmployee(QWidget *parent)
    : TfrmBaseBaseInfoLeftManager(parent)
{
    setObjectName(u"frmZlEmployee"_s);
    setWindowTitle(u"员工资料管理"_s);
    DBGrid->setDataset(&emps());
    DBGrid->addColumns({{"EMPCODE", "工号"}, {"EMPNAME", "姓名"}, {"EMPSEX", "性别"},
                       {"EMPPHONE", "联系电话"}, {"EMPADDR", "联系地址"}, {"EMPINDATE", "入职日期"},
                       {"EMPNOTE", "备注说明"}, {"EMPSTATE", "在职状态"}, {"OPERMAN", "操作员"},
                       {"IMCODE", "拼音简码"}, {"INPUTDATE", "录入时间"}, {"LASTDATE", "最后修改时间"}});
    // Employees who have left have EMPSTATE false and are shown in grey.
    DBGrid->greyRowsWhereFalse(u"EMPSTATE"_s);
    // The print button of the base form is used for importing, so its command arrives in
    // PrintRecord.
    btnPrint->setText(u"导入"_s);
    btnPrint->setIcon(CommandIcon(u"btnImport"_s));
    MoreMenu->addSeparator();
    N9 = MoreMenu->addAction(u"生成拼音简码"_s);
    N9->setObjectName(u"N9"_s);
    guardedByEdit(N9);
    connect(N9, &QAction::triggered, this, &TfrmZlEmployee::makeIMCodes);

    addClassTree(u"ZlEmployeeClass"_s, u"刷新类别"_s, u"N16"_s, u"ClassID"_s);
    // Valid only after addClassTree has set the tree up.
    tvClass = classTree();
}

void TfrmZlEmployee::FillSearchFields()
{
    addSearchFields({{"EmpCode", "工号"}, {"EmpName", "姓名"}, {"EmpSex", "性别"},
                     {"EmpPhone", "联系电话"}, {"EmpAddr", "联系地址"}, {"EmpState", "职员状态"},
                     {"IMCode", "拼音简码"}, {"EmpNote", "备注说明"}});
}

void TfrmZlEmployee::PrintRecord()
{
    TfrmExceltoEmp dlg(this);
    dlg.exec();
    // Done even if the dialog was closed without importing. The empty condition reads the list
    // without a filter, so new employees are not left out by an earlier search.
    RefreshRecord(QString());
}

void TfrmZlEmployee::RefreshRecord(const QString &AWhere)
{
    ProgressScope wait(u"正在获取数据...请稍后！"_s);
    reopenList(AWhere, u" ORDER BY EMPCODE ASC"_s);
    Dataset &d = emps();
    // Shown for true and false in this order, matching writeRow, which stores true for 在职.
    d.fieldByName(u"EMPSTATE"_s).setDisplayFormat(u"在职;离职"_s);
}

void TfrmZlEmployee::AddRecord() { openEditor<TfrmEditEmployee>(TOpType::otAdd); }

void TfrmZlEmployee::EditRecord()
{
    openEditorOnCurrent<TfrmEditEmployee>(TOpType::otEdit, MasterRecords::Employees(), u"当前没有员工记录。"_s);
}

void TfrmZlEmployee::ViewRecord()
{
    openEditorOnCurrent<TfrmEditEmployee>(TOpType::otView, MasterRecords::Employees(), u"当前没有职员记录。"_s);
}

void TfrmZlEmployee::DelRecord()
{
    if (refuseEmptyList(u"当前没有员工记录。"_s))
        return;
    // Asked ahead of the try block, which only has to cover the deletion. Unlike warehouses and
    // trading units, employees are deleted without an in-use check being passed on.
    if (!AskYesNo(u"是否真的要删除该员工资料。"_s, u"系统询问"_s))
        return;
    try {
        deleteCurrent(MasterRecords::Employees());
    } catch (const SqlError &e) {
        ShowError(u"删除失败。错误信息："_s + e.message(), u"错误提示"_s);
    }
}

void TfrmZlEmployee::makeIMCodes()
{
    // Runs only when the list has rows; refuseEmptyList shows its message and returns true
    // otherwise.
    if (!refuseEmptyList(u"当前没有职员记录。"_s))
        makeIMCodesFor(u"EmpName"_s, u"EmpCode"_s, MasterRecords::Employees(),
                       u"生成拼音简码成功。刷新数据后可看到效果"_s);
}

TfrmEditEmployee::TfrmEditEmployee(QWidget *parent)
    : TfrmBaseBaseInfoInput(parent)
{
    setObjectName(u"frmEditEmployee"_s);
    lbCode->setText(u"职员工号"_s);
    edtName = NamedEdit(this, "edtName");
    edtPhone = NamedEdit(this, "edtPhone");
    edtAddr = NamedEdit(this, "edtAddr");
    edtClass = NamedEdit(this, "edtClass");
    // The text must keep the form id)name, because writeRow reads the class number from it; it is
    // therefore picked, not typed.
    edtClass->setReadOnly(true);
    edtIMCode = NamedEdit(this, "edtIMCode");
    // Derived from the name, so it is not open to typing.
    edtIMCode->setReadOnly(true);
    cbbSex = new QComboBox(this);
    cbbSex->setObjectName(u"cbbSex"_s);
    cbbSex->addItems({u"男性"_s, u"女性"_s});
    cbbState = new QComboBox(this);
    cbbState->setObjectName(u"cbbState"_s);
    cbbState->addItems({u"在职"_s, u"离职"_s});
    dDate = new QDateEdit(this);
    dDate->setObjectName(u"dDate"_s);
    dDate->setCalendarPopup(true);
    dDate->setDisplayFormat(u"yyyy-MM-dd"_s);
    mmNote = new QPlainTextEdit(this);
    mmNote->setObjectName(u"mmNote"_s);
    // Otherwise Tab would put a tab character into the note instead of moving on to the next box.
    mmNote->setTabChangesFocus(true);
    mmNote->setFixedHeight(60);
    btnClass = new QPushButton(u"..."_s, this);
    btnClass->setObjectName(u"btnClass"_s);
    QWidget *cls = pickerField(edtClass, btnClass);
    btnAutoCode = new QCheckBox(u"工号自动编码"_s, this);
    btnAutoCode->setObjectName(u"btnAutoCode"_s);
    btnDefault = new QCheckBox(u"设为单据的默认经手人"_s, this);
    btnDefault->setObjectName(u"btnDefault"_s);
    // Placed straight into the grid, beside the number box in the top row, as it has no label of
    // its own.
    fields()->addWidget(btnAutoCode, 0, 2, 1, 2);
    addField(u"职员姓名"_s, edtName, 0, 1, u"EMPNAME"_s);
    addField(u"职员性别 "_s, cbbSex, 0, 1, u"EMPSEX"_s);
    // No column name is given, since the list's grid has no class column to take a caption from.
    addField(u"所属部门"_s, cls);
    addField(u"在职状态"_s, cbbState, 0, 1, u"EMPSTATE"_s);
    addField(u"拼音简码"_s, edtIMCode, 1, 1, u"IMCODE"_s);
    addField(u"联系电话"_s, edtPhone, 1, 1, u"EMPPHONE"_s);
    addField(u"联系地址"_s, edtAddr, 1, 1, u"EMPADDR"_s);
    addField(u"入职日期"_s, dDate, 1, 1, u"EMPINDATE"_s);
    addField(u"备注说明 "_s, mmNote, 0, 2, u"EMPNOTE"_s);
    // The number's label is made by the base form, so it is entered by hand for applyListCaptions
    // below.
    fieldLabels.insert(u"EMPCODE"_s, lbCode);
    fields()->addWidget(btnDefault, 7, 1);
    resize(560, 330);
    if (TfrmZlEmployee *list = TfrmZlEmployee::frmZlEmployee)
        applyListCaptions(list->DBGrid);
    // Follows each change of the name, whether typed or set by FillFromRecord, so the pinyin code
    // always belongs to the name in the box.
    connect(edtName, &QLineEdit::textChanged, this, [this](const QString &t) { edtIMCode->setText(MakeIMCode(t, 2, 255)); });
    connect(btnClass, &QPushButton::clicked, this, [this] {
        TfrmClassSelect dlg(this);
        dlg.ShowMe(u"ZlEmployeeClass"_s);
        edtClass->setText(dlg.GetClass());
        if (auto *list = TfrmZlEmployee::frmZlEmployee.data())
            list->reloadClassTree();   // a class added in the picker shows in the list at once
    });
    // Passes the AppState flag as a pointer to member, so that one base routine can serve editors
    // with different flags. ZlEmployee and EmpCode are also what CheckInput searches.
    bindAutoCode(btnAutoCode, {&AppState::AutoEmpCode, "AutoEmpCode", "ZlEmployee", "EmpCode", "E"});
}

void TfrmEditEmployee::FillDefaults()
{
    // Automatic numbering is prepared first; the rest starts a new employee as 男性, 在职 and joined
    // today.
    autoCodeDefaults();
    cbbSex->setCurrentIndex(0);
    cbbState->setCurrentIndex(0);
    dDate->setDate(QDate::currentDate());
}

void TfrmEditEmployee::EditRecord(const QString &ACode)
{
    // The row already has a number, so automatic numbering would have nothing to do.
    btnAutoCode->setEnabled(false);
    edtCode->setEnabled(true);   // the staff number may be changed
    TfrmBaseBaseInfoInput::EditRecord(ACode);
}

void TfrmEditEmployee::FillFromRecord()
{
    Dataset &d = record();
    auto f = [&](const char *n) { return d.fieldByName(QLatin1StringView(n)).asString().trimmed(); };
    edtCode->setText(f("EMPCODE"));
    // The pinyin code is not read from the record: this line fires textChanged, and the connection
    // made in the constructor computes it from the name. writeRow then stores that result.
    edtName->setText(f("EMPNAME"));
    // The sex is stored as the text of the choice, unlike the state below, which is a true or
    // false value shown through two words.
    ShowStoredChoice(cbbSex, f("EMPSEX"));
    edtPhone->setText(f("EMPPHONE"));
    edtAddr->setText(f("EMPADDR"));
    mmNote->setPlainText(f("EMPNOTE"));
    dDate->setDate(d.fieldByName(u"EMPINDATE"_s).asDate());
    ShowStoredFlag(cbbState, d.fieldByName(u"EMPSTATE"_s).value(), u"在职"_s, u"离职"_s);
    const Field cls = d.fieldByName(u"CLASSID"_s);
    // A null CLASSID gives an empty box, which CheckInput refuses until a class is picked.
    // Otherwise the lookup gives the text from which writeRow gets the id back.
    edtClass->setText(cls.isNull() ? QString()
                                   : Tdm::instance()->GetZlClassCodeAndName(u"ZlEmployeeClass"_s, cls.asInteger()));
    // The default handler is kept by name, not by number, so EMPNAME is compared here and
    // applyDefault passes the name as well.
    btnDefault->setChecked(G().DefaultEmp.trimmed() == f("EMPNAME"));
}

bool TfrmEditEmployee::CheckInput()
{
    if (edtCode->text().trimmed().isEmpty()) {
        ShowWarning(u"工号不能为空。"_s, u"系统警告"_s);
        edtCode->setFocus();
        return false;
    }
    if (edtName->text().trimmed().isEmpty()) {
        ShowWarning(u"姓名不能为空。"_s, u"系统警告"_s);
        edtName->setFocus();
        return false;
    }
    if (cbbSex->currentText().trimmed().isEmpty()) {
        ShowWarning(u"请选择性别。"_s, u"系统警告"_s);
        cbbSex->showPopup();
        return false;
    }
    if (edtClass->text().trimmed().isEmpty()) {
        ShowWarning(u"请选择所属分类。"_s, u"系统警告"_s);
        edtClass->setFocus();
        return false;
    }
    if (cbbState->currentText().trimmed().isEmpty()) {
        ShowWarning(u"请选择职员状态。"_s, u"系统警告"_s);
        cbbState->showPopup();
        return false;
    }
    // Searched only when adding: on an edit the employee's own row would be found. A number
    // changed to one already taken is left to the message that DoUpdate gives postRecord.
    if (FOpt == TOpType::otAdd && Tdm::instance()->HaveValue(u"ZlEmployee"_s, u"EmpCode"_s, edtCode->text())) {
        ShowWarning(u"系统已存在相同的工号。"_s, u"系统警告"_s);
        edtCode->setFocus();
        edtCode->selectAll();
        return false;
    }
    return true;
}

void TfrmEditEmployee::writeRow(QVariantMap &row, bool insert)
{
    auto set = [&row](const char *n, const QVariant &v) { row.insert(QString::fromLatin1(n), v); };
    // On insert codeToSave supplies the number at the moment of saving; on update the box counts,
    // which is how a changed number gets into the row. The class id is cut from the text, so
    // "7)Sales" gives 7.
    const QString code = insert ? codeToSave() : edtCode->text().trimmed();
    set("CLASSID", TextBefore(edtClass->text(), u")"_s).toInt());
    set("EMPCODE", code);
    set("EMPNAME", edtName->text().trimmed());
    set("EMPSEX", cbbSex->currentText().trimmed());
    set("EMPPHONE", edtPhone->text().trimmed());
    set("EMPADDR", edtAddr->text().trimmed());
    set("EMPINDATE", dDate->date());   // the date alone
    set("EMPSTATE", cbbState->currentText() == u"在职"_s);
    set("EMPNOTE", mmNote->toPlainText().trimmed());
    set("OPERMAN", G().UserName.trimmed());
    // The entry time belongs to the first save only; leaving the column out of an update keeps it.
    if (insert)
        set("INPUTDATE", NowText());
    set("LASTDATE", NowText());
    set("IMCODE", edtIMCode->text());
}

// The argument is evaluated first, so the row is stored before applyDefault looks at the tick box.
bool TfrmEditEmployee::DoInsert() { return applyDefault(postRecord(true, [this](QVariantMap &row) { writeRow(row, true); })); }

// "设为默认…" takes effect once the row is saved.
bool TfrmEditEmployee::applyDefault(bool saved)
{
    // Skipped when the save failed. Clearing the box afterwards keeps a second save from the same
    // form from setting the default again.
    if (saved && btnDefault->isChecked()) {
        MasterDataOps::SetDefaultEmp(edtName->text());
        btnDefault->setChecked(false);
    }
    return saved;
}

bool TfrmEditEmployee::DoUpdate()
{
    // The number can change here, so postRecord is given a text for one that already exists and a
    // prefix for other errors.
    return applyDefault(postRecord(false, [this](QVariantMap &row) { writeRow(row, false); }, u"系统已存在相同工号，请重新输入。"_s, u"错误信息："_s));
}

// Together with listDataset this ties the base form's shared steps to the employee table and its
// open list.
const MasterTable *TfrmEditEmployee::masterTable() const { return &MasterRecords::Employees(); }

Dataset *TfrmEditEmployee::listDataset() const { return Tdm::instance()->fdZlEmployee; }
