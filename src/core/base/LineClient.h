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

// The database server's credential; the account-set service serves only a client that holds it.
struct ServiceCredential
{
    QString user;
    QString password;
};

// Client of the account-set service: UTF-8 lines ending in CR LF over TCP (port 9290).
// Blocking calls with a time-out, as the windows wait for the answer anyway. Every exchange
// starts with the service's nonce, which we answer with HMAC-SHA256(password, nonce), so the
// password never travels; then one command, one answer, and the service closes.
class LineClient
{
public:
    static constexpr int kServicePort = 9290;
    static constexpr qsizetype kMaxLine = 4096;   // a longer answer line is not the service's

    LineClient();
    ~LineClient();

    void connectTo(const QString &host, int port = kServicePort, int timeoutMs = 10000);
    // Reads the nonce and answers it; throws NetError with the service's refusal (connection
    // limit reached, ...) when it sends that instead.
    void authenticate(const ServiceCredential &credential);
    void sendLine(const QString &line);
    QString readLine(int timeoutMs = 30000);
    QByteArray readBytes(qint64 count, int timeoutMs = 30000);
    void disconnect();

    // One command, one answer line, then the connection is closed.
    static QString ask(const QString &host, int port, const ServiceCredential &credential,
                       const QString &command);
    // The download of a backup stream ("DBK" + account set): the byte count on a line, then
    // the bytes. progress(received, total) as they come. A count above maxTotal is refused
    // before anything is allocated for it.
    static QByteArray download(const QString &host, int port, const ServiceCredential &credential,
                               const QString &command,
                               const std::function<void(qint64, qint64)> &progress = {},
                               qint64 maxTotal = kMaxDownload);
    // The same, written to out as it arrives; returns the bytes received.
    static qint64 download(const QString &host, int port, const ServiceCredential &credential,
                           const QString &command, class QIODevice &out,
                           const std::function<void(qint64, qint64)> &progress = {},
                           qint64 maxTotal = kMaxDownload);
    static constexpr qint64 kMaxDownload = qint64(2) * 1024 * 1024 * 1024 - 1;

private:
    std::unique_ptr<QTcpSocket> m_socket;
};
