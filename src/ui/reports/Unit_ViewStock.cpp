/*
 * Lists the stock per warehouse and product, and offers commands to set costs, recount quantities,
 * delete a row and show reminders. The class tree, the warehouse box, the search and the refresh
 * each fill a StockView::Input and pass it to load, which builds m_query and calls openQuery. The
 * totals and the reminder counts reuse m_query, so they speak of the same selection as the grid. A
 * live event skips load and opens m_query again. The cost, recount and delete commands leave the
 * grid as it is and tell the user to refresh.
 */
#include "ui/reports/Unit_ViewStock.h"
#include "ui/widgets/GridLayout.h"
#include "ui/widgets/LiveRefresh.h"
#include "ui/widgets/Icons.h"

#include "core/base/Prompter.h"
#include "core/reports/ReportDef.h"
#include "core/sql/SqlError.h"
#include "core/store/AppState.h"
#include "core/store/UnitDm.h"
#include "ui/reports/Unit_ShowStockWarning.h"
#include "ui/widgets/ClassTree.h"
#include "ui/reports/ReportPage.h"
#include "ui/widgets/DataGrid.h"
#include "ui/widgets/Guard.h"
#include "ui/widgets/ListParts.h"
#include "ui/widgets/Named.h"

#include <QCheckBox>
#include <QCursor>
#include <QKeyEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// The two-argument arg fills both places in one pass: %1 is the background and %2 the text colour.
// Qt::red with the default ink gives background #ff0000 and color #ffffff.
QLabel *legend(QWidget *parent, const QColor &colour, const QString &text, const QColor &ink = Qt::white)
{
    auto *l = new QLabel(text, parent);
    l->setStyleSheet(u"QLabel { color: %2; background: %1; padding: 1px 6px; }"_s.arg(colour.name(), ink.name()));
    return l;
}

// Walks depth first and puts the node before its children: class 5 with children 7 and 9 gives 5,
// 7, 9. A chosen class thus brings its subclasses along at any depth.
void collectIds(QTreeWidgetItem *node, QList<int> &ids)
{
    ids << node->data(0, ClassTree::IdRole).toInt();
    for (int i = 0; i < node->childCount(); ++i)
        collectIds(node->child(i), ids);
}
} // namespace

