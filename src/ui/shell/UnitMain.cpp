/*
 * Runs the main window, a menu bar over a row of tabs with one page widget per tab, and the exit,
 * about and start-tip dialogs. A menu item's object name is its command: triggering it calls
 * onCommand(), which handles the shell's own commands and hands the rest to Commands::Run. Each
 * tab keeps the pointer to its page, and the page's destruction removes the tab. Closing goes
 * through closeEvent(), which asks first unless closeWithoutAsking() has set its flag. A restart
 * also closes the database and releases the single-instance lock before the next copy starts.
 */
#include "ui/shell/UnitMain.h"
#include "ui/widgets/Icons.h"
#include "ui/widgets/Named.h"

#include "core/system/SingleInstance.h"
#include "ui/shell/StartUp.h"
#include "ui/shell/UnitLogin.h"
#include "ui/shell/UnitUI.h"
#include "core/base/Common.h"
#include "core/base/Prompter.h"
#include "core/base/IniFile.h"
#include "core/store/AppState.h"
#include "core/store/SysSettings.h"
#include "core/store/UnitDm.h"
#include "core/system/Commands.h"
#include "ui/shell/Unit_SysSet.h"
#include "ui/widgets/Guard.h"
#include "ui/widgets/TransferProgress.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QMenuBar>
#include <QShortcut>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
// The window that instance() returns: set by the constructor, cleared by the destructor, null when
// there is none.
TfrmMain *g_main = nullptr;

// Sets the name, caption and hand cursor. The flat look is left to the callers, which add
// setFlat() for the X buttons.
QPushButton *flatButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = NamedButton(parent, name, caption);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}
} // namespace

// ---------------------------------------------------------------- exit dialog

TfrmClose::TfrmClose(QWidget *parent)
    : TfrmBase(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(u"frmClose"_s);
    setWindowTitle(u"退出系统"_s);
    setAutoFillBackground(true);
    // A frameless window has no border of its own, so the style draws one. The selector by object
    // name keeps the border off the child widgets.
    setStyleSheet(u"#frmClose { background: white; border: 1px solid rgb(131,131,131); }"_s);
    auto *close = flatButton(this, "btnX", u"X"_s);
    close->setFlat(true);
    close->setFixedWidth(32);
    auto *exitBtn = flatButton(this, "btnExit", u"直接退出"_s);
    auto *backupBtn = flatButton(this, "btnBackup", u"备份退出"_s);
    for (QPushButton *b : {exitBtn, backupBtn})
        b->setMinimumSize(120, 40);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(u"确定要退出Varnok出入库管理软件吗？"_s, this));
    top->addStretch();
    top->addWidget(close);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(exitBtn);
    row->addWidget(backupBtn);
    row->addStretch();
    lbBackup = new QLabel(this);
    lbBackup->setObjectName(u"lbBackup"_s);
    pbBackup = new QProgressBar(this);
    pbBackup->setObjectName(u"pbBackup"_s);
    pbBackup->setTextVisible(false);
    pbBackup->setFixedHeight(14);
    // The progress row stays hidden until a backup is chosen. The fixed window size already leaves
    // room for it.
    lbBackup->hide();
    pbBackup->hide();
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addStretch();
    lay->addLayout(row);
    lay->addStretch();
    lay->addWidget(lbBackup);
    lay->addWidget(pbBackup);
    setFixedSize(400, 170);
    // closeEvent() of the main window reads FisClose and not the dialog's result, so each button
    // sets it before closing.
    connect(close, &QPushButton::clicked, this, [this] {
        FisClose = false;
        reject();
    });
    connect(exitBtn, &QPushButton::clicked, this, [this] {
        FisClose = true;
        accept();
    });
    connect(backupBtn, &QPushButton::clicked, this, [this, close, exitBtn, backupBtn] {
        // Both flags are set before the backup starts: from then on reject() refuses, and the exit
        // is decided.
        FisClose = true;
        backupChosen = true;
        // The backup runs while the dialog shows its progress; nothing else may be chosen then.
        for (QPushButton *b : {close, exitBtn, backupBtn})
            b->setEnabled(false);
        TransferProgress::attach(pbBackup, lbBackup);
        // Starts as true so that the notice below appears only when Run returns false, meaning
        // that nothing handled the command. If Run ends without returning a value, the notice
        // stays away. The dialog accepts in either case.
        bool ran = true;
        Guarded([&ran] { ran = Commands::Run(u"backupOnExit"_s); });
        // The bar and label belong to this dialog and die with it, so they are detached before it
        // closes.
        TransferProgress::attach(nullptr, nullptr);
        if (!ran)
            ShowInfo(u"本版本尚不能在退出时备份账套，本次退出没有进行备份。"_s, u"友情提示"_s);
        accept();
    });
}

