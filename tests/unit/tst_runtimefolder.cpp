// Where the program keeps its working files: beside a build, or per user when installed.
#include "TestPaths.h"
#include "core/system/RuntimeFolder.h"
#include "core/system/Utf8Locale.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {
void write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
QByteArray read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
} // namespace

class TestRuntimeFolder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A build (or a folder copied whole) keeps working beside its executable, and nothing is
    // made in the user's folder.
    void besideTheExecutable()
    {
        QTemporaryDir dir;
        write(dir.filePath(u"bin/data/vnSale.FDB"_s), "template");
        const auto r = RuntimeFolder::Prepare(dir.filePath(u"bin"_s), dir.filePath(u"home"_s));
        QCOMPARE(r.path, dir.filePath(u"bin"_s) + u'/');
        QVERIFY(!r.installed);
        QVERIFY(r.error.isEmpty());
        QVERIFY(!QFileInfo::exists(dir.filePath(u"home"_s)));
    }

    // Installed: the first start makes the user's folder from the templates; later starts keep
    // the user's files and take a newer template account set only.
    void installedPerUser()
    {
        QTemporaryDir dir;
        const QString share = dir.filePath(u"usr/share/varnok/"_s);
        write(share + u"data/vnSale.FDB"_s, "template 1");
        write(share + u"data/MUTILDB.FDB"_s, "empty list");
        write(share + u"Excel/商品资料模板.xls"_s, "xls");
        const QString exe = dir.filePath(u"usr/bin"_s);
        QDir().mkpath(exe);
        const QString home = dir.filePath(u"home/.local/share"_s);

        auto r = RuntimeFolder::Prepare(exe, home);
        const QString root = home + u"/varnok/"_s;
        QCOMPARE(r.path, root);
        QVERIFY(r.installed);
        for (const QString &sub : {u"data"_s, u"Backup"_s, u"GridDB"_s, u"Reports"_s, u"Excel"_s})
            QVERIFY2(QFileInfo(root + sub).isDir(), qPrintable(sub));
        QVERIFY(QFileInfo(RuntimeFolder::EngineLockFolder(root)).isDir());
        QCOMPARE(RuntimeFolder::EngineLockFolder(root), root + u".firebird/"_s);
        QCOMPARE(read(root + u"data/vnSale.FDB"_s), QByteArray("template 1"));
        QCOMPARE(read(root + u"data/MUTILDB.FDB"_s), QByteArray("empty list"));
        QCOMPARE(read(root + u"Excel/商品资料模板.xls"_s), QByteArray("xls"));
        QCOMPARE(QFileInfo(root).permissions() & (QFile::ReadOther | QFile::WriteOther), QFile::Permissions());

        // The user works: the list and a template change, an account set is made.
        write(root + u"data/MUTILDB.FDB"_s, "my list");
        write(root + u"Excel/商品资料模板.xls"_s, "my xls");
        write(root + u"data/shop.FDB"_s, "my set");
        r = RuntimeFolder::Prepare(exe, home);
        QCOMPARE(r.path, root);
        QCOMPARE(read(root + u"data/MUTILDB.FDB"_s), QByteArray("my list"));
        QCOMPARE(read(root + u"Excel/商品资料模板.xls"_s), QByteArray("my xls"));
        QCOMPARE(read(root + u"data/shop.FDB"_s), QByteArray("my set"));
        QCOMPARE(read(root + u"data/vnSale.FDB"_s), QByteArray("template 1"));

        // An upgrade brings a new template account set and a new import template.
        write(share + u"data/vnSale.FDB"_s, "template 2, larger");
        write(share + u"Excel/职员模板.xls"_s, "new xls");
        r = RuntimeFolder::Prepare(exe, home);
        QCOMPARE(read(root + u"data/vnSale.FDB"_s), QByteArray("template 2, larger"));
        QCOMPARE(read(root + u"Excel/职员模板.xls"_s), QByteArray("new xls"));
        QCOMPARE(read(root + u"data/MUTILDB.FDB"_s), QByteArray("my list"));
        QCOMPARE(QDir(root + u"data"_s).entryList(QDir::Files), (QStringList{u"MUTILDB.FDB"_s, u"shop.FDB"_s, u"vnSale.FDB"_s}));
    }

    void failuresSayWhat()
    {
        QTemporaryDir dir;
        const QString exe = dir.filePath(u"usr/bin"_s);
        QDir().mkpath(exe);
        auto r = RuntimeFolder::Prepare(exe, dir.filePath(u"home"_s));
        QVERIFY(r.path.isEmpty());
        QCOMPARE(r.error, u"找不到账套模板文件“%1”，程序安装不完整，请重新安装。"_s.arg(dir.filePath(u"usr/share/varnok/data/vnSale.FDB"_s)));

        // The data folder's place is taken by a file.
        write(dir.filePath(u"usr/share/varnok/data/vnSale.FDB"_s), "template");
        write(dir.filePath(u"home/varnok"_s), "not a folder");
        r = RuntimeFolder::Prepare(exe, dir.filePath(u"home"_s));
        QVERIFY(r.path.isEmpty());
        QCOMPARE(r.error, u"不能建立数据文件夹“%1”。"_s.arg(dir.filePath(u"home/varnok/data"_s)));
    }

    // Started without a UTF-8 locale (a bare login has none), the program still opens an
    // account set with a Chinese name; without the fix the client library refuses the name.
    void chineseFileNamesWithoutAUtf8Locale()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(u"演示账套.FDB"_s);
        QVERIFY(QFile::copy(templateDir() + u"/vnSale.FDB"_s, file));
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        auto open = [&](const QString &how) {
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.remove(u"LANG"_s);
            env.remove(u"LC_CTYPE"_s);
            env.insert(u"LC_ALL"_s, u"POSIX"_s);
            child.setProcessEnvironment(env);
            child.start(QCoreApplication::applicationFilePath(), {u"--open-db"_s, file, how});
            child.waitForFinished(60000);
            return child.exitCode();
        };
        QCOMPARE(open(u"fix"_s), 0);
        QCOMPARE(open(u"as-is"_s), 1);   // shows the test would see the fault
    }
};

// The child of chineseFileNamesWithoutAUtf8Locale: opens the file, 0 when it opened.
static int openDatabaseChild(int argc, char *argv[])
{
    if (std::strcmp(argv[3], "fix") == 0)
        EnsureUtf8Locale();
    QCoreApplication app(argc, argv);
    int rc = 1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QIBASE"_s, u"child"_s);
        db.setDatabaseName(QString::fromUtf8(argv[2]));
        db.setUserName(u"SYSDBA"_s);
        db.setConnectOptions(u"ISC_DPB_LC_CTYPE=UNICODE_FSS"_s);
        rc = db.open() ? 0 : 1;
        db.close();
    }
    QSqlDatabase::removeDatabase(u"child"_s);
    return rc;
}

int main(int argc, char *argv[])
{
    if (argc == 4 && std::strcmp(argv[1], "--open-db") == 0)
        return openDatabaseChild(argc, argv);
    QCoreApplication app(argc, argv);
    TestRuntimeFolder t;
    return QTest::qExec(&t, argc, argv);
}
#include "tst_runtimefolder.moc"
