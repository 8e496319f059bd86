/*
 * Drives the shared base classes of the report windows and data pages through small subclasses,
 * against a database the fixture opens and closes around each test. StubReport records the
 * conditions, parameters and number of its refreshes, so a test can compare the generated SQL as
 * well as the rows in the grid. The two failing classes throw from their overrides, which shows
 * how the base reports an exception and what state it leaves behind. Messages land in a
 * ScriptedPrompter, created before the window so that those raised on opening are caught too.
 */
#include "Fixture.h"
#include "ScriptedPrompter.h"
#include "core/base/Common.h"
#include "core/sql/Dataset.h"
#include "core/sql/SqlError.h"
#include "core/store/AppState.h"
#include "core/store/UnitDm.h"
#include "ui/widgets/UnitBaseDataManager.h"
#include "ui/reports/UnitBaseQueryManagerForm.h"
#include "ui/widgets/DataGrid.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QApplication>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// A report as the report windows will be built: filters, status buttons, one query.
class StubReport : public TfrmBaseQueryLeftManager
{
public:
    StubReport()
    {
        setObjectName(u"frmStubReport"_s);
        setWindowTitle(u"测试报表"_s);
        // The first field is the key that filterCheck() and filterCombo() take, and the fourth is
        // the column the condition compares: ticking Unit yields " AND a.CUSNAME = :c3".
        addFilters({{u"CK"_s, u"仓库"_s, Picker::Warehouse, u"a.CKNAME"_s},
                    {u"Unit"_s, u"往来单位"_s, Picker::Unit, u"a.CUSNAME"_s, {}, false},
                    {u"Class"_s, u"商品分类"_s, Picker::ProductClass, u"c.CLASSID"_s}});
        addStatusButtons();
        // The query uses the application's own connection, so it sees the rows that makeBill() and
        // makeWarehouse() wrote.
        m_query.setConnectionName(QString::fromLatin1(Tdm::kConnectionName));
        DBGrid->setDataset(&m_query);
    }
    void RefreshRecord() override
    {
        // Counted before conditions() runs, so a refresh that is refused for a bad filter value
        // still raises the number by one.
        ++refreshes;
        const Conditions c = conditions(u"a.DDATE"_s);
        lastWhere = c.sql();
        lastParams = c.params();
        m_query.close();
        // The join condition 1 = 0 matches nothing; c is there so that a condition on c.CLASSID is
        // valid SQL. "WHERE 1 = 1" lets the added text start with " AND".
        m_query.setSql(u"SELECT a.BILLCODE, a.ISSH FROM BUSBILL a LEFT JOIN ZLSPINFO c ON 1 = 0 WHERE 1 = 1"_s
                       + lastWhere + u" ORDER BY a.BILLCODE"_s);
        // Text and values come from the same Conditions object, so names such as c3 in the
        // parameters match the placeholders in lastWhere.
        m_query.params() = lastParams;
        m_query.open();
    }
    SqlParams lastParams;
    int refreshes = 0;
    QString lastWhere;
    Dataset m_query{nullptr, u"stub"_s};
};
// A report whose computation fails, under a command with a guarded control.
class FailingReport : public TfrmBaseQueryNotLeftManager
{
public:
    QString moduleName() const override { return u"mmViewStock"_s; }
    // Fails in another step of the start than RefreshRecord() and with another text, so the test
    // can tell the two messages apart.
    QStringList fieldInfoFilters() const override { throw SqlError(u"读不出"_s); }
    void RefreshRecord() override { throw SqlError(u"坏了"_s); }
};

// A data page whose search fails.
class FailingList : public TfrmBaseDataLeftManager
{
public:
    void SearchRecord(const QString &, const QString &, const QString &, const QString &, bool, TBillState) override
    {
        throw SqlError(u"坏了"_s);
    }
};
} // namespace

// The report pages' base: start, filters and the SQL they add, status buttons, empty results.
class TestQueries : public QObject, public TestFixture
{
    Q_OBJECT

private Q_SLOTS:
    // When setUp() fails, Qt Test skips the test function that would follow.
    void init() { QVERIFY(setUp()); }
    void cleanup() { tearDown(); }

