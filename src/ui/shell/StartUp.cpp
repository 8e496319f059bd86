#include "ui/shell/StartUp.h"

#include "core/base/IniFile.h"
#include "core/maintenance/Backup.h"
#include "core/system/TerminationSignals.h"
#include "core/system/RuntimeFolder.h"

#include "core/system/SingleInstance.h"
#include "ui/shell/UnitLogin.h"
#include "ui/shell/UnitMain.h"
#include "ui/shell/UnitUI.h"
#include "core/store/AccountSets.h"
#include "core/store/UnitDm.h"
#include "ui/shell/Unit_NetConfig.h"
#include "ui/shell/Unit_SelectDB.h"
#include "core/base/Common.h"
#include "core/base/Prompter.h"
#include "core/store/AppState.h"
#include "core/store/SysSettings.h"

#include <QApplication>
#include <chrono>
#include <thread>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QToolTip>
#include <cstdio>
#include <unistd.h>

using namespace Qt::StringLiterals;

bool IsSmallScreen(const QSize &screen)
{
    return screen.width() < 1024 || screen.height() < 768;
}

int RunProgram(SingleInstance &instance, const QString &appDir)
{
    // One copy per machine; the second one says so and leaves everything untouched.
    if (!instance.tryAcquire()) {
        ShowInfo(u"应用程序已经运行。 "_s, u"友情提示"_s);
        return 0;
    }

    QApplication::setApplicationDisplayName(QString());
    QApplication::setApplicationName(QString::fromUtf16(kAppTitle));

    // Hints in red.
    QPalette tip = QToolTip::palette();
    tip.setColor(QPalette::ToolTipText, Qt::red);
    QToolTip::setPalette(tip);

    InitProcessFormats();

    if (QScreen *s = QGuiApplication::primaryScreen(); s && IsSmallScreen(s->size()))
        ShowInfo(u"您的显示器分辨率较小,为了软件显示效果更佳，建议使用高于该分辨率的显示器"_s,
                 u"友情提示"_s);

    AppState &g = G();
    if (appDir.isEmpty()) {
        // Beside the executable in a build; per user (made on the first start) when installed.
        const RuntimeFolder::Result folder = RuntimeFolder::Prepare(QCoreApplication::applicationDirPath());
        if (folder.path.isEmpty()) {
            ShowError(folder.error, u"错误提示"_s);
            return 1;
        }
        g.AppPath = folder.path;
        // The embedded engine keeps its locks per user, unless told otherwise, before it loads.
        if (folder.installed && qEnvironmentVariableIsEmpty("FIREBIRD_LOCK"))
            qputenv("FIREBIRD_LOCK", QFile::encodeName(RuntimeFolder::EngineLockFolder(folder.path)));
    } else {
        g.AppPath = QDir::cleanPath(appDir);
    }
    if (!g.AppPath.endsWith(u'/'))
        g.AppPath += u'/';
    // A settings file far beyond any we write is damaged or not ours: starting on defaults
    // would connect elsewhere and could write over it, so the program says so and ends.
    if (IniFile(SysSettings::iniPath(g.AppPath)).tooLarge()) {
        ShowError(u"系统设置文件SysSet.ini超过1 MB，可能已经损坏，程序不能读取。请删除该文件（程序会重新建立）"
                  u"或换成正确的文件后再启动程序。"_s,
                  u"错误提示"_s);
        return 1;
    }
    g.DBType = SysSettings::readDBType(SysSettings::iniPath(g.AppPath));
    SysSettings::readDefaultPasswords(SysSettings::iniPath(g.AppPath), g);

    int rc = 0;
    {
        // The account set: cancelled or failed ends the program quietly.
        TfrmSelectDB select;
        if (!select.prepare())
            return 0;
        select.exec();
        const bool chosen = select.CanLogin();
        select.sets()->close();
        if (!chosen)
            return 0;
    }
    // A restore the program was killed in the middle of is taken back before the set opens.
    if (g.DBType == 326 && Backup::PutBackInterruptedRestore())
        ShowWarning(u"上次的账套恢复没有完成，已经放回恢复前的账套。"_s, u"友情提示"_s);
    Tdm dm;
    if (!dm.DataModuleCreate()) {
        if (g.DBType == 929) {
            TfrmNetConfig cfg;
            cfg.exec();
        } else if (g.DBType == 912) {
            TfrmYunConfig cfg;
            cfg.exec();
        }
        return 0;
    }
    {
        TfrmLogin login;
        login.exec();
        if (!login.CanLogin())
            return 0;
    }
    {
        TfrmMain main(&instance);
        main.showMaximized();
        main.ShowMPIForm(TfrmUI::frmUI);
        rc = QApplication::exec();
    }
    instance.release();
    return rc;
}

void EndProgramOnSignal(SingleInstance &instance, int signal, const std::function<void(int)> &exitFn)
{
    // Dialogs run nested event loops: each is closed before the window under it.
    for (int guard = 0; guard < 100; ++guard) {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            break;
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        modal->hide();
    }
    if (TfrmMain *main = TfrmMain::instance())
        main->closeWithoutAsking();
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            w->close();
    const int code = 128 + signal;
    if (!exitFn) {
        // The engine's detach has been seen to spin for minutes: once the work is rolled back
        // the program ends within a few seconds whatever the detach does.
        std::thread([code] {
            std::this_thread::sleep_for(std::chrono::seconds(5));
            std::fflush(nullptr);
            ::_exit(code);
        }).detach();
    }
    TerminationSignals::rollBackAndDisconnectAll();
    instance.release();
    if (exitFn) {
        exitFn(code);
        return;
    }
    std::fflush(nullptr);
    ::_exit(code);
}
