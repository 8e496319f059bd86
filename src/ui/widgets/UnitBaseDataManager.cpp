/*
 * Builds the record pages: a toolbar, a grid and menus whose commands end in virtual operations
 * that a concrete page overrides. The first showing applies rights and layout, which cannot be
 * done in the constructor because overrides are not reachable there. The second class adds a
 * search panel whose handlers write the chosen values into FSearchObj and then call Search, which
 * passes them to SearchRecord. FSearchObj therefore holds the last accepted search, and a handler
 * changes only its own part of it.
 */
#include "ui/widgets/UnitBaseDataManager.h"
#include "ui/widgets/GridLayout.h"

#include "core/base/Common.h"
#include "core/base/Prompter.h"
#include "core/sql/Dataset.h"
#include "core/store/AppState.h"
#include "core/store/UnitDm.h"
#include "ui/widgets/Unit_SetColVisible.h"
#include "ui/widgets/DataGrid.h"
#include "ui/widgets/Guard.h"
#include "ui/widgets/ListParts.h"
#include "ui/widgets/Named.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QFrame>
#include <QShortcut>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;


// The order matters: the buttons must exist before the menu entries are paired with them, and the
// grid and Panel1 before the page is laid out. A derived constructor runs after this one and can
// rely on all of them.
TfrmBaseDataManager::TfrmBaseDataManager(QWidget *parent)
    : TfrmBaseManager(parent)
{
    ttBar = Named(new QToolBar(this), "ttBar");
    ttBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btnAdd = AddToolButton(ttBar, "btnAdd", u"      新建      "_s);
    btnMod = AddToolButton(ttBar, "btnMod", u"修改"_s);
    btnDel = AddToolButton(ttBar, "btnDel", u"删除"_s);
    btnView = AddToolButton(ttBar, "btnView", u"查看"_s);
    btnRefresh = AddToolButton(ttBar, "btnRefresh", u"刷新"_s);
    btnExcel = AddToolButton(ttBar, "btnExcel", u"导出"_s);
    btnPrint = AddToolButton(ttBar, "btnPrint", u"打印"_s);
    btnSh = AddToolButton(ttBar, "btnSh", u"审核"_s);
    btnNoSh = AddToolButton(ttBar, "btnNoSh", u"去审"_s);
    btnSet = AddToolButton(ttBar, "btnSet", u"更多"_s);
    btnClose = AddToolButton(ttBar, "btnClose", u"退出"_s);

    DBGridMain = Named(new DataGrid(this), "DBGridMain");
    setLayoutGrid(DBGridMain);
    DBGridMain->setEmptyText(u"暂无数据显示"_s);
    DBGridMain->setContextMenuPolicy(Qt::CustomContextMenu);
    // This property goes with the event filter below: the widgets that carry it have their Enter
    // key handled there.
    DBGridMain->setProperty("vnOwnEnter", true);
    DBGridMain->installEventFilter(this);
    UseFontSize(DBGridMain);
    RedWhereUnapproved(DBGridMain);

    PopupMenu = Named(new QMenu(this), "PopupMenu");
    N1 = AddMenuItem(PopupMenu, "N1", u"新增单据"_s);
    N2 = AddMenuItem(PopupMenu, "N2", u"修改单据"_s);
    N3 = AddMenuItem(PopupMenu, "N3", u"删除单据"_s);
    N4 = AddMenuItem(PopupMenu, "N4", u"查看单据"_s);
    N5 = AddMenuItem(PopupMenu, "N5", u"刷新单据"_s);
    PopupMenu->addSeparator();
    N7 = AddMenuItem(PopupMenu, "N7", u"导出EXCEL文件"_s);
    N8 = AddMenuItem(PopupMenu, "N8", u"打印报表"_s);
    PopupMenu->addSeparator();
    N15 = AddMenuItem(PopupMenu, "N15", u"审核当前单据"_s);
    N16 = AddMenuItem(PopupMenu, "N16", u"去审当前单据"_s);
    PopupMenu->addSeparator();
    N18 = AddMenuItem(PopupMenu, "N18", u"关闭当前窗口"_s);
    N18->setProperty("vnCloses", true);
    MoreMenu = Named(new QMenu(this), "MoreMenu");
    N9 = AddMenuItem(MoreMenu, "N9", u"表格列设置"_s);
    mmDefault = AddMenuItem(MoreMenu, "mmDefault", u"恢复默认表格列宽度"_s);
    // This button has no command of its own; with InstantPopup a press opens the menu at once.
    btnSet->setMenu(MoreMenu);
    btnSet->setPopupMode(QToolButton::InstantPopup);

    // The operations are virtual and called at click time, so the derived page's version runs.
    // They go through run() so that a failing command is reported with its own prefix.
    connect(btnAdd, &QToolButton::clicked, this, [this] { run([this] { AddRecord(); }, u"操作失败，错误信息："_s); });
    connect(btnMod, &QToolButton::clicked, this, [this] { run([this] { EditRecord(); }, u"操作失败，错误信息："_s); });
    connect(btnDel, &QToolButton::clicked, this, [this] { run([this] { DelRecord(); }, u"操作失败，错误信息："_s); });
    connect(btnView, &QToolButton::clicked, this, [this] { run([this] { ViewRecord(); }, u"操作失败，错误信息："_s); });
    connect(btnRefresh, &QToolButton::clicked, this,
            [this] { run([this] { RefreshRecord(); }, u"获取数据失败，错误信息："_s); });
    connect(btnExcel, &QToolButton::clicked, this,
            [this] { ToExcel(DBGridMain, DBGridMain->dataset(), windowTitle().trimmed()); });
    connect(btnPrint, &QToolButton::clicked, this, [this] { run([this] { PrintRecord(); }, u"打印出错，错误信息："_s); });
    connect(btnSh, &QToolButton::clicked, this, [this] { run([this] { ConfirRecord(); }, u"操作失败，错误信息："_s); });
    connect(btnNoSh, &QToolButton::clicked, this, [this] { run([this] { CancelRecord(); }, u"操作失败，错误信息："_s); });
    connect(btnClose, &QToolButton::clicked, this, [this] { close(); });
    // These menu entries get no command connection of their own here; each is paired with the
    // button that does the same work, so a command is wired in one place.
    LinkTwin(N1, btnAdd);
    LinkTwin(N2, btnMod);
    LinkTwin(N3, btnDel);
    LinkTwin(N4, btnView);
    LinkTwin(N5, btnRefresh);
    LinkTwin(N7, btnExcel);
    LinkTwin(N8, btnPrint);
    LinkTwin(N15, btnSh);
    LinkTwin(N16, btnNoSh);
    LinkTwin(N18, btnClose);
    AddButtonKey(this, btnAdd, QKeySequence(Qt::Key_Insert), u"新建"_s);
    AddButtonKey(this, btnMod, QKeySequence(Qt::Key_F2), u"修改"_s);
    // Delete deletes a bill only from the bill grid, never from the search panel or the lines.
    AddButtonKey(DBGridMain, btnDel, QKeySequence(Qt::Key_Delete), u"删除"_s, Qt::WidgetShortcut);
    AddButtonKey(this, btnRefresh, QKeySequence(Qt::Key_F5), u"刷新"_s);
    AddButtonKey(this, btnSh, QKeySequence(Qt::Key_F9), u"审核"_s);
    AddButtonKey(this, btnNoSh, QKeySequence(Qt::CTRL | Qt::Key_F9), u"去审"_s);
    // Going through the button's click() keeps double click and button alike: click() does nothing
    // on a disabled button.
    connect(DBGridMain, &QAbstractItemView::doubleClicked, this, [this] {
        if (TwinAllows(btnView))
            btnView->click();
    });
    // For a scrolling view the requested position is in viewport coordinates, so it is mapped from
    // the viewport; mapping from the grid would shift the menu by the header's size.
    connect(DBGridMain, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu->popup(DBGridMain->viewport()->mapToGlobal(p)); });
    connect(N9, &QAction::triggered, this, [this] {
        TfrmSetCol dlg(this);
        dlg.ShowMe(DBGridMain, u"BUSBILL"_s, objectName(), true);
    });
    connect(mmDefault, &QAction::triggered, this, [this] { DefaultColumnWidths(DBGridMain, objectName()); });

    Panel1 = Named(new QWidget(this), "Panel1");
    // m_body is kept because the derived page inserts its search panel into it.
    m_body = layOutPage(ttBar, Panel1, DBGridMain);
}