// accept() does not pass through here, so the dialog can still close itself when the backup is
// done.
void TfrmClose::reject()
{
    // Esc while the backup runs must not cancel the exit half-way.
    if (!backupChosen)
        TfrmBase::reject();
}

// ---------------------------------------------------------------- about

TfrmAbout::TfrmAbout(QWidget *parent)
    : TfrmBase(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(u"frmAbout"_s);
    setAutoFillBackground(true);
    setStyleSheet(u"#frmAbout { background: white; border: 1px solid rgb(131,131,131); }"_s);
    auto *close = flatButton(this, "btnClose", u"X"_s);
    close->setFlat(true);
    close->setFixedWidth(32);
    auto *title = new QLabel(QString::fromUtf16(kAppTitle), this);
    QFont f = title->font();
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    title->setFont(f);
    auto *version = new QLabel(u"v"_s + FileVersionText(QCoreApplication::applicationFilePath()), this);
    version->setObjectName(u"lbVersion"_s);
    auto *link = new QLabel(this);
    link->setObjectName(u"lbUrl"_s);
    // Without an address the label stays empty. The address is escaped because it goes into HTML,
    // where a quote or an ampersand would break the link; the single arg() fills both %1 places.
    if (!G().WebUrl.isEmpty()) {
        link->setText(u"<a href=\"%1\">%1</a>"_s.arg(G().WebUrl.toHtmlEscaped()));
        link->setOpenExternalLinks(true);
    }
    auto *top = new QHBoxLayout;
    top->addStretch();
    top->addWidget(close);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top);
    lay->addWidget(title, 0, Qt::AlignHCenter);
    lay->addWidget(version, 0, Qt::AlignHCenter);
    lay->addWidget(link, 0, Qt::AlignHCenter);
    lay->addStretch();
    setFixedSize(420, 200);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

// ---------------------------------------------------------------- start tip

TfrmStartTip::TfrmStartTip(QWidget *parent)
    : TfrmBase(parent)
{
    setObjectName(u"frmStartTip"_s);
    setWindowTitle(u"提示"_s);
    auto *lay = new QVBoxLayout(this);
    // Each row is a heading and its explanation, held as UTF-8 bytes and therefore turned into
    // text with fromUtf8.
    const char *const steps[][2] = {
        {"第一步：设置好 基础资料", "录入商品资料、往来单位、职员和仓库，这些是开单的基础。"},
        {"第二步：录出入库单据", "进货录入库单，发货录出库单，审核后自动更新库存。"},
        {"第三步：自动生成统计表", "库存、出入明细、应收应付和利润等报表由单据自动生成。"},
        {"第四步：其它项设置", "在系统管理中设置操作员权限、小数位数并定期备份数据。"}};
    for (const auto &s : steps) {
        auto *head = new QLabel(QString::fromUtf8(s[0]), this);
        QFont f = head->font();
        f.setBold(true);
        head->setFont(f);
        lay->addWidget(head);
        lay->addWidget(new QLabel(QString::fromUtf8(s[1]), this));
    }
    auto *tutorial = new QPushButton(u"点击查看使用教程"_s, this);
    tutorial->setObjectName(u"pnlTutorial"_s);
    tutorial->setFlat(true);
    chkNoMore = new QCheckBox(u"以后不再提示这个窗口"_s, this);
    chkNoMore->setObjectName(u"chkNoMore"_s);
    lay->addWidget(tutorial);
    lay->addWidget(chkNoMore);
    resize(440, 320);
    // The tip only passes the request on; firstPaint() connects it to the help command.
    connect(tutorial, &QPushButton::clicked, this, &TfrmStartTip::tutorialRequested);
}

