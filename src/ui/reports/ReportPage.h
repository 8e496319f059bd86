#pragma once

#include <optional>

#include "core/base/Money.h"
#include "core/reports/ReportDef.h"
#include "core/sql/Dataset.h"
#include "ui/reports/UnitBaseQueryManagerForm.h"
#include "ui/widgets/BarChart.h"

#include <QImage>

// Any report of the core, shown: its filters on the left, its columns with their formats and
// footers (totalled over every row found), export and printing from the page's own rows. A
// report window only names its definition.
class TfrmReportPage : public TfrmBaseQueryLeftManager
{
    Q_OBJECT
public:
    explicit TfrmReportPage(const Reports::Definition &def, QWidget *parent = nullptr);
    // One window, several groupings: the first is shown at start, "cbbType" chooses.
    explicit TfrmReportPage(const QList<const Reports::Definition *> &variants, QWidget *parent = nullptr);

    void ViewRecord() override;
    void RefreshRecord() override;
    void PrintRecord() override;
    QString moduleName() const override { return m_def->rightsModule; }
    QStringList fieldInfoFilters() const override { return m_def->fieldInfoFilters; }

    // What the panel holds now.
    Reports::Input input() const;
    const Reports::Definition &definition() const { return *m_def; }
    Dataset &rows() { return m_rows; }

    QLabel *Label3 = nullptr;      // the grouping's or the range choice's caption, or the panel's note
    QComboBox *cbbType = nullptr;  // the groupings, where there are several
    QComboBox *cbbMonth = nullptr, *cbbYear = nullptr;   // quick choices of the range
    QCheckBox *chkChart = nullptr; // "显示图表", where the report has a chart
    BarChart *chart = nullptr;

private:
    void chooseVariant(int index);
    void updateChart();
    void addChart(const Reports::Definition &def);
    QList<const Reports::Definition *> m_variants;
    const Reports::Definition *m_def;
    Dataset m_rows;
    bool m_fitted = false;
    std::optional<Reports::Input> m_shown;   // what the rows were computed for

public:
    class LiveFollower *live = nullptr;      // computes again when bills or stock change anywhere
};

// Sets a grid's columns from a definition: captions, footers, red columns.
void ShowColumns(DataGrid *grid, const Reports::Definition &def);
// Prints rows of a report through the print window with its kind (every row read first), and
// the chart, when there is one, on a page after them.
void PrintReportRows(QWidget *parent, const Reports::Definition &def, Dataset &rows, const QDate &from = {},
                     const QDate &to = {}, const QImage &chart = {});
