/*
 * Builds the window that imports products, trading units or employees from an Excel workbook, with
 * a Words record supplying what differs between the three. Opening a workbook fills the sheet box;
 * the chosen sheet feeds the preview and the list of column titles, and the titles fill one box
 * per mapped table column. The start button checks the boxes, turns them into MasterImport options
 * and passes the sheet on. The preview points into the open workbook, so it must let go of its
 * sheet before the workbook is replaced. In a column box, entry n stands for sheet column n - 1
 * and entry 0 for none.
 */
#include "ui/masterdata/Unit_ExcelImport.h"

#include "core/base/Prompter.h"
#include "core/store/AppState.h"
#include "ui/pickers/Unit_ClassSelect.h"
#include "ui/widgets/Named.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// These two texts are the same for all three imports; the other messages about missing input name
// the kind of record and so come from Words.
const QString kClassMissing = u"请选择本次导入的分类，如没有选择，请新建好对应的分类再导。"_s;
const QString kEmptyCode = u"编码列有空值，不能导入，请打开EXCEL文件填写好编码列的内容。"_s;

// The open sheet as the preview shows it: its first row titles the columns.
class SheetModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;
    // Keeps only the pointer, so the sheet must stay alive until another one, or null, is set.
    // Null empties the preview.
    void setSheet(const XlsSheet *sheet)
    {
        beginResetModel();
        m_sheet = sheet;
        // The widest row decides the column count, as rows may differ in length: rows of 3, 7 and
        // 5 cells give 7 columns.
        m_columns = 0;
        if (sheet)
            for (const auto &row : sheet->rows)
                m_columns = std::max<int>(m_columns, int(row.size()));
        endResetModel();
    }
    int rowCount(const QModelIndex &parent = {}) const override
    {
        // The title row is not counted: 10 sheet rows show as 9. The lower bound of 0 covers a
        // sheet without rows, which would otherwise give -1. A valid parent has no children in a
        // flat table.
        return parent.isValid() || !m_sheet ? 0 : int(std::max<qsizetype>(m_sheet->rows.size() - 1, 0));
    }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_columns; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!m_sheet || (role != Qt::DisplayRole && role != Qt::TextAlignmentRole))
            return {};
        // Skips the title row: preview row 0 reads rows[1].
        const auto &row = m_sheet->rows.at(index.row() + 1);
        // A row shorter than the widest one has no cell here; it shows as blank instead of being
        // read past its end.
        const QVariant cell = index.column() < row.size() ? row.at(index.column()) : QVariant();
        // Numbers are recognised by the cell's type, not its text, so digits stored as text keep
        // the view's default alignment.
        if (role == Qt::TextAlignmentRole)
            return cell.typeId() == QMetaType::Double ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
        return MasterImport::CellText(cell);
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        // Preview row 0 is the second row of the sheet, and the sheet counts from 1, hence 2.
        if (o == Qt::Vertical)
            return section + 2;   // the sheet's own row numbers
        return title(section);
    }
    // The title of a sheet column, trimmed, or empty when there is no sheet or the title row ends
    // before this column, as happens when a lower row is longer. loadSheet collects these for the
    // column boxes.
    QString title(int section) const
    {
        if (!m_sheet || m_sheet->rows.isEmpty() || section >= m_sheet->rows.first().size())
            return {};
        return MasterImport::CellText(m_sheet->rows.first().at(section)).trimmed();
    }

private:
    const XlsSheet *m_sheet = nullptr;
    int m_columns = 0;
};

// A box that takes no typing and whose list is the sheet's column titles.
QComboBox *columnBox(QWidget *parent, const char *name)
{
    auto *box = Named(new QComboBox(parent), name);
    box->setEditable(false);
    box->setMinimumWidth(120);
    // The width follows the fixed minimum length below, not the longest entry, so a long column
    // title can't stretch the field grid.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(8);
    return box;
}

} // namespace