    void startAndFilters()
    {
        ScriptedPrompter prompter;
        makeWarehouse(u"总仓"_s);
        makeWarehouse(u"分仓"_s);
        makeBill(u"CK.1"_s, u"CK"_s, {.cusName = u"O'Neil"_s, .isSh = false, .ckName = u"总仓"_s});
        makeBill(u"CK.2"_s, u"CK"_s, {.cusName = u"甲"_s, .isSh = true, .ckName = u"分仓"_s});
        StubReport r;
        r.show();
        const QDate today = QDate::currentDate();
        // The default period is the whole current month: opened on 15 March, it runs from the 1st
        // to the 31st.
        QCOMPARE(r.dDate1->date(), QDate(today.year(), today.month(), 1));
        QCOMPARE(r.dDate2->date(), MonthEnd(today));
        QCOMPARE(r.refreshes, 1);   // computed once on opening
        QCOMPARE(r.DBGrid->model()->rowCount(), 2);
        // Rows are ordered by bill code, so row 0 is CK.1 with isSh false, painted red; CK.2 gets
        // an invalid QColor, meaning no colour of its own.
        QCOMPARE(r.DBGrid->rowColor(0), QColor(Qt::red));
        QCOMPARE(r.DBGrid->rowColor(1), QColor());

        // A combo follows its check box; a ticked filter with a blank text adds nothing.
        QVERIFY(!r.filterCombo(u"Unit"_s)->isEnabled());
        r.filterCheck(u"Unit"_s)->setChecked(true);
        QVERIFY(r.filterCombo(u"Unit"_s)->isEnabled());
        // The two dates take c1 and c2, so the single filter ticked in each step below is bound as
        // c3.
        const QString range = u" AND a.DDATE BETWEEN :c1 AND :c2"_s;
        r.filterCombo(u"Unit"_s)->setEditText(u"  "_s);
        r.btnCount->click();
        QCOMPARE(r.lastWhere, range);
        r.filterCombo(u"Unit"_s)->setEditText(u"O'Neil "_s);   // untrimmed, bound as a value
        r.btnCount->click();
        QCOMPARE(r.lastWhere, range + u" AND a.CUSNAME = :c3"_s);
        QCOMPARE(r.lastParams.value(u"c3"_s).toString(), u"O'Neil "_s);
        r.filterCombo(u"Unit"_s)->setEditText(u"O'Neil"_s);
        r.btnCount->click();
        QCOMPARE(r.DBGrid->model()->rowCount(), 1);
        r.filterCheck(u"Unit"_s)->setChecked(false);

        // The warehouse list is read at each drop-down and cannot be typed into.
        PickerCombo *ck = r.filterCombo(u"CK"_s);
        QVERIFY(!ck->isEditable());
        r.filterCheck(u"CK"_s)->setChecked(true);
        ck->showPopup();
        ck->hidePopup();
        QCOMPARE(ck->count(), 2);
        // findText() needs the list loaded by the drop-down above; on an empty combo it returns -1
        // and nothing would be selected.
        ck->setCurrentIndex(ck->findText(u"分仓"_s));
        r.btnCount->click();
        QCOMPARE(r.lastWhere, range + u" AND a.CKNAME = :c3"_s);
        QCOMPARE(r.lastParams.value(u"c3"_s).toString(), u"分仓"_s);

        // Status buttons compute at once.
        r.filterCheck(u"CK"_s)->setChecked(false);
        const int before = r.refreshes;
        r.RadioButton2->click();
        QCOMPARE(r.refreshes, before + 1);
        QCOMPARE(r.lastWhere, range + u" AND a.ISSH=FALSE "_s);
        QCOMPARE(r.DBGrid->model()->rowCount(), 1);

        // The class goes in as a number only; other text runs nothing and says why.
        r.filterCheck(u"Class"_s)->setChecked(true);
        // The number before the bracket is bound and the name after it is dropped: "12)五金" gives
        // 12. The status condition follows the filters.
        r.filterCombo(u"Class"_s)->setEditText(u"12)五金"_s);
        r.btnCount->click();
        QCOMPARE(r.lastWhere, range + u" AND c.CLASSID = :c3 AND a.ISSH=FALSE "_s);
        QCOMPARE(r.lastParams.value(u"c3"_s).toInt(), 12);
        const int runs = r.refreshes;
        // Here the part before the bracket is "1 OR 1=1", which is no number, so the refresh ends
        // in a message instead of a query.
        r.filterCombo(u"Class"_s)->setEditText(u"1 OR 1=1)"_s);
        r.btnCount->click();
        QCOMPARE(r.refreshes, runs + 1);
        QCOMPARE(prompter.last().text, u"操作失败，错误信息：商品分类“1 OR 1=1)”不正确，请点击下拉按钮选择分类。"_s);
    }