// Builds the controls and wires them but reads no stock; the first load waits for FormCreate. The
// toolbar, the menu, the body layout and the grid come from the base constructor, and this one
// adds to them.
TfrmViewStock::TfrmViewStock(QWidget *parent)
    : TfrmBaseQueryNotLeftManager(parent)
    , m_rows(this, u"fdViewStock"_s)
{
    setObjectName(u"frmViewStock"_s);
    setWindowTitle(u"库存查看"_s);
    m_rows.setConnectionName(QString::fromLatin1(Tdm::kConnectionName));
    // Approvals anywhere move stock; product and warehouse details show in the rows too.
    live = new LiveFollower(this, {LiveEvents::Family::Stock, LiveEvents::Family::Products, LiveEvents::Family::Warehouses},
                            [this] {
                                // A closed dataset, as before the first load, has no rows to bring
                                // up to date, so the event is dropped.
                                if (!m_rows.isActive())
                                    return;
                                Guarded([this] {
                                    // Warehouse name and product code together identify a row, so
                                    // the place can be found again though row numbers may have
                                    // shifted. Calling openQuery and not load keeps the selection
                                    // and leaves an open reminder panel on screen.
                                    ReloadKeepingPlace(DBGrid, {u"CKNAME"_s, u"SPCODE"_s}, [this] { openQuery(); });
                                }, u"刷新库存失败："_s);
                            });
    setToolVisible(btnView, false);

    // The reminders, before 退出.
    btnTip = Named(new QToolButton(ttBar), "btnTip");
    btnTip->setText(u"库存提醒"_s);
    DecorateButton(btnTip);
    btnTip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    StockTip = Named(new QMenu(this), "StockTip");
    N12 = AddMenuItem(StockTip, "N12", u"库存汇总提醒"_s);
    N13 = AddMenuItem(StockTip, "N13", u"库存明细提醒"_s);
    btnTip->setMenu(StockTip);
    btnTip->setPopupMode(QToolButton::InstantPopup);
    // A toolbar inserts before an action, not before a widget, so the action that stands for
    // btnClose is looked up first. If none matched, the null pointer would make Qt append the
    // button at the end.
    QAction *closeAction = nullptr;
    for (QAction *a : ttBar->actions())
        if (ttBar->widgetForAction(a) == btnClose)
            closeAction = a;
    ttBar->insertWidget(closeAction, btnTip);

    MoreMenu->addSeparator();
    N3 = AddMenuItem(MoreMenu, "N3", u"自定义设置当前库存成本"_s);
    N4 = AddMenuItem(MoreMenu, "N4", u"设置当前库存成本为预设进价"_s);
    N5 = AddMenuItem(MoreMenu, "N5", u"设置当前成本为最后一次入库价"_s);
    auto *batch = Named(new QMenu(u"批量设置库存成本"_s, MoreMenu), "N6Menu");
    // addMenu returns the action that opens the submenu; N6 is that entry, while the commands sit
    // on N7 and N8.
    N6 = MoreMenu->addMenu(batch);
    N6->setObjectName(u"N6"_s);
    N7 = AddMenuItem(batch, "N7", u"设置为预设入库价"_s);
    N8 = AddMenuItem(batch, "N8", u"设置为最后一次入库价"_s);
    MoreMenu->addSeparator();
    N10 = AddMenuItem(MoreMenu, "N10", u"重新计算当前库存数量"_s);
    N11 = AddMenuItem(MoreMenu, "N11", u"删除选中的库存记录"_s);

    // The top panel: warehouse, search, legend.
    auto *top = Named(new QWidget(this), "Panel2");
    Label2 = Named(new QLabel(u"按仓库查"_s, top), "Label2");
    cbbStock = Named(new PickerCombo(top), "cbbStock");
    cbbStock->setMinimumWidth(130);
    Label1 = Named(new QLabel(u"查询字段 "_s, top), "Label1");
    cbbField = Named(new QComboBox(top), "cbbField");
    cbbField->addItems(StockView::SearchFields());
    // No search field is chosen at the start; btnSearchClick insists on one as soon as there is
    // text to search for.
    cbbField->setCurrentIndex(-1);
    cbbField->setMinimumWidth(100);
    auto *keyLabel = new QLabel(u"查询内容"_s, top);
    edtKey = Named(new QLineEdit(top), "edtKey");
    edtKey->setMaxLength(1000);
    edtKey->setMinimumWidth(150);
    edtKey->setProperty("vnOwnEnter", true);
    keyLabel->setBuddy(edtKey);
    cbxLike = Named(new QCheckBox(u"精确查询"_s, top), "cbxLike");
    btnSearch = NamedButton(top, "btnSearch", u"查询(&S)"_s);
    edtQty = Named(new QLineEdit(top), "edtQty");
    // Takes zero to nine digits, so no sign and no decimal point. Blank is allowed and turns the
    // red marking off in stockRowColor.
    edtQty->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]{0,9}"_s), edtQty));
    edtQty->setFixedWidth(60);
    auto *row = new QHBoxLayout(top);
    row->setContentsMargins(4, 2, 4, 2);
    row->addWidget(Label2);
    row->addWidget(cbbStock);
    row->addSpacing(12);
    row->addWidget(Label1);
    row->addWidget(cbbField);
    row->addWidget(keyLabel);
    row->addWidget(edtKey, 1);
    row->addWidget(cbxLike);
    row->addWidget(btnSearch);
    row->addSpacing(16);
    row->addWidget(legend(top, Qt::black, u"正常"_s));
    row->addWidget(legend(top, QColor(0xC0, 0xC0, 0xC0), u"停用"_s, Qt::black));
    row->addWidget(legend(top, Qt::red, u"数量小于"_s));
    row->addWidget(edtQty);
    // The cast is not checked at run time: the form's own layout has to remain a QVBoxLayout.
    // Index 1 puts the panel right after the layout's first item.
    static_cast<QVBoxLayout *>(layout())->insertWidget(1, top);

    tvSpClass = Named(new QTreeWidget(this), "tvSpClass");
    tvSpClass->header()->hide();
    tvSpClass->setFixedWidth(220);
    tvSpClass->setStyleSheet(u"QTreeView::item { height: 22px; } QTreeView::item:selected { color: red; }"_s);
    m_body->insertWidget(0, tvSpClass);

    DBGrid->setDataset(&m_rows);
    ShowColumns(DBGrid, Reports::ViewStock());
    // The hook works out a colour from the row and the current text of edtQty, so no colour is
    // stored with the rows.
    DBGrid->setRowColorHook([this](int r) { return stockRowColor(r); });

    // The reminder panel, shown where the mouse is.
    pnlTip = Named(new QFrame(this), "pnlTip");
    pnlTip->setFrameShape(QFrame::Box);
    pnlTip->setAutoFillBackground(true);
    pnlTip->setStyleSheet(u"QFrame#pnlTip { background: #fffbe6; border: 1px solid #c8a000; }"_s);
    auto *tipTitle = new QLabel(u"当前库存信息提醒"_s, pnlTip);
    tipTitle->setStyleSheet(u"font-weight: bold;"_s);
    btnTipClose = NamedButton(pnlTip, "btnTipClose", u"X"_s);
    btnTipClose->setFixedWidth(28);
    Label9 = Named(new QLabel(pnlTip), "Label9");
    Label10 = Named(new QLabel(pnlTip), "Label10");
    Label11 = Named(new QLabel(pnlTip), "Label11");
    auto *tip = new QGridLayout(pnlTip);
    tip->addWidget(tipTitle, 0, 0, 1, 2);
    tip->addWidget(btnTipClose, 0, 2, Qt::AlignRight);
    const QStringList lines{u"库存数量小于0的记录"_s, u"库存数量超出库存上限的记录"_s, u"库存数量低于库存下限的记录"_s};
    const QStringList hints{u"请及时补货入库"_s, u"请及时出库避免积压"_s, u"请及时补货入库"_s};
    // The three lists run in parallel: entry i fills grid row i + 1, as row 0 holds the title.
    // Their order has to match N12Click, which writes the below-zero count to Label9, the
    // above-upper count to Label10 and the below-lower count to Label11.
    QLabel *counts[] = {Label9, Label10, Label11};
    for (int i = 0; i < 3; ++i) {
        tip->addWidget(new QLabel(lines[i], pnlTip), i + 1, 0);
        counts[i]->setStyleSheet(u"color: red;"_s);
        tip->addWidget(counts[i], i + 1, 1, Qt::AlignRight);
        tip->addWidget(new QLabel(hints[i], pnlTip), i + 1, 2);
    }
    pnlTip->hide();

    // This has to be connected before FormCreate loads the tree, because the selection of the root
    // is what starts the first load.
    connect(tvSpClass, &QTreeWidget::currentItemChanged, this, [this] { tvSpClassChange(); });
    cbbStock->setEditable(false);
    // The blank entry lists every warehouse again.
    cbbStock->beforePopup = [this] { Guarded([this] { FillWarehouseNames(cbbStock, true); }); };
    // activated reports a choice by the user and not a change made in code, so refilling the names
    // before the list drops down starts no query.
    connect(cbbStock, &QComboBox::activated, this, [this] { cbbStockChange(); });
    connect(btnSearch, &QPushButton::clicked, this, [this] { btnSearchClick(); });
    connect(edtKey, &QLineEdit::returnPressed, this, [this] { btnSearchClick(); });
    // A new limit changes colours, not rows, so a repaint is enough and no query runs. The empty
    // qOverload picks the update() without arguments.
    connect(edtQty, &QLineEdit::textChanged, DBGrid->viewport(), qOverload<>(&QWidget::update));
    connect(btnTipClose, &QPushButton::clicked, pnlTip, &QWidget::hide);
    connect(N12, &QAction::triggered, this, [this] { N12Click(); });
    connect(N13, &QAction::triggered, this, [this] { N13Click(); });
    connect(N3, &QAction::triggered, this, [this] { N3Click(); });
    connect(N4, &QAction::triggered, this, [this] { N4Click(); });
    connect(N5, &QAction::triggered, this, [this] { N5Click(); });
    connect(N7, &QAction::triggered, this, [this] { N7Click(); });
    connect(N8, &QAction::triggered, this, [this] { N8Click(); });
    connect(N10, &QAction::triggered, this, [this] { N10Click(); });
    connect(N11, &QAction::triggered, this, [this] { N11Click(); });
}

