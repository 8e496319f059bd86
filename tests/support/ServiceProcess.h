#pragma once

#include <QProcess>
#include <QString>

// The account-set service run as its own process on a free loopback port.
class ServiceProcess
{
public:
    ~ServiceProcess() { stop(); }
    bool start(const QString &dataDir, const QString &backupDir);
    void stop();
    int port() const { return m_port; }
    QString error() const { return m_error; }

private:
    QProcess m_proc;
    int m_port = 0;
    QString m_error;
};
