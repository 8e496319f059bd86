/*
 * Runs the backup and restore commands as a user would, with scripted answers to the file dialogs,
 * and then checks the message shown, the files on disk and the rows in the database. init() gives
 * every run a fresh account set and records what its data folder holds, so later checks can show
 * that nothing was left behind. Where a test needs a result code or a moment inside the work, it
 * calls Backup directly instead of going through a command. Tests that change process-wide state,
 * such as a registered command, the service port or the progress widgets, put it back themselves;
 * the values in G() that init() assigns are simply set again for the next run.
 */
#include "DbCheck.h"
#include "FirebirdServer.h"
#include "Fixture.h"
#include "ModalDriver.h"
#include "ScriptedPrompter.h"
#include "ServiceProcess.h"
#include "TestPaths.h"
#include "core/base/Common.h"
#include "core/base/IniFile.h"
#include "core/maintenance/Backup.h"
#include "core/store/AppState.h"
#include "core/store/SysSettings.h"
#include "core/store/UnitDm.h"
#include "core/system/Commands.h"
#include "ui/maintenance/MaintenanceCommands.h"
#include "ui/shell/UnitMain.h"
#include "ui/widgets/TransferProgress.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>
#include <atomic>
#include <thread>

using namespace Qt::StringLiterals;

namespace {
// A file that cannot be opened gives the same empty array as an empty file, so two equal results
// do not prove that either file exists. backupThenRestore checks its image for emptiness first for
// this reason.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
// Replaces whatever the file held. A short or failed write gives false, and the file is closed on
// return, so the next step sees the whole content.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}
// The database a backup file holds.
QByteArray unpacked(const QString &fbz)
{
    QByteArray b = fileBytes(fbz);
    // DecompressStream works on b itself. A failed unpack becomes an empty array, so callers test
    // for emptiness instead of a separate flag.
    return DecompressStream(b) ? b : QByteArray();
}
// Hidden files are listed because the unpacked copy of a restore has a name starting with a dot.
// Folders are left out, and sorting by name lets two listings be compared directly.
QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}
} // namespace

// Backups and restores of the local account set, on exit and from the menu, and the server
// backups against the real account-set service.
class TestBackup : public QObject, public TestFixture
{
    Q_OBJECT
    QString m_backupDir;
    QStringList m_dataFiles;   // data/ as the test found it

    int products() { return one(u"SELECT COUNT(*) FROM ZLSPINFO"_s).toInt(); }
    // A restore that succeeds adds one such row, and it lands in the restored set. An image backed
    // up before any restore holds none, so a count of 1 afterwards comes from that restore alone.
    int restoreLogs() { return one(u"SELECT COUNT(*) FROM TABLE_EX2 WHERE FIELD04 = '执行账套恢复操作'"_s).toInt(); }
    // The folder name is appended without a separator, so appPath() has to end with one.
    QString dataDir() const { return m_set->appPath() + u"data"_s; }

    // Makes a backup through the menu; returns its file.
    QString menuBackup(ScriptedPrompter &prompter, const QString &name)
    {
        // The answer is queued before the command runs, because the save dialog is asked for
        // inside Run.
        prompter.fileAnswers << m_backupDir + u'/' + name;
        Commands::Run(u"mmBackup"_s);
        // The path comes back whether or not the backup succeeded; callers judge that by the last
        // prompt or by the file. A typed "before" returns the path of before.fbz.
        return Backup::MenuTarget(m_backupDir + u'/' + name);
    }

private Q_SLOTS:
    // Registered once for the whole class, so a test that replaces one of these commands must
    // register them again before it ends.
    void initTestCase() { RegisterMaintenanceCommands(); }
    void init()
    {
        QVERIFY(setUp());
        // The tests on the local file rely on this mode. restoreMessages and serverBackups leave
        // another one behind, and this line undoes that for the next run.
        G().DBType = 326;
        G().UserCode = u"admin"_s;
        // Only the path is set. Tests that put files there before any backup has run create the
        // folder with mkpath.
        m_backupDir = m_set->appPath() + u"Backup"_s;
        // Taken after setUp(), when the fixture's own files are in place. Equality with a later
        // listing means that no file was added, removed or renamed.
        m_dataFiles = entries(dataDir());
    }
    void cleanup() { tearDown(); }