// Accepting, cancelling and closing the dialog all end in done(), so the tick is saved whichever
// way the tip is left. Without the tick nothing is written.
void TfrmStartTip::done(int r)
{
    if (chkNoMore->isChecked()) {
        IniFile ini(SysSettings::iniPath(G().AppPath));
        ini.writeString(u"SysSet"_s, u"HelpTip"_s, u"0"_s);
    }
    TfrmBase::done(r);
}

// ---------------------------------------------------------------- main window

TfrmMain *TfrmMain::instance() { return g_main; }

// Called at construction and again after the settings dialog. For a company named ABC the title
// ends in " - 【ABC】".
void TfrmMain::showCompanyInTitle()
{
    setWindowTitle(QString::fromUtf16(kAppTitle) + u' ' + FileVersionShort(QCoreApplication::applicationFilePath())
                   + u" - 【"_s + G().CompanyName + u"】"_s);
}

TfrmMain::TfrmMain(SingleInstance *instance, QWidget *parent)
    : QMainWindow(parent), m_instance(instance)
{
    // Both are set before the menus are built, so code called from this constructor already finds
    // the window.
    g_main = this;
    PageHost::setCurrent(this);
    setObjectName(u"frmMain"_s);
    showCompanyInTitle();

    auto *central = new QWidget(this);
    MainPage = new QTabBar(central);
    MainPage->setObjectName(u"MainPage"_s);
    MainPage->setDocumentMode(true);
    MainPage->setExpanding(false);
    // The filter sees double clicks on the tabs, which close the active page.
    MainPage->installEventFilter(this);
    m_stack = new QStackedWidget(central);
    auto *lay = new QVBoxLayout(central);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(MainPage);
    lay->addWidget(m_stack, 1);
    setCentralWidget(central);
    // Hidden at first; activatePage() shows the tabs once a page other than the home page is in
    // front.
    MainPage->hide();
    connect(MainPage, &QTabBar::currentChanged, this, [this](int i) {
        // Switching tabs brings that tab's window forward.
        if (i < 0)
            return;
        // The pointer can be null here: the first tab added to an empty bar becomes current inside
        // addTab(), before addPage() has stored the page in it.
        if (auto *w = MainPage->tabData(i).value<QWidget *>()) {
            m_stack->setCurrentWidget(w);
            w->setFocus();
        }
    });

    buildMenus();
    buildStatusBar();
    // Needs the finished menu bar, so it comes after buildMenus().
    if (Tdm *dm = Tdm::instance())
        dm->MenuPop(menuBar());
}

TfrmMain::~TfrmMain()
{
    // The pages go first, while this window can still hear about them.
    m_closing = true;
    // Deleting the stack destroys the pages, and each one's destroyed signal calls
    // CloseMPISheet(). With m_closing set that returns at once and leaves the tabs alone.
    delete m_stack;
    m_stack = nullptr;
    // Cleared only if they still point here, so a newer window that has registered itself is left
    // in place.
    if (g_main == this)
        g_main = nullptr;
    if (PageHost::current() == this)
        PageHost::setCurrent(nullptr);
}

QWidget *TfrmMain::pageParent() const { return m_stack; }

