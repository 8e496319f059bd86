#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class Dataset;

// Clearing tables and the operator's own SQL statements: each one transaction.
namespace Maintenance {

struct ClearableTable
{
    QString name, description;
};

// The tables "系统初始化" may clear, in the order it clears them.
QList<ClearableTable> ClearableTables();
// The tables "清空业务数据，保留基础资料" ticks.
QStringList BusinessTables();

struct ClearResult
{
    bool ok = false;
    QString error;   // the engine's text when it failed
};
// Empties the tables (only those of ClearableTables, in its order) in one transaction: all or
// none. The operation log says what happened.
ClearResult ClearTables(const QStringList &tables);

// The text of the SQL tool as it is sent: only its two ends trimmed (blank lines inside it may
// be inside quoted text, and then they are data).
QString StatementText(const QString &typed);
// Runs a statement that changes data in its own transaction, rolled back on error; throws
// SqlError. Returns the rows affected.
int RunUpdate(const QString &typed);
// Opens the data set on a query typed by the operator; throws SqlError.
void RunQuery(Dataset &target, const QString &typed);

} // namespace Maintenance
