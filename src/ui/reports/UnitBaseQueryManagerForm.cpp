/*
 * Provides the two base pages for query windows: a toolbar over a result grid, and the same with
 * dates, filters and status choice on the left. The first showEvent runs FormCreate, which applies
 * the user's rights, has RefreshRecord fill the grid and then restores the layout. Viewing,
 * exporting and printing first test for rows through refuseEmpty. Derived pages add their filters
 * while they are built; pickers write into the combos, and filterValue and conditions read them
 * back for the query.
 */
#include "ui/reports/UnitBaseQueryManagerForm.h"
#include "ui/widgets/GridLayout.h"

#include "core/base/Common.h"
#include "core/base/Prompter.h"
#include "core/sql/Dataset.h"
#include "core/sql/SqlError.h"
#include "core/store/AppState.h"
#include "core/store/UnitDm.h"
#include "ui/pickers/Unit_ClassSelect.h"
#include "ui/pickers/Unit_KgPinPaiColor.h"
#include "ui/pickers/Unit_SelectEmp.h"
#include "ui/pickers/Unit_SelectSp.h"
#include "ui/widgets/Unit_SetColVisible.h"
#include "ui/widgets/DataGrid.h"
#include "ui/widgets/Guard.h"
#include "ui/widgets/ListParts.h"
#include "ui/widgets/Named.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolBar>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// A picker replaces the list altogether, while beforePopup only prepares it and lets it open. With
// both set, picker wins.
void PickerCombo::showPopup()
{
    if (picker) {
        picker();
        return;
    }
    if (beforePopup)
        beforePopup();
    QComboBox::showPopup();
}

// Replaces the items with the present warehouse names and keeps the current choice if that name is
// still there. Otherwise findText gives -1 and nothing is chosen.
void FillWarehouseNames(QComboBox *combo, bool blankFirst)
{
    const QString keep = combo->currentText();
    Dataset &common = *Tdm::instance()->fdCommon;
    // fdCommon is shared, so whatever was left open in it is closed first. A caller must not be in
    // the middle of reading it.
    common.close();
    common.setSql(u"SELECT CKName FROM ZlCKInfo"_s);
    common.open();
    // The names are gathered completely before the combo is cleared, so a failing query leaves the
    // old list in place.
    QStringList names;
    for (common.first(); !common.eof(); common.next())
        names << common.fieldByName(u"CKName"_s).asString().trimmed();
    common.close();
    // Keeps listeners from taking the emptying and refilling for a change of choice.
    const QSignalBlocker quiet(combo);
    combo->clear();
    if (blankFirst)
        combo->addItem(QString());
    combo->addItems(names);
    combo->setCurrentIndex(combo->findText(keep));
}

// ---- the result page ----------------------------------------------------------------------

