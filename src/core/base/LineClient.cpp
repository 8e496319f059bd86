/*
 * Talks to a line-based service over one blocking TCP socket and reports failures as NetError. The
 * order is fixed: connectTo(), authenticate(), sendLine() with the command, then readLine() and,
 * for a download, readBytes(). ask() and download() run it on a LineClient of their own. Both
 * readers draw on the same socket buffer, so payload arriving along with the count line is not
 * lost.
 */
#include "core/base/LineClient.h"

#include <QBuffer>
#include <QMessageAuthenticationCode>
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
    // waitForBytesWritten() also returns false when nothing is left to send, so only bytes still
    // queued make it a failure.
    if (!m_socket->waitForBytesWritten(10000) && m_socket->bytesToWrite() > 0)
        throw NetError(m_socket->errorString());
}

// timeoutMs limits each wait for data, not the whole line. The line end is stripped.
QString LineClient::readLine(int timeoutMs)
{
    while (!m_socket->canReadLine()) {
        if (m_socket->bytesAvailable() > kMaxLine)
            throw NetError(u"服务器的回答过长。"_s);
        if (!m_socket->waitForReadyRead(timeoutMs)) {
            // The peer may have closed after its last line without a line end.
            if (m_socket->bytesAvailable() > 0)
                break;
            throw NetError(m_socket->errorString());
        }
    }
    // The longest valid line is 4096 bytes plus CR LF, 4098 in all; asking for 4099 lets a longer
    // one show by its size.
    QByteArray line = m_socket->readLine(kMaxLine + 3);
    if (line.size() > kMaxLine + 2 || (!line.endsWith('\n') && m_socket->bytesAvailable() > 0))
        throw NetError(u"服务器的回答过长。"_s);
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

QByteArray LineClient::readBytes(qint64 count, int timeoutMs)
{
    QByteArray out;
    out.reserve(count);
    while (out.size() < count) {
        // Buffered bytes are taken first: waitForReadyRead() waits for new data and could time out
        // with the rest already here.
        if (m_socket->bytesAvailable() == 0 && !m_socket->waitForReadyRead(timeoutMs))
            throw NetError(m_socket->errorString());
        out += m_socket->read(count - out.size());
    }
    return out;
}

void LineClient::authenticate(const ServiceCredential &credential)
{
    const QString first = readLine();
    static const QString kPrefix = u"VNAUTH1 "_s;
    if (!first.startsWith(kPrefix))
        throw NetError(first.isEmpty() ? u"账套服务没有回应。"_s : first);
    // Two hex digits make a byte, so the check below needs at least 32 of them.
    const QByteArray nonce = QByteArray::fromHex(first.mid(kPrefix.size()).trimmed().toLatin1());
    if (nonce.size() < 16)
        throw NetError(u"账套服务的回应无效。"_s);
    // The nonce is the message and the password the key; hash() takes them in that order.
    const QByteArray answer =
        QMessageAuthenticationCode::hash(nonce, credential.password.toUtf8(), QCryptographicHash::Sha256).toHex();
    sendLine(u"AUTH "_s + QString::fromLatin1(answer) + u' ' + credential.user.trimmed());
    const QString verdict = readLine();
    if (verdict != u"OK"_s)
        throw NetError(verdict.isEmpty() ? u"账套服务没有回应。"_s : verdict);
}

void LineClient::disconnect()
{
    if (m_socket->state() != QAbstractSocket::UnconnectedState) {
        m_socket->disconnectFromHost();
        // The socket may have closed at once, and waitForDisconnected() is not allowed on an
        // unconnected one.
        if (m_socket->state() != QAbstractSocket::UnconnectedState)
            m_socket->waitForDisconnected(2000);
    }
}

QString LineClient::ask(const QString &host, int port, const ServiceCredential &credential,
                       const QString &command)
{
    // If a step throws, the destructor of c closes the connection.
    LineClient c;
    c.connectTo(host, port);
    c.authenticate(credential);
    c.sendLine(command);
    const QString answer = c.readLine();
    c.disconnect();
    return answer;
}

QByteArray LineClient::download(const QString &host, int port, const ServiceCredential &credential,
                                const QString &command, const std::function<void(qint64, qint64)> &progress,
                                qint64 maxTotal)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    download(host, port, credential, command, buffer, progress, maxTotal);
    return data;
}

// out must be open for writing. After an exception it may hold part of the stream, which the
// caller has to discard.
qint64 LineClient::download(const QString &host, int port, const ServiceCredential &credential,
                            const QString &command, QIODevice &out,
                            const std::function<void(qint64, qint64)> &progress, qint64 maxTotal)
{
    LineClient c;
    c.connectTo(host, port);
    qint64 received = 0;
    try {
        c.authenticate(credential);
        c.sendLine(command);
        const QString first = c.readLine(600000);   // the service freezes and packs the database first
        bool ok = false;
        const qint64 total = first.trimmed().toLongLong(&ok);
        if (!ok || total < 0)
            throw NetError(first);   // the service explains what went wrong
        if (total > maxTotal)
            throw NetError(u"下载的数据过大（%1字节）。"_s.arg(total));
        if (progress)
            progress(0, total);
        while (received < total) {
            // 150000 bytes come as pieces of 65536, 65536 and 18928. A total of 0 skips the loop.
            const QByteArray piece = c.readBytes(std::min<qint64>(total - received, 65536));
            if (out.write(piece) != piece.size())
                throw NetError(u"保存下载的数据失败：%1"_s.arg(out.errorString()));
            received += piece.size();
            if (progress)
                progress(received, total);
        }
    } catch (...) {
        // Also reached when progress or out throws.
        c.disconnect();
        throw;
    }
    c.disconnect();
    return received;
}