// Creates the widgets in the order they depend on each other: the group box before the boxes
// parented to it, and the signal connections last, so that nothing reaches loadSheet while the
// window is half built.
TfrmExcelImport::TfrmExcelImport(const Words &words, QWidget *parent)
    : TfrmBase(parent), m_words(words)
{
    setObjectName(QLatin1StringView(words.objectName));
    setWindowTitle(words.caption);
    setEnterMovesFocus(false);

    btnExcel = NamedButton(this, "btnExcel", u"打开要导入的EXCEL文件"_s);
    cbbSheet = Named(new QComboBox(this), "cbbSheet");
    cbbSheet->setMinimumWidth(160);
    // The workbooks are read by the program itself: no spreadsheet program is needed.
    auto *note = Named(new QLabel(u"可以导入Excel 97-2003工作簿（.xls）和Excel 2007及以后的工作簿（.xlsx），"
                                  u"WPS等软件另存为这两种格式的文件也可以，无需安装OFFICE。"_s,
                                  this),
                       "lbNote");
    note->setStyleSheet(u"color: rgb(128,128,128);"_s);
    note->setWordWrap(true);
    auto *top = new QHBoxLayout;
    top->addWidget(btnExcel);
    top->addWidget(new QLabel(u"工作表："_s, this));
    top->addWidget(cbbSheet);
    top->addWidget(note, 1);

    DBGrid = Named(new QTableView(this), "DBGrid");
    // loadSheet and openWorkbook cast the view's model back to SheetModel without a check, so no
    // other model, nor a proxy, may be set on this view.
    auto *model = new SheetModel(DBGrid);
    DBGrid->setModel(model);
    DBGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid->setTabKeyNavigation(false);   // Tab leaves the preview for the boxes
    DBGrid->verticalHeader()->setDefaultSectionSize(24);

    gbFields = Named(new QGroupBox(u"请选择与系统商品表对应的字段"_s, this), "gbFields");
    auto *grid = new QGridLayout(gbFields);
    grid->setHorizontalSpacing(8);
    const QList<MasterImport::Field> fields = MasterImport::Fields(words.table);
    int slot = 0;
    auto place = [&](const QString &label, QWidget *box) {
        // Four label and box pairs to a row, each pair taking two grid columns. Slot 5 gives r = 1
        // and c = 2: the label goes in column 2, its box in column 3.
        const int r = slot / 4, c = (slot % 4) * 2;
        auto *l = new QLabel(label + u'：', gbFields);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setBuddy(box);
        grid->addWidget(l, r, c);
        grid->addWidget(box, r, c + 1);
        ++slot;
    };
    // The order of words.boxes is the order on screen. A key starting with @ is not mapped to a
    // sheet column: its box holds one value applied to the whole import, and it stays out of
    // columnBoxes. Other keys are table columns and take their label from the matching
    // MasterImport field.
    for (const auto &[column, name] : std::as_const(words.boxes)) {
        if (column == u"@class"_s) {
            cbbClassBox = columnBox(gbFields, words.classBox);
            // The filter replaces the box's own list with the class dialog; see eventFilter.
            cbbClassBox->installEventFilter(this);
            place(QString::fromUtf8(words.classLabel), cbbClassBox);
        } else if (column == u"@state"_s) {
            cbbStateBox = makeFixedBox(words.stateBox, words.states);
            place(QString::fromUtf8(words.stateLabel), cbbStateBox);
        } else if (column == u"@sex"_s) {
            // Made only when words.boxes has an @sex entry; the later checks test the pointer
            // before using this box.
            cbbSexBox = makeFixedBox("cbbSex", {u"男性"_s, u"女性"_s, u"未知"_s});
            place(u"姓别"_s, cbbSexBox);
        } else {
            QComboBox *box = columnBox(gbFields, name);
            columnBoxes.insert(column, box);
            QString label;
            for (const auto &f : fields)
                if (f.column == column)
                    label = f.label;
            place(label, box);
        }
    }
    // Only the odd grid columns, which hold the boxes, share the spare width; the labels keep
    // their own.
    for (int c = 1; c < 8; c += 2)
        grid->setColumnStretch(c, 1);

    btnMoudle = NamedButton(this, "btnMoudle", u"打开导入模板"_s);
    btnHelp = NamedButton(this, "btnHelp", u"导入帮助"_s);
    btnYes = NamedButton(this, "btnYes", u"开始导入"_s);
    btnClose = NamedButton(this, "btnClose", u"退出"_s);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnMoudle);
    buttons->addWidget(btnHelp);
    buttons->addStretch();
    buttons->addWidget(btnYes);
    buttons->addWidget(btnClose);

    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(DBGrid, 1);
    lay->addWidget(gbFields);
    lay->addLayout(buttons);
    resize(900, 620);

    connect(btnExcel, &QPushButton::clicked, this, &TfrmExcelImport::btnExcelClick);
    // Covers both the user's choice and selectSheet. openWorkbook blocks this signal while it
    // refills the box and calls loadSheet itself.
    connect(cbbSheet, &QComboBox::currentIndexChanged, this, [this](int) { loadSheet(); });
    connect(btnMoudle, &QPushButton::clicked, this, &TfrmExcelImport::btnMoudleClick);
    connect(btnHelp, &QPushButton::clicked, this, &TfrmExcelImport::btnHelpClick);
    connect(btnYes, &QPushButton::clicked, this, &TfrmExcelImport::btnYesClick);
    connect(btnClose, &QPushButton::clicked, this, &TfrmExcelImport::reject);
}

