#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The account-set service run as its own process on a free loopback port, with the database
// server's credential in a file of its own and that server's port.
class ServiceProcess
{
public:
    ~ServiceProcess() { stop(); }
    bool start(const QString &dataDir, const QString &backupDir, const QString &user,
               const QString &password, int dbPort, const QStringList &extraArgs = {});
    void stop();
    // Limits the files the service may open (soft and hard); before start().
    void setDescriptorLimit(int limit) { m_descriptorLimit = limit; }
    // Sends a signal and waits up to ms for the process to end; its exit code, or -1.
    int signalAndWait(int signal, int ms);
    QString errorOutput() { return QString::fromUtf8(m_proc.readAllStandardError()); }
    int port() const { return m_port; }
    QString error() const { return m_error; }

private:
    QProcess m_proc;
    QTemporaryDir m_dir;
    int m_port = 0;
    int m_descriptorLimit = 0;
    QString m_error;
};
