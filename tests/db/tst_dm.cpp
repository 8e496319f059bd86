/*
 * Checks the Tdm data module and GridLayout: start-up and its failures, numbering of bills and
 * records, stock checks, lookups, captions, rights and the log. Tests arrange data through fixture
 * helpers or plain SQL and set the global settings in G() before calling the module, which reads
 * both. A ScriptedPrompter that exists during a call records the messages and progress texts that
 * would go to the user, so it is created before the call under test. FakeGrid and plain QObjects
 * take the place of grids, menus and windows, so no widgets are needed.
 */
#include "Fixture.h"
#include "ui/widgets/GridLayout.h"
#include "ScriptedPrompter.h"
#include "core/base/IniFile.h"
#include "core/sql/SqlError.h"
#include "core/store/AppState.h"
#include "core/store/UnitDm.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// A grid as the data module sees it, without widgets.
class FakeGrid : public GridColumns
{
public:
    // The defaults are what tests compare against: a width still at 64 was not touched by the code
    // under test.
    struct Col { QString field, title; int width = 64; bool visible = true; FooterKind footer = FooterKind::None; };
    QList<Col> cols;
    // Tests clear this to act as a grid whose data set is closed, a case that GridLayout handles
    // separately.
    bool open = true;
    bool footerShown = false;

    explicit FakeGrid(const QStringList &fields)
    {
        // The title starts out equal to the field name, so a caption that was applied is easy to
        // tell from one that was not.
        for (const QString &f : fields)
            cols.append({f, f});
    }
    QStringList order() const
    {
        QStringList o;
        for (const Col &c : cols)
            o << c.field;
        return o;
    }
    bool dataOpen() const override { return open; }
    int columnCount() const override { return int(cols.size()); }
    QString columnField(int c) const override { return cols[c].field; }
    QString columnTitle(int c) const override { return cols[c].title; }
    void setColumnTitle(int c, const QString &t) override { cols[c].title = t; }
    int columnWidth(int c) const override { return cols[c].width; }
    void setColumnWidth(int c, int w) override { cols[c].width = w; }
    bool columnVisible(int c) const override { return cols[c].visible; }
    void setColumnVisible(int c, bool v) override { cols[c].visible = v; }
    // Takes the column out and puts it in at the new index, shifting those in between; it does not
    // swap the two.
    void moveColumn(int from, int to) override { cols.move(from, to); }
    void setFooterKind(int c, FooterKind k) override { cols[c].footer = k; }
    void setFooterVisible(bool v) override { footerShown = v; }
};

} // namespace