void TfrmMain::buildMenus()
{
    struct Item { const char *name; const char *caption; };
    // Adds the items in order. An entry with a null name is a separator. The name becomes the
    // action's object name, which menuAction() searches for and which is captured as the command
    // to run.
    auto add = [this](QMenu *menu, std::initializer_list<Item> items) {
        for (const Item &it : items) {
            if (!it.name) {
                menu->addSeparator();
                continue;
            }
            QAction *a = menu->addAction(QString::fromUtf8(it.caption));
            a->setObjectName(QLatin1StringView(it.name));
            const QString name = a->objectName();
            connect(a, &QAction::triggered, this, [this, name] { onCommand(name); });
        }
    };
    QMenuBar *bar = menuBar();
    bar->setObjectName(u"MainMenu"_s);
    // Every menu and item has its letter (Alt + letter on the bar, the letter inside a menu),
    // shown as "(&X)" the way the buttons show theirs. The bar's letters are none of those the
    // pages' own buttons use (查询(&S) …): a letter taken twice in one window does neither.
    QMenu *sys = bar->addMenu(u"系统管理(&X)"_s);
    add(sys, {{"mmSysSet", "系统参数设置(&P)"}, {"mmOperMan", "操作员管理(&O)"}, {"mmModWenTi", "修改密码提示问题(&Q)"},
              {"mmModPas", "修改我的登陆密码(&W)"}, {nullptr, nullptr}, {"mmBackup", "备份当前账套(&B)"},
              {"mmRest", "恢复旧的账套(&R)"}, {nullptr, nullptr}, {"mmSQL", "SQL脚本维护工具(&S)"},
              {"mmClean", "清除系统数据(&C)"}, {"mmClose", "关闭所有页面(&A)"}, {nullptr, nullptr}, {"N9", "重启软件(&T)"},
              {"mmLock", "锁定系统(&L)"}, {"mmOut", "退出系统(&X)"}});
    QMenu *base = bar->addMenu(u"基础资料(&B)"_s);
    add(base, {{"mmSpInfo", "商品资料管理(&P)"}, {"mmCustom", "客户资料管理(&C)"}, {"mmEmp", "员工资料管理(&E)"},
               {"mmCkInfo", "仓库设置管理(&W)"}, {nullptr, nullptr}, {"mmColor", "商品颜色管理(&O)"},
               {"mmPinPai", "商品品牌管理(&B)"}, {"mmSpKG", "规格型号管理(&G)"}, {"mmDW", "计量单位管理(&U)"},
               {"mmMoneyType", "结算方式管理(&M)"}, {nullptr, nullptr}, {"mmOutType", "出库类型管理(&T)"},
               {"mmInType", "入库类型管理(&I)"}});
    QMenu *bills = bar->addMenu(u"出入库管理(&I)"_s);
    add(bills, {{"mmCKJH", "入库单据管理(&I)"}, {"mmSXCH", "出库单据管理(&O)"}, {nullptr, nullptr},
                {"mmViewStock", "查看商品库存(&S)"}, {"mmJXCSUM", "进出存汇总表(&H)"}, {"mmJXCDetail", "库存出入明细表(&D)"},
                {"mmInOutDetailByUnit", "往来单位出入明细(&U)"}});
    QMenu *rep = bar->addMenu(u"对账分析(&R)"_s);
    add(rep, {{"mmCKJHDetail", "入库单明细表(&I)"}, {"mmCKCount", "入库单据统计(&J)"}, {"mmSXCHDetail", "出库单明细表(&O)"},
              {"mmXSCount", "出库单据统计(&K)"}, {nullptr, nullptr}, {"mmYs", "应收款项统计(&R)"}, {"mmYf", "应付款项统计(&P)"},
              {nullptr, nullptr}, {"mmSpLR", "出库商品利润明细(&L)"}, {"mmBillLR", "整张出库单利润统计(&Z)"},
              {nullptr, nullptr}});
    // The submenu's own entry in the parent gets the plain name and the menu object gets the name
    // with "Menu" added. So menuAction("mmDaySaleReport") finds the entry, while the menu itself
    // is "mmDaySaleReportMenu".
    auto sub = [&](QMenu *parent, const char *name, const char *caption, std::initializer_list<Item> items) {
        QMenu *m = parent->addMenu(QString::fromUtf8(caption));
        m->setObjectName(QLatin1StringView(name) + u"Menu"_s);
        m->menuAction()->setObjectName(QLatin1StringView(name));
        add(m, items);
    };
    sub(rep, "mmDaySaleReport", "每日商品出库统计(&D)", {{"N2", "按整单统计(&B)"}, {"N5", "按商品统计(&S)"}});
    sub(rep, "mmMonthSaleReport", "每月商品出库统计(&M)", {{"N6", "按整单统计(&B)"}, {"N10", "按商品统计(&S)"}});
    sub(rep, "mmYearSaleReport", "年终商品出库统计(&Y)", {{"N13", "按整单统计(&B)"}, {"N14", "按商品统计(&S)"}});
    rep->addSeparator();
    add(rep, {{"mmkhsum", "按往来单位统计出库(&U)"}, {"mmEmpSum", "按经手人统计出库(&E)"}});
    QMenu *help = bar->addMenu(u"系统帮助(&H)"_s);
    add(help, {{"mmHelp", "操作说明(&H)"}, {nullptr, nullptr}});
    sub(help, "N11", "联系我们(&C)", {{"mmUrl", "访问官方网站(&W)"}, {"QQQQ1", "在线QQ咨询(本机需装QQ软件)(&Q)"}});
    help->addSeparator();
    add(help, {{"mmAbout", "关于...(&A)"}});
    DecorateMenuBar(bar);
    // F10 opens the bar at its first menu, as desktops do.
    auto *f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
    f10->setObjectName(u"scMenuBar"_s);
    // setFocus comes first so that the arrow keys and letters work on the bar from the first menu
    // on.
    connect(f10, &QShortcut::activated, bar, [bar] {
        bar->setFocus(Qt::MenuBarFocusReason);
        if (!bar->actions().isEmpty())
            bar->setActiveAction(bar->actions().first());
    });
}

