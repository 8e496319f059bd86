/*
 * Holds the program's main database connection together with the named data sets, the operator's
 * rights and the small lookups the windows share. DataModuleCreate leads to Reconnect, which opens
 * the account set by connection mode, loads settings and company data, and then starts the product
 * search copy and live refresh. The data sets are made once and bound to a connection name, so
 * they survive a change of database. Many helpers borrow the same fdBase, so a result left in it
 * lasts only until the next such call. Connection failures surface as ConnectError, whichever mode
 * was used.
 */
#include "core/store/UnitDm.h"

#include "core/sql/Connection.h"
#include "core/system/TerminationSignals.h"

#include "core/store/AppState.h"
#include "core/store/SysSettings.h"
#include "core/base/Common.h"
#include "core/base/Prompter.h"
#include "core/base/IniFile.h"
#include "core/sql/SqlError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlError>

using namespace Qt::StringLiterals;

namespace {
Tdm *g_dm = nullptr;
} // namespace

// Null before the constructor has run and again after the destructor.
Tdm *Tdm::instance() { return g_dm; }

Tdm::Tdm(QObject *parent)
    : QObject(parent), m_connection(QString::fromLatin1(kConnectionName)), m_productSearch(m_connection),
      m_live(new LiveHub(this))
{
    // Said once; the windows work on without live refresh (their next query says the rest).
    connect(m_live, &LiveHub::lost, this, [] {
        ShowWarning(u"与数据库服务器的连接已断开，其他工作站的修改不再即时显示。"_s, u"系统警告"_s);
    });
    setObjectName(u"dm"_s);
    g_dm = this;

    fdBase = make("fdBase");
    fdCommon = make("fdCommon");
    fdCommon2 = make("fdCommon2");
    fdCommon3 = make("fdCommon3");
    fdSQLScript = make("fdSQLScript");
    fdUserRight = make("fdUserRight");
    FDMemRight = make("FDMemRight");
    fdMemRight_2 = make("fdMemRight_2");
    fdMemField = make("fdMemField");
    // The condition 1=2 is never true, so opening this set fetches the columns without any rows;
    // WriteLog needs no more than that to append one.
    fdLog = make("fdLog", u"SELECT * FROM TABLE_EX2 where 1=2"_s, u"TABLE_EX2"_s, {u"FIELD01"_s});
    fdReports = make("fdReports", u"select * from Reports"_s, u"REPORTS"_s, {u"REPORTNAME"_s});
    fdReportSQL = make("fdReportSQL");
    fdShowWarning = make("fdShowWarning",
                         u"SELECT b.SpCode, b.SpName, b.SpKg,b.SpDW, b.SpColor, b.SpPinPai, b.SpSn, a.SpLow, "
                         u"a.SpHi, b.ckname, b.SpQty FROM ZlSpInfo a, StockInfo b"_s);
    fmBarCode = make("fmBarCode");
    fmPrintBarCode = make("fmPrintBarCode");
    // These two sets get no statement, so their columns have to be declared by hand. Both get the
    // same list.
    for (Dataset *m : {fmBarCode, fmPrintBarCode}) {
        for (const char *f : {"SpCode", "SpName", "Spkg", "SpPinPai", "SpColor", "SpDW", "SpSn"})
            m->addField(QLatin1StringView(f), FieldType::String);
        m->addField(u"SpOutPrice"_s, FieldType::Money);
        m->addField(u"SpNote"_s, FieldType::String);
        m->addField(u"SpPrintQty"_s, FieldType::Integer);
    }

    // Made without a statement, so its columns are declared here; the table and key tell where
    // edits are written.
    fdZlType = make("fdZlType", {}, u"ZLTYPE"_s, {u"ID"_s});
    fdZlType->addField(u"ID"_s, FieldType::Integer);
    fdZlType->addField(u"TYPENAME"_s, FieldType::String);
    fdZlType->addField(u"TYPE"_s, FieldType::Integer);
    fdZlEmployee = make("fdZlEmployee", u"SELECT * FROM ZLEMPLOYEE"_s, u"ZLEMPLOYEE"_s, {u"EMPCODE"_s});
    fdSelectEmp = make("fdSelectEmp", u"SELECT * FROM ZLEMPLOYEE"_s, u"ZLEMPLOYEE"_s, {u"EMPCODE"_s});
    fdSpInfo = make("fdSpInfo", u"SELECT first 50 * FROM ZLSPINFO"_s, u"ZLSPINFO"_s, {u"SPCODE"_s});
    fdSelectSP = make("fdSelectSP", u"SELECT * FROM ZLSPINFO"_s, u"ZLSPINFO"_s, {u"SPCODE"_s});
    fdZlCustom = make("fdZlCustom", u"SELECT * FROM ZLCUSTOM"_s, u"ZLCUSTOM"_s, {u"CUSCODE"_s});
    fdSelectCustom = make("fdSelectCustom", u"SELECT * FROM ZLCUSTOM"_s, u"ZLCUSTOM"_s, {u"CUSCODE"_s});
    fdZlCkInfo = make("fdZlCkInfo", u"SELECT * FROM ZLCKINFO"_s, u"ZLCKINFO"_s, {u"CKNAME"_s});
    fdUser = make("fdUser", u"SELECT * FROM ZLUSERINFO"_s, u"ZLUSERINFO"_s, {u"USERNAME"_s, u"USERCODE"_s});
    fdCKJH = make("fdCKJH", u"SELECT * FROM BUSBILL WHERE BILLTYPE='RK'"_s, u"BUSBILL"_s, {u"BILLCODE"_s});
    fdSXCH1 = make("fdSXCH1", u"SELECT first 20 * FROM BUSBILL WHERE BILLTYPE='CK'"_s, u"BUSBILL"_s,
                   {u"BILLCODE"_s});
    // Both bill lists show the amount still open, which is not a database column; CalcFields works
    // it out for either of them.
    for (Dataset *d : {fdCKJH, fdSXCH1}) {
        d->addCalcField(u"NOGET"_s, FieldType::Money);
        d->setOnCalcFields([this](Dataset &ds) { CalcFields(ds); });
    }
    fdSelectBill = make("fdSelectBill");
    fdQueryPrice = make("fdQueryPrice");
    fdQueryPrice->addField(u"BILLCODE"_s, FieldType::String);
    fdQueryPrice->addField(u"DDATE"_s, FieldType::Date);
    fdQueryPrice->addField(u"BILLMAN"_s, FieldType::String);
    fdQueryPrice->addField(u"SpPrice"_s, FieldType::Money);
    // The key has two columns because the same product can be in stock in several warehouses.
    fdViewStock = make("fdViewStock", {}, u"STOCKINFO"_s, {u"CKNAME"_s, u"SPCODE"_s});
    fdViewStock->addCalcField(u"SPMONEY"_s, FieldType::Money);
    fdViewStock->setOnCalcFields([this](Dataset &ds) { fdViewStockCalcFields(ds); });
    fdInOutSum = make("fdInOutSum");
    fdInOutDetail = make("fdInOutDetail");
    fdInOutDetailByUnit = make("fdInOutDetailByUnit");
    fdCKJHDetail = make("fdCKJHDetail", u"select a.*, b.*, c.ClassID from busbill a, busbill_2 b, ZLSPINFO C "_s);
    fdSXCHDetail = make("fdSXCHDetail", u"select a.*, b.*, c.ClassID from busbill a, busbill_2 b, ZLSPINFO C "_s);
    fdCKCount = make("fdCKCount");
    fdXSCount = make("fdXSCount");
    fdCountNoGet = make("fdCountNoGet");
    fdCountNotPay = make("fdCountNotPay");
    fdSPLR = make("fdSPLR");
    fdBillLR = make("fdBillLR");
    fdDaySale = make("fdDaySale");
    fdMonthSale = make("fdMonthSale");
    fdYearSale = make("fdYearSale");
    fdDaySaleBill = make("fdDaySaleBill");
    fdMonthSaleBill = make("fdMonthSaleBill");
    fdYearSaleBill = make("fdYearSaleBill");
    fdKHSum = make("fdKHSum");
    fdEmpSum = make("fdEmpSum");
}

