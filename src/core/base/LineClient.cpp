#include "core/base/LineClient.h"

#include <QTcpSocket>

using namespace Qt::StringLiterals;

LineClient::LineClient() : m_socket(std::make_unique<QTcpSocket>()) {}
LineClient::~LineClient() { disconnect(); }

void LineClient::connectTo(const QString &host, int port, int timeoutMs)
{
    m_socket->connectToHost(host.trimmed(), quint16(port));
    if (!m_socket->waitForConnected(timeoutMs))
        throw NetError(m_socket->errorString());
}

void LineClient::sendLine(const QString &line)
{
    m_socket->write(line.toUtf8() + "\r\n");
    if (!m_socket->waitForBytesWritten(10000) && m_socket->bytesToWrite() > 0)
        throw NetError(m_socket->errorString());
}

QString LineClient::readLine(int timeoutMs)
{
    while (!m_socket->canReadLine()) {
        if (!m_socket->waitForReadyRead(timeoutMs)) {
            // The peer may have closed after its last line without a line end.
            if (m_socket->bytesAvailable() > 0)
                break;
            throw NetError(m_socket->errorString());
        }
    }
    QByteArray line = m_socket->canReadLine() ? m_socket->readLine() : m_socket->readAll();
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

QByteArray LineClient::readBytes(qint64 count, int timeoutMs)
{
    QByteArray out;
    out.reserve(count);
    while (out.size() < count) {
        if (m_socket->bytesAvailable() == 0 && !m_socket->waitForReadyRead(timeoutMs))
            throw NetError(m_socket->errorString());
        out += m_socket->read(count - out.size());
    }
    return out;
}

void LineClient::disconnect()
{
    if (m_socket->state() != QAbstractSocket::UnconnectedState) {
        m_socket->disconnectFromHost();
        if (m_socket->state() != QAbstractSocket::UnconnectedState)
            m_socket->waitForDisconnected(2000);
    }
}

QString LineClient::ask(const QString &host, int port, const QString &command)
{
    LineClient c;
    c.connectTo(host, port);
    c.sendLine(command);
    const QString answer = c.readLine();
    c.disconnect();
    return answer;
}

QByteArray LineClient::download(const QString &host, int port, const QString &command,
                                const std::function<void(qint64, qint64)> &progress)
{
    LineClient c;
    c.connectTo(host, port);
    QByteArray data;
    try {
        c.sendLine(command);
        const QString first = c.readLine();
        bool ok = false;
        const qint64 total = first.trimmed().toLongLong(&ok);
        if (!ok || total < 0)
            throw NetError(first);   // the service explains what went wrong
        data.reserve(total);
        while (data.size() < total) {
            c.sendLine(QString::number(data.size()));
            data += c.readBytes(std::min<qint64>(total - data.size(), kChunkSize));
            if (progress)
                progress(data.size(), total);
        }
    } catch (...) {
        try {
            c.sendLine(u"END"_s);
        } catch (...) {
        }
        c.disconnect();
        throw;
    }
    c.sendLine(u"END"_s);
    c.disconnect();
    return data;
}
