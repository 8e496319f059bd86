/*
 * Queries and settles the bills in BUSBILL, and turns the period choices of a list into dates.
 * Condition builds the WHERE clause that Open, ListedRow and Totals share, so the list, a single
 * row read again and the sums follow the same search; a new filter belongs there. RowSums yields
 * for one row the same keys that Totals yields for the whole search. Settle is the only function
 * here that writes, and YearRange and MonthRange do not touch the database.
 */
#include "core/bills/BillList.h"

#include "core/base/Common.h"
#include "core/bills/BillOps.h"
#include "core/sql/Dataset.h"
#include "core/sql/SqlText.h"
#include "core/sql/Transaction.h"
#include "core/store/UnitDm.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace BillList {

// Pairs each column with its caption. Condition accepts only these columns and puts their names
// into the SQL, so an entry added here becomes searchable and must be a column of BUSBILL.
QList<TFieldObj> SearchFields(const QString &billType)
{
    return {{u"CKNAME"_s, u"仓库名称"_s},
            {u"BillCode"_s, u"单据编号"_s},
            {u"BILLMan"_s, u"经手人"_s},
            {u"CusName"_s, u"单位名称"_s},
            {u"CusCode"_s, u"单位编码"_s},
            {u"CusMan"_s, u"联系人"_s},
            {u"CusPhone"_s, u"联系电话"_s},
            {u"CusAddr"_s, u"联系地址"_s},
            {u"DBillCode"_s, u"订单号"_s},
            {u"MyBillCode"_s, u"自定义单号"_s},
            {u"SHTYPE"_s, billType == u"CK"_s ? u"出库类型"_s : u"入库类型"_s},
            {u"BillNote"_s, u"摘要说明"_s},
            {u"MoneyType"_s, u"结算方式"_s}};
}

// Returns the clause with a leading space, ready to follow the table name, and sets the values it
// refers to in params. The same params must go to the query that uses the text. A caller may
// append further AND terms, as ListedRow does.
QString Condition(const QString &billType, const TSearchObj &search, Settlement settlement, SqlParams &params)
{
    // Text that is not a yyyy-MM-dd date is bound as it stands instead of being dropped.
    const auto day = [](const QString &text) {
        const QDate d = QDate::fromString(text.trimmed(), u"yyyy-MM-dd"_s);
        return d.isValid() ? QVariant(d) : QVariant(text);
    };
    params.set(u"vnType"_s, billType);
    params.set(u"vnFrom"_s, day(search.FBeginDate));
    params.set(u"vnTo"_s, day(search.FEndDate));
    // BETWEEN includes both ends, so bills dated on the first and the last day are found.
    QString where = u" WHERE BILLTYPE=:vnType AND dDate BETWEEN :vnFrom AND :vnTo"_s;
    const QString field = search.FFieldName.trimmed();
    const QString value = search.FFieldValue.trimmed();
    // A field without a value, or a value without a field, does not narrow the search; neither
    // does a field that SearchFields does not list.
    if (!field.isEmpty() && !value.isEmpty()) {
        // Only a column of the list's own choice goes into the text.
        for (const TFieldObj &f : SearchFields(billType)) {
            if (f.FEnName.compare(field, Qt::CaseInsensitive) != 0)
                continue;
            // "%" and "_" typed in a value are looked for as they are, not as wildcards.
            QString escaped = value;
            // The backslash must be doubled first, or the ones added before "%" and "_" would be
            // doubled too. A typed 5%_a becomes 5\%\_a and is bound as %5\%\_a%.
            escaped.replace(u'\\', u"\\\\"_s).replace(u'%', u"\\%"_s).replace(u'_', u"\\_"_s);
            // An exact search compares with "=", which knows no wildcards, so the value goes in
            // without escapes.
            const QString bound = search.FLike ? u'%' + escaped + u'%' : value;
            // No column holds a value this long: nothing is found.
            if (!FitsBoundText(bound)) {
                where += u" AND 1=0"_s;
                break;
            }
            params.set(u"vnValue"_s, bound);
            where += u" AND "_s + f.FEnName + (search.FLike ? u" LIKE "_s : u" = "_s) + BoundText(u"vnValue"_s)
                     + (search.FLike ? u" ESCAPE '\\'"_s : QString());
            break;
        }
    }
    // Any other state adds no condition, so confirmed and unconfirmed bills are both listed.
    if (search.FBs == TBillState::bsComfir)
        where += u" AND IsSH=TRUE "_s;
    else if (search.FBs == TBillState::bsCancel)
        where += u" AND IsSH=FALSE "_s;
    if (settlement == Settlement::Settled)
        where += u" AND IsOver = TRUE "_s;
    else if (settlement == Settlement::Unsettled)
        where += u" AND IsOver IS NOT TRUE "_s;   // a bill never settled may hold no flag at all
    return where;
}

