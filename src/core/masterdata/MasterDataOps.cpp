#include "core/masterdata/MasterDataOps.h"

#include "core/base/IniFile.h"
#include "core/sql/SqlText.h"
#include "core/sql/Transaction.h"
#include "core/store/AppState.h"
#include "core/store/SysSettings.h"
#include "core/store/UnitDm.h"

using namespace Qt::StringLiterals;

namespace MasterDataOps {

namespace {

// Whether any of the tables has a row whose column holds the value (trimmed).
bool AnyRow(const QStringList &tables, const QString &column, const QString &value)
{
    QSqlDatabase db = Tdm::instance()->fdCon();
    SqlParams p;
    p.set(u"v"_s, value.trimmed());
    for (const QString &t : tables)
        if (SelectValue(db, u"SELECT FIRST 1 "_s + column + u" FROM "_s + t + u" WHERE "_s + column + u"=:v"_s, p)
                .isValid())
            return true;
    return false;
}

// Gives a key value a new value in every table that names it, the master table last, in one
// transaction. False, with nothing written, when the master table has the new value already.
bool RenameKey(const QString &master, const QString &column, const QStringList &users, const QString &oldValue,
               const QString &newValue)
{
    QSqlDatabase db = Tdm::instance()->fdCon();
    SqlParams p;
    p.set(u"newValue"_s, newValue);
    p.set(u"oldValue"_s, oldValue);
    if (SelectValue(db, u"SELECT "_s + column + u" FROM "_s + master + u" WHERE "_s + column + u"=:newValue"_s, p)
            .isValid())
        return false;
    Transaction tx(db);
    for (const QString &t : users + QStringList{master})
        ExecSql(db, u"UPDATE "_s + t + u" SET "_s + column + u"=:newValue WHERE "_s + column + u"=:oldValue"_s, p);
    tx.commit();
    return true;
}

} // namespace

bool WarehouseInUse(const QString &name) { return AnyRow({u"BUSBILL"_s, u"STOCKINFO"_s}, u"CKNAME"_s, name); }

bool RenameWarehouse(const QString &oldName, const QString &newName)
{
    return RenameKey(u"ZLCKINFO"_s, u"CKNAME"_s, {u"BUSBILL"_s, u"STOCKINFO"_s}, oldName, newName);
}

bool CustomInUse(const QString &code) { return AnyRow({u"BUSBILL"_s}, u"CUSCODE"_s, code); }

bool ChangeCustomCode(const QString &oldCode, const QString &newCode)
{
    return RenameKey(u"ZLCUSTOM"_s, u"CUSCODE"_s, {u"BUSBILL"_s}, oldCode, newCode);
}

bool CheckGoodsUse(const QString &code) { return AnyRow({u"BUSBILL_2"_s, u"STOCKINFO"_s}, u"SPCODE"_s, code); }

bool ChangeProductCode(const QString &oldCode, const QString &newCode)
{
    return RenameKey(u"ZLSPINFO"_s, u"SPCODE"_s, {u"BUSBILL_2"_s, u"STOCKINFO"_s}, oldCode, newCode);
}

void RefreshStockCopies(const QString &code, const QString &name, const QString &kg, const QString &dw,
                        const QString &sn, const QString &pinpai, const QString &color)
{
    SqlParams p;
    p.set(u"SPCODE"_s, code.trimmed());
    p.set(u"SPNAME"_s, name.trimmed());
    p.set(u"SPKG"_s, kg.trimmed());
    p.set(u"SPDW"_s, dw.trimmed());
    p.set(u"SPSN"_s, sn.trimmed());
    p.set(u"SPPINPAI"_s, pinpai.trimmed());
    p.set(u"SPCOLOR"_s, color.trimmed());
    ExecSql(Tdm::instance()->fdCon(),
            u"UPDATE STOCKINFO SET SPNAME=:SPNAME, SPKG=:SPKG, SPDW=:SPDW, SPSN=:SPSN, SPPINPAI=:SPPINPAI,"
            u"SPCOLOR=:SPCOLOR WHERE SPCODE=:SPCODE"_s,
            p);
}

static void writeDefault(const QString &key, const QString &value)
{
    IniFile ini(SysSettings::iniPath(G().AppPath));
    ini.writeString(u"SysSet"_s, key, value);
}

void SetDefaultEmp(const QString &name)
{
    G().DefaultEmp = name.trimmed();
    writeDefault(u"DefaultEmp"_s, G().DefaultEmp);
}

void SetDefaultCK(const QString &name)
{
    G().DefaultCK = name.trimmed();
    writeDefault(u"DefaultCK"_s, G().DefaultCK);
}

} // namespace MasterDataOps
