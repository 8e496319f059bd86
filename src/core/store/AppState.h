#pragma once

#include "core/store/SysSettings.h"
#include <QString>

// The program's process-wide state: where it runs, which account set it is connected to,
// who is logged in, the company details, and one member per key of SysSet.ini (named after
// the key). The data module fills it at start-up; windows read it and write back the keys
// they change.
struct AppState
{
    // Start-up and connection
    QString AppPath;          // executable folder with a trailing separator
    int DBType = 326;         // 326 local file, 929 server on the network, 912 remote with a key
    QString DBName;
    QString ServerDir;
    QString CloudKey;

    // Logged-in operator
    QString UserCode;
    QString UserName;
    QString UserPassword;

    // Company details (first ZLCOMPANY row)
    QString CompanyName, CompanyAddr, CompanyPhone, CompanyFax, CompanyMan, CompanyEmail,
        CompanyURL, CompanyNote, CompanyYB;

    // [FloatSet]
    QString PriceSet = QStringLiteral("0.00");
    QString CountSet = QStringLiteral("0.00");
    QString MoneySet = QStringLiteral("0.00");

    // [SysSet]
    int SavedPopPrint = 0;
    int SaveAndSh = 0;
    QString DefaultEmp;
    QString DefaultCK;
    int FontSize = 8;
    int iPage = 0;
    int ManType = 0;
    QString AutoDir;
    int HelpTip = 0;
    int AutoSpCode = 1;
    int LiveRefresh = 1;   // windows follow other workstations' changes (database events)
    int AutoEmpCode = 1;
    int AutoCusCode = 1;
    QString LastLoginUser = QStringLiteral("admin");
    int iOutPriceInCos = 0;
    int iDefaultUI = 1;
    int iInPriceInCos = 0;
    int iStockTip = 0;
    int iShowZero = 0;
    int iShowWarning = 0;
    int SpState = 0;
    int SameSpName = 0;
    int SameSpKg = 0;
    QString IME;
    QString Printer = QStringLiteral("请选择打印机");
    int printfClosefrm = 0;
    int reportsstate = 0;

    // [Servercfg]
    QString ServerIP = QStringLiteral("127.0.0.1");
    QString ServerPort = QStringLiteral("9291");
    QString LoginNetName = QStringLiteral("SYSDBA");
    QString PWD;              // decoded password, not the stored Base64 text
    QString UKEY;

    // Whoever distributes the program fills these in ([SysSet], never written by the program):
    // the two support contacts of the status bar with their chat links, and the web addresses
    // behind "操作说明" and "访问官方网站". Empty means nothing is shown or opened.
    QString Support1, Support2, Support1Url, Support2Url, HelpUrl, WebUrl;

    // Built-in default passwords, kept as settings so that a distributor can change them
    // without a rebuild ([Servercfg] DefaultPWD and [SysSet] DefaultDBPwd; never written).
    // Known from the first moment: start-up reads the overrides before any window asks.
    QString DefaultServerPassword = QString::fromUtf16(SysSettings::kDefaultServerPassword);
    QString DefaultAccountSetPassword = QString::fromUtf16(SysSettings::kDefaultAccountSetPassword);

    bool isAdmin() const;
};

// The one instance of the process.
AppState &G();