TfrmBaseDataManager::~TfrmBaseDataManager()
{
    // An exception leaving a destructor would end the program, so a failing close is swallowed.
    // The grid is still alive here, since child widgets are deleted later, by the QWidget
    // destructor. It may have no data set.
    try {
        if (Dataset *ds = DBGridMain->dataset())
            ds->close();
    } catch (...) {
    }
}

bool TfrmBaseDataManager::eventFilter(QObject *obj, QEvent *e)
{
    if (obj == DBGridMain && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (TwinAllows(btnView))
                btnView->click();
            // Enter is consumed even when viewing is not allowed, so the grid never acts on it
            // itself.
            return true;
        }
    }
    return TfrmBaseManager::eventFilter(obj, e);
}

bool TfrmBaseDataManager::run(const std::function<void()> &command, const QString &prefix)
{
    return Guarded(command, prefix);
}

void TfrmBaseDataManager::showEvent(QShowEvent *e)
{
    TfrmBaseManager::showEvent(e);
    if (!m_shown) {
        // Set before the call, so a failed start is not repeated at the next showing, nor run
        // twice if FormShow itself causes another show event.
        m_shown = true;
        Guarded([this] { FormShow(); }, u"初始化失败。"_s);
    }
}

// An override should call this version first, so that the rights are in force before its own work.
// An empty module name skips the rights and still restores the layout.
void TfrmBaseDataManager::FormShow()
{
    if (Tdm *dm = Tdm::instance()) {
        // The rights first: whatever fails after this leaves no denied control usable.
        if (!moduleName().isEmpty())
            dm->ModuleIfTrue(moduleName(), this);
        m_ownLayout = restoreLayout(false);
    }
}


