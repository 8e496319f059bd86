/*
 * Checks the data grid against a live dataset: rows and cell roles, footers, sorting by title
 * click, the shared current record, check marks, saved layouts, width fitting and fetching in
 * packets. Each test opens its own dataset on a freshly filled product table and joins it to a
 * grid through one helper that adds the same three columns. Columns are numbered in two ways:
 * calls such as columnWidth count the data columns from 0, while the model has a check column in
 * front of them, so logicalColumn translates from the first to the second.
 */
#include "Fixture.h"
#include "ui/widgets/GridLayout.h"
#include "ScriptedPrompter.h"
#include "ui/widgets/DataGrid.h"
#include "core/base/IniFile.h"
#include "core/sql/Dataset.h"
#include "core/store/AppState.h"
#include "core/store/UnitDm.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestDataGrid : public QObject, public TestFixture
{
    Q_OBJECT

    void setUpGrid(DataGrid &grid, Dataset &ds)
    {
        // The order by code fixes the row numbers used below: S00001 is row 0, S00002 row 1 and
        // S00003 row 2, until a test sorts, filters or deletes.
        ds.setSql(u"SELECT * FROM ZLSPINFO ORDER BY SPCODE"_s);
        ds.open();
        grid.setDataset(&ds);
        grid.addColumn(u"SPCODE"_s, u"商品编码"_s);
        grid.addColumn(u"SPNAME"_s, u"商品名称"_s);
        grid.addColumn(u"SPINPRICE"_s, u"成本价"_s);
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(setUp());
        // The prices add up to 2.5 + 10 + 0.125 = 12.625, so a two-decimal format has something to
        // round, and only S00002 is switched off.
        makeProduct(u"S00001"_s, u"螺丝"_s, {.inPrice = 2.5_m});
        makeProduct(u"S00002"_s, u"螺母"_s, {.inPrice = 10_m, .state = false});
        makeProduct(u"S00003"_s, u"垫片"_s, {.inPrice = 0.125_m});
    }
    void cleanup() { tearDown(); }

    void modelIsConsistent()
    {
        DataGrid grid;
        Dataset ds;
        // Attached while the model is still empty, so the tester follows it through every change
        // below and reports a broken signal sequence as a test failure.
        QAbstractItemModelTester tester(grid.datasetModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        setUpGrid(grid, ds);
        // Leaves S00001 and S00003, so the steps after it work on a filtered and then sorted view,
        // and the edit changes the very field the rows are sorted by.
        ds.setFilter(u"SPSTATE=TRUE"_s);
        ds.setFiltered(true);
        ds.sortBy(ds.fieldIndex(u"SPNAME"_s), Qt::DescendingOrder);
        ds.first();
        ds.edit();
        ds.fieldByName(u"SPNAME"_s).setValue(u"新名字"_s);
        ds.post();
        ds.del();
        ds.close();
    }

    void looksAndEmptyText()
    {
        DataGrid grid;
        Dataset ds;
        QCOMPARE(grid.emptyText(), u"暂无数据显示"_s);
        QCOMPARE(grid.verticalHeader()->defaultSectionSize(), 22);
        QCOMPARE(grid.horizontalHeader()->height(), 20);
        QVERIFY(grid.alternatingRowColors());
        setUpGrid(grid, ds);
        QCOMPARE(grid.datasetModel()->rowCount(), 3);
        QCOMPARE(grid.columnCount(), 3);
        QCOMPARE(grid.columnTitle(1), u"商品名称"_s);
        const QModelIndex price = grid.datasetModel()->index(2, grid.logicalColumn(2));
        QCOMPARE(price.data().toString(), u"0.125"_s);
        QVERIFY(price.data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight);
        // The format applies when a cell is read: the index taken earlier now gives 0.125 rounded
        // half up, 0.13.
        ds.fieldByName(u"SPINPRICE"_s).setDisplayFormat(u"0.00"_s);
        QCOMPARE(price.data().toString(), u"0.13"_s);

        grid.greyRowsWhereFalse(u"SPSTATE"_s);
        // Row 1 is S00002, the one product with a false state; a row with a true state must return
        // no colour at all.
        QCOMPARE(grid.datasetModel()->index(1, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray));
        QVERIFY(!grid.datasetModel()->index(0, 1).data(Qt::ForegroundRole).isValid());
    }

    void footerSumsAndCounts()
    {
        DataGrid grid;
        Dataset ds;
        setUpGrid(grid, ds);
        ds.fieldByName(u"SPINPRICE"_s).setDisplayFormat(u"0.00"_s);
        // The footer's column is found by its title, not by its field name.
        m_dm->DBGridEhSum(&grid, u"成本价"_s, GridColumns::FooterKind::Sum);
        m_dm->DBGridEhSum(&grid, u"商品编码"_s, GridColumns::FooterKind::Count);
        QVERIFY(grid.footerVisible());
        QCOMPARE(grid.footerText(2), u"12.63"_s);   // 12.625 shown with two decimals
        QCOMPARE(grid.footerText(0), u"3"_s);
        QCOMPARE(grid.footerText(1), QString());
        ds.first();
        // Removes S00001 and its 2.5: 12.625 becomes 10.125, shown as 10.13, and the footers
        // follow without being asked again.
        ds.del();
        QCOMPARE(grid.footerText(2), u"10.13"_s);
        QCOMPARE(grid.footerText(0), u"2"_s);
        grid.resize(500, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        const QWidget *footer = grid.findChild<QWidget *>(u"gridFooter"_s);
        QVERIFY(footer && footer->isVisible());
        QCOMPARE(footer->height(), 22);
        // QRect::bottom() is top + height - 1, so a footer directly beneath the viewport starts
        // one past it.
        QVERIFY(footer->geometry().top() >= grid.viewport()->geometry().bottom());
    }

    void titleClickSorts()
    {
        DataGrid grid;
        Dataset ds;
        setUpGrid(grid, ds);
        grid.resize(600, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QHeaderView *h = grid.horizontalHeader();
        const int priceSection = grid.logicalColumn(2);
        // Ten pixels into the section keeps the click off the edge, where a header takes it as the
        // start of a resize.
        const QPoint at(h->sectionViewportPosition(priceSection) + 10, h->height() / 2);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(ds.sortField(), ds.fieldIndex(u"SPINPRICE"_s));
        QCOMPARE(grid.datasetModel()->index(0, priceSection).data().toString(), u"0.125"_s);
        QVERIFY(h->isSortIndicatorShown());
        QCOMPARE(h->sortIndicatorSection(), priceSection);
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(ds.sortOrder(), Qt::DescendingOrder);
        // Shows that prices sort as numbers: sorted as text in descending order, 2.5 would come
        // before 10.
        QCOMPARE(grid.datasetModel()->index(0, priceSection).data().toString(), u"10"_s);
    }

    void currentRecordFollowsBothWays()
    {
        DataGrid grid;
        Dataset ds;
        setUpGrid(grid, ds);
        ds.last();
        QCOMPARE(grid.currentIndex().row(), 2);
        // The other direction: choosing row 1 in the grid moves the dataset to its second record.
        grid.setCurrentIndex(grid.datasetModel()->index(1, 1));
        QCOMPARE(ds.fieldByName(u"SPCODE"_s).asString(), u"S00002"_s);
    }

    void multiSelection()
    {
        DataGrid grid;
        Dataset ds;
        setUpGrid(grid, ds);
        QVERIFY(grid.isColumnHidden(0));
        grid.setMultiSelect(true);
        QVERIFY(!grid.isColumnHidden(0));
        auto *model = grid.datasetModel();
        QVERIFY(model->flags(model->index(0, 0)) & Qt::ItemIsUserCheckable);
        // Row 2 is marked before row 0, yet the list must come back in ascending order.
        model->setData(model->index(2, 0), Qt::Checked, Qt::CheckStateRole);
        model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole);
        QCOMPARE(grid.checkedRows(), (QList<int>{0, 2}));
        // Record numbers start at 1, so this is the unmarked row 1; once it is gone, the marked
        // row 2 becomes row 1.
        ds.setRecNo(2);
        ds.del();   // the marks move with their rows
        QCOMPARE(grid.checkedRows(), (QList<int>{0, 1}));
        grid.setAllChecked(false);
        QVERIFY(grid.checkedRows().isEmpty());
        grid.setAllChecked(true);
        QCOMPARE(grid.checkedRows().size(), 2);
        QCOMPARE(grid.columnCount(), 3);   // the check column is not a data column
    }

    void layoutSaveAndRestore()
    {
        {
            DataGrid grid;
            Dataset ds;
            setUpGrid(grid, ds);
            // The order becomes price, code, name. The next two calls count by the new positions,
            // so they widen SPCODE and hide SPNAME.
            grid.moveColumn(2, 0);
            grid.setColumnWidth(1, 240);
            grid.setColumnVisible(2, false);
            GridLayout::Save(u"frmZlSp"_s, &grid);
        }
        DataGrid grid;
        Dataset ds;
        setUpGrid(grid, ds);
        GridLayout::Restore(u"frmZlSp"_s, &grid);
        QCOMPARE(grid.columnField(0), u"SPINPRICE"_s);
        QCOMPARE(grid.columnField(1), u"SPCODE"_s);
        QCOMPARE(grid.columnWidth(1), 240);
        QVERIFY(!grid.columnVisible(2));

        // A width over 800 in the file comes back as 100.
        {
            // Column1 lines up with position 1, where the saved layout put SPCODE, and the second
            // part of the value is its width.
            IniFile ini(m_set->appPath() + u"GridDB/frmZlSp.db"_s);
            ini.writeString(u"DBGridParams"_s, u"Column1"_s, u"SPCODE,900,1"_s);
        }
        DataGrid again;
        Dataset ds2;
        setUpGrid(again, ds2);
        GridLayout::Restore(u"frmZlSp"_s, &again);
        QCOMPARE(again.columnWidth(1), 100);
    }

    void autoFit()
    {
        DataGrid grid;
        Dataset ds;
        setUpGrid(grid, ds);
        grid.show();
        const int logical = grid.logicalColumn(1);
        grid.resizeColumnToContents(logical);
        const int natural = grid.columnWidth(1);
        QVERIFY(natural >= grid.horizontalHeader()->sectionSizeHint(logical));
        // Squeezed first, so the fit has to measure the content again instead of keeping the width
        // it finds.
        grid.setColumnWidth(1, 5);
        // Wider than its columns, the grid shares its spare width out evenly.
        grid.resize(2000, 300);
        AutoFitGridColumns(&grid);
        int used = 0, shown = 0;
        for (int c = 0; c < grid.columnCount(); ++c)
            if (grid.columnVisible(c)) {
                used += grid.columnWidth(c);
                ++shown;
            }
        QVERIFY(grid.columnWidth(1) > natural + 20);
        QVERIFY(used <= grid.viewport()->width());
        // Sharing whole pixels among the shown columns leaves a remainder of less than one pixel
        // each; with three columns, at most 2.
        QVERIFY(used > grid.viewport()->width() - shown);
        // Narrower, each column fits its widest text plus a margin.
        grid.resize(200, 300);
        AutoFitGridColumns(&grid);
        QCOMPARE(grid.columnWidth(1), natural + 20);
    }

    void fetchesOnDemand()
    {
        // Adds S00010 to S00199, 190 products beside the three from init, which makes the 193
        // expected at the end.
        for (int i = 10; i < 200; ++i)
            makeProduct(u"S%1"_s.arg(i, 5, 10, QChar(u'0')));
        DataGrid grid;
        Dataset ds;
        // Set before the helper opens the dataset, so the opening itself stops after the first
        // packet.
        ds.setFetchAll(false);
        setUpGrid(grid, ds);
        QCOMPARE(grid.datasetModel()->rowCount(), Dataset::kPacketRows);
        QVERIFY(grid.datasetModel()->canFetchMore({}));
        grid.resize(400, 300);
        grid.show();
        grid.scrollToBottom();
        // The shown view may have fetched some packets by itself, so the loop takes whatever is
        // left, however many that is.
        while (grid.datasetModel()->canFetchMore({}))
            grid.datasetModel()->fetchMore({});
        QCOMPARE(grid.datasetModel()->rowCount(), 193);
    }
};

QTEST_MAIN(TestDataGrid)
#include "tst_datagrid.moc"