TfrmViewStock::~TfrmViewStock() = default;

// Escape closes an open reminder panel and goes no further, so one key press does not also reach
// the base form. With the panel hidden the key takes its usual way.
void TfrmViewStock::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Escape && pnlTip->isVisible()) {
        pnlTip->hide();
        e->accept();
        return;
    }
    TfrmBaseQueryNotLeftManager::keyPressEvent(e);
}

// Rights are applied before any stock is read. Without a Tdm the class tree is still asked for,
// but the saved layout and the column captions are left out.
void TfrmViewStock::FormCreate()
{
    Tdm *dm = Tdm::instance();
    if (dm)
        dm->ModuleIfTrue(moduleName(), this);
    // Loading the tree selects its root, which loads the list.
    LoadClassTree(u"ZlSpClass"_s, tvSpClass);
    if (!dm)
        return;
    restoreLayout();
    for (const QString &filter : fieldInfoFilters())
        dm->GetFieldInfo(DBGrid, filter);
}

// Every new selection comes through here. The reminder panel is hidden first, since its counts
// belong to the previous query. If Build throws, m_query and the rows on screen stay as they were;
// errors pass to the caller.
void TfrmViewStock::load(const StockView::Input &in)
{
    pnlTip->hide();
    ProgressScope busy(u"正在载入库存数据..."_s);
    m_query = StockView::Build(in);
    openQuery();
}