// ---- with the search panel ----------------------------------------------------------------

TfrmBaseDataLeftManager::TfrmBaseDataLeftManager(QWidget *parent)
    : TfrmBaseDataManager(parent)
{
    // The base constructor has already placed DBGridMain in Panel1 and Panel1 in m_body; the code
    // below adds the panel beside them and regroups the grid.
    pgLeft = Named(new QTabWidget(this), "pgLeft");
    pgLeft->setFixedWidth(236);
    // The panel scrolls on a small screen rather than making the page taller than it.
    auto *scroll = new QScrollArea(pgLeft);
    // The content follows the width of the scroll area, so only its height can overflow and no
    // horizontal bar is needed.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    stLeft = Named(new QWidget(scroll), "stLeft");
    scroll->setWidget(stLeft);
    pgLeft->addTab(scroll, u"查询信息"_s);

    lsbYear = Named(new QListWidget(stLeft), "lsbYear");
    // The texts are more than captions: the click handlers pass them to BillList, which works out
    // the range from them. Change them only together with that code.
    lsbYear->addItems({u"上一年"_s, u"下一年"_s, u"前年"_s, u"去年"_s, u"今年"_s});
    lsbMonth = Named(new QListWidget(stLeft), "lsbMonth");
    for (int m = 1; m <= 12; ++m)
        lsbMonth->addItem(QString::number(m) + u"月份"_s);
    lsbMonth->addItems({u"全年"_s, u"上半年"_s, u"下半年"_s});
    // Both lists get the height of the longer one: 12 months and 3 longer periods make 15 rows of
    // 18 pixels, plus 6, so 276.
    for (QListWidget *l : {lsbYear, lsbMonth})
        l->setFixedHeight(15 * 18 + 6);
    Label1 = Named(new QLabel(u"查询字段 "_s, stLeft), "Label1");
    cbbField = Named(new QComboBox(stLeft), "cbbField");
    cbbField->setEditable(false);
    cbbField->installEventFilter(this);
    lbKey = Named(new QLabel(u"查询内容"_s, stLeft), "lbKey");
    edtKey = NamedEdit(stLeft, "edtKey");
    edtKey->setMaxLength(1000);
    edtKey->setProperty("vnOwnEnter", true);
    edtKey->setPlaceholderText(u"Ctrl+F"_s);
    edtKey->installEventFilter(this);
    cbxLike = Named(new QCheckBox(u"确精查询"_s, stLeft), "cbxLike");
    btnSearch = NamedButton(stLeft, "btnSearch", u"查询(&S)"_s);
    lbDt1 = Named(new QLabel(u"开始日期 "_s, stLeft), "lbDt1");
    lbDt2 = Named(new QLabel(u"结束日期"_s, stLeft), "lbDt2");
    dt1 = Named(new QDateEdit(stLeft), "dt1");
    dt2 = Named(new QDateEdit(stLeft), "dt2");
    for (QDateEdit *d : {dt1, dt2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(u"yyyy-MM-dd"_s);
        d->setProperty("vnOwnEnter", true);
        d->installEventFilter(this);
    }
    auto *group = Named(new QGroupBox(u"选项"_s, stLeft), "rgOption");
    rgState = new QButtonGroup(this);
    btnShed = Named(new QRadioButton(u"已审核单据"_s, group), "btnShed");
    btnNotSh = Named(new QRadioButton(u"未审核单据"_s, group), "btnNotSh");
    btnAll = Named(new QRadioButton(u"全部单据"_s, group), "btnAll");
    // Checking a button from code emits no clicked signal, so this starts no search.
    btnAll->setChecked(true);
    m_stateBox = new QVBoxLayout(group);
    for (QRadioButton *r : {btnShed, btnNotSh, btnAll}) {
        rgState->addButton(r);
        m_stateBox->addWidget(r);
    }

    auto *lists = new QHBoxLayout;
    lists->addWidget(lsbYear);
    lists->addWidget(lsbMonth);
    auto *form = new QGridLayout;
    form->addWidget(Label1, 0, 0);
    form->addWidget(cbbField, 0, 1);
    form->addWidget(lbKey, 1, 0);
    form->addWidget(edtKey, 1, 1);
    form->addWidget(cbxLike, 2, 1);
    form->addWidget(lbDt1, 3, 0);
    form->addWidget(dt1, 3, 1);
    form->addWidget(lbDt2, 4, 0);
    form->addWidget(dt2, 4, 1);
    form->addWidget(btnSearch, 5, 1);
    // Tab walks the panel as it reads: field, keyword, exact, dates, 查询.
    setTabOrder(cbbField, edtKey);
    setTabOrder(edtKey, cbxLike);
    setTabOrder(cbxLike, dt1);
    setTabOrder(dt1, dt2);
    setTabOrder(dt2, btnSearch);
    auto *left = new QVBoxLayout(stLeft);
    left->addLayout(lists);
    left->addLayout(form);
    left->addWidget(group);
    left->addStretch();
    // Index 0 puts the panel to the left of Panel1.
    m_body->insertWidget(0, pgLeft);

    fdQuery = new Dataset(this, u"fdQuery"_s);
    fdQuery->setConnectionName(QString::fromLatin1(Tdm::kConnectionName));
    DBGridDetail = Named(new DataGrid(Panel1), "DBGridDetail");
    DBGridDetail->setEmptyText(u"暂无数据显示"_s);
    // Only the detail grid is given its data set here; the main grid's is left to the concrete
    // page.
    DBGridDetail->setDataset(fdQuery);
    DBGridDetail->setSelectionBehavior(QAbstractItemView::SelectItems);
    UseFontSize(DBGridDetail);
    m_split = new QSplitter(Qt::Vertical, Panel1);
    // The main grid leaves the layout before the splitter takes it over as its child, so that two
    // owners do not both set its geometry. The splitter then fills the place it had.
    Panel1->layout()->removeWidget(DBGridMain);
    m_split->addWidget(DBGridMain);
    m_split->addWidget(DBGridDetail);
    m_split->setStretchFactor(0, 3);
    m_split->setStretchFactor(1, 2);
    Panel1->layout()->addWidget(m_split);

    // The search of this month, everything approved or not.
    const QDate today = QDate::currentDate();
    // daysInMonth gives the real last day: in February 2024 the range is 2024-02-01 to 2024-02-29.
    // The values are only prepared here; no search runs in the constructor.
    FSearchObj.FBeginDate = QDate(today.year(), today.month(), 1).toString(u"yyyy-MM-dd"_s);
    FSearchObj.FEndDate = QDate(today.year(), today.month(), today.daysInMonth()).toString(u"yyyy-MM-dd"_s);
    dt1->setDate(QDate::fromString(FSearchObj.FBeginDate, u"yyyy-MM-dd"_s));
    dt2->setDate(QDate::fromString(FSearchObj.FEndDate, u"yyyy-MM-dd"_s));
    // Rows count from 0, so 4 is the fifth item, 今年. Setting the row from code emits no
    // itemClicked, so it starts no search.
    lsbYear->setCurrentRow(4);
    m_appliedYear = lsbYear->currentItem();   // 今年, the range shown at start
    // Month numbers start at 1 and rows at 0: March (3) is row 2.
    lsbMonth->setCurrentRow(today.month() - 1);

    connect(btnSearch, &QPushButton::clicked, this, &TfrmBaseDataLeftManager::btnSearchClick);
    // Connected to the click and not to the change of the current row, so moving through a list
    // with the arrows does not search at each step.
    connect(lsbYear, &QListWidget::itemClicked, this, [this](QListWidgetItem *i) { yearClicked(i ? i->text() : QString()); });
    connect(lsbMonth, &QListWidget::itemClicked, this, [this](QListWidgetItem *i) { monthClicked(i ? i->text() : QString()); });
    connect(btnShed, &QRadioButton::clicked, this, [this] { stateClicked(TBillState::bsComfir); });
    connect(btnNotSh, &QRadioButton::clicked, this, [this] { stateClicked(TBillState::bsCancel); });
    connect(btnAll, &QRadioButton::clicked, this, [this] { stateClicked(TBillState::bsAll); });
    for (QListWidget *l : {lsbYear, lsbMonth}) {
        l->setProperty("vnOwnEnter", true);
        l->installEventFilter(this);
    }
    // This context limits Ctrl+F to the page that holds the focus, so several open pages do not
    // compete for the key.
    auto *find = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    connect(find, &QShortcut::activated, this, [this] {
        edtKey->setFocus();
        edtKey->selectAll();
    });
}

TfrmBaseDataLeftManager::~TfrmBaseDataLeftManager()
{
    // Closes the detail data, with failures swallowed for the same reason as in the base
    // destructor, which runs next and closes the main grid's data.
    try {
        fdQuery->close();
    } catch (...) {
    }
}

void TfrmBaseDataLeftManager::Search()
{
    // Uses FSearchObj as it stands and reads nothing from the panel, so a handler must store its
    // values before calling this.
    Guarded([this] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        struct Restore
        {
            // Restoring in a destructor also covers a SearchRecord that throws: the cursor is back
            // before the error is handled. Override cursors stack, so each set needs exactly one
            // restore.
            ~Restore() { QApplication::restoreOverrideCursor(); }
        } restore;
        ProgressScope wait(u"正在获取数据...请稍后！"_s);
        SearchRecord(FSearchObj.FBeginDate, FSearchObj.FEndDate, FSearchObj.FFieldName, FSearchObj.FFieldValue,
                     FSearchObj.FLike, FSearchObj.FBs);
    }, u"获取数据失败，错误信息："_s);
}

