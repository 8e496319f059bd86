/*
 * Builds the home page: tabs of command buttons, a list of reports, pop-up menus and a row of
 * linked figures. Buttons, menu entries and report rows carry the name of a main-menu command,
 * which run() hands to TfrmMain::runMenuCommand; a few entries raise a pop-up menu or trigger the
 * action directly instead. The figures take a path of their own: showing the page starts a
 * background reading, a timer polls its future, and showGlance() writes the result into the
 * labels. m_saleIndex carries the clicked sales report over to the later choice in SalePop.
 */
#include "ui/shell/UnitUI.h"
#include "ui/widgets/Icons.h"

#include "core/base/Money.h"
#include "core/reports/Glance.h"
#include "core/store/AppState.h"
#include "core/system/Commands.h"
#include "ui/shell/UnitMain.h"

#include <QAction>
#include <QCloseEvent>
#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <chrono>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// The two texts differ in one word near the start; run() picks the second one for the warehouse
// buttons.
const char16_t kDenied[] = u"没有该功能的操作权限，请在系统管理-操作员选项分配操作权限。";
const char16_t kDeniedWarehouse[] = u"没有该功能的操作功能，请在系统管理-操作员选项分配操作权限。";
} // namespace

// The order of the steps matters: the tabs come first, because the tutorial link, the report list
// and the click connections look up or extend what makeTab() created, and the pop-up menus must
// exist before a button can show them.
TfrmUI::TfrmUI(QWidget *parent)
    : TfrmBase(parent)
{
    setObjectName(u"frmUI"_s);
    setWindowTitle(u"软件首页"_s);

    auto *banner = new QLabel(QString::fromUtf16(u"Varnok出入库管理软件  ·  进货入库  ·  出库发货  ·  库存统计"), this);
    banner->setObjectName(u"imgBanner"_s);
    banner->setAlignment(Qt::AlignCenter);
    banner->setMinimumHeight(70);
    banner->setStyleSheet(u"#imgBanner { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #2f80d1, "
                          u"stop:1 #65b2f0); color: white; font-size: 20px; font-weight: bold; }"_s);

    UIPage = new QTabWidget(this);
    UIPage->setObjectName(u"UIPage"_s);
    UIPage->setStyleSheet(u"QTabBar::tab { height: 25px; width: 145px; border: 1px solid #b9c9da; "
                          u"border-bottom: none; border-top-left-radius: 6px; border-top-right-radius: 6px; "
                          u"background: #e8eef5; margin-right: 2px; } "
                          u"QTabBar::tab:selected { background: white; font-weight: bold; }"_s);

    // "runs" is the name of the menu command; an empty string marks a button that opens a pop-up
    // menu and is connected by hand further down.
    struct Btn { const char *name; const char *caption; const char *runs; };
    // Adds one tab and lays its buttons out four to a row. The grid is returned, and the page
    // through "out", so that the caller can add more widgets to the tab.
    auto makeTab = [this](const char *name, const QString &title, std::initializer_list<Btn> buttons, bool redHover,
                          QWidget **out = nullptr) {
        auto *page = new QWidget;
        page->setObjectName(QLatin1StringView(name));
        auto *grid = new QGridLayout(page);
        int i = 0;
        for (const Btn &b : buttons) {
            auto *btn = new QPushButton(QString::fromUtf8(b.caption), page);
            btn->setObjectName(QLatin1StringView(b.name));
            btn->setMinimumSize(150, 60);
            btn->setMaximumWidth(240);
            btn->setFlat(true);
            // The command is kept on the button itself; the loop over all the buttons below reads
            // it back to make the connection.
            btn->setProperty("vnRuns", QLatin1StringView(b.runs));
            // A button without a command is decorated by its own object name instead, as btnType
            // and btnReport are.
            DecorateButton(btn, *b.runs ? QString::fromLatin1(b.runs) : QString::fromLatin1(b.name));
            btn->setIconSize(QSize(32, 32));
            const QString tile = u"QPushButton { color: black; font-size: 15px; border: 1px solid #c8d7e8; "
                                 u"border-radius: 6px; background: #f4f8fc; padding: 6px; }"_s;
            btn->setStyleSheet(redHover ? tile + u" QPushButton:hover { color: red; }"_s : tile);
            // Row i / 4, column i % 4: the sixth button (i = 5) lands in row 1, column 1.
            grid->addWidget(btn, i / 4, i % 4);
            ++i;
        }
        // The row after the last button takes the spare height, so the buttons stay together at
        // the top. This also raises rowCount() by one, which the report list relies on for its
        // span.
        grid->setRowStretch(grid->rowCount(), 1);
        UIPage->addTab(page, title);
        if (out)
            *out = page;
        return grid;
    };

    makeTab("TabSheet1", u"快速入门"_s,
            {{"SpeedButton2", "1.录商品资料", "mmSpInfo"}, {"SpeedButton3", "2.录往来单位资料", "mmCustom"},
             {"SpeedButton4", "3.录职员资料", "mmEmp"}, {"SpeedButton5", "4.仓库设置", "mmCkInfo"},
             {"SpeedButton6", "1.录入库单", "mmCKJH"}, {"SpeedButton7", "2.录出库单", "mmSXCH"},
             {"SpeedButton8", "查库存数据", "mmViewStock"}, {"SpeedButton9", "应收款查询", "mmYs"},
             {"SpeedButton10", "应付款查询", "mmYf"}, {"SpeedButton11", "查出库明细", "mmSXCHDetail"},
             {"SpeedButton12", "查入库明细", "mmCKJHDetail"}, {"SpeedButton15", "查利润", "mmSpLR"}},
            false);
    // widget(0) is the quick-start tab only because it was the first one made; a tab put before it
    // would receive this link.
    auto *tutorial = new QLabel(u"<a href=\"#\">点这里看详细操作教程</a>"_s, UIPage->widget(0));
    tutorial->setObjectName(u"Label5"_s);
    // The twelve buttons fill rows 0 to 2 and row 3 is the stretch row, so row 4 puts the link at
    // the bottom of the tab, across all four button columns.
    static_cast<QGridLayout *>(UIPage->widget(0)->layout())->addWidget(tutorial, 4, 0, 1, 4);
    connect(tutorial, &QLabel::linkActivated, this, [] {
        if (TfrmMain *m = TfrmMain::instance())
            if (QAction *a = m->menuAction(u"mmHelp"_s))
                a->trigger();
    });
    makeTab("tbBase", u"基础信息"_s,
            {{"btnSp", "商品管理", "mmSpInfo"}, {"btnCustom", "往来单位资料", "mmCustom"},
             {"btnEmp", "职员资料", "mmEmp"}, {"btnCKInfo", "仓库设置", "mmCkInfo"}, {"btnType", "类型设置", ""}},
            true);
    QWidget *xsPage = nullptr;
    QGridLayout *xs = makeTab("tbXS", u"出入库管理"_s,
                              {{"SpeedButton1", "入库单管理", "mmCKJH"}, {"btnShd", "出库单管理", "mmSXCH"},
                               {"btnStock", "查看库存", "mmViewStock"}, {"btnReport", "查询统计", ""},
                               {"SpeedButton13", "出库明细", "mmSXCHDetail"}, {"SpeedButton14", "入库明细", "mmCKJHDetail"}},
                              true, &xsPage);
    makeTab("btnSys", u"系统管理"_s,
            {{"btnSet", "系统设置", "mmSysSet"}, {"btnOper", "操作员", "mmOperMan"}, {"btnPwd", "修改密码", "mmModPas"},
             {"btnBackup", "备份数据", "mmBackup"}, {"btnRe", "恢复数据", "mmRest"}, {"btnClean", "清除数据", "mmClean"}},
            true);

    tvSXCH = new QListWidget(xsPage);
    tvSXCH->setObjectName(u"tvSXCH"_s);
    tvSXCH->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvSXCH->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvSXCH->setStyleSheet(u"QListWidget::item { height: 25px; }"_s);
    tvSXCH->setMinimumWidth(200);
    // The order of these captions is a contract with tvSXCHClick(), which gets only the row number
    // and looks the command up by it. Insert, remove or move a caption only together with its
    // entry there.
    for (const char *e : {"入库单明细报表", "出库单明细报表", "入库单统计报表", "出库单统计报表", "商品利润明细报表",
                          "整张出库单利润表", "每日商品出库统计", "每月商品出库统计", "年终商品出库统计",
                          "按往来单位统计出库报表", "按经手人统计出库报表", "应收款项统计报表", "应付款项统计报表",
                          "库存出入明细报表", "库存进出汇总报表", "往来单位出入明细表"})
        tvSXCH->addItem(QString::fromUtf8(e));
    // Column 4 is the first one to the right of the buttons. Six buttons use two rows and the
    // stretch row makes three, so the list spans the full height of the tab.
    xs->addWidget(tvSXCH, 0, 4, xs->rowCount(), 1);
    connect(tvSXCH, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { tvSXCHClick(tvSXCH->row(item)); });

    struct MenuItem { const char *caption; const char *runs; };
    // Fills a menu from a table; an entry with a null caption becomes a separator.
    auto fill = [this](QMenu *menu, std::initializer_list<MenuItem> items) {
        for (const MenuItem &m : items) {
            if (!m.caption) {
                menu->addSeparator();
                continue;
            }
            // The name is copied into a QString that the lambda holds by value, since the action
            // is triggered long after the table entry is gone.
            const QString runs = QLatin1StringView(m.runs);
            menu->addAction(QString::fromUtf8(m.caption), this, [this, runs] { run(runs); });
        }
    };
    mmType = new QMenu(this);
    mmType->setObjectName(u"mmType"_s);
    fill(mmType, {{"商品颜色设置", "mmColor"}, {"品牌名称设置", "mmPinPai"}, {"计量单位设置", "mmDW"},
                  {"规格型号设置", "mmSpKG"}, {"结算方式设置", "mmMoneyType"}, {"出库类型设置", "mmOutType"},
                  {"入库类型设置", "mmInType"}});
    mmReport = new QMenu(this);
    mmReport->setObjectName(u"mmReport"_s);
    // The last null entry draws the separator above the submenu that is added next.
    fill(mmReport, {{"商品出入库明细表", "mmJXCDetail"}, {"往来单位出入明细表", "mmInOutDetailByUnit"},
                    {"商品进出存汇总表", "mmJXCSUM"}, {nullptr, nullptr}, {"商品利润明细", "mmSpLR"},
                    {"整张出库单利润", "mmBillLR"}, {nullptr, nullptr}});
    QMenu *related = mmReport->addMenu(u"相关统计报表"_s);
    fill(related, {{"入库单据明细表", "mmCKJHDetail"}, {"出库单据明细表", "mmSXCHDetail"}, {"应付款项统计", "mmYf"},
                   {"应收款项统计", "mmYs"}, {"入库单据统计", "mmCKCount"}, {"出库单据统计", "mmXSCount"},
                   {"每日商品出库统计", "mmDaySaleReport"}, {"每月商品出库统计", "mmMonthSaleReport"},
                   {"年终商品出库统计", "mmYearSaleReport"}, {"按往来单位统计出库", "mmkhsum"},
                   {"按经手人统计出库", "mmEmpSum"}});
    SalePop = new QMenu(this);
    SalePop->setObjectName(u"SalePop"_s);
    // Triggers the action without going through run(), so no rights text is passed along.
    // tvSXCHClick() has checked the matching report action before SalePop is shown.
    auto runDirect = [](const char *item) {
        if (TfrmMain *m = TfrmMain::instance())
            if (QAction *a = m->menuAction(QLatin1StringView(item)))
                a->trigger();
    };
    // Both entries read m_saleIndex when they are chosen, not when the menu is built. For row 7,
    // the monthly report, this one triggers N6 and the next one N10; row 8 gives N13 and N14.
    SalePop->addAction(u"按整单统计"_s, this, [this, runDirect] {
        runDirect(m_saleIndex == 6 ? "N2" : m_saleIndex == 7 ? "N6" : "N13");
    });
    SalePop->addAction(u"按商品统计"_s, this, [this, runDirect] {
        runDirect(m_saleIndex == 6 ? "N5" : m_saleIndex == 7 ? "N10" : "N14");
    });

    // Connects the buttons of all the tabs in one pass, so it has to stay after the last makeTab()
    // call. Buttons with an empty command are skipped here and get their menus right after the
    // loop.
    for (QPushButton *b : findChildren<QPushButton *>()) {
        const QString runs = b->property("vnRuns").toString();
        // Both buttons open the warehouse settings, one from the basic data tab and one from the
        // quick start, and both use the second wording of the rights message.
        const bool warehouse = b->objectName() == u"btnCKInfo"_s || b->objectName() == u"SpeedButton5"_s;
        if (!runs.isEmpty())
            connect(b, &QPushButton::clicked, this, [this, runs, warehouse] { run(runs, warehouse); });
    }
    connect(findChild<QPushButton *>(u"btnType"_s), &QPushButton::clicked, this, [this] { showPopup(mmType); });
    connect(findChild<QPushButton *>(u"btnReport"_s), &QPushButton::clicked, this, [this] { showPopup(mmReport); });

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(banner);
    lay->addWidget(UIPage, 1);

    // At a glance: today's and this month's stock-out, bills waiting for approval, stock rows
    // below their lower limit; a click opens where they come from.
    auto *glance = new QWidget(this);
    glance->setObjectName(u"pnlGlance"_s);
    glance->setStyleSheet(u"#pnlGlance { background: #f4f8fc; border-top: 1px solid #c8d7e8; } "
                          u"#pnlGlance QLabel { font-size: 14px; padding: 6px 12px; }"_s);
    auto *row = new QHBoxLayout(glance);
    row->setContentsMargins(6, 2, 6, 2);
    // Makes one figure label whose link runs the given command. The text is set later by
    // showGlance(), so a label is blank until the first reading is shown.
    auto figure = [this, glance, row](const char *name, const char *runs) {
        auto *l = new QLabel(glance);
        l->setObjectName(QLatin1StringView(name));
        l->setTextFormat(Qt::RichText);
        l->setTextInteractionFlags(Qt::TextBrowserInteraction);
        const QString command = QLatin1StringView(runs);
        connect(l, &QLabel::linkActivated, this, [this, command] { run(command); });
        row->addWidget(l);
        return l;
    };
    lbTodayOut = figure("lbTodayOut", "N2");
    lbMonthOut = figure("lbMonthOut", "N6");
    lbUnapproved = figure("lbUnapproved", "mmSXCH");
    // The pages the figures open show what the figures count.
    for (auto [label, command] : {std::pair{lbTodayOut, "glanceTodayOut"}, std::pair{lbMonthOut, "glanceMonthOut"},
                                  std::pair{lbUnapproved, "glanceUnapproved"}})
        connect(label, &QLabel::linkActivated, this, [command] { Commands::Run(QLatin1StringView(command)); });
    lbBelowLower = figure("lbBelowLower", "mmViewStock");
    row->addStretch();
    lay->addWidget(glance);

    // The third tab is the fallback. With four tabs a setting of 0 to 3 selects its tab, while 4,
    // 5 or a value out of range leaves the fallback in place.
    UIPage->setCurrentIndex(2);
    const int ui = G().iDefaultUI;
    if (ui >= 0 && ui <= 5 && ui < UIPage->count())
        UIPage->setCurrentIndex(ui);
}

