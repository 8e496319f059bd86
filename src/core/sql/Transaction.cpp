/*
 * Guards one database transaction per object and records the open ones by connection name in a
 * process-wide set. Commit and rollback both clear the active flag and the name first, so a
 * repeated call or the destructor finds nothing left to do.
 */
#include "core/sql/Transaction.h"

#include "core/sql/SqlError.h"

#include <QSet>
#include <QSqlError>

namespace sqlinternal {
// Connections (by name) with an open guarded transaction.
QSet<QString> &openTransactions()
{
    static QSet<QString> set;
    return set;
}
} // namespace sqlinternal

Transaction::Transaction(QSqlDatabase db)
    : m_db(std::move(db))
{
    if (!m_db.transaction())
        throw SqlError(DriverText(m_db.lastError()));
    m_active = true;
    sqlinternal::openTransactions().insert(m_db.connectionName());
}

Transaction::~Transaction()
{
    if (m_active)
        rollback();
}

void Transaction::commit()
{
    if (!m_active)
        return;
    m_active = false;
    sqlinternal::openTransactions().remove(m_db.connectionName());
    if (!m_db.commit()) {
        // The error text is read before the rollback, which could replace it.
        const QString msg = DriverText(m_db.lastError());
        m_db.rollback();
        throw SqlError(msg);
    }
}

void Transaction::rollback()
{
    if (!m_active)
        return;
    m_active = false;
    sqlinternal::openTransactions().remove(m_db.connectionName());
    m_db.rollback();
}
