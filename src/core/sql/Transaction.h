#pragma once

#include <QSqlDatabase>

// Starts a transaction on the connection and rolls it back on destruction unless commit()
// was called. A bill save, approval, deletion, code change or import runs inside one.
class Transaction
{
public:
    explicit Transaction(QSqlDatabase db);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();     // throws SqlError when the commit fails (the work is then rolled back)
    void rollback();
    bool isActive() const { return m_active; }

private:
    QSqlDatabase m_db;
    bool m_active = false;
};