// Needs gbFields to exist already. The first item is preselected, so the box has a value from the
// start; for the state box that first item is also the one that sets the import's state flag.
QComboBox *TfrmExcelImport::makeFixedBox(const char *name, const QStringList &items)
{
    auto *box = columnBox(gbFields, name);
    box->addItems(items);
    box->setCurrentIndex(0);
    return box;
}

void TfrmExcelImport::btnExcelClick()
{
    const QString path = CurrentPrompter().openFileName(u"打开要导入的EXCEL文件"_s, QString(), m_words.fileFilter);
    if (path.trimmed().isEmpty())
        return;
    openWorkbook(path.trimmed());
}

// Returns false, after showing the reader's error, when the file can't be read. The current
// workbook, preview and path then stay as they were, because reading goes into a local reader
// first.
bool TfrmExcelImport::openWorkbook(const QString &path)
{
    XlsReader book;
    bool ok = false;
    {
        // The inner block ends the progress display before an error message can appear.
        ProgressScope busy(u"正在读取EXCEL文件..."_s, u"导入数据"_s);
        ok = book.read(path);
    }
    if (!ok) {
        ShowError(u"错误，"_s + book.errorString(), u"错误提示"_s);
        return false;
    }
    // The model still points into the old workbook, whose sheets go away with the move below, so
    // it is detached first.
    static_cast<SheetModel *>(DBGrid->model())->setSheet(nullptr);
    m_book = std::move(book);
    strExcel = path;
    // Clearing the box and adding its first entry both change the current index; unblocked, each
    // would run loadSheet on a half-filled list.
    const QSignalBlocker block(cbbSheet);
    cbbSheet->clear();
    for (const XlsSheet &s : m_book.sheets())
        cbbSheet->addItem(s.name);
    // A workbook without sheets leaves the index at -1, which loadSheet turns into an empty
    // preview.
    cbbSheet->setCurrentIndex(m_book.sheets().isEmpty() ? -1 : 0);
    loadSheet();
    return true;
}

void TfrmExcelImport::selectSheet(int index) { cbbSheet->setCurrentIndex(index); }

