// The account-set service of the server modes, run as its own process beside a Firebird
// server of the test's own.
#include "AccountSetService.h"
#include "DbCheck.h"
#include "FirebirdServer.h"
#include "ServiceProcess.h"
#include "TestPaths.h"
#include "core/base/Common.h"
#include "core/base/LineClient.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QElapsedTimer>
#include <QtTest>
#include <atomic>
#include <csignal>
#include <memory>
#include <vector>
#include <thread>

using namespace Qt::StringLiterals;

namespace {
// Compared letter for letter with what the service sends, so a new wording there needs the same
// change here.
const QString kRefusedAuth = u"身份验证失败：数据库服务器的用户名或密码不正确。"_s;
// Rows the writer inserts in one transaction; a sound copy holds this many for each batch.
constexpr int kBatchRows = 20;
} // namespace

// The slots run in the order they are declared and share the Firebird server and two services
// started in initTestCase. Backups pile up in one folder, so tests compare the file count before
// and after instead of expecting a fixed number. connectionRefused stops m_service and therefore
// has to stay behind every test that uses it.
class TestAccountService : public QObject
{
    Q_OBJECT
    FirebirdServer m_fb;
    // Takes the backups and the restored databases, and is deleted together with the test object.
    QTemporaryDir m_root;
    ServiceProcess m_service;
    ServiceProcess m_small;   // two connections at most, silent clients dropped soon
    QString dataDir() const { return m_fb.dataDir(); }
    QString backupDir() const { return m_root.path() + u"/Backup/"_s; }
    ServiceCredential credential() const { return {u"SYSDBA"_s, m_fb.password()}; }
    // QDir::Files alone passes over hidden files; the test of a cancelled backup lists those as
    // well.
    int backupCount() const { return int(QDir(backupDir()).entryList(QDir::Files).size()); }

    // A connection to an account set through the test's Firebird server.
    QSqlDatabase serverConnection(const QString &connName, const QString &set)
    {
        // Registers the connection under connName for the whole process. Callers have to let go of
        // the returned object and its queries before removeDatabase, which is why they use it
        // inside a block of its own.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QIBASE"_s, connName);
        db.setDatabaseName(dataDir() + set + u".FDB"_s);
        db.setHostName(u"127.0.0.1"_s);
        db.setPort(m_fb.port());
        db.setUserName(u"SYSDBA"_s);
        db.setPassword(m_fb.password());
        db.setConnectOptions(u"ISC_DPB_LC_CTYPE=UNICODE_FSS"_s);
        return db;
    }

    // Everything the service sends on one connection until it closes, after sending `lines`
    // (built from the nonce it greets us with).
    QByteArray exchange(int port, const std::function<QByteArray(const QByteArray &nonce)> &lines)
    {
        QTcpSocket s;
        s.connectToHost(u"127.0.0.1"_s, quint16(port));
        if (!s.waitForConnected(10000))
            return "no connection";
        // TCP may deliver the greeting in pieces, so this waits until a whole line is there.
        while (!s.canReadLine())
            if (!s.waitForReadyRead(10000))
                return "no greeting";
        const QByteArray greeting = s.readLine().trimmed();
        // Any other greeting, such as a refusal, is returned as the result, so the caller's
        // comparison shows it.
        if (!greeting.startsWith("VNAUTH1 "))
            return greeting;
        // "VNAUTH1 " is 8 characters long, so the rest is the nonce in hex: "VNAUTH1 6162" gives
        // the two bytes "ab".
        s.write(lines(QByteArray::fromHex(greeting.mid(8))));
        QByteArray got;
        while (s.state() == QAbstractSocket::ConnectedState && s.waitForReadyRead(30000))
            got += s.readAll();
        // The last data can arrive together with the close that ends the loop; this read picks it
        // up.
        got += s.readAll();
        return got;
    }
    QByteArray authLine(const QByteArray &nonce, const QString &password = {}, const QString &user = u"SYSDBA"_s)
    {
        // A null password means the server's real one. isEmpty() would not do here, as it would
        // also put the real password in place of an empty one that a test passes on purpose.
        return "AUTH " + AccountSetService::authAnswer(password.isNull() ? m_fb.password() : password, nonce) + ' '
               + user.toUtf8() + "\r\n";
    }

