#include "core/reports/StockReports.h"

#include "core/bills/BillOps.h"
#include "core/bills/StockPosting.h"
#include "core/reports/ReportStore.h"
#include "core/sql/SqlError.h"
#include "core/sql/Transaction.h"
#include "core/store/AppState.h"
#include "core/store/UnitDm.h"

#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace Reports {

namespace {

using F = Format;

// The six product filters and the warehouse of the stock reports, each with its column.
QList<Filter> productFilters(const QString &q, bool colourTrimmed)
{
    return {{u"SpCode"_s, u"商品编码"_s, ReportPicker::Product, q + u"SPCODE"_s, u"SpCode"_s},
            {u"SpName"_s, u"商品名称"_s, ReportPicker::Product, q + u"SPNAME"_s, u"SpName"_s},
            {u"SpKg"_s, u"规格型号"_s, ReportPicker::Product, q + u"SPKG"_s, u"SpKg"_s},
            {u"PinPai"_s, u"品牌名称"_s, ReportPicker::Product, q + u"SPPINPAI"_s, u"SpPinPai"_s},
            {u"Color"_s, u"颜色名称"_s, ReportPicker::Product, q + u"SPCOLOR"_s, u"SpColor"_s, colourTrimmed},
            {u"Sn"_s, u"条形码"_s, ReportPicker::Product, q + u"SPSN"_s, u"SpSn"_s},
            {u"CK"_s, u"仓库选择"_s, ReportPicker::Warehouse, q + u"CKNAME"_s, {}, false, true}};
}

// The statement over the period, with the approval state where the report has its buttons.
Query withDates(const Definition &def, const Input &in, const QString &sql)
{
    return PeriodQuery(def, in, sql, def.statusButtons ? u"ISSH"_s : QString());
}


// The summary's rows: per warehouse and distinct set of line attributes, the approved receipts
// and issues, their difference and the quantity in stock now. The engine would sort every line
// with its eight text columns at their declared widths (24 KB a line); grouping here reads each
// line once. Texts group as the engine compares them: exactly, trailing blanks aside; an empty
// value apart from NULL.
QHash<QString, Money> groupInOut(const Query &query, Dataset &out)
{
    struct Group
    {
        QVariantList attrs;   // CKNAME, SPCODE, SPNAME, SPKG, SPDW, SPCOLOR, SPPINPAI, SPSN as first read
        Money inQty, inMoney, outQty, outMoney;
        Money now;   // the stock row's quantity now (0 without one)
    };
    QHash<QString, int> index;
    std::vector<Group> groups;
    QSqlDatabase db = Tdm::instance()->fdCon();
    auto read = [&](const QString &sql) {
        index.clear();
        groups.clear();
        QSqlQuery q = RunQuery(db, sql, query.params);
        QString key;
        QVariant v[8];
        while (NextRow(q)) {
            // One key text: each value with its trailing blanks cut, NULL apart from empty.
            key.clear();
            for (int i = 0; i < 8; ++i) {
                v[i] = q.value(1 + i);
                if (v[i].isNull())
                    key += QChar(1);
                else
                    key += AsCompared(v[i]);
                key += QChar(0);
            }
            auto it = index.constFind(key);
            int g;
            if (it == index.constEnd()) {
                g = int(groups.size());
                index.insert(key, g);
                Group ng;
                for (int i = 0; i < 8; ++i)
                    ng.attrs << v[i];
                ng.now = Money::fromVariant(q.value(11));
                groups.push_back(std::move(ng));
            } else {
                g = it.value();
            }
            Group &grp = groups[g];
            const Money qty = Money::fromVariant(q.value(9)), money = Money::fromVariant(q.value(10));
            if (q.value(0).toString().startsWith(u"RK"_s)) {
                grp.inQty += qty;
                grp.inMoney += money;
            } else {
                grp.outQty += qty;
                grp.outMoney += money;
            }
        }
    };
    try {
        read(query.sql);
    } catch (const SqlError &e) {
        if (query.fullWidthSql.isEmpty() || !e.message().contains(u"truncation"_s, Qt::CaseInsensitive))
            throw;
        read(query.fullWidthSql);
    }
    // A warehouse and product, as the engine joins them.
    auto pairKey = [](const QVariant &ck, const QVariant &code) { return AsCompared(ck) + QChar(0) + AsCompared(code); };

    std::sort(groups.begin(), groups.end(), [](const Group &a, const Group &b) {
        const int ck = QString::compare(a.attrs[0].toString(), b.attrs[0].toString());
        return ck != 0 ? ck < 0 : QString::compare(a.attrs[1].toString(), b.attrs[1].toString()) < 0;
    });
    out.close();
    out.clearFieldDefs();
    for (const char *f : {"SPCODE", "SPNAME", "SPKG", "SPDW", "SPCOLOR", "SPPINPAI", "SPSN", "CKNAME"})
        out.addField(QString::fromLatin1(f), FieldType::String);
    for (const char *f : {"CKJHQTY", "CKJHMONEY", "SXCHQTY", "SXCHMONEY", "THISQTY", "NOWQTY"})
        out.addField(QString::fromLatin1(f), FieldType::Money);
    out.createDataSet();
    QHash<QString, Money> sums;   // every footer, 0 when nothing was found
    for (const char *f : {"CKJHQTY", "CKJHMONEY", "SXCHQTY", "SXCHMONEY", "THISQTY", "NOWQTY"})
        sums.insert(QString::fromLatin1(f), Money());
    QSet<QString> counted;   // a product with two names has two rows: its stock counts once
    for (const Group &g : groups) {
        const QString k = pairKey(g.attrs[0], g.attrs[1]);
        const Money stock = g.now;
        const Money net = g.inQty - g.outQty;
        out.appendRecord({g.attrs[1], g.attrs[2], g.attrs[3], g.attrs[4], g.attrs[5], g.attrs[6], g.attrs[7],
                          g.attrs[0], QVariant::fromValue(g.inQty), QVariant::fromValue(g.inMoney),
                          QVariant::fromValue(g.outQty), QVariant::fromValue(g.outMoney), QVariant::fromValue(net),
                          QVariant::fromValue(stock)});
        sums[u"CKJHQTY"_s] += g.inQty;
        sums[u"CKJHMONEY"_s] += g.inMoney;
        sums[u"SXCHQTY"_s] += g.outQty;
        sums[u"SXCHMONEY"_s] += g.outMoney;
        sums[u"THISQTY"_s] += net;
        if (!counted.contains(k)) {
            counted.insert(k);
            sums[u"NOWQTY"_s] += stock;
        }
    }
    out.first();
    return sums;
}

Definition makeInOutSum()
{
    Definition d;
    d.command = u"mmJXCSUM"_s;
    d.windowName = u"frmInOutSum"_s;
    d.caption = u"进出存汇总"_s;
    // The window takes the rights of the menu command that opens it: the catalogue has no
    // module of another name, and rights fail closed.
    d.rightsModule = u"mmJXCSUM"_s;
    d.columns = {{u"SPCODE"_s, u"商品编码"_s},
                 {u"SPNAME"_s, u"商品名称"_s},
                 {u"SPKG"_s, u"规格型号"_s},
                 {u"SPDW"_s, u"单位"_s},
                 {u"SPCOLOR"_s, u"颜色"_s},
                 {u"SPPINPAI"_s, u"品牌"_s},
                 {u"SPSN"_s, u"条形码"_s},
                 {u"CKNAME"_s, u"仓库名称"_s},
                 {u"CKJHQTY"_s, u"入库总数量"_s, F::Quantity, true},
                 {u"CKJHMONEY"_s, u"入库总金额"_s, F::Money, true},
                 {u"SXCHQTY"_s, u"出库总数量"_s, F::Quantity, true},
                 {u"SXCHMONEY"_s, u"出库总金额"_s, F::Money, true},
                 {u"THISQTY"_s, u"本期结余总数量"_s, F::Quantity, true, true},
                 {u"NOWQTY"_s, u"现有库存数量"_s, F::Quantity, true, true}};
    QList<Filter> f = productFilters(u"T."_s, false);
    // The colour and the warehouse are compared as typed.
    f[6].trimmed = false;
    d.filters = f;
    d.fieldInfoFilters = {u"FTABLENAME='ZLSPINFO'"_s};
    d.errorText = u"生成商品进出存汇总表出错,请重试："_s;
    d.errorTitle = u"系统警告"_s;
    // Lines of approved bills in the period; grouped below. The filters compare the lines'
    // own columns (the product as copied onto the bill, the bill's warehouse).
    d.build = [](const Definition &def, const Input &in) {
        // The engine hands every row over at the columns' declared widths (24 KB a line here);
        // texts read as VARCHAR(100) make that a tenth. Codes and names are far shorter in
        // practice; a longer one makes the narrow statement fail and the full one is read.
        const QString sql = u"SELECT T.BILLTYPE, T.CKNAME, T.SPCODE, T.SPNAME, T.SPKG, T.SPDW, T.SPCOLOR, T.SPPINPAI, "
                            u"T.SPSN, T.SPQTY, T.SPMONEY, T.NOWQTY FROM (SELECT b.BILLTYPE, %1, a.SPQTY, a.SPMONEY, "
                            u"S.SPQTY AS NOWQTY FROM BUSBILL b JOIN BUSBILL_2 a ON a.BILLCODE = b.BILLCODE || '' "
                            u"LEFT JOIN STOCKINFO S ON S.CKNAME = b.CKNAME AND S.SPCODE = a.SPCODE "
                            u"WHERE b.BILLTYPE IN ('RK', 'CK') AND b.ISSH IS TRUE AND b.DDATE BETWEEN :d1 AND :d2) T "
                            u"WHERE 1 = 1{where}"_s;
        QStringList narrow, full;
        for (const char *c : {"b.CKNAME", "a.SPCODE", "a.SPNAME", "a.SPKG", "a.SPDW", "a.SPCOLOR", "a.SPPINPAI", "a.SPSN"}) {
            const QString col = QString::fromLatin1(c);
            full << col;
            narrow << u"CAST("_s + col + u" AS VARCHAR(100)) AS "_s + col.mid(2);
        }
        Query q = withDates(def, in, sql.arg(narrow.join(u", "_s)));
        q.fullWidthSql = withDates(def, in, sql.arg(full.join(u", "_s))).sql;
        return q;
    };
    d.fill = [](const Definition &, const Query &query, Dataset &out) { return groupInOut(query, out); };
    return d;
}

// The columns both ledgers share, and their statement around the two kinds of lines.
QString ledgerSql(const QString &headerColumns, const QString &lineColumns, const QString &outLineColumns)
{
    const QString part = u"SELECT a.CKNAME, a.BILLCODE, a.DDATE, a.BILLMAN, CAST('%1' AS VARCHAR(10)) AS STYPE, a.ISSH, "_s + headerColumns
                         + u"%2 "_s + kBillsWithLines + u" "
                           u"WHERE a.BILLTYPE = '%3' AND a.DDATE BETWEEN :d1 AND :d2"_s;
    return u"SELECT * FROM ("_s + part.arg(u"入库单"_s, lineColumns, u"RK"_s) + u" UNION ALL "_s
           + part.arg(u"出库单"_s, outLineColumns, u"CK"_s) + u") SPINOUT WHERE 1 = 1{where}"_s;
}

QList<Filter> ledgerFilters(bool byUnit)
{
    QList<Filter> f = productFilters(QString(), true);
    f[6].trimmed = false;
    f << Filter{u"Man"_s, u"经手人"_s, ReportPicker::Employee, u"BILLMAN"_s, {}, false};
    if (byUnit)
        f << Filter{u"Unit"_s, u"单位名称"_s, ReportPicker::Unit, u"CUSNAME"_s, {}, false};
    return f;
}

// What both ledgers are: a command that is also their rights module, a print kind, the status
// buttons with approved bills at start, product captions, an error box titled 错误提示.
Definition ledger(const QString &command, const QString &window, const QString &caption, int printKind,
                  const QString &errorText)
{
    Definition d;
    d.command = command;
    d.windowName = window;
    d.caption = caption;
    d.rightsModule = command;
    d.printKind = printKind;
    d.statusButtons = true;
    d.defaultStatus = 1;
    d.fieldInfoFilters = {u"FTABLENAME='ZLSPINFO'"_s};
    d.errorText = errorText;
    d.errorTitle = u"错误提示"_s;
    return d;
}

Definition makeInOutDetail()
{
    Definition d = ledger(u"mmJXCDetail"_s, u"frmInOutDetail"_s, u"库存出入明细报表"_s, ReportStore::btInOutDetail,
                          u"生成商品出入库明细报表错误,请重试："_s);
    d.columns = {{u"CKNAME"_s, u"仓库名称"_s},
                 {u"BILLCODE"_s, u"单据编号"_s},
                 {u"BILLMAN"_s, u"经手人"_s},
                 {u"STYPE"_s, u"单据类型"_s},
                 {u"SPQTY"_s, u"数量变动"_s, F::Quantity, true},
                 {u"SPCODE"_s, u"商品编码"_s},
                 {u"SPNAME"_s, u"商品名称"_s},
                 {u"SPKG"_s, u"规格型号"_s},
                 {u"SPDW"_s, u"单位"_s},
                 {u"SPCOLOR"_s, u"颜色"_s},
                 {u"SPPINPAI"_s, u"品牌"_s},
                 {u"SPSN"_s, u"条形码"_s},
                 {u"ISSH"_s, u"审核状态"_s, F::Boolean, false, false, u"已审核;未审核"_s},
                 {u"DDATE"_s, u"业务日期"_s, F::Date}};
    d.filters = ledgerFilters(false);
    d.printColumns = {u"DDATE"_s, u"BILLCODE"_s, u"STYPE"_s, u"CKNAME"_s, u"SPCODE"_s, u"SPNAME"_s,
                      u"SPKG"_s, u"SPDW"_s, u"SPQTY"_s, u"BILLMAN"_s, u"ISSH"_s};
    d.build = [](const Definition &def, const Input &in) {
        const QString line = u"b.SPCODE, b.SPNAME, b.SPKG, b.SPDW, b.SPCOLOR, b.SPPINPAI, b.SPSN"_s;
        Query q = withDates(def, in,
                            ledgerSql(QString(), u"b.SPQTY, "_s + line, u"(0 - COALESCE(b.SPQTY, 0)) AS SPQTY, "_s + line));
        return q;
    };
    return d;
}

Definition makeInOutDetailByUnit()
{
    Definition d = ledger(u"mmInOutDetailByUnit"_s, u"frmInOutDetailByUnit"_s, u"往来单位出入库明细"_s,
                          ReportStore::btInOutDetailByUnit, u"生成往来单位出入库明细报表错误,请重试："_s);
    d.columns = {{u"CKNAME"_s, u"仓库名称"_s},
                 {u"BILLCODE"_s, u"单据编号"_s},
                 {u"CUSCODE"_s, u"往来单位编码"_s},
                 {u"CUSNAME"_s, u"往来单位名称"_s},
                 {u"DBILLCODE"_s, u"订单号码"_s},
                 {u"MYBILLCODE"_s, u"自定义单号"_s},
                 {u"DDATE"_s, u"业务日期"_s, F::Date},
                 {u"BILLMAN"_s, u"经手人"_s},
                 {u"STYPE"_s, u"单据类型"_s},
                 {u"ISSH"_s, u"审核状态"_s, F::Boolean, false, false, u"已审核;未审核"_s},
                 {u"SHMAN"_s, u"审核人"_s},
                 {u"SPQTY"_s, u"数量"_s, F::Quantity, true},
                 {u"SPCODE"_s, u"商品编码"_s},
                 {u"SPNAME"_s, u"商品名称"_s},
                 {u"SPPRICE"_s, u"单价"_s, F::Price},
                 {u"JK"_s, u"折扣"_s, F::Price},
                 {u"JKPRICE"_s, u"折后价"_s, F::Price},
                 {u"SPMONEY"_s, u"金额"_s, F::Money, true},
                 {u"SPNOTE"_s, u"备注说明"_s},
                 {u"SPKG"_s, u"规格型号"_s},
                 {u"SPDW"_s, u"单位"_s},
                 {u"SPCOLOR"_s, u"颜色"_s},
                 {u"SPPINPAI"_s, u"品牌"_s},
                 {u"SPSN"_s, u"条形码"_s}};
    d.filters = ledgerFilters(true);
    d.printColumns = {u"DDATE"_s, u"BILLCODE"_s, u"STYPE"_s, u"CUSNAME"_s, u"SPCODE"_s, u"SPNAME"_s,
                      u"SPQTY"_s, u"JKPRICE"_s, u"SPMONEY"_s, u"ISSH"_s};
    d.build = [](const Definition &def, const Input &in) {
        const QString head = u"a.CUSCODE, a.CUSNAME, a.DBILLCODE, a.MYBILLCODE, a.SHMAN, "_s;
        const QString rest = u"b.SPCODE, b.SPNAME, b.SPPRICE, b.JK, b.JKPRICE, %1, b.SPNOTE, b.SPKG, b.SPDW, "
                             u"b.SPCOLOR, b.SPPINPAI, b.SPSN"_s;
        Query q = withDates(def, in,
                            ledgerSql(head, u"b.SPQTY, "_s + rest.arg(u"b.SPMONEY"_s),
                                      u"(0 - COALESCE(b.SPQTY, 0)) AS SPQTY, "_s
                                          + rest.arg(u"(0 - COALESCE(b.SPMONEY, 0)) AS SPMONEY"_s)));
        return q;
    };
    return d;
}

Definition makeViewStock()
{
    Definition d;
    d.command = u"mmViewStock"_s;
    d.windowName = u"frmViewStock"_s;
    d.caption = u"库存查看"_s;
    d.rightsModule = u"mmViewStock"_s;
    d.printKind = ReportStore::btViewStock;
    d.dateRange = false;
    d.columns = {{u"IMCODE"_s, u"拼音简码"_s},
                 {u"CKNAME"_s, u"仓库名称"_s},
                 {u"SPCOLOR"_s, u"商品颜色"_s},
                 {u"SPPINPAI"_s, u"品牌名称"_s},
                 {u"SPLOW"_s, u"库存下限"_s, F::Quantity},
                 {u"SPHI"_s, u"库存上限"_s, F::Quantity},
                 {u"SPSN"_s, u"条形码"_s},
                 {u"SPCODE"_s, u"商品编码"_s},
                 {u"SPNAME"_s, u"商品名称"_s},
                 {u"SPKG"_s, u"规格型号"_s},
                 {u"SPDW"_s, u"计量单位"_s},
                 {u"SPQTY"_s, u"库存数量"_s, F::Quantity, true},
                 {u"SPPRICE"_s, u"平均成本"_s, F::Price},
                 {u"SPMONEY"_s, u"库存金额"_s, F::Money, true},
                 {u"SPSTATE"_s, u"使用状态"_s, F::Boolean, false, false, u"启用;停用"_s},
                 {u"SPNOTE"_s, u"备注说明"_s}};
    d.printColumns = {u"CKNAME"_s, u"SPCODE"_s, u"SPNAME"_s, u"SPKG"_s, u"SPDW"_s,
                      u"SPQTY"_s, u"SPPRICE"_s, u"SPMONEY"_s};
    d.fieldInfoFilters = {u"FTABLENAME='ZLSPINFO'"_s};
    d.errorText = u"异常信息："_s;
    d.errorTitle = u"系统警告"_s;
    return d;
}

} // namespace