// Brings the preview, the titles and the column boxes in line with the selected sheet. The titles
// must be collected after the model has its sheet and before the boxes are filled from them.
void TfrmExcelImport::loadSheet()
{
    auto *model = static_cast<SheetModel *>(DBGrid->model());
    const int i = cbbSheet->currentIndex();
    // Without a valid index the model gets null: no columns, no titles, and column boxes holding
    // only their blank entry.
    model->setSheet(i >= 0 && i < m_book.sheets().size() ? &m_book.sheets().at(i) : nullptr);
    m_titles.clear();
    for (int c = 0; c < model->columnCount(); ++c)
        m_titles << model->title(c);
    // Content width plus 20 pixels, within reason.
    DBGrid->resizeColumnsToContents();
    // A column sized to 150 pixels becomes 170; one sized to 395 stops at 400.
    for (int c = 0; c < model->columnCount(); ++c)
        DBGrid->setColumnWidth(c, std::min(DBGrid->columnWidth(c) + 20, 400));
    fillColumnBoxes();
}

// Refills each column box from m_titles while keeping its choice where the new sheet has a column
// of the same title, so switching between sheets of one layout keeps the mapping.
void TfrmExcelImport::fillColumnBoxes()
{
    // An empty first entry leaves a column unmapped.
    for (QComboBox *box : std::as_const(columnBoxes)) {
        const QString was = box->currentText();
        const QSignalBlocker block(box);
        box->clear();
        box->addItem(QString());
        // One entry per sheet column, with none skipped, since btnYesClick works out the column
        // from the position. An untitled column gets a placeholder so that it can't be mistaken
        // for the blank entry.
        for (const QString &t : std::as_const(m_titles))
            box->addItem(t.isEmpty() ? u"（无标题列）"_s : t);
        // The old choice is found again by its text. No match gives -1, and that falls back to the
        // blank entry: the field becomes unmapped instead of pointing at another column.
        const int keep = was.isEmpty() ? -1 : box->findText(was);
        box->setCurrentIndex(keep > 0 ? keep : 0);
    }
}

// Selects the column with this title for a table column, as a user would in the box. Returns
// false, changing nothing, when the table column has no box, the title isn't listed, or the title
// is empty and so matches only the blank entry.
bool TfrmExcelImport::mapColumn(const QString &target, const QString &title)
{
    QComboBox *box = columnBoxes.value(target);
    const int i = box ? box->findText(title) : -1;
    if (i < 1)
        return false;
    box->setCurrentIndex(i);
    return true;
}

// Writes the class as number, closing bracket and name, the form btnYesClick reads the number back
// from: 12 becomes "12)" followed by the name. The box holds at most this one entry, which becomes
// current as it is added to an empty box.
void TfrmExcelImport::setClass(int id, const QString &name)
{
    cbbClassBox->clear();
    cbbClassBox->addItem(QString::number(id) + u')' + name);
}

// The old class is dropped before the result is looked at, so an empty result from the dialog
// leaves the box empty and requiredBoxesSet will ask for a class.
void TfrmExcelImport::pickClass()
{
    TfrmClassSelect dlg(this);
    dlg.ShowMe(m_words.classTable);
    cbbClassBox->clear();
    if (!dlg.GetClass().isEmpty())
        cbbClassBox->addItem(dlg.GetClass());
}

bool TfrmExcelImport::eventFilter(QObject *obj, QEvent *e)
{
    if (obj == cbbClassBox) {
        // The class box opens the class dialog instead of a list.
        const bool click = e->type() == QEvent::MouseButtonPress;
        bool key = false;
        if (e->type() == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent *>(e)->key();
            // The keys that would normally open or step through a list open the dialog here.
            // Others, such as Tab, go on to the base class.
            key = k == Qt::Key_Space || k == Qt::Key_F4 || k == Qt::Key_Down || k == Qt::Key_Return || k == Qt::Key_Enter;
            if (k == Qt::Key_Delete || k == Qt::Key_Backspace) {
                cbbClassBox->clear();
                // Returning true ends the event here; after a click or an opening key this also
                // keeps the box from dropping its own list under the dialog.
                return true;
            }
        }
        if (click || key) {
            pickClass();
            return true;
        }
    }
    return TfrmBase::eventFilter(obj, e);
}

