/*
 * Maintains the simple name lists, which share one dataset of Tdm and are told apart by a type
 * number. ShowME() opens the list of one type through load(), runs the dialog modally and leaves
 * the chosen name in FClassName. The current row of the shared dataset is what modifying, deleting
 * and choosing act on, so jumpTo() only has to move that row. TfrmEditType edits one entry and
 * names the same dataset as its list. The dialog closes the dataset when it is destroyed.
 */
#include "ui/pickers/Unit_KgPinPaiColor.h"
#include "core/base/ImCode.h"
#include "ui/widgets/Named.h"
#include "core/masterdata/MasterRecords.h"
#include "core/masterdata/MasterDataOps.h"

#include "core/base/Prompter.h"
#include "ui/widgets/DataGrid.h"
#include "core/sql/SqlError.h"
#include "core/store/UnitDm.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// Tdm must exist when this is called, which is why the constructor and the destructor test for it
// first.
Dataset &types() { return *Tdm::instance()->fdZlType; }
}

TfrmGroup::TfrmGroup(QWidget *parent)
    : TfrmBase(parent)
{
    setObjectName(u"frmGroup"_s);
    DBGrid = new DataGrid(this);
    DBGrid->setObjectName(u"DBGrid"_s);
    if (Tdm::instance())
        DBGrid->setDataset(&types());
    DBGrid->addColumn(u"ID"_s, u"ID"_s);
    DBGrid->addColumn(u"TYPENAME"_s, u"名称"_s, 300);
    DBGrid->addColumn(u"TYPE"_s, u"TYPE"_s);
    DBGrid->setColumnVisible(0, false);
    DBGrid->setColumnVisible(2, false);
    btnAdd = NamedButton(this, "btnAdd", u"新增(&A)"_s);
    btnMod = NamedButton(this, "btnMod", u"修改(&M)"_s);
    btnDel = NamedButton(this, "btnDel", u"删除(&D)"_s);
    BitBtn1 = NamedButton(this, "BitBtn1", u"选择(&S)"_s);
    btnClose = NamedButton(this, "btnClose", u"关闭(&C)"_s);
    auto *side = new QVBoxLayout;
    for (QPushButton *b : {btnAdd, btnMod, btnDel})
        side->addWidget(b);
    side->addSpacing(12);
    side->addWidget(BitBtn1);
    side->addStretch();
    side->addWidget(btnClose);
    auto *lay = new QHBoxLayout(this);
    lay->addWidget(DBGrid, 1);
    lay->addLayout(side);
    resize(460, 400);
    connect(btnAdd, &QPushButton::clicked, this, &TfrmGroup::btnAddClick);
    connect(btnMod, &QPushButton::clicked, this, &TfrmGroup::btnModClick);
    connect(btnDel, &QPushButton::clicked, this, &TfrmGroup::btnDelClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmGroup::choose);
    connect(DBGrid, &QAbstractItemView::doubleClicked, this, &TfrmGroup::choose);
    // The list is worked with the keyboard: arrows move, Enter chooses, letters jump.
    DBGrid->setProperty("vnOwnEnter", true);
    // jumpTo() calls restart(), whose result is undefined on a timer that was never started.
    m_typedAt.start();
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmGroup::~TfrmGroup()
{
    // The dataset is Tdm's and not the dialog's, so it is closed here rather than deleted, and
    // left alone if Tdm is already gone.
    if (Tdm::instance())
        types().close();
}

QString TfrmGroup::captionOf(int TableType)
{
    // The index is the type number, so slot 0 is only a filler. Types 10 and 11 are lists of their
    // own but carry the same captions as 5 and 4.
    static const char *const captions[] = {nullptr,        "商品颜色管理", "商品品牌管理", "规格型号管理",
                                           "出库类型管理", "入库类型管理", "计量单位管理", "结算方式管理",
                                           "送货方式管理", "送货车号管理", "入库类型管理", "出库类型管理"};
    // The range is tested before the array is read: type 3 gives 规格型号管理, while 0 or 12 gives an
    // empty caption. A new type needs both a caption and a higher limit here.
    return TableType >= 1 && TableType <= 11 ? QString::fromUtf8(captions[TableType]) : QString();
}

void TfrmGroup::load(int TableType)
{
    FTableType = TableType;
    setWindowTitle(captionOf(TableType));
    Dataset &t = types();
    MasterDataOps::OpenTypeList(t, TableType);
    // Columns 0 and 2 are ID and TYPE. They stay out of sight, but the ID is still read from the
    // dataset to modify or delete the current row.
    DBGrid->setColumnVisible(0, false);
    DBGrid->setColumnVisible(2, false);
    DBGrid->setColumnWidth(1, 300);
}

void TfrmGroup::ShowME(int TableType, const QString &moduleName)
{
    // If the list cannot be opened, the operator sees the error and the dialog is not shown;
    // FClassName stays unchanged.
    try {
        load(TableType);
    } catch (const SqlError &e) {
        ShowError(e.message(), u"错误提示"_s);
        return;
    }
    if (!moduleName.isEmpty())
        Tdm::instance()->ModuleIfTrue(moduleName, this);
    // The keyboard starts on the first entry.
    if (types().isActive() && !types().isEmpty())
        DBGrid->setCurrentIndex(DBGrid->model()->index(0, DBGrid->logicalColumn(DBGrid->displayColumnOfField(u"TYPENAME"_s))));
    DBGrid->setFocus();
    exec();
}

bool TfrmGroup::eventFilter(QObject *obj, QEvent *e)
{
    if (obj == DBGrid && e->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(e);
        // Enter on the numeric keypad carries the keypad modifier. Masking it out makes that key
        // count as plain Enter, while Shift+Enter or Ctrl+Enter does not choose.
        const auto mods = ke->modifiers() & ~Qt::KeypadModifier;
        if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) && mods == Qt::NoModifier) {
            choose();
            return true;
        }
        const QString text = ke->text();
        // Keys such as Backspace give no printable text and pass on. Ctrl and Alt combinations
        // pass on too, so that Alt+A can still reach btnAdd; Shift is allowed because it only
        // changes the letter.
        if (!text.isEmpty() && text.at(0).isPrint() && !(mods & (Qt::ControlModifier | Qt::AltModifier))) {
            jumpTo(text);
            return true;
        }
    }
    return TfrmBase::eventFilter(obj, e);
}

