#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>
#include <atomic>
#include <memory>

class QFile;
class QTcpServer;
class QTcpSocket;
class QTimer;

// The server side of modes 929 and 912: a small TCP service beside the Firebird server that
// tells clients where the account sets are and makes or hands out their backups. Lines are
// UTF-8 and end in CR LF. docs/architecture.md describes the exchange:
//   service → "VNAUTH1 " + nonce (64 hex digits)
//   client  → "AUTH " + HMAC-SHA256(password, nonce bytes) in hex + " " + user
//   service → "OK", or the refusal and it closes
//   client  → one command, then the service answers and closes:
//   "dir"           → the data folder, with a trailing separator
//   "bak" + name    → a compressed backup of name.FDB into the backup folder; one line answer
//   "DBK" + name    → the compressed backup stream of name.FDB: its byte count on a line, then
//                     the bytes, as fast as the client takes them; or one line that says why not
// Only a client that holds the database server's credential is served; the password itself
// never travels. Account-set names from the network are checked; nothing outside the data
// folder is read and nothing outside the backup folder is written. A backup freezes the
// database file (ALTER DATABASE BEGIN BACKUP) while it is read, so it is consistent even while
// workstations write.
class AccountSetService : public QObject
{
    Q_OBJECT
public:
    struct Settings
    {
        QString listenAddress = QStringLiteral("127.0.0.1");
        int port = 9290;
        QString dataDir;
        QString backupDir;
        // The database server's credential: clients must prove they hold it, and the service
        // connects with it to freeze a database for its backup.
        QString user;
        QString password;
        QString dbHost = QStringLiteral("127.0.0.1");
        int dbPort = 3050;
        int maxConnections = 16;
        int idleTimeoutMs = 30000;
    };

    static constexpr qsizetype kMaxLine = 4096;
    static constexpr qint64 kChunkSize = 65536;

    explicit AccountSetService(const Settings &settings, QObject *parent = nullptr);
    ~AccountSetService() override;

    bool start();            // false with errorString() when the port cannot be opened
    // Ends the service in order: no more clients, every client let go, a copy under way cut
    // short and its freeze ended, the files it left removed. Returns when all that is done.
    void stop();
    // The clients served at once after start(): the setting, or fewer when the process may
    // not open enough files for them (then refused in words before descriptors run out).
    int maxConnections() const { return m_settings.maxConnections; }
    QString notice() const { return m_notice; }   // what start() had to change, for the log
    QString errorString() const { return m_error; }
    int port() const;

    QString dataDirText() const;
    // A checked path of an account set's file, or empty when the name is not acceptable.
    QString accountSetFile(const QString &name) const;

    static bool isAcceptableName(const QString &name);
    // The client's answer to a nonce; shared with the tests.
    static QByteArray authAnswer(const QString &password, const QByteArray &nonce);

    // Reads the credential file: the user on the first line, the password on the second.
    static bool readCredentialFile(const QString &path, QString *user, QString *password, QString *error);

private:
    enum class Phase { Auth, Command, Working, Streaming, Done };
    struct Session
    {
        quint64 id = 0;
        Phase phase = Phase::Auth;
        QByteArray nonce;
        QByteArray buffer;
        QTimer *idle = nullptr;
        std::shared_ptr<QFile> stream;   // a finished download, deleted when the session ends
        qint64 remaining = 0;
        QString busyName;
    };
    struct JobResult
    {
        bool ok = false;
        QString message;    // the answer line of "bak", the refusal of "DBK"
        QString streamFile; // "DBK": the compressed stream waiting to be sent
    };

    void onConnection();
    void onReadyRead(QTcpSocket *socket);
    void handleLine(QTcpSocket *socket, Session &s, const QByteArray &line);
    void answerAndClose(QTcpSocket *socket, Session &s, const QString &text);
    void startJob(QTcpSocket *socket, Session &s, const QString &name, bool download);
    void jobDone(quint64 sessionId, const QString &name, const JobResult &result);
    void pump(QTcpSocket *socket, Session &s);
    void endSession(QTcpSocket *socket);
    QTcpSocket *socketOf(quint64 sessionId) const;

    JobResult runBackup(const QString &name) const;     // worker thread
    JobResult runDownload(const QString &name) const;   // worker thread
    // Freezes the database, writes its compressed stream to out, thaws it again (always).
    bool frozenCopy(const QString &file, class QIODevice &out, QString *error) const;

    Settings m_settings;
    QTcpServer *m_server;
    QHash<QTcpSocket *, Session> m_sessions;
    QSet<QString> m_busy;   // account sets being backed up: one freeze at a time per database
    quint64 m_nextId = 1;
    QThreadPool m_pool;
    QString m_error;
    QString m_notice;
    int m_refusing = 0;   // clients being told the service is full
    std::atomic<bool> m_stopping{false};
};