    // Unpacks a backup stream into a database file, checks it with gfix and returns its path.
    QString restore(QByteArray stream, const QString &name)
    {
        // Unpacks in place; the stream is taken by value, so the caller's bytes stay as they were.
        if (!DecompressStream(stream))
            return {};
        const QString path = m_root.filePath(name + u".FDB"_s);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(stream) != stream.size())
            return {};
        // Closed before the check, so that all buffered bytes are in the file when gfix opens it.
        f.close();
        QString report;
        // An empty result stands for any failure on the way, and callers test for it.
        if (!PassesGfix(path, &report)) {
            qWarning() << "gfix:" << report;
            return {};
        }
        return path;
    }
    QByteArray fileBytes(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_fb.start(), qPrintable(m_fb.error()));
        QVERIFY(m_fb.addAccountSet(u"shop1"_s));
        QVERIFY(m_fb.addAccountSet(u"busy"_s));
        // Lies one level above the data folder, where the "../secret" names point. The file
        // exists, so a refusal of those names can't come from it merely being absent.
        QFile secret(m_fb.dataDir() + u"../secret.FDB"_s);
        QVERIFY(secret.open(QIODevice::WriteOnly));
        secret.write("outside the data folder");
        secret.close();
        QVERIFY2(m_service.start(dataDir(), backupDir(), u"SYSDBA"_s, m_fb.password(), m_fb.port()),
                 qPrintable(m_service.error()));
        // The small limits make a full house and an idle timeout reachable within seconds.
        QVERIFY2(m_small.start(dataDir(), backupDir(), u"SYSDBA"_s, m_fb.password(), m_fb.port(),
                               {u"--max-connections"_s, u"2"_s, u"--idle-timeout"_s, u"2"_s}),
                 qPrintable(m_small.error()));
    }

    void dir()
    {
        // cleanPath removes a trailing slash, so exactly one is added back for the comparison.
        QCOMPARE(LineClient::ask(u"127.0.0.1"_s, m_service.port(), credential(), u"dir"_s),
                 QDir::cleanPath(dataDir()) + u'/');
    }

    // Without the database server's credential nothing is answered and nothing is made.
    void refusedWithoutCredential_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("sendAuth");
        QTest::addColumn<bool>("otherNonce");
        QTest::newRow("wrong password") << u"929"_s << u"SYSDBA"_s << true << false;
        QTest::newRow("empty password") << u""_s << u"SYSDBA"_s << true << false;
        QTest::newRow("other user") << QString() << u"GUEST"_s << true << false;
        QTest::newRow("no user") << QString() << u""_s << true << false;
        QTest::newRow("answer to another nonce") << QString() << u"SYSDBA"_s << true << true;
        QTest::newRow("command without answer") << QString() << u"SYSDBA"_s << false << false;
    }
    void refusedWithoutCredential()
    {
        QFETCH(QString, password);
        QFETCH(QString, user);
        QFETCH(bool, sendAuth);
        QFETCH(bool, otherNonce);
        const int before = backupCount();
        const QByteArray got = exchange(m_service.port(), [&](const QByteArray &nonce) {
            // With 32 fixed bytes in place of the nonce received, the answer is computed correctly
            // but for a different greeting.
            const QByteArray n = otherNonce ? QByteArray(32, 'n') : nonce;
            // The backup is asked for first: had the service run anything despite the refusal, the
            // file count below would show it.
            return (sendAuth ? authLine(n, password, user) : QByteArray()) + "bakshop1\r\ndir\r\n";
        });
        // Full equality, so the refusal is all that was sent and neither command got an answer.
        QCOMPARE(QString::fromUtf8(got), kRefusedAuth + u"\r\n"_s);
        QCOMPARE(backupCount(), before);
        // The client shows the refusal as the service words it.
        try {
            // This password is wrong in every row, whatever the row itself is about: here only the
            // client's wording of the refusal counts.
            LineClient::ask(u"127.0.0.1"_s, m_service.port(), {user, u"929"_s}, u"dir"_s);
            QFAIL("answered without the credential");
        } catch (const NetError &e) {
            QCOMPARE(e.message(), kRefusedAuth);
        }
    }

    void backupOnTheServer()
    {
        {
            // The block destroys db and q before removeDatabase, which warns about a connection
            // still in use.
            QSqlDatabase db = serverConnection(u"marker"_s, u"shop1"_s);
            QVERIFY2(db.open(), qPrintable(db.lastError().text()));
            QSqlQuery q(db);
            // Written before the backup is asked for and looked up again in the restored copy
            // below.
            QVERIFY(q.exec(u"INSERT INTO ZLCKINFO (CKNAME) VALUES ('备份前的仓库')"_s));
            db.close();
        }
        QSqlDatabase::removeDatabase(u"marker"_s);
        const int before = backupCount();
        const QString answer = LineClient::ask(u"127.0.0.1"_s, m_service.port(), credential(), u"bakshop1"_s);
        QVERIFY2(answer.startsWith(u"账套[shop1]已成功备份至服务器："_s), qPrintable(answer));
        QCOMPARE(backupCount(), before + 1);
        // QDir::Time puts the newest first, so first() is the backup just made even if older ones
        // of shop1 are in the folder.
        const QStringList made = QDir(backupDir()).entryList({u"shop1_*.fbz"_s}, QDir::Files, QDir::Time);
        // The path follows the first full-width colon: "…服务器：/x/shop1_1.fbz" leaves
        // "/x/shop1_1.fbz".
        QCOMPARE(answer.mid(answer.indexOf(u'：') + 1), QDir::cleanPath(backupDir()) + u'/' + made.first());
        const QString restored = restore(fileBytes(backupDir() + made.first()), u"restored_bak"_s);
        QVERIFY(!restored.isEmpty());
        QVERIFY(!QFile::exists(dataDir() + u"shop1.FDB.delta"_s));   // the freeze was ended
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QIBASE"_s, u"check"_s);
            // Unlike in serverConnection no host is set: the restored file is named by its path
            // alone.
            db.setDatabaseName(restored);
            db.setUserName(u"SYSDBA"_s);
            QVERIFY2(db.open(), qPrintable(db.lastError().text()));
            QSqlQuery q(db);
            QVERIFY(q.exec(u"SELECT COUNT(*) FROM ZLCKINFO WHERE CKNAME='备份前的仓库'"_s) && q.next());
            QCOMPARE(q.value(0).toInt(), 1);
            // Ends the result set before the connection is closed.
            q.finish();
            db.close();
        }
        QSqlDatabase::removeDatabase(u"check"_s);
    }

    // A freeze left behind by a service that ended in the middle of a copy does not block
    // every later backup.
    void staleBackupModeIsEnded()
    {
        {
            QSqlDatabase db = serverConnection(u"stale"_s, u"shop1"_s);
            QVERIFY2(db.open(), qPrintable(db.lastError().text()));
            QSqlQuery q(db);
            // Puts the set into the state a broken-off copy leaves: the main file is frozen and
            // changes go to shop1.FDB.delta. Firebird refuses a second BEGIN BACKUP in that state,
            // so the service has to end the old freeze before it can start its own.
            QVERIFY2(q.exec(u"ALTER DATABASE BEGIN BACKUP"_s), qPrintable(q.lastError().text()));
            db.close();
        }
        QSqlDatabase::removeDatabase(u"stale"_s);
        const QString answer = LineClient::ask(u"127.0.0.1"_s, m_service.port(), credential(), u"bakshop1"_s);
        QVERIFY2(answer.startsWith(u"账套[shop1]已成功备份至服务器："_s), qPrintable(answer));
        // With the delta file gone, both the old freeze and the service's own are over.
        QVERIFY(!QFile::exists(dataDir() + u"shop1.FDB.delta"_s));
    }

    void refusedNames_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("answer");
        // The name itself is acceptable here and only the file is absent, hence the different
        // answer.
        QTest::newRow("missing") << u"baknosuch"_s << u"账套[nosuch]不存在，备份失败。"_s;
        QTest::newRow("parent folder") << u"bak../secret"_s << u"账套名称不正确，备份失败。"_s;
        QTest::newRow("absolute") << u"bak/etc/passwd"_s << u"账套名称不正确，备份失败。"_s;
        QTest::newRow("backslash") << u"bak..\\secret"_s << u"账套名称不正确，备份失败。"_s;
        QTest::newRow("empty") << u"bak"_s << u"账套名称不正确，备份失败。"_s;
        // Without the invisible character this and the next row would name the existing set shop1,
        // so it is the name check that refuses them.
        QTest::newRow("zero-width") << u"bakshop\u200B1"_s << u"账套名称不正确，备份失败。"_s;
        QTest::newRow("override") << u"bak\u202Eshop1"_s << u"账套名称不正确，备份失败。"_s;
        // A command the service doesn't know gets a sentence in reply and leaves no backup behind.
        QTest::newRow("unknown command") << u"rm -rf"_s << u"未知的命令。"_s;
    }
    void refusedNames()
    {
        QFETCH(QString, command);
        QFETCH(QString, answer);
        const int before = backupCount();
        QCOMPARE(LineClient::ask(u"127.0.0.1"_s, m_service.port(), credential(), command), answer);
        QCOMPARE(backupCount(), before);
    }

    void download()
    {
        QList<qint64> seen;
        const QByteArray stream = LineClient::download(u"127.0.0.1"_s, m_service.port(), credential(), u"DBKshop1"_s,
                                                       [&](qint64 got, qint64 total) {
                                                           // Inside the lambda a failing QVERIFY returns from
                                                           // the lambda only, but the test is still marked as
                                                           // failed.
                                                           QVERIFY(got <= total);
                                                           seen << got;
                                                       });
        QVERIFY(!restore(stream, u"restored_dbk"_s).isEmpty());
        QVERIFY(!seen.isEmpty());
        // The last progress report has to equal the bytes received, so a progress display ends at
        // full.
        QCOMPARE(seen.last(), qint64(stream.size()));
        try {
            // Downloads go through the same name rule as backups, with a wording of their own.
            LineClient::download(u"127.0.0.1"_s, m_service.port(), credential(), u"DBK../secret"_s);
            QFAIL("download outside the data folder");
        } catch (const NetError &e) {
            QCOMPARE(e.message(), u"账套名称不正确。"_s);
        }
        // A total beyond what the caller accepts is refused before anything is allocated.
        try {
            // The last argument is the largest total the caller accepts, 1000 bytes here, which
            // the backup of shop1 exceeds.
            LineClient::download(u"127.0.0.1"_s, m_service.port(), credential(), u"DBKshop1"_s, {}, 1000);
            QFAIL("oversized download accepted");
        } catch (const NetError &e) {
            QVERIFY2(e.message().startsWith(u"下载的数据过大（"_s), qPrintable(e.message()));
        }
    }

    // One command per connection: whatever follows the first is not run.
    void oneCommandPerConnection()
    {
        const int before = backupCount();
        const QByteArray got = exchange(m_service.port(), [&](const QByteArray &nonce) {
            return authLine(nonce) + "bakshop1\r\nbakshop1\r\nbakshop1\r\ndir\r\n";
        });
        // Four commands were sent, but two lines come back: the OK for the credential and the
        // answer to the first backup.
        QCOMPARE(got.count('\n'), 2);
        QVERIFY2(got.startsWith(u"OK\r\n账套[shop1]已成功备份至服务器："_s.toUtf8()), got.constData());
        QCOMPARE(backupCount(), before + 1);
    }

    void longLinesAreRefused_data()
    {
        QTest::addColumn<bool>("afterAuth");
        QTest::addColumn<bool>("withLineEnd");
        // Here no line end ever comes, so the service has to refuse by length alone and not wait
        // for the rest.
        QTest::newRow("command without end") << true << false;
        QTest::newRow("command with end") << true << true;
        QTest::newRow("answer line") << false << true;
    }
    void longLinesAreRefused()
    {
        QFETCH(bool, afterAuth);
        QFETCH(bool, withLineEnd);
        const int before = backupCount();
        const QByteArray got = exchange(m_service.port(), [&](const QByteArray &nonce) {
            // The lines are 5008 and 5005 characters long. The first would be a valid backup
            // command once its blanks were cut off, so the unchanged file count shows that it was
            // not shortened and run.
            QByteArray line = (afterAuth ? QByteArray("bakshop1") : QByteArray("AUTH ")) + QByteArray(5000, ' ');
            return (afterAuth ? authLine(nonce) : QByteArray()) + line + (withLineEnd ? "\r\n" : "");
        });
        // OK appears only where a correct credential line went ahead; an overlong credential line
        // is answered by the refusal alone.
        QCOMPARE(QString::fromUtf8(got), (afterAuth ? u"OK\r\n"_s : QString()) + u"命令过长，服务拒绝。\r\n"_s);
        QCOMPARE(backupCount(), before);
    }

    void connectionLimit()
    {
        QTcpSocket first, second;
        for (QTcpSocket *s : {&first, &second}) {
            s->connectToHost(u"127.0.0.1"_s, quint16(m_small.port()));
            QVERIFY(s->waitForConnected(10000));
            // Reading each greeting makes sure that the service has taken both clients before the
            // third one arrives.
            while (!s->canReadLine())
                QVERIFY(s->waitForReadyRead(10000));
            QVERIFY(s->readLine().startsWith("VNAUTH1 "));
        }
        try {
            LineClient::ask(u"127.0.0.1"_s, m_small.port(), credential(), u"dir"_s);
            QFAIL("a third client was served");
        } catch (const NetError &e) {
            // The 2 in the text is the limit m_small was started with.
            QCOMPARE(e.message(), u"服务器连接数已满（2个），请稍后再试。"_s);
        }
        // Silent clients are let go, and their places serve others again.
        QVERIFY(first.state() == QAbstractSocket::UnconnectedState || first.waitForDisconnected(10000));
        // waitForDisconnected returns false for a socket that is already closed, so the state is
        // looked at first.
        QVERIFY(second.state() == QAbstractSocket::UnconnectedState || second.waitForDisconnected(10000));
        // The third client's request from above now succeeds, which shows that the places were
        // freed.
        QCOMPARE(LineClient::ask(u"127.0.0.1"_s, m_small.port(), credential(), u"dir"_s),
                 QDir::cleanPath(dataDir()) + u'/');
    }

    // A client that sends one byte now and then is let go when the idle period since it
    // connected is over, not kept for hours.
    void tricklingClientIsLetGo()
    {
        QTcpSocket slow;
        slow.connectToHost(u"127.0.0.1"_s, quint16(m_small.port()));
        QVERIFY(slow.waitForConnected(10000));
        QElapsedTimer t;
        t.start();
        // The 6 s bound keeps the test from hanging if the service never closes the connection.
        while (slow.state() == QAbstractSocket::ConnectedState && t.elapsed() < 6000) {
            slow.write("A");   // each byte within the idle timeout of 2 s
            slow.waitForBytesWritten(1000);
            // Each round lasts about 0.7 s, so bytes go out at roughly 0, 0.7, 1.4 and 2.1 s. A
            // timeout that started anew with each byte would never run out.
            slow.waitForDisconnected(700);
        }
        QVERIFY(slow.state() != QAbstractSocket::ConnectedState);
        // 2 s counted from the connect, plus room for a slow machine.
        QVERIFY(t.elapsed() < 4500);
    }

    // While another workstation commits batches, backups and downloads restore into sound
    // databases that hold every batch committed before they were asked for, each batch whole.
    void backupWhileAnotherConnectionWrites()
    {
        {
            QSqlDatabase db = serverConnection(u"ddl"_s, u"busy"_s);
            QVERIFY2(db.open(), qPrintable(db.lastError().text()));
            QSqlQuery q(db);
            QVERIFY2(q.exec(u"CREATE TABLE BATCHLOG (BATCH INTEGER NOT NULL, N INTEGER NOT NULL, PAD VARCHAR(2000))"_s),
                     qPrintable(q.lastError().text()));
            db.close();
        }
        QSqlDatabase::removeDatabase(u"ddl"_s);

        std::atomic<int> committed{0};
        std::atomic<bool> stop{false};
        std::atomic<bool> failed{false};
        // Copied into locals before the thread starts, so the writer does not touch m_fb while the
        // test uses it.
        const QString dbName = dataDir() + u"busy.FDB"_s;
        const int fbPort = m_fb.port();
        const QString pwd = m_fb.password();
        std::thread writer([&] {
            {
                // A Qt SQL connection belongs to the thread that created it, so the writer opens,
                // uses and removes its own.
                QSqlDatabase db = QSqlDatabase::addDatabase(u"QIBASE"_s, u"writer"_s);
                db.setDatabaseName(dbName);
                db.setHostName(u"127.0.0.1"_s);
                db.setPort(fbPort);
                db.setUserName(u"SYSDBA"_s);
                db.setPassword(pwd);
                if (!db.open()) {
                    failed = true;
                    return;
                }
                const QString pad(100, u'x');
                // The upper bound ends the writer even if stop is never set.
                for (int batch = 1; !stop && batch < 20000; ++batch) {
                    // Makes the 20 rows one unit. Without the transaction each INSERT would be
                    // committed by itself, and a sound copy could rightly hold part of a batch.
                    if (!db.transaction()) {
                        failed = true;
                        break;
                    }
                    QSqlQuery q(db);
                    q.prepare(u"INSERT INTO BATCHLOG (BATCH, N, PAD) VALUES (?, ?, ?)"_s);
                    bool ok = true;
                    for (int n = 0; n < kBatchRows && ok; ++n) {
                        q.bindValue(0, batch);
                        q.bindValue(1, n);
                        q.bindValue(2, pad);
                        ok = q.exec();
                    }
                    q.finish();
                    if (!ok || !db.commit()) {
                        failed = true;
                        break;
                    }
                    // Set only after the commit: a value of 7 means that batches 1 to 7 are in the
                    // database, which is the lower bound the copies are checked against.
                    committed = batch;
                }
                db.close();
            }
            QSqlDatabase::removeDatabase(u"writer"_s);
        });
        // A failing check returns from the test at once, and destroying a thread that has not been
        // joined would end the whole process.
        auto stopWriter = qScopeGuard([&] {
            stop = true;
            writer.join();
        });

        QList<QPair<QString, int>> copies;   // restored file, batches committed when asked
        for (int round = 0; round < 3; ++round) {
            // Waits for 5, 10 and 15 batches in turn, so each round copies a database that has
            // grown. A writer that broke down ends the wait as well.
            while (committed < 5 * (round + 1) && !failed)
                QThread::yieldCurrentThread();
            QVERIFY(!failed);
            // Read before the copy is asked for: batches up to here must be in it, later ones may
            // be.
            const int before = committed;
            // Rounds 0 and 2 back up on the server, round 1 downloads.
            if (round % 2 == 0) {
                const QString answer = LineClient::ask(u"127.0.0.1"_s, m_service.port(), credential(), u"bakbusy"_s);
                QVERIFY2(answer.startsWith(u"账套[busy]已成功备份至服务器："_s), qPrintable(answer));
                const QString file = answer.mid(answer.indexOf(u'：') + 1);
                copies << qMakePair(restore(fileBytes(file), u"busy_bak%1"_s.arg(round)), before);
            } else {
                const QByteArray stream =
                    LineClient::download(u"127.0.0.1"_s, m_service.port(), credential(), u"DBKbusy"_s);
                copies << qMakePair(restore(stream, u"busy_dbk%1"_s.arg(round)), before);
            }
            QVERIFY2(!copies.last().first.isEmpty(), "the copy does not pass gfix");
        }
        // The thread is joined by hand from here on, since the checks below need it finished; the
        // guard must not join it a second time.
        stopWriter.dismiss();
        stop = true;
        writer.join();
        QVERIFY(!failed);
        QVERIFY(committed > copies.last().second);   // the writer went on during the copies

        for (const auto &[file, before] : copies) {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QIBASE"_s, u"check"_s);
            db.setDatabaseName(file);
            db.setUserName(u"SYSDBA"_s);
            QVERIFY2(db.open(), qPrintable(db.lastError().text()));
            QSqlQuery q(db);
            // Batches are numbered from 1 without gaps. A copy whose highest batch is 12 must have
            // 12 different batches and 12 × 20 = 240 rows. COALESCE turns the NULL of an empty
            // table into 0.
            QVERIFY(q.exec(u"SELECT COUNT(*), COALESCE(MAX(BATCH), 0), COUNT(DISTINCT BATCH) FROM BATCHLOG"_s) && q.next());
            const int rows = q.value(0).toInt();
            const int maxBatch = q.value(1).toInt();
            const int batches = q.value(2).toInt();
            q.finish();
            QVERIFY2(maxBatch >= before, qPrintable(u"%1 holds %2 of %3 batches"_s.arg(file).arg(maxBatch).arg(before)));
            QCOMPARE(batches, maxBatch);              // no batch missing
            QCOMPARE(rows, maxBatch * kBatchRows);    // and none in part
            db.close();
            // db is still in scope here, so it is emptied to release its hold on the connection
            // before the name is removed.
            db = {};
            QSqlDatabase::removeDatabase(u"check"_s);
        }
        QVERIFY(!QFile::exists(dataDir() + u"busy.FDB.delta"_s));
    }

    void nameRules_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("ok");
        QTest::newRow("plain") << u"shop1"_s << true;
        // Names are not limited to ASCII.
        QTest::newRow("chinese") << u"门店一号"_s << true;
        // A single dot inside a name is fine; it is the name ".." that is refused below.
        QTest::newRow("dots inside") << u"a.b"_s << true;
        QTest::newRow("blank only") << u"  "_s << false;
        QTest::newRow("dotdot") << u".."_s << false;
        QTest::newRow("slash") << u"a/b"_s << false;
        QTest::newRow("backslash") << u"a\\b"_s << false;
        QTest::newRow("drive") << u"C:x"_s << false;
        QTest::newRow("control") << u"a\tb"_s << false;
        // The characters in this row and the next ones are invisible or change the reading
        // direction, so a name holding them could look like that of another set.
        QTest::newRow("zero-width space") << u"shop\u200B1"_s << false;
        QTest::newRow("zero-width joiner") << u"shop\u200D1"_s << false;
        QTest::newRow("right-to-left mark") << u"shop\u200F"_s << false;
        QTest::newRow("left-to-right embedding") << u"\u202Ashop"_s << false;
        QTest::newRow("right-to-left override") << u"shop\u202Etxt"_s << false;
        QTest::newRow("isolates") << u"\u2066shop\u2069"_s << false;
        QTest::newRow("byte-order mark") << u"\uFEFFshop"_s << false;
        // U+2010 follows directly on U+200F, which is refused above: this row fixes where the
        // refused range ends.
        QTest::newRow("next to the range") << u"shop\u2010"_s << true;
    }
    void nameRules()
    {
        QFETCH(QString, name);
        QFETCH(bool, ok);
        // Calls the rule directly, without a service or a connection.
        QCOMPARE(AccountSetService::isAcceptableName(name), ok);
    }

    // SIGTERM while a copy is under way: the copy is cut short and said so, the freeze is
    // ended, nothing is left in the backup folder, the service ends within 5 s, and the next
    // service's backup of the same set works. SIGINT and SIGHUP after a backup (when the
    // database client library has long put its own handlers in place) end it the same way.
    void signalsEndTheService_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("midBackup");
        QTest::newRow("SIGTERM during a backup") << int(SIGTERM) << true;
        QTest::newRow("SIGINT after a backup") << int(SIGINT) << false;
        QTest::newRow("SIGHUP after a backup") << int(SIGHUP) << false;
    }
    void signalsEndTheService()
    {
        QFETCH(int, signal);
        QFETCH(bool, midBackup);
        const QString set = u"large"_s;
        // Built for the first row that needs it and kept in the data folder for the others.
        if (!QFile::exists(dataDir() + set + u".FDB"_s)) {
            // Some 40 MB that do not compress well: the copy takes a while.
            QVERIFY(m_fb.addAccountSet(set));
            QSqlDatabase db = serverConnection(u"fill"_s, set);
            QVERIFY2(db.open(), qPrintable(db.lastError().text()));
            QSqlQuery q(db);
            QVERIFY2(q.exec(u"CREATE TABLE PADS (P VARCHAR(8000) CHARACTER SET OCTETS)"_s), qPrintable(q.lastError().text()));
            // Each UUID has 16 bytes, so a row holds 450 × 16 = 7200 bytes, which fits the 8000,
            // and 6000 rows make about 43 MB. Random bytes leave compression little to gain.
            QVERIFY2(q.exec(u"EXECUTE BLOCK AS DECLARE I INT = 0; DECLARE J INT; DECLARE S VARCHAR(8000) CHARACTER SET OCTETS; "
                            "BEGIN WHILE (I < 6000) DO BEGIN S = ''; J = 0; "
                            "WHILE (J < 450) DO BEGIN S = S || GEN_UUID(); J = J + 1; END "
                            "INSERT INTO PADS VALUES (:S); I = I + 1; END END"_s),
                     qPrintable(q.lastError().text()));
            q.finish();
            db.close();
            db = {};
            QSqlDatabase::removeDatabase(u"fill"_s);
        }
        // Each row ends its service with a signal, so it starts one of its own and leaves
        // m_service running.
        ServiceProcess service;
        QVERIFY2(service.start(dataDir(), backupDir(), u"SYSDBA"_s, m_fb.password(), m_fb.port()), qPrintable(service.error()));
        const int before = backupCount();
        const QString delta = dataDir() + set + u".FDB.delta"_s;
        QString answer;
        if (midBackup) {
            // ask() blocks until the service replies, so it runs in a thread of its own while the
            // test sends the signal. Either outcome ends up in answer, which is read only after
            // the join and so needs no lock.
            std::thread client([&] {
                try {
                    answer = LineClient::ask(u"127.0.0.1"_s, service.port(), credential(), u"bak"_s + set);
                } catch (const NetError &e) {
                    answer = e.message();
                }
            });
            auto join = qScopeGuard([&] { client.join(); });
            QElapsedTimer t;
            t.start();
            // The delta file appears once the freeze has begun, so it marks the moment when a copy
            // is under way. The short sleep leaves most of the copying still to come when the
            // signal is sent.
            while (!QFile::exists(delta) && t.elapsed() < 30000)
                QThread::msleep(2);
            QVERIFY2(QFile::exists(delta), "the freeze did not begin");
            QElapsedTimer stopping;
            stopping.start();
            QCOMPARE(service.signalAndWait(signal, 5000), 0);
            QVERIFY(stopping.elapsed() < 5000);
            // Dismissed first, because joining the same thread twice is an error.
            join.dismiss();
            client.join();
            QCOMPARE(answer, u"备份失败：备份已取消。"_s);
            // Hidden files are listed too, so a partial copy under a dot name would also be
            // noticed.
            QCOMPARE(QDir(backupDir()).entryList(QDir::Files | QDir::Hidden).size(), before);
        } else {
            answer = LineClient::ask(u"127.0.0.1"_s, service.port(), credential(), u"bakshop1"_s);
            QVERIFY2(answer.startsWith(u"账套[shop1]已成功备份至服务器："_s), qPrintable(answer));
            QCOMPARE(service.signalAndWait(signal, 5000), 0);
        }
        QVERIFY(!QFile::exists(delta));   // the freeze was ended
        // A new service backs the set up at once.
        ServiceProcess next;
        QVERIFY2(next.start(dataDir(), backupDir(), u"SYSDBA"_s, m_fb.password(), m_fb.port()), qPrintable(next.error()));
        // Backs up the large set in every row, also where the signal came after a backup of shop1.
        answer = LineClient::ask(u"127.0.0.1"_s, next.port(), credential(), u"bak"_s + set);
        QVERIFY2(answer.startsWith(u"账套[%1]已成功备份至服务器："_s.arg(set)), qPrintable(answer));
        // Deletes the backup by the path in the answer, so that these large files don't pile up
        // from row to row.
        QFile::remove(answer.mid(answer.indexOf(u'：') + 1));
    }

    // With few descriptors: more clients than the process may open files for are refused in
    // words (eight at a time; beyond that they are closed at once), never left hanging, and
    // once the crowd has gone the service answers again at once (running out of descriptors
    // used to stop its accepting for good).
    void fewDescriptors()
    {
        ServiceProcess service;
        // 64 descriptors can't carry the 100 connections asked for below, so the service has to
        // lower its own limit; its notice about that is checked further down.
        service.setDescriptorLimit(64);
        QVERIFY2(service.start(dataDir(), backupDir(), u"SYSDBA"_s, m_fb.password(), m_fb.port(),
                               {u"--max-connections"_s, u"100"_s}),
                 qPrintable(service.error()));
        // Sockets can be neither copied nor moved, so the vector holds pointers to them.
        std::vector<std::unique_ptr<QTcpSocket>> crowd;
        for (int i = 0; i < 200; ++i) {
            crowd.push_back(std::make_unique<QTcpSocket>());
            crowd.back()->connectToHost(u"127.0.0.1"_s, quint16(service.port()));
        }
        // Every client the service took was greeted or told it is full; the kernel holds back
        // some of a burst like this on its own, so not all 200 need to have got a line.
        int greeted = 0, refused = 0, other = 0;
        QElapsedTimer t;
        t.start();
        // connectToHost returns at once, and the connects go on in the event loop, which therefore
        // runs here for 3 s.
        while (t.elapsed() < 3000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(20);
        }
        for (auto &s : crowd) {
            s->waitForReadyRead(1);
            // A client without a line counts in none of the three groups.
            if (!s->canReadLine())
                continue;
            const QByteArray line = s->readLine();
            if (line.startsWith("VNAUTH1 "))
                ++greeted;
            else if (QString::fromUtf8(line).startsWith(u"服务器连接数已满（"_s))
                ++refused;
            else
                ++other;
        }
        // Some clients must have been served and some refused in words; a single line of another
        // kind fails the test.
        QVERIFY2(greeted > 0 && refused > 0 && other == 0,
                 qPrintable(u"%1 greeted, %2 refused, %3 other"_s.arg(greeted).arg(refused).arg(other)));
        const QString notice = service.errorOutput();
        // The text is compared up to the new limit, whose number is left open.
        QVERIFY2(notice.contains(u"可用的文件描述符上限为64个，同时服务的连接数由100个减为"_s), qPrintable(notice));
        // Destroying the sockets closes all the connections together.
        crowd.clear();
        QElapsedTimer again;
        again.start();
        QString answer;
        while (again.elapsed() < 5000 && answer.isEmpty()) {
            try {
                answer = LineClient::ask(u"127.0.0.1"_s, service.port(), credential(), u"dir"_s);
            } catch (const NetError &) {
                QThread::msleep(100);   // the service has not yet seen every client go
            }
        }
        QCOMPARE(answer, QDir::cleanPath(dataDir()) + u'/');
    }

    void connectionRefused()
    {
        // With nobody listening, the client has to throw a NetError instead of returning an empty
        // answer.
        m_service.stop();
        QVERIFY_THROWS_EXCEPTION(NetError, LineClient::ask(u"127.0.0.1"_s, m_service.port(), credential(), u"dir"_s));
    }
};

// Runs with a core application only: the sockets get their event loop, and no display is needed.
QTEST_GUILESS_MAIN(TestAccountService)
#include "tst_accountservice.moc"
