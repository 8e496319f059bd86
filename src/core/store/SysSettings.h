#pragma once

#include <QString>

struct AppState;

namespace SysSettings {

// Built-in default passwords (three digits each). Defined here once; the values in force are
// the settings AppState::DefaultServerPassword and AppState::DefaultAccountSetPassword.
inline constexpr char16_t kDefaultServerPassword[] = u"929";
inline constexpr char16_t kDefaultAccountSetPassword[] = u"326";

QString iniPath(const QString &appPath);   // appPath + "SysSet.ini"

// Connection mode as start-up reads it: 326 unless the file has a [SysSet] section with a
// DBType key. Never creates the file.
int readDBType(const QString &iniPath);

// The built-in default passwords in force (the file's overrides or the built-in values),
// read at start-up before the account-set manager or any server window uses them.
void readDefaultPasswords(const QString &iniPath, AppState &state);

// Writes the file a first start creates, with its keys and values in their fixed order.
void writeFirstStart(const QString &iniPath, const AppState &state);

// Reads every key into the state, with the read defaults.
void load(const QString &iniPath, AppState &state);

// Base64 of the UTF-8 bytes, the form in which the server password is stored.
QString encodePassword(const QString &plain);
QString decodePassword(const QString &stored);

} // namespace SysSettings