// Runs the shutdown itself, so a module destroyed without a prior DataModuleDestroy still releases
// its connection. The global pointer is cleared only if it still refers to this object, since a
// module constructed later would have replaced it.
Tdm::~Tdm()
{
    DataModuleDestroy();
    for (Dataset *d : std::as_const(m_sets))
        d->close();
    if (g_dm == this)
        g_dm = nullptr;
}

// Data sets have to be made through here: the list m_sets is what closing, the fetch mode and the
// lookup by name go through. Without a table name no update target is set.
Dataset *Tdm::make(const char *name, const QString &sql, const QString &table, const QStringList &keys)
{
    auto *d = new Dataset(this, QString::fromLatin1(name));
    d->setConnectionName(m_connection);
    d->setSql(sql);
    if (!table.isEmpty())
        d->setUpdateTable(table, keys);
    m_sets.append(d);
    return d;
}

QList<Dataset *> Tdm::dataSets() const { return m_sets; }

// Case is ignored, and an unknown name gives null, which the caller has to check.
Dataset *Tdm::dataSet(const QString &name) const
{
    for (Dataset *d : m_sets)
        if (d->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return d;
    return nullptr;
}

// The false keeps Qt from opening the connection as a side effect of looking it up. The result is
// a handle to the shared connection, so it should not be kept: Qt expects no copies to be left
// when a connection is removed.
QSqlDatabase Tdm::fdCon() const { return QSqlDatabase::database(m_connection, false); }

bool Tdm::connected() const
{
    const QSqlDatabase db = fdCon();
    return db.isValid() && db.isOpen();
}

// Only iPage 1 lets the sets fetch in portions; any other value reads results whole. The three
// helper sets are then put back to whole results whatever the setting. Needs iPage to be loaded,
// so it runs after InitVar.
void Tdm::applyFetchMode()
{
    const bool all = G().iPage != 1;
    for (Dataset *d : std::as_const(m_sets))
        d->setFetchAll(all);
    for (Dataset *d : {fdBase, fdCommon, fdCommon2})
        d->setFetchAll(true);
}

// Only ConnectError becomes a message and a false result; any other exception passes on to the
// caller.
bool Tdm::DataModuleCreate()
{
    AppState &g = G();
    // Later paths are built by appending to AppPath ("data/", "SysSet.ini"), so it has to end with
    // a slash whether it was preset or is taken from the program's own directory.
    if (g.AppPath.isEmpty()) {
        g.AppPath = QDir::cleanPath(QCoreApplication::applicationDirPath()) + u'/';
    } else if (!g.AppPath.endsWith(u'/')) {
        g.AppPath += u'/';
    }
    try {
        Reconnect();
    } catch (const ConnectError &e) {
        ShowError(e.message(), u"错误提示"_s);
        return false;
    }
    return true;
}

// The order matters: InitVar queries the connection just opened and loads iPage and LiveRefresh,
// which applyFetchMode and applyLiveRefreshSetting then use. DBType must already be in the state,
// because the settings file is loaded only after connecting.
void Tdm::Reconnect()
{
    switch (G().DBType) {
    case 326: ConnToLocalFireBird(); break;
    case 929: ConnToNetFireBird(); break;
    case 912: ConnToYunFireBird(); break;
    default: break;
    }
    InitVar();
    applyFetchMode();
    m_productSearch.preload();
    // A refusal belonged to the previous database or user; the new connection may be allowed to
    // add the triggers, so it is tried again.
    m_liveRefused = false;
    applyLiveRefreshSetting();
}

// Brings live refresh in line with the setting and can be called repeatedly: it stops when
// switched off or disconnected, and does nothing when already running.
void Tdm::applyLiveRefreshSetting()
{
    if (G().LiveRefresh != 1 || !connected()) {
        m_live->stop();
        return;
    }
    // After a refusal the user has been warned once; further calls stay quiet until Reconnect
    // clears the flag.
    if (m_live->active() || m_liveRefused)
        return;
    try {
        QString why;
        // The triggers have to be in the database before listening starts, as they raise the
        // changes the hub waits for. A missing permission and an SQL error both end in a warning,
        // and the program goes on without live refresh.
        if (LiveEvents::UpgradeSchema(fdCon(), &why) == LiveEvents::Upgrade::NotAllowed) {
            m_liveRefused = true;
            ShowWarning(u"当前账套缺少实时刷新所需的数据库触发器，当前数据库用户无权添加，本次不能实时刷新"
                        u"（其他工作站的修改请按【刷新】查看）。请用数据库管理员的账号打开一次该账套。\n"_s + why,
                        u"系统警告"_s);
            return;
        }
    } catch (const SqlError &e) {
        m_liveRefused = true;
        ShowWarning(u"实时刷新不能启用：\n"_s + e.message(), u"系统警告"_s);
        return;
    }
    m_live->start(fdCon());
}

// Everything that uses the connection lets go before it is removed: the live hub, the product
// search and the open data sets. Qt warns about, and breaks, queries still in use when their
// connection is removed.
void Tdm::DataModuleDestroy()
{
    m_live->stop();
    m_productSearch.reset();
    for (Dataset *d : std::as_const(m_sets))
        d->close();
    Connection::Remove(m_connection);
}

// Gives up the old database in the same order as DataModuleDestroy and then opens the new one
// under the same connection name, so the data sets need no rebinding. If opening fails, the former
// connection's sets are already closed.
void Tdm::openDatabase(const QString &database, const QString &host, int port, const QString &user,
                       const QString &password)
{
    m_live->stop();
    m_productSearch.reset();
    for (Dataset *d : std::as_const(m_sets))
        d->close();
    Connection::Open(m_connection, {database, host, port, user, password});
}

void Tdm::ConnToLocalFireBird()
{
    const QString file = G().AppPath + u"data/"_s + G().DBName + u".FDB"_s;
    // Checked beforehand so that a missing file gets its own message rather than the engine's
    // error text.
    if (!QFile::exists(file))
        throw ConnectError(u"账套文件不存在，不能启动应用程序！"_s);
    ProgressScope progress(u"正在连接到账套文件..."_s);
    try {
        // A preset AppPath may be relative to the working directory, so the path is made absolute.
        // An empty host and port 0 mark a file opened without a server.
        openDatabase(QFileInfo(file).absoluteFilePath(), {}, 0, u"SYSDBA"_s, {});
    } catch (const SqlError &e) {
        throw ConnectError(u"连接到账套文件失败。"_s + e.message());
    }
}

// Reads the server settings straight from the file, because Reconnect calls this before InitVar
// loads them into the state. The defaults for address, port and user therefore repeat those in
// SysSettings::load and have to stay equal to them.
void Tdm::ConnToNetFireBird()
{
    ProgressScope progress(u"正在连接到账套..."_s);
    const IniFile ini(SysSettings::iniPath(G().AppPath));
    const QString sc = u"Servercfg"_s;
    const QString host = ini.readString(sc, u"ServerIP"_s, u"127.0.0.1"_s).trimmed();
    const QString port = ini.readString(sc, u"ServerPort"_s, u"9291"_s).trimmed();
    const QString user = ini.readString(sc, u"LoginNetName"_s, u"SYSDBA"_s).trimmed();
    // Without a PWD key the default password is used undecoded; it must have been put into the
    // state earlier, by SysSettings::readDefaultPasswords. A key that is present but empty does
    // not fall back.
    const QString password = ini.valueExists(sc, u"PWD"_s)
                                 ? SysSettings::decodePassword(ini.readString(sc, u"PWD"_s))
                                 : G().DefaultServerPassword;
    try {
        bool ok = false;
        const int p = port.toInt(&ok);
        // Thrown inside the try block on purpose of order: a port such as "92x1" is reported by
        // the handler below with the same lead-in as a failed connection.
        if (!ok)
            throw SqlError(u"端口“%1”无效。"_s.arg(port));
        openDatabase(G().ServerDir + G().DBName + u".FDB"_s, host, p, user, password.trimmed());
    } catch (const SqlError &e) {
        throw ConnectError(u"连接到远程服务器失败。"_s + e.message());
    }
}

// The key is Base64 of a text whose parts are separated by blanks. The fourth part is the host and
// the fifth the password; the first three are not used here. Repeated blanks do not shift the
// positions, but a blank within a part would.
void Tdm::ConnToYunFireBird()
{
    ProgressScope progress(u"正在连接到账套..."_s);
    const QString decoded = QString::fromUtf8(QByteArray::fromBase64(G().CloudKey.trimmed().toLatin1()));
    const QStringList items = decoded.split(u' ', Qt::SkipEmptyParts);
    try {
        if (items.size() < 5)
            throw SqlError(u"访问密钥无效。"_s);
        openDatabase(G().ServerDir + G().DBName + u".FDB"_s, items[3].trimmed(), yunServerPort, u"SYSDBA"_s,
                     items[4].trimmed());
    } catch (const SqlError &e) {
        throw ConnectError(u"连接到远程服务器失败。"_s + e.message());
    }
}

// Runs after each connect. A missing settings file is created before loading, and an existing one
// is left as it is.
void Tdm::InitVar()
{
    AppState &g = G();
    const QString ini = SysSettings::iniPath(g.AppPath);
    const bool exists = QFile::exists(ini);
    ProgressScope progress(u"正在载入软件环境信息..."_s);
    if (!exists)
        SysSettings::writeFirstStart(ini, g);
    SysSettings::load(ini, g);

    progress.setText(u"正在载入全局信息..."_s);
    fdBase->setSql(u"SELECT * FROM ZlCompany"_s);
    fdBase->open();
    if (!fdBase->isEmpty()) {
        auto col = [&](const char *name) { return fdBase->fieldByName(QLatin1StringView(name)).asString().trimmed(); };
        g.CompanyName = col("CompanyName");
        g.CompanyAddr = col("CompanyAddr");
        g.CompanyPhone = col("CompanyPhone");
        g.CompanyFax = col("CompanyFax");
        g.CompanyMan = col("CompanyMan");
        g.CompanyEmail = col("CompanyEmail");
        g.CompanyURL = col("CompanyURL");
        g.CompanyNote = col("CompanyNote");
        g.CompanyYB = col("CompanyYB");
    }
    progress.setText(u"正在载入自定义字段信息..."_s);
    fdBase->setSql(u"SELECT * FROM SYSFIELDINFO"_s);
    fdBase->open();
    // The field captions are copied into memory so that GetFieldInfo can filter them without a
    // query, and fdBase is free again for the other helpers.
    fdMemField->copyFrom(*fdBase);
    fdBase->close();
}

// Builds header, date and a five-digit running number from the highest code of today. The number
// is not reserved: until a bill with it is saved, another call returns the same one. Blank
// arguments give an empty code.
QString Tdm::GetBillCode(const QString &ATableName, const QString &AFieldName, const QString &ABillCodeHeader)
{
    if (ATableName.trimmed().isEmpty() || AFieldName.trimmed().isEmpty() || ABillCodeHeader.trimmed().isEmpty())
        return {};
    const QString prefix = ABillCodeHeader.trimmed() + QDate::currentDate().toString(u"yyyyMMdd"_s);
    // Table and column names cannot be bound as parameters, so they are joined into the text and
    // have to come from code. MAX compares text, which matches the numeric order because the
    // numbers are padded with zeros.
    fdBase->setSql(u"SELECT MAX("_s + AFieldName + u") AS MAXNO FROM "_s + ATableName + u" WHERE "_s + AFieldName
                   + u" STARTING WITH :prefix"_s);
    // STARTING WITH keeps to the code's index (a bound LIKE pattern reads the whole index).
    fdBase->setParam(u"prefix"_s, prefix);
    fdBase->open();
    const QString maxNo = fdBase->fieldByName(u"MAXNO"_s).asString().trimmed();
    fdBase->close();
    // MAX over no rows still returns one row, holding NULL, so an empty text means the first bill
    // of the day.
    if (maxNo.isEmpty())
        return prefix + u"-00001"_s;
    bool ok = false;
    // Position 12 follows the dash when the header has three characters: 3 for the header, 8 for
    // the date, 1 for the dash. "ABC20240131-00042" gives 42, and the next code ends in 00043.
    const int seq = maxNo.mid(12, 5).toInt(&ok);
    if (!ok)
        throw SqlError(u"单据编号“%1”的格式无法识别。"_s.arg(maxNo));
    return prefix + u'-' + QString::number(seq + 1).rightJustified(5, u'0');
}

// Works like GetBillCode but without a date, so the numbers run on across days. Any failure ends
// in a hint to type the code by hand and an empty result, never in an exception.
QString Tdm::GetAutoCode(const QString &ATableName, const QString &AFieldName, const QString &ABillCodeHeader)
{
    if (ATableName.trimmed().isEmpty() || AFieldName.trimmed().isEmpty() || ABillCodeHeader.trimmed().isEmpty())
        return {};
    try {
        const QString header = ABillCodeHeader.trimmed();
        fdBase->setSql(u"SELECT MAX("_s + AFieldName + u") AS MAXNO FROM "_s + ATableName + u" WHERE "_s
                       + AFieldName + u" STARTING WITH :prefix"_s);
        fdBase->setParam(u"prefix"_s, header);
        fdBase->open();
        const QString maxNo = fdBase->fieldByName(u"MAXNO"_s).asString().trimmed();
        fdBase->close();
        if (maxNo.isEmpty())
            return header + u"00001"_s;
        bool ok = false;
        // The digits start at position 1, which fits a header of one character: "A00041" gives 41
        // and the next code is "A00042".
        const int seq = maxNo.mid(1, 5).toInt(&ok);
        // The text of this error is not shown; throwing merely leads to the hint in the handler
        // below.
        if (!ok)
            throw SqlError(maxNo);
        return header + QString::number(seq + 1).rightJustified(5, u'0');
    } catch (const std::exception &) {
        ShowInfo(u"获取自动编码规则失效，请去掉自动编码选项并手工输入编码即可。"_s, u"友情提示"_s);
        return {};
    }
}

// True reports a shortage, not sufficient stock: the query finds a row only if the quantity is
// below spQty. With 5 wanted, a quantity of 3 or NULL (counted as 0) is found, while 5 is not.
bool Tdm::CheckStock(const QString &sSpCode, const QString &ckName, Money spQty)
{
    SqlParams p;
    p.set(u"sCode"_s, sSpCode.trimmed());
    p.set(u"sname"_s, ckName.trimmed());
    p.set(u"sQty"_s, QVariant::fromValue(spQty));
    return SelectValue(fdCon(),
                       u"SELECT FIRST 1 SpQty FROM StockInfo WHERE SpCode=:sCode AND CKNAME=:sname "
                       u"AND COALESCE(SpQty,0)<:sQty"_s,
                       p)
        .isValid();
}

// Lists enabled products below their lower or above their upper limit; a limit of 0 or NULL means
// none is set. With SpLow 10 a quantity of 4 is listed; with SpHi 0 a quantity of 500 is not.
bool Tdm::IfShowStockWarning()
{
    // From the second call on, the set's statement already carries this condition, so the new one
    // is put after the part before WHERE.
    fdShowWarning->setSql(
        SqlBeforeWhere(fdShowWarning->sql())
        + u" WHERE a.SpState=true and a.SpCode=b.SpCode and (((COALESCE(b.SpQty,0) < COALESCE(a.SpLow,0)) "
          u"and (COALESCE(a.Splow,0)<>0)) OR ((COALESCE(b.SpQty,0) > COALESCE(a.SpHi,0)) and "
          u"(COALESCE(a.SpHI,0) <> 0)))"_s);
    fdShowWarning->open();
    for (const char *f : {"SpQty", "SPLOW", "SPHI"})
        fdShowWarning->fieldByName(QLatin1StringView(f)).setDisplayFormat(G().CountSet);
    return !fdShowWarning->isEmpty();
}

// With ManType other than 0 the logged-in operator is the default. Otherwise the configured name
// is looked up, so that an employee since deleted or renamed gives an empty text instead of a
// stale name.
QString Tdm::GetDefaultEmp()
{
    if (G().ManType != 0)
        return G().UserName;
    SqlParams p;
    p.set(u"sName"_s, G().DefaultEmp.trimmed());
    return SelectValue(fdCon(), u"SELECT EmpName FROM ZlEmployee WHERE EmpName=:sName"_s, p).toString();
}

// Returns the configured warehouse only if it still exists, otherwise an empty text.
QString Tdm::GetDefaultCK()
{
    SqlParams p;
    p.set(u"sName"_s, G().DefaultCK.trimmed());
    return SelectValue(fdCon(), u"SELECT CKName FROM ZLCKINFO WHERE CKName=:sName"_s, p).toString();
}

QString Tdm::GetDepotName(int DepotID)
{
    SqlParams p;
    p.set(u"iID"_s, DepotID);
    return SelectValue(fdCon(), u"SELECT ClassName FROM ZlEmployeeClass WHERE id=:iID"_s, p).toString().trimmed();
}

// Gives number and name in one text, such as "7)Tools" for ID 7, or an empty text when the ID does
// not exist.
QString Tdm::GetZlClassCodeAndName(const QString &strTableName, int iID)
{
    // The table name comes from code, never from the user.
    const QVariant v = SelectValue(fdCon(), u"SELECT ClassName FROM "_s + strTableName + u" WHERE ID="_s
                                                + QString::number(iID));
    if (!v.isValid())
        return {};
    return QString::number(iID) + u')' + v.toString().trimmed();
}

// Compares the trimmed value exactly, so case matters under the column's default collation. The
// result stays open in fdBase, replacing what an earlier helper left there.
bool Tdm::HaveValue(const QString &ATableName, const QString &AFieldName, const QString &AFieldValue)
{
    fdBase->setSql(u"SELECT FIRST 1 "_s + AFieldName + u" FROM "_s + ATableName.trimmed() + u" WHERE "_s
                   + AFieldName.trimmed() + u" = :value"_s);
    fdBase->setParam(u"value"_s, AFieldValue.trimmed());
    fdBase->open();
    return !fdBase->isEmpty();
}

QString Tdm::FieldInfoFilter(const QString &table, const QString &flag)
{
    QString filter = u"FTABLENAME="_s + QuotedStr(table);   // literal: an in-memory filter, not SQL
    if (!flag.isEmpty())
        filter += u" and FLAG="_s + QuotedStr(flag);   // literal: an in-memory filter, not SQL
    return filter;
}

// Works in two ways. With a grid it sets the titles of the columns whose fields appear in the
// filtered captions, and returns an empty text. Without one it returns the first matching caption,
// untrimmed, or an empty text on no match or failure.
QString Tdm::GetFieldInfo(GridColumns *dbGrid, const QString &FilterStr)
{
    QString result;
    try {
        fdMemField->setFilter(FilterStr);
        fdMemField->setFiltered(true);
        if (dbGrid) {
            for (fdMemField->first(); !fdMemField->eof(); fdMemField->next()) {
                const QString field = fdMemField->fieldByName(u"FFIELDNAME"_s).asString().trimmed();
                for (int c = 0; c < dbGrid->columnCount(); ++c)
                    if (dbGrid->columnField(c).compare(field, Qt::CaseInsensitive) == 0) {
                        dbGrid->setColumnTitle(c, fdMemField->fieldByName(u"SHOWNAME"_s).asString().trimmed());
                        // Only the first column bound to the field gets the caption.
                        break;
                    }
            }
        } else if (!fdMemField->isEmpty()) {
            fdMemField->first();
            result = fdMemField->fieldByName(u"SHOWNAME"_s).asString();
        }
    } catch (const std::exception &) {
        result.clear();
    }
    try {
        // fdMemField is shared, so the filter is lifted even after a failure; otherwise later
        // users would see only part of the captions.
        fdMemField->setFiltered(false);
    } catch (const std::exception &) {
    }
    return result;
}

// Fills m_rights for the current operator. An administrator needs no rows; for anyone else each
// catalogue entry is combined with the operator's own copy.
bool Tdm::LoadRights()
{
    const QString code = G().UserCode.trimmed();
    if (G().isAdmin()) {
        m_rights.setAdmin(code);
        return true;
    }
    try {
        // Every row of the catalogue; one the operator has no copy of (added after he was
        // created) counts as denied.
        // One row per catalogue row: the operator's copy of the same key and name; two copies
        // that disagree deny.
        fdUserRight->setSql(u"SELECT f.MAINKEY, f.UPKEY, f.MODULEENNAME, COALESCE(MIN(u.CANPOP), 0) AS CANPOP, f.IFFORM "
                            u"FROM ZLFUNMODULE f LEFT JOIN ZLUSERMODULE u ON u.MAINKEY = f.MAINKEY "
                            u"AND UPPER(TRIM(u.MODULEENNAME)) = UPPER(TRIM(f.MODULEENNAME)) AND u.USERCODE = :sCode "
                            u"GROUP BY f.MAINKEY, f.UPKEY, f.MODULEENNAME, f.IFFORM ORDER BY f.MAINKEY"_s);
        fdUserRight->setParam(u"sCode"_s, code);
        // Set again here because applyFetchMode may have put this set to reading in portions,
        // while the copies and the rights need every row.
        fdUserRight->setFetchAll(true);
        fdUserRight->open();
        FDMemRight->copyFrom(*fdUserRight);
        fdMemRight_2->copyFrom(*fdUserRight);
        QList<Rights::Entry> rows;
        for (fdUserRight->first(); !fdUserRight->eof(); fdUserRight->next())
            rows << Rights::Entry{fdUserRight->fieldByName(u"MAINKEY"_s).asInteger(),
                                  fdUserRight->fieldByName(u"UPKEY"_s).asInteger(),
                                  fdUserRight->fieldByName(u"ModuleEnName"_s).asString().trimmed(),
                                  fdUserRight->fieldByName(u"CanPop"_s).asInteger() == 1,
                                  fdUserRight->fieldByName(u"IFFORM"_s).asInteger() == 1};
        fdUserRight->close();
        m_rights.setRows(code, std::move(rows));
        return true;
    } catch (const std::exception &e) {
        try {
            fdUserRight->close();
        } catch (...) {
        }
        // Rights that cannot be read deny rather than allow.
        m_rights.setFailed(code, QString::fromUtf8(e.what()));
        ShowError(u"读取操作员权限失败，受权限控制的功能已停用。\n"_s + m_rights.error(), u"错误提示"_s);
        return false;
    }
}

// Reads the rights on first use and again when the operator code has changed, then applies them to
// the menu.
void Tdm::MenuPop(QObject *menuBar)
{
    if (!m_rights.isLoadedFor(G().UserCode))
        LoadRights();
    m_rights.applyToMenu(menuBar);
}

void Tdm::ModuleIfTrue(const QString &AParentName, QObject *Frm)
{
    // Before the rights are read (during the login) nothing is restricted yet.
    if (!m_rights.isLoadedFor(G().UserCode))
        return;
    m_rights.applyToWindow(AParentName, Frm);
}

// Despite the parameter's name, the list holds column titles, compared without regard to case.
// Each column with a listed title gets the footer, and the footer row is shown even if none
// matches.
void Tdm::DBGridEhSum(GridColumns *gdGrid, const QString &AstrFieldNameList, GridColumns::FooterKind FvtType)
{
    if (!gdGrid)
        return;
    const QStringList pieces = AstrFieldNameList.split(u',', Qt::SkipEmptyParts);
    gdGrid->setFooterVisible(true);
    for (const QString &p : pieces)
        for (int c = 0; c < gdGrid->columnCount(); ++c)
            if (gdGrid->columnTitle(c).compare(p.trimmed(), Qt::CaseInsensitive) == 0)
                gdGrid->setFooterKind(c, FvtType);
}

// The open amount is the sum due less what was received: 100 due and 30 received give 70. Without
// a sum due the field stays unset.
void Tdm::CalcFields(Dataset &DataSet)
{
    const Field ys = DataSet.fieldByName(u"YSMONEY"_s);
    if (ys.isNull())
        return;
    DataSet.fieldByName(u"NOGET"_s).setValue(QVariant::fromValue(ys.asMoney() - DataSet.fieldByName(u"GETEDMONEY"_s).asMoney()));
}

// Looks the columns up with findField because the set's statement is assigned later and may lack
// them. Stock value is quantity times price, 3 at 2.50 giving 7.50, and stays unset if either is
// NULL.
void Tdm::fdViewStockCalcFields(Dataset &DataSet)
{
    const Field qty = DataSet.findField(u"SpQty"_s), price = DataSet.findField(u"SpPrice"_s);
    if (!qty.isValid() || !price.isValid() || qty.isNull() || price.isNull())
        return;
    DataSet.fieldByName(u"SpMoney"_s).setValue(QVariant::fromValue(qty.asMoney() * price.asMoney()));
}

// Adds one row with operator, time and text. A failure is swallowed, so that the action being
// logged goes on without its entry.
void Tdm::WriteLog(const QString &LogText)
{
    try {
        fdLog->open();
        fdLog->append();
        fdLog->fieldByName(u"FIELD02"_s).setValue(G().UserName);
        fdLog->fieldByName(u"FIELD03"_s).setValue(NowText());
        fdLog->fieldByName(u"FIELD04"_s).setValue(LogText.trimmed());
        fdLog->post();
        fdLog->close();
    } catch (const std::exception &) {
        try {
            // Drops the half-filled row before closing; this may fail too when the connection is
            // lost, hence the inner try.
            fdLog->cancel();
            fdLog->close();
        } catch (...) {
        }
    }
}