void TfrmBaseDataLeftManager::btnSearchClick()
{
    // The checks come before any write to FSearchObj, so a refused search leaves the previous
    // values intact for the next click on a year, month or state. Equal dates pass and mean a
    // single day.
    if (dt1->date() > dt2->date()) {
        ShowWarning(u"开始日期不能晚于结束日期。"_s, u"系统警告"_s);
        dt1->setFocus();
        return;
    }
    // A keyword without a selected field is accepted when an earlier search has left a field name,
    // which is then used again.
    if (!edtKey->text().trimmed().isEmpty() && cbbField->currentIndex() < 0 && FSearchObj.FFieldName.isEmpty()) {
        ShowInfo(u"请先在“查询字段”中选择要查询的字段。"_s, u"友情提示"_s);
        cbbField->setFocus();
        return;
    }
    FSearchObj.FBeginDate = dt1->date().toString(u"yyyy-MM-dd"_s);
    FSearchObj.FEndDate = dt2->date().toString(u"yyyy-MM-dd"_s);
    // The position in the combo box is used as the index into m_fields, so FillComboBoxField must
    // fill both in the same order. With nothing selected, the earlier field name stays.
    if (!cbbField->currentText().trimmed().isEmpty() && cbbField->currentIndex() >= 0
        && cbbField->currentIndex() < m_fields.size())
        FSearchObj.FFieldName = m_fields[cbbField->currentIndex()].FEnName.trimmed();
    FSearchObj.FFieldValue = edtKey->text().trimmed();
    // The box asks for an exact match, hence the inversion: ticked gives FLike false, unticked
    // gives true.
    FSearchObj.FLike = !cbxLike->isChecked();
    Search();
}

