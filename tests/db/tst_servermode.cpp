// Connections in the two server modes against a real Firebird server started by the test.
#include "FirebirdServer.h"
#include "ServiceProcess.h"
#include "core/store/AccountSets.h"
#include "ScriptedPrompter.h"
#include "TestAccountSet.h"
#include "TestPaths.h"
#include "core/base/IniFile.h"
#include "core/sql/SqlText.h"
#include "core/store/AppState.h"
#include "core/store/SysSettings.h"
#include "core/store/UnitDm.h"

#include <QDir>
#include <QSqlDatabase>
#include <QtTest>

using namespace Qt::StringLiterals;

// The tests share one server, started in initTestCase, and the global state G(). A test therefore
// sets DBType itself before it connects. The warehouse row that networkMode adds to shop1 is not
// removed, so a later test must not count on that table being empty.
class TestServerMode : public QObject
{
    Q_OBJECT
    FirebirdServer m_server;

    // With withPwd false the PWD key is deleted and password is ignored, which gives a file with
    // no stored password at all, not one with an empty password.
    void writeServerSettings(const QString &appPath, const QString &password, bool withPwd = true)
    {
        IniFile ini(SysSettings::iniPath(appPath));
        ini.writeString(u"SysSet"_s, u"DBType"_s, u"929"_s);
        // The address is stored with a blank on each side, so networkMode also proves that a
        // padded value still connects.
        ini.writeString(u"Servercfg"_s, u"ServerIP"_s, u" 127.0.0.1 "_s);
        ini.writeString(u"Servercfg"_s, u"ServerPort"_s, QString::number(m_server.port()));
        ini.writeString(u"Servercfg"_s, u"LoginNetName"_s, u"SYSDBA"_s);
        if (withPwd)
            ini.writeString(u"Servercfg"_s, u"PWD"_s, SysSettings::encodePassword(password));
        else
            ini.deleteKey(u"Servercfg"_s, u"PWD"_s);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A failure here makes Qt Test skip the other test functions, so none of them checks the
        // server again.
        QVERIFY2(m_server.start(), qPrintable(m_server.error()));
        QVERIFY(m_server.addAccountSet(u"shop1"_s));
    }

    void networkMode()
    {
        TestAccountSet local(u"shop1"_s);
        writeServerSettings(local.appPath(), m_server.password());
        G().DBType = 929;
        G().ServerDir = m_server.dataDir();
        // Must exist before connect(), because the progress and error texts of that call are read
        // back from it.
        ScriptedPrompter prompter;
        Tdm *dm = local.connect();
        QVERIFY2(dm, qPrintable(prompter.last().text));
        QCOMPARE(prompter.progressTexts.first(), u"正在连接到账套..."_s);
        QCOMPARE(G().DBType, 929);   // read again from the file
        ExecSql(dm->fdCon(), u"INSERT INTO ZLCKINFO (CKNAME) VALUES ('远程仓库')"_s);
        // The warehouse row alone does not make a default: the result stays empty until
        // G().DefaultCK names it.
        QCOMPARE(dm->GetDefaultCK(), QString());
        G().DefaultCK = u"远程仓库"_s;
        QCOMPARE(dm->GetDefaultCK(), u"远程仓库"_s);
        // Only the dash and the five-digit number are compared; the part before them is left open.
        QCOMPARE(dm->GetBillCode(u"BUSBILL"_s, u"BillCode"_s, u"RK."_s).right(6), u"-00001"_s);
    }

