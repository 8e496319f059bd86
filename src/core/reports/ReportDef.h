#pragma once

#include "core/base/Money.h"
#include "core/reports/Conditions.h"
#include "core/sql/SqlError.h"
#include "core/sql/SqlText.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class Dataset;

// What fills a report's filter drop-down.
// Approval: the fixed items "未审核" and "已审核"; the first is unapproved, anything else approved.
enum class ReportPicker { Warehouse, Product, SimpleList, ProductClass, Unit, Employee, Approval };

// A report, declared once: its query (typed input → SQL with bound parameters), its columns with
// captions, formats and footers, its filters, and what the window around it needs to know
// (caption, rights module, print kind, messages). One runner executes every definition; one
// page shows any of them.
namespace Reports {

enum class Format { Text, Quantity, Price, Money, Date, Boolean };

struct Column
{
    QString field;            // as the result names it, upper case
    QString caption;
    Format format = Format::Text;
    bool sum = false;         // footer: the total over every row the report finds
    bool red = false;         // column and title drawn in red
    QString boolText = {};    // "yes;no" for a boolean column
};

// A filter of the left panel: check box "btn" + name and drop-down "cbb" + name, filled by its
// picker (`detail`: the product field taken, or the simple-list type), compared with `column`.
struct Filter
{
    QString name, caption;
    ReportPicker picker;
    QString column;
    QString detail = {};
    bool trimmed = true;
    bool readOnly = false;
    bool checked = false;
    QString comboName = {};   // the drop-down's name when it is not "cbb" + name
};

// A filter value that is no real choice: a trading unit, employee or class that does not exist.
// Its message says so; `filter` names the filter.
class ChoiceError : public SqlError
{
public:
    ChoiceError(const QString &filter, const QString &message) : SqlError(message), m_filter(filter) {}
    QString filter() const { return m_filter; }

private:
    QString m_filter;
};

// What the clerk chose.
struct Input
{
    QDate from, to;
    QHash<QString, QString> values;   // filter name → text as typed, for ticked filters only
    int status = 0;                   // 1 approved, 2 unapproved, 0 all
};

// A report's statement: the rows (without their order) and its bound values.
struct Query
{
    QString sql;
    QString orderBy;                   // " ORDER BY …", for the rows only
    SqlParams params;
    // Footer expressions by field that are not the plain SUM of the column over the rows;
    // "{rows}" stands for the rows' statement.
    QHash<QString, QString> totals;
    // The statement at the columns' full widths, where `sql` reads them narrower (a value
    // longer than that makes `sql` fail, and this is read instead).
    QString fullWidthSql;
};

struct Definition
{
    QString command;          // the menu command that opens it
    QString windowName;       // objectName of its page, and the name of its saved layout
    QString caption;
    QString rightsModule;     // empty: none of its own
    int printKind = -1;       // report kind of its print templates; -1 it does not print
    bool dateRange = true;
    bool statusButtons = false;
    int defaultStatus = 0;
    bool packets = true;      // rows read as they are shown
    bool printButton = true;  // false: the print button is hidden (the kind still has templates)
    QString viewBillType;     // "RK" or "CK": a row's bill opens read-only in its editor
    QString variant;          // one of several groupings of one window ("按商品统计")
    QString variantCaption;   // the caption of the grouping's drop-down ("统计类型")
    QStringList panelNotes;   // lines of text under the filters
    // A quick choice of the range beside the dates: none, months ("本月", …) or years ("今年",
    // …); a year window starts on the current year.
    enum class Range { None, Month, Year } range = Range::None;
    // The chart beside the rows: the bars' labels and values, and whether the labels are
    // periods kept in order (else the largest bars first).
    QString chartLabel, chartValue;
    bool chartOrdered = false;
    QList<Column> columns;
    QList<Filter> filters;
    QStringList printColumns;       // the columns of its default print template, in order
    QStringList fieldInfoFilters;   // SYSFIELDINFO filters for the captions of user fields
    QString errorText, errorTitle;  // a failed computation: errorText + the driver's text
    std::function<Query(const Definition &, const Input &)> build;
    // Reports the engine cannot group fast (its sorts take every text column at its declared
    // width) are grouped here instead: `fill` reads what `build` gives and puts the finished
    // rows into an in-memory data set, returning the footer totals over all of them.
    std::function<QHash<QString, Money>(const Definition &, const Query &, Dataset &)> fill;

    const Column *column(const QString &field) const;
};

// The conditions of the ticked filters, in declaration order, with bound values. Throws
// ChoiceError for a trading unit, employee or class that does not exist (a unit or employee
// counts when a bill names it, so a former name still finds its bills).
Conditions FilterConditions(const Definition &def, const Input &in);
// The same, appended to conditions already made (values: filter name → text as typed).
void AddFilterConditions(Conditions &c, const QList<Filter> &filters, const QHash<QString, QString> &values);

// Opens `rows` on the report for the input (display formats set from the settings) and returns
// the footer totals over every row found, exact. Throws SqlError with nothing opened.
QHash<QString, Money> Run(const Definition &def, const Input &in, Dataset &rows);
// Opens `rows` on a query of the definition (in packets when it says so), formats set.
void OpenRows(const Definition &def, const Query &query, Dataset &rows);
// Groups a query's rows here instead of in the engine: its first columns are the group (texts
// compared as the engine compares them: trailing blanks do not count, NULL apart from empty),
// the rest are summed exactly (the group may also come packed, see PackedColumns). `out` gets the fields `keys` + `sums`, rows in key order; returns
// the sums over every row. With a `fullWidthSql`, a narrow statement the engine refuses for a
// truncated value is read again at full width.
QHash<QString, Money> GroupRows(const Query &query, const QStringList &keys, const QStringList &sums, Dataset &out);
// The group's columns packed into one text the engine hands over narrow (what it sends is
// as wide as the columns' declared widths, not their contents): each value or, for NULL,
// ASCII 2, separated by ASCII 1, cut to 300 characters. GroupRows unpacks it; a longer
// group makes the statement fail and `fullWidthSql` is read.
QString PackedColumns(const QStringList &columns);
// A text as the engine compares it: trailing blanks cut.
QString AsCompared(const QVariant &v);

// A report's statement over a period: ":d1" and ":d2" bound to the input's dates, the ticked
// filters' conditions and, with a `statusColumn`, the approval state put where "{where}" stands.
Query PeriodQuery(const Definition &def, const Input &in, const QString &sql, const QString &statusColumn = {});
// The product table for the class filter, joined only when that filter is ticked (lines of
// products removed since still count: a LEFT JOIN, and the product columns are the line's own).
QString ClassJoin(const Input &in);

// A period's bills and their lines, "a" and "b", read from the bills by the date index. Joined
// plainly, the optimizer starts from every line whenever nothing but the date narrows the bills
// (a year of lines read for a month); the expression on the bill's side keeps it on the bills.
inline const QString kBillsWithLines = QStringLiteral("FROM BUSBILL a JOIN BUSBILL_2 b ON b.BILLCODE = a.BILLCODE || ''");

// The footer totals alone.
QHash<QString, Money> Totals(const Definition &def, const Query &query);
// Display formats of the definition's columns on an open data set.
void ApplyFormats(const Definition &def, Dataset &rows);
// The display pattern of a format ("0.00" and the like from the settings); empty for text.
QString FormatPattern(Format format);

} // namespace Reports
