// Termination signals once a database is open: they reach the program's hook through the
// event loop, and the hook ends the program in order.
#include "ScriptedPrompter.h"
#include "TestAccountSet.h"
#include "core/sql/SqlText.h"
#include "core/store/AccountSets.h"
#include "core/store/AppState.h"
#include "core/store/UnitDm.h"
#include "core/system/SingleInstance.h"
#include "core/system/TerminationSignals.h"
#include "ui/shell/StartUp.h"

#include <QDialog>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>

using namespace Qt::StringLiterals;

class TestSignals : public QObject
{
    Q_OBJECT
    QTemporaryDir m_lockDir;

private Q_SLOTS:
    void initTestCase() { qputenv("VARNOK_LOCK_DIR", m_lockDir.path().toUtf8()); }
    void cleanup() { TerminationSignals::setHook({}); }

    // Must stay the first test: it needs the process's first attach, when the client library
    // puts its own handlers in place. Ours are in place from the hook on, the first attach
    // fails (the account-set list is missing) and leaves them in place, and a signal then
    // still reaches the hook.
    void signalsBeforeAndAfterAFailedFirstAttach()
    {
        QList<int> seen;
        TerminationSignals::setHook([&](int s) { seen << s; });
        QVERIFY(TerminationSignals::installed());
        TestAccountSet set;
        QVERIFY(QFile::remove(set.appPath() + u"data/MUTILDB.FDB"_s));
        AccountSets sets;
        QVERIFY_THROWS_EXCEPTION(ConnectError, sets.connectLocal());
        QVERIFY(TerminationSignals::installed());
        QCOMPARE(::raise(SIGTERM), 0);
        QVERIFY(QTest::qWaitFor([&] { return !seen.isEmpty(); }, 10000));
        QCOMPARE(seen, QList<int>{SIGTERM});
    }

    // Installed only after the client library attached (and put its handlers in place);
    // then each of the three signals arrives at the hook, in the event loop, one by one.
    void signalsReachTheHookAfterAttach_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void signalsReachTheHookAfterAttach()
    {
        QFETCH(int, signal);
        QList<int> seen;
        TerminationSignals::setHook([&](int s) { seen << s; });
        TestAccountSet set;
        ScriptedPrompter prompter;
        QVERIFY(set.connect());
        QVERIFY(TerminationSignals::installed());
        QCOMPARE(::raise(signal), 0);
        QVERIFY(seen.isEmpty());   // nothing runs inside the handler itself
        QVERIFY(QTest::qWaitFor([&] { return !seen.isEmpty(); }, 10000));
        QCOMPARE(seen, QList<int>{signal});
        set.disconnect();
    }

    // With a dialog open over the main flow and work not committed: the dialog is closed,
    // the work rolled back, every connection closed, the lock released and the exit code
    // tells the signal.
    void endInOrder()
    {
        TestAccountSet set;
        ScriptedPrompter prompter;
        Tdm *dm = set.connect();
        QVERIFY(dm);
        SingleInstance instance;
        QVERIFY(instance.tryAcquire());
        QSqlDatabase db = dm->fdCon();
        QVERIFY(db.transaction());
        ExecSql(db, u"INSERT INTO ZLCKINFO (CKNAME) VALUES ('未提交的仓库')"_s);

        QDialog outer;
        outer.setWindowModality(Qt::ApplicationModal);
        outer.show();
        QDialog inner(&outer);
        inner.setWindowModality(Qt::ApplicationModal);
        inner.show();
        QList<QWidget *> closed;
        connect(&inner, &QDialog::rejected, this, [&] { closed << &inner; });
        connect(&outer, &QDialog::rejected, this, [&] { closed << &outer; });

        int code = -1;
        EndProgramOnSignal(instance, SIGTERM, [&](int c) { code = c; });
        QCOMPARE(code, 128 + SIGTERM);
        QCOMPARE(closed, (QList<QWidget *>{&inner, &outer}));
        QVERIFY(!inner.isVisible() && !outer.isVisible());
        for (const QString &name : QSqlDatabase::connectionNames())
            QVERIFY2(!QSqlDatabase::database(name, false).isOpen(), qPrintable(name));
        SingleInstance next;
        QVERIFY(next.tryAcquire());
        next.release();

        // Nothing of the open work reached the database.
        set.disconnect();
        {
            QSqlDatabase check = QSqlDatabase::addDatabase(u"QIBASE"_s, u"check"_s);
            check.setDatabaseName(set.dbFile());
            check.setUserName(u"SYSDBA"_s);
            QVERIFY2(check.open(), qPrintable(check.lastError().text()));
            QSqlQuery q(check);
            QVERIFY(q.exec(u"SELECT COUNT(*) FROM ZLCKINFO WHERE CKNAME='未提交的仓库'"_s) && q.next());
            QCOMPARE(q.value(0).toInt(), 0);
            q.finish();
            check.close();
        }
        QSqlDatabase::removeDatabase(u"check"_s);
    }
};

QTEST_MAIN(TestSignals)
#include "tst_signals.moc"