void TfrmGroup::jumpTo(const QString &typed)
{
    // Letters typed in quick succession make one prefix.
    if (m_typedAt.restart() > 1000)
        m_typed.clear();
    // The pause is measured from the previous key, not from the first one. Typing b and then j
    // after 300 ms searches for "bj"; after 1500 ms the search is for "j" alone.
    m_typed += typed;
    Dataset &t = types();
    if (!t.isActive())
        return;
    const int col = t.fieldIndex(u"TYPENAME"_s);
    // The scan starts at the top each time, so the first match in list order wins. Without a match
    // the current row stays, and the letters typed remain part of the prefix until a pause clears
    // them.
    for (int r = 0; r < t.recordCount(); ++r) {
        const QString name = t.cell(r, col).toString().trimmed();
        // Either test is enough, and both ignore case, so an entry can be found by its name as
        // written or by the code that MakeIMCode() builds from it.
        if (name.startsWith(m_typed, Qt::CaseInsensitive)
            || MakeIMCode(name, 2, 255).startsWith(m_typed, Qt::CaseInsensitive)) {
            // Rows count from 0 here but record numbers from 1, so row 0 is record 1.
            t.setRecNo(r + 1);
            return;
        }
    }
}

void TfrmGroup::btnAddClick()
{
    try {
        TfrmEditType editor(this);
        // FType has to be set before AddRecord(), because DoInsert() writes it as the TYPE of the
        // new row.
        editor.FType = FTableType;
        editor.AddRecord();
    } catch (const std::exception &e) {
        ShowError(u"打开窗体失败。"_s + QString::fromUtf8(e.what()), u"错误提示"_s);
    }
}

