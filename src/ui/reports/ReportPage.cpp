#include "ui/reports/ReportPage.h"

#include "core/base/Prompter.h"
#include "core/sql/SqlError.h"
#include "core/store/UnitDm.h"
#include "ui/print/Unit_BillReport.h"
#include "ui/widgets/DataGrid.h"

#include <QCheckBox>
#include <QDateEdit>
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
    grid->clearColumns();
    for (const Reports::Column &c : def.columns) {
        grid->addColumn(c.field, c.caption);
        if (c.red)
            grid->setColumnColor(c.field, Qt::red);
    }
    for (int i = 0; i < grid->columnCount(); ++i) {
        const Reports::Column *c = def.column(grid->columnField(i));
        if (c && c->sum)
            grid->setFooterKind(i, GridColumns::FooterKind::Sum);
    }
}

void PrintReportRows(QWidget *parent, const Reports::Definition &def, Dataset &rows, const QDate &from, const QDate &to)
{
    if (def.printKind < 0)
        return;
    rows.fetchAllRows();
    TfrmBillReport report(parent);
    report.FBeginDate = from.isValid() ? QDateTime(from, QTime(0, 0)) : QDateTime();
    report.FEndDate = to.isValid() ? QDateTime(to, QTime(0, 0)) : QDateTime();
    report.ShowReport(def.printKind, &rows, &rows);
}

TfrmReportPage::TfrmReportPage(const Reports::Definition &def, QWidget *parent)
    : TfrmBaseQueryLeftManager(parent)
    , m_def(def)
    , m_rows(this, def.windowName)
{
    setObjectName(def.windowName);
    setWindowTitle(def.caption);
    m_rows.setConnectionName(QString::fromLatin1(Tdm::kConnectionName));
    setToolVisible(btnView, false);
    if (def.printKind < 0)
        setToolVisible(btnPrint, false);
    for (const Reports::Filter &f : def.filters)
        addFilter(f);
    if (def.statusButtons) {
        addStatusButtons();
        QRadioButton *start = def.defaultStatus == 1 ? RadioButton1 : def.defaultStatus == 2 ? RadioButton2 : RadioButton3;
        start->setChecked(true);
    }
    if (!def.dateRange) {
        const QList<QWidget *> dates{Label1, Label2, dDate1, dDate2};
        for (QWidget *w : dates)
            w->hide();
    }
    DBGrid->setDataset(&m_rows);
    ShowColumns(DBGrid, def);
}

Reports::Input TfrmReportPage::input() const
{
    Reports::Input in;
    in.from = dDate1->date();
    in.to = dDate2->date();
    for (const Reports::Filter &f : m_def.filters) {
        const QString v = filterValue(f.name, false);
        if (!v.isEmpty())
            in.values.insert(f.name, v);
    }
    in.status = RadioButton1 && RadioButton1->isChecked()   ? 1
                : RadioButton2 && RadioButton2->isChecked() ? 2
                                                            : 0;
    return in;
}

void TfrmReportPage::RefreshRecord()
{
    if (m_def.dateRange && dDate1->date() > dDate2->date()) {
        ShowWarning(u"开始日期不能晚于结束日期。"_s, u"系统警告"_s);
        dDate1->setFocus();
        return;
    }
    ProgressScope busy(u"正在获取数据…请稍后！"_s);
    try {
        const QHash<QString, Money> sums = Reports::Run(m_def, input(), m_rows);
        DBGrid->setFooterTotals(sums);
    } catch (const std::exception &e) {
        m_rows.close();
        DBGrid->setFooterTotals({});
        ShowTitled(m_def.errorTitle, m_def.errorText + ErrorText(e));
    }
}

void TfrmReportPage::PrintRecord()
{
    PrintReportRows(this, m_def, m_rows, dDate1->date(), dDate2->date());
}
