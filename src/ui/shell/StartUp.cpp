#include "ui/shell/StartUp.h"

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
#include <QDir>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QToolTip>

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
    g.AppPath = QDir::cleanPath(appDir.isEmpty() ? QCoreApplication::applicationDirPath() : appDir);
    if (!g.AppPath.endsWith(u'/'))
        g.AppPath += u'/';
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