// Writes the range to both FSearchObj and the date boxes, so that a later press of the search
// button starts from the same dates. Field and keyword stay as last searched; text typed since
// then is not taken.
void TfrmBaseDataLeftManager::showRange(const std::pair<QDate, QDate> &range)
{
    // An invalid first date means the item gave no range; nothing changes and no search runs.
    if (!range.first.isValid())
        return;
    FSearchObj.FBeginDate = range.first.toString(u"yyyy-MM-dd"_s);
    FSearchObj.FEndDate = range.second.toString(u"yyyy-MM-dd"_s);
    dt1->setDate(range.first);
    dt2->setDate(range.second);
    Search();
}

void TfrmBaseDataLeftManager::yearClicked(const QString &item)
{
    if (item.trimmed().isEmpty())
        return;
    // Remembered so that monthClicked can tell a year already applied from one merely highlighted.
    m_appliedYear = lsbYear->currentItem();
    // Both the shown start date and today are passed, because some items are relative to the range
    // on screen and others to the current year.
    showRange(BillList::YearRange(item, QDate::fromString(FSearchObj.FBeginDate, u"yyyy-MM-dd"_s), QDate::currentDate()));
}

void TfrmBaseDataLeftManager::monthClicked(const QString &item)
{
    if (item.trimmed().isEmpty())
        return;
    // The month is taken from the year of the range last searched, not from dates edited in the
    // boxes since then.
    QDate shown = QDate::fromString(FSearchObj.FBeginDate, u"yyyy-MM-dd"_s);
    // A year chosen in the year list with the arrows alone (no click, no Enter) is the year
    // the month is taken from, as the list shows it.
    if (QListWidgetItem *year = lsbYear->currentItem(); year && year != m_appliedYear) {
        const auto range = BillList::YearRange(year->text(), shown, QDate::currentDate());
        if (range.first.isValid())
            shown = range.first;
        // Marking the item as applied keeps the next month click from applying it again; a
        // relative item such as 上一年 would otherwise move the year once more.
        m_appliedYear = year;
    }
    showRange(BillList::MonthRange(item, shown));
}

