#include "ScriptedPrompter.h"
#include "core/system/SingleInstance.h"
#include "ui/shell/StartUp.h"
#include "core/store/AppState.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>

using namespace Qt::StringLiterals;

class TestStartUp : public QObject
{
    Q_OBJECT
    QTemporaryDir m_lockDir;

private Q_SLOTS:
    void initTestCase() { qputenv("VARNOK_LOCK_DIR", m_lockDir.path().toUtf8()); }

    void secondCopyIsTurnedAway()
    {
        SingleInstance first;
        QVERIFY(first.tryAcquire());
        // One copy per user: the lock file names the user.
        QCOMPARE(QFileInfo(first.lockPath()).fileName(), u"vnIOApp.%1.lock"_s.arg(::getuid()));

        ScriptedPrompter prompter;
        SingleInstance second;
        G() = AppState{};
        G().AppPath = u"untouched"_s;
        QCOMPARE(RunProgram(second), 0);
        QCOMPARE(prompter.shown.size(), 1);
        QCOMPARE(prompter.shown[0].kind, u"info"_s);
        QCOMPARE(prompter.shown[0].text, u"应用程序已经运行。 "_s);
        QCOMPARE(prompter.shown[0].title, u"友情提示"_s);
        QCOMPARE(G().AppPath, u"untouched"_s);   // stopped before reading any setting
        QVERIFY(first.tryAcquire());             // the first copy still holds it

        first.release();
        QVERIFY(second.tryAcquire());
        second.release();
    }

    void lockOfCrashedCopyIsTakenOver()
    {
        // A lock file naming a process that no longer exists.
        QProcess p;
        p.start(u"true"_s);
        QVERIFY(p.waitForFinished());
        const qint64 deadPid = p.processId() ? p.processId() : 999999;
        const QString path = QDir(m_lockDir.path()).filePath(u"vnIOApp.%1.lock"_s.arg(::getuid()));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray::number(deadPid) + "\nvarnok\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        }
        SingleInstance next;
        QVERIFY(next.tryAcquire());
        next.release();
    }

    // A damaged settings file far beyond any the program writes: the program says what is
    // wrong, ends without reading a setting, and leaves the file as it found it.
    void oversizedSettingsFileEndsTheProgram()
    {
        QTemporaryDir app;
        const QString ini = app.filePath(u"SysSet.ini"_s);
        const QByteArray bytes = "[SysSet]\nDBType=929\n" + QByteArray(2 * 1024 * 1024, ';');
        {
            QFile f(ini);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        ScriptedPrompter prompter;
        SingleInstance instance;
        G() = AppState{};
        QCOMPARE(RunProgram(instance, app.path()), 1);
        QCOMPARE(prompter.last().kind, u"error"_s);
        QCOMPARE(prompter.last().title, u"错误提示"_s);
        QCOMPARE(prompter.last().text,
                 u"系统设置文件SysSet.ini超过1 MB，可能已经损坏，程序不能读取。请删除该文件（程序会重新建立）"
                 u"或换成正确的文件后再启动程序。"_s);
        QCOMPARE(G().DBType, 326);
        QFile f(ini);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), bytes);
        QCOMPARE(QDir(app.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{u"SysSet.ini"_s});
        instance.release();
    }

    void startUpStepsSetPathAndMode()
    {
        ScriptedPrompter prompter;
        SingleInstance instance;
        G() = AppState{};
        // Beside the test binary there is no data folder, and above it nothing installed: the
        // program says its installation is incomplete, writes nothing and ends.
        QCOMPARE(RunProgram(instance), 1);
        const QString dir = QCoreApplication::applicationDirPath();
        QVERIFY(G().AppPath.isEmpty());
        QVERIFY(!QFile::exists(dir + u"/SysSet.ini"_s));
        // The notice comes exactly when the screen is small, and start-up goes on after it.
        const bool small = IsSmallScreen(QGuiApplication::primaryScreen()->size());
        QCOMPARE(prompter.shown.size(), small ? 2 : 1);
        if (small) {
            QCOMPARE(prompter.shown[0].text,
                     u"您的显示器分辨率较小,为了软件显示效果更佳，建议使用高于该分辨率的显示器"_s);
            QCOMPARE(prompter.shown[0].title, u"友情提示"_s);
        }
        QCOMPARE(prompter.last().text, u"找不到账套模板文件“%1”，程序安装不完整，请重新安装。"_s.arg(
                                           QDir::cleanPath(dir + u"/../share/varnok/data/vnSale.FDB"_s)));
        QCOMPARE(prompter.last().title, u"错误提示"_s);
    }

    void smallScreenNotice_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<bool>("small");
        QTest::newRow("1024x768") << QSize(1024, 768) << false;
        QTest::newRow("1023x768") << QSize(1023, 768) << true;
        QTest::newRow("1024x767") << QSize(1024, 767) << true;
        QTest::newRow("1920x1080") << QSize(1920, 1080) << false;
    }
    void smallScreenNotice()
    {
        QFETCH(QSize, screen);
        QFETCH(bool, small);
        QCOMPARE(IsSmallScreen(screen), small);
    }
};

QTEST_MAIN(TestStartUp)
#include "tst_startup.moc"
