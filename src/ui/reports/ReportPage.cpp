/*
 * Builds and drives a report window from a Reports::Definition, which decides the filters,
 * columns, chart, range choices and tools that appear. RefreshRecord reads the panel through
 * input, runs the report into m_rows, keeps the input in m_shown and then brings footer, column
 * widths and chart up to date. The live follower repeats the run with the kept input. With several
 * variants, chooseVariant points m_def at another definition and computes anew. The definitions
 * are held by pointer and must outlive the page.
 */
#include "ui/reports/ReportPage.h"
#include "ui/widgets/GridLayout.h"
#include "ui/widgets/LiveRefresh.h"

#include "core/base/Prompter.h"
#include "core/reports/SaleReports.h"
#include "core/sql/SqlError.h"
#include "core/store/UnitDm.h"
#include "ui/widgets/WindowHooks.h"
#include "ui/widgets/Guard.h"
#include "ui/widgets/ListParts.h"
#include "ui/widgets/Named.h"
#include "ui/widgets/DataGrid.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>

using namespace Qt::StringLiterals;

namespace {
// The title of a report's message tells which box shows it.
void ShowTitled(const QString &title, const QString &text)
{
    if (title == u"错误提示"_s)
        ShowError(text, title);
    else if (title == u"系统警告"_s)
        ShowWarning(text, title);
    else
        ShowInfo(text, title);
}
} // namespace

void ShowColumns(DataGrid *grid, const Reports::Definition &def)
{
    // Old columns go first, because the function runs again on the same grid whenever another
    // variant is chosen.
    grid->clearColumns();
    for (const Reports::Column &c : def.columns) {
        grid->addColumn(c.field, c.caption);
        if (c.red)
            grid->setColumnColor(c.field, Qt::red);
    }
    // Walks the grid's own columns and finds the definition by field name, so a column without a
    // match gets no sum.
    for (int i = 0; i < grid->columnCount(); ++i) {
        const Reports::Column *c = def.column(grid->columnField(i));
        if (c && c->sum)
            grid->setFooterKind(i, GridColumns::FooterKind::Sum);
    }
}

void PrintReportRows(QWidget *parent, const Reports::Definition &def, Dataset &rows, const QDate &from, const QDate &to,
                     const QImage &chart)
{
    // A negative kind marks a report that is not printed, and the call ends silently; a missing
    // print hook, in contrast, is told to the user.
    if (def.printKind < 0)
        return;
    if (!WindowHooks::printReport) {
        ShowInfo(u"本版本还不能打印报表。"_s, u"友情提示"_s);
        return;
    }
    // The dataset goes over by pointer, not as a copy, so it must live as long as the hook works
    // with it.
    WindowHooks::printReport({def.printKind, &rows, from, to, chart, def.caption}, parent);
}

// A single report is a list of one variant, for which no cbbType is created.
TfrmReportPage::TfrmReportPage(const Reports::Definition &def, QWidget *parent)
    : TfrmReportPage(QList<const Reports::Definition *>{&def}, parent)
{
}

