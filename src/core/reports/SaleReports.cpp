/*
 * Defines the stock-out reports as static Definition objects and computes the date ranges and
 * chart bars that go with them. Each Definition carries a build function that turns the user's
 * input into a Query; the product, unit and handler reports also carry a fill function that groups
 * the rows read, while the bill report lets the engine group. The day, month and year variants
 * share one builder and differ by the PeriodWords they are given. The statements take only bills
 * of type CK, and refer to the bill header as a and its lines as b, so filter columns and keys
 * must use the same aliases.
 */
#include "core/reports/SaleReports.h"

#include "core/reports/ReportStore.h"
#include "core/sql/Dataset.h"

#include <QHash>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace Reports {

namespace {

using F = Format;

// Whatever differs between the day, month and year reports, for both the product and the bill
// variant. The key is an SQL expression on alias a, so it fits only statements that give BUSBILL
// that name.
struct PeriodWords
{
    QString key;            // the period's key of a bill's date
    QString productCommand, productWindow, productCaption, productError;
    QString billWindow, billCaption, billError;
    QString dateCaption, billDateCaption, qtyCaption;
    int printKind;
    Definition::Range range;
    QString productItem, billItem;   // their menu items under the period's item
};

// The keys are leading parts of the date's text: a bill of 2024-03-15 falls under 2024-03-15,
// 2024-03 or 2024. Because year comes first, sorting these texts also sorts them by time.
PeriodWords words(Period p)
{
    switch (p) {
    case Period::Day:
        return {u"CAST(a.DDATE AS VARCHAR(10))"_s, u"mmDaySaleReport"_s,   u"frmDaySale"_s,
                u"每日商品出库统计"_s, u"生成每日出库统计报表错误："_s, u"frmDaySaleBill"_s,
                u"每日商品送货统计"_s, u"生成每日送货统计报表错误："_s, u"业务日期"_s,
                u"日期"_s,             u"总送货数量"_s,        ReportStore::btDaySale,
                Definition::Range::None, u"N5"_s, u"N2"_s};
    case Period::Month:
        return {u"LEFT(a.DDATE, 7)"_s, u"mmMonthSaleReport"_s, u"frmMonthSale"_s,
                u"每月商品出库统计"_s, u"生成每月出库统计报表错误："_s, u"frmMonthSaleBill"_s,
                u"每月商品送货统计"_s, u"生成每月送货统计报表错误："_s, u"月份"_s,
                u"月份"_s,             u"送货总数量"_s,        ReportStore::btMonthSale,
                Definition::Range::Month, u"N10"_s, u"N6"_s};
    case Period::Year:
        break;
    }
    // The year's values stand after the switch so that the function returns on every path.
    return {u"LEFT(a.DDATE, 4)"_s, u"mmYearSaleReport"_s, u"frmYearSale"_s,
            u"年终出库报表"_s,     u"生成年终出库统计报表错误："_s, u"frmYearSaleBill"_s,
            u"年终销售报表"_s,     u"生成年终送货统计报表错误："_s, u"年份"_s,
            u"年份"_s,             u"送货总数量"_s,        ReportStore::btYearSale,
            Definition::Range::Year, u"N14"_s, u"N13"_s};
}

// The callers differ only in readOnly: the product reports pass true for every period, the bill
// reports only for month and year.
Filter approvalFilter(bool readOnly)
{
    return {u"Sh"_s, u"审核状态"_s, ReportPicker::Approval, u"a.ISSH"_s, u"未审核;已审核"_s, true, readOnly};
}

Definition makeByProduct(Period p)
{
    const PeriodWords w = words(p);
    const bool chosen = p != Period::Day;   // the month and year windows' units and handlers are picked only
    Definition d;
    d.command = w.productItem;
    d.windowName = w.productWindow;
    d.caption = w.productCaption;
    d.rightsModule = w.productCommand;
    d.printKind = w.printKind;
    d.range = w.range;
    d.errorText = w.productError;
    d.errorTitle = u"错误提示"_s;
    d.fieldInfoFilters = {u"FTABLENAME='ZLSPINFO'"_s};
    d.columns = {{u"DDATE"_s, w.dateCaption},
                 {u"SPCODE"_s, u"商品编码"_s},
                 {u"SPNAME"_s, u"商品名称"_s},
                 {u"SPKG"_s, u"规格型号"_s},
                 {u"SPDW"_s, u"计量单位"_s},
                 {u"SPPINPAI"_s, u"品牌名称"_s},
                 {u"SPCOLOR"_s, u"颜色名称"_s},
                 {u"SPSN"_s, u"条形码"_s},
                 {u"SPQTY"_s, w.qtyCaption, F::Money, true},
                 {u"SPMONEY"_s, u"商品总金额"_s, F::Money, true}};
    d.printColumns = {u"DDATE"_s, u"SPCODE"_s, u"SPNAME"_s, u"SPKG"_s, u"SPDW"_s, u"SPQTY"_s, u"SPMONEY"_s};
    d.filters = {{u"Unit"_s, u"单位名称"_s, ReportPicker::Unit, u"a.CUSNAME"_s, {}, false, chosen},
                 {u"Man"_s, u"经手人"_s, ReportPicker::Employee, u"a.BILLMAN"_s, {}, true, chosen},
                 approvalFilter(true),
                 {u"MoneyType"_s, u"结算方式"_s, ReportPicker::SimpleList, u"a.MONEYTYPE"_s, u"7"_s},
                 {u"ShType"_s, u"出库类型"_s, ReportPicker::SimpleList, u"a.SHTYPE"_s, u"11"_s},
                 {u"SpCode"_s, u"货品编码"_s, ReportPicker::Product, u"b.SPCODE"_s, u"SpCode"_s},
                 {u"SpName"_s, u"货品名称"_s, ReportPicker::Product, u"b.SPNAME"_s, u"SpName"_s},
                 {u"SpKg"_s, u"货品规格"_s, ReportPicker::Product, u"b.SPKG"_s, u"SpKg"_s, true, false, false, u"cbbkg"_s},
                 {u"PinPai"_s, u"品牌名称"_s, ReportPicker::Product, u"b.SPPINPAI"_s, u"SpPinPai"_s},
                 {u"Color"_s, u"颜色名称"_s, ReportPicker::Product, u"b.SPCOLOR"_s, u"SpColor"_s},
                 {u"Sn"_s, u"条形码"_s, ReportPicker::Product, u"b.SPSN"_s, u"SpSn"_s},
                 {u"Class"_s, u"商品类别"_s, ReportPicker::ProductClass, u"c.CLASSID"_s, {}, true, true}};
    d.chartLabel = u"DDATE"_s;
    d.chartValue = u"SPMONEY"_s;
    // Periods form a timeline, which ranking by amount would break up.
    d.chartOrdered = true;
    // The lambda takes a copy because the Definition outlives this function and its local w.
    const QString key = w.key;
    // Grouped here, the texts packed narrow (see GroupRows); the period is the first column.
    d.build = [key](const Definition &def, const Input &in) {
        // These expressions stand in the same order as the key names given to GroupRows in fill,
        // with quantity and money after them; a column added here needs its name there at the same
        // place.
        const QStringList cols{key, u"b.SPCODE"_s, u"b.SPNAME"_s, u"b.SPKG"_s, u"b.SPDW"_s,
                               u"b.SPPINPAI"_s, u"b.SPCOLOR"_s, u"b.SPSN"_s};
        // Two markers are filled at different times: %1 by arg with the column list, {where} later
        // with the conditions of the chosen filters.
        const QString sql = u"SELECT %1, b.SPQTY, b.SPMONEY "_s + kBillsWithLines
                            + ClassJoin(in) + u" WHERE a.BILLTYPE = 'CK' AND a.DDATE BETWEEN :d1 AND :d2{where}"_s;
        Query q = PeriodQuery(def, in, sql.arg(PackedColumns(cols)));
        // The same statement with its columns unpacked. Only the text is kept, since the input is
        // the same and the parameters already in q serve both.
        q.fullWidthSql = PeriodQuery(def, in, sql.arg(cols.join(u", "_s))).sql;
        return q;
    };
    d.fill = [](const Definition &, const Query &q, Dataset &out) {
        return GroupRows(q,
                         {u"DDATE"_s, u"SPCODE"_s, u"SPNAME"_s, u"SPKG"_s, u"SPDW"_s, u"SPPINPAI"_s, u"SPCOLOR"_s,
                          u"SPSN"_s},
                         {u"SPQTY"_s, u"SPMONEY"_s}, out);
    };
    return d;
}

// Totals whole bills per period. It reads only the headers: joined to its lines, a bill of 100
// with three lines would count as 300.
Definition makeByBill(Period p)
{
    const PeriodWords w = words(p);
    Definition d;
    d.command = w.billItem;
    d.windowName = w.billWindow;
    d.caption = w.billCaption;
    d.printKind = w.printKind;
    d.printButton = false;
    d.range = w.range;
    d.errorText = w.billError;
    d.errorTitle = u"错误提示"_s;
    d.columns = {{u"DDATE"_s, w.billDateCaption},
                 {u"BILLMONEY"_s, u"单据总金额"_s, F::Money, true},
                 {u"YHMONEY"_s, u"优惠总金额"_s, F::Money, true},
                 {u"YSMONEY"_s, u"应收总金额"_s, F::Money, true},
                 {u"GETEDMONEY"_s, u"已收总金额"_s, F::Money, true}};
    const bool chosen = p != Period::Day;
    d.filters = {{u"Unit"_s, u"客户名称"_s, ReportPicker::Unit, u"a.CUSNAME"_s, {}, false, chosen},
                 {u"Man"_s, u"经手人"_s, ReportPicker::Employee, u"a.BILLMAN"_s, {}, true, chosen},
                 approvalFilter(chosen)};
    d.chartLabel = u"DDATE"_s;
    d.chartValue = u"YSMONEY"_s;
    d.chartOrdered = true;
    const QString key = w.key;
    // A period is a short key: the engine groups the headers itself.
    d.build = [key](const Definition &def, const Input &in) {
        // The filters land before GROUP BY, so they choose bills and not finished sums. GROUP BY 1
        // and ORDER BY 1 mean the first selected column, which saves repeating the key expression.
        Query q = PeriodQuery(def, in,
                         u"SELECT "_s + key
                             + u" AS DDATE, SUM(a.BILLMONEY) AS BILLMONEY, SUM(a.YHMONEY) AS YHMONEY, "
                               u"SUM(a.YSMONEY) AS YSMONEY, SUM(a.GETEDMONEY) AS GETEDMONEY FROM BUSBILL a "
                               u"WHERE a.BILLTYPE = 'CK' AND a.DDATE BETWEEN :d1 AND :d2{where} GROUP BY 1"_s);
        q.orderBy = u" ORDER BY 1"_s;
        return q;
    };
    return d;
}

// Builds both the report per trading unit and the one per handler; byUnit picks the texts, the
// grouping keys and the single filter. The amounts and the statement around the keys are shared.
Definition makeOut(bool byUnit)
{
    Definition d;
    d.command = byUnit ? u"mmkhsum"_s : u"mmEmpSum"_s;
    d.windowName = byUnit ? u"frmKhSum"_s : u"frmEmpSum"_s;
    d.caption = byUnit ? u"按往来单位统计出库"_s : u"按经手人统计报表"_s;
    d.rightsModule = d.command;
    d.printKind = byUnit ? ReportStore::btKhSum : ReportStore::btEmpSum;
    d.statusButtons = true;
    // The window opens on approved bills; the status buttons can change that.
    d.defaultStatus = 1;
    d.errorText = byUnit ? u"按往来单位统计报表出错："_s : u"按经手人统计报表出错："_s;
    d.errorTitle = u"错误提示"_s;
    const QList<Column> amounts{{u"BILLMONEY"_s, u"单据总金额"_s, F::Money, true},
                                {u"YHMONEY"_s, u"优惠总金额"_s, F::Money, true},
                                {u"YSMONEY"_s, u"应收总金额"_s, F::Money, true},
                                {u"GETEDMONEY"_s, u"已收总金额"_s, F::Money, true}};
    const Column qty{u"BILLQTY"_s, u"送货总数量"_s, F::Quantity, true};
    if (byUnit) {
        // The unit report shows the quantity right after the bill total, hence the split of
        // amounts; the handler report puts it last.
        d.columns = {{u"CUSCODE"_s, u"单位编码"_s}, {u"CUSNAME"_s, u"单位名称"_s}, amounts[0], qty};
        d.columns << amounts.mid(1);
        d.filters = {{u"Unit"_s, u"单位名称"_s, ReportPicker::Unit, u"a.CUSNAME"_s, {}, false}};
        d.printColumns = {u"CUSCODE"_s, u"CUSNAME"_s, u"BILLMONEY"_s, u"BILLQTY"_s, u"YHMONEY"_s, u"YSMONEY"_s,
                          u"GETEDMONEY"_s};
        d.chartLabel = u"CUSNAME"_s;
    } else {
        d.columns = {{u"BILLMAN"_s, u"经手人"_s}};
        d.columns << amounts << qty;
        d.filters = {{u"Man"_s, u"经手人"_s, ReportPicker::Employee, u"a.BILLMAN"_s, {}, false}};
        d.printColumns = {u"BILLMAN"_s, u"BILLMONEY"_s, u"YHMONEY"_s, u"YSMONEY"_s, u"GETEDMONEY"_s, u"BILLQTY"_s};
        d.chartLabel = u"BILLMAN"_s;
    }
    d.chartValue = u"BILLMONEY"_s;
    // The SQL keys and the field names below are parallel lists. Grouping by both code and name
    // gives a unit that was renamed between bills one row per name.
    const QStringList keys = byUnit ? QStringList{u"a.CUSCODE"_s, u"a.CUSNAME"_s} : QStringList{u"a.BILLMAN"_s};
    const QStringList keyFields = byUnit ? QStringList{u"CUSCODE"_s, u"CUSNAME"_s} : QStringList{u"BILLMAN"_s};
    d.build = [keys](const Definition &def, const Input &in) {
        const QString sql = u"SELECT %1, a.BILLMONEY, a.YHMONEY, a.YSMONEY, a.GETEDMONEY, a.BILLQTY FROM BUSBILL a "
                            u"WHERE a.BILLTYPE = 'CK' AND a.DDATE BETWEEN :d1 AND :d2{where}"_s;
        // Only the two-column key is packed; a single key is read as it is, which makes both
        // statements equal for the handler report. The last argument names the column that the
        // status buttons act on.
        Query q = PeriodQuery(def, in, sql.arg(keys.size() > 1 ? PackedColumns(keys) : keys.first()), u"a.ISSH"_s);
        q.fullWidthSql = PeriodQuery(def, in, sql.arg(keys.join(u", "_s)), u"a.ISSH"_s).sql;
        return q;
    };
    d.fill = [keyFields](const Definition &, const Query &q, Dataset &out) {
        return GroupRows(q, keyFields, {u"BILLMONEY"_s, u"YHMONEY"_s, u"YSMONEY"_s, u"GETEDMONEY"_s, u"BILLQTY"_s}, out);
    };
    return d;
}

// The last day comes from the calendar, so 2024-02-10 gives 2024-02-29.
QDate monthEnd(const QDate &d) { return QDate(d.year(), d.month(), d.daysInMonth()); }

} // namespace