const Definition &InOutSum()
{
    static const Definition d = makeInOutSum();
    return d;
}

const Definition &InOutDetail()
{
    static const Definition d = makeInOutDetail();
    return d;
}

const Definition &InOutDetailByUnit()
{
    static const Definition d = makeInOutDetailByUnit();
    return d;
}

const Definition &ViewStock()
{
    static const Definition d = makeViewStock();
    return d;
}


} // namespace Reports

namespace StockView {

namespace {

struct SearchField
{
    const char16_t *caption;
    const char16_t *column;
};
constexpr SearchField kFields[] = {{u"商品编码", u"b.SPCODE"}, {u"商品名称", u"b.SPNAME"}, {u"规格型号", u"b.SPKG"},
                                   {u"计量单位", u"b.SPDW"},   {u"商品品牌", u"b.SPPINPAI"}, {u"商品颜色", u"b.SPCOLOR"},
                                   {u"条形码", u"b.SPSN"},     {u"拼音简码", u"a.IMCODE"}};

QSqlDatabase con() { return Tdm::instance()->fdCon(); }

SqlParams keyParams(const Key &row)
{
    SqlParams p;
    p.set(u"sName"_s, row.first.trimmed());
    p.set(u"sCode"_s, row.second.trimmed());
    return p;
}

// The latest approved stock-in line of the row's product into its warehouse.
const QString kLastIn = u"SELECT FIRST 1 b.JKPRICE FROM BUSBILL a JOIN BUSBILL_2 b ON a.BILLCODE = b.BILLCODE "
                        u"WHERE a.BILLTYPE = 'RK' AND a.ISSH IS TRUE AND a.CKNAME = %1 AND b.SPCODE = %2 "
                        u"ORDER BY a.DDATE DESC, a.BILLCODE DESC"_s;

} // namespace

QStringList SearchFields()
{
    QStringList out;
    for (const SearchField &f : kFields)
        out << QString::fromUtf16(f.caption);
    return out;
}

Reports::Query Build(const Input &in)
{
    Reports::Query q;
    q.sql = u"SELECT a.SPNOTE, a.SPSTATE, a.IMCODE, b.CKNAME, b.SPCOLOR, b.SPPINPAI, a.SPLOW, a.SPHI, b.SPSN, b.SPCODE, "
            u"b.SPNAME, b.SPKG, b.SPDW, b.SPQTY, b.SPPRICE, "
            // Quantity × cost to four decimals, exact over the whole range of an amount: the
            // engine multiplies two amounts at eight decimals (only up to 9.2 × 10^10), so the
            // whole and fractional parts are multiplied apart and only the last product is
            // rounded. An amount beyond the range of the column shows nothing instead of
            // failing the whole list.
            u"IIF(ABS(CAST(b.SPQTY AS DOUBLE PRECISION) * b.SPPRICE) < 9e14, "
            u"CAST(TRUNC(b.SPQTY) AS BIGINT) * CAST(TRUNC(b.SPPRICE) AS BIGINT) "
            u"+ CAST(TRUNC(b.SPQTY) AS BIGINT) * (b.SPPRICE - TRUNC(b.SPPRICE)) "
            u"+ (b.SPQTY - TRUNC(b.SPQTY)) * CAST(TRUNC(b.SPPRICE) AS BIGINT) "
            u"+ CAST((b.SPQTY - TRUNC(b.SPQTY)) * (b.SPPRICE - TRUNC(b.SPPRICE)) AS NUMERIC(18,4)), NULL) AS SPMONEY "
            u"FROM STOCKINFO b JOIN ZLSPINFO a ON a.SPCODE = b.SPCODE WHERE 1 = 1"_s;
    if (G().iShowZero != 0)
        q.sql += u" AND COALESCE(b.SPQTY, 0) <> 0"_s;
    if (!in.classIds.isEmpty()) {
        QStringList ids;
        for (int id : in.classIds)
            ids << QString::number(id);
        q.sql += u" AND a.CLASSID IN ("_s + ids.join(u',') + u')';
    }
    const QString key = in.key.trimmed();
    if (!key.isEmpty()) {
        QString column;
        for (const SearchField &f : kFields)
            if (in.field.trimmed() == QString::fromUtf16(f.caption))
                column = QString::fromUtf16(f.column);
        if (column.isEmpty())
            throw SqlError(u"请先在“查询字段”中选择要查询的字段。"_s);
        const bool folded = column == u"a.IMCODE"_s;
        const QString lhs = folded ? u"UPPER("_s + column + u')' : column;
        if (in.exact) {
            q.sql += u" AND "_s + lhs + u" = :key"_s;
            q.params.set(u"key"_s, folded ? key.toUpper() : key);
        } else {
            // % and _ are looked for as typed.
            QString escaped = key;
            escaped.replace(u"\\"_s, u"\\\\"_s).replace(u"%"_s, u"\\%"_s).replace(u"_"_s, u"\\_"_s);
            q.sql += u" AND "_s + lhs + u" LIKE :key ESCAPE '\\'"_s;
            q.params.set(u"key"_s, u'%' + (folded ? escaped.toUpper() : escaped) + u'%');
        }
    }
    if (!in.warehouse.trimmed().isEmpty()) {
        q.sql += u" AND b.CKNAME = :ck"_s;
        q.params.set(u"ck"_s, in.warehouse);
    }
    if (G().SpState == 1)
        q.sql += u" AND a.SPSTATE = TRUE"_s;
    return q;
}

Reminder CountReminder(const Reports::Query &rows) { return CountReminder(rows, con()); }

Reminder CountReminder(const Reports::Query &rows, const QSqlDatabase &db)
{
    QSqlQuery q = RunQuery(db,
                           u"SELECT COUNT(IIF(COALESCE(R.SPQTY, 0) < 0, 1, NULL)), "
                           u"COUNT(IIF(COALESCE(R.SPHI, 0) <> 0 AND COALESCE(R.SPHI, 0) < COALESCE(R.SPQTY, 0), 1, NULL)), "
                           u"COUNT(IIF(COALESCE(R.SPLOW, 0) <> 0 AND COALESCE(R.SPLOW, 0) > COALESCE(R.SPQTY, 0), 1, NULL)) "
                           u"FROM ("_s + rows.sql + u") R"_s,
                           rows.params);
    Reminder r;
    if (NextRow(q)) {
        r.belowZero = q.value(0).toInt();
        r.aboveUpper = q.value(1).toInt();
        r.belowLower = q.value(2).toInt();
    }
    return r;
}

Money SetCost(const Key &row, Money typed)
{
    // The cost as the price format shows it, rounded once.
    const Money cost = Money::parse(FormatFloat(G().PriceSet, typed));
    SqlParams p = keyParams(row);
    p.set(u"price"_s, QVariant::fromValue(cost));
    QSqlDatabase d = con();
    Transaction tx(d);
    if (ExecSql(d, u"UPDATE STOCKINFO SET SPPRICE = :price WHERE CKNAME = :sName AND SPCODE = :sCode"_s, p) == 0)
        throw SqlError(u"该库存记录已不存在，可能已被其他用户删除。"_s);
    tx.commit();
    return cost;
}

int SetCostToPreset(const QList<Key> &rows)
{
    QList<SqlParams> sets;
    for (const Key &k : rows)
        sets << keyParams(k);
    if (sets.isEmpty())
        return 0;
    return ExecBatch(con(), u"UPDATE STOCKINFO a SET a.SPPRICE = (SELECT b.SPINPRICE FROM ZLSPINFO b WHERE a.SPCODE = b.SPCODE) "
                            u"WHERE a.SPCODE = :sCode AND a.CKNAME = :sName"_s,
                     sets);
}

std::optional<Money> LastInPrice(const Key &row)
{
    QSqlQuery q = RunQuery(con(), kLastIn.arg(u":sName"_s, u":sCode"_s), keyParams(row));
    if (!NextRow(q))
        return std::nullopt;
    return Money::fromVariant(q.value(0));
}

int SetCostToLastIn(const QList<Key> &rows)
{
    QList<SqlParams> sets;
    for (const Key &k : rows)
        sets << keyParams(k);
    if (sets.isEmpty())
        return 0;
    // One statement per row, all in one transaction; a row without a stock-in keeps its cost.
    return ExecBatch(con(),
                     u"UPDATE STOCKINFO S SET S.SPPRICE = ("_s + kLastIn.arg(u"S.CKNAME"_s, u"S.SPCODE"_s)
                         + u") WHERE S.CKNAME = :sName AND S.SPCODE = :sCode AND EXISTS (SELECT 1 FROM BUSBILL a "
                           u"JOIN BUSBILL_2 b ON a.BILLCODE = b.BILLCODE WHERE a.BILLTYPE = 'RK' AND a.ISSH IS TRUE "
                           u"AND a.CKNAME = S.CKNAME AND b.SPCODE = S.SPCODE)"_s,
                     sets);
}

QString BusyMessage()
{
    return u"另一台电脑正在审核单据或修改库存，本次操作没有完成，库存没有改动，请稍后再试一次。"_s;
}

namespace {
[[noreturn]] void rethrowPlain(const SqlError &e)
{
    if (StockPosting::IsConflict(e.message()))
        throw SqlError(BusyMessage() + u"\n"_s + e.message());
    throw e;
}
} // namespace

int Recompute()
{
    static const QString approved = u"FROM BUSBILL a JOIN BUSBILL_2 b ON a.BILLCODE = b.BILLCODE WHERE a.ISSH IS TRUE "
                                    u"AND a.BILLTYPE IN ('RK', 'CK') AND a.CKNAME = S.CKNAME AND b.SPCODE = S.SPCODE"_s;
    QSqlDatabase d = con();
    try {
        Transaction tx(d);
        // One statement in one snapshot: every row it changes is written under its lock, so
        // an approval running elsewhere either waits for this or makes this fail whole.
        const int n = ExecSql(d, u"UPDATE STOCKINFO S SET S.SPQTY = (SELECT SUM(IIF(a.BILLTYPE = 'RK', 1, -1) * "
                                 u"COALESCE(b.SPQTY, 0)) "_s
                                     + approved + u") WHERE EXISTS (SELECT 1 "_s + approved + u')');
        tx.commit();
        return n;
    } catch (const SqlError &e) {
        rethrowPlain(e);
    }
}

namespace {
bool usedByBills(const QSqlDatabase &d, const SqlParams &p)
{
    return SelectValue(d, u"SELECT FIRST 1 a.CKNAME FROM BUSBILL a JOIN BUSBILL_2 b ON a.BILLCODE = b.BILLCODE "
                          u"WHERE a.CKNAME = :sName AND b.SPCODE = :sCode"_s,
                       p)
        .isValid();
}
} // namespace

bool UsedByBills(const Key &row) { return usedByBills(con(), keyParams(row)); }

DeleteResult DeleteRow(const Key &row)
{
    QSqlDatabase d = con();
    const SqlParams p = keyParams(row);
    try {
        Transaction tx(d);
        // Every bill save takes its warehouse row under a lock too: either it waits for this
        // delete, or this delete fails, never a bill naming a stock row that is gone.
        BillOps::LockReferencedRows(d, row.first.trimmed(), QString(), {});
        if (usedByBills(d, p))
            return DeleteResult::UsedByBills;
        if (ExecSql(d, u"DELETE FROM STOCKINFO WHERE CKNAME = :sName AND SPCODE = :sCode"_s, p) == 0)
            return DeleteResult::Gone;
        tx.commit();
        return DeleteResult::Deleted;
    } catch (const SqlError &e) {
        rethrowPlain(e);
    }
}

} // namespace StockView