    // A typed .fdb gives way to .fbz in either case, a typed .fbz is not doubled, and any other
    // dot belongs to the name: "2026.12" becomes "2026.12.fbz", not "2026.fbz".
    void menuBackupNames_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("file");
        QTest::newRow("no extension") << u"shop"_s << u"shop.fbz"_s;
        QTest::newRow(".fdb") << u"shop.fdb"_s << u"shop.fbz"_s;
        QTest::newRow(".FDB") << u"shop.FDB"_s << u"shop.fbz"_s;
        QTest::newRow(".fbz typed") << u"shop.fbz"_s << u"shop.fbz"_s;
        QTest::newRow("other dots") << u"店铺 2026.12"_s << u"店铺 2026.12.fbz"_s;
    }
    void menuBackupNames()
    {
        QFETCH(QString, typed);
        QFETCH(QString, file);
        ScriptedPrompter prompter;
        makeProduct(u"S1"_s, u"螺丝"_s);
        menuBackup(prompter, typed);
        // The first prompt is the save dialog and the last one is the result message.
        QCOMPARE(prompter.shown.first().kind, u"save"_s);
        QCOMPARE(prompter.shown.first().title, u"备份当前帐套"_s);
        QCOMPARE(prompter.last().text, u"已成功备份当前账套。"_s);
        QCOMPARE(prompter.last().title, u"友情提示"_s);
        QCOMPARE(entries(m_backupDir), QStringList{file});   // nothing else left behind
        // The first byte of a Firebird page is its type, and a database begins with its header
        // page, type 1. An unpack that failed gives an empty array and fails here too.
        QVERIFY(unpacked(m_backupDir + u'/' + file).startsWith(char(1)));   // a header page
        QVERIFY(m_dm->connected());
    }

    // An existing backup is never overwritten, whatever ending was typed.
    void existingBackupIsKept()
    {
        ScriptedPrompter prompter;
        QDir().mkpath(m_backupDir);
        // The content is no backup at all, so any write to the file would show in the byte
        // comparison after the loop.
        QVERIFY(writeFile(m_backupDir + u"/shop.fbz"_s, "keep me"));
        // All three spellings lead to shop.fbz, so each of them must run into the existing file.
        for (const QString &typed : {u"shop"_s, u"shop.fdb"_s, u"shop.fbz"_s}) {
            menuBackup(prompter, typed);
            QCOMPARE(prompter.last().text, u"数据备份失败，可能指定目录下已存在相同文件名的数据文件。"_s);
            QCOMPARE(prompter.last().title, u"错误提示"_s);
        }
        QCOMPARE(fileBytes(m_backupDir + u"/shop.fbz"_s), QByteArray("keep me"));
        QCOMPARE(entries(m_backupDir), QStringList{u"shop.fbz"_s});

        // A folder that cannot be written: the reason is shown and nothing is left.
        prompter.clear();
        menuBackup(prompter, u"nosuchfolder/shop"_s);
        // The reason follows the fixed first line and depends on the system, so only the start is
        // compared.
        QVERIFY2(prompter.last().text.startsWith(u"备份失败。\n"_s), qPrintable(prompter.last().text));
        QVERIFY(m_dm->connected());
    }

    // Backup, a change, restore: the account set is the one backed up, byte for byte, and the
    // change is gone. The live file is never touched by a backup.
    void backupThenRestore()
    {
        ScriptedPrompter prompter;
        makeProduct(u"S1"_s, u"螺丝"_s);
        const QString fbz = menuBackup(prompter, u"before"_s);
        const QByteArray image = unpacked(fbz);
        // Without this check, two failed reads would count as equal when the restored bytes are
        // compared with the image.
        QVERIFY(!image.isEmpty());
        makeProduct(u"S2"_s, u"螺母"_s);
        QCOMPARE(products(), 2);

        QByteArray restoredBytes;
        // The callback reads the live file once the restored set is in place but before the
        // restore is logged in it. Reading after Restore returns would be too late, because the
        // log row has changed the file by then.
        const Backup::RestoreResult r =
            Backup::Restore(fbz, [&] { restoredBytes = fileBytes(Backup::LiveFile()); });
        QCOMPARE(int(r.outcome), int(Backup::RestoreOutcome::Restored));
        QVERIFY(restoredBytes == image);
        QVERIFY(m_dm->connected());
        // The image was taken with S1 alone. S2 came later, so a count of 1 shows that the old
        // state is back.
        QCOMPARE(products(), 1);
        QCOMPARE(restoreLogs(), 1);
        // data/ holds what it held: no unpacked copy, no old file.
        QCOMPARE(entries(dataDir()), m_dataFiles);
        QVERIFY(QFile::exists(fbz));

        // Through the menu, from a .fdb file.
        const QString fdb = m_backupDir + u"/copy.fdb"_s;
        QVERIFY(writeFile(fdb, image));
        makeProduct(u"S3"_s, u"垫片"_s);
        // The spaces around the path check that the command trims the answer before it looks for
        // the file.
        prompter.fileAnswers << u"  "_s + fdb + u" "_s;
        Commands::Run(u"mmRest"_s);
        // The prompter still holds the prompts of the earlier backup, so the position is counted
        // from the end: the result message is last and the open dialog is just before it.
        QCOMPARE(prompter.shown.at(prompter.shown.size() - 2).title, u"恢复当前帐套文件"_s);
        QCOMPARE(prompter.last().text, u"数据恢复成功，请重新启动本软件。"_s);
        QCOMPARE(prompter.last().title, u"友情提示"_s);
        QCOMPARE(products(), 1);
        QCOMPARE(fileBytes(fdb), image);   // the source is left as it was
    }

    // A backup named like the live set, beside it: the unpacked copy is a file of its own and
    // the backup and the restored set both stay.
    void backupBesideTheLiveSet()
    {
        ScriptedPrompter prompter;
        makeProduct(u"S1"_s, u"螺丝"_s);
        // Sends menuBackup into the folder of the live set; init() sets the path again for the
        // next test.
        m_backupDir = dataDir();
        const QString fbz = menuBackup(prompter, u"test"_s);
        QCOMPARE(fbz, dataDir() + u"/test.fbz"_s);
        makeProduct(u"S2"_s, u"螺母"_s);
        prompter.fileAnswers << fbz;
        Commands::Run(u"mmRest"_s);
        QCOMPARE(prompter.last().text, u"数据恢复成功，请重新启动本软件。"_s);
        QCOMPARE(products(), 1);
        // The one extra file is the backup itself. An unpacked copy left behind would make it two.
        QCOMPARE(entries(dataDir()).size(), m_dataFiles.size() + 1);   // and no unpacked copy
        QVERIFY(entries(dataDir()).contains(u"test.fbz"_s));
    }

    // Files that are not backups or not databases: the live set stays as it was, connected,
    // nothing is left behind and no restore is logged.
    void refusedRestores_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        // Eight bytes of text packed into a well-formed stream: it unpacks, but the result is no
        // database. The damaged variants below are made from it with one change each, so a refusal
        // points at that single defect.
        QByteArray fake = "abcdefgh";
        CompressStream(fake);
        QByteArray cut = fake;
        cut.chop(3);
        QByteArray longer = fake;
        longer[0] = char(quint8(longer[0]) + 1);   // declares one byte more than it holds
        QByteArray trailing = fake + "x";
        const QString refused = u"恢复失败。"_s;
        // A message ending in a line break is followed by a reason that varies, so refusedRestores
        // compares only its start. The other message has to match in full.
        const QString notASet = u"数据恢复失败，所选文件不是可以打开的账套数据库，原账套没有改变。\n"_s;
        // The length is given because the text contains zero bytes, at which a plain C string
        // would end: 4 leading bytes and 13 of text make 17.
        QTest::newRow("garbage .fbz") << u"bad.fbz"_s << QByteArray("\x10\0\0\0not zlib data", 17) << refused;
        // The upper-case ending also checks that the file is still treated as packed. Read as a
        // plain database it would get the other message.
        QTest::newRow("cut short") << u"cut.FBZ"_s << cut << refused;
        QTest::newRow("declares more") << u"long.fbz"_s << longer << refused;
        QTest::newRow("bytes after the end") << u"trail.fbz"_s << trailing << refused;
        QTest::newRow("empty .fbz") << u"empty.fbz"_s << QByteArray() << refused;
        QTest::newRow(".fbz of a text") << u"text.fbz"_s << fake << notASet;
        QTest::newRow("text named .fdb") << u"text.fdb"_s << QByteArray("not a database") << notASet;
        // Qt Test calls this function before init(), so the file comes from the template folder
        // and not from the test's own set.
        QFile list(templateDir() + u"/MUTILDB.FDB"_s);   // a database, but not an account set
        QVERIFY(list.open(QIODevice::ReadOnly));
        QTest::newRow("another database") << u"list.fdb"_s << list.readAll() << notASet;
    }
    void refusedRestores()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        ScriptedPrompter prompter;
        makeProduct(u"S1"_s, u"螺丝"_s);
        QDir().mkpath(m_backupDir);
        QVERIFY(writeFile(m_backupDir + u'/' + name, content));
        prompter.fileAnswers << m_backupDir + u'/' + name;
        Commands::Run(u"mmRest"_s);
        QVERIFY2(prompter.last().text == message || (message.endsWith(u'\n') && prompter.last().text.startsWith(message)),
                 qPrintable(prompter.last().text));
        QCOMPARE(prompter.last().title, u"错误提示"_s);
        QVERIFY(m_dm->connected());
        // The product made before the attempt is still readable, so the live set was neither
        // replaced nor left closed.
        QCOMPARE(one(u"SELECT SPNAME FROM ZLSPINFO"_s), u"螺丝"_s);
        QCOMPARE(restoreLogs(), 0);
        QCOMPARE(entries(dataDir()), m_dataFiles);
        // The reason is about the file the user chose; naming the live file would point to the
        // wrong one.
        QVERIFY2(!prompter.last().text.contains(Backup::LiveFile()), qPrintable(prompter.last().text));
    }

    // A backup whose database runs an endless trigger on every connection: it is refused
    // before it replaces anything (looked at without its triggers), in bounded time, and the
    // live set stays, connected, with nothing left behind.
    void hostileBackupIsRefused()
    {
        ScriptedPrompter prompter;
        makeProduct(u"S1"_s, u"螺丝"_s);
        QDir().mkpath(m_backupDir);
        const QString hostile = m_backupDir + u"/hostile.fdb"_s;
        QVERIFY(QFile::copy(templateDir() + u"/vnSale.FDB"_s, hostile));
        // QFile::copy carries the template's permissions over, and the engine needs write access
        // to add the trigger.
        QFile::setPermissions(hostile, QFile::ReadOwner | QFile::WriteOwner);
        {
            // The inner scope destroys the query and the connection object before removeDatabase,
            // which expects that nothing uses the connection any more.
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QIBASE"_s, u"hostile"_s);
            db.setDatabaseName(hostile);
            db.setUserName(u"SYSDBA"_s);
            QVERIFY(db.open());
            QSqlQuery q(db);
            // A connect trigger fires for connections opened later, so creating it does not hang
            // this one.
            QVERIFY(q.exec(u"CREATE TRIGGER T_HANG ON CONNECT AS DECLARE I INTEGER = 0; "
                           "BEGIN WHILE (1 = 1) DO I = I + 1; END"_s));
            db.close();
        }
        QSqlDatabase::removeDatabase(u"hostile"_s);
        const QString fbz = m_backupDir + u"/hostile.fbz"_s;
        {
            // The file is packed after the connection has closed, so the trigger is in it. The
            // scope closes both files before the restore reads them.
            QFile in(hostile);
            QFile out(fbz);
            QString error;
            QVERIFY(in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly));
            QVERIFY2(Backup::CompressTo(in, out, &error), qPrintable(error));
        }
        // Both forms are tried, since a packed file has to be unpacked before it can be looked at
        // and a plain one does not.
        for (const QString &file : {fbz, hostile}) {
            QElapsedTimer t;
            t.start();
            prompter.fileAnswers << file;
            Commands::Run(u"mmRest"_s);
            QCOMPARE(prompter.last().text, u"数据恢复失败，所选文件不是可以打开的账套数据库，原账套没有改变。\n"
                                           "所选文件带有数据库触发器，不能作为账套恢复。"_s);
            // This is reached only once the command has returned. It separates a prompt refusal
            // from one that first waited on the endless loop.
            QVERIFY(t.elapsed() < 30000);
            QVERIFY(m_dm->connected());
            QCOMPARE(one(u"SELECT SPNAME FROM ZLSPINFO"_s), u"螺丝"_s);
            QCOMPARE(entries(dataDir()), m_dataFiles);
        }
        QCOMPARE(restoreLogs(), 0);
    }

    // The program killed in the middle of a restore: at the next start the set it replaced is
    // put back, once, by the note the restore left; cut short before the swap, the set stays
    // and only the second name goes; a leftover without a note is not taken for one.
    void interruptedRestoreIsTakenBack()
    {
        makeProduct(u"S1"_s, u"螺丝"_s);
        // The connection is closed so that the live file can be renamed and its bytes compared
        // without the engine writing to it.
        m_dm->DataModuleDestroy();
        const QString live = Backup::LiveFile();
        const QString note = live + u".restoring"_s;
        const QString aside = live + u".before-restore-20261214101010123"_s;
        // Named in the same pattern as the set moved aside, but no note mentions it, so it must
        // survive both recoveries.
        const QString older = live + u".before-restore-20250101000000000"_s;
        const QByteArray before = fileBytes(live);
        QVERIFY(writeFile(older, "an older leftover"));

        // After the swap.
        QVERIFY(QFile::rename(live, aside));
        QVERIFY(writeFile(live, "half a restore"));
        // The note holds the bare file name of the set moved aside, without its folder.
        QVERIFY(writeFile(note, QFileInfo(aside).fileName().toUtf8()));
        QVERIFY(writeFile(dataDir() + u"/.vn_restore_abc123"_s, "unpacked"));
        QVERIFY(Backup::PutBackInterruptedRestore());
        QVERIFY(fileBytes(live) == before);
        QVERIFY(!QFile::exists(aside) && !QFile::exists(note));
        QVERIFY(!QFile::exists(dataDir() + u"/.vn_restore_abc123"_s));
        // The first call removed the note, so a second start finds nothing to put back even though
        // the older leftover is still there.
        QVERIFY(!Backup::PutBackInterruptedRestore());
        QCOMPARE(fileBytes(older), QByteArray("an older leftover"));

        // Before the swap: both names are the live file.
        QCOMPARE(::link(QFile::encodeName(live).constData(), QFile::encodeName(aside).constData()), 0);
        QVERIFY(writeFile(note, QFileInfo(aside).fileName().toUtf8()));
        QVERIFY(!Backup::PutBackInterruptedRestore());
        QVERIFY(fileBytes(live) == before);
        QVERIFY(!QFile::exists(aside) && !QFile::exists(note));

        QFile::remove(older);
        // Opening the file again shows that what was put back is a working set, and gives later
        // queries their connection.
        m_dm->Reconnect();
        QCOMPARE(one(u"SELECT SPNAME FROM ZLSPINFO"_s), u"螺丝"_s);
    }

    void restoreMessages()
    {
        ScriptedPrompter prompter;
        Commands::Run(u"mmRest"_s);   // cancelled: nothing happens, nothing is logged
        QCOMPARE(prompter.shown.size(), 1);
        QCOMPARE(restoreLogs(), 0);
        prompter.fileAnswers << m_backupDir + u"/nosuch.fbz"_s;
        Commands::Run(u"mmRest"_s);
        QCOMPARE(prompter.last().text, u"源文件不存在。"_s);
        QCOMPARE(prompter.last().title, u"错误提示"_s);
        // These modes are refused with a message; the connection opened in init() stays, so the
        // log can still be counted afterwards.
        for (int mode : {929, 912}) {
            G().DBType = mode;
            Commands::Run(u"mmRest"_s);
            QCOMPARE(prompter.last().text, u"提示：网络版请在服务器端的帐套管理程序中恢复帐套信息。"_s);
            QCOMPARE(prompter.last().title, u"系统警告"_s);
        }
        QCOMPARE(restoreLogs(), 0);
    }

    // Another program has the account-set file open: the file is not replaced.
    void restoreWhileHeldByAnotherProgram()
    {
        const QString isql = QStandardPaths::findExecutable(u"isql-fb"_s);
        if (isql.isEmpty())
            QSKIP("isql-fb is not installed");
        ScriptedPrompter prompter;
        makeProduct(u"S1"_s, u"螺丝"_s);
        const QString fbz = menuBackup(prompter, u"b"_s);
        makeProduct(u"S2"_s, u"螺母"_s);
        // Closes the program's own connection, so that the other process is the only one holding
        // the file.
        m_dm->DataModuleDestroy();
        QProcess other;
        other.start(isql, {u"-user"_s, u"SYSDBA"_s, Backup::LiveFile()});
        QVERIFY(other.waitForStarted());
        other.write("SELECT COUNT(*) FROM ZLSPINFO;\n");
        QTest::qWait(1500);   // attached by now
        // Had the process ended, the file would be free and the refusal below would prove nothing.
        QCOMPARE(other.state(), QProcess::Running);
        prompter.fileAnswers << fbz;
        Commands::Run(u"mmRest"_s);
        QCOMPARE(prompter.last().text, u"数据恢复失败，可能数据文件已经被占用，请稍后再试。"_s);
        other.write("quit;\n");
        // Waits for the process to end and let go of the file before the program opens it again.
        QVERIFY(other.waitForFinished());
        m_dm->Reconnect();
        // S2 was added after the backup, so two products mean the file was not replaced.
        QCOMPARE(products(), 2);
        QCOMPARE(restoreLogs(), 0);
    }

    // A backup taken while another connection keeps inserting bills: it opens, passes gfix and
    // holds every bill committed before it began.
    void backupWhileAnotherConnectionWrites()
    {
        std::atomic<int> committed{0};
        std::atomic<bool> stop{false}, failed{false};
        const QString file = Backup::LiveFile();
        // Qt allows a database connection to be used only in the thread that created it, so the
        // writer opens, uses and removes its own. The two sides share nothing but the atomics.
        std::thread writer([&] {
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(u"QIBASE"_s, u"writer"_s);
                db.setDatabaseName(file);
                db.setUserName(u"SYSDBA"_s);
                if (!db.open()) {
                    failed = true;
                } else {
                    for (int n = 1; !stop; ++n) {
                        db.transaction();
                        QSqlQuery q(db);
                        q.prepare(u"INSERT INTO BUSBILL (BILLCODE, BILLTYPE, DDATE, BILLNOTE) VALUES (?, 'RK', CURRENT_DATE, ?)"_s);
                        q.bindValue(0, u"W-%1"_s.arg(n));
                        q.bindValue(1, QString(500, u'货'));
                        const bool ok = q.exec();
                        q.finish();
                        if (!ok || !db.commit()) {
                            failed = true;
                            break;
                        }
                        // Set only after the commit has succeeded, so a reader that sees 60 knows
                        // that bills W-1 to W-60 are stored.
                        committed = n;
                    }
                    db.close();
                }
            }
            QSqlDatabase::removeDatabase(u"writer"_s);
        });
        // A failing check returns from the test at once, and destroying a thread that is still
        // joinable ends the program. The guard stops and joins the writer on those paths.
        auto stopWriter = qScopeGuard([&] {
            stop = true;
            writer.join();
        });
        // A writer that failed also ends the wait, so the error is reported at once instead of
        // after the timeout.
        QTRY_VERIFY(committed > 50 || failed);
        QVERIFY(!failed);
        // Read before the backup begins, so it is the lowest number of bills the copy may hold.
        const int before = committed;
        QDir().mkpath(m_backupDir);
        const Backup::Result r = Backup::BackupLive(m_backupDir + u"/busy.fbz"_s);
        QCOMPARE(int(r.outcome), int(Backup::Outcome::Done));
        QTRY_VERIFY(committed > before + 20 || failed);   // the writer went on
        // The guard is switched off before the join by hand, because joining the same thread twice
        // throws.
        stopWriter.dismiss();
        stop = true;
        writer.join();
        QVERIFY(!failed);

        const QString copy = m_backupDir + u"/busy.FDB"_s;
        QVERIFY(writeFile(copy, unpacked(m_backupDir + u"/busy.fbz"_s)));
        QString report;
        QVERIFY2(PassesGfix(copy, &report), qPrintable(report));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QIBASE"_s, u"copy"_s);
            db.setDatabaseName(copy);
            db.setUserName(u"SYSDBA"_s);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(u"SELECT COUNT(*) FROM BUSBILL WHERE BILLCODE STARTING WITH 'W-'"_s) && q.next());
            // More than this number is fine: bills committed while the backup was running may be
            // in the copy or not.
            QVERIFY2(q.value(0).toInt() >= before, qPrintable(u"%1 < %2"_s.arg(q.value(0).toInt()).arg(before)));
            db.close();
        }
        QSqlDatabase::removeDatabase(u"copy"_s);
    }

    void backupOnExit()
    {
        ScriptedPrompter prompter;
        QTemporaryDir autoDir;
        G().AutoDir = autoDir.path();
        Commands::Run(u"backupOnExit"_s);
        const QStringList files = entries(autoDir.path());
        QCOMPARE(files.size(), 1);
        // The name is the moment of the backup with underscores in the time, for example
        // "2026-12-14 10_11_12.fbz".
        QVERIFY2(QRegularExpression(u"^\\d{4}-\\d\\d-\\d\\d \\d\\d_\\d\\d_\\d\\d\\.fbz$"_s).match(files.first()).hasMatch(),
                 qPrintable(files.first()));
        QCOMPARE(prompter.last().text, u"数据已成功备份至："_s + autoDir.path() + u'/' + files.first());
        QCOMPARE(prompter.last().title, u"友情提示"_s);
        QVERIFY(!unpacked(autoDir.path() + u'/' + files.first()).isEmpty());

        G().AutoDir = autoDir.path() + u"/gone"_s;
        Commands::Run(u"backupOnExit"_s);
        QCOMPARE(prompter.last().text, u"指定的备份目录不存在，请在系统管理-系统设置窗口重新设置备份目录。"_s);
        QCOMPARE(entries(autoDir.path()).size(), 1);

        G().AutoDir.clear();   // the program's own Backup folder
        Commands::Run(u"backupOnExit"_s);
        QVERIFY(prompter.last().text.startsWith(u"数据已成功备份至："_s + m_backupDir + u'/'));
        QCOMPARE(entries(m_backupDir).size(), 1);
    }

    // "备份退出" runs the backup while the dialog shows its bar, then closes the dialog.
    void exitDialogShowsProgress()
    {
        bool barShown = false;
        QString label;
        // Stands in for the real backup and looks at the dialog while it is at work. The findings
        // are kept in variables because a failed check in here would leave only the lambda, not
        // the test.
        Commands::Register(u"backupOnExit"_s, [&] {
            TransferProgress progress(u"正在备份...请不要执行任何操作"_s);
            progress.set(50, 100);
            auto *dlg = qobject_cast<TfrmClose *>(QApplication::activeModalWidget());
            if (dlg) {
                // The bar counts in thousandths, so 50 of 100 shows as 500.
                barShown = dlg->pbBackup->isVisible() && dlg->pbBackup->value() == 500;
                label = dlg->lbBackup->text();
                Shot(dlg, u"frmClose-backup"_s);
            }
        });
        auto restore = qScopeGuard([] { RegisterMaintenanceCommands(); });
        TfrmClose dlg;
        // Queued before exec() and run by the dialog's own event loop, so the click arrives while
        // the dialog is open and modal.
        QTimer::singleShot(0, &dlg, [&] { dlg.findChild<QPushButton *>(u"btnBackup"_s)->click(); });
        QCOMPARE(dlg.exec(), int(QDialog::Accepted));
        QVERIFY(dlg.FisClose);
        QVERIFY(barShown);
        QCOMPARE(label, u"正在备份...请不要执行任何操作"_s);
        QVERIFY(dlg.pbBackup->isHidden());
    }

    // Mode 929 asks the service for "bak"; mode 912 downloads the stream on exit. Both against
    // the real service.
    void serverBackups()
    {
        FirebirdServer server;
        QVERIFY2(server.start(), qPrintable(server.error()));
        QVERIFY(server.addAccountSet(u"shop1"_s));
        ServiceProcess service;
        QVERIFY2(service.start(server.dataDir(), server.dataDir() + u"../Backup"_s, u"SYSDBA"_s, server.password(),
                               server.port()),
                 qPrintable(service.error()));
        Backup::SetServicePort(service.port());
        // The port is shared by the whole process. The guard sets it back even when a check below
        // fails and returns early.
        auto resetPort = qScopeGuard([] { Backup::SetServicePort(LineClient::kServicePort); });
        {
            IniFile ini(SysSettings::iniPath(m_set->appPath()));
            ini.writeString(u"Servercfg"_s, u"ServerIP"_s, u"127.0.0.1"_s);
            ini.writeString(u"Servercfg"_s, u"LoginNetName"_s, u"SYSDBA"_s);
            // The password is stored in its encoded form, while the service above was started with
            // the plain one.
            ini.writeString(u"Servercfg"_s, u"PWD"_s, SysSettings::encodePassword(server.password()));
        }
        ScriptedPrompter prompter;
        G().DBName = u"shop1"_s;

        G().DBType = 929;
        G().UserCode = u"clerk"_s;
        Commands::Run(u"mmBackup"_s);
        QCOMPARE(prompter.last().text, u"请使用admin管理员帐号备份。"_s);
        G().UserCode = u"admin"_s;
        // In this mode the menu and the exit command lead to the same server backup, so both must
        // give the same message.
        for (const char *command : {"mmBackup", "backupOnExit"}) {
            Commands::Run(QString::fromLatin1(command));
            QVERIFY2(prompter.last().text.startsWith(u"账套[shop1]已成功备份至服务器："_s), qPrintable(prompter.last().text));
            QCOMPARE(prompter.last().title, u"友情提示"_s);
        }
        G().DBName = u"../shop1"_s;   // the service refuses a name that leaves its folder
        Commands::Run(u"mmBackup"_s);
        QCOMPARE(prompter.last().title, u"友情提示"_s);
        // The refusal carries the same title as a success, so only the text tells them apart.
        QVERIFY(!prompter.last().text.contains(u"已成功"_s));

        G().DBType = 912;
        G().DBName = u"shop1"_s;
        // The key is Base64 over fields separated by spaces; the fourth is the host and the fifth
        // is the password.
        G().CloudKey = QString::fromLatin1((u"user1 k2 k3 127.0.0.1 "_s + server.password()).toUtf8().toBase64());
        QTemporaryDir autoDir;
        G().AutoDir = autoDir.path();
        G().UserCode = u"clerk"_s;
        Commands::Run(u"backupOnExit"_s);
        QCOMPARE(prompter.last().text, u"请使用admin管理员帐号备份。"_s);
        G().UserCode = u"admin"_s;
        QList<qint64> steps;
        QProgressBar bar;
        QLabel label;
        // Without an exit dialog the progress goes to these two widgets. They are locals, so they
        // are detached right after the command, before they go out of scope.
        TransferProgress::attach(&bar, &label);
        Commands::Run(u"backupOnExit"_s);
        TransferProgress::attach(nullptr, nullptr);
        const QStringList files = entries(autoDir.path());
        QCOMPARE(files.size(), 1);
        QVERIFY2(QRegularExpression(u"^DBK_shop1_Dbak\\d{14}\\.fbz$"_s).match(files.first()).hasMatch(),
                 qPrintable(files.first()));
        QCOMPARE(prompter.last().text, u"数据已成功下载至："_s + autoDir.path() + u'/' + files.first());
        // Saved as it came: a backup file that the restore reads.
        const QByteArray db = unpacked(autoDir.path() + u'/' + files.first());
        QVERIFY(db.size() > 100000);
        QCOMPARE(bar.value(), 1000);
        QVERIFY(bar.isHidden());

        // A key whose password is wrong: the service's refusal, and no file.
        QTest::qWait(1100);   // a name of its own
        G().CloudKey = QString::fromLatin1(QByteArray("user1 k2 k3 127.0.0.1 wrong").toBase64());
        Commands::Run(u"backupOnExit"_s);
        QCOMPARE(prompter.last().title, u"错误提示"_s);
        QCOMPARE(prompter.last().text, u"身份验证失败：数据库服务器的用户名或密码不正确。"_s);
        QCOMPARE(entries(autoDir.path()).size(), 1);
        G().AutoDir = autoDir.path() + u"/gone"_s;
        Commands::Run(u"backupOnExit"_s);
        QCOMPARE(prompter.last().text, u"备份目录不存在，请在系统管理-系统设置窗口重新设置备份目录。"_s);
    }
};

// Creates the QApplication that the dialogs and the progress bar need. The moc output is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestBackup)
#include "tst_backup.moc"