// What the grid shows, read again (also when other workstations changed the stock).
void TfrmViewStock::openQuery()
{
    // The old rows and totals go before the new query is opened, so if it fails the footer does
    // not keep figures from the last selection.
    m_rows.close();
    DBGrid->setFooterTotals({});
    Reports::OpenRows(Reports::ViewStock(), m_query, m_rows);
    // The rows show at once; the totals over every row (a whole pass of the engine over a
    // large stock table) follow as soon as the grid has been drawn. Meanwhile, and when they
    // cannot be read, the footer stays empty rather than show the sum of the first rows.
    showSumFooters(false);
    // Each opening takes a new number, and the zero timer fires once control is back in the event
    // loop. If openings 4 and 5 follow each other quickly, the callback of 4 finds m_loads at 5
    // and returns, so the slow totals are computed for the latest one alone.
    const int generation = ++m_loads;
    QTimer::singleShot(0, this, [this, generation] {
        if (generation != m_loads || !m_rows.isActive())
            return;
        Guarded([this] {
            DBGrid->setFooterTotals(Reports::Totals(Reports::ViewStock(), m_query));
            showSumFooters(true);
        }, u"计算合计失败："_s);
    });
}

// Goes by field name and not by position, and touches just the columns whose definition asks for a
// sum. Switching off sets their footer kind to None.
void TfrmViewStock::showSumFooters(bool on)
{
    for (int i = 0; i < DBGrid->columnCount(); ++i) {
        const Reports::Column *c = Reports::ViewStock().column(DBGrid->columnField(i));
        if (c && c->sum)
            DBGrid->setFooterKind(i, on ? GridColumns::FooterKind::Sum : GridColumns::FooterKind::None);
    }
}

void TfrmViewStock::tvSpClassChange()
{
    StockView::Input in;
    QTreeWidgetItem *node = tvSpClass->currentItem();
    // The root has no parent and adds no ids, so the list is not narrowed by class. Any other node
    // adds itself and all below it.
    if (node && node->parent())
        collectIds(node, in.classIds);
    in.warehouse = cbbStock->currentText();
    try {
        load(in);
    } catch (const std::exception &e) {
        ShowWarning(u"异常信息："_s + ErrorText(e), u"系统警告"_s);
    }
}