void TfrmMain::buildStatusBar()
{
    QStatusBar *sb = statusBar();
    sb->setObjectName(u"sbMain"_s);
    // Fixed widths in pixels, 1190 in all. The texts beside them are read once, when the window is
    // built.
    const int widths[6] = {200, 220, 220, 220, 230, 100};
    const AppState &g = G();
    const QString texts[6] = {u"当前帐套："_s + g.DBName,
                              u"操作员：["_s + g.UserCode + u"]"_s + g.UserName,
                              g.Support1,
                              g.Support2,
                              u"程序版本："_s + FileVersionText(QCoreApplication::applicationFilePath()),
                              g.DBType == 326 ? u"单机版"_s : u"网络版"_s};
    for (int i = 0; i < 6; ++i) {
        m_panels[i] = new QLabel(texts[i], sb);
        m_panels[i]->setObjectName(u"sbPanel%1"_s.arg(i));
        m_panels[i]->setFixedWidth(widths[i]);
        sb->addWidget(m_panels[i]);
    }
    // The support panels are links only when the distributor filled them in.
    for (int i : {2, 3}) {
        // Panel 2 opens Support1Url and panel 3 Support2Url. The address is kept on the label as
        // the property "vnUrl", by which eventFilter() recognises a clickable panel.
        const QString url = i == 2 ? g.Support1Url : g.Support2Url;
        if (!texts[i].isEmpty() && !url.isEmpty()) {
            m_panels[i]->setCursor(Qt::PointingHandCursor);
            m_panels[i]->installEventFilter(this);
            m_panels[i]->setProperty("vnUrl", url);
        }
    }
}

// Serves two kinds of widget: the tab bar, known by its pointer, and the support panels, known by
// their "vnUrl" property. Returning true ends the handling of the event there.
bool TfrmMain::eventFilter(QObject *obj, QEvent *e)
{
    if (obj == MainPage && e->type() == QEvent::MouseButtonDblClick) {
        // A double click on the tabs closes the active page (the home page refuses).
        if (QWidget *w = activePage())
            w->close();
        return true;
    }
    if (e->type() == QEvent::MouseButtonRelease && obj->property("vnUrl").isValid()) {
        QDesktopServices::openUrl(QUrl(obj->property("vnUrl").toString()));
        return true;
    }
    return QMainWindow::eventFilter(obj, e);
}

// Searches the bar and everything under it, submenus included. Returns null for an unknown name.
QAction *TfrmMain::menuAction(const QString &name) const
{
    return menuBar()->findChild<QAction *>(name);
}

// Turns a window into a page: the flags make it an embedded child, and closing it also deletes it,
// which is what takes its tab away. The page is added but not brought forward; that is
// activatePage()'s part.
void TfrmMain::addPage(QWidget *w)
{
    w->setWindowFlags(Qt::Widget);
    w->setAttribute(Qt::WA_DeleteOnClose);
    m_stack->addWidget(w);
    const int i = MainPage->addTab(w->windowTitle().trimmed());
    MainPage->setTabData(i, QVariant::fromValue(w));
    // When this signal comes the page's own class is already destroyed, so w serves merely as an
    // address to compare with the tabs.
    connect(w, &QObject::destroyed, this, [this, w] { CloseMPISheet(w); });
}