const Definition &SaleByProduct(Period period)
{
    // Built once, on the first call, and kept until the program ends, so callers may hold the
    // reference. The enum value is the index: the order here must follow Period.
    static const Definition d[] = {makeByProduct(Period::Day), makeByProduct(Period::Month),
                                   makeByProduct(Period::Year)};
    return d[int(period)];
}

const Definition &SaleByBill(Period period)
{
    static const Definition d[] = {makeByBill(Period::Day), makeByBill(Period::Month), makeByBill(Period::Year)};
    return d[int(period)];
}

const Definition &OutByUnit()
{
    static const Definition d = makeOut(true);
    return d;
}

const Definition &OutByHandler()
{
    static const Definition d = makeOut(false);
    return d;
}

QStringList MonthChoices()
{
    // MonthChoiceRange compares these texts literally; one changed here alone would fall through
    // to the current month.
    return {u"本月"_s, u"上月"_s, u"下月"_s, u"近2月"_s, u"近6月"_s, u"今年"_s, u"上半年"_s, u"下半年"_s};
}

QStringList YearChoices()
{
    QStringList out{u"今年"_s, u"去年"_s};
    // Gives 近2年 up to 近10年, the pattern YearChoiceRange takes apart again.
    for (int n = 2; n <= 10; ++n)
        out << u"近%1年"_s.arg(n);
    return out;
}

