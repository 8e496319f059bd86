/*
 * Runs a private Firebird server for tests out of a temporary root folder. start() fills that root
 * with links to the installed engine files and a configuration, creates the security database
 * through isql, then launches the server and polls its port until a connection succeeds. isql and
 * the server both get FIREBIRD set to the root, so they work with the same configuration and
 * security database. addAccountSet() needs the data folder that start() creates, so it comes after
 * start().
 */
#include "FirebirdServer.h"

#include "TestPaths.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace {
const char *const kFirebirdRoot = "/usr/lib/x86_64-linux-gnu/firebird/3.0";
const char *const kServerBinary = "/usr/sbin/firebird";

// Listening on port 0 lets the system pick an unused port; the socket is closed again so the
// server can bind it. Returns 0 when listening fails.
int freePort()
{
    QTcpServer s;
    if (!s.listen(QHostAddress::LocalHost, 0))
        return 0;
    const int p = s.serverPort();
    s.close();
    return p;
}
} // namespace

FirebirdServer::FirebirdServer() = default;

// Runs before the members are destroyed, so the server has been told to end before QTemporaryDir
// removes its folder.
FirebirdServer::~FirebirdServer() { stop(); }

QString FirebirdServer::dataDir() const { return m_root.path() + QStringLiteral("/data/"); }

bool FirebirdServer::runIsql(const QString &script)
{
    const QString file = m_root.filePath(QStringLiteral("setup.sql"));
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(script.toUtf8());
    // Closing flushes the script to disk before isql opens it by name.
    f.close();
    QProcess isql;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD"), m_root.path());
    isql.setProcessEnvironment(env);
    isql.setWorkingDirectory(m_root.path());
    // With -b isql stops at the first failing statement, which shows up in the exit code tested
    // below.
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-i"), file});
    if (!isql.waitForFinished(60000) || isql.exitCode() != 0) {
        m_error = QString::fromUtf8(isql.readAllStandardError() + isql.readAllStandardOutput());
        return false;
    }
    return true;
}

bool FirebirdServer::start()
{
    if (!m_root.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    const QDir root(m_root.path());
    const QDir fb(QString::fromLatin1(kFirebirdRoot));
    for (const char *entry : {"plugins", "intl", "firebird.msg", "lib", "UDF"})
        QFile::link(fb.filePath(QLatin1StringView(entry)), root.filePath(QLatin1StringView(entry)));
    QFile::copy(fb.filePath(QStringLiteral("plugins.conf")), root.filePath(QStringLiteral("plugins.conf")));
    root.mkpath(QStringLiteral("data"));
    {
        // Opening for writing is enough: it leaves an empty file, so no database aliases are
        // defined.
        QFile db(root.filePath(QStringLiteral("databases.conf")));
        if (!db.open(QIODevice::WriteOnly))
            return false;
    }
    m_port = freePort();
    const QString security = root.filePath(QStringLiteral("security3.fdb"));
    {
        // The scope closes and flushes the file before isql and the server read it.
        QFile conf(root.filePath(QStringLiteral("firebird.conf")));
        if (!conf.open(QIODevice::WriteOnly))
            return false;
        // The port is used three times: 40123 would also give the names vn_test_fb_40123, which
        // keeps them apart from those of a server on another port.
        conf.write(QStringLiteral("RemoteServicePort = %1\n"
                                  "RemoteBindAddress = 127.0.0.1\n"
                                  "SecurityDatabase = %2\n"
                                  "ServerMode = Super\n"
                                  "AuthServer = Srp\n"
                                  "UserManager = Srp\n"
                                  "IpcName = vn_test_fb_%1\n"
                                  "RemotePipeName = vn_test_fb_%1\n")
                       .arg(m_port)
                       .arg(security)
                       .toUtf8());
    }
    // Done before the server is launched, at the very path that SecurityDatabase names, so SYSDBA
    // already exists when the first client logs in.
    if (!runIsql(QStringLiteral("CREATE DATABASE '%1' USER 'SYSDBA';\n"
                                "CREATE USER SYSDBA PASSWORD '%2';\nCOMMIT;\n")
                     .arg(security, password())))
        return false;

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD"), m_root.path());
    m_server.setProcessEnvironment(env);
    m_server.setWorkingDirectory(m_root.path());
    m_server.setProcessChannelMode(QProcess::MergedChannels);
    m_server.start(QString::fromLatin1(kServerBinary), {});
    if (!m_server.waitForStarted(10000)) {
        m_error = m_server.errorString();
        return false;
    }
    // A started process is not yet a listening one. Each round waits up to 200 ms for a connection
    // and then sleeps 100 ms, for about 20 seconds in all; a server that has died ends the loop
    // early, with its output as the error.
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, quint16(m_port));
        if (probe.waitForConnected(200)) {
            probe.abort();
            return true;
        }
        if (m_server.state() == QProcess::NotRunning) {
            m_error = QString::fromUtf8(m_server.readAll());
            return false;
        }
        QThread::msleep(100);
    }
    m_error = QStringLiteral("server did not listen on port %1").arg(m_port);
    stop();
    return false;
}

// Asks politely first and kills only after 10 seconds. A repeated call finds the process not
// running and returns, so an explicit stop() followed by the destructor is fine.
void FirebirdServer::stop()
{
    if (m_server.state() == QProcess::NotRunning)
        return;
    m_server.terminate();
    if (!m_server.waitForFinished(10000)) {
        m_server.kill();
        m_server.waitForFinished(5000);
    }
}

// QFile::copy does not overwrite, so a name already used in the data folder returns false.
bool FirebirdServer::addAccountSet(const QString &name) const
{
    const QString target = dataDir() + name + QStringLiteral(".FDB");
    if (!QFile::copy(QDir(templateDir()).filePath(QStringLiteral("vnSale.FDB")), target))
        return false;
    // The copy takes over the template's permissions; a read-only template would otherwise yield a
    // database that cannot be written.
    return QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
}