// Brings a page forward and selects its tab. The page is also set in the stack directly, because
// selecting a tab that is already current sends no signal.
void TfrmMain::activatePage(QWidget *w)
{
    for (int i = 0; i < MainPage->count(); ++i)
        if (MainPage->tabData(i).value<QWidget *>() == w) {
            MainPage->setCurrentIndex(i);
            break;
        }
    m_stack->setCurrentWidget(w);
    w->show();
    // The tabs are hidden while the home page is in front. It is recognised by its tab text, so
    // its window title must stay exactly "软件首页".
    MainPage->setVisible(MainPage->tabText(MainPage->currentIndex()) != u"软件首页"_s);
}

// Removes the tab of a destroyed page; iTag is compared and not used as an object. The tab to its
// left then comes forward: with tabs 0, 1 and 2, removing 2 selects 1. When tab 0 goes, the tab
// bar itself picks the next one.
void TfrmMain::CloseMPISheet(QWidget *iTag)
{
    if (m_closing)
        return;
    for (int i = MainPage->count() - 1; i >= 0; --i) {
        if (MainPage->tabData(i).value<QWidget *>() != iTag)
            continue;
        MainPage->removeTab(i);
        if (i > 0) {
            MainPage->setCurrentIndex(i - 1);
            if (auto *prev = MainPage->tabData(i - 1).value<QWidget *>()) {
                m_stack->setCurrentWidget(prev);
                prev->setFocus();
            }
        }
        break;
    }
    // With one page left the tabs are needed only if it is not the home page.
    if (MainPage->count() == 1)
        MainPage->setVisible(MainPage->tabText(0) != u"软件首页"_s);
}

// The pages in tab order, as a list of its own that later changes to the tabs do not touch.
QList<QWidget *> TfrmMain::pages() const
{
    QList<QWidget *> out;
    for (int i = 0; i < MainPage->count(); ++i)
        out << MainPage->tabData(i).value<QWidget *>();
    return out;
}

// Null when there are no tabs.
QWidget *TfrmMain::activePage() const
{
    const int i = MainPage->currentIndex();
    return i >= 0 ? MainPage->tabData(i).value<QWidget *>() : nullptr;
}

// Goes from the last page to the first over a copy of the list. A page may refuse to close, as the
// home page does. Qt deletes a closed page later, from the event loop, so its tab can still be
// there when this returns.
void TfrmMain::closeAllPages()
{
    const QList<QWidget *> all = pages();
    for (qsizetype i = all.size() - 1; i >= 0; --i)
        if (all[i])
            all[i]->close();
}

// Runs a menu command from elsewhere under the same rights as the menu: a disabled item means no
// permission. Qt ignores trigger() on a disabled action, so the refusal is told here. An unknown
// name does nothing.
void TfrmMain::runMenuCommand(const QString &name, const QString &deniedText)
{
    QAction *a = menuAction(name);
    if (!a)
        return;
    if (!a->isEnabled()) {
        ShowError(deniedText.isEmpty() ? u"没有该功能的操作权限，请在系统管理-操作员选项分配操作权限。"_s : deniedText,
                  u"错误提示"_s);
        return;
    }
    a->trigger();
}