// Searches at once, with the dates, field and keyword of the last accepted search.
void TfrmBaseDataLeftManager::stateClicked(TBillState state)
{
    FSearchObj.FBs = state;
    Search();
}

bool TfrmBaseDataLeftManager::eventFilter(QObject *obj, QEvent *e)
{
    if (obj == cbbField && e->type() == QEvent::MouseButtonPress) {
        // The fields are offered afresh at each drop-down.
        const QString keep = cbbField->currentText();
        // The combo box and m_fields are emptied together, because their positions must match.
        cbbField->clear();
        m_fields.clear();
        FillComboBoxField();
        // findText returns -1 when the former field is no longer offered, which leaves nothing
        // selected. The press is not consumed, so the combo box still opens, now with the new
        // items.
        cbbField->setCurrentIndex(cbbField->findText(keep));
    }
    if (e->type() == QEvent::KeyPress) {
        auto *ke = static_cast<QKeyEvent *>(e);
        const bool enter = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
        // Enter in the keyword or a date box does what the search button does, including its
        // checks.
        if (obj == edtKey && enter) {
            btnSearchClick();
            return true;
        }
        if ((obj == dt1 || obj == dt2) && enter) {
            btnSearchClick();
            return true;
        }
        // Enter applies the highlighted row just as a click would; this is how a row reached with
        // the arrows gets searched. With no current row the key is still consumed.
        if ((obj == lsbYear || obj == lsbMonth) && enter) {
            auto *l = static_cast<QListWidget *>(obj);
            if (l->currentItem())
                obj == lsbYear ? yearClicked(l->currentItem()->text()) : monthClicked(l->currentItem()->text());
            return true;
        }
    }
    // Everything else must go on to the base class, which handles Enter in the main grid.
    return TfrmBaseDataManager::eventFilter(obj, e);
}

void TfrmBaseDataLeftManager::FormShow()
{
    // The base part runs first, so the rights are applied before FillComboBoxField gets a chance
    // to fail.
    TfrmBaseDataManager::FormShow();
    cbbField->clear();
    m_fields.clear();
    FillComboBoxField();
    // A combo box selects its first item when filled; clearing that makes the user choose a field
    // before the first keyword search.
    cbbField->setCurrentIndex(-1);
}
