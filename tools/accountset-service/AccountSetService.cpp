#include "AccountSetService.h"

#include "core/base/Common.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTcpServer>
#include <QTcpSocket>

using namespace Qt::StringLiterals;

namespace {
constexpr int kChunkSize = 65536;   // the client reads chunks of exactly this size
constexpr qsizetype kMaxLine = 4096;

QString withSeparator(const QString &dir)
{
    const QString clean = QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
    return clean.endsWith(u'/') ? clean : clean + u'/';
}
} // namespace

AccountSetService::AccountSetService(const Settings &settings, QObject *parent)
    : QObject(parent), m_settings(settings), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &AccountSetService::onConnection);
}

AccountSetService::~AccountSetService() = default;

bool AccountSetService::start()
{
    QHostAddress address;
    if (!address.setAddress(m_settings.listenAddress)) {
        m_error = u"无效的监听地址：%1"_s.arg(m_settings.listenAddress);
        return false;
    }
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
    if (n.isEmpty() || n.size() > 200 || n == u"."_s || n.contains(u".."_s))
        return false;
    for (QChar c : n) {
        if (c.unicode() < 0x20 || c == u'/' || c == u'\\' || c == u':' || c == u'*' || c == u'?'
            || c == u'"' || c == u'<' || c == u'>' || c == u'|' || c.category() == QChar::Other_Control)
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

QString AccountSetService::backupAnswer(const QString &name) const
{
    const QString file = accountSetFile(name);
    if (file.isEmpty())
        return u"账套名称不正确，备份失败。"_s;
    QFile in(file);
    if (!in.exists())
        return u"账套[%1]不存在，备份失败。"_s.arg(name.trimmed());
    if (!in.open(QIODevice::ReadOnly))
        return u"备份失败：%1"_s.arg(in.errorString());
    QByteArray data = in.readAll();
    if (!CompressStream(data))
        return u"备份失败：压缩数据出错。"_s;
    QDir().mkpath(m_settings.backupDir);
    const QString target = withSeparator(m_settings.backupDir) + name.trimmed() + u'_'
                           + QDateTime::currentDateTime().toString(u"yyyyMMddhhmmss"_s) + u".fbz"_s;
    if (QFile::exists(target))
        return u"备份失败：备份文件%1已经存在。"_s.arg(target);
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.commit())
        return u"备份失败：%1"_s.arg(out.errorString());
    return u"账套[%1]已成功备份至服务器：%2"_s.arg(name.trimmed(), target);
}

void AccountSetService::onConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        m_sessions.insert(socket, Session{});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_sessions.remove(socket);
            socket->deleteLater();
        });
    }
}

void AccountSetService::onReadyRead(QTcpSocket *socket)
{
    auto it = m_sessions.find(socket);
    if (it == m_sessions.end())
        return;
    it->buffer += socket->readAll();
    while (true) {
        const qsizetype nl = it->buffer.indexOf('\n');
        if (nl < 0) {
            if (it->buffer.size() > kMaxLine) {   // no line end in sight: not our client
                socket->abort();
                return;
            }
            return;
        }
        QByteArray line = it->buffer.left(nl);
        it->buffer.remove(0, nl + 1);
        if (line.endsWith('\r'))
            line.chop(1);
        handleLine(socket, *it, QString::fromUtf8(line));
        if (!m_sessions.contains(socket))
            return;
    }
}

void AccountSetService::handleLine(QTcpSocket *socket, Session &s, const QString &line)
{
    auto answerAndClose = [socket](const QString &text) {
        socket->write(text.toUtf8() + "\r\n");
        socket->disconnectFromHost();
    };
    if (s.downloading) {
        if (line.trimmed().compare(u"END"_s, Qt::CaseInsensitive) == 0) {
            socket->disconnectFromHost();
            return;
        }
        bool ok = false;
        const qint64 offset = line.trimmed().toLongLong(&ok);
        if (!ok || offset < 0 || offset > s.download.size()) {
            socket->abort();
            return;
        }
        socket->write(s.download.mid(offset, std::min<qint64>(kChunkSize, s.download.size() - offset)));
        return;
    }
    if (line == u"dir"_s) {
        answerAndClose(dataDirText());
    } else if (line.startsWith(u"bak"_s)) {
        answerAndClose(backupAnswer(line.mid(3)));
    } else if (line.startsWith(u"DBK"_s)) {
        const QString file = accountSetFile(line.mid(3));
        QFile in(file);
        if (file.isEmpty() || !in.open(QIODevice::ReadOnly)) {
            answerAndClose(file.isEmpty() ? u"账套名称不正确。"_s : u"账套[%1]不存在。"_s.arg(line.mid(3).trimmed()));
            return;
        }
        QByteArray data = in.readAll();
        if (!CompressStream(data)) {
            answerAndClose(u"压缩数据出错。"_s);
            return;
        }
        s.download = std::move(data);
        s.downloading = true;
        socket->write(QByteArray::number(s.download.size()) + "\r\n");
    } else {
        answerAndClose(u"未知的命令。"_s);
    }
}
