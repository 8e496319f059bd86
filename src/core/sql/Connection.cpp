/*
 * Replaces, opens and removes named QIBASE connections. Open() first clears the name through
 * Remove(), then attaches, runs the registered callback and only after that reports a failure as
 * SqlError.
 */
#include "core/sql/Connection.h"

#include "core/sql/SqlError.h"
#include "core/sql/SqlText.h"

#include <QSqlError>

using namespace Qt::StringLiterals;

namespace Connection {

namespace {
std::function<void()> &afterAttach()
{
    static std::function<void()> callback;
    return callback;
}
} // namespace

void SetAfterAttach(std::function<void()> callback) { afterAttach() = std::move(callback); }

void Remove(const QString &name)
{
    if (!QSqlDatabase::contains(name))
        return;
    {
        // The inner block destroys this handle before removeDatabase() runs; Qt warns that the
        // connection is still in use when a copy is alive.
        QSqlDatabase old = QSqlDatabase::database(name, false);
        old.close();
    }
    QSqlDatabase::removeDatabase(name);
}

QSqlDatabase Open(const QString &name, const Target &target)
{
    Remove(name);
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QIBASE"_s, name);
    db.setDatabaseName(target.database);
    db.setUserName(target.user);
    if (!target.password.isEmpty())
        db.setPassword(target.password);
    if (!target.host.isEmpty()) {
        db.setHostName(target.host);
        if (target.port > 0)
            db.setPort(target.port);
    }
    // open() reads the connect options, so they have to be set before it.
    db.setConnectOptions(u"ISC_DPB_LC_CTYPE=UNICODE_FSS"_s);
    const bool opened = db.open();
    if (afterAttach())
        afterAttach()();
    if (!opened)
        throw SqlError(DriverText(db.lastError()));
    return db;
}

} // namespace Connection
