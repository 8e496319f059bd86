// The account-set service of the server modes, run as its own process.
#include "AccountSetService.h"
#include "ServiceProcess.h"
#include "TestPaths.h"
#include "core/base/Common.h"
#include "core/base/LineClient.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestAccountService : public QObject
{
    Q_OBJECT
    QTemporaryDir m_root;
    ServiceProcess m_service;
    QString dataDir() const { return m_root.path() + u"/data/"_s; }
    QString backupDir() const { return m_root.path() + u"/Backup/"_s; }
    QByteArray fileBytes(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QDir(m_root.path()).mkpath(u"data"_s);
        QVERIFY(QFile::copy(QDir(templateDir()).filePath(u"vnSale.FDB"_s), dataDir() + u"shop1.FDB"_s));
        QVERIFY(QFile::copy(QDir(templateDir()).filePath(u"MUTILDB.FDB"_s), dataDir() + u"Mutildb.FDB"_s));
        QFile secret(m_root.path() + u"/secret.FDB"_s);
        QVERIFY(secret.open(QIODevice::WriteOnly));
        secret.write("outside the data folder");
        secret.close();
        QVERIFY2(m_service.start(dataDir(), backupDir()), qPrintable(m_service.error()));
    }

    void dir()
    {
        QCOMPARE(LineClient::ask(u"127.0.0.1"_s, m_service.port(), u"dir"_s),
                 QDir::cleanPath(dataDir()) + u'/');
    }

    void backupOnTheServer()
    {
        const QString answer = LineClient::ask(u"127.0.0.1"_s, m_service.port(), u"bakshop1"_s);
        QVERIFY2(answer.startsWith(u"账套[shop1]已成功备份至服务器："_s), qPrintable(answer));
        const QStringList made = QDir(backupDir()).entryList({u"shop1_*.fbz"_s}, QDir::Files);
        QCOMPARE(made.size(), 1);
        QByteArray stream = fileBytes(backupDir() + made.first());
        QVERIFY(DecompressStream(stream));
        QCOMPARE(stream, fileBytes(dataDir() + u"shop1.FDB"_s));
    }

    void refusedNames_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("answer");
        QTest::newRow("missing") << u"baknosuch"_s << u"账套[nosuch]不存在，备份失败。"_s;
        QTest::newRow("parent folder") << u"bak../secret"_s << u"账套名称不正确，备份失败。"_s;
        QTest::newRow("absolute") << u"bak/etc/passwd"_s << u"账套名称不正确，备份失败。"_s;
        QTest::newRow("backslash") << u"bak..\\secret"_s << u"账套名称不正确，备份失败。"_s;
        QTest::newRow("empty") << u"bak"_s << u"账套名称不正确，备份失败。"_s;
        QTest::newRow("unknown command") << u"rm -rf"_s << u"未知的命令。"_s;
    }
    void refusedNames()
    {
        QFETCH(QString, command);
        QFETCH(QString, answer);
        const int before = int(QDir(backupDir()).entryList(QDir::Files).size());
        QCOMPARE(LineClient::ask(u"127.0.0.1"_s, m_service.port(), command), answer);
        QCOMPARE(int(QDir(backupDir()).entryList(QDir::Files).size()), before);
    }

    void download()
    {
        QList<qint64> seen;
        const QByteArray stream = LineClient::download(u"127.0.0.1"_s, m_service.port(), u"DBKshop1"_s,
                                                       [&](qint64 got, qint64 total) {
                                                           QVERIFY(got <= total);
                                                           seen << got;
                                                       });
        QByteArray expected = fileBytes(dataDir() + u"shop1.FDB"_s);
        QByteArray unpacked = stream;
        QVERIFY(DecompressStream(unpacked));
        QCOMPARE(unpacked, expected);
        QVERIFY(!seen.isEmpty());
        QCOMPARE(seen.last(), qint64(stream.size()));
        try {
            LineClient::download(u"127.0.0.1"_s, m_service.port(), u"DBK../secret"_s);
            QFAIL("download outside the data folder");
        } catch (const NetError &e) {
            QCOMPARE(e.message(), u"账套名称不正确。"_s);
        }
    }

    void nameRules_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("ok");
        QTest::newRow("plain") << u"shop1"_s << true;
        QTest::newRow("chinese") << u"门店一号"_s << true;
        QTest::newRow("dots inside") << u"a.b"_s << true;
        QTest::newRow("blank only") << u"  "_s << false;
        QTest::newRow("dotdot") << u".."_s << false;
        QTest::newRow("slash") << u"a/b"_s << false;
        QTest::newRow("backslash") << u"a\\b"_s << false;
        QTest::newRow("drive") << u"C:x"_s << false;
        QTest::newRow("control") << u"a\tb"_s << false;
    }
    void nameRules()
    {
        QFETCH(QString, name);
        QFETCH(bool, ok);
        QCOMPARE(AccountSetService::isAcceptableName(name), ok);
    }

    void connectionRefused()
    {
        m_service.stop();
        QVERIFY_THROWS_EXCEPTION(NetError, LineClient::ask(u"127.0.0.1"_s, m_service.port(), u"dir"_s));
    }
};

QTEST_GUILESS_MAIN(TestAccountService)
#include "tst_accountservice.moc"