void TfrmGroup::btnModClick()
{
    if (!types().isActive() || types().isEmpty()) {
        ShowWarning(u"当前没有数据。"_s, u"系统警告"_s);
        return;
    }
    try {
        TfrmEditType editor(this);
        editor.FType = FTableType;
        editor.EditRecord(types().fieldByName(u"ID"_s).asString());
    } catch (const std::exception &e) {
        ShowError(QString::fromUtf8(e.what()), u"错误提示"_s);
    }
}

void TfrmGroup::btnDelClick()
{
    if (!types().isActive() || types().isEmpty())
        return;
    if (!AskYesNo(u"确定要删除选中的项目吗？"_s, u"系统询问"_s))
        return;
    // An SqlError skips dropCurrent(), so an entry that could not be deleted stays in the list.
    try {
        if (MasterRecords::Delete(MasterRecords::Types(), types().fieldByName(u"ID"_s).value())
            == MasterRecords::DeleteResult::Missing)
            ShowWarning(u"该记录已不存在，可能已被其他用户删除。"_s, u"系统警告"_s);
        // This also runs after the warning above: a row that another user has already deleted has
        // to leave the list just as one deleted now.
        types().dropCurrent();
    } catch (const SqlError &e) {
        ShowError(e.message(), u"错误提示"_s);
    }
}

void TfrmGroup::choose()
{
    if (!types().isActive() || types().isEmpty())
        return;
    const QString name = types().fieldByName(u"TypeName"_s).asString().trimmed();
    // A blank name would look to the caller like no choice at all, so the dialog stays open.
    if (name.isEmpty())
        return;
    FClassName = name;
    accept();
}

TfrmEditType::TfrmEditType(QWidget *parent)
    : TfrmBaseBaseInfoInput(parent)
{
    setObjectName(u"frmEditType"_s);
    lbCode->hide();
    edtCode->hide();
    edtName = new QLineEdit(this);
    edtName->setObjectName(u"edtName"_s);
    edtName->setMinimumWidth(240);
    addField(u"输入名称"_s, edtName);
    // The name is the only visible field, so Enter has nowhere useful to move. With the focus move
    // turned off, returnPressed can save instead.
    setEnterMovesFocus(false);
    connect(edtName, &QLineEdit::returnPressed, this, &TfrmEditType::btnSaveClick);
}

void TfrmEditType::FillFromRecord()
{
    edtName->setText(record().fieldByName(u"TYPENAME"_s).asString().trimmed());
}

// Spaces alone count as empty. The same trimming is applied when the row is written, so a blank
// name cannot pass here and be stored.
bool TfrmEditType::CheckInput()
{
    if (edtName->text().trimmed().isEmpty()) {
        ShowWarning(u"名称不能为空。"_s, u"系统警告"_s);
        edtName->setFocus();
        return false;
    }
    return true;
}

bool TfrmEditType::DoInsert()
{
    const bool ok = postRecord(true, [this](QVariantMap &row) {
        row.insert(u"TYPENAME"_s, edtName->text().trimmed());
        // TYPE decides which list the entry belongs to. It is written on insert only; DoUpdate()
        // leaves it out, so renaming an entry never moves it to another list.
        row.insert(u"TYPE"_s, FType);
    });
    if (ok)
        edtName->setFocus();
    return ok;
}

bool TfrmEditType::DoUpdate()
{
    return postRecord(false, [this](QVariantMap &row) { row.insert(u"TYPENAME"_s, edtName->text().trimmed()); });
}

const MasterTable *TfrmEditType::masterTable() const { return &MasterRecords::Types(); }

Dataset *TfrmEditType::listDataset() const { return &types(); }