// Stops at the first box without a value, warns, moves the focus there and returns false. Code and
// name come first, then sex where that box exists, then class and state in the order given by
// stateBeforeClass.
bool TfrmExcelImport::requiredBoxesSet()
{
    auto missing = [](QComboBox *box, const QString &text) {
        ShowWarning(text, u"系统警告"_s);
        box->setFocus();
        // A single entry means only the blank one, as when no workbook is open, so there would be
        // nothing to pick from a list.
        if (box->count() > 1)
            box->showPopup();
        return false;
    };
    // Relies on the field list starting with the code and then the name, and on both having an
    // entry in words.boxes; the boxes are used without a null check.
    const QList<MasterImport::Field> fields = MasterImport::Fields(m_words.table);
    if (columnBoxes.value(fields.at(0).column)->currentIndex() < 1)
        return missing(columnBoxes.value(fields.at(0).column), m_words.codeMissing);
    if (columnBoxes.value(fields.at(1).column)->currentIndex() < 1)
        return missing(columnBoxes.value(fields.at(1).column), m_words.nameMissing);
    // Kept apart from missing() because the class box has no list to drop down; its dialog opens
    // on a key or a click.
    auto classSet = [this] {
        if (!cbbClassBox->currentText().trimmed().isEmpty())
            return true;
        ShowWarning(kClassMissing, u"系统警告"_s);
        cbbClassBox->setFocus();
        return false;
    };
    if (cbbSexBox && cbbSexBox->currentText().isEmpty())
        return missing(cbbSexBox, m_words.sexMissing);
    if (!m_words.stateBeforeClass && !classSet())
        return false;
    if (cbbStateBox->currentText().isEmpty())
        return missing(cbbStateBox, m_words.stateMissing);
    if (m_words.stateBeforeClass && !classSet())
        return false;
    return true;
}

void TfrmExcelImport::btnYesClick()
{
    if (!requiredBoxesSet())
        return;
    MasterImport::Options o;
    o.table = m_words.table;
    // Only mapped columns are passed on. Position 3 in a box means sheet column 2, counted from 0,
    // because position 0 is the blank entry.
    for (auto it = columnBoxes.cbegin(); it != columnBoxes.cend(); ++it)
        if (it.value()->currentIndex() > 0)
            o.columns.insert(it.key(), it.value()->currentIndex() - 1);
    const QString cls = cbbClassBox->currentText();
    // The number before the bracket: for "12)" and a name, indexOf gives 2, left(2) gives "12",
    // and the id is 12.
    o.classId = cls.left(cls.indexOf(u')')).toInt();
    // True for the first of the two states, so the order of the states in Words matters.
    o.state = cbbStateBox->currentText() == m_words.states.first();
    if (cbbSexBox)
        o.sex = cbbSexBox->currentText();
    // Static so that the reference below stays valid when no sheet is selected; the import then
    // gets a sheet without rows.
    static const XlsSheet kNoRows;
    const int sheet = cbbSheet->currentIndex();
    const XlsSheet &rows = sheet >= 0 && sheet < m_book.sheets().size() ? m_book.sheets().at(sheet) : kNoRows;

    // Nothing of the window may be used while the rows go in.
    setEnabled(false);
    MasterImport::Result r;
    {
        ProgressScope busy(u"正在导入数据..."_s, u"导入数据"_s);
        r = MasterImport::Import(rows, o, [&busy](int done, int total) {
            busy.setText(u"正在导入数据...（%1/%2）"_s.arg(done).arg(total));
        });
    }
    // The window is usable again, and the progress display closed, before the result is shown.
    setEnabled(true);
    switch (r.outcome) {
    case MasterImport::Result::Done:
        ShowNotice(u"本次导入操作已完成。\n共导入 %1 条记录。"_s.arg(r.imported), u"友情提示"_s);
        break;
    case MasterImport::Result::EmptyCode:
        ShowInfo(kEmptyCode, u"友情提示"_s);
        break;
    case MasterImport::Result::EmptyName:
        ShowWarning(m_words.emptyName, u"系统警告"_s);
        break;
    case MasterImport::Result::Failed:
        ShowError(m_words.failurePrefix + r.error, u"错误提示"_s);
        break;
    }
    // The dialog closes after any import attempt, whatever its outcome. Only a refusal by
    // requiredBoxesSet keeps it open for another try.
    accept();
}

