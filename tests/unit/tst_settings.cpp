/*
 * Checks how settings are read from and saved to INI files, using real files in temporary folders.
 * A test typically puts bytes on disk, lets IniFile or SysSettings work on them, then compares
 * either the raw text of the file or the values loaded into an AppState. Where IniFile changes a
 * file, it lives in an inner block, so that it is destroyed before the file is looked at again.
 */
#include "core/base/IniFile.h"
#include "core/store/AppState.h"
#include "core/store/SysSettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// A file that can't be opened and an empty one both give an empty string, so this can't show
// whether a file exists; the tests ask QFile::exists for that.
QString readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
// QVERIFY only returns from this helper: on a failed open the test is marked as failed, but the
// caller carries on. The file is closed on return, so the bytes can be read back at once.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// one it is named after. There are no member variables, so a test can be run alone or in another
// order.
class TestSettings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void iniCaseInsensitiveAndOrderKeeping()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"SysSet.ini"_s);
        writeAll(path, "; comment\n[Sysset]\nDefaultCk=主仓库\nFontSize=10\n\n[FloatSet]\nPriceSet=0.000\n");
        {
            // Nothing here calls sync(), so the changes have to reach the disk by the time this
            // object is destroyed at the end of the block.
            IniFile ini(path);
            QVERIFY(ini.sectionExists(u"SYSSET"_s));
            QCOMPARE(ini.readString(u"SysSet"_s, u"DefaultCK"_s), u"主仓库"_s);
            QCOMPARE(ini.readInteger(u"sysset"_s, u"fontsize"_s, 8), 10);
            QCOMPARE(ini.readInteger(u"SysSet"_s, u"Missing"_s, 8), 8);
            ini.writeString(u"SysSet"_s, u"DEFAULTCK"_s, u"二号库"_s);   // same key, other case
            ini.writeString(u"sysSet"_s, u"NewKey"_s, u"1"_s);
            ini.writeString(u"Servercfg"_s, u"ServerIP"_s, u"10.0.0.1"_s);
        }
        // An existing key keeps its spelling in the file (DefaultCk, not DEFAULTCK) and its place.
        // A new key goes after the last key of its section, before the blank line, and a new
        // section goes at the end.
        QCOMPARE(readAll(path),
                 u"; comment\n[Sysset]\nDefaultCk=二号库\nFontSize=10\nNewKey=1\n\n[FloatSet]\nPriceSet=0.000\n"
                 u"[Servercfg]\nServerIP=10.0.0.1\n"_s);
    }

    void iniReadOnlyNeverWrites()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"x.ini"_s);
        {
            IniFile ini(path);
            QCOMPARE(ini.readString(u"A"_s, u"b"_s, u"d"_s), u"d"_s);
        }
        QVERIFY(!QFile::exists(path));
    }

    // A file beyond the limit is not read and, whatever is written to the object, never
    // replaced; one exactly at the limit is read as usual.
    void iniSizeLimit_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("tooLarge");
        QTest::newRow("at the limit") << IniFile::kMaxFileSize << false;
        QTest::newRow("one byte over") << IniFile::kMaxFileSize + 1 << true;
        QTest::newRow("far over") << qint64(8 * 1024 * 1024) << true;
    }
    void iniSizeLimit()
    {
        QFETCH(qint64, size);
        QFETCH(bool, tooLarge);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"SysSet.ini"_s);
        // The closing semicolon opens a comment line, so the padding that follows adds bytes but
        // no key.
        QByteArray bytes = "[SysSet]\nDBType=929\n;";
        // The text so far is 21 bytes and the final newline takes one more, so a size of 8388608
        // needs 8388586 filler bytes.
        bytes += QByteArray(size - bytes.size() - 1, 'x') + "\n";
        QCOMPARE(qint64(bytes.size()), size);
        writeAll(path, bytes);
        {
            IniFile ini(path);
            QCOMPARE(ini.tooLarge(), tooLarge);
            // 326 is the fallback passed in, so getting it back shows that the 929 in the
            // oversized file was not read.
            QCOMPARE(ini.readInteger(u"SysSet"_s, u"DBType"_s, 326), tooLarge ? 326 : 929);
            QCOMPARE(SysSettings::readDBType(path), tooLarge ? 326 : 929);
            // For an oversized file this write must be lost: sync() reports false and the bytes on
            // disk stay as they were.
            ini.writeString(u"SysSet"_s, u"DBType"_s, u"912"_s);
            QCOMPARE(ini.sync(), !tooLarge);
        }
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray after = f.readAll();
        if (tooLarge)
            QCOMPARE(after, bytes);
        else
            QVERIFY(after.startsWith("[SysSet]\nDBType=912\n"));
    }

    void iniValueWithLineBreakStaysOneLine()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"x.ini"_s);
        {
            IniFile ini(path);
            ini.writeString(u"Servercfg"_s, u"UKEY"_s, u"abc\r\ndef\nghi"_s);
        }
        // A second object reads what was really saved. A CR LF pair becomes one space, not two,
        // and a lone LF also becomes one.
        IniFile again(path);
        QCOMPARE(again.readString(u"Servercfg"_s, u"UKEY"_s), u"abc def ghi"_s);
    }

    void readDBType_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("mode");
        // Empty content stands for a missing file, since the test then writes nothing.
        QTest::newRow("no file") << QByteArray() << 326;
        QTest::newRow("no section") << QByteArray("[Other]\nDBType=929\n") << 326;
        QTest::newRow("section without key") << QByteArray("[SysSet]\nFontSize=9\n") << 326;
        QTest::newRow("server") << QByteArray("[sysset]\ndbtype=929\n") << 929;
        QTest::newRow("remote") << QByteArray("[SysSet]\nDBType=912\n") << 912;
    }
    void readDBType()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, mode);
        QTemporaryDir dir;
        const QString path = dir.filePath(u"SysSet.ini"_s);
        if (!content.isEmpty())
            writeAll(path, content);
        QCOMPARE(SysSettings::readDBType(path), mode);
        QCOMPARE(QFile::exists(path), !content.isEmpty());   // reading never creates the file
    }

    void firstStartFile()
    {
        QTemporaryDir dir;
        AppState s;
        // The trailing slash matters: the expected AutoDir is this path with Backup appended
        // directly.
        s.AppPath = dir.path() + u'/';
        const QString path = SysSettings::iniPath(s.AppPath);
        SysSettings::writeFirstStart(path, s);
        // Both arguments go into a single arg() call, so a "%2" inside the temporary path would
        // not be replaced by mistake.
        const QString expected =
            u"[FloatSet]\nPriceSet=0.00\nCountSet=0.\nMoneySet=0.00\n"
            u"[SysSet]\nSavedPopPrint=0\nSaveAndSh=0\nDefaultEmp=\nDefaultCK=\nFontSize=8\niPage=0\n"
            u"ManType=0\nAutoDir=%1Backup\nHelpTip=0\nDBType=326\nAutoSpCode=1\nAutoEmpCode=1\n"
            u"AutoCusCode=1\nLastLoginUser=admin\niOutPriceInCos=0\niDefaultUI=1\niInPriceInCos=0\n"
            u"iStockTip=0\niShowZero=0\niShowWarning=0\nSpState=0\n"
            u"[Servercfg]\nServerIP=127.0.0.1\nLoginNetName=SYSDBA\nPWD=%2\n"_s.arg(
                s.AppPath, QString::fromLatin1(QByteArray("929").toBase64()));
        // Comparing the whole text also fixes the order of sections and keys.
        QCOMPARE(readAll(path), expected);

        // Loading it back gives the read defaults; the server password is decoded.
        AppState loaded;
        loaded.AppPath = s.AppPath;
        SysSettings::load(path, loaded);
        QCOMPARE(loaded.CountSet, u"0."_s);
        QCOMPARE(loaded.PWD, u"929"_s);
        // Neither ServerPort nor Printer is in the file just written, so these values come from
        // load() itself.
        QCOMPARE(loaded.ServerPort, u"9291"_s);
        QCOMPARE(loaded.Printer, u"请选择打印机"_s);
        QCOMPARE(loaded.AutoDir, s.AppPath + u"Backup"_s);
        QCOMPARE(loaded.DefaultAccountSetPassword, u"326"_s);
    }

    void readDefaultsWithoutFile()
    {
        QTemporaryDir dir;
        AppState s;
        // Set before load(), because the default AutoDir is built from it.
        s.AppPath = u"/opt/vn/"_s;
        SysSettings::load(dir.filePath(u"none.ini"_s), s);
        QCOMPARE(s.PriceSet, u"0.00"_s);
        QCOMPARE(s.CountSet, u"0.00"_s);   // "0.00" when read, "0." when first written
        QCOMPARE(s.FontSize, 8);
        QCOMPARE(s.AutoSpCode, 1);
        QCOMPARE(s.iDefaultUI, 1);
        QCOMPARE(s.LastLoginUser, u"admin"_s);
        QCOMPARE(s.AutoDir, u"/opt/vn/Backup"_s);
        QCOMPARE(s.PWD, u"929"_s);   // built-in password, used as it is
        QCOMPARE(s.ServerIP, u"127.0.0.1"_s);
        QCOMPARE(s.LoginNetName, u"SYSDBA"_s);
    }

    void readOtherCasesAndOverrides()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"SysSet.ini"_s);
        // The password is stored as the Base64 of its UTF-8 bytes, so text outside ASCII must
        // survive the round trip.
        writeAll(path, "[sysset]\nDefaultCk=主仓库\nSAMESPNAME=1\nDefaultDBPwd=555\n"
                       "[SERVERCFG]\nPwd=" + QByteArray("密码1").toBase64() + "\nDefaultPWD=777\n");
        AppState s;
        SysSettings::load(path, s);
        QCOMPARE(s.DefaultCK, u"主仓库"_s);
        QCOMPARE(s.SameSpName, 1);
        QCOMPARE(s.PWD, u"密码1"_s);
        // The two default passwords come from different sections: DefaultPWD under the server
        // section, DefaultDBPwd under SysSet.
        QCOMPARE(s.DefaultServerPassword, u"777"_s);
        QCOMPARE(s.DefaultAccountSetPassword, u"555"_s);
    }

    void adminInAnyCase()
    {
        AppState s;
        // Spaces around the code are ignored as well as case.
        for (const QString &code : {u"admin"_s, u"ADMIN"_s, u" Admin "_s}) {
            s.UserCode = code;
            QVERIFY(s.isAdmin());
        }
        // A name that merely begins with admin must not pass.
        s.UserCode = u"admin2"_s;
        QVERIFY(!s.isAdmin());
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
