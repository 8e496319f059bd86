/*
 * Reads bills, stock and products for the bill screens and changes nothing in the database. The
 * functions that fill a Dataset close it, set the statement, bind the values and open it again,
 * leaving the rows in the caller's object. The others query the connection held by Tdm and return
 * plain values, with an empty optional where a missing row must be told from a zero. Stock is
 * looked up by warehouse name and product code together.
 */
#include "core/bills/BillQueries.h"

#include "core/sql/Dataset.h"
#include "core/sql/SqlError.h"
#include "core/sql/SqlText.h"
#include "core/store/ProductSearch.h"
#include "core/store/UnitDm.h"

#include <QHash>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace BillQueries {

// Both dates belong to the period. The statement sets no order, so callers must not rely on the
// sequence of the rows.
void OpenBillsOfPeriod(Dataset &query, const QString &billType, const QDate &from, const QDate &to)
{
    query.close();
    query.setSql(u"select * from busbill WHERE BILLTYPE=:sType AND dDate BETWEEN :d1 AND :d2"_s);
    query.setParam(u"sType"_s, billType);
    query.setParam(u"d1"_s, from);
    query.setParam(u"d2"_s, to);
    query.open();
}

QStringList WarehousesInUse()
{
    QStringList names;
    // A warehouse whose CKSTATE is NULL is left out as well as one marked FALSE.
    QSqlQuery q = RunQuery(Tdm::instance()->fdCon(), u"SELECT CKNAME FROM ZLCKINFO WHERE CKSTATE = TRUE"_s);
    while (NextRow(q))
        names << q.value(0).toString().trimmed();
    return names;
}

void OpenRecentPrices(Dataset &q, const QString &billType, const QString &productCode, const QString &cusCode,
                      const QDate &from, const QDate &to)
{
    q.close();
    // One row comes back per matching line, not per bill: a bill with the product on two lines
    // appears twice, each with its own price.
    q.setSql(u"SELECT a.BillCode, a.dDate, a.BILLMAN, b.SpPrice from BUSBILL a, BUSBILL_2 b WHERE a.BillType = :billType "
             u"AND a.BillCode = b.BillCode AND b.SpCode = :spCode AND a.CUSCODE = :cusCode "
             u"AND a.dDate BETWEEN :dt1 AND :dt2"_s);
    q.setParam(u"billType"_s, billType);
    q.setParam(u"spCode"_s, productCode.trimmed());
    q.setParam(u"cusCode"_s, cusCode.trimmed());
    q.setParam(u"dt1"_s, from);
    q.setParam(u"dt2"_s, to);
    q.open();
}

void OpenBillLines(Dataset &query, const QString &billCode)
{
    query.close();
    query.setSql(u"select * from busbill_2 where BillCode=:sBillCode ORDER BY SH"_s);
    query.setParam(u"sBillCode"_s, billCode);
    query.open();
}

std::optional<Money> StockQty(const QString &warehouse, const QString &productCode)
{
    SqlParams p;
    p.set(u"sname"_s, warehouse);
    p.set(u"sCode"_s, productCode);
    const QVariant qty = SelectValue(Tdm::instance()->fdCon(),
                                     u"Select SpQty FROM STOCKINFO WHERE CKNAME=:sname and SPCODE=:sCode"_s, p);
    // No value means there is no stock row at all, which callers can tell from a row holding 0.
    if (!qty.isValid())
        return std::nullopt;
    return Money::fromVariant(qty);
}

Money StockCost(const QString &warehouse, const QString &productCode)
{
    SqlParams p;
    p.set(u"sName"_s, warehouse.trimmed());
    p.set(u"sCode"_s, productCode.trimmed());
    const QVariant price = SelectValue(Tdm::instance()->fdCon(),
                                       u"SELECT SpPrice FROM STOCKINFO WHERE CKNAME=:sName and SPCODE=:sCode"_s, p);
    // A missing stock row and a NULL price both give a zero cost, so zero here can also mean that
    // the cost is not known.
    return price.isValid() && !price.isNull() ? Money::fromVariant(price) : Money();
}

