#include "AccountSetService.h"

#include "core/base/Common.h"
#include "core/maintenance/Backup.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryFile>
#include <QThread>
#include <QTimer>

#include <dirent.h>
#include <sys/resource.h>

using namespace Qt::StringLiterals;

namespace {
// Bytes we let wait in the socket before reading more of a download from disk.
constexpr qint64 kSendWindow = 4 * AccountSetService::kChunkSize;

QString withSeparator(const QString &dir)
{
    const QString clean = QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
    return clean.endsWith(u'/') ? clean : clean + u'/';
}

// Lines of a client are short commands; one that does not decode is not our client's.
QString lineText(const QByteArray &line) { return QString::fromUtf8(line); }

// Descriptors this process has open now.
int openDescriptors()
{
    DIR *d = ::opendir("/proc/self/fd");
    if (!d)
        return 0;
    int n = 0;
    while (::readdir(d))
        ++n;
    ::closedir(d);
    return std::max(0, n - 3);   // ".", ".." and the folder's own descriptor
}

// Descriptors kept free of clients: two copies at once, each with the database file, its
// stream file and the database server's connection, and room for the engine's own files.
constexpr int kReservedDescriptors = 24;
// A client beyond the limit still takes a descriptor while it is told so.
constexpr int kRefusalDescriptors = 8;
} // namespace

AccountSetService::AccountSetService(const Settings &settings, QObject *parent)
    : QObject(parent), m_settings(settings), m_server(new QTcpServer(this))
{
    m_pool.setMaxThreadCount(2);
    connect(m_server, &QTcpServer::newConnection, this, &AccountSetService::onConnection);
    // Out of descriptors (or another resource) the server stops accepting; it tries again
    // shortly, and the clients wait in the listen queue meanwhile.
    connect(m_server, &QTcpServer::acceptError, this, [this](QAbstractSocket::SocketError) {
        m_server->pauseAccepting();
        QTimer::singleShot(200, this, [this] {
            if (!m_stopping && m_server->isListening())
                m_server->resumeAccepting();
        });
    });
}

AccountSetService::~AccountSetService() { stop(); }

void AccountSetService::stop()
{
    m_stopping = true;
    m_server->close();
    // A backup under way stops at its next piece and ends its freeze before the service goes.
    m_pool.waitForDone();
    // The answers of the copies just cut short ("备份失败：备份已取消。") go to their clients.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    const QList<QTcpSocket *> sockets = m_sessions.keys();
    for (QTcpSocket *socket : sockets) {
        socket->flush();
        endSession(socket);
        socket->abort();
    }
}

bool AccountSetService::start()
{
    QHostAddress address;
    if (!address.setAddress(m_settings.listenAddress)) {
        m_error = u"无效的监听地址：%1"_s.arg(m_settings.listenAddress);
        return false;
    }
    if (m_settings.password.isEmpty()) {
        m_error = u"没有数据库服务器的登录密码，服务不能启动。"_s;
        return false;
    }
    // Each client takes a descriptor: more clients than the process may open files for are
    // refused in words while a descriptor is still there to say it with.
    struct rlimit lim {};
    if (::getrlimit(RLIMIT_NOFILE, &lim) == 0 && lim.rlim_cur != RLIM_INFINITY) {
        if (lim.rlim_cur < lim.rlim_max) {   // take what the system allows us
            struct rlimit raised = lim;
            raised.rlim_cur = lim.rlim_max == RLIM_INFINITY ? std::max<rlim_t>(lim.rlim_cur, 65536) : lim.rlim_max;
            if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
                lim = raised;
        }
        qint64 room = qint64(lim.rlim_cur) - openDescriptors() - kReservedDescriptors - kRefusalDescriptors;
        if (room < 1) {
            m_error = u"可用的文件描述符太少（上限%1个），服务不能启动。"_s.arg(qint64(lim.rlim_cur));
            return false;
        }
        // A client takes its socket and, while a download is sent, the file it comes from.
        room /= 2;
        if (room < 1) {
            m_error = u"可用的文件描述符太少（上限%1个），服务不能启动。"_s.arg(qint64(lim.rlim_cur));
            return false;
        }
        if (room < m_settings.maxConnections) {
            m_notice = u"可用的文件描述符上限为%1个，同时服务的连接数由%2个减为%3个。"_s.arg(qint64(lim.rlim_cur))
                           .arg(m_settings.maxConnections)
                           .arg(room);
            m_settings.maxConnections = int(room);
        }
    }
    m_server->setMaxPendingConnections(std::min(m_settings.maxConnections, kRefusalDescriptors));
    if (!m_server->listen(address, quint16(m_settings.port))) {
        m_error = m_server->errorString();
        return false;
    }
    return true;
}

