#pragma once

#include "core/sql/GridColumns.h"
#include "core/sql/Dataset.h"
#include "core/store/LiveEvents.h"
#include "core/store/ProductSearch.h"
#include "core/security/Rights.h"

#include <QObject>
#include <QSqlDatabase>
#include <stdexcept>

// Raised by the connection routines; the message is what the user is shown.
class ConnectError : public std::runtime_error
{
public:
    explicit ConnectError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The data module: the connection to the account set, the shared data sets and the services
// every window uses. One instance per process (Tdm::instance()), created after the account
// set is chosen.
class Tdm : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *kConnectionName = "fdCon";

    explicit Tdm(QObject *parent = nullptr);
    ~Tdm() override;
    static Tdm *instance();

    // Connects for G().DBType and loads the process state. On failure shows the error and
    // returns false; the caller then shows the server settings (modes 929 and 912) and ends.
    bool DataModuleCreate();
    void DataModuleDestroy();
    // Connects again for G().DBType after DataModuleDestroy (a restore replaced the file);
    // throws ConnectError and shows nothing.
    void Reconnect();

    void ConnToLocalFireBird();    // throw ConnectError
    void ConnToNetFireBird();
    void ConnToYunFireBird();
    void InitVar();

    QSqlDatabase fdCon() const;
    // Database port of the remote server reached with an access key (tests run their own
    // server on another port).
    int yunServerPort = 9291;
    bool connected() const;

    // Services
    QString GetBillCode(const QString &ATableName, const QString &AFieldName, const QString &ABillCodeHeader);
    QString GetAutoCode(const QString &ATableName, const QString &AFieldName, const QString &ABillCodeHeader);
    bool CheckStock(const QString &sSpCode, const QString &ckName, Money spQty);
    bool IfShowStockWarning();
    QString GetDefaultEmp();
    QString GetDefaultCK();
    QString GetDepotName(int DepotID);
    QString GetZlClassCodeAndName(const QString &strTableName, int iID);
    bool HaveValue(const QString &ATableName, const QString &AFieldName, const QString &AFieldValue);
    QString GetFieldInfo(GridColumns *dbGrid, const QString &FilterStr);
    // The in-memory filter of the user-field captions of a table (and a bill kind's flag).
    static QString FieldInfoFilter(const QString &table, const QString &flag = {});
    // Menu rights: enables or disables the named actions below the menu bar.
    // Reads the logged-in operator's rights (at login); on failure the rights fail closed and
    // the error is shown.
    bool LoadRights();
    const Rights &rights() const { return m_rights; }
    void MenuPop(QObject *menuBar);
    // Disables the controls (widgets or actions) of a window that the operator may not use.
    void ModuleIfTrue(const QString &AParentName, QObject *Frm);
    void DBGridEhSum(GridColumns *gdGrid, const QString &AstrFieldNameList, GridColumns::FooterKind FvtType);
    void CalcFields(Dataset &DataSet);
    void fdViewStockCalcFields(Dataset &DataSet);
    void WriteLog(const QString &LogText);

    // Shared data sets (named as the windows and print templates know them)
    Dataset *fdBase, *fdCommon, *fdCommon2, *fdCommon3, *fdSQLScript, *fdUserRight;
    Dataset *FDMemRight, *fdMemRight_2, *fdMemField, *fdLog, *fdReports, *fdReportSQL, *fdShowWarning;
    Dataset *fmBarCode, *fmPrintBarCode;
    Dataset *fdZlType, *fdZlEmployee, *fdSelectEmp, *fdSpInfo, *fdSelectSP, *fdZlCustom, *fdSelectCustom;
    Dataset *fdZlCkInfo, *fdUser, *fdCKJH, *fdSXCH1, *fdSelectBill, *fdQueryPrice, *fdViewStock;
    Dataset *fdInOutSum, *fdInOutDetail, *fdInOutDetailByUnit, *fdCKJHDetail, *fdSXCHDetail;
    Dataset *fdCKCount, *fdXSCount, *fdCountNoGet, *fdCountNotPay, *fdSPLR, *fdBillLR;
    Dataset *fdDaySale, *fdMonthSale, *fdYearSale, *fdDaySaleBill, *fdMonthSaleBill, *fdYearSaleBill;
    Dataset *fdKHSum, *fdEmpSum;

    // Live refresh: the events of this connection, one signal per changed family of tables.
    LiveHub *liveHub() const { return m_live; }
    // Starts or stops listening as the LiveRefresh setting says (the settings window calls it).
    void applyLiveRefreshSetting();

    // The in-memory product search of this connection (emptied when the connection changes).
    ProductSearch &productSearch() { return m_productSearch; }

    QList<Dataset *> dataSets() const;
    Dataset *dataSet(const QString &name) const;

private:
    Dataset *make(const char *name, const QString &sql = {}, const QString &table = {},
                  const QStringList &keys = {});
    void applyFetchMode();
    void openDatabase(const QString &database, const QString &host, int port, const QString &user,
                      const QString &password);

    QString m_connection;
    QList<Dataset *> m_sets;
    ProductSearch m_productSearch;
    Rights m_rights;
    LiveHub *m_live;
    bool m_liveRefused = false;   // said once per connection: the set cannot get its triggers
};