// Quantities are summed per product before they are compared. Two lines of 6 and 5 against a stock
// of 10 would each pass alone; together they ask for 11 and give one shortfall.
QList<Shortfall> StockShortfalls(const QString &warehouse, const QList<QPair<QString, Money>> &lines)
{
    // Keeps the products in the order of their first line, since the hash has no order of its own.
    QStringList order;
    QHash<QString, Money> asked;
    for (const auto &[rawCode, qty] : lines) {
        const QString code = rawCode.trimmed();
        if (code.isEmpty())
            continue;
        if (!asked.contains(code))
            order << code;
        asked[code] += qty;
    }
    QList<Shortfall> out;
    QSqlDatabase db = Tdm::instance()->fdCon();
    for (const QString &code : order) {
        SqlParams p;
        p.set(u"w"_s, warehouse.trimmed());
        p.set(u"c"_s, code);
        // RDB$DATABASE holds exactly one row, so the outer join returns a row even for a code
        // without a product record; its name is then blank.
        QSqlQuery q = RunQuery(db,
                               u"SELECT p.SPNAME, (SELECT s.SPQTY FROM STOCKINFO s WHERE s.CKNAME = :w AND s.SPCODE = :c) "
                               u"FROM RDB$DATABASE LEFT JOIN ZLSPINFO p ON p.SPCODE = :c"_s,
                               p);
        QString name;
        Money stock;
        if (NextRow(q)) {
            name = q.value(0).toString().trimmed();
            stock = Money::fromVariant(q.value(1));
        }
        // Asking for exactly what is there is no shortfall.
        if (asked.value(code) > stock)
            out << Shortfall{code, name, stock, asked.value(code)};
    }
    return out;
}

ProductMatch FindProduct(const QString &rawKey, bool barcodeOnly)
{
    const QString key = rawKey.trimmed();
    ProductMatch m;
    if (key.isEmpty())
        return m;
    QSqlDatabase db = Tdm::instance()->fdCon();
    // Enabled and disabled products among the rows of a statement reading code, name, state.
    auto sort = [&](QSqlQuery &q) {
        ProductMatch found;
        QStringList off, offNames;
        while (NextRow(q)) {
            const QString code = q.value(0).toString().trimmed();
            // A product whose state is NULL counts as disabled.
            if (q.value(2).toBool() && !q.value(2).isNull())
                found.codes << code;
            else {
                off << code;
                offNames << q.value(1).toString().trimmed();
            }
        }
        // Products in use win: one enabled among several disabled is still One. The disabled ones
        // are reported, with their names, only when no enabled product was found.
        if (found.codes.size() == 1)
            found.kind = ProductMatch::Kind::One;
        else if (found.codes.size() > 1)
            found.kind = ProductMatch::Kind::Many;
        else if (!off.isEmpty()) {
            found.kind = ProductMatch::Kind::Disabled;
            found.codes = off;
            found.names = offNames;
        }
        return found;
    };
    // The product code is tried before the barcode, and a single enabled hit ends the search.
    if (!barcodeOnly) {
        SqlParams p;
        p.set(u"k"_s, key);
        QSqlQuery q = RunQuery(db, u"SELECT SPCODE, SPNAME, SPSTATE FROM ZLSPINFO WHERE SPCODE = :k"_s, p);
        m = sort(q);
        if (m.kind == ProductMatch::Kind::One)
            return m;
        // A code of a product not in use may still be another's barcode.
    }
    std::optional<QStringList> codes;
    try {
        codes = Tdm::instance()->productSearch().matchColumn(ProductSearch::Sn, key, true, false, 200);
    } catch (const SqlError &) {
        codes.reset();   // the engine answers instead
    }
    SqlParams p;
    p.set(u"k"_s, key);
    QSqlQuery q = codes ? RunQuery(db, u"SELECT SPCODE, SPNAME, SPSTATE FROM ZLSPINFO WHERE "_s
                                           + ProductSearch::inCondition(*codes) + u" ORDER BY SPCODE"_s)
                        : RunQuery(db, u"SELECT SPCODE, SPNAME, SPSTATE FROM ZLSPINFO WHERE SPSN = :k ORDER BY SPCODE"_s, p);
    const ProductMatch byBarcode = sort(q);
    // The barcode result stands unless it is empty and the code had named a disabled product. A
    // key that is the code of disabled A and the barcode of enabled B gives B; without B it gives
    // A as Disabled.
    return byBarcode.kind == ProductMatch::Kind::None && m.kind == ProductMatch::Kind::Disabled ? m : byBarcode;
}

std::optional<StoredVersion> BillVersion(const QString &billCode)
{
    SqlParams p;
    p.set(u"code"_s, billCode);
    // Reads approval and LASTDATE with the same expressions as the delete check in BillOps, so the
    // text returned can be compared there unchanged.
    QSqlQuery q = RunQuery(Tdm::instance()->fdCon(),
                           u"SELECT IIF(ISSH IS TRUE, 1, 0), COALESCE(LASTDATE, '') FROM BUSBILL WHERE BILLCODE = :code"_s, p);
    if (!NextRow(q))
        return std::nullopt;
    return StoredVersion{q.value(0).toInt() == 1, q.value(1).toString()};
}

} // namespace BillQueries