// Returns whole months, both ends included. An unknown choice gives the current month.
QPair<QDate, QDate> MonthChoiceRange(const QString &choice, const QDate &today, const QDate &shownEnd)
{
    const QDate month(today.year(), today.month(), 1);
    const int y = today.year();
    if (choice == u"上月"_s || choice == u"下月"_s) {
        // Counted from the month shown, so repeated choices walk on: with 2024-03-31 shown, 上月
        // gives 2024-02-01 to 2024-02-29, and choosing it again gives January. Starting from day 1
        // keeps the result on the first of a month.
        const QDate first = QDate(shownEnd.year(), shownEnd.month(), 1).addMonths(choice == u"上月"_s ? -1 : 1);
        return {first, monthEnd(first)};
    }
    if (choice == u"近2月"_s)
        return {month.addMonths(-1), monthEnd(today)};
    if (choice == u"近6月"_s)
        return {month.addMonths(-5), monthEnd(today)};
    if (choice == u"今年"_s)
        return {QDate(y, 1, 1), QDate(y, 12, 31)};
    if (choice == u"上半年"_s)
        return {QDate(y, 1, 1), QDate(y, 6, 30)};
    if (choice == u"下半年"_s)
        return {QDate(y, 7, 1), QDate(y, 12, 31)};
    return {month, monthEnd(today)};   // "本月"
}

