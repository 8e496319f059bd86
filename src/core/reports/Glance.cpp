/*
 * Gathers amounts and counts from the bills and the stock view, each behind its own catch so that
 * one failure leaves the others standing. ReadInBackground settles the connection's name and the
 * stock statement on the calling thread, then runs Read on a worker over a cloned connection.
 */
#include "core/reports/Glance.h"

#include "core/reports/StockReports.h"
#include "core/sql/SqlError.h"
#include "core/sql/SqlText.h"
#include "core/store/UnitDm.h"

#include <QAtomicInt>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace Glance {

namespace {

std::optional<Money> outAmount(const QSqlDatabase &db, const QDate &from, const QDate &to)
{
    try {
        SqlParams p;
        p.set(u"d1"_s, from);
        p.set(u"d2"_s, to);
        // COALESCE makes a period without bills read 0, not empty; as text, the sum reaches Money
        // without a detour through floating point.
        QSqlQuery q = RunQuery(db,
                               u"SELECT CAST(COALESCE(SUM(BILLMONEY), 0) AS VARCHAR(40)) FROM BUSBILL "
                               u"WHERE BILLTYPE = 'CK' AND DDATE BETWEEN :d1 AND :d2 AND ISSH = TRUE"_s,
                               p);
        if (NextRow(q))
            return Money::parse(q.value(0).toString().trimmed());
    } catch (const std::exception &) {
        // Shown as a dash.
    }
    return std::nullopt;
}

} // namespace

Figures Read(const QSqlDatabase &db, const QDate &today, const Reports::Query &stockRows)
{
    Figures f;
    if (!db.isOpen())
        return f;
    f.todayOut = outAmount(db, today, today);
    f.monthOut = outAmount(db, QDate(today.year(), today.month(), 1),
                           QDate(today.year(), today.month(), today.daysInMonth()));
    try {
        // A NULL ISSH counts as unapproved too; a plain = FALSE would miss it.
        QSqlQuery q = RunQuery(db, u"SELECT COUNT(*) FROM BUSBILL WHERE BILLTYPE IN ('RK', 'CK') "
                                   u"AND ISSH IS DISTINCT FROM TRUE"_s);
        if (NextRow(q))
            f.unapproved = q.value(0).toInt();
    } catch (const std::exception &) {
    }
    try {
        f.belowLower = StockView::CountReminder(stockRows, db).belowLower;
    } catch (const std::exception &) {
    }
    return f;
}

std::future<Figures> ReadInBackground(const QDate &today)
{
    Tdm *dm = Tdm::instance();
    // Deferred: nothing runs until the caller asks for the result, and a timed wait reports
    // "deferred", not "ready".
    if (!dm || !dm->fdCon().isOpen())
        return std::async(std::launch::deferred, [] { return Figures(); });
    Reports::Query stock;
    try {
        stock = StockView::Build({});
    } catch (const std::exception &) {
    }
    static QAtomicInt serial;
    const QString from = dm->fdCon().connectionName();
    // Connection names are process-wide in Qt, so the counter keeps two overlapping reads from
    // sharing one.
    const QString own = from + u"-glance-"_s + QString::number(serial.fetchAndAddRelaxed(1));
    return std::async(std::launch::async, [from, own, today, stock] {
        Figures f;
        {
            // The block ends the handle's life before removeDatabase, which must not run while a
            // QSqlDatabase still refers to the connection.
            QSqlDatabase db = QSqlDatabase::cloneDatabase(from, own);
            if (db.open())
                f = Read(db, today, stock);
            db.close();
        }
        QSqlDatabase::removeDatabase(own);
        return f;
    });
}

} // namespace Glance
