#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A Firebird server of the test's own: a root folder with its configuration and a fresh
// security database (SYSDBA with a known password), the server process listening on a free
// loopback port, and a data folder for account sets. Stopped when the object goes.
class FirebirdServer
{
public:
    FirebirdServer();
    ~FirebirdServer();

    bool start();              // false (with error()) when the server could not be started
    void stop();
    QString error() const { return m_error; }

    int port() const { return m_port; }
    QString password() const { return QStringLiteral("Srv-Test-421"); }
    QString dataDir() const;   // with trailing '/'
    // Copies the template account set into the data folder as NAME.FDB.
    bool addAccountSet(const QString &name) const;

private:
    bool runIsql(const QString &script);

    QTemporaryDir m_root;
    QProcess m_server;
    int m_port = 0;
    QString m_error;
};