// Each test starts with the fixture connected, with m_set as the open account set and m_dm as its
// data module. Tests about start-up disconnect first.
class TestDm : public QObject, public TestFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QVERIFY(setUp()); }
    void cleanup() { tearDown(); }

    // Repeats the connection without a settings file and checks the progress shown, the file
    // written and the values loaded.
    void startUpWritesSettingsAndLoadsState()
    {
        m_set->disconnect();
        QFile::remove(m_set->appPath() + u"SysSet.ini"_s);
        // Created after disconnect() and before connect(), so the list holds the progress texts of
        // this one connection, in order.
        ScriptedPrompter prompter;
        QVERIFY(m_set->connect());
        // Taken again after the reconnect, since the pointer from before disconnect() need not be
        // the module in use now.
        m_dm = m_set->dm();
        QCOMPARE(prompter.progressTexts,
                 (QStringList{u"正在连接到账套文件..."_s, u"正在载入软件环境信息..."_s, u"正在载入全局信息..."_s,
                              u"正在载入自定义字段信息..."_s}));
        // Progress displays nest, and a depth of 0 means that each one opened was closed again.
        QCOMPARE(prompter.progressDepth, 0);
        QVERIFY(QFile::exists(m_set->appPath() + u"SysSet.ini"_s));
        QCOMPARE(G().CountSet, u"0."_s);
        QCOMPARE(G().CompanyName, u"我的公司"_s);
        // Without a grid the caption of the field found by the filter is returned as text.
        QCOMPARE(m_dm->GetFieldInfo(nullptr, u"FTABLENAME='ZLSPINFO' and FFIELDNAME='SPFIELD2'"_s), u"自定义字段2"_s);
    }

    // Start-up with the name of an account set that has no file must return false and show exactly
    // one error.
    void missingAccountSet()
    {
        m_set->disconnect();
        ScriptedPrompter prompter;
        G().DBName = u"nosuch"_s;
        // A separate Tdm is started by hand, because connecting through the fixture is not what is
        // being tested.
        Tdm dm;
        QVERIFY(!dm.DataModuleCreate());
        QCOMPARE(prompter.shown.size(), 1);
        QCOMPARE(prompter.shown[0].kind, u"error"_s);
        QCOMPARE(prompter.shown[0].text, u"账套文件不存在，不能启动应用程序！"_s);
        QCOMPARE(prompter.shown[0].title, u"错误提示"_s);
    }

    // Here the file exists but is no database, so the check for a missing file passes and the
    // failure comes from the connection itself. The account set is disconnected first to let go of
    // the file.
    void brokenAccountSetFile()
    {
        m_set->disconnect();
        QFile f(m_set->dbFile());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("not a database");
        f.close();
        ScriptedPrompter prompter;
        Tdm dm;
        QVERIFY(!dm.DataModuleCreate());
        QVERIFY(prompter.last().text.startsWith(u"连接到账套文件失败。"_s));
        // The message is longer than its fixed first sentence, so a reason follows it.
        QVERIFY(prompter.last().text.size() > QStringLiteral("连接到账套文件失败。").size());
    }

    // A bill code is the prefix, the date as yyyyMMdd, a hyphen and five digits that start again
    // at 00001 for each prefix and day.
    void billCodes()
    {
        const QString today = QDate::currentDate().toString(u"yyyyMMdd"_s);
        const QString yesterday = QDate::currentDate().addDays(-1).toString(u"yyyyMMdd"_s);
        QCOMPARE(m_dm->GetBillCode(u"BUSBILL"_s, u"BillCode"_s, u"CK."_s), u"CK."_s + today + u"-00001"_s);
        makeBill(u"CK.%1-00007"_s.arg(today), u"CK"_s);
        makeBill(u"CK.%1-00003"_s.arg(today), u"CK"_s);
        makeBill(u"CK.%1-00042"_s.arg(yesterday), u"CK"_s);
        makeBill(u"RK.%1-00020"_s.arg(today), u"RK"_s);
        // The highest number today under CK. is 00007, so 00008 follows. Counting the two bills,
        // or taking the later insert 00003, would give a number that is too low. Yesterday's 00042
        // and the 00020 under RK. do not count.
        QCOMPARE(m_dm->GetBillCode(u"BUSBILL"_s, u"BillCode"_s, u"CK."_s), u"CK."_s + today + u"-00008"_s);
        // Blanks around the prefix are trimmed, and RK. continues from its own 00020.
        QCOMPARE(m_dm->GetBillCode(u"BUSBILL"_s, u"BillCode"_s, u" RK. "_s), u"RK."_s + today + u"-00021"_s);
        // A prefix that is blank after trimming, or a missing table name as in the next check,
        // gives an empty code.
        QCOMPARE(m_dm->GetBillCode(u"BUSBILL"_s, u"BillCode"_s, u"  "_s), QString());
        QCOMPARE(m_dm->GetBillCode(QString(), u"BillCode"_s, u"CK."_s), QString());
    }

    // Record codes are a prefix and five digits without a date, and continue from the highest code
    // with that prefix.
    void autoCodes()
    {
        ScriptedPrompter prompter;
        QCOMPARE(m_dm->GetAutoCode(u"ZlSpInfo"_s, u"SpCode"_s, u"S"_s), u"S00001"_s);
        makeProduct(u"S00041"_s);
        makeProduct(u"S00002"_s);
        makeProduct(u"X99999"_s);
        // 41 is the highest number under S whatever the order of insertion, and X99999 belongs to
        // another prefix.
        QCOMPARE(m_dm->GetAutoCode(u"ZlSpInfo"_s, u"SpCode"_s, u"S"_s), u"S00042"_s);
        QCOMPARE(m_dm->GetAutoCode(u"ZlCustom"_s, u"CusCode"_s, u"K"_s), u"K00001"_s);
        QVERIFY(prompter.shown.isEmpty());
        // This code starts with S, but the rest is not a number to add one to. The result is then
        // an empty code and one notice asking the user to type the code in.
        makeProduct(u"SABC"_s);
        QCOMPARE(m_dm->GetAutoCode(u"ZlSpInfo"_s, u"SpCode"_s, u"S"_s), QString());
        QCOMPARE(prompter.shown.size(), 1);
        QCOMPARE(prompter.shown[0].kind, u"info"_s);
        QCOMPARE(prompter.shown[0].text, u"获取自动编码规则失效，请去掉自动编码选项并手工输入编码即可。"_s);
        QCOMPARE(prompter.shown[0].title, u"友情提示"_s);
    }

    // CheckStock() returns true when the stock is too small for the quantity asked. Taking exactly
    // what is there, 5.5 of 5.5, is allowed, and one ten-thousandth more is not.
    void stockCheck()
    {
        makeStock(u"主仓库"_s, u"S00001"_s, 5.5_m);
        makeStock(u"二号库"_s, u"S00002"_s, std::nullopt);
        QVERIFY(!m_dm->CheckStock(u" S00001 "_s, u"主仓库"_s, Money::parse(u"5.5"_s)));
        QVERIFY(m_dm->CheckStock(u"S00001"_s, u"主仓库"_s, Money::parse(u"6.5"_s)));
        QVERIFY(m_dm->CheckStock(u"S00001"_s, u"主仓库"_s, Money::parse(u"5.5001"_s)));
        QVERIFY(!m_dm->CheckStock(u"S00001"_s, u"二号库"_s, Money::fromInt(100)));   // never stocked there
        QVERIFY(m_dm->CheckStock(u"S00002"_s, u"二号库"_s, Money::fromInt(1)));      // NULL counts as 0
    }

    void stockWarning()
    {
        // CountSet is the format for quantities, here one decimal, and is set before the warning
        // list is opened.
        G().CountSet = u"0.0"_s;
        // S1 has only a lower limit and S2 only an upper one, as 0 means no limit. S3 has neither
        // and stays silent even at -5. S4 lies far below its limit but is switched off.
        makeProduct(u"S1"_s, u"低"_s, {.low = 10_m, .hi = 0_m});
        makeProduct(u"S2"_s, u"高"_s, {.low = 0_m, .hi = 100_m});
        makeProduct(u"S3"_s, u"无限"_s, {.low = 0_m, .hi = 0_m});
        makeProduct(u"S4"_s, u"停用"_s, {.state = false, .low = 10_m, .hi = 0_m});
        makeStock(u"主仓库"_s, u"S1"_s, 10_m);
        makeStock(u"主仓库"_s, u"S2"_s, 100_m);
        makeStock(u"主仓库"_s, u"S3"_s, -5_m);
        makeStock(u"主仓库"_s, u"S4"_s, 1_m);
        QVERIFY(!m_dm->IfShowStockWarning());   // at the limits is not outside them
        // 9.96 is shown as 10.0, the same as the limit, and is still reported: the comparison uses
        // the stored quantity and not the rounded text.
        exec(u"UPDATE STOCKINFO SET SPQTY = 9.96 WHERE SPCODE='S1'"_s);
        exec(u"UPDATE STOCKINFO SET SPQTY = 100.5 WHERE SPCODE='S2'"_s);
        QVERIFY(m_dm->IfShowStockWarning());
        Dataset &w = *m_dm->fdShowWarning;
        QVERIFY(w.isActive());
        QStringList got;
        for (w.first(); !w.eof(); w.next())
            got << w.fieldByName(u"SPCODE"_s).asString() + u':' + w.fieldByName(u"SPQTY"_s).displayText();
        // Sorted before comparing, so the test does not depend on the order of the warning rows.
        got.sort();
        QCOMPARE(got, (QStringList{u"S1:10.0"_s, u"S2:100.5"_s}));
    }

    // The defaults are names kept in settings. Each is trimmed and looked up in its table, and one
    // that is no longer there gives an empty string, so a form is not filled with a deleted entry.
    void defaultsAndLookups()
    {
        makeEmployee(u"E00001"_s, u"王五"_s);
        makeWarehouse(u"主仓库"_s);
        exec(u"INSERT INTO ZLEMPLOYEECLASS (PARENTID, CLASSNAME) VALUES (0, ' 销售部 ')"_s);
        // The database generates the ID, so it is read back. id + 100 below then serves as an ID
        // that does not exist.
        const int id = one(u"SELECT MAX(ID) FROM ZLEMPLOYEECLASS"_s).toInt();
        G().DefaultEmp = u" 王五 "_s;
        G().DefaultCK = u"主仓库"_s;
        G().UserName = u"操作员甲"_s;
        QCOMPARE(m_dm->GetDefaultEmp(), u"王五"_s);
        // With ManType 1 the operator's own name is the default. It is returned although no
        // employee of that name was created here.
        G().ManType = 1;
        QCOMPARE(m_dm->GetDefaultEmp(), u"操作员甲"_s);
        G().ManType = 0;
        G().DefaultEmp = u"离职的人"_s;
        QCOMPARE(m_dm->GetDefaultEmp(), QString());
        QCOMPARE(m_dm->GetDefaultCK(), u"主仓库"_s);
        G().DefaultCK = u"拆掉的库"_s;
        QCOMPARE(m_dm->GetDefaultCK(), QString());
        QCOMPARE(m_dm->GetDepotName(id), u"销售部"_s);
        QCOMPARE(m_dm->GetDepotName(id + 100), QString());
        // The text is the ID, a closing bracket and the trimmed class name.
        QCOMPARE(m_dm->GetZlClassCodeAndName(u"ZlEmployeeClass"_s, id), QString::number(id) + u")销售部"_s);
        QCOMPARE(m_dm->GetZlClassCodeAndName(u"ZlEmployeeClass"_s, id + 100), QString());
        QVERIFY(m_dm->HaveValue(u"ZLCKINFO"_s, u"CKNAME"_s, u" 主仓库 "_s));
        // The quotes are compared as part of the value, so the text matches no warehouse name.
        QVERIFY(!m_dm->HaveValue(u"ZLCKINFO"_s, u"CKNAME"_s, u"x' OR '1'='1"_s));
    }

    void fieldCaptionsOnGrid()
    {
        FakeGrid grid({u"SPCODE"_s, u"SPFIELD1"_s, u"spfield3"_s});
        exec(u"UPDATE SYSFIELDINFO SET SHOWNAME = ' 产地 ' WHERE FFIELDNAME='SPFIELD1'"_s);
        // Loads the captions again. GetFieldInfo() reads them from the set in memory, so the
        // UPDATE above would not show without this.
        m_dm->InitVar();
        // With a grid the captions go into the column titles and the returned text is empty.
        // SPCODE keeps its title, 产地 arrives trimmed, and spfield3 is matched in spite of its
        // case.
        QCOMPARE(m_dm->GetFieldInfo(&grid, u"FTABLENAME="_s + u"'ZLSPINFO'"_s), QString());
        QCOMPARE(grid.cols[0].title, u"SPCODE"_s);
        QCOMPARE(grid.cols[1].title, u"产地"_s);
        QCOMPARE(grid.cols[2].title, u"自定义字段3"_s);
        // The lookup filters the shared set fdMemField and has to switch the filter off again, or
        // later users would see only part of the rows.
        QVERIFY(!m_dm->fdMemField->filtered());
        // A bad filter is swallowed.
        QCOMPARE(m_dm->GetFieldInfo(nullptr, u"NOSUCH='x'"_s), QString());
    }

    // Saves a grid that was rearranged and restores it to another one with an extra column.
    void gridLayouts()
    {
        const QString file = m_set->appPath() + u"GridDB/frmZlSp.db"_s;
        FakeGrid fresh({u"A"_s, u"B"_s, u"C"_s});
        GridLayout::Restore(u"frmZlSp"_s, &fresh);   // no file: 100 everywhere
        for (const auto &c : fresh.cols)
            QCOMPARE(c.width, 100);

        FakeGrid grid({u"A"_s, u"B"_s, u"C"_s});
        // Three changes to carry over: an excessive width for A, B hidden, and C moved to the
        // front.
        grid.cols[0].width = 900;
        grid.cols[1].visible = false;
        grid.cols.move(2, 0);   // C, A, B
        grid.open = false;
        GridLayout::Save(u"frmZlSp"_s, &grid);   // closed data set: nothing saved
        QVERIFY(!QFile::exists(file));
        grid.open = true;
        GridLayout::Save(u"frmZlSp"_s, &grid);
        QVERIFY(IniFile(file).sectionExists(u"DBGridParams"_s));

        FakeGrid restored({u"A"_s, u"B"_s, u"C"_s, u"D"_s});
        GridLayout::Restore(u"frmZlSp"_s, &restored);
        // Order and visibility come from the file. D was not saved, so it stays at the end and
        // visible.
        QCOMPARE(restored.order(), (QStringList{u"C"_s, u"A"_s, u"B"_s, u"D"_s}));
        QCOMPARE(restored.cols[1].width, 100);   // saved at 900, restored at 100
        // C was saved at 64 and keeps that width, so 100 replaces only the unusable 900 of A.
        QCOMPARE(restored.cols[0].width, 64);
        QVERIFY(!restored.cols[2].visible);
        QVERIFY(restored.cols[3].visible);

        FakeGrid closed({u"A"_s});
        closed.open = false;
        GridLayout::Restore(u"frmZlSp"_s, &closed);
        QCOMPARE(closed.cols[0].width, 100);
    }

    // Gives operator E00001 a copy of all rights, takes some away, and checks what menu and window
    // leave enabled.
    void rights()
    {
        exec(u"INSERT INTO ZLUSERMODULE (USERCODE, MAINKEY, UPKEY, MODULEENNAME, MODULECHNAME, IFFORM, CANPOP) "
             u"SELECT 'E00001', MAINKEY, UPKEY, MODULEENNAME, MODULECHNAME, IFFORM, 1 FROM ZLFUNMODULE"_s);
        exec(u"UPDATE ZLUSERMODULE SET CANPOP=0 WHERE USERCODE='E00001' AND MODULEENNAME='mmSpInfo'"_s);
        // Buttons belong to a module through UPKEY, which holds the module's MAINKEY. Names such
        // as btnDel can repeat under other modules, so the statements below also ask for this key.
        const int key = one(u"SELECT MAINKEY FROM ZLFUNMODULE WHERE MODULEENNAME='mmSpInfo'"_s).toInt();
        exec(u"UPDATE ZLUSERMODULE SET CANPOP=0 WHERE USERCODE='E00001' AND MODULEENNAME='btnDel' AND UPKEY=%1"_s.arg(key));
        // Two copies of one right that disagree deny.
        exec(u"INSERT INTO ZLUSERMODULE (USERCODE, MAINKEY, UPKEY, MODULEENNAME, MODULECHNAME, IFFORM, CANPOP) "
             u"SELECT 'E00001', MAINKEY, UPKEY, MODULEENNAME, MODULECHNAME, IFFORM, 1 FROM ZLFUNMODULE "
             u"WHERE MODULEENNAME = 'mmSpInfo'"_s);
        // A catalogue row the operator has no copy of (added after he was created) is denied.
        exec(u"DELETE FROM ZLUSERMODULE WHERE USERCODE='E00001' AND MODULEENNAME='btnView' AND UPKEY=%1"_s.arg(key));

        // The entries sit one level below the bar, so MenuPop() has to search deeper than direct
        // children. Plain QObjects with an enabled property are enough here. mmNoRow starts
        // disabled, to show that an entry without a row is not switched on.
        auto makeMenu = [](QObject &bar) {
            auto *menu = new QObject(&bar);
            menu->setObjectName(u"基础资料"_s);
            for (const char *n : {"mmSpInfo", "mmCustom", "mmNoRow"}) {
                auto *a = new QObject(menu);
                a->setObjectName(QLatin1StringView(n));
                a->setProperty("enabled", n != QByteArrayView("mmNoRow"));
            }
        };
        auto enabled = [](QObject &root, const char *name) {
            return root.findChild<QObject *>(QLatin1StringView(name))->property("enabled").toBool();
        };

        G().UserCode = u"ADMIN"_s;   // the administrator in any case: nothing restricted
        QObject adminBar;
        makeMenu(adminBar);
        m_dm->MenuPop(&adminBar);
        QVERIFY(enabled(adminBar, "mmSpInfo"));

        G().UserCode = u"E00001"_s;
        QObject bar;
        makeMenu(bar);
        m_dm->MenuPop(&bar);
        // Denied by two copies of the right that disagree, one with CANPOP 0 and one with 1.
        QVERIFY(!enabled(bar, "mmSpInfo"));
        QVERIFY(enabled(bar, "mmCustom"));
        QVERIFY(!enabled(bar, "mmNoRow"));   // no row: keeps its state

        QObject window;
        for (const char *n : {"btnDel", "btnAdd", "btnMod", "btnView"}) {
            auto *a = new QObject(&window);
            a->setObjectName(QLatin1StringView(n));
            a->setProperty("enabled", true);
        }
        // The module name is given in capitals and still finds the rows of mmSpInfo.
        m_dm->ModuleIfTrue(u"MMSPINFO"_s, &window);
        QVERIFY(!enabled(window, "btnDel"));
        QVERIFY(enabled(window, "btnAdd"));
        QVERIFY(enabled(window, "btnMod"));
        QVERIFY(!enabled(window, "btnView"));
    }

    // Rights that cannot be read deny: the guarded menu items and buttons go off and the
    // operator is told why; the administrator is never restricted.
    void rightsFailClosed()
    {
        // With the table gone, each attempt to read the operator's rights ends in a database
        // error.
        exec(u"DROP TABLE ZLUSERMODULE"_s);
        ScriptedPrompter prompter;
        auto makeTree = [](QObject &root, std::initializer_list<const char *> names) {
            for (const char *n : names) {
                auto *o = new QObject(&root);
                o->setObjectName(QLatin1StringView(n));
                o->setProperty("enabled", true);
            }
        };
        auto enabled = [](QObject &root, const char *name) {
            return root.findChild<QObject *>(QLatin1StringView(name))->property("enabled").toBool();
        };

        G().UserCode = u"E00001"_s;
        QObject bar;
        makeTree(bar, {"mmSpInfo", "mmOperMan", "mmOut", "mmModPas"});
        m_dm->MenuPop(&bar);
        QVERIFY(!enabled(bar, "mmSpInfo"));
        QVERIFY(!enabled(bar, "mmOperMan"));
        QVERIFY(enabled(bar, "mmOut"));     // leaving and his own password stay possible
        QVERIFY(enabled(bar, "mmModPas"));
        // One message for the whole menu, not one for each entry that was switched off.
        QCOMPARE(prompter.shown.size(), 1);
        QCOMPARE(prompter.last().kind, u"error"_s);
        QCOMPARE(prompter.last().title, u"错误提示"_s);
        QVERIFY(prompter.last().text.startsWith(u"读取操作员权限失败，受权限控制的功能已停用。\n"_s));
        QVERIFY(prompter.last().text.contains(u"ZLUSERMODULE"_s, Qt::CaseInsensitive));   // the driver's text
        // mmCustom was not in the menu above, so the refusal applies to the rights themselves and
        // not only to the entries found.
        QVERIFY(!m_dm->rights().allows(u"mmCustom"_s));

        QObject window;
        makeTree(window, {"btnAdd", "btnDel", "N1", "N18", "N12", "btnClose", "edtKey"});
        // This property marks an entry that closes the window. N1 and N18 have no such mark and go
        // off, while N12 stays on so the operator can still leave.
        window.findChild<QObject *>(u"N12"_s)->setProperty("vnCloses", true);
        m_dm->ModuleIfTrue(u"mmSpInfo"_s, &window);
        QVERIFY(!enabled(window, "N18"));   // a bulk command in the product list
        QVERIFY(enabled(window, "N12"));    // closes the window
        QVERIFY(!enabled(window, "btnAdd"));
        QVERIFY(!enabled(window, "btnDel"));
        QVERIFY(!enabled(window, "N1"));
        QVERIFY(enabled(window, "btnClose"));
        QVERIFY(enabled(window, "edtKey"));

        // The administrator reads nothing and keeps every right, table or no table.
        prompter.clear();
        G().UserCode = u"Admin"_s;
        QObject adminBar, adminWindow;
        makeTree(adminBar, {"mmSpInfo", "mmOperMan"});
        makeTree(adminWindow, {"btnDel"});
        m_dm->MenuPop(&adminBar);
        m_dm->ModuleIfTrue(u"mmSpInfo"_s, &adminWindow);
        QVERIFY(enabled(adminBar, "mmSpInfo"));
        QVERIFY(enabled(adminBar, "mmOperMan"));
        QVERIFY(enabled(adminWindow, "btnDel"));
        // The right refused to E00001 above is granted now, so the state of the failed read does
        // not stick after the operator changes.
        QVERIFY(m_dm->rights().allows(u"mmCustom"_s));
        // The prompter was cleared before the administrator's part, so an empty list means that
        // his calls reported no failure.
        QVERIFY(prompter.shown.isEmpty());
    }

    void footers()
    {
        FakeGrid grid({u"SPQTY"_s, u"SPMONEY"_s, u"SPNAME"_s});
        grid.cols[0].title = u"数量"_s;
        grid.cols[1].title = u"金额"_s;
        grid.cols[2].title = u"商品名称"_s;
        // Columns are picked by their titles and not by field names. The empty entry between the
        // two commas is skipped.
        m_dm->DBGridEhSum(&grid, u"数量,,金额"_s, GridColumns::FooterKind::Sum);
        QVERIFY(grid.footerShown);
        QCOMPARE(grid.cols[0].footer, GridColumns::FooterKind::Sum);
        QCOMPARE(grid.cols[1].footer, GridColumns::FooterKind::Sum);
        QCOMPARE(grid.cols[2].footer, GridColumns::FooterKind::None);
    }

    // A log entry holds the operator's name, the trimmed text and the time.
    void operationLog()
    {
        G().UserName = u"张三"_s;
        m_dm->WriteLog(u"  执行账套恢复操作  "_s);
        QCOMPARE(one(u"SELECT FIELD02 || '|' || FIELD04 FROM TABLE_EX2"_s), u"张三|执行账套恢复操作"_s);
        const QString stamp = one(u"SELECT FIELD03 FROM TABLE_EX2"_s);
        // The time is stored as text, and parsing it back proves both the layout and a valid date.
        QVERIFY(QDateTime::fromString(stamp, u"yyyy-MM-dd hh:mm:ss"_s).isValid());
        m_set->disconnect();
        Tdm offline;   // not connected: the log swallows the error
        // No exception is expected here; one that escaped would fail the test. An operation is
        // therefore not broken off because its log entry could not be written.
        offline.WriteLog(u"x"_s);
    }
};

QTEST_GUILESS_MAIN(TestDm)
#include "tst_dm.moc"