// The common way from this page to a menu command. Without a main window it does nothing.
void TfrmUI::run(const QString &menuItem, bool warehouseWording)
{
    if (TfrmMain *m = TfrmMain::instance())
        m->runMenuCommand(menuItem, QString::fromUtf16(warehouseWording ? kDeniedWarehouse : kDenied));
}

// popup() returns at once, without waiting for a choice; this is why the chosen sales report is
// kept in m_saleIndex and not in a local variable.
void TfrmUI::showPopup(QMenu *menu) { menu->popup(QCursor::pos()); }

// Starts a new reading whenever the page is shown, so the figures are renewed on coming back to
// it.
void TfrmUI::showEvent(QShowEvent *e)
{
    TfrmBase::showEvent(e);
    refreshGlance();
}

// A valid m_glance means that a reading is under way. get() makes the future invalid again, which
// allows the next reading; calls made in between are dropped, so there is one reading at a time.
void TfrmUI::refreshGlance()
{
    // Read on a connection of its own: the page never waits for the figures.
    if (m_glance.valid())
        return;
    m_glance = Glance::ReadInBackground(QDate::currentDate());
    // The timer is made on the first call and then reused; a new one for each reading would leave
    // several timers polling the same future.
    if (!m_glanceTimer) {
        m_glanceTimer = new QTimer(this);
        m_glanceTimer->setInterval(50);
        // Polling with a zero wait keeps the window responsive, and showGlance() runs in the
        // thread of the page, where widgets may be touched.
        connect(m_glanceTimer, &QTimer::timeout, this, [this] {
            if (!m_glance.valid()) {
                m_glanceTimer->stop();
                return;
            }
            if (m_glance.wait_for(std::chrono::seconds(0)) == std::future_status::timeout)
                return;
            // Stopped before get(), which consumes the future: a further tick would have nothing
            // left to read.
            m_glanceTimer->stop();
            showGlance(m_glance.get());
        });
    }
    // A deferred future does no work until get() is called, so there is nothing to poll for: it is
    // run here and shown at once, and the timer stays stopped.
    if (m_glance.wait_for(std::chrono::seconds(0)) == std::future_status::deferred) {
        showGlance(m_glance.get());
        return;
    }
    m_glanceTimer->start();
}