// Starts from a fresh input, so neither the class selected in the tree nor the search text narrows
// the result; the warehouse name is the one condition.
void TfrmViewStock::cbbStockChange()
{
    StockView::Input in;
    in.warehouse = cbbStock->currentText();
    Guarded([&] { load(in); });
}

// Joins the search text with the chosen warehouse; the class in the tree is not part of the input.
void TfrmViewStock::btnSearchClick()
{
    StockView::Input in;
    in.key = edtKey->text().trimmed();
    in.field = cbbField->currentText();
    in.exact = cbxLike->isChecked();
    in.warehouse = cbbStock->currentText();
    // Text without a field cannot be searched, so the user is sent to the field box. Empty text
    // needs no field and goes on to load.
    if (!in.key.isEmpty() && in.field.trimmed().isEmpty()) {
        ShowWarning(u"请先在“查询字段”中选择要查询的字段。"_s, u"系统警告"_s);
        cbbField->setFocus();
        return;
    }
    Guarded([&] { load(in); });
}

void TfrmViewStock::RefreshRecord()
{
    // Everything, whatever the controls showed: they say so now, so that a batch command is
    // not taken to act on one warehouse only.
    {
        // Without the blockers, moving the tree back to its root would fire tvSpClassChange and
        // run a query of its own before the one below. They end with this block, so the controls
        // answer again before load runs.
        const QSignalBlocker quietTree(tvSpClass);
        const QSignalBlocker quietStock(cbbStock);
        // Index -1 leaves the box without a current text, which reads as no warehouse chosen.
        cbbStock->setCurrentIndex(-1);
        if (tvSpClass->topLevelItemCount() > 0)
            tvSpClass->setCurrentItem(tvSpClass->topLevelItem(0));
    }
    load({});
}

void TfrmViewStock::PrintRecord()
{
    // A blank product code in the current row is taken as nothing to print, and the command ends
    // without a message.
    if (m_rows.fieldByName(u"SPCODE"_s).asString().trimmed().isEmpty())
        return;
    PrintReportRows(this, Reports::ViewStock(), m_rows);
}

// The first test that fits decides. With a limit of 10, a product in use with quantity 9 turns red
// and one with exactly 10 does not, while a product out of use is grey even at 3. The empty QColor
// is invalid and stands for no special colour.
QColor TfrmViewStock::stockRowColor(int row) const
{
    // The grid may paint while openQuery has the dataset closed, so the row number is checked
    // before a cell is read.
    if (!m_rows.isActive() || row < 0 || row >= m_rows.recordCount())
        return {};
    const bool inUse = m_rows.cell(row, m_rows.fieldIndex(u"SPSTATE"_s)).toBool();
    if (!inUse)
        return QColor(0x80, 0x80, 0x80);
    bool ok = false;
    const qint64 limit = edtQty->text().trimmed().toLongLong(&ok);
    // Blank text does not convert, which leaves ok false and skips the comparison altogether.
    if (ok) {
        const Money qty = Money::fromVariant(m_rows.cell(row, m_rows.fieldIndex(u"SPQTY"_s)));
        if (qty < Money::fromInt(limit))
            return Qt::red;
    }
    return {};
}

// True tells the caller to stop, with the message already shown. The title also picks the kind of
// box: 系统警告 gives a warning and other titles an information box, so rewording a title at a call
// can change the box.
bool TfrmViewStock::refuseEmpty(const QString &text, const QString &title)
{
    if (m_rows.isActive() && !m_rows.isEmpty())
        return false;
    if (title == u"系统警告"_s)
        ShowWarning(text, title);
    else
        ShowInfo(text, title);
    return true;
}

// First is the warehouse name, second the product code. It reads the current row, so the commands
// call refuseEmpty beforehand.
StockView::Key TfrmViewStock::currentKey()
{
    return {m_rows.fieldByName(u"CKNAME"_s).asString().trimmed(), m_rows.fieldByName(u"SPCODE"_s).asString().trimmed()};
}