    void wrongPassword_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("stored");
        QTest::newRow("wrong") << u"nope"_s << true;
        // stored is false, so the password column goes unused. The login must be refused just as
        // with a wrong password.
        QTest::newRow("missing key uses the built-in one") << QString() << false;
    }
    void wrongPassword()
    {
        QFETCH(QString, password);
        QFETCH(bool, stored);
        TestAccountSet local(u"shop1"_s);
        writeServerSettings(local.appPath(), password, stored);
        G().DBType = 929;
        G().ServerDir = m_server.dataDir();
        ScriptedPrompter prompter;
        QVERIFY(!local.connect());
        // One failed login gives exactly one message: a fixed prefix followed directly by the
        // server's own text, of which only the start is compared.
        QCOMPARE(prompter.shown.size(), 1);
        QCOMPARE(prompter.shown[0].title, u"错误提示"_s);
        const QString text = prompter.shown[0].text;
        QVERIFY2(text.startsWith(u"连接到远程服务器失败。Your user name and password are not defined"_s), qPrintable(text));
    }

    void unknownAccountSetOnServer()
    {
        TestAccountSet local(u"nosuch"_s);
        writeServerSettings(local.appPath(), m_server.password());
        G().DBType = 929;
        G().ServerDir = m_server.dataDir();
        ScriptedPrompter prompter;
        QVERIFY(!local.connect());
        QVERIFY(prompter.last().text.startsWith(u"连接到远程服务器失败。"_s));
        // The server's text must name the database file, which shows that the login worked and the
        // missing file was the cause.
        QVERIFY(prompter.last().text.contains(u"nosuch.FDB"_s));
    }

    void accountSetListFromTheServer()
    {
        // The list lives in Mutildb.FDB of the server's data folder, which the service names.
        QVERIFY(QFile::copy(QDir(templateDir()).filePath(u"MUTILDB.FDB"_s), m_server.dataDir() + u"Mutildb.FDB"_s));
        // QFile::copy also copies the permissions, so a read-only template would give a read-only
        // database, and the INSERT below would fail.
        QFile::setPermissions(m_server.dataDir() + u"Mutildb.FDB"_s, QFile::ReadOwner | QFile::WriteOwner);
        ServiceProcess service;
        QVERIFY2(service.start(m_server.dataDir(), m_server.dataDir() + u"../Backup"_s, u"SYSDBA"_s,
                               m_server.password(), m_server.port()),
                 qPrintable(service.error()));
        TestAccountSet local(u"unused"_s);
        writeServerSettings(local.appPath(), m_server.password());
        // ServerDir is not set here, unlike in the other tests, because the folder has to come
        // from the service.
        G().DBType = 929;
        ScriptedPrompter prompter;
        {
            AccountSets sets;
            sets.servicePort = service.port();
            QVERIFY2(sets.open(), qPrintable(prompter.last().text));
            QCOMPARE(prompter.progressTexts.first(), u"正在连接到账套列表..."_s);
            // cleanPath drops the trailing slash of dataDir(), so one is added back for the
            // comparison.
            QCOMPARE(sets.sServerDir, QDir::cleanPath(m_server.dataDir()) + u'/');
            ExecSql(QSqlDatabase::database(QString::fromLatin1(AccountSets::kConnectionName)),
                    u"INSERT INTO MUTILDBTABLE (DBNAME, DBPWD, DBDATE) VALUES ('shop1', '326', CURRENT_DATE)"_s);
            // The row was inserted after open() had run, so the list is loaded again before
            // enter() can choose it.
            sets.LoadMultiDB();
            QCOMPARE(sets.fdQuery->recordCount(), 1);
            QVERIFY(sets.enter());
        }
        QCOMPARE(G().DBName, u"shop1"_s);
        QCOMPARE(G().ServerDir, QDir::cleanPath(m_server.dataDir()) + u'/');
        // And the data module connects to the chosen account set on the server.
        Tdm dm;
        QVERIFY2(dm.DataModuleCreate(), qPrintable(prompter.last().text));
        QCOMPARE(SelectValue(dm.fdCon(), u"SELECT COUNT(*) FROM ZLUSERINFO"_s).toInt(), 1);
        dm.DataModuleDestroy();

        // A workstation whose settings hold another password is not told the data folder.
        TestAccountSet stranger(u"unused"_s);
        writeServerSettings(stranger.appPath(), u"not-the-password"_s);
        G().DBType = 929;
        AccountSets refused;
        refused.servicePort = service.port();
        QVERIFY(!refused.open());
        // The same prompter is still in use, so last() is now the message from the refused open().
        QCOMPARE(prompter.last().text, u"身份验证失败：数据库服务器的用户名或密码不正确。"_s);
        QCOMPARE(prompter.last().title, u"系统警告"_s);
        QVERIFY(refused.sServerDir.isEmpty());
    }

    void remoteModeWithAccessKey()
    {
        TestAccountSet local(u"shop1"_s);
        {
            IniFile ini(SysSettings::iniPath(local.appPath()));
            ini.writeString(u"SysSet"_s, u"DBType"_s, u"912"_s);
        }
        G().DBType = 912;
        G().ServerDir = m_server.dataDir();
        // Five items separated by blanks: the fourth is the host, the fifth the password.
        G().CloudKey = QString::fromLatin1(
            (u"user1 k2 k3 127.0.0.1 "_s + m_server.password()).toUtf8().toBase64());
        ScriptedPrompter prompter;
        Tdm dm;
        // The access key carries host and password but no port, so the port has to be set before
        // DataModuleCreate().
        dm.yunServerPort = m_server.port();
        QVERIFY2(dm.DataModuleCreate(), qPrintable(prompter.last().text));
        QCOMPARE(SelectValue(dm.fdCon(), u"SELECT COUNT(*) FROM ZLUSERINFO"_s).toInt(), 1);
        dm.DataModuleDestroy();

        // This is valid Base64 but holds three items where five are needed, so the key is refused
        // for its content.
        G().CloudKey = QString::fromLatin1(QByteArray("only three items").toBase64());
        Tdm bad;
        QVERIFY(!bad.DataModuleCreate());
        QCOMPARE(prompter.last().text, u"连接到远程服务器失败。访问密钥无效。"_s);
    }
};

QTEST_GUILESS_MAIN(TestServerMode)
#include "tst_servermode.moc"