TfrmBaseQueryManager::TfrmBaseQueryManager(QWidget *parent)
    : TfrmBaseManager(parent)
{
    ttBar = Named(new QToolBar(this), "ttBar");
    ttBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btnView = AddToolButton(ttBar, "btnView", u"      查看      "_s);
    btnRefresh = AddToolButton(ttBar, "btnRefresh", u"      刷新      "_s);
    btnExcel = AddToolButton(ttBar, "btnExcel", u"导出"_s);
    btnPrint = AddToolButton(ttBar, "btnPrint", u"打印"_s);
    btnSet = AddToolButton(ttBar, "btnSet", u"更多"_s);
    btnClose = AddToolButton(ttBar, "btnClose", u"退出"_s);
    MoreMenu = Named(new QMenu(this), "MoreMenu");
    N1 = AddMenuItem(MoreMenu, "N1", u"表格列设置"_s);
    mmDefault = AddMenuItem(MoreMenu, "mmDefault", u"恢复默认表格列宽度"_s);
    btnSet->setMenu(MoreMenu);
    btnSet->setPopupMode(QToolButton::InstantPopup);
    AddButtonKey(this, btnRefresh, QKeySequence(Qt::Key_F5), u"刷新"_s);

    Panel1 = Named(new QWidget(this), "Panel1");
    DBGrid = Named(new DataGrid(Panel1), "DBGrid");
    setLayoutGrid(DBGrid);
    DBGrid->setEmptyText(u"暂无数据显示"_s);
    DBGrid->setFooterVisible(true);
    UseFontSize(DBGrid);
    RedWhereUnapproved(DBGrid);
    // Kept because the page with the filter panel inserts that panel into this layout later.
    m_body = layOutPage(ttBar, Panel1, DBGrid);

    connect(btnView, &QToolButton::clicked, this, [this] {
        if (!refuseEmpty(u"没有数据可查看。"_s))
            Guarded([this] { ViewRecord(); });
    });
    // Goes through the button instead of calling ViewRecord, so that a disabled button blocks this
    // way too and the test for rows still applies.
    connect(DBGrid, &QAbstractItemView::doubleClicked, this, [this] {
        if (btnView->isEnabled())
            btnView->click();
    });
    // Enter on a row views it where the page views rows; elsewhere it moves on.
    DBGrid->setProperty("vnOwnEnter", true);
    // Return and the keypad's Enter are different keys in Qt. WidgetShortcut limits both to the
    // time when the grid itself has the focus.
    for (const QKeySequence &k : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        auto *sc = new QShortcut(k, DBGrid, nullptr, nullptr, Qt::WidgetShortcut);
        connect(sc, &QShortcut::activated, this, [this] {
            // The button is hidden on pages that have nothing to view, and there Enter moves the
            // focus on.
            if (btnView->isVisibleTo(this) && btnView->isEnabled())
                btnView->click();
            else
                focusNextChild();
        });
    }
    connect(btnRefresh, &QToolButton::clicked, this, [this] { Guarded([this] { RefreshRecord(); }); });
    connect(btnExcel, &QToolButton::clicked, this, [this] {
        if (!refuseEmpty(u"没有数据可导出。"_s))
            ToExcel(DBGrid, DBGrid->dataset(), windowTitle().trimmed());
    });
    connect(btnPrint, &QToolButton::clicked, this, [this] {
        if (!refuseEmpty(u"没有数据可打印。"_s))
            Guarded([this] { PrintRecord(); }, u"打印出错，错误信息："_s);
    });
    connect(btnClose, &QToolButton::clicked, this, [this] { close(); });
    connect(N1, &QAction::triggered, this, [this] {
        TfrmSetCol dlg(this);
        dlg.ShowMe(DBGrid, QString(), objectName(), false);
    });
    connect(mmDefault, &QAction::triggered, this, [this] { DefaultColumnWidths(DBGrid, objectName()); });
}

TfrmBaseQueryManager::~TfrmBaseQueryManager()
{
    try {
        if (Dataset *ds = DBGrid->dataset())
            ds->close();
    } catch (...) {
        // The page goes either way.
    }
}

// A toolbar holds a button through an action, and the action governs whether it shows, so the
// action is hidden and not the button. A button that is not in the bar changes nothing.
void TfrmBaseQueryManager::setToolVisible(QToolButton *button, bool visible)
{
    for (QAction *a : ttBar->actions())
        if (ttBar->widgetForAction(a) == button)
            a->setVisible(visible);
}

// Returns true after telling the user that there is nothing to work on, so callers go ahead only
// on false. A missing dataset, a closed one and one without rows all count as empty.
bool TfrmBaseQueryManager::refuseEmpty(const QString &text)
{
    Dataset *ds = DBGrid->dataset();
    if (ds && ds->isActive() && !ds->isEmpty())
        return false;
    ShowInfo(text, u"系统警告"_s);
    return true;
}

