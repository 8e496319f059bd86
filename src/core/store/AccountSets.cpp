/*
 * Connects to the list database in one of three ways, loads the list into fdQuery and carries out
 * the manager's operations on it. open() picks the connect method from G().DBType, and those
 * methods turn SQL and network errors into ConnectError, which open() shows. The operations work
 * on the current row of fdQuery together with the .FDB file of the same name in the data folder,
 * and order their steps so that file and row stay in step. enter() passes the chosen set on
 * through the process state.
 */
#include "core/store/AccountSets.h"

#include "core/sql/Connection.h"
#include "core/store/DemoAccountSet.h"

#include "core/store/AppState.h"
#include "core/store/SysSettings.h"
#include "core/store/UnitDm.h"
#include "core/system/TerminationSignals.h"
#include "core/base/Common.h"
#include "core/base/Prompter.h"
#include "core/base/IniFile.h"
#include "core/base/LineClient.h"
#include "core/sql/SqlError.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>

using namespace Qt::StringLiterals;

AccountSets::AccountSets(QObject *parent)
    : QObject(parent), fdQuery(new Dataset(this, u"fdQuery"_s))
{
    fdQuery->setConnectionName(QString::fromLatin1(kConnectionName));
}

AccountSets::~AccountSets() { close(); }

void AccountSets::close()
{
    // The dataset is closed first, because Qt wants no query in use when its connection is
    // removed.
    fdQuery->close();
    const QString name = QString::fromLatin1(kConnectionName);
    if (QSqlDatabase::contains(name)) {
        {
            // The handle lives in its own block: removeDatabase must not run while a QSqlDatabase
            // copy of the connection still exists. The false argument keeps database() from
            // opening a connection that is about to go.
            QSqlDatabase db = QSqlDatabase::database(name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
}

void AccountSets::openDatabase(const QString &database, const QString &host, int port, const QString &user,
                               const QString &password)
{
    // Drops the connection of an earlier attempt, since the new one takes the same name.
    close();
    Connection::Open(QString::fromLatin1(kConnectionName), {database, host, port, user, password});
}

void AccountSets::connectLocal()
{
    ProgressScope progress(u"正在连接到账套..."_s);
    try {
        // The local list is a file below AppPath, so the host stays empty and the port 0.
        openDatabase(QFileInfo(G().AppPath + u"data/MUTILDB.FDB"_s).absoluteFilePath(), {}, 0, u"SYSDBA"_s, {});
    } catch (const SqlError &e) {
        // The half-made connection is removed before the error goes on as a ConnectError, the type
        // open() catches.
        CanLogin = false;
        close();
        throw ConnectError(u"连接到账套管理文件失败。"_s + e.message());
    }
}

void AccountSets::connectNetwork()
{
    const IniFile ini(SysSettings::iniPath(G().AppPath));
    const QString sc = u"Servercfg"_s;
    strUKEY = ini.readString(sc, u"UKEY"_s);
    const QString ip = ini.readString(sc, u"ServerIP"_s, u"127.0.0.1"_s).trimmed();
    const QString port = ini.readString(sc, u"ServerPort"_s, u"9291"_s).trimmed();
    const QString user = ini.readString(sc, u"LoginNetName"_s, u"SYSDBA"_s).trimmed();
    const QString pwd = ini.valueExists(sc, u"PWD"_s) ? SysSettings::decodePassword(ini.readString(sc, u"PWD"_s))
                                                      : G().DefaultServerPassword;
    ProgressScope progress(u"正在连接到账套列表..."_s);
    try {
        // Two servers are involved: the service on servicePort answers "dir" with the server's
        // folder, and only then can the list database there be opened on ServerPort. File names
        // are appended to the reply as it is, so it has to end with a separator.
        sServerDir = LineClient::ask(ip, servicePort, {user, pwd.trimmed()}, u"dir"_s);
    } catch (const NetError &e) {
        CanLogin = false;
        throw ConnectError(e.message());
    }
    try {
        openDatabase(sServerDir + u"Mutildb.FDB"_s, ip, port.toInt(), user, pwd.trimmed());
    } catch (const SqlError &e) {
        CanLogin = false;
        close();
        throw ConnectError(u"连接到远程服务器失败。"_s + e.message());
    }
}

void AccountSets::connectRemote()
{
    const IniFile ini(SysSettings::iniPath(G().AppPath));
    strUKEY = ini.readString(u"Servercfg"_s, u"UKEY"_s);
    G().CloudKey = strUKEY;
    ProgressScope progress(u"正在连接到账套列表..."_s);
    // The key is Base64 of fields separated by spaces. Runs of spaces count as one separator, so
    // an empty field would shift those after it. Fields 3 and 4 (from 0) give host and password,
    // hence the minimum of five.
    const QStringList items = QString::fromUtf8(QByteArray::fromBase64(strUKEY.trimmed().toLatin1()))
                                  .split(u' ', Qt::SkipEmptyParts);
    if (items.size() < 5) {
        CanLogin = false;
        throw ConnectError(u"连接到远程服务器失败。访问密钥无效。"_s);
    }
    const QString host = items[3].trimmed();
    try {
        sServerDir = LineClient::ask(host, servicePort, {u"SYSDBA"_s, items[4].trimmed()}, u"dir"_s);
    } catch (const NetError &e) {
        CanLogin = false;
        throw ConnectError(e.message());
    }
    try {
        openDatabase(sServerDir + u"Mutildb.FDB"_s, host, yunServerPort, u"SYSDBA"_s, items[4].trimmed());
    } catch (const SqlError &e) {
        CanLogin = false;
        close();
        throw ConnectError(u"连接到远程服务器失败。"_s + e.message());
    }
}

bool AccountSets::open()
{
    // Connecting alone does not permit a login: the flag stays false until enter() accepts a row.
    CanLogin = false;
    try {
        switch (G().DBType) {
        case 326: connectLocal(); break;
        case 929: connectNetwork(); break;
        case 912: connectRemote(); break;
        default:
            ShowWarning(u"没有该软件连接类型"_s, u"系统警告"_s);
            return false;
        }
    } catch (const ConnectError &e) {
        ShowWarning(e.message(), u"系统警告"_s);
        return false;
    }
    // A failed read is reported inside, so the methods that use the list test isActive themselves.
    LoadMultiDB();
    return true;
}

void AccountSets::LoadMultiDB()
{
    // The remote list database serves several owners: the join through UID keeps only the sets
    // that belong to the holder of this key. The key is bound as a parameter, not put into the
    // text.
    if (G().DBType == 912) {
        fdQuery->setSql(u"SELECT a.ID, a.DBPWD, a.DBName, a.DBDate , a.DBNote FROM MutilDBTable a, ZlCustom b "
                        u"where a.UID=b.iID AND b.UKEY=:cloudKey"_s);
        fdQuery->setParam(u"cloudKey"_s, G().CloudKey);
    } else
        fdQuery->setSql(u"SELECT ID, DBPWD, DBNAME , DBDATE , DBNOTE  FROM MUTILDBTABLE"_s);
    // Names the table and key for the later append, edit and del calls, as the remote query joins
    // two tables.
    fdQuery->setUpdateTable(u"MUTILDBTABLE"_s, {u"ID"_s});
    try {
        fdQuery->open();
    } catch (const SqlError &e) {
        ShowError(u"读取账套管理文件失败。"_s + e.message(), u"错误提示"_s);
    }
}

// A closed list, an empty list and a blank name all give an empty string, so callers need one test
// for "nothing chosen".
QString AccountSets::currentName() const
{
    if (!fdQuery->isActive() || fdQuery->isEmpty())
        return {};
    return fdQuery->findField(u"DBNAME"_s).asString().trimmed();
}

QString AccountSets::localFile(const QString &name) const { return G().AppPath + u"data/"_s + name + u".FDB"_s; }

// Judges the trimmed name, so callers must also use it trimmed. "shop1" passes; "a/b", "a..b" and
// "." are refused.
bool AccountSets::isAcceptableName(const QString &name)
{
    const QString n = name.trimmed();
    if (n.isEmpty() || n == u"."_s || n.contains(u".."_s) || HasInvisibleFormatChars(n))
        return false;
    // The category test adds the controls above 0x1F, such as U+007F and U+0080 to U+009F. The
    // listed characters are path separators or are reserved in Windows file names.
    for (QChar c : n)
        if (c.unicode() < 0x20 || c.category() == QChar::Other_Control || c == u'/' || c == u'\\' || c == u':'
            || c == u'*' || c == u'?' || c == u'"' || c == u'<' || c == u'>' || c == u'|')
            return false;
    return true;
}

bool AccountSets::enter()
{
    if (!fdQuery->isActive() || fdQuery->isEmpty()) {
        ShowError(u"当前没有账套信息，不能进入系统。"_s, u"错误提示"_s);
        return false;
    }
    const QString name = currentName();
    if (name.isEmpty()) {
        ShowWarning(u"请选择一个账套。"_s, u"系统警告"_s);
        return false;
    }
    // The process state is written only after both checks, so a refused choice leaves the earlier
    // one in place. The set's own database is not opened here.
    G().ServerDir = sServerDir.trimmed();
    G().DBName = name;
    CanLogin = true;
    return true;
}

// The result steers the dialog: false for input the user can correct, true once the copy has been
// tried, whether or not it worked, because the outcome has then been shown.
bool AccountSets::addAccountSet(const QString &rawName, const QString &note)
{
    const QString name = rawName.trimmed();
    // A name becomes a file name in the data folder: nothing that could point elsewhere.
    if (name.isEmpty() || !isAcceptableName(name)) {
        ShowWarning(u"请输入账套名称，请使用数字或字母。"_s, u"系统警告"_s);
        return false;
    }
    if (name.toUpper() == u"VNSALE.FDB"_s) {
        ShowWarning(u"该名称为系统内置账套，不能使用这个名称，请重新输入。"_s, u"系统警告"_s);
        return false;
    }
    // The name becomes a file name, which the file system keeps to 255 bytes.
    if (QFile::encodeName(name + u".FDB"_s).size() > 255) {
        // The figures follow from the 255 bytes: ".FDB" takes 4, leaving 251 for one-byte letters,
        // or 83 Chinese characters at three UTF-8 bytes each (249).
        ShowWarning(u"账套名称太长，请使用较短的名称（最多83个汉字或251个字母）。"_s, u"系统警告"_s);
        return false;
    }
    const QString target = localFile(name);
    // QFile::copy does not overwrite, so it would fail here as well; testing first gives the user
    // the real reason.
    if (QFile::exists(target)) {
        ShowWarning(u"该账套文件已存在，请重新输入。"_s, u"系统警告"_s);
        return false;
    }
    try {
        if (!QFile::copy(G().AppPath + u"data/vnSale.FDB"_s, target)) {
            ShowError(u"建立账套失败。"_s, u"错误提示"_s);
            return true;
        }
        // QFile::copy passes on the template's permissions, and a write-protected template would
        // give a set that cannot be written.
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
    } catch (const std::exception &e) {
        QFile::remove(target);
        ShowError(u"建立账套失败。"_s + ErrorText(e), u"错误提示"_s);
        return true;
    }
    // On failure listNewSet has already removed the file and shown the message, so only success is
    // left to report.
    if (listNewSet(name, note.trimmed(), target, u"建立账套失败。"_s))
        ShowInfo(u"建立账套成功。"_s, u"友情提示"_s);
    return true;
}

// The row gets today's date and the default password. The file must exist before the call, and
// belongs to this method from then on: it is deleted when the row cannot be posted.
bool AccountSets::listNewSet(const QString &name, const QString &note, const QString &file, const QString &failure)
{
    try {
        fdQuery->append();
        fdQuery->fieldByName(u"DBNAME"_s).setValue(name);
        fdQuery->fieldByName(u"DBDATE"_s).setValue(QDate::currentDate());
        fdQuery->fieldByName(u"DBPWD"_s).setValue(G().DefaultAccountSetPassword);
        fdQuery->fieldByName(u"DBNOTE"_s).setValue(note);
        fdQuery->post();
        return true;
    } catch (const std::exception &e) {
        // Takes the unfinished row out of the dataset, so the list does not go on showing it.
        fdQuery->cancel();
        // A file without its list row would be an orphan nobody can choose or delete.
        QFile::remove(file);
        ShowError(failure + ErrorText(e), u"错误提示"_s);
        return false;
    }
}

bool AccountSets::hasDemoAccountSet() const
{
    // A file without a row counts too, because the finished demo set could not be renamed onto it.
    if (QFile::exists(localFile(DemoAccountSet::name())))
        return true;
    if (!fdQuery->isActive())
        return false;
    const int column = fdQuery->fieldIndex(u"DBNAME"_s);
    // With column in the loop condition, a missing DBNAME column means no match instead of a bad
    // index.
    for (int i = 0; column >= 0 && i < fdQuery->recordCount(); ++i)
        if (fdQuery->cell(i, column).toString().trimmed() == DemoAccountSet::name())
            return true;
    return false;
}

bool AccountSets::addDemoAccountSet()
{
    const QString name = DemoAccountSet::name();
    if (hasDemoAccountSet()) {
        ShowWarning(u"演示账套已经存在，请在列表中选择它后登陆。"_s, u"系统警告"_s);
        return false;
    }
    // The set is filled under a working name no typed name can take (it holds ".."), and gets
    // its own name and its row only once it is whole.
    const QString working = name + u"..建立中"_s;
    const QString workFile = localFile(working);
    const QString target = localFile(name);
    // Clears what an interrupted run may have left, as the copy would refuse an existing target.
    QFile::remove(workFile);
    if (!QFile::copy(G().AppPath + u"data/vnSale.FDB"_s, workFile)) {
        ShowError(u"建立演示账套失败：不能复制账套模板。"_s, u"错误提示"_s);
        return false;
    }
    QFile::setPermissions(workFile, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);

    // The data module reads the set's settings into the process state; the manager's state
    // is put back afterwards.
    const AppState saved = G();
    QString failure;
    {
        G().DBName = working;
        Tdm dm;
        try {
            dm.ConnToLocalFireBird();
            ProgressScope progress(u"正在建立演示账套..."_s, u"建立演示账套"_s);
            DemoAccountSet::Fill(QDate::currentDate(), [&progress](int percent) {
                progress.setText(u"正在建立演示账套...%1%"_s.arg(percent));
            });
        } catch (const ConnectError &e) {
            failure = e.message();
        } catch (const SqlError &e) {
            failure = e.message();
        } catch (const std::exception &e) {
            failure = QString::fromUtf8(e.what());
        }
        // Runs after success and failure alike, and before the file is renamed or removed below.
        dm.DataModuleDestroy();
    }
    // This also undoes the company details that filling the set writes into the process state
    // through SaveCompany.
    G() = saved;
    if (failure.isEmpty() && !QFile::rename(workFile, target))
        failure = u"不能把演示账套文件改名为“%1”。"_s.arg(QFileInfo(target).fileName());
    if (!failure.isEmpty()) {
        QFile::remove(workFile);
        ShowError(u"建立演示账套失败。"_s + failure, u"错误提示"_s);
        return false;
    }
    return listNewSet(name, u"演示用的小商店：200种商品，两个月的出入库单据"_s, target, u"建立演示账套失败。"_s);
}

void AccountSets::deleteCurrent()
{
    if (!fdQuery->isActive() || fdQuery->isEmpty()) {
        ShowWarning(u"当前没有账套信息。"_s, u"系统警告"_s);
        return;
    }
    const QString name = currentName();
    if (name.isEmpty()) {
        ShowWarning(u"请在列表中选择一个账套后点删除账套。"_s, u"系统警告"_s);
        return;
    }
    const QString file = localFile(name);
    if (!QFile::exists(file)) {
        ShowError(u"当前选中的账套文件不存在，删除失败。"_s, u"错误提示"_s);
        return;
    }
    if (!AskYesNo(u"是否真的要删除当前选中的账套文件：[ "_s + name + u" ]"_s, u"系统询问"_s))
        return;
    const auto pwd = PasswordBox(u"账套密码"_s, u"输入账套密码:(默认密码为%1)"_s.arg(G().DefaultAccountSetPassword));
    // A cancelled password box ends here too, with the same message as a wrong password.
    if (!pwd || pwd->trimmed() != fdQuery->fieldByName(u"DBPWD"_s).asString().trimmed()) {
        ShowWarning(u"您提供的账套密码不正确，不能删除。"_s, u"系统警告"_s);
        return;
    }
    try {
        // The file goes first: if that fails, the row stays and the deletion can be tried again.
        if (!QFile::remove(file)) {
            ShowError(u"删除账套失败。"_s, u"错误提示"_s);
            return;
        }
        fdQuery->del();
    } catch (const std::exception &e) {
        const SqlError *se = dynamic_cast<const SqlError *>(&e);
        ShowError(u"删除账套发生错误:"_s + (se ? se->message() : QString::fromUtf8(e.what())), u"错误提示"_s);
    }
}

// Changes only DBPWD in the list row; the set's file must exist but is not opened.
void AccountSets::changePassword()
{
    if (!fdQuery->isActive() || fdQuery->isEmpty()) {
        ShowWarning(u"当前没有账套信息。"_s, u"系统警告"_s);
        return;
    }
    const QString name = currentName();
    if (name.isEmpty()) {
        ShowWarning(u"请选择一个账套。"_s, u"系统警告"_s);
        return;
    }
    if (!QFile::exists(localFile(name))) {
        ShowError(u"当前选中的账套文件不存在。"_s, u"错误提示"_s);
        return;
    }
    const auto oldPwd = PasswordBox(u"账套密码"_s, u"请输入旧密码：(默认密码为%1)"_s.arg(G().DefaultAccountSetPassword));
    if (!oldPwd)
        return;
    const auto newPwd = PasswordBox(u"账套密码"_s, u"请输入新密码："_s);
    if (!newPwd)
        return;
    const auto newPwd2 = PasswordBox(u"账套密码"_s, u"请再次输入新密码："_s);
    if (!newPwd2)
        return;
    // Both entries are compared trimmed and stored trimmed, so spaces around a password do not
    // count. The old password is checked only after the new ones agree.
    if (newPwd->trimmed() != newPwd2->trimmed()) {
        ShowWarning(u"两次输入的新密码不一样，请重新输入。"_s, u"系统警告"_s);
        return;
    }
    if (oldPwd->trimmed() != fdQuery->fieldByName(u"DBPWD"_s).asString().trimmed()) {
        ShowWarning(u"输入的账套旧密码不正确，请重试。"_s, u"系统警告"_s);
        return;
    }
    try {
        fdQuery->edit();
        fdQuery->fieldByName(u"DBPWD"_s).setValue(newPwd->trimmed());
        fdQuery->post();
        ShowInfo(u"该账套的新密码修改成功，请记住新密码。"_s, u"友情提示"_s);
    } catch (const std::exception &e) {
        // Ends the edit, so the row shows its old values again and the next operation does not
        // start inside an unfinished one.
        fdQuery->cancel();
        const SqlError *se = dynamic_cast<const SqlError *>(&e);
        ShowError(u"修改失败："_s + (se ? se->message() : QString::fromUtf8(e.what())), u"错误提示"_s);
    }
}