QList<StockView::Key> TfrmViewStock::allKeys()
{
    // Every row the view found, not only those shown so far.
    m_rows.fetchAllRows();
    QList<StockView::Key> keys;
    // Field positions are the same for all rows, so they are looked up once and not by name in the
    // loop.
    const int ck = m_rows.fieldIndex(u"CKNAME"_s), code = m_rows.fieldIndex(u"SPCODE"_s);
    for (int r = 0; r < m_rows.recordCount(); ++r)
        keys << StockView::Key{m_rows.cell(r, ck).toString().trimmed(), m_rows.cell(r, code).toString().trimmed()};
    return keys;
}

// Common failure message of the cost commands, single and batch.
void TfrmViewStock::costFailed(const std::exception &e)
{
    ShowWarning(u"修改成本失败。"_s + ErrorText(e), u"系统警告"_s);
}

void TfrmViewStock::N12Click()
{
    if (refuseEmpty(u"当前表格中没有库存记录。"_s, u"友情提示"_s))
        return;
    Guarded([this] {
        // Counted from m_query, the query behind the grid, so the numbers follow the class,
        // warehouse or search last loaded.
        const StockView::Reminder r = StockView::CountReminder(m_query);
        Label9->setText(QString::number(r.belowZero) + u" 条"_s);
        Label10->setText(QString::number(r.aboveUpper) + u" 条"_s);
        Label11->setText(QString::number(r.belowLower) + u" 条"_s);
        // The size has to be settled after the texts are set, because the limits below use the
        // panel's width and height.
        pnlTip->adjustSize();
        QPoint at = mapFromGlobal(QCursor::pos());
        // Keeps the panel inside the form: with a form 800 wide and a panel of 300, a mouse at 700
        // gives x = 500. The inner qMax stops the upper limit from going negative when the panel
        // is wider than the form; it then starts at 0.
        at.setX(qBound(0, at.x(), qMax(0, width() - pnlTip->width())));
        at.setY(qBound(0, at.y(), qMax(0, height() - pnlTip->height())));
        pnlTip->move(at);
        // The grid and the panel are both children of the form, so the panel is raised to lie on
        // top.
        pnlTip->raise();
        pnlTip->show();
    });
}

// Has no check for an empty grid, since the warning list comes from its own dataset and not from
// m_rows.
void TfrmViewStock::N13Click()
{
    Guarded([this] {
        // The list as it stands now, not as it stood at start-up.
        Tdm::instance()->IfShowStockWarning();
        TfrmShowStockWarning dlg(this);
        dlg.exec();
    });
}

void TfrmViewStock::N3Click()
{
    if (refuseEmpty(u"没有库存数据。"_s, u"系统警告"_s))
        return;
    const std::optional<QString> typed = InputBox(u"请输入成本"_s, u"请输入成本价"_s, QString());
    // Cancelling and leaving the box blank both end the command quietly; text that is not a
    // number, such as abc, gets a message instead.
    if (!typed || typed->trimmed().isEmpty())
        return;
    const std::optional<Money> value = Money::tryParse(typed->trimmed());
    if (!value) {
        ShowInfo(u"请输入合法数字。"_s, u"友情提示"_s);
        return;
    }
    if (!AskYesNo(u"确定要设置当前的库存成本吗？"_s, u"系统询问"_s))
        return;
    const StockView::Key key = currentKey();
    try {
        StockView::SetCost(key, *value);
        ShowInfo(u"商品编码： "_s + key.second + u" 的平均成本价修改成功，点刷新按钮获取最新数据。"_s, u"友情提示"_s);
    } catch (const std::exception &e) {
        costFailed(e);
    }
}

void TfrmViewStock::N4Click()
{
    if (refuseEmpty(u"没有库存数据。"_s, u"系统警告"_s))
        return;
    if (!AskYesNo(u"是否设置当前选中的库存成本价为商品资料中的预设入库价？"_s, u"系统询问"_s))
        return;
    const StockView::Key key = currentKey();
    try {
        // The same call serves the batch command N7; here the list holds just the current row.
        StockView::SetCostToPreset({key});
        ShowInfo(u"商品编码： "_s + key.second + u" 的商品成本价修改成功，点刷新按钮获取最新数据。"_s, u"友情提示"_s);
    } catch (const std::exception &e) {
        costFailed(e);
    }
}

