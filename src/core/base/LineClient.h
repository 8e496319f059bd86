#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>

class QTcpSocket;

// Errors of the network exchange; the message is the socket's own.
class NetError : public std::runtime_error
{
public:
    explicit NetError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Client of the account-set service: UTF-8 lines ending in CR LF over TCP (port 9290).
// Blocking calls with a time-out, as the windows wait for the answer anyway.
class LineClient
{
public:
    static constexpr int kServicePort = 9290;
    static constexpr int kChunkSize = 65536;   // bytes per chunk of a download

    LineClient();
    ~LineClient();

    void connectTo(const QString &host, int port = kServicePort, int timeoutMs = 10000);
    void sendLine(const QString &line);
    QString readLine(int timeoutMs = 30000);
    QByteArray readBytes(qint64 count, int timeoutMs = 30000);
    void disconnect();

    // One command, one answer line, then the connection is closed.
    static QString ask(const QString &host, int port, const QString &command);
    // The download of a backup stream ("DBK" + account set): total byte count, then chunks
    // as we ask for them; "END" closes. progress(received, total) after every chunk.
    static QByteArray download(const QString &host, int port, const QString &command,
                               const std::function<void(qint64, qint64)> &progress = {});

private:
    std::unique_ptr<QTcpSocket> m_socket;
};