void TfrmExcelImport::btnMoudleClick()
{
    // The two parts are joined without a separator, so AppPath has to end with one.
    const QString path = G().AppPath + m_words.templateFile;
    if (!QFile::exists(path)) {
        ShowWarning(u"导入模板文件不存在：%1"_s.arg(path), u"系统警告"_s);
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        ShowWarning(u"没有能打开模板文件的程序：%1"_s.arg(path), u"系统警告"_s);
}

void TfrmExcelImport::btnHelpClick() { ShowNotice(m_words.help, u"友情提示"_s); }

// ---------------------------------------------------------------- the three dialogs

TfrmExcelToSp::TfrmExcelToSp(QWidget *parent)
    : TfrmExcelImport(
          {.table = MasterImport::Table::Products,
           .objectName = "frmExcelToSp",
           .caption = u"商品资料导入"_s,
           // .xlsx as the other two dialogs offer it: the reader takes both.
           .fileFilter = u"EXCEL文件|*.xls|XLSX|*.XLSX"_s,
           .templateFile = u"Excel/商品资料模板.xls"_s,
           .codeMissing = u"请选择商品编码对应的EXCEL列。"_s,
           .nameMissing = u"请选择商品名称对应的EXCEL列。"_s,
           .stateMissing = u"请选择商品的使用状态。"_s,
           .sexMissing = {},
           .emptyName = u"EXCEL文件中的商品名称字段为空，不能导入。请填好EXCEL列。"_s,
           .failurePrefix = u"导入商品资料失败："_s,
           .help = u"点打开要导入的EXCEL文件按钮选择要导入的商品文件，\r\n格式必须按照模版中的格式设置，请选择“打开导入模板”按钮\r\n查看模版，其中商品编码，商品名称，所属类别，使用状态为必填项。\r\n请检查待导入的商品资料文件是否规范，商品编码具有唯一性，不能重复。"_s,
           .classTable = u"ZlSpClass"_s,
           .states = {u"启用"_s, u"停用"_s},
           .stateBeforeClass = false,
           .boxes = {{u"spcode"_s, "cbbSpCode"}, {u"spname"_s, "cbbSpName"}, {u"sppinpai"_s, "cbbPinPai"},
                     {u"spcolor"_s, "cbbColor"}, {u"spkg"_s, "cbbSpKg"}, {u"spsn"_s, "cbbSpSn"},
                     {u"@class"_s, nullptr}, {u"spdw"_s, "cbbSpDw"}, {u"spinprice"_s, "cbbSpInPrice"},
                     {u"spoutprice"_s, "cbbSpOutPrice"}, {u"spnote"_s, "cbbSpNote"}, {u"@state"_s, nullptr},
                     {u"splow"_s, "cbbLOW"}, {u"sphi"_s, "cbbHI"}},
           .classBox = "cbbSpClass",
           .classLabel = "所属类别",
           .stateBox = "cbbSpState",
           .stateLabel = "使用状态"},
          parent)
{
}

// An @ entry has no widget name of its own, as its box is named by classBox or stateBox. Here
// @state precedes @class in the grid, and stateBeforeClass makes the checks follow the same order;
// the two should be changed together.
TfrmExcelToCustom::TfrmExcelToCustom(QWidget *parent)
    : TfrmExcelImport(
          {.table = MasterImport::Table::Units,
           .objectName = "frmExcelToCustom",
           .caption = u"往来单位EXCEL文件导入"_s,
           .fileFilter = u"EXCEL文件|*.xls|XLSX|*.XLSX"_s,
           .templateFile = u"Excel/往来单位模板.xls"_s,
           .codeMissing = u"请选择客户编码对应的EXCEL列。"_s,
           .nameMissing = u"请选择客户名称对应的EXCEL列。"_s,
           .stateMissing = u"请选择使用状态。"_s,
           .sexMissing = {},
           .emptyName = u"EXCEL文件中的客户名称列为空，不能导入。请填好EXCEL的客户名称列。"_s,
           .failurePrefix = u"导客户资料失败："_s,
           .help = u"点打开要导入的EXCEL文件按钮选择要导入的往来单位信息文件，\r\n格式必须按照模版中的格式设置，请选择“打开导入模板”按钮\r\n查看模版，其中单位编码，单位名称，所属类别，使用状态为必选项。\r\n请检查待导入的资料文件是否规范，单位编码具有唯一性，不能重复。"_s,
           .classTable = u"ZlCustomClass"_s,
           .states = {u"启用"_s, u"停用"_s},
           .stateBeforeClass = true,
           .boxes = {{u"cuscode"_s, "cbbCode"}, {u"cusname"_s, "cbbName"}, {u"cusaddr"_s, "cbbAddr"},
                     {u"cusphone"_s, "cbbPhone"}, {u"cusemail"_s, "cbbEmail"}, {u"cusurl"_s, "cbbURL"},
                     {u"cusfax"_s, "cbbFax"}, {u"cusnote"_s, "cbbNote"}, {u"cusbank"_s, "cbbBank"},
                     {u"cusaccno"_s, "cbbBankNo"}, {u"custaxno"_s, "cbbTax"}, {u"cusman"_s, "cbbMan"},
                     {u"@state"_s, nullptr}, {u"@class"_s, nullptr}},
           .classBox = "cbbClass",
           .classLabel = "所属分类",
           .stateBox = "cbbState",
           .stateLabel = "使用状态"},
          parent)
{
}

// The one import with an @sex entry, and therefore the only one to fill sexMissing and
// Options::sex. The state flag is true for 在职 and false for 离职. The nine boxes take slots 0 to 8,
// which puts the class alone on the third row.
TfrmExceltoEmp::TfrmExceltoEmp(QWidget *parent)
    : TfrmExcelImport(
          {.table = MasterImport::Table::Employees,
           .objectName = "frmExceltoEmp",
           .caption = u"职员信息EXCEL文件导入"_s,
           .fileFilter = u"EXCEL文件|*.xls|XLSX|*.XLSX"_s,
           .templateFile = u"Excel/职员模板.xls"_s,
           .codeMissing = u"请选择工号对应的EXCEL列。"_s,
           .nameMissing = u"请选择姓名对应的EXCEL列。"_s,
           .stateMissing = u"请选择职员的在职状态。"_s,
           .sexMissing = u"请选择性别对应的EXCEL列。"_s,
           .emptyName = u"EXCEL文件中的姓名字段为空，不能导入。请填好EXCEL列。"_s,
           .failurePrefix = u"导入职员信息失败："_s,
           .help = u"点打开要导入的EXCEL文件按钮选择要导入的商品文件，\r\n格式必须按照模版中的格式设置，请选择“打开导入模板”按钮\r\n查看模版，其中工号，姓名，性别，所属类别，使用状态为必填项。\r\n请检查待导入的资料文件是否规范，工号具有唯一性，不能重复。"_s,
           .classTable = u"ZlEmployeeClass"_s,
           .states = {u"在职"_s, u"离职"_s},
           .stateBeforeClass = true,
           .boxes = {{u"empcode"_s, "cbbCode"}, {u"empname"_s, "cbbName"}, {u"@sex"_s, nullptr},
                     {u"empphone"_s, "cbbPhone"}, {u"empaddr"_s, "cbbAddr"}, {u"empindate"_s, "cbbDate"},
                     {u"empnote"_s, "cbbNote"}, {u"@state"_s, nullptr}, {u"@class"_s, nullptr}},
           .classBox = "cbbClass",
           .classLabel = "所属分类",
           .stateBox = "cbbState",
           .stateLabel = "在职状态"},
          parent)
{
}