// Condition fills the data set's own parameters while the argument is being built, so they are in
// place before setSql runs.
void Open(Dataset &list, const QString &billType, const TSearchObj &search, Settlement settlement)
{
    list.close();
    list.setFetchAll(false);
    list.setSql(u"SELECT * FROM BUSBILL"_s + Condition(billType, search, settlement, list.params()) + u" ORDER BY BILLCODE ASC"_s);
    list.open();
}

// Reads one bill under the conditions of the list. No value means that the bill does not match the
// search, or that there is no such bill.
std::optional<QVariantMap> ListedRow(const QString &billType, const TSearchObj &search, Settlement settlement,
                                     const QString &billCode)
{
    // Read through a data set of its own so that the values are typed as the list's are.
    Dataset row(nullptr, u"listedRow"_s);
    row.setSql(u"SELECT * FROM BUSBILL"_s + Condition(billType, search, settlement, row.params()) + u" AND BILLCODE = :code"_s);
    row.setParam(u"code"_s, billCode.trimmed());
    row.open();
    if (row.isEmpty())
        return std::nullopt;
    QVariantMap values;
    for (const QString &name : row.fieldNames())
        values.insert(name, row.fieldByName(name).value());
    return values;
}

QHash<QString, Money> RowSums(const QVariantMap &row)
{
    QHash<QString, Money> sums;
    // Field names are compared without regard to case, because the map's keys are spelled as the
    // data set gave them. A missing field and a null one both come back as no value.
    auto value = [&row](const QString &field) -> std::optional<Money> {
        for (auto it = row.constBegin(); it != row.constEnd(); ++it)
            if (it.key().compare(field, Qt::CaseInsensitive) == 0)
                return it.value().isNull() || !it.value().isValid() ? std::nullopt
                                                                   : std::optional<Money>(Money::fromVariant(it.value()));
        return std::nullopt;
    };
    for (const char *f : {"BILLMONEY", "BILLQTY", "YHMONEY", "YSMONEY", "GETEDMONEY"})
        sums.insert(QString::fromLatin1(f), value(QString::fromLatin1(f)).value_or(Money()));
    // As the engine sums it: nothing owed where nothing is due.
    const std::optional<Money> due = value(u"YSMONEY"_s);
    // Due 100 with 30 received leaves 70, and with nothing recorded as received it leaves 100.
    // Without an amount due the result is 0, not -30.
    sums.insert(u"NOGET"_s, due ? *due - value(u"GETEDMONEY"_s).value_or(Money()) : Money());
    return sums;
}

QHash<QString, Money> Totals(const QString &billType, const TSearchObj &search, Settlement settlement)
{
    // The order must match the columns of the SELECT below, which are read by position.
    static const QStringList fields{u"BILLMONEY"_s, u"BILLQTY"_s, u"YHMONEY"_s, u"YSMONEY"_s, u"GETEDMONEY"_s, u"NOGET"_s};
    SqlParams params;
    // The sums travel as text, so Money::parse reads their decimal digits rather than a
    // floating-point value. The IIF gives NULL where nothing is due, and SUM skips it, in line
    // with NOGET in RowSums.
    QSqlQuery q = RunQuery(Tdm::instance()->fdCon(),
                           u"SELECT CAST(SUM(BILLMONEY) AS VARCHAR(40)), CAST(SUM(BILLQTY) AS VARCHAR(40)), "
                           u"CAST(SUM(YHMONEY) AS VARCHAR(40)), CAST(SUM(YSMONEY) AS VARCHAR(40)), "
                           u"CAST(SUM(GETEDMONEY) AS VARCHAR(40)), "
                           u"CAST(SUM(IIF(YSMONEY IS NULL, NULL, YSMONEY - COALESCE(GETEDMONEY, 0))) AS VARCHAR(40)) "
                           u"FROM BUSBILL"_s
                               + Condition(billType, search, settlement, params),
                           params);
    QHash<QString, Money> sums;
    // A search that finds no bill still returns one row, with NULL sums that become zero here.
    if (NextRow(q))
        for (int i = 0; i < fields.size(); ++i)
            sums.insert(fields[i], q.value(i).isNull() ? Money() : Money::parse(q.value(i).toString()));
    return sums;
}