void TfrmViewStock::N5Click()
{
    if (refuseEmpty(u"没有库存数据。"_s, u"系统警告"_s))
        return;
    if (!AskYesNo(u"确定要设置当前库存成本为最后一次入库价吗？"_s, u"系统询问"_s))
        return;
    const StockView::Key key = currentKey();
    try {
        // A result of 0 means no cost was set, and the user is told that there is no stock-in
        // record.
        if (StockView::SetCostToLastIn({key}) > 0)
            ShowInfo(u"当前库存成本价已更新为最后一次入库价。点刷新按钮获取最新数据。"_s, u"友情提示"_s);
        else
            ShowInfo(u"没有入库记录"_s, u"友情提示"_s);
    } catch (const std::exception &e) {
        costFailed(e);
    }
}

// Shared course of N7 and N8: check, question, then the given setter over all keys of the view.
// The class, warehouse or search last loaded therefore decides which rows are changed.
void TfrmViewStock::batchCost(const QString &question, const std::function<void(const QList<StockView::Key> &)> &set,
                              const QString &done)
{
    if (refuseEmpty(u"没有库存数据。"_s, u"系统警告"_s))
        return;
    if (!AskYesNo(question, u"系统询问"_s))
        return;
    try {
        // Declared inside the try, so the progress display is gone before either the failure or
        // the success message opens.
        ProgressScope busy(u"正在设置库存成本，请稍后..."_s);
        set(allKeys());
    } catch (const std::exception &e) {
        costFailed(e);
        // Without this return the success message would follow the failure message.
        return;
    }
    ShowInfo(done, u"友情提示"_s);
}

void TfrmViewStock::N7Click()
{
    batchCost(u"是否批量设置库存成本价为商品资料中的预设进价？"_s,
              [](const QList<StockView::Key> &rows) { StockView::SetCostToPreset(rows); },
              u"成本价修改成功，点刷新按钮获取最新数据。"_s);
}

void TfrmViewStock::N8Click()
{
    batchCost(u"确定要批量修改成本价为最后一次入库价吗？"_s,
              [](const QList<StockView::Key> &rows) { StockView::SetCostToLastIn(rows); },
              u"批量修改成本价成功。点击刷新按钮获取最新数据"_s);
}

// Works without a key and without a look at the grid, so the recount can be started from an empty
// view too.
void TfrmViewStock::N10Click()
{
    bool done = false;
    {
        // The inner block ends the progress display before the closing message, which would
        // otherwise wait for the user with the display still up.
        ProgressScope busy(u"正在计算库存，请稍后..."_s);
        done = Guarded([] { StockView::Recompute(); }, u"重新计算库存失败："_s);
    }
    if (done)
        ShowInfo(u"计算完成，请点击本窗口的刷新按钮查看最新库存状态。"_s, u"友情提示"_s);
}

void TfrmViewStock::N11Click()
{
    if (refuseEmpty(u"当前没有库存记录可操作。"_s, u"系统警告"_s))
        return;
    // Taken before the question: a live refresh while the box is open may move the current row,
    // and the row asked about is still the one deleted.
    const StockView::Key key = currentKey();
    Guarded([&] {
        // Asked only for a row no bill names; the delete checks again under its locks.
        if (StockView::UsedByBills(key)) {
            ShowInfo(u"已有单据在引用了此件商品，不能删除。"_s, u"友情提示"_s);
            return;
        }
        if (!AskYesNo(u"确定要删除此库存记录？删除后不能恢复。"_s, u"系统询问"_s))
            return;
        // The question can stay open for a while and a bill may name the product meanwhile, so the
        // outcome is examined even after the check above passed.
        switch (StockView::DeleteRow(key)) {
        case StockView::DeleteResult::UsedByBills:
            ShowInfo(u"已有单据在引用了此件商品，不能删除。"_s, u"友情提示"_s);
            break;
        // Gone shares the success message with Deleted, because in both cases the record no longer
        // exists, whoever removed it.
        case StockView::DeleteResult::Gone:
        case StockView::DeleteResult::Deleted:
            ShowInfo(u"此库存记录已删除，请点击刷新按钮查看最新库存状况。"_s, u"友情提示"_s);
            break;
        }
    }, u"删除库存记录失败："_s);
}