int AccountSetService::port() const { return m_server->serverPort(); }

QString AccountSetService::dataDirText() const { return withSeparator(m_settings.dataDir); }

bool AccountSetService::isAcceptableName(const QString &name)
{
    const QString n = name.trimmed();
    if (n.isEmpty() || n.size() > 200 || n == u"."_s || n.contains(u".."_s) || HasInvisibleFormatChars(n))
        return false;
    for (QChar c : n) {
        if (c.unicode() < 0x20 || c == u'/' || c == u'\\' || c == u':' || c == u'*' || c == u'?'
            || c == u'"' || c == u'<' || c == u'>' || c == u'|' || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

QByteArray AccountSetService::authAnswer(const QString &password, const QByteArray &nonce)
{
    return QMessageAuthenticationCode::hash(nonce, password.toUtf8(), QCryptographicHash::Sha256).toHex();
}

bool AccountSetService::readCredentialFile(const QString &path, QString *user, QString *password, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = u"不能读取登录信息文件%1：%2"_s.arg(path, f.errorString());
        return false;
    }
    const QList<QByteArray> lines = f.read(kMaxLine).split('\n');
    auto clean = [](QByteArray l) {
        if (l.endsWith('\r'))
            l.chop(1);
        return QString::fromUtf8(l);
    };
    *user = lines.size() > 0 ? clean(lines[0]).trimmed() : QString();
    *password = lines.size() > 1 ? clean(lines[1]) : QString();
    if (user->isEmpty() || password->isEmpty()) {
        *error = u"登录信息文件%1应当第一行是用户名，第二行是密码。"_s.arg(path);
        return false;
    }
    return true;
}

QString AccountSetService::accountSetFile(const QString &name) const
{
    if (!isAcceptableName(name))
        return {};
    const QString dir = dataDirText();
    const QString file = QDir::cleanPath(dir + name.trimmed() + u".FDB"_s);
    // Whatever the name, the file must lie directly in the data folder.
    if (QFileInfo(file).absolutePath() + u'/' != dir)
        return {};
    return file;
}

void AccountSetService::onConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        if (m_stopping) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        if (m_sessions.size() >= m_settings.maxConnections) {
            // Only so many are told at once: their descriptors are kept free of the clients.
            if (m_refusing >= kRefusalDescriptors) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            ++m_refusing;
            connect(socket, &QObject::destroyed, this, [this] { --m_refusing; });
            socket->write(u"服务器连接数已满（%1个），请稍后再试。\r\n"_s.arg(m_settings.maxConnections).toUtf8());
            socket->disconnectFromHost();
            // Its descriptor is not kept waiting for a client that does not take the answer.
            if (socket->state() != QAbstractSocket::UnconnectedState)
                QTimer::singleShot(2000, socket, [socket] { socket->abort(); socket->deleteLater(); });
            continue;
        }
        Session &s = m_sessions[socket];
        s.id = m_nextId++;
        s.nonce.resize(32);
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(s.nonce.data()), 8);
        s.idle = new QTimer(socket);
        s.idle->setSingleShot(true);
        s.idle->setInterval(m_settings.idleTimeoutMs);
        connect(s.idle, &QTimer::timeout, this, [this, socket] {
            auto it = m_sessions.find(socket);
            if (it == m_sessions.end() || it->phase == Phase::Working)
                return;
            endSession(socket);   // its place is free at once
            socket->abort();
            socket->deleteLater();
        });
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this, socket] {
            auto it = m_sessions.find(socket);
            if (it == m_sessions.end())
                return;
            it->idle->start();
            if (it->phase == Phase::Streaming)
                pump(socket, *it);
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] { endSession(socket); });
        s.idle->start();
        // The answer and the command must arrive within one idle period of the connection,
        // however slowly a client trickles bytes (each byte restarts the idle timer).
        QTimer::singleShot(m_settings.idleTimeoutMs, socket, [this, socket] {
            auto it = m_sessions.find(socket);
            if (it == m_sessions.end() || (it->phase != Phase::Auth && it->phase != Phase::Command))
                return;
            endSession(socket);
            socket->abort();
            socket->deleteLater();
        });
        socket->write("VNAUTH1 " + s.nonce.toHex() + "\r\n");
    }
}