    // A start that fails leaves the rights applied; a search that fails leaves no busy window
    // and no busy cursor behind.
    void failuresLeaveThingsInOrder()
    {
        ScriptedPrompter prompter;
        const QString key = one(u"SELECT MAINKEY FROM ZLFUNMODULE WHERE MODULEENNAME='mmViewStock'"_s);
        exec(u"INSERT INTO ZLFUNMODULE (MAINKEY, UPKEY, MODULEENNAME, MODULECHNAME, IFFORM) "
             u"VALUES (2699, %1, 'btnRefresh', '刷新', 0)"_s.arg(key));
        // Copies the module list into the operator's rights, with CANPOP 0 for key 2699 alone. It
        // has to follow the insert above, or btnRefresh would be absent from the copy.
        exec(u"INSERT INTO ZLUSERMODULE (USERCODE, MAINKEY, UPKEY, MODULEENNAME, MODULECHNAME, IFFORM, CANPOP) "
             u"SELECT 'E00001', MAINKEY, UPKEY, MODULEENNAME, MODULECHNAME, IFFORM, "
             u"IIF(MAINKEY = 2699, 0, 1) FROM ZLFUNMODULE"_s);
        G().UserCode = u"E00001"_s;
        QObject bar;
        m_dm->MenuPop(&bar);
        FailingReport r;
        r.show();
        // value(0) returns a default entry when nothing was shown, so a missing message fails the
        // comparison instead of reading past the end.
        QCOMPARE(prompter.shown.value(0).text, u"操作失败，错误信息：坏了"_s);
        QCOMPARE(prompter.last().text, u"初始化失败。读不出"_s);
        QVERIFY(!r.btnRefresh->isEnabled());

        FailingList list;
        list.show();
        prompter.clear();
        list.btnSearchClick();
        QCOMPARE(prompter.last().text, u"获取数据失败，错误信息：坏了"_s);
        QCOMPARE(prompter.progressDepth, 0);
        // Qt returns a null pointer here when no override cursor is left on its stack.
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    void emptyResults()
    {
        ScriptedPrompter prompter;
        StubReport r;
        r.show();
        QCOMPARE(r.DBGrid->model()->rowCount(), 0);
        struct Case
        {
            QToolButton *button;
            QString text;
        };
        for (const Case &c : {Case{r.btnView, u"没有数据可查看。"_s}, Case{r.btnExcel, u"没有数据可导出。"_s},
                              Case{r.btnPrint, u"没有数据可打印。"_s}}) {
            c.button->click();
            QCOMPARE(prompter.last().text, c.text);
            QCOMPARE(prompter.last().title, u"系统警告"_s);
        }
        // The width is read after closing, so a change made by the close itself cannot be mistaken
        // for one made by mmDefault.
        r.m_query.close();
        const int width = r.DBGrid->columnWidth(0);
        r.mmDefault->trigger();   // a closed result: nothing changes
        QCOMPARE(r.DBGrid->columnWidth(0), width);
    }
};

// Supplies main() with a QApplication; the moc output is included below because the Q_OBJECT class
// is defined in a .cpp file.
QTEST_MAIN(TestQueries)
#include "tst_queries.moc"
