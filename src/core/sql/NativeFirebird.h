#pragma once

#include "core/sql/Dataset.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

// What the database driver cannot do, through the Firebird client library's own calls:
// statements in a read-only transaction, and attachments that do not run the database's
// triggers. Errors come back as SqlError with the engine's text.
namespace NativeFirebird {

struct Rows
{
    QStringList columns;
    QList<FieldType> types;
    QList<QVariantList> rows;
};

// Runs sql on db's attachment in a transaction of its own that is read-only (and so is every
// autonomous transaction it starts): whatever the text, nothing can be written. The
// transaction is rolled back once every row is read.
Rows ReadOnlyQuery(const QSqlDatabase &db, const QString &sql);

// A database file looked at without running its database triggers (ON CONNECT and the
// like), as the engine's administrator, in a read-only transaction; every statement is
// cancelled after timeoutMs.
struct FileFacts
{
    bool hasBillTable = false;   // BUSBILL is there
    int databaseTriggers = 0;    // ON CONNECT, ON TRANSACTION, DDL triggers…
};
FileFacts InspectFile(const QString &file, int timeoutMs);

} // namespace NativeFirebird
