#pragma once

#include "core/sql/Dataset.h"

#include <QList>
#include <QObject>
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

// Database events (POST_EVENT) heard on an attachment. The client library calls back on a
// thread of its own; the listener turns each delivery into `fired` on its own thread, for
// every name that was posted since the last one. Used in place of the Qt driver's
// notifications, whose buffers are freed while a delivery may still be under way (a crash
// seen when a connection closes): here what a late delivery can touch is never freed.
class DatabaseEvents : public QObject
{
    Q_OBJECT
public:
    explicit DatabaseEvents(QObject *parent = nullptr);
    ~DatabaseEvents() override;

    // Listens for up to 15 names on db's attachment; throws SqlError.
    void start(const QSqlDatabase &db, const QStringList &names);
    // Stops listening; call before the attachment closes.
    void stop();
    bool active() const { return m_state != nullptr; }
    struct State;   // shared with the client library's callback

Q_SIGNALS:
    void fired(const QString &name);
    // Listening ended because the attachment is gone (server or network lost).
    void connectionLost();

private:
    Q_INVOKABLE void deliver();
    State *m_state = nullptr;
};

} // namespace NativeFirebird