// Takes every menu item by its object name. Commands that belong to the shell are handled here,
// and the last branch passes all others to Commands::Run.
void TfrmMain::onCommand(const QString &name)
{
    AppState &g = G();
    if (name == u"mmSysSet"_s) {
        // An exception while the settings window is built or runs ends in a short notice, and the
        // main window carries on.
        try {
            TfrmSysSet dlg(this);
            dlg.exec();
            showCompanyInTitle();   // a company name saved there shows at once
        } catch (const std::exception &) {
            ShowInfo(u"打开窗体失败。"_s, QString::fromUtf16(kAppTitle));
        }
    } else if (name == u"mmModWenTi"_s) {
        TfrmModWenTi dlg(this);
        dlg.exec();
    } else if (name == u"mmModPas"_s) {
        TfrmModPWD dlg(this);
        dlg.exec();
    } else if (name == u"mmLock"_s) {
        TfrmLockSys dlg(this);
        dlg.exec();
        // The lock screen has already asked and closed the database, so the program leaves the
        // event loop directly and does not go through close(), which would ask again.
        if (dlg.exitRequested()) {
            hide();
            QCoreApplication::exit(0);
        }
    } else if (name == u"mmClose"_s) {
        closeAllPages();
    } else if (name == u"N9"_s) {
        restart();
    } else if (name == u"mmOut"_s) {
        close();
    } else if (name == u"mmAbout"_s) {
        TfrmAbout dlg(this);
        dlg.exec();
    } else if (name == u"mmHelp"_s) {
        if (!g.HelpUrl.isEmpty())
            QDesktopServices::openUrl(QUrl(g.HelpUrl));
    } else if (name == u"mmUrl"_s) {
        if (!g.WebUrl.isEmpty())
            QDesktopServices::openUrl(QUrl(g.WebUrl));
    } else if (name == u"QQQQ1"_s) {
        // The same address as the first support panel in the status bar.
        if (!g.Support1Url.isEmpty())
            QDesktopServices::openUrl(QUrl(g.Support1Url));
    } else {
        // Commands whose windows do not exist yet do nothing.
        Commands::Run(name);
    }
}

// A window can be shown more than once, for example after being hidden, but the start notices
// belong to the first time. The zero timer runs firstPaint() after the current event, when the
// window is already on screen.
void TfrmMain::showEvent(QShowEvent *e)
{
    QMainWindow::showEvent(e);
    if (!m_firstPaintDone) {
        m_firstPaintDone = true;
        QTimer::singleShot(0, this, &TfrmMain::firstPaint);
    }
}

void TfrmMain::firstPaint()
{
    // Lets the window draw itself before the stock check and the dialogs below hold things up.
    QCoreApplication::processEvents();
    AppState &g = G();
    if (g.iShowWarning == 1) {
        // Cleared before the check, so the warning comes at most once for each time the flag is
        // set.
        g.iShowWarning = 0;
        Tdm *dm = Tdm::instance();
        bool any = false;
        // A missing data module or a failing query counts as nothing to warn about, so it does not
        // disturb the start.
        try {
            any = dm && dm->IfShowStockWarning();
        } catch (const std::exception &) {
            any = false;
        }
        if (any)
            Commands::Run(QStringLiteral("frmShowStockWarning"));
    }
    if (g.HelpTip == 1) {
        // Clears the value in memory. What keeps the tip away at later starts is its tick box,
        // which writes to the settings file.
        g.HelpTip = 0;
        TfrmStartTip tip(this);
        connect(&tip, &TfrmStartTip::tutorialRequested, this, [this] { onCommand(u"mmHelp"_s); });
        tip.exec();
    }
}

// Used when the program is ended by a signal. The flag must be set before close(), because
// closeEvent() then accepts at once and shows no exit dialog.
void TfrmMain::closeWithoutAsking()
{
    m_closingWithoutAsking = true;
    closeAllPages();
    close();
}

// Asks through the exit dialog, and anything but a chosen exit keeps the window open. During a
// restart the answer does not hold it back. The pages are closed before the event is accepted, and
// quit() ends the loop that RunProgram waits in.
void TfrmMain::closeEvent(QCloseEvent *e)
{
    if (m_closingWithoutAsking) {
        e->accept();
        return;
    }
    TfrmClose dlg(this);
    dlg.exec();
    if (!dlg.FisClose && !m_restarting) {
        e->ignore();
        return;
    }
    closeAllPages();
    e->accept();
    QCoreApplication::quit();
}

// The order matters: the flag before close(), so that closeEvent() goes through, then the
// database, then the single-instance lock, and the new copy after that. A copy started while the
// lock is held would say that the program is already running and end.
void TfrmMain::restart()
{
    m_restarting = true;
    close();   // the exit dialog; cancelling it still ends this copy
    if (Tdm *dm = Tdm::instance())
        dm->DataModuleDestroy();
    // The next copy must not be turned away by our lock.
    if (m_instance)
        m_instance->release();
    // startNewCopy, when set, replaces the real launch. Otherwise the same executable is started
    // as a separate process, without arguments, and outlives this one.
    if (startNewCopy)
        startNewCopy();
    else
        QProcess::startDetached(QCoreApplication::applicationFilePath(), {});
    QCoreApplication::quit();
}
