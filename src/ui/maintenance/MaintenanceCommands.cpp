/*
 * Backs up and restores the current account set and opens the maintenance dialogs;
 * RegisterMaintenanceCommands binds each action to a command name. The backup and restore handlers
 * read the global state from G() at every call and branch on DBType, which decides whether the
 * live file is copied, the service makes the backup or the backup is downloaded. The Backup
 * functions do the work, while the handlers choose paths, show progress and turn the outcome into
 * a message. menuBackup and backupOnExit share serverBackup but differ in their target: one asks
 * the operator, the other derives it from a folder and the current time.
 */
#include "ui/maintenance/MaintenanceCommands.h"

#include "core/base/Prompter.h"
#include "core/maintenance/Backup.h"
#include "core/store/AppState.h"
#include "core/system/Commands.h"
#include "ui/maintenance/Unit_InitSys.h"
#include "ui/maintenance/Unit_SQL.h"
#include "ui/widgets/PageHost.h"
#include "ui/widgets/TransferProgress.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

using namespace Qt::StringLiterals;

namespace {

const QString kAdminOnly = u"请使用admin管理员帐号备份。"_s;

// An empty detail leaves the text untouched; otherwise the detail goes on a new line, so "备份失败。"
// with "disk full" is shown as two lines.
QString withDetail(const QString &text, const QString &detail)
{
    return detail.isEmpty() ? text : text + u'\n' + detail;
}

// "bak": the service backs the account set up on the server and says how it went.
void serverBackup()
{
    // The comparison is exact, so a user code of "Admin" is turned away.
    if (G().UserCode != u"admin"_s) {
        ShowInfo(kAdminOnly, u"友情提示"_s);
        return;
    }
    try {
        ProgressScope busy(u"正在服务器上备份账套..."_s, u"备份数据"_s);
        const QString answer = Backup::ServerBackup(Backup::EndpointOf(929), G().DBName);
        ShowInfo(answer, u"友情提示"_s);
    } catch (const NetError &e) {
        ShowError(e.message(), u"错误提示"_s);
    }
}

// DBType 929 goes to serverBackup, 326 copies the live file, and every other value gets only the
// hint to back up on exit.
void menuBackup()
{
    if (G().DBType == 929) {
        serverBackup();
        return;
    }
    if (G().DBType != 326) {
        ShowInfo(u"远程账套没有菜单备份，请在退出系统时选择“备份退出”把账套下载到本机。"_s, u"友情提示"_s);
        return;
    }
    if (!QFile::exists(Backup::LiveFile())) {
        ShowError(u"源数据文件已经不存在，备份数据失败"_s, u"错误提示"_s);
        return;
    }
    const QString folder = G().AppPath + u"Backup"_s;
    // The folder is made before the dialog opens because the dialog is told to start there.
    QDir().mkpath(folder);
    const QString chosen = CurrentPrompter().saveFileName(u"备份当前帐套"_s, folder, u"Varnok软件账套文件|*.fbz"_s);
    if (chosen.trimmed().isEmpty())
        return;
    // Declared outside the block so that it outlives busy, which is destroyed at the closing
    // brace, before a message opens.
    Backup::Result r;
    {
        ProgressScope busy(u"正在备份当前账套..."_s, u"备份数据"_s);
        r = Backup::BackupLive(Backup::MenuTarget(chosen));
    }
    switch (r.outcome) {
    case Backup::Outcome::Done:
        ShowInfo(u"已成功备份当前账套。"_s, u"友情提示"_s);
        break;
    case Backup::Outcome::Exists:
        ShowError(u"数据备份失败，可能指定目录下已存在相同文件名的数据文件。"_s, u"错误提示"_s);
        break;
    // Every outcome except Done and Exists ends here, with r.error as the detail.
    default:
        ShowError(withDetail(u"备份失败。"_s, r.error), u"错误提示"_s);
        break;
    }
}

// Runs only for DBType 326. A blank choice ends without a message, and a successful restore asks
// the operator to restart the program.
void restore()
{
    if (G().DBType != 326) {
        ShowWarning(u"提示：网络版请在服务器端的帐套管理程序中恢复帐套信息。"_s, u"系统警告"_s);
        return;
    }
    const QString chosen = CurrentPrompter().openFileName(u"恢复当前帐套文件"_s, G().AppPath + u"Backup"_s,
                                                          u"Varnok软件账套文件|*.fdb;*.fbz"_s);
    if (chosen.trimmed().isEmpty())
        return;
    Backup::RestoreResult r;
    {
        ProgressScope busy(u"正在恢复账套..."_s, u"恢复数据"_s);
        r = Backup::Restore(chosen);
    }
    // There is no default branch, so a new RestoreOutcome needs its own case here or it passes
    // without a message.
    switch (r.outcome) {
    case Backup::RestoreOutcome::Restored:
        ShowInfo(u"数据恢复成功，请重新启动本软件。"_s, u"友情提示"_s);
        break;
    case Backup::RestoreOutcome::SourceMissing:
        ShowError(u"源文件不存在。"_s, u"错误提示"_s);
        break;
    case Backup::RestoreOutcome::Corrupt:
        ShowError(u"恢复失败。"_s, u"错误提示"_s);
        break;
    case Backup::RestoreOutcome::ReadFailed:
        ShowError(withDetail(u"恢复失败。"_s, r.error), u"错误提示"_s);
        break;
    case Backup::RestoreOutcome::Occupied:
        ShowError(u"数据恢复失败，可能数据文件已经被占用，请稍后再试。"_s, u"错误提示"_s);
        break;
    case Backup::RestoreOutcome::CopyFailed:
        ShowError(withDetail(u"数据恢复失败，可能数据文件已经被占用，请稍后再试。"_s, r.error), u"错误提示"_s);
        break;
    case Backup::RestoreOutcome::NotAccountSet:
        ShowError(withDetail(u"数据恢复失败，所选文件不是可以打开的账套数据库，原账套没有改变。"_s, r.error),
                  u"错误提示"_s);
        break;
    }
}

// Chooses the target without a file dialog. DBType 929 goes to serverBackup, 912 downloads into
// AutoDir, and any other value copies the live file.
void backupOnExit()
{
    const AppState &g = G();
    if (g.DBType == 929) {
        serverBackup();
        return;
    }
    const QString autoDir = g.AutoDir.trimmed();
    if (g.DBType == 912) {
        if (g.UserCode != u"admin"_s) {
            ShowInfo(kAdminOnly, u"友情提示"_s);
            return;
        }
        // The empty test must come first: QDir of an empty string means the current directory,
        // which would pass the exists() test.
        if (autoDir.isEmpty() || !QDir(autoDir).exists()) {
            ShowInfo(u"备份目录不存在，请在系统管理-系统设置窗口重新设置备份目录。"_s, u"友情提示"_s);
            return;
        }
        const QString target = Backup::DownloadTarget(autoDir, g.DBName, QDateTime::currentDateTime());
        try {
            // The callback holds a reference to progress, so it may be called only while this
            // block is running.
            TransferProgress progress(u"正在备份...请不要执行任何操作"_s);
            Backup::DownloadBackup(Backup::EndpointOf(912), g.DBName, target,
                                   [&progress](qint64 done, qint64 total) { progress.set(done, total); });
        } catch (const NetError &e) {
            ShowError(e.message(), u"错误提示"_s);
            return;
        }
        ShowInfo(u"数据已成功下载至："_s + QDir::toNativeSeparators(target), u"友情提示"_s);
        return;
    }
    // Only the default folder is created on demand. A configured AutoDir that does not exist stops
    // the backup with a message.
    QString folder;
    if (autoDir.isEmpty()) {
        folder = g.AppPath + u"Backup"_s;
        QDir().mkpath(folder);
    } else if (!QDir(autoDir).exists()) {
        ShowInfo(u"指定的备份目录不存在，请在系统管理-系统设置窗口重新设置备份目录。"_s, u"友情提示"_s);
        return;
    } else {
        folder = autoDir;
    }
    const QString target = Backup::ExitTarget(folder, QDateTime::currentDateTime());
    Backup::Result r;
    {
        ProgressScope busy(u"正在备份当前账套..."_s, u"备份数据"_s);
        r = Backup::BackupLive(target);
    }
    // Exists has no case of its own here, unlike in menuBackup, so it falls to the default warning
    // that points to a manual backup.
    switch (r.outcome) {
    case Backup::Outcome::Done:
        ShowInfo(u"数据已成功备份至："_s + QDir::toNativeSeparators(target), u"友情提示"_s);
        break;
    case Backup::Outcome::TargetFailed:
        ShowError(withDetail(u"备份失败。"_s, r.error), u"错误提示"_s);
        break;
    default:
        ShowWarning(withDetail(u"本次备份不成功，请在系统管理页面手工备份数据。"_s, r.error), u"系统警告"_s);
        break;
    }
}

} // namespace

// Each dialog command builds a fresh window on its own stack, and exec() holds the command until
// that window closes. With no current PageHost the dialog gets no parent.
void RegisterMaintenanceCommands()
{
    Commands::Register(u"mmClean"_s, [] {
        PageHost *host = PageHost::current();
        TfrmInitSys dlg(host ? host->hostWindow() : nullptr);
        dlg.exec();
    });
    Commands::Register(u"mmSQL"_s, [] {
        PageHost *host = PageHost::current();
        TfrmSQL dlg(host ? host->hostWindow() : nullptr);
        dlg.exec();
    });
    Commands::Register(u"mmBackup"_s, menuBackup);
    Commands::Register(u"mmRest"_s, restore);
    Commands::Register(u"backupOnExit"_s, backupOnExit);
}
