/*
 * Starts the service as a child process, learns its port from the first line it prints, and ends
 * it by a chosen signal or by force. The credential file lies in the object's temporary folder, so
 * the object must outlive the service's use of it.
 */
#include "ServiceProcess.h"

#include <QFile>
#include <QRegularExpression>

#include <csignal>
#include <sys/resource.h>

bool ServiceProcess::start(const QString &dataDir, const QString &backupDir, const QString &user,
                           const QString &password, int dbPort, const QStringList &extraArgs)
{
    const QString auth = m_dir.filePath(QStringLiteral("credential"));
    {
        QFile f(auth);
        if (!f.open(QIODevice::WriteOnly)) {
            m_error = f.errorString();
            return false;
        }
        // Leaving this block closes the file, so both lines are on disk before the child starts.
        f.write(user.toUtf8() + '\n' + password.toUtf8() + '\n');
    }
    if (m_descriptorLimit > 0) {
        const rlim_t limit = rlim_t(m_descriptorLimit);
        // The modifier runs in the child before the program is loaded, so the test process keeps
        // its own limit.
        m_proc.setChildProcessModifier([limit] {
            const struct rlimit lim {limit, limit};
            ::setrlimit(RLIMIT_NOFILE, &lim);
        });
    }
    m_proc.start(QStringLiteral(VN_SERVICE_BIN),
                 QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), dataDir,
                             QStringLiteral("--backup"), backupDir, QStringLiteral("--auth"), auth,
                             QStringLiteral("--db-port"), QString::number(dbPort)}
                     + extraArgs);
    if (!m_proc.waitForStarted(10000)) {
        m_error = m_proc.errorString();
        return false;
    }
    QByteArray out;
    while (!out.contains('\n')) {
        // The ten seconds count for each wait, not for the whole loop.
        if (!m_proc.waitForReadyRead(10000)) {
            m_error = QString::fromUtf8(out + m_proc.readAllStandardError());
            return false;
        }
        out += m_proc.readAllStandardOutput();
    }
    const auto m = QRegularExpression(QStringLiteral(":(\\d+)")).match(QString::fromUtf8(out));
    m_port = m.hasMatch() ? m.captured(1).toInt() : 0;
    return m_port > 0;
}

int ServiceProcess::signalAndWait(int signal, int ms)
{
    if (m_proc.state() == QProcess::NotRunning || ::kill(pid_t(m_proc.processId()), signal) != 0)
        return -1;
    if (!m_proc.waitForFinished(ms))
        return -1;
    return m_proc.exitStatus() == QProcess::NormalExit ? m_proc.exitCode() : -1;
}

void ServiceProcess::stop()
{
    if (m_proc.state() == QProcess::NotRunning)
        return;
    m_proc.kill();
    m_proc.waitForFinished(5000);
}
