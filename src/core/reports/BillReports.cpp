/*
 * Builds the definitions of the bill reports: line lists, grouped statistics, amounts owed and
 * profit. Each make function fills a Definition with captions, columns and filters, plus a build
 * function that turns the user's input into a query through PeriodQuery. The statistics and the
 * amounts owed also set a fill function, which passes that query to GroupRows to add up the rows.
 * Stock-in and stock-out share their builders and differ by a Words value. The public functions
 * build each definition on first use and keep it, so the references and pointers they return stay
 * valid.
 */
#include "core/reports/BillReports.h"

#include "core/reports/ReportStore.h"
#include "core/reports/SaleReports.h"
#include "core/reports/StockReports.h"

using namespace Qt::StringLiterals;

namespace Reports {

namespace {

using F = Format;

// What a stock-in or stock-out report says in its own words.
struct Words
{
    // Set into the SQL as a quoted literal and also used as the bill type to view, so it must be a
    // plain constant.
    QString type;           // "RK", "CK"
    bool out;
    QString unitCaption;    // the trading-unit filter's caption
    QString typeCaption;    // "入库类型" / "出库类型"
    // Turned into text for the bill-type filter, which names its simple list by number.
    int typeList;           // the simple list of in- or out-types
    QString flag;           // SYSFIELDINFO flag of the bill's user fields
};

const Words kIn{u"RK"_s, false, u"对方单位"_s, u"入库类型"_s, 10, u"CKJH"_s};
const Words kOut{u"CK"_s, true, u"单位名称"_s, u"出库类型"_s, 11, u"SXCH"_s};

Filter unitFilter(const QString &caption, bool readOnly = false)
{
    // The unit is compared as typed.
    return {u"Unit"_s, caption, ReportPicker::Unit, u"a.CUSNAME"_s, {}, false, readOnly};
}

// The product filters of the line lists, statistics and line profit, on the line's own copy.
QList<Filter> productFilters(bool fromLists)
{
    // Specification, brand and colour are picked either from simple lists or from the products.
    // The fifth value of their filters must follow that choice: a list number such as "3" for a
    // simple list, a name such as SpKg for the product picker.
    const ReportPicker listed = fromLists ? ReportPicker::SimpleList : ReportPicker::Product;
    // The conditions use the aliases a, b and c. The queries behind these filters start from
    // kBillsWithLines and add ClassJoin(in), which has to come before the WHERE because the class
    // filter tests c.CLASSID.
    return {{u"SpCode"_s, u"货品编码"_s, ReportPicker::Product, u"b.SPCODE"_s, u"SpCode"_s},
            {u"SpName"_s, u"货品名称"_s, ReportPicker::Product, u"b.SPNAME"_s, u"SpName"_s},
            {u"SpKg"_s, u"货品规格"_s, listed, u"b.SPKG"_s, fromLists ? u"3"_s : u"SpKg"_s, true, false, false, u"cbbkg"_s},
            {u"PinPai"_s, u"品牌名称"_s, listed, u"b.SPPINPAI"_s, fromLists ? u"2"_s : u"SpPinPai"_s},
            {u"Color"_s, u"颜色名称"_s, listed, u"b.SPCOLOR"_s, fromLists ? u"1"_s : u"SpColor"_s},
            {u"Sn"_s, u"条形码"_s, ReportPicker::Product, u"b.SPSN"_s, u"SpSn"_s},
            {u"Class"_s, u"商品类别"_s, ReportPicker::ProductClass, u"c.CLASSID"_s, {}, true, true}};
}

// The panel of the line lists and statistics: unit, handler, the product filters, the
// warehouse, and for the line lists the settlement and the bill type.
QList<Filter> lineFilters(const Words &w, bool lineList)
{
    QList<Filter> f{unitFilter(w.unitCaption),
                    {u"Man"_s, u"经  手 人"_s, ReportPicker::Employee, u"a.BILLMAN"_s}};
    f << productFilters(true);
    f << Filter{u"CK"_s, u"仓库名称"_s, ReportPicker::Warehouse, u"a.CKNAME"_s, {}, true, true};
    // Only the line lists filter by settlement and bill type; the statistics stop at the
    // warehouse.
    if (lineList) {
        f << Filter{u"MoneyType"_s, u"结算方式"_s, ReportPicker::SimpleList, u"a.MONEYTYPE"_s, u"7"_s};
        f << Filter{u"ShType"_s, w.typeCaption, ReportPicker::SimpleList, u"a.SHTYPE"_s, QString::number(w.typeList)};
    }
    return f;
}

// ---------------------------------------------------------------- line lists

Definition makeLines(const Words &w)
{
    // The definition drives the query: build makes its SELECT list from d.columns, so a column
    // added below is also read from the database, under its field name.
    Definition d;
    d.command = w.out ? u"mmSXCHDetail"_s : u"mmCKJHDetail"_s;
    d.windowName = w.out ? u"frmSXCHDetail"_s : u"frmCKJHDetail"_s;
    d.caption = w.out ? u"出库单明细表"_s : u"入库单明细表"_s;
    d.rightsModule = d.command;
    d.statusButtons = true;
    d.defaultStatus = 1;
    d.viewBillType = w.type;
    d.fieldInfoFilters = {u"FTABLENAME='ZLSPINFO'"_s, u"FTABLENAME='BUSBILL' and FLAG='"_s + w.flag + u"'"_s};
    d.errorText = w.out ? u"生成出库单明细报表出错："_s : u"生成入库单明细报表出错："_s;
    d.errorTitle = u"错误提示"_s;
    // BILLMONEY and BILLQTY are not marked for a total. They belong to the bill and repeat on each
    // of its lines: a bill of 100 with three lines would add up to 300.
    d.columns = {{u"BILLCODE"_s, w.out ? u"单据编号"_s : u"单据编码"_s},
                 {u"DDATE"_s, u"业务日期"_s, F::Date},
                 {u"BILLMAN"_s, u"经手人"_s},
                 {u"CUSCODE"_s, u"单位编码"_s},
                 {u"CUSNAME"_s, u"单位名称"_s},
                 {u"CUSADDR"_s, u"联系地址"_s},
                 {u"CUSPHONE"_s, u"联系电话"_s},
                 {u"CUSMAN"_s, u"联系人"_s},
                 {u"DBILLCODE"_s, u"订单号码"_s},
                 {u"BILLMONEY"_s, u"单据金额"_s, F::Money},
                 {u"BILLQTY"_s, u"单据数量"_s, F::Quantity}};
    // Each field may be added only once on each path, since the list becomes the SELECT list.
    // YHMONEY is added here for stock-out and further down for stock-in.
    if (w.out)
        d.columns << Column{u"YHMONEY"_s, u"优惠金额"_s, F::Money} << Column{u"YSMONEY"_s, u"应收金额"_s, F::Money}
                  << Column{u"GETEDMONEY"_s, u"已收金额"_s, F::Money};
    else
        d.columns << Column{u"YSMONEY"_s, u"应付金额"_s, F::Money} << Column{u"GETEDMONEY"_s, u"已付金额"_s, F::Money};
    d.columns << Column{u"BILLNOTE"_s, u"摘要说明"_s}
              << Column{u"ISSH"_s, u"审核状态"_s, F::Boolean, false, false, u"已审核;未审核"_s}
              << Column{u"ISPRINT"_s, u"打印状态"_s, F::Boolean, false, false, u"已打印;未打印"_s}
              << Column{u"OPERMAN"_s, u"操作员"_s} << Column{u"INPUTDATE"_s, u"录入时间"_s}
              << Column{u"LASTDATE"_s, u"最后修改时间"_s} << Column{u"FPCODE"_s, u"发票号码"_s}
              << Column{u"SHMAN"_s, u"审核人"_s} << Column{u"MONEYTYPE"_s, u"结算方式"_s}
              << Column{u"SHTYPE"_s, w.typeCaption}
              << Column{u"WLMONEY"_s, w.out ? u"运输费用"_s : u"物流费用"_s, F::Money};
    if (w.out)
        d.columns << Column{u"BILLTYPE"_s, u"单据类型"_s}
                  << Column{u"ISOVER"_s, u"结算状态"_s, F::Boolean, false, false, u"已结算;未结算"_s}
                  << Column{u"MYBILLCODE"_s, u"自定义单号"_s} << Column{u"CARNO"_s, u"送货车号"_s};
    else
        d.columns << Column{u"CKNAME"_s, u"仓库名称"_s} << Column{u"YHMONEY"_s, u"优惠金额"_s, F::Money};
    // From here on the fields come from the bill's lines. Each of them must also stand in
    // lineFields in the build function, or it would be read from the bill instead.
    d.columns << Column{u"SPCODE"_s, u"商品编码"_s} << Column{u"SPNAME"_s, u"商品名称"_s}
              << Column{u"SPKG"_s, u"规格型号"_s} << Column{u"SPDW"_s, w.out ? u"计量单位"_s : u"单位"_s}
              << Column{u"SPPINPAI"_s, w.out ? u"品牌名称"_s : u"品牌"_s}
              << Column{u"SPCOLOR"_s, w.out ? u"商品颜色"_s : u"颜色"_s} << Column{u"SPSN"_s, u"条形码"_s}
              << Column{u"SPPRICE"_s, u"单价"_s, F::Price, w.out} << Column{u"SPQTY"_s, u"数量"_s, F::Quantity, true}
              << Column{u"JK"_s, u"折扣"_s, F::Price} << Column{u"JKPRICE"_s, u"折后价"_s, F::Price}
              << Column{u"SPMONEY"_s, u"金额"_s, F::Money, true} << Column{u"SH"_s, u"序号"_s}
              << Column{u"SPNOTE"_s, u"备注说明"_s};
    if (w.out)
        d.columns << Column{u"SPINPRICE"_s, u"成本价"_s, F::Price};
    d.filters = lineFilters(w, true);
    // The build function keeps its own copy of the type, so it does not hold on to the Words
    // reference after this function returns.
    const QString type = w.type;
    d.build = [type](const Definition &def, const Input &in) {
        // Decides the alias of each column: SPNAME is listed and becomes b.SPNAME, DDATE is not
        // and becomes a.DDATE. BILLCODE is thus taken from the bill. SPINPRICE is listed for both
        // directions although only stock-out shows it.
        static const QStringList lineFields{u"SPCODE"_s, u"SPNAME"_s,  u"SPKG"_s,    u"SPDW"_s, u"SPPINPAI"_s,
                                            u"SPCOLOR"_s, u"SPSN"_s,   u"SPPRICE"_s, u"SPQTY"_s, u"JK"_s,
                                            u"JKPRICE"_s, u"SPMONEY"_s, u"SH"_s,     u"SPNOTE"_s, u"SPINPRICE"_s};
        QStringList cols;
        for (const Column &c : def.columns)
            cols << (lineFields.contains(c.field) ? u"b."_s : u"a."_s) + c.field;
        // The text leaves :d1, :d2 and {where} open and goes to PeriodQuery together with the
        // input. a.ISSH is named as the checked state because this report has status buttons;
        // reports restricted to checked bills write ISSH = TRUE into their own text instead.
        return PeriodQuery(def, in,
                      u"SELECT "_s + cols.join(u", "_s) + u" "_s + kBillsWithLines
                          + ClassJoin(in) + u" WHERE a.BILLTYPE = '"_s + type
                          + u"' AND a.DDATE BETWEEN :d1 AND :d2{where}"_s, u"a.ISSH"_s);
    };
    return d;
}

// ---------------------------------------------------------------- statistics

Definition makeCount(const Words &w, CountBy by)
{
    // The three groupings of one direction share command, window and caption and are told apart by
    // the variant text alone.
    Definition d;
    d.command = w.out ? u"mmXSCount"_s : u"mmCKCount"_s;
    d.windowName = w.out ? u"frmXSCount"_s : u"frmCKCount"_s;
    d.caption = w.out ? u"出库单统计报表"_s : u"入库单统计表"_s;
    d.rightsModule = d.command;
    d.statusButtons = true;
    d.defaultStatus = 1;
    d.errorText = w.out ? u"生成出库单统计报表出错,请重试："_s : u"生成入库单统计报表出错,请重试："_s;
    d.errorTitle = u"系统警告"_s;
    d.variantCaption = u"统计类型"_s;
    const QString qty = w.out ? u"出库数量"_s : u"入库数量"_s;
    const QString money = w.out ? u"出库金额"_s : u"入库金额"_s;
    // The result's columns are named by their titles.
    QList<QPair<QString, QString>> keys;   // column of the line or bill, title
    // Each case sets the leading group keys, outermost first. The order counts twice, as the order
    // of the result's columns and as the order in which the query selects them.
    switch (by) {
    case CountBy::Unit:
        d.variant = u"按往来单位统计"_s;
        keys = {{u"a.CUSCODE"_s, u"单位编码"_s}, {u"a.CUSNAME"_s, u"单位名称"_s}, {u"b.SPCODE"_s, u"商品编码"_s},
                {u"b.SPNAME"_s, u"货品名称"_s}};
        break;
    case CountBy::Handler:
        d.variant = u"按经手人统计"_s;
        keys = {{u"a.BILLMAN"_s, u"经手人"_s}, {u"b.SPCODE"_s, u"商品编码"_s}, {u"b.SPNAME"_s, u"商品名称"_s}};
        break;
    case CountBy::Product:
        d.variant = u"按商品统计"_s;
        keys = {{u"b.SPCODE"_s, u"商品编码"_s}, {u"b.SPNAME"_s, u"商品名称"_s}};
        break;
    }
    // The descriptors belong to the group key as well. Lines of one product code in red and in
    // blue give two rows, and so do lines whose copied specification differs.
    keys << QPair{u"b.SPKG"_s, u"规格型号"_s} << QPair{u"b.SPDW"_s, u"单位"_s} << QPair{u"b.SPCOLOR"_s, u"颜色"_s}
         << QPair{u"b.SPPINPAI"_s, u"品牌"_s} << QPair{u"b.SPSN"_s, u"条形码"_s};
    QStringList keyColumns, keyTitles;
    // The title serves as both field name and caption, so no two keys of a variant may share a
    // title. Both lists are filled in the same pass to keep them parallel.
    for (const auto &[column, title] : keys) {
        keyColumns << column;
        keyTitles << title;
        d.columns << Column{title, title};
    }
    d.columns << Column{qty, qty, F::Quantity, true} << Column{money, money, F::Money, true};
    d.filters = lineFilters(w, false);
    const QString type = w.type;
    // The engine would sort every line at the columns' full widths to group them; they are
    // grouped here instead, read narrow (see GroupRows).
    d.build = [type, keyColumns](const Definition &def, const Input &in) {
        // %1 stays open here and is filled twice below, so that the packed and the plain query
        // differ in nothing but how the key columns are read.
        const QString sql = u"SELECT %1, b.SPQTY, b.SPMONEY "_s + kBillsWithLines
                            + ClassJoin(in) + u" WHERE a.BILLTYPE = '"_s + type
                            + u"' AND a.DDATE BETWEEN :d1 AND :d2{where}"_s;
        Query q = PeriodQuery(def, in, sql.arg(PackedColumns(keyColumns)), u"a.ISSH"_s);
        // Only the text of this second query is kept. It has to run with the parameters already in
        // q, which fits because both are built from the same definition and input.
        q.fullWidthSql = PeriodQuery(def, in, sql.arg(keyColumns.join(u", "_s)), u"a.ISSH"_s).sql;
        return q;
    };
    // The titles do not occur in the SQL, so keys and sums have to match the selected columns by
    // position: the keys first, then SPQTY as the quantity and SPMONEY as the amount. A change to
    // the SELECT list needs the same change here.
    d.fill = [keyTitles, qty, money](const Definition &, const Query &q, Dataset &out) {
        return GroupRows(q, keyTitles, {qty, money}, out);
    };
    return d;
}

// ---------------------------------------------------------------- receivables and payables

Definition makeOwed(const Words &w)
{
    // Serves receivables from stock-out bills and payables from stock-in bills; both read the same
    // columns and differ in wording, command and print kind.
    Definition d;
    const bool out = w.out;
    d.command = out ? u"mmYs"_s : u"mmYf"_s;
    d.windowName = out ? u"frmYsGetCount"_s : u"frmYfGetCount"_s;
    d.caption = out ? u"应收款统计"_s : u"应付款统计"_s;
    d.rightsModule = d.command;
    d.printKind = out ? ReportStore::btNotGetMoney : ReportStore::btNotPayMoney;
    d.errorText = out ? u"统计应收款时发生错误："_s : u"统计应付款时发生错误："_s;
    d.errorTitle = u"错误提示"_s;
    d.panelNotes = {u"提醒：未审核单据不在统计范围内"_s};
    d.columns = {{u"CUSCODE"_s, u"单位编码"_s},
                 {u"CUSNAME"_s, u"单位名称"_s},
                 {u"BILLMONEY"_s, u"单据总金额"_s, F::Money, true},
                 {u"YHMONEY"_s, u"优惠总金额"_s, F::Money, true},
                 {u"YSMONEY"_s, out ? u"应收总金额"_s : u"应付总金额"_s, F::Money, true},
                 {u"GETEDMONEY"_s, out ? u"已收总金额"_s : u"已付总金额"_s, F::Money, true},
                 {u"NOGETMONEY"_s, out ? u"未收总金额"_s : u"未付总金额"_s, F::Money, true}};
    d.printColumns = {u"CUSCODE"_s, u"CUSNAME"_s, u"BILLMONEY"_s, u"YHMONEY"_s, u"YSMONEY"_s, u"GETEDMONEY"_s,
                      u"NOGETMONEY"_s};
    // The unit is the only filter, and it is set read-only here, unlike in the other reports.
    d.filters = {unitFilter(u"对方单位"_s, true)};
    const QString type = w.type;
    // Reads one row per bill, without joining the lines, so a bill's amounts count once however
    // many lines it has. The open amount is worked out per bill before adding up: 100 due and 30
    // received leave 70. No condition is put on that amount, so settled bills also enter the
    // totals.
    d.build = [type](const Definition &def, const Input &in) {
        // Nothing received yet (NULL) is owed in full.
        const QString sql = u"SELECT %1, a.BILLMONEY, a.YHMONEY, COALESCE(a.YSMONEY, 0), COALESCE(a.GETEDMONEY, 0), "
                            u"COALESCE(a.YSMONEY, 0) - COALESCE(a.GETEDMONEY, 0) FROM BUSBILL a "
                            u"WHERE a.ISSH = TRUE AND a.BILLTYPE = '"_s
                            + type + u"' AND a.DDATE BETWEEN :d1 AND :d2{where}"_s;
        // Code and name both form the group, so a unit whose bills carry two different names under
        // one code appears as two rows.
        const QStringList keys{u"a.CUSCODE"_s, u"a.CUSNAME"_s};
        Query q = PeriodQuery(def, in, sql.arg(PackedColumns(keys)));
        q.fullWidthSql = PeriodQuery(def, in, sql.arg(keys.join(u", "_s))).sql;
        return q;
    };
    d.fill = [](const Definition &, const Query &q, Dataset &out) {
        // The names follow the order of the SELECT list: two keys, then five amounts, the last
        // being the difference worked out in the query.
        return GroupRows(q, {u"CUSCODE"_s, u"CUSNAME"_s},
                         {u"BILLMONEY"_s, u"YHMONEY"_s, u"YSMONEY"_s, u"GETEDMONEY"_s, u"NOGETMONEY"_s}, out);
    };
    return d;
}

// ---------------------------------------------------------------- profit

Definition makeLineProfit()
{
    // One row per stock-out line of the checked bills, with the profit worked out in the query.
    Definition d;
    d.command = u"mmSpLR"_s;
    d.windowName = u"frmSpLR"_s;
    d.caption = u"商品利润明细"_s;
    d.rightsModule = d.command;
    d.printKind = ReportStore::btSpLRSum;
    d.printButton = false;
    d.errorText = u"生成商品利润明细出错："_s;
    d.errorTitle = u"错误提示"_s;
    d.panelNotes = {u"未审核单据不在统计范围内"_s};
    // The columns stand in another order than in the SELECT list, so they are matched by field
    // name. That is why the query has to name its derived values MYPRICE and MYMONEY.
    d.columns = {{u"DDATE"_s, u"业务日期"_s, F::Date},
                 {u"BILLCODE"_s, u"单据编号"_s},
                 {u"SPCODE"_s, u"商品编码"_s},
                 {u"SPNAME"_s, u"商品名称"_s},
                 {u"SPKG"_s, u"规格型号"_s},
                 {u"SPDW"_s, u"计量单位"_s},
                 {u"SPPINPAI"_s, u"品牌名称"_s},
                 {u"SPCOLOR"_s, u"颜色名称"_s},
                 {u"SPSN"_s, u"条形码"_s},
                 {u"SPQTY"_s, u"送货数量"_s, F::Money, true},
                 {u"SPPRICE"_s, u"商品单价"_s, F::Price},
                 {u"JK"_s, u"折扣"_s, F::Price},   // a rate: its sum means nothing
                 {u"JKPRICE"_s, u"折后单价"_s, F::Price},
                 {u"SPMONEY"_s, u"送货金额"_s, F::Money, true},
                 {u"MYPRICE"_s, u"成本单价"_s, F::Price},
                 {u"SPINMONEY"_s, u"成本金额"_s, F::Money, true},
                 {u"MYMONEY"_s, u"商品利润"_s, F::Money, true},
                 {u"CUSCODE"_s, u"客户编码"_s},
                 {u"CUSNAME"_s, u"客户名称"_s},
                 {u"BILLMAN"_s, u"经手人"_s}};
    d.printColumns = {u"DDATE"_s, u"BILLCODE"_s, u"SPCODE"_s, u"SPNAME"_s, u"SPQTY"_s, u"JKPRICE"_s,
                      u"SPMONEY"_s, u"SPINMONEY"_s, u"MYMONEY"_s};
    // Here specification, brand and colour are picked from the products, not from the simple lists
    // as in the line lists.
    d.filters = productFilters(false);
    d.filters << Filter{u"Unit"_s, u"单位名称"_s, ReportPicker::Unit, u"a.CUSNAME"_s}
              << Filter{u"Man"_s, u"经手人"_s, ReportPicker::Employee, u"a.BILLMAN"_s};
    // A missing amount counts as 0 in the profit: a line sold for 120 with no stored cost shows a
    // profit of 120, where a plain subtraction would give NULL. Sale amount and cost are
    // themselves shown as stored. The bill type is fixed, since profit is worked out for stock-out
    // only.
    d.build = [](const Definition &def, const Input &in) {
        // The cost is the one stored on each line when the bill was saved; lines of products
        // removed since still count.
        return PeriodQuery(def, in,
                      u"SELECT a.DDATE, b.BILLCODE, a.CUSCODE, a.CUSNAME, a.BILLMAN, b.SPCODE, b.SPNAME, b.SPKG, b.SPDW, "
                      u"b.SPPINPAI, b.SPCOLOR, b.SPSN, b.SPQTY, b.SPPRICE, b.JK, b.JKPRICE, b.SPMONEY, "
                      u"b.SPINPRICE AS MYPRICE, b.SPINMONEY, COALESCE(b.SPMONEY, 0) - COALESCE(b.SPINMONEY, 0) AS MYMONEY "_s
                          + kBillsWithLines
                          + ClassJoin(in)
                          + u" WHERE a.BILLTYPE = 'CK' AND a.ISSH = TRUE AND a.DDATE BETWEEN :d1 AND :d2{where}"_s);
    };
    return d;
}

Definition makeBillProfit()
{
    // One row per stock-out bill. Unlike the line profit it starts from the amount due on the
    // bill, not from the amounts of its lines, so the two reports need not add up to the same
    // figure.
    Definition d;
    d.command = u"mmBillLR"_s;
    d.windowName = u"frmBillLRSum"_s;
    d.caption = u"整张出库单利润统计"_s;
    d.rightsModule = d.command;
    d.printKind = ReportStore::btBillLRSum;
    d.printButton = false;
    d.errorText = u"生成出库单利润报表错误："_s;
    d.errorTitle = u"错误提示"_s;
    d.panelNotes = {u"提醒：未审核单据不在统计范围内"_s, QString(), u"    利润=应收金额-成本金额"_s};
    d.columns = {{u"BILLCODE"_s, u"单据编号"_s},
                 {u"DDATE"_s, u"业务日期"_s, F::Date},
                 {u"CUSCODE"_s, u"单位编码"_s},
                 {u"CUSNAME"_s, u"单位名称"_s},
                 {u"BILLMAN"_s, u"经手人"_s},
                 {u"BILLMONEY"_s, u"单据金额"_s, F::Money, true},
                 {u"YHMONEY"_s, u"优惠金额"_s, F::Money, true},
                 {u"YSMONEY"_s, u"应收金额"_s, F::Money, true},
                 {u"SPINMONEY"_s, u"成本金额"_s, F::Money, true},
                 {u"MYMONEY"_s, u"整单利润"_s, F::Money, true}};
    d.printColumns = {u"BILLCODE"_s, u"DDATE"_s, u"CUSNAME"_s, u"BILLMAN"_s, u"YSMONEY"_s, u"SPINMONEY"_s,
                      u"MYMONEY"_s};
    // Only conditions on the bill itself fit here: the lines are read in subqueries, so alias b is
    // not visible where {where} stands.
    d.filters = {unitFilter(u"单位名称"_s), {u"Man"_s, u"经手人"_s, ReportPicker::Employee, u"a.BILLMAN"_s}};
    // The outer SELECT is needed because the profit uses SPINMONEY, a name that exists only once
    // the inner one is complete. With 500 due and line costs of 200 and NULL, the cost is 200 and
    // the profit 300. EXISTS guarantees at least one line, so the sum is never NULL and needs no
    // COALESCE outside. {where} must stay inside, where alias a is known.
    d.build = [](const Definition &def, const Input &in) {
        // Per bill its lines' cost (NULL as 0), read through the lines' index; bills without
        // lines are not listed.
        return PeriodQuery(def, in,
                      u"SELECT T.*, COALESCE(T.YSMONEY, 0) - T.SPINMONEY AS MYMONEY FROM (SELECT a.BILLCODE, a.DDATE, "
                      u"a.CUSCODE, a.CUSNAME, a.BILLMAN, a.BILLMONEY, a.YHMONEY, a.YSMONEY, "
                      u"(SELECT SUM(COALESCE(b.SPINMONEY, 0)) FROM BUSBILL_2 b WHERE b.BILLCODE = a.BILLCODE) AS SPINMONEY "
                      u"FROM BUSBILL a WHERE a.BILLTYPE = 'CK' AND a.ISSH = TRUE AND a.DDATE BETWEEN :d1 AND :d2{where} "
                      u"AND EXISTS (SELECT 1 FROM BUSBILL_2 b WHERE b.BILLCODE = a.BILLCODE)) T"_s);
    };
    return d;
}

} // namespace

// Built on the first call and shared by all later ones, so callers may keep the reference or
// compare addresses.
const Definition &InBillLines()
{
    static const Definition d = makeLines(kIn);
    return d;
}

const Definition &OutBillLines()
{
    static const Definition d = makeLines(kOut);
    return d;
}

const Definition &InBillCount(CountBy by)
{
    // Indexed by the enum's number, so the entries must stand in the order of CountBy's values.
    // All three are built on the first call, whichever one is asked for.
    static const Definition d[] = {makeCount(kIn, CountBy::Unit), makeCount(kIn, CountBy::Handler),
                                   makeCount(kIn, CountBy::Product)};
    return d[int(by)];
}

const Definition &OutBillCount(CountBy by)
{
    // The same order rule as for the stock-in statistics holds here.
    static const Definition d[] = {makeCount(kOut, CountBy::Unit), makeCount(kOut, CountBy::Handler),
                                   makeCount(kOut, CountBy::Product)};
    return d[int(by)];
}

QList<const Definition *> InBillCounts()
{
    // The pointers lead to the static definitions, so the caller must not delete them; the list
    // itself is made anew on each call.
    return {&InBillCount(CountBy::Unit), &InBillCount(CountBy::Handler), &InBillCount(CountBy::Product)};
}

QList<const Definition *> OutBillCounts()
{
    return {&OutBillCount(CountBy::Unit), &OutBillCount(CountBy::Handler), &OutBillCount(CountBy::Product)};
}

const Definition &Receivables()
{
    // Stock-out bills are what the units still have to pay us.
    static const Definition d = makeOwed(kOut);
    return d;
}

const Definition &Payables()
{
    // Stock-in bills are what we still have to pay the units.
    static const Definition d = makeOwed(kIn);
    return d;
}

const Definition &LineProfit()
{
    static const Definition d = makeLineProfit();
    return d;
}

const Definition &BillProfit()
{
    static const Definition d = makeBillProfit();
    return d;
}

// Gathers definitions from this and the two other report modules. Of those built here it takes the
// ones that set a printKind; the line lists and statistics set none and are left out. A report
// that gets a printKind has to be added by hand.
QList<const Definition *> PrintedReports()
{
    return {&ViewStock(),
            &InOutDetail(),
            &InOutDetailByUnit(),
            &Receivables(),
            &Payables(),
            &LineProfit(),
            &BillProfit(),
            &SaleByProduct(Period::Day),
            &SaleByProduct(Period::Month),
            &SaleByProduct(Period::Year),
            &OutByUnit(),
            &OutByHandler()};
}

} // namespace Reports
