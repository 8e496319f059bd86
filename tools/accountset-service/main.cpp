// vn_accountset_service — runs beside the Firebird server of the network and remote modes.
//   vn_accountset_service [--listen ADDRESS] [--port 9290] --data DIR [--backup DIR]
#include "AccountSetService.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vn_accountset_service"));
    QCommandLineParser p;
    p.addHelpOption();
    QCommandLineOption listen(QStringLiteral("listen"), QStringLiteral("address to listen on"), QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    QCommandLineOption port(QStringLiteral("port"), QStringLiteral("TCP port"), QStringLiteral("port"), QStringLiteral("9290"));
    QCommandLineOption data(QStringLiteral("data"), QStringLiteral("folder of the account sets"), QStringLiteral("dir"));
    QCommandLineOption backup(QStringLiteral("backup"), QStringLiteral("folder for backups (default DATA/../Backup)"), QStringLiteral("dir"));
    p.addOptions({listen, port, data, backup});
    p.process(app);
    if (!p.isSet(data)) {
        std::fprintf(stderr, "--data is required\n");
        return 2;
    }
    AccountSetService::Settings s;
    s.listenAddress = p.value(listen);
    s.port = p.value(port).toInt();
    s.dataDir = p.value(data);
    s.backupDir = p.isSet(backup) ? p.value(backup) : QDir(s.dataDir).absoluteFilePath(QStringLiteral("../Backup"));
    AccountSetService service(s);
    if (!service.start()) {
        std::fprintf(stderr, "%s\n", qPrintable(service.errorString()));
        return 1;
    }
    std::printf("listening on %s:%d\n", qPrintable(s.listenAddress), service.port());
    std::fflush(stdout);
    return app.exec();
}
