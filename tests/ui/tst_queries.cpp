#include "Fixture.h"
#include "ScriptedPrompter.h"
#include "core/base/Common.h"
#include "core/sql/Dataset.h"
#include "core/sql/SqlError.h"
#include "core/store/AppState.h"
#include "core/store/UnitDm.h"
#include "ui/queries/UnitBaseQueryManagerForm.h"
#include "ui/widgets/DataGrid.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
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
        addFilter(u"CK"_s, u"仓库"_s, Picker::Warehouse);
        addFilter(u"Unit"_s, u"往来单位"_s, Picker::Unit);
        addFilter(u"Class"_s, u"商品分类"_s, Picker::ProductClass);
        addStatusButtons();
        m_query.setConnectionName(QString::fromLatin1(Tdm::kConnectionName));
        DBGrid->setDataset(&m_query);
    }
    void RefreshRecord() override
    {
        ++refreshes;
        lastWhere = filterFragment(u"CK"_s, u"a.CKNAME"_s) + filterFragment(u"Unit"_s, u"a.CUSNAME"_s, false)
                    + statusFragment();
        m_query.close();
        m_query.setSql(u"SELECT a.BILLCODE, a.ISSH FROM BUSBILL a WHERE a.DDATE BETWEEN :d1 AND :d2"_s + lastWhere
                       + u" ORDER BY a.BILLCODE"_s);
        m_query.setParam(u"d1"_s, dDate1->date());
        m_query.setParam(u"d2"_s, dDate2->date());
        m_query.open();
    }
    int refreshes = 0;
    QString lastWhere;
    Dataset m_query{nullptr, u"stub"_s};
};
} // namespace

// The report pages' base: start, filters and the SQL they add, status buttons, empty results.
class TestQueries : public QObject, public TestFixture
{
    Q_OBJECT

private Q_SLOTS:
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
        QCOMPARE(r.dDate1->date(), QDate(today.year(), today.month(), 1));
        QCOMPARE(r.dDate2->date(), MonthEnd(today));
        QCOMPARE(r.refreshes, 1);   // computed once on opening
        QCOMPARE(r.DBGrid->model()->rowCount(), 2);
        QCOMPARE(r.DBGrid->rowColor(0), QColor(Qt::red));
        QCOMPARE(r.DBGrid->rowColor(1), QColor());

        // A combo follows its check box; a ticked filter with a blank text adds nothing.
        QVERIFY(!r.filterCombo(u"Unit"_s)->isEnabled());
        r.filterCheck(u"Unit"_s)->setChecked(true);
        QVERIFY(r.filterCombo(u"Unit"_s)->isEnabled());
        r.filterCombo(u"Unit"_s)->setEditText(u"  "_s);
        r.btnCount->click();
        QCOMPARE(r.lastWhere, QString());
        r.filterCombo(u"Unit"_s)->setEditText(u"O'Neil "_s);   // untrimmed, quote doubled
        r.btnCount->click();
        QCOMPARE(r.lastWhere, u" AND a.CUSNAME='O''Neil '"_s);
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
        ck->setCurrentIndex(ck->findText(u"分仓"_s));
        r.btnCount->click();
        QCOMPARE(r.lastWhere, u" AND a.CKNAME='分仓'"_s);

        // Status buttons compute at once.
        r.filterCheck(u"CK"_s)->setChecked(false);
        const int before = r.refreshes;
        r.RadioButton2->click();
        QCOMPARE(r.refreshes, before + 1);
        QCOMPARE(r.lastWhere, u" AND a.ISSH=FALSE "_s);
        QCOMPARE(r.DBGrid->model()->rowCount(), 1);

        // The class goes in as a number only.
        r.filterCheck(u"Class"_s)->setChecked(true);
        r.filterCombo(u"Class"_s)->setEditText(u"12)五金"_s);
        QCOMPARE(r.classFragment(u"Class"_s, u"c.ClassID"_s), u" AND c.ClassID=12"_s);
        r.filterCombo(u"Class"_s)->setEditText(u"1 OR 1=1)"_s);
        try {
            r.classFragment(u"Class"_s, u"c.ClassID"_s);
            QFAIL("a class text that is not an id went into the SQL");
        } catch (const SqlError &e) {
            QCOMPARE(e.message(), u"商品分类“1 OR 1=1)”不正确，请点击下拉按钮选择分类。"_s);
        }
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
        r.m_query.close();
        const int width = r.DBGrid->columnWidth(0);
        r.mmDefault->trigger();   // a closed result: nothing changes
        QCOMPARE(r.DBGrid->columnWidth(0), width);
    }
};

QTEST_MAIN(TestQueries)
#include "tst_queries.moc"
