#include "core/bills/BillQueries.h"

#include "core/sql/Dataset.h"
#include "core/sql/SqlText.h"
#include "core/store/UnitDm.h"

using namespace Qt::StringLiterals;

namespace BillQueries {

void OpenBillsOfPeriod(Dataset &query, const QString &billType, const QDate &from, const QDate &to)
{
    query.close();
    query.setSql(u"select * from busbill WHERE BILLTYPE=:sType AND dDate BETWEEN :d1 AND :d2"_s);
    query.setParam(u"sType"_s, billType);
    query.setParam(u"d1"_s, from);
    query.setParam(u"d2"_s, to);
    query.open();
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
    return price.isValid() && !price.isNull() ? Money::fromVariant(price) : Money();
}

} // namespace BillQueries
