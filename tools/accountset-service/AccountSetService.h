#pragma once

#include <QHash>
#include <QObject>
#include <QString>

class QTcpServer;
class QTcpSocket;

// The server side of modes 929 and 912: a small TCP service beside the Firebird server that
// tells clients where the account sets are and makes or hands out their backups. Lines are
// UTF-8 and end in CR LF.
//   "dir"           → the data folder, with a trailing separator
//   "bak" + name    → a compressed backup of name.FDB into the backup folder; one line answer
//   "DBK" + name    → the backup stream of name.FDB: its byte count, then, for every line the
//                     client sends (the bytes it has so far), the next chunk; "END" closes
// Account-set names from the network are checked; nothing outside the data folder is read
// and nothing outside the backup folder is written.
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
    };

    explicit AccountSetService(const Settings &settings, QObject *parent = nullptr);
    ~AccountSetService() override;

    bool start();            // false with errorString() when the port cannot be opened
    QString errorString() const { return m_error; }
    int port() const;

    // The answer to one command line; used by the connection handler and the tests.
    QString dataDirText() const;
    QString backupAnswer(const QString &name) const;
    // A checked path of an account set's file, or empty when the name is not acceptable.
    QString accountSetFile(const QString &name) const;

    static bool isAcceptableName(const QString &name);

private:
    struct Session { QByteArray buffer; QByteArray download; bool downloading = false; };
    void onConnection();
    void onReadyRead(QTcpSocket *socket);
    void handleLine(QTcpSocket *socket, Session &s, const QString &line);

    Settings m_settings;
    QTcpServer *m_server;
    QHash<QTcpSocket *, Session> m_sessions;
    QString m_error;
};
