/*
 * Answers whether a warehouse, customer or product is still referred to, changes names and codes
 * that other tables repeat, and stores two default values. The database functions use the shared
 * connection of Tdm and bind their values as parameters. A rename first looks for the new key in
 * the master table and gives up with false if it is there; otherwise it updates the dependent
 * tables and the master row in one transaction. The defaults go to the global state and then to
 * the settings file.
 */
#include "MasterDataOps.h"

#include "platform/ini/IniFile.h"
#include "platform/sql/SqlText.h"
#include "platform/sql/Transaction.h"
#include "store/AppState.h"
#include "store/SysSettings.h"
#include "store/UnitDm.h"

using namespace Qt::StringLiterals;

namespace MasterDataOps {

// A hit in either bills or stock is enough; the second query runs only when the first finds
// nothing. FIRST 1 stops at the first match, since only existence matters.
bool WarehouseInUse(const QString &name)
{
    QSqlDatabase db = Tdm::instance()->fdCon();
    SqlParams p;
    p.set(u"n"_s, name.trimmed());
    return SelectValue(db, u"SELECT FIRST 1 CkName FROM BusBill WHERE CkName=:n"_s, p).isValid()
           || SelectValue(db, u"SELECT FIRST 1 CkName FROM STOCKINFO WHERE CkName=:n"_s, p).isValid();
}

// Renaming a warehouse to its own name also returns false, because the check finds the existing
// row.
bool RenameWarehouse(const QString &oldName, const QString &newName)
{
    QSqlDatabase db = Tdm::instance()->fdCon();
    SqlParams p;
    p.set(u"newName"_s, newName);
    p.set(u"oldName"_s, oldName);
    if (SelectValue(db, u"Select CKNAME FROM ZlCkInfo WHERE CKNAME=:newName"_s, p).isValid())
        return false;
    // Bills and stock refer to the warehouse by its name, so the three updates belong together;
    // otherwise rows could name a warehouse that ZLCKINFO no longer holds.
    Transaction tx(db);
    ExecSql(db, u"UPDATE BUSBILL SET CKNAME=:newName WHERE CKNAME=:oldName"_s, p);
    ExecSql(db, u"UPDATE STOCKINFO SET CKNAME=:newName WHERE CKNAME=:oldName"_s, p);
    ExecSql(db, u"UPDATE ZLCKINFO SET CKNAME=:newName WHERE CKNAME=:oldName"_s, p);
    tx.commit();
    return true;
}

bool CustomInUse(const QString &code)
{
    SqlParams p;
    p.set(u"c"_s, code.trimmed());
    return SelectValue(Tdm::instance()->fdCon(), u"SELECT FIRST 1 CUSCODE FROM BUSBILL WHERE CUSCODE=:c"_s, p).isValid();
}

bool ChangeCustomCode(const QString &oldCode, const QString &newCode)
{
    QSqlDatabase db = Tdm::instance()->fdCon();
    SqlParams p;
    p.set(u"newCode"_s, newCode);
    p.set(u"oldCode"_s, oldCode);
    if (SelectValue(db, u"Select CusCode FROM ZlCustom WHERE CusCode=:newCode"_s, p).isValid())
        return false;
    Transaction tx(db);
    ExecSql(db, u"UPDATE BUSBILL SET CUSCODE=:newCode WHERE CUSCODE=:oldCode"_s, p);
    ExecSql(db, u"UPDATE ZlCustom SET CusCode=:newCode WHERE CusCode=:oldCode"_s, p);
    tx.commit();
    return true;
}

bool CheckGoodsUse(const QString &code)
{
    QSqlDatabase db = Tdm::instance()->fdCon();
    SqlParams p;
    p.set(u"c"_s, code.trimmed());
    return SelectValue(db, u"SELECT FIRST 1 SpCode FROM BusBill_2 WHERE SpCode=:c"_s, p).isValid()
           || SelectValue(db, u"SELECT FIRST 1 SpCode FROM StockInfo WHERE SpCode=:c"_s, p).isValid();
}

bool ChangeProductCode(const QString &oldCode, const QString &newCode)
{
    QSqlDatabase db = Tdm::instance()->fdCon();
    SqlParams p;
    p.set(u"newCode"_s, newCode);
    p.set(u"oldCode"_s, oldCode);
    if (SelectValue(db, u"Select SpCode FROM ZlSpInfo WHERE SpCode=:newCode"_s, p).isValid())
        return false;
    Transaction tx(db);
    ExecSql(db, u"UPDATE BUSBILL_2 SET SpCODE=:newCode WHERE SpCODE=:oldCode"_s, p);
    ExecSql(db, u"UPDATE STOCKINFO SET SpCODE=:newCode WHERE SpCODE=:oldCode"_s, p);
    ExecSql(db, u"UPDATE ZLSPINFO SET SpCode=:newCode WHERE SpCode=:oldCode"_s, p);
    tx.commit();
    return true;
}

// STOCKINFO repeats the product's details on its own rows, and this overwrites them on the rows
// with that code. An empty argument is written as well, not skipped, so callers pass the full set
// of values.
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
    // The trimmed value is stored first and written from there, so memory and file get the same
    // text.
    G().DefaultEmp = name.trimmed();
    writeDefault(u"DefaultEmp"_s, G().DefaultEmp);
}

void SetDefaultCK(const QString &name)
{
    G().DefaultCK = name.trimmed();
    writeDefault(u"DefaultCK"_s, G().DefaultCK);
}

} // namespace MasterDataOps