QPair<QDate, QDate> YearChoiceRange(const QString &choice, const QDate &today)
{
    const int y = today.year();
    if (choice == u"去年"_s)
        return {QDate(y - 1, 1, 1), QDate(y - 1, 12, 31)};
    if (choice.startsWith(u"近"_s) && choice.endsWith(u"年"_s)) {
        // Drops the first and last character, so 近10年 leaves 10. Text that is no number becomes 0
        // and ends at the current year below.
        const int n = choice.mid(1, choice.size() - 2).toInt();
        if (n >= 2)
            return {QDate(y - (n - 1), 1, 1), QDate(y, 12, 31)};
    }
    return {QDate(y, 1, 1), QDate(y, 12, 31)};   // "今年"
}

// Sums the rows per label in one pass, then orders the bars. An inactive dataset or an unknown
// field name gives no bars instead of an error.
QList<ChartBar> ChartBars(Dataset &rows, const QString &labelField, const QString &valueField, bool ordered, int top)
{
    QList<ChartBar> bars;
    if (!rows.isActive())
        return bars;
    // Loads the remaining rows first, so that the count used by the loop covers them all.
    rows.fetchAllRows();
    const int label = rows.fieldIndex(labelField), value = rows.fieldIndex(valueField);
    if (label < 0 || value < 0)
        return bars;
    // Maps a label to its place in bars. Sorting moves the bars, so the places hold only while
    // rows are being collected.
    QHash<QString, qsizetype> index;
    for (int r = 0; r < rows.recordCount(); ++r) {
        // Trimming lets labels that differ only in outer blanks share a bar.
        const QString l = rows.cell(r, label).toString().trimmed();
        const Money v = Money::fromVariant(rows.cell(r, value));
        auto it = index.constFind(l);
        if (it == index.constEnd()) {
            // The size before the append is the place the new bar is about to take, so this must
            // come first.
            index.insert(l, bars.size());
            bars << ChartBar{l, v};
        } else {
            bars[*it].value += v;
        }
    }
    if (ordered) {
        // Labels are unique by now, so no ties can arise; as text, 2024-09 comes before 2024-10.
        // The top limit does not apply to periods.
        std::sort(bars.begin(), bars.end(), [](const ChartBar &a, const ChartBar &b) { return a.label < b.label; });
        return bars;
    }
    // Largest first; the stable sort leaves bars of equal value in the order their labels first
    // appeared.
    std::stable_sort(bars.begin(), bars.end(), [](const ChartBar &a, const ChartBar &b) { return b.value < a.value; });
    if (bars.size() > top) {
        Money rest;
        // The tail is added up before resize drops it. With 23 labels and top 20, the three
        // smallest become one bar, 21 in all; that bar stays last even if its sum is larger than
        // others.
        for (qsizetype i = top; i < bars.size(); ++i)
            rest += bars[i].value;
        bars.resize(top);
        bars << ChartBar{u"其他"_s, rest};
    }
    return bars;
}

} // namespace Reports