// Each figure is optional by itself, so one that could not be read shows the dash while the others
// keep their values. The test is for presence, not for zero: a count of 0 appears as "0 张".
void TfrmUI::showGlance(const Glance::Figures &f)
{
    const QString dash = u"—"_s;
    // Only the value is the link, the caption stays plain text. The href is a mere placeholder
    // that makes the label emit linkActivated; the connections made in the constructor decide what
    // opens.
    auto link = [](const QString &caption, const QString &value) {
        return caption + u"<a href=\"#\" style=\"text-decoration:none\">"_s + value.toHtmlEscaped() + u"</a>"_s;
    };
    auto money = [&](const std::optional<Money> &m) { return m ? FormatFloat(G().MoneySet, *m) : dash; };
    lbTodayOut->setText(link(u"今日出库金额："_s, money(f.todayOut)));
    lbMonthOut->setText(link(u"本月出库金额："_s, money(f.monthOut)));
    lbUnapproved->setText(link(u"未审核单据："_s, f.unapproved ? u"%1 张"_s.arg(*f.unapproved) : dash));
    lbBelowLower->setText(link(u"低于库存下限："_s, f.belowLower ? u"%1 条"_s.arg(*f.belowLower) : dash));
}

// Turns a row of the report list into a command. Rows 6 to 8, the daily, monthly and yearly sales
// reports, first ask through SalePop whether to count by bill or by goods.
void TfrmUI::tvSXCHClick(int index)
{
    // Indexed by the row in tvSXCH: row 4 runs mmSpLR, row 11 runs mmYs. The three null entries
    // hold the places of rows 6 to 8, which return before the table is read.
    static const char *const runs[] = {"mmCKJHDetail", "mmSXCHDetail", "mmCKCount", "mmXSCount", "mmSpLR",
                                       "mmBillLR", nullptr, nullptr, nullptr, "mmkhsum", "mmEmpSum", "mmYs",
                                       "mmYf", "mmJXCDetail", "mmJXCSUM", "mmInOutDetailByUnit"};
    if (index < 0 || index > 15)
        return;
    if (index >= 6 && index <= 8) {
        const char *item = index == 6 ? "mmDaySaleReport" : index == 7 ? "mmMonthSaleReport" : "mmYearSaleReport";
        TfrmMain *m = TfrmMain::instance();
        QAction *a = m ? m->menuAction(QLatin1StringView(item)) : nullptr;
        // The rights are checked before the menu appears, because its entries trigger their
        // actions directly.
        if (a && a->isEnabled()) {
            // Must be set before the menu is shown, as its entries choose their action by this
            // value.
            m_saleIndex = index;
            showPopup(SalePop);
        } else {
            run(QLatin1StringView(item));   // shows the rights message
        }
        return;
    }
    run(QLatin1StringView(runs[index]));
}

void TfrmUI::closeEvent(QCloseEvent *e)
{
    // An ignored close event makes QWidget::close() return false and leaves the page open.
    e->ignore();   // the home page stays
}

bool TfrmUI::eventFilter(QObject *obj, QEvent *e) { return TfrmBase::eventFilter(obj, e); }