void TfrmBaseQueryManager::FormCreate()
{
    Tdm *dm = Tdm::instance();
    // The rights first: whatever fails after this leaves no denied control usable.
    if (dm && !moduleName().isEmpty())
        dm->ModuleIfTrue(moduleName(), this);
    // Has a guard of its own, so a failing query still lets the layout be restored. It comes
    // before that step because a page may fit its columns during the run, which would otherwise
    // overwrite the restored widths.
    Guarded([this] { RefreshRecord(); });
    if (!dm)
        return;
    // Without a layout of the user's own the columns fit what they show.
    restoreLayout();
    for (const QString &filter : fieldInfoFilters())
        dm->GetFieldInfo(DBGrid, filter);
}

void TfrmBaseQueryManager::showEvent(QShowEvent *e)
{
    TfrmBaseManager::showEvent(e);
    // A show event comes again each time a hidden window reappears, but the start-up work runs
    // once. It waits for the first show because the derived page's overrides cannot be reached
    // from this constructor. The flag is set before FormCreate, so a show event during it does not
    // start it again.
    if (!m_started) {
        m_started = true;
        Guarded([this] { FormCreate(); }, u"初始化失败。"_s);
        // The rows take the keys at once: arrows, Enter, F5.
        DBGrid->setFocus();
    }
}


// ---- with the filter panel ----------------------------------------------------------------