// variants must not be empty. The first one gives the window its name, caption, filters, range
// choice and chart. These controls are not rebuilt when another variant is chosen, so the others
// have to get along with them.
TfrmReportPage::TfrmReportPage(const QList<const Reports::Definition *> &variants, QWidget *parent)
    : TfrmBaseQueryLeftManager(parent)
    , m_variants(variants)
    , m_def(variants.first())
    , m_rows(this, variants.first()->windowName)
{
    const Reports::Definition &def = *m_def;
    setObjectName(def.windowName);
    setWindowTitle(def.caption);
    m_rows.setConnectionName(QString::fromLatin1(Tdm::kConnectionName));
    // Computed again for the conditions shown (not what the panel holds since) when bills or
    // stock change on any workstation.
    live = new LiveFollower(this, {LiveEvents::Family::Bills, LiveEvents::Family::Stock}, [this] {
        // There is nothing to repeat before the first successful run, nor after a failed one,
        // which leaves the rows closed.
        if (!m_shown || !m_rows.isActive())
            return;
        Guarded([this] {
            ReloadKeepingPlace(DBGrid, {}, [this] {
                DBGrid->setFooterTotals(Reports::Run(*m_def, *m_shown, m_rows));
                updateChart();
            });
        }, u"刷新报表失败："_s);
    });
    setToolVisible(btnView, !def.viewBillType.isEmpty());
    // Either reason is enough to hide the button: no print kind, or a definition that does not
    // want it.
    if (def.printKind < 0 || !def.printButton)
        setToolVisible(btnPrint, false);
    for (const Reports::Filter &f : def.filters)
        addFilter(f);
    if (variants.size() > 1) {
        Label3 = Named(new QLabel(def.variantCaption, tsLeft), "Label3");
        cbbType = Named(new QComboBox(tsLeft), "cbbType");
        for (const Reports::Definition *v : variants)
            cbbType->addItem(v->variant);
        auto *row = new QHBoxLayout;
        row->addWidget(Label3);
        row->addWidget(cbbType, 1);
        // Index 0 puts the choice above the filters that were added before it.
        m_filters->insertLayout(0, row);
        // activated comes only from the user's own choice, so filling the list or setting it from
        // code starts no computation.
        connect(cbbType, &QComboBox::activated, this, [this](int i) { chooseVariant(i); });
    }
    if (def.range != Reports::Definition::Range::None) {
        // The range's quick choice only sets the dates; "生成报表" computes.
        const bool months = def.range == Reports::Definition::Range::Month;
        Label3 = Named(new QLabel(months ? u"月份选择"_s : u"年份选择"_s, tsLeft), "Label3");
        QComboBox *box = Named(new QComboBox(tsLeft), months ? "cbbMonth" : "cbbYear");
        box->addItems(months ? Reports::MonthChoices() : Reports::YearChoices());
        (months ? cbbMonth : cbbYear) = box;
        auto *row = new QHBoxLayout;
        row->addWidget(Label3);
        row->addWidget(box, 1);
        m_filters->insertLayout(0, row);
        connect(box, &QComboBox::activated, this, [this, box, months] {
            // The month choice also takes the end date now in the panel into account; the year
            // choice depends on today alone.
            const QPair<QDate, QDate> r = months
                                              ? Reports::MonthChoiceRange(box->currentText(), QDate::currentDate(), dDate2->date())
                                              : Reports::YearChoiceRange(box->currentText(), QDate::currentDate());
            dDate1->setDate(r.first);
            dDate2->setDate(r.second);
        });
        // A year report starts with the whole current year instead of the panel's usual start
        // range.
        if (!months)
            useYearRange();
    }
    if (!def.panelNotes.isEmpty()) {
        auto *note = new QLabel(def.panelNotes.join(u'\n'), tsLeft);
        // The grouping or the range choice may have taken the name Label3 already. Only when
        // neither did does the note become Label3 itself.
        note->setObjectName(Label3 ? u"lbNote"_s : u"Label3"_s);
        note->setWordWrap(true);
        if (!Label3)
            Label3 = note;
        m_filters->addWidget(note);
    }
    if (def.statusButtons) {
        addStatusButtons();
        // 1 starts with approved bills, 2 with unapproved ones, any other number with all.
        // setChecked does not raise clicked, so this starts no computation.
        QRadioButton *start = def.defaultStatus == 1 ? RadioButton1 : def.defaultStatus == 2 ? RadioButton2 : RadioButton3;
        start->setChecked(true);
    }
    // The dates are only hidden: input still reads them, while RefreshRecord leaves out its test
    // of their order for such a report.
    if (!def.dateRange) {
        const QList<QWidget *> dates{Label1, Label2, dDate1, dDate2};
        for (QWidget *w : dates)
            w->hide();
    }
    DBGrid->setDataset(&m_rows);
    ShowColumns(DBGrid, def);
    addChart(def);
    // Tab follows the panel from top to bottom: dates, choices, filters, status, then the button.
    QList<QWidget *> chain{dDate1, dDate2};
    for (QComboBox *c : {cbbType, cbbMonth, cbbYear})
        if (c)
            chain << c;
    for (const Reports::Filter &f : def.filters)
        chain << filterCheck(f.name) << filterCombo(f.name);
    // These controls exist only where the definition asked for them, and setTabOrder needs real
    // widgets.
    for (QWidget *w : {static_cast<QWidget *>(RadioButton1), static_cast<QWidget *>(RadioButton2),
                       static_cast<QWidget *>(RadioButton3), static_cast<QWidget *>(chkChart)})
        if (w)
            chain << w;
    chain << btnCount << DBGrid;
    for (qsizetype i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
}

void TfrmReportPage::addChart(const Reports::Definition &def)
{
    if (!def.chartValue.isEmpty()) {
        // The chart under the grid, following its rows; the clerk may switch it off.
        chkChart = Named(new QCheckBox(u"显示图表"_s, tsLeft), "chkChart");
        chkChart->setChecked(true);
        m_filters->addWidget(chkChart);
        chart = Named(new BarChart(Panel1), "chart");
        chart->setMaximumHeight(280);
        // Grid and chart share the height 3 to 1, so of 800 pixels the grid gets about 600 and the
        // chart about 200. Above the chart's limit of 280 the grid takes the rest.
        if (auto *box = qobject_cast<QBoxLayout *>(Panel1->layout())) {
            box->addWidget(chart, 1);
            box->setStretchFactor(DBGrid, 3);
        }
        // The bars are not kept up to date while the chart is off, so switching it on has to set
        // them again.
        connect(chkChart, &QCheckBox::toggled, this, [this](bool on) {
            chart->setVisible(on);
            if (on)
                Guarded([this] { updateChart(); });
        });
    }
}

void TfrmReportPage::updateChart()
{
    // isVisibleTo asks whether the chart would show if the page did, so a chart on a page not yet
    // on screen gets its bars too.
    if (!chart || !chart->isVisibleTo(this))
        return;
    // Closed rows give an empty list, so the bars of an earlier run do not stay after a failed
    // one.
    chart->setBars(m_rows.isActive() ? Reports::ChartBars(m_rows, m_def->chartLabel, m_def->chartValue, m_def->chartOrdered)
                                     : QList<Reports::ChartBar>());
}

void TfrmReportPage::chooseVariant(int index)
{
    // Choosing the variant already shown does nothing, not even compute again.
    if (index < 0 || index >= m_variants.size() || m_variants.at(index) == m_def)
        return;
    m_def = m_variants.at(index);
    // The old rows belong to the former definition. Closed, they also keep the live follower from
    // running the new definition with the old m_shown if the refresh below stops early.
    m_rows.close();
    ShowColumns(DBGrid, *m_def);
    Guarded([this] { RefreshRecord(); });
}

void TfrmReportPage::ViewRecord()
{
    if (m_def->viewBillType.isEmpty())
        return;
    // The bill is found through the current row's BILLCODE. Rows without that field or with a
    // blank code open nothing, and no message appears.
    const Field f = m_rows.findField(u"BILLCODE"_s);
    const QString code = f.isValid() ? f.asString().trimmed() : QString();
    if (code.isEmpty())
        return;
    if (!WindowHooks::viewBill)
        return;
    try {
        WindowHooks::viewBill(m_def->viewBillType, code, this);
    } catch (const std::exception &e) {
        ShowError(u"打开窗体失败。"_s + ErrorText(e), u"错误提示"_s);
    }
}

Reports::Input TfrmReportPage::input() const
{
    Reports::Input in;
    in.from = dDate1->date();
    in.to = dDate2->date();
    // Unticked and blank filters are left out altogether, so only filled conditions reach the
    // report. Their text goes over untrimmed.
    for (const Reports::Filter &f : m_def->filters) {
        const QString v = filterValue(f.name, false);
        if (!v.isEmpty())
            in.values.insert(f.name, v);
    }
    // 0 means all bills. It results from RadioButton3 and also from a report without status
    // buttons, where the pointers are null.
    in.status = RadioButton1 && RadioButton1->isChecked()   ? 1
                : RadioButton2 && RadioButton2->isChecked() ? 2
                                                            : 0;
    return in;
}

void TfrmReportPage::RefreshRecord()
{
    // Equal dates pass and give a single day. The test comes before anything is touched, so a
    // refused range leaves the present rows as they are.
    if (m_def->dateRange && dDate1->date() > dDate2->date()) {
        ShowWarning(u"开始日期不能晚于结束日期。"_s, u"系统警告"_s);
        dDate1->setFocus();
        return;
    }
    ProgressScope busy(u"正在获取数据…请稍后！"_s);
    try {
        const Reports::Input in = input();
        const QHash<QString, Money> sums = Reports::Run(*m_def, in, m_rows);
        // Kept only after Run has returned, so m_shown always describes a run that succeeded.
        m_shown = in;
        DBGrid->setFooterTotals(sums);
        // Without a layout of the user's own the columns fit what they show: a grouping's at
        // every computation, the others once there are rows to fit.
        Tdm *dm = Tdm::instance();
        const bool ownLayout = dm && GridLayout::HasSaved(objectName());
        // A page with groupings is fitted at every run, because each grouping may bring other
        // columns. The others are fitted once: a first run with 0 rows fits nothing, the next with
        // 12 rows does and sets m_fitted, and later runs leave the widths alone.
        if (cbbType || (!ownLayout && !m_fitted && m_rows.isActive() && !m_rows.isEmpty())) {
            AutoFitGridColumns(DBGrid);
            m_fitted = !m_rows.isEmpty();
        }
        updateChart();
    } catch (const Reports::ChoiceError &e) {
        // A typed unit, handler or class that does not exist: said plainly, the filter focused.
        m_rows.close();
        DBGrid->setFooterTotals({});
        updateChart();
        ShowWarning(e.message(), u"系统警告"_s);
        if (QWidget *box = findChild<QWidget *>(filterComboName(e.filter())))
            box->setFocus();
    } catch (const std::exception &e) {
        // Closed before updateChart runs, which then finds the rows inactive and empties the
        // chart. Rows, footer and chart are thus cleared together.
        m_rows.close();
        DBGrid->setFooterTotals({});
        updateChart();
        ShowTitled(m_def->errorTitle, m_def->errorText + ErrorText(e));
    }
}

void TfrmReportPage::PrintRecord()
{
    // The chart as the clerk sees it: only while it is shown and has bars.
    QImage picture;
    // addChart creates chart and check box together, so the test of chart covers chkChart as well.
    // The picture has a fixed size, whatever the window's size.
    if (chart && chkChart->isChecked() && !chart->bars().isEmpty())
        picture = chart->picture(QSize(960, 560));
    PrintReportRows(this, *m_def, m_rows, dDate1->date(), dDate2->date(), picture);
}
