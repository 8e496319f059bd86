// vn_accountset_service — runs beside the Firebird server of the network and remote modes.
//   vn_accountset_service --data DIR --auth FILE [--backup DIR] [--listen ADDRESS] [--port 9290]
//                         [--db-host 127.0.0.1] [--db-port 3050] [--max-connections 16]
//                         [--idle-timeout 30]
// FILE holds the database server's credential, the user on the first line and the password on
// the second: the one the workstations use. It is a file rather than an option so the
// password does not show in the process list; keep it readable by the service's user only.
#include "AccountSetService.h"
#include "core/system/TerminationSignals.h"
#include "core/system/Utf8Locale.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <cstdio>

int main(int argc, char *argv[])
{
    EnsureUtf8Locale();   // account-set files have Chinese names
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vn_accountset_service"));
    QCommandLineParser p;
    p.addHelpOption();
    QCommandLineOption listen(QStringLiteral("listen"), QStringLiteral("address to listen on"), QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    QCommandLineOption port(QStringLiteral("port"), QStringLiteral("TCP port"), QStringLiteral("port"), QStringLiteral("9290"));
    QCommandLineOption data(QStringLiteral("data"), QStringLiteral("folder of the account sets"), QStringLiteral("dir"));
    QCommandLineOption backup(QStringLiteral("backup"), QStringLiteral("folder for backups (default DATA/../Backup)"), QStringLiteral("dir"));
    QCommandLineOption auth(QStringLiteral("auth"), QStringLiteral("file with the database server's user (first line) and password (second line)"), QStringLiteral("file"));
    QCommandLineOption dbHost(QStringLiteral("db-host"), QStringLiteral("Firebird server host"), QStringLiteral("host"), QStringLiteral("127.0.0.1"));
    QCommandLineOption dbPort(QStringLiteral("db-port"), QStringLiteral("Firebird server port"), QStringLiteral("port"), QStringLiteral("3050"));
    QCommandLineOption maxConn(QStringLiteral("max-connections"), QStringLiteral("clients served at once"), QStringLiteral("count"), QStringLiteral("16"));
    QCommandLineOption idle(QStringLiteral("idle-timeout"), QStringLiteral("seconds a silent client is kept"), QStringLiteral("seconds"), QStringLiteral("30"));
    p.addOptions({listen, port, data, backup, auth, dbHost, dbPort, maxConn, idle});
    p.process(app);
    if (!p.isSet(data) || !p.isSet(auth)) {
        std::fprintf(stderr, "--data and --auth are required\n");
        return 2;
    }
    AccountSetService::Settings s;
    QString error;
    if (!AccountSetService::readCredentialFile(p.value(auth), &s.user, &s.password, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    s.listenAddress = p.value(listen);
    s.port = p.value(port).toInt();
    s.dataDir = p.value(data);
    s.backupDir = p.isSet(backup) ? p.value(backup) : QDir(s.dataDir).absoluteFilePath(QStringLiteral("../Backup"));
    s.dbHost = p.value(dbHost);
    s.dbPort = p.value(dbPort).toInt();
    s.maxConnections = std::max(1, p.value(maxConn).toInt());
    // Fractions of a second are accepted, for tests that should not wait long.
    s.idleTimeoutMs = std::max(1, int(p.value(idle).toDouble() * 1000));
    AccountSetService service(s);
    // SIGTERM, SIGINT and SIGHUP end the service in order: a copy under way is cut short and
    // its freeze ended before the process goes (the database client library's own handlers
    // would only drop the connections and keep the process running).
    TerminationSignals::setHook([&service](int signal) {
        std::fprintf(stderr, "signal %d: stopping\n", signal);
        service.stop();
        QCoreApplication::exit(0);
    });
    if (!service.start()) {
        std::fprintf(stderr, "%s\n", qPrintable(service.errorString()));
        return 1;
    }
    if (!service.notice().isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(service.notice()));
    std::printf("listening on %s:%d\n", qPrintable(s.listenAddress), service.port());
    std::fflush(stdout);
    const int rc = app.exec();
    TerminationSignals::setHook({});
    return rc;
}