TfrmBaseQueryLeftManager::TfrmBaseQueryLeftManager(QWidget *parent)
    : TfrmBaseQueryManager(parent)
{
    pgLeft = Named(new QTabWidget(this), "pgLeft");
    pgLeft->setFixedWidth(247);
    tsLeft = Named(new QWidget(pgLeft), "tsLeft");
    // A low window scrolls the filters rather than squeezing them.
    auto *scroll = new QScrollArea(pgLeft);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(tsLeft);
    pgLeft->addTab(scroll, u"查询信息"_s);
    Label1 = Named(new QLabel(u"开始日期 "_s, tsLeft), "Label1");
    Label2 = Named(new QLabel(u"结束日期 "_s, tsLeft), "Label2");
    dDate1 = Named(new QDateEdit(tsLeft), "dDate1");
    dDate2 = Named(new QDateEdit(tsLeft), "dDate2");
    for (QDateEdit *d : {dDate1, dDate2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(u"yyyy-MM-dd"_s);
    }
    const QDate today = QDate::currentDate();
    dDate1->setDate(QDate(today.year(), today.month(), 1));
    dDate2->setDate(MonthEnd(today));
    btnCount = NamedButton(tsLeft, "btnCount", u"生成报表"_s);
    auto *dates = new QGridLayout;
    dates->addWidget(Label1, 0, 0);
    dates->addWidget(dDate1, 0, 1);
    dates->addWidget(Label2, 1, 0);
    dates->addWidget(dDate2, 1, 1);
    auto *left = new QVBoxLayout(tsLeft);
    left->addLayout(dates);
    // An empty place between the dates and the button. What derived pages add here stays above the
    // button, however much it is.
    m_filters = new QVBoxLayout;
    left->addLayout(m_filters);
    left->addWidget(btnCount);
    left->addStretch();
    m_body->insertWidget(0, pgLeft);
    connect(btnCount, &QPushButton::clicked, this, [this] { Guarded([this] { RefreshRecord(); }); });
}

// For pages that compute by year: on any day of 2025 the range becomes 2025-01-01 to 2025-12-31.
void TfrmBaseQueryLeftManager::useYearRange()
{
    const int year = QDate::currentDate().year();
    dDate1->setDate(QDate(year, 1, 1));
    dDate2->setDate(QDate(year, 12, 31));
}

void TfrmBaseQueryLeftManager::addFilters(std::initializer_list<Filter> filters)
{
    for (const Filter &f : filters)
        addFilter(f);
}

// Adds a check box and a combo as one row and files both under filter.name, the key for reading
// them back. The name must be unique on the page: a second filter of the same name would take the
// first one's place in the maps while the first one's widgets stayed in the panel.
PickerCombo *TfrmBaseQueryLeftManager::addFilter(const Filter &filter)
{
    m_filterList << filter;
    const QString &name = filter.name;
    const Picker picker = filter.picker;
    const QString &detail = filter.detail;
    const bool readOnly = filter.readOnly, checked = filter.checked;
    const QString &caption = filter.caption;
    auto *check = new QCheckBox(caption, tsLeft);
    check->setObjectName(u"btn"_s + name);
    check->setChecked(checked);
    auto *combo = new PickerCombo(tsLeft);
    combo->setObjectName(filter.comboName.isEmpty() ? u"cbb"_s + name : filter.comboName);
    // The warehouse list is always chosen, never typed; so is every read-only filter.
    combo->setEditable(!(readOnly || picker == Picker::Warehouse));
    // Only an editable combo has a line edit; for the others the pointer is null.
    if (combo->lineEdit())
        combo->lineEdit()->setMaxLength(1000);
    // Sets the start state; the connection after it keeps the combo enabled exactly while its box
    // is ticked.
    combo->setEnabled(checked);
    connect(check, &QCheckBox::toggled, combo, &QWidget::setEnabled);
    if (picker == Picker::Warehouse) {
        // The names are read each time the list opens, so a warehouse added in the meantime
        // appears without reopening the page.
        combo->beforePopup = [combo] { Guarded([combo] { FillWarehouseNames(combo); }); };
    } else if (picker == Picker::Approval) {
        // Fixed items, nothing chosen at start.
        combo->addItems(detail.split(u';'));
        // Adding items to an empty combo selects the first one. Taking that back means that
        // ticking the box alone does not yet set a condition.
        combo->setCurrentIndex(-1);
    } else {
        // The lambda holds its own copies of picker and detail, since filter belongs to the caller
        // and may be gone when the list is opened.
        combo->picker = [this, combo, picker, detail] { runPicker(combo, picker, detail); };
    }
    // Check boxes in one column and drop-downs in the next, whatever the captions' widths.
    if (!m_filterGrid) {
        m_filterGrid = new QGridLayout;
        m_filterGrid->setColumnStretch(1, 1);
        m_filters->insertLayout(0, m_filterGrid);
    }
    const int row = m_filterGrid->rowCount();
    m_filterGrid->addWidget(check, row, 0);
    m_filterGrid->addWidget(combo, row, 1);
    m_checks.insert(name, check);
    m_combos.insert(name, combo);
    return combo;
}

// Opens the dialog that fits the picker and puts its result into the combo. chosen stays empty
// when the user cancels, and the combo then keeps its text. detail depends on the picker: for
// Product it is the field to read, for SimpleList a number passed to the dialog.
void TfrmBaseQueryLeftManager::runPicker(PickerCombo *combo, Picker picker, const QString &detail)
{
    Guarded([&] {
        QString chosen;
        switch (picker) {
        case Picker::Product: {
            Dataset &sp = *Tdm::instance()->fdSelectSP;
            {
                // The inner block ends the dialog before the shared product dataset is closed. The
                // chosen field has to be read while that dataset is still open.
                TfrmSelectSp dlg(this);
                dlg.ShowSpInfo(QString());
                if (dlg.FIsSelect && sp.isActive() && !sp.isEmpty())
                    chosen = sp.fieldByName(detail).asString().trimmed();
            }
            sp.close();
            break;
        }
        case Picker::SimpleList: {
            TfrmGroup dlg(this);
            dlg.ShowME(detail.toInt());
            chosen = dlg.FClassName;
            break;
        }
        case Picker::ProductClass: {
            TfrmClassSelect dlg(this);
            dlg.ShowMe(u"ZlSpClass"_s);
            chosen = dlg.GetClass();
            break;
        }
        case Picker::Unit:
        case Picker::Employee: {
            // Units and employees take the same path and differ only in the dialog class and in
            // the field read, CusName or EmpName.
            const bool unit = picker == Picker::Unit;
            std::unique_ptr<TfrmSelectMaster> dlg;
            if (unit)
                dlg = std::make_unique<TfrmSelectCustom>(this);
            else
                dlg = std::make_unique<TfrmSelectEmp>(this);
            dlg->exec();
            if (dlg->FIsSelect)
                chosen = dlg->chosen(unit ? u"CusName"_s : u"EmpName"_s);
            break;
        }
        // These two open a real list in showPopup and get no picker from addFilter; the cases only
        // complete the switch.
        case Picker::Warehouse:
        case Picker::Approval:
            break;
        }
        if (!chosen.isEmpty())
            setFilterText(combo, chosen);
    }, u"选择失败："_s);
}

void TfrmBaseQueryLeftManager::setFilterText(QComboBox *combo, const QString &text)
{
    // One of its own items is chosen; a drop-down that takes no typing shows another choice
    // as its one item.
    if (const int at = combo->findText(text); at >= 0) {
        combo->setCurrentIndex(at);
        return;
    }
    // Free text goes into the edit line without becoming an item of the list.
    if (combo->isEditable()) {
        combo->setEditText(text);
        return;
    }
    // The former items are dropped, so repeated picks replace each other and the list does not
    // grow.
    combo->clear();
    combo->addItem(text);
    combo->setCurrentIndex(0);
}

// Gives back the object name set by addFilter, by which the combo can be found as a child widget.
// A name that was not added gives an empty string.
QString TfrmBaseQueryLeftManager::filterComboName(const QString &name) const
{
    PickerCombo *combo = m_combos.value(name);
    return combo ? combo->objectName() : QString();
}

// Turns a check box and its combo into a condition's text. An unknown name, an unticked box and
// text made only of blanks all give an empty string. With trimmed, " A1 " becomes "A1"; without it
// the blanks stay.
QString TfrmBaseQueryLeftManager::filterValue(const QString &name, bool trimmed) const
{
    QCheckBox *check = m_checks.value(name);
    PickerCombo *combo = m_combos.value(name);
    if (!check || !combo || !check->isChecked() || combo->currentText().trimmed().isEmpty())
        return {};
    return trimmed ? combo->currentText().trimmed() : combo->currentText();
}

// Optional for a page. Until it is called the three pointers are not set to buttons, which the
// readers of the status test for and take as all bills.
void TfrmBaseQueryLeftManager::addStatusButtons()
{
    auto *group = new QGroupBox(u"状态选项"_s, tsLeft);
    RadioButton1 = Named(new QRadioButton(u"统计已审核单据"_s, group), "RadioButton1");
    RadioButton2 = Named(new QRadioButton(u"统计未审核单据"_s, group), "RadioButton2");
    RadioButton3 = Named(new QRadioButton(u"统计全部单据"_s, group), "RadioButton3");
    RadioButton3->setChecked(true);
    auto *box = new QVBoxLayout(group);
    for (QRadioButton *r : {RadioButton1, RadioButton2, RadioButton3}) {
        box->addWidget(r);
        // clicked comes once for each press. toggled would come from two buttons at every change
        // and compute twice, and it would also answer to setChecked from code.
        connect(r, &QRadioButton::clicked, this, [this] { Guarded([this] { RefreshRecord(); }); });
    }
    m_filters->addWidget(group);
}

// Builds the query's conditions from the panel as it stands now: first the date range, then the
// filters, then the approval state. An empty dateColumn leaves the range out.
Conditions TfrmBaseQueryLeftManager::conditions(const QString &dateColumn, const QString &stateColumn) const
{
    Conditions c;
    if (!dateColumn.isEmpty())
        c.dateRange(dateColumn, dDate1->date(), dDate2->date());
    // Every filter gets an entry here, the unticked ones with an empty string, whereas
    // TfrmReportPage::input leaves those out.
    QHash<QString, QString> values;
    for (const Filter &f : m_filterList)
        values.insert(f.name, filterValue(f.name, false));
    Reports::AddFilterConditions(c, m_filterList, values);
    // 1 asks for approved bills, 2 for unapproved ones, and 0 for all, which is also the value
    // when the page has no status buttons.
    c.approval(stateColumn, RadioButton1 && RadioButton1->isChecked()   ? 1
                            : RadioButton2 && RadioButton2->isChecked() ? 2
                                                                        : 0);
    return c;
}
