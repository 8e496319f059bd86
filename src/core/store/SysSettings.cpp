/*
 * Carries the program's settings between the SysSet.ini file and AppState. One reader fetches the
 * connection mode and another the default passwords, so that start-up can use them before anything
 * else is loaded; load then fills the whole state. The writer creates a starting file with fewer
 * keys than load knows, and the remaining keys take the defaults given at each read.
 * AppState::AppPath has to be set and end with a slash beforehand, because paths here are joined
 * by plain concatenation.
 */
#include "core/store/SysSettings.h"

#include "core/store/AppState.h"
#include "core/base/IniFile.h"

#include <QByteArray>

using namespace Qt::StringLiterals;

namespace SysSettings {

// No separator is added: "/opt/app/" gives "/opt/app/SysSet.ini", while "/opt/app" would give
// "/opt/appSysSet.ini".
QString iniPath(const QString &appPath) { return appPath + u"SysSet.ini"_s; }

int readDBType(const QString &path)
{
    const IniFile ini(path);
    if (!ini.sectionExists(u"SysSet"_s))
        return 326;
    return ini.readInteger(u"SysSet"_s, u"DBType"_s, 326);
}

// "abc" becomes "YWJj". Going through UTF-8 keeps characters outside Latin-1, and the Base64
// result is plain ASCII, so the Latin-1 conversion loses nothing.
QString encodePassword(const QString &plain)
{
    return QString::fromLatin1(plain.toUtf8().toBase64());
}

// Reverses encodePassword. Blanks around the stored text are dropped first. Qt's default decoding
// skips characters that are not Base64, so a password typed into the file unencoded yields a
// different text instead of an error.
QString decodePassword(const QString &stored)
{
    return QString::fromUtf8(QByteArray::fromBase64(stored.trimmed().toLatin1()));
}

// Used by all three callers below, so that they agree on the key and the fallback. The override is
// read as it stands, without the Base64 decoding that PWD gets.
static QString defaultServerPassword(const IniFile &ini)
{
    return ini.readString(u"Servercfg"_s, u"DefaultPWD"_s, QString::fromUtf16(kDefaultServerPassword));
}

// Sets just these two fields. load reads them again from the same keys, so a changed key or
// fallback has to be changed in both places.
void readDefaultPasswords(const QString &path, AppState &state)
{
    const IniFile ini(path);
    state.DefaultServerPassword = defaultServerPassword(ini);
    state.DefaultAccountSetPassword =
        ini.readString(u"SysSet"_s, u"DefaultDBPwd"_s, QString::fromUtf16(kDefaultAccountSetPassword));
}

// Replaces values already present under these keys, so it is meant for a path without a file;
// InitVar checks that first. Its values need not equal the defaults in load: CountSet is "0." in a
// fresh file but "0.00" when the key is missing.
void writeFirstStart(const QString &path, const AppState &state)
{
    IniFile ini(path);
    const QString fs = u"FloatSet"_s, ss = u"SysSet"_s, sc = u"Servercfg"_s;
    ini.writeString(fs, u"PriceSet"_s, u"0.00"_s);
    ini.writeString(fs, u"CountSet"_s, u"0."_s);
    ini.writeString(fs, u"MoneySet"_s, u"0.00"_s);
    ini.writeString(ss, u"SavedPopPrint"_s, u"0"_s);
    ini.writeString(ss, u"SaveAndSh"_s, u"0"_s);
    ini.writeString(ss, u"DefaultEmp"_s, QString());
    ini.writeString(ss, u"DefaultCK"_s, QString());
    ini.writeString(ss, u"FontSize"_s, u"8"_s);
    ini.writeString(ss, u"iPage"_s, u"0"_s);
    ini.writeString(ss, u"ManType"_s, u"0"_s);
    ini.writeString(ss, u"AutoDir"_s, state.AppPath + u"Backup"_s);
    ini.writeString(ss, u"HelpTip"_s, u"0"_s);
    ini.writeString(ss, u"DBType"_s, u"326"_s);
    ini.writeString(ss, u"AutoSpCode"_s, u"1"_s);
    ini.writeString(ss, u"AutoEmpCode"_s, u"1"_s);
    ini.writeString(ss, u"AutoCusCode"_s, u"1"_s);
    ini.writeString(ss, u"LastLoginUser"_s, u"admin"_s);
    ini.writeString(ss, u"iOutPriceInCos"_s, u"0"_s);
    ini.writeString(ss, u"iDefaultUI"_s, u"1"_s);
    ini.writeString(ss, u"iInPriceInCos"_s, u"0"_s);
    ini.writeString(ss, u"iStockTip"_s, u"0"_s);
    ini.writeString(ss, u"iShowZero"_s, u"0"_s);
    ini.writeString(ss, u"iShowWarning"_s, u"0"_s);
    ini.writeString(ss, u"SpState"_s, u"0"_s);
    ini.writeString(sc, u"ServerIP"_s, u"127.0.0.1"_s);
    ini.writeString(sc, u"LoginNetName"_s, u"SYSDBA"_s);
    // Stored encoded because load and Tdm::ConnToNetFireBird both decode this key.
    ini.writeString(sc, u"PWD"_s, encodePassword(defaultServerPassword(ini)));
    // InitVar reads the same path through a new IniFile right after this call, so the values have
    // to be written out by then.
    ini.sync();
}

void load(const QString &path, AppState &s)
{
    const IniFile ini(path);
    const QString fs = u"FloatSet"_s, ss = u"SysSet"_s, sc = u"Servercfg"_s;
    auto str = [&](const QString &sec, const QString &key, const QString &def) {
        return ini.readString(sec, key, def);
    };
    auto num = [&](const QString &sec, const QString &key, int def) {
        return ini.readInteger(sec, key, def);
    };

    s.PriceSet = str(fs, u"PriceSet"_s, u"0.00"_s);
    s.CountSet = str(fs, u"CountSet"_s, u"0.00"_s);
    s.MoneySet = str(fs, u"MoneySet"_s, u"0.00"_s);

    s.SavedPopPrint = num(ss, u"SavedPopPrint"_s, 0);
    s.SaveAndSh = num(ss, u"SaveAndSh"_s, 0);
    s.DefaultEmp = str(ss, u"DefaultEmp"_s, QString());
    s.DefaultCK = str(ss, u"DefaultCK"_s, QString());
    s.FontSize = num(ss, u"FontSize"_s, 8);
    s.iPage = num(ss, u"iPage"_s, 0);
    s.ManType = num(ss, u"ManType"_s, 0);
    s.AutoDir = str(ss, u"AutoDir"_s, s.AppPath + u"Backup"_s);
    s.HelpTip = num(ss, u"HelpTip"_s, 0);
    // Replaces the mode the state held until now, including the one the current connection was
    // chosen by.
    s.DBType = num(ss, u"DBType"_s, 326);
    s.AutoSpCode = num(ss, u"AutoSpCode"_s, 1);
    s.LiveRefresh = num(ss, u"LiveRefresh"_s, 1);
    s.AutoEmpCode = num(ss, u"AutoEmpCode"_s, 1);
    s.AutoCusCode = num(ss, u"AutoCusCode"_s, 1);
    s.LastLoginUser = str(ss, u"LastLoginUser"_s, u"admin"_s);
    s.iOutPriceInCos = num(ss, u"iOutPriceInCos"_s, 0);
    s.iDefaultUI = num(ss, u"iDefaultUI"_s, 1);
    s.iInPriceInCos = num(ss, u"iInPriceInCos"_s, 0);
    s.iStockTip = num(ss, u"iStockTip"_s, 0);
    s.iShowZero = num(ss, u"iShowZero"_s, 0);
    s.iShowWarning = num(ss, u"iShowWarning"_s, 0);
    s.SpState = num(ss, u"SpState"_s, 0);
    s.SameSpName = num(ss, u"SameSpName"_s, 0);
    s.SameSpKg = num(ss, u"SameSpKg"_s, 0);
    s.IME = str(ss, u"IME"_s, QString());
    s.Printer = str(ss, u"Printer"_s, u"请选择打印机"_s);
    s.printfClosefrm = num(ss, u"printfClosefrm"_s, 0);
    s.reportsstate = num(ss, u"reportsstate"_s, 0);
    s.Support1 = str(ss, u"Support1"_s, QString());
    s.Support2 = str(ss, u"Support2"_s, QString());
    s.Support1Url = str(ss, u"Support1Url"_s, QString());
    s.Support2Url = str(ss, u"Support2Url"_s, QString());
    s.HelpUrl = str(ss, u"HelpUrl"_s, QString());
    s.WebUrl = str(ss, u"WebUrl"_s, QString());
    s.DefaultAccountSetPassword =
        str(ss, u"DefaultDBPwd"_s, QString::fromUtf16(kDefaultAccountSetPassword));

    // Has to precede PWD below, which falls back to this field.
    s.DefaultServerPassword = defaultServerPassword(ini);
    s.ServerIP = str(sc, u"ServerIP"_s, u"127.0.0.1"_s);
    s.ServerPort = str(sc, u"ServerPort"_s, u"9291"_s);
    s.LoginNetName = str(sc, u"LoginNetName"_s, u"SYSDBA"_s);
    // A missing key means the built-in password, which is not stored encoded.
    s.PWD = ini.valueExists(sc, u"PWD"_s) ? decodePassword(ini.readString(sc, u"PWD"_s))
                                          : s.DefaultServerPassword;
    s.UKEY = str(sc, u"UKEY"_s, QString());
}

} // namespace SysSettings