// Settles the given bills, or takes the settlement back, and returns how many were changed. The
// WHERE clause passes over unconfirmed bills and those already in the wanted state, so a code
// given twice counts once. Taking it back sets the received amount to 0, not to an earlier part
// payment.
int Settle(const QStringList &billCodes, bool settle)
{
    QSqlDatabase d = Tdm::instance()->fdCon();
    Transaction tx(d);
    PreparedStatement update(d,
                             // LASTDATE moves on: an editor holding the bill must not save its old amounts
                             // over the settlement.
                             settle ? u"UPDATE BUSBILL SET GETEDMONEY = YSMONEY, ISOVER = TRUE, LASTDATE = :now "
                                      u"WHERE BILLCODE = :code AND ISSH IS TRUE AND ISOVER IS NOT TRUE"_s
                                    : u"UPDATE BUSBILL SET GETEDMONEY = 0, ISOVER = FALSE, LASTDATE = :now "
                                      u"WHERE BILLCODE = :code AND ISSH IS TRUE AND ISOVER IS TRUE"_s,
                             [] {
                                 // These names must match the ones set in the loop below; the real
                                 // values are given on each run.
                                 SqlParams p;
                                 p.set(u"code"_s, QString());
                                 p.set(u"now"_s, QString());
                                 return p;
                             }());
    // One stamp is taken before the loop, so all bills of this call carry the same LASTDATE.
    const QString now = BillOps::Stamp();
    int changed = 0;
    for (const QString &code : billCodes) {
        SqlParams p;
        p.set(u"code"_s, code.trimmed());
        p.set(u"now"_s, now);
        QSqlQuery &q = update.run(p);
        changed += q.numRowsAffected() > 0 ? 1 : 0;
        // Releases the finished statement before it is run again with the next code.
        q.finish();
    }
    // The commit comes after the last bill, so the changes take effect together.
    tx.commit();
    return changed;
}

// The first three choices count from today, the last two from the year on display, so choosing
// them repeatedly moves on step by step. With 2023-05-01 shown, 上一年 gives 2022-01-01 to
// 2022-12-31. Any other text gives two null dates, which the caller has to check for.
std::pair<QDate, QDate> YearRange(const QString &item, const QDate &shownBegin, const QDate &today)
{
    int year = 0;
    if (item == u"今年"_s)
        year = today.year();
    else if (item == u"去年"_s)
        year = today.year() - 1;
    else if (item == u"前年"_s)
        year = today.year() - 2;
    else if (item == u"上一年"_s)
        year = shownBegin.year() - 1;
    else if (item == u"下一年"_s)
        year = shownBegin.year() + 1;
    else
        return {};
    return {QDate(year, 1, 1), QDate(year, 12, 31)};
}

// Stays within the year of shownBegin. Unknown texts give two null dates, as in YearRange.
std::pair<QDate, QDate> MonthRange(const QString &item, const QDate &shownBegin)
{
    const int year = shownBegin.year();
    if (item == u"全年"_s)
        return {QDate(year, 1, 1), QDate(year, 12, 31)};
    if (item == u"上半年"_s)
        return {QDate(year, 1, 1), QDate(year, 6, 30)};
    if (item == u"下半年"_s)
        return {QDate(year, 7, 1), QDate(year, 12, 31)};
    if (item.endsWith(u"月份"_s)) {
        bool ok = false;
        // Cuts off the two characters 月份 and reads the rest as the month: 2月份 gives 2, and with
        // 2024 shown the range is February 1 to 29. A month outside 1 to 12 falls through to the
        // null dates.
        const int month = item.chopped(2).toInt(&ok);
        if (ok && month >= 1 && month <= 12) {
            const QDate first(year, month, 1);
            return {first, QDate(year, month, first.daysInMonth())};
        }
    }
    return {};
}

} // namespace BillList
