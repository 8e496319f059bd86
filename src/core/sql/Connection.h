#pragma once

#include <QSqlDatabase>
#include <QString>
#include <functional>

// The one way the program opens a connection to a Firebird database (an account set, the
// account-set list, a backup's own connection): the QIBASE driver under a name of the
// caller's, the file on this computer or on a server, the user and password, and the character
// set every connection of the program uses.
namespace Connection {

struct Target
{
    QString database;   // a file name, or the server's path or alias of it
    QString host;       // empty: the embedded engine on this computer
    int port = 0;       // 0: the server's default port
    QString user, password;
};

// Opens the connection under the name, closing and replacing one of that name. Throws SqlError
// with the driver's text; the failed connection is then left closed under the name.
QSqlDatabase Open(const QString &name, const Target &target);
// Closes the named connection and takes the name back (nothing when there is none).
void Remove(const QString &name);

// Runs after every attach, successful or not: the client library installs its own signal
// handlers on its first attach, and the program puts its own back from here.
void SetAfterAttach(std::function<void()> callback);

} // namespace Connection