void AccountSetService::endSession(QTcpSocket *socket)
{
    auto it = m_sessions.find(socket);
    if (it == m_sessions.end())
        return;
    if (it->stream) {
        it->stream->close();
        it->stream->remove();
    }
    // A job still running for this client finishes its freeze; its result finds no client.
    if (!it->busyName.isEmpty() && it->phase != Phase::Working)
        m_busy.remove(it->busyName);
    m_sessions.erase(it);
}

QTcpSocket *AccountSetService::socketOf(quint64 sessionId) const
{
    for (auto it = m_sessions.begin(); it != m_sessions.end(); ++it)
        if (it->id == sessionId)
            return it.key();
    return nullptr;
}

void AccountSetService::onReadyRead(QTcpSocket *socket)
{
    auto it = m_sessions.find(socket);
    if (it == m_sessions.end())
        return;
    it->idle->start();
    if (it->phase != Phase::Auth && it->phase != Phase::Command) {
        socket->readAll();   // one command per connection: whatever follows is not read
        return;
    }
    it->buffer += socket->read(kMaxLine + 2 - it->buffer.size());
    while (it->phase == Phase::Auth || it->phase == Phase::Command) {
        const qsizetype nl = it->buffer.indexOf('\n');
        if (nl < 0 || nl > kMaxLine) {
            if (it->buffer.size() > kMaxLine) {
                answerAndClose(socket, *it, u"命令过长，服务拒绝。"_s);
                return;
            }
            if (socket->bytesAvailable() > 0) {
                it->buffer += socket->read(kMaxLine + 2 - it->buffer.size());
                continue;
            }
            return;
        }
        QByteArray line = it->buffer.left(nl);
        it->buffer.remove(0, nl + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        handleLine(socket, *it, line);
        if (!m_sessions.contains(socket))
            return;
    }
    if (it->phase != Phase::Auth && it->phase != Phase::Command)
        socket->readAll();
}

void AccountSetService::answerAndClose(QTcpSocket *socket, Session &s, const QString &text)
{
    s.phase = Phase::Done;
    s.buffer.clear();
    socket->write(text.toUtf8() + "\r\n");
    socket->disconnectFromHost();
}

void AccountSetService::handleLine(QTcpSocket *socket, Session &s, const QByteArray &line)
{
    if (s.phase == Phase::Auth) {
        // "AUTH <hex answer> <user>"
        bool ok = line.startsWith("AUTH ");
        QByteArray answer;
        QString user;
        if (ok) {
            const QByteArray rest = line.mid(5);
            const qsizetype sp = rest.indexOf(' ');
            answer = sp < 0 ? rest : rest.left(sp);
            user = sp < 0 ? QString() : lineText(rest.mid(sp + 1)).trimmed();
        }
        const QByteArray expected = authAnswer(m_settings.password, s.nonce);
        // Compared in full whatever differs first, so the time taken tells nothing.
        quint8 diff = answer.size() == expected.size() ? 0 : 1;
        for (qsizetype i = 0; i < std::min(answer.size(), expected.size()); ++i)
            diff |= quint8(answer[i] ^ expected[i]);
        ok = ok && diff == 0 && user.compare(m_settings.user, Qt::CaseInsensitive) == 0;
        if (!ok) {
            answerAndClose(socket, s, u"身份验证失败：数据库服务器的用户名或密码不正确。"_s);
            return;
        }
        s.phase = Phase::Command;
        socket->write("OK\r\n");
        return;
    }
    const QString text = lineText(line);
    if (text == u"dir"_s) {
        answerAndClose(socket, s, dataDirText());
    } else if (text.startsWith(u"bak"_s)) {
        startJob(socket, s, text.mid(3), false);
    } else if (text.startsWith(u"DBK"_s)) {
        startJob(socket, s, text.mid(3), true);
    } else {
        answerAndClose(socket, s, u"未知的命令。"_s);
    }
}

void AccountSetService::startJob(QTcpSocket *socket, Session &s, const QString &rawName, bool download)
{
    const QString name = rawName.trimmed();
    const QString failed = download ? QString() : u"，备份失败"_s;
    const QString file = accountSetFile(name);
    if (file.isEmpty()) {
        answerAndClose(socket, s, u"账套名称不正确%1。"_s.arg(failed));
        return;
    }
    if (!QFile::exists(file)) {
        answerAndClose(socket, s, u"账套[%1]不存在%2。"_s.arg(name, failed));
        return;
    }
    const QString key = QFileInfo(file).fileName().toUpper();
    if (m_busy.contains(key)) {
        answerAndClose(socket, s, u"账套[%1]正在备份，请稍后再试%2。"_s.arg(name, failed));
        return;
    }
    m_busy.insert(key);
    s.busyName = key;
    s.phase = Phase::Working;
    s.buffer.clear();
    s.idle->stop();
    const quint64 id = s.id;
    m_pool.start([this, id, name, download] {
        const JobResult r = download ? runDownload(name) : runBackup(name);
        QMetaObject::invokeMethod(this, [this, id, name, r] { jobDone(id, name, r); }, Qt::QueuedConnection);
    });
}

void AccountSetService::jobDone(quint64 sessionId, const QString &name, const JobResult &result)
{
    const QString file = accountSetFile(name);
    m_busy.remove(QFileInfo(file).fileName().toUpper());
    QTcpSocket *socket = socketOf(sessionId);
    if (!socket) {   // the client went away meanwhile
        if (!result.streamFile.isEmpty())
            QFile::remove(result.streamFile);
        return;
    }
    Session &s = m_sessions[socket];
    s.busyName.clear();
    s.idle->start();
    if (!result.ok || result.streamFile.isEmpty()) {
        answerAndClose(socket, s, result.message);
        return;
    }
    s.stream = std::make_shared<QFile>(result.streamFile);
    if (!s.stream->open(QIODevice::ReadOnly)) {
        s.stream->remove();
        s.stream.reset();
        answerAndClose(socket, s, u"读取备份数据出错。"_s);
        return;
    }
    s.remaining = s.stream->size();
    s.phase = Phase::Streaming;
    socket->write(QByteArray::number(s.remaining) + "\r\n");
    pump(socket, s);
}

void AccountSetService::pump(QTcpSocket *socket, Session &s)
{
    // Back-pressure: more is read from disk only as the client takes what was sent.
    while (s.remaining > 0 && socket->bytesToWrite() < kSendWindow) {
        const QByteArray chunk = s.stream->read(std::min(s.remaining, kChunkSize));
        if (chunk.isEmpty()) {
            socket->abort();   // the client sees a short stream and reports it
            return;
        }
        s.remaining -= chunk.size();
        socket->write(chunk);
    }
    if (s.remaining == 0 && s.phase == Phase::Streaming) {
        s.phase = Phase::Done;
        socket->disconnectFromHost();
    }
}

bool AccountSetService::frozenCopy(const QString &file, QIODevice &out, QString *error) const
{
    return Backup::WriteFrozenStream({.file = file,
                                      .host = m_settings.dbHost,
                                      .port = m_settings.dbPort,
                                      .user = m_settings.user,
                                      .password = m_settings.password,
                                      .cancelled = [this] { return m_stopping.load(); }},
                                     out, error);
}

AccountSetService::JobResult AccountSetService::runBackup(const QString &name) const
{
    JobResult r;
    const QString file = accountSetFile(name);
    QDir().mkpath(m_settings.backupDir);
    const QString base = withSeparator(m_settings.backupDir) + name + u'_'
                         + QDateTime::currentDateTime().toString(u"yyyyMMddhhmmss"_s);
    QString target = base + u".fbz"_s;
    for (int n = 2; QFile::exists(target) && n < 100; ++n)
        target = base + u'_' + QString::number(n) + u".fbz"_s;
    if (QFile::exists(target)) {
        r.message = u"备份失败：备份文件%1已经存在。"_s.arg(target);
        return r;
    }
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        r.message = u"备份失败：%1"_s.arg(out.errorString());
        return r;
    }
    QString error;
    if (!frozenCopy(file, out, &error)) {
        out.cancelWriting();
        r.message = u"备份失败：%1"_s.arg(error);
        return r;
    }
    if (!out.commit()) {
        r.message = u"备份失败：%1"_s.arg(out.errorString());
        return r;
    }
    r.ok = true;
    r.message = u"账套[%1]已成功备份至服务器：%2"_s.arg(name, target);
    return r;
}

AccountSetService::JobResult AccountSetService::runDownload(const QString &name) const
{
    JobResult r;
    QTemporaryFile out(QDir::tempPath() + u"/vn_download_XXXXXX.fbz"_s);
    if (!out.open()) {
        r.message = u"准备下载失败：%1"_s.arg(out.errorString());
        return r;
    }
    QString error;
    if (!frozenCopy(accountSetFile(name), out, &error) || !out.flush()) {
        r.message = u"准备下载失败：%1"_s.arg(error.isEmpty() ? out.errorString() : error);
        return r;
    }
    out.setAutoRemove(false);
    r.ok = true;
    r.streamFile = out.fileName();
    return r;
}
