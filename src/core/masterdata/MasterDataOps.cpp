/*
 * Changes master records together with the copies of their keys and descriptors in bills and
 * stock. The in-use tests and the key changes pass their table and column names to two shared
 * helpers, AnyRow and RenameKey, which differ in that the first only reads. Bulk commands gather
 * one parameter set per row and run them as a batch. The default handler and warehouse are kept
 * both in the process state and in the ini file, and are set in both together.
 */
#include "core/masterdata/MasterDataOps.h"

#include "core/base/IniFile.h"
#include "core/base/Common.h"
#include "core/masterdata/MasterRecords.h"
#include "core/sql/Dataset.h"
#include "core/sql/SqlError.h"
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
    // Stops at the first table with a match; FIRST 1 keeps the test from reading further rows. The
    // same column name must exist in each table passed.
    for (const QString &t : tables)
        if (SelectValue(db, u"SELECT FIRST 1 "_s + column + u" FROM "_s + t + u" WHERE "_s + column + u"=:v"_s, p)
                .isValid())
            return true;
    return false;
}

// Gives a key value a new value in the master table and every table that names it, in one
// transaction. The master row is changed first: that takes it from workstations that save a
// bill naming it (they lock it), and its row count tells that it still exists. False, with
// nothing written, when the master table has the new value already.
bool RenameKey(const QString &master, const QString &column, const QStringList &users, const QString &oldValue,
               const QString &newValue)
{
    // The new key is tested before the transaction starts, so a refused text touches no row.
    if (const QString problem = KeyTextProblem(newValue); !problem.isEmpty())
        throw SqlError(problem);
    QSqlDatabase db = Tdm::instance()->fdCon();
    SqlParams p;
    p.set(u"newValue"_s, newValue);
    p.set(u"oldValue"_s, oldValue);
    Transaction tx(db);
    // This also catches a rename to the same key: with old and new both "A01", the existing row is
    // found and the result is false.
    if (SelectValue(db, u"SELECT "_s + column + u" FROM "_s + master + u" WHERE "_s + column + u"=:newValue"_s, p)
            .isValid())
        return false;
    int changed = 0;
    try {
        // The test above cannot see a key that another connection has yet to commit, so the unique
        // key on the master column has the final say.
        changed = ExecSql(db, u"UPDATE "_s + master + u" SET "_s + column + u"=:newValue WHERE "_s + column + u"=:oldValue"_s, p);
    } catch (const SqlError &e) {
        // Both sides are compared in lower case, so the match does not depend on how the engine
        // capitalises its message. Other errors go on to the caller.
        if (e.message().toLower().contains(u"violation of primary or unique key"_s))
            return false;   // another workstation took the new value a moment ago
        throw;
    }
    // No row carried the old key. Going on would rename it in bills and stock with no master
    // record behind it.
    if (changed == 0)
        throw SqlError(u"要修改的记录已不存在，可能已被其他用户修改或删除。"_s);
    // The dependent tables share the column name with the master table and take the same two
    // parameters. An error in any of them leaves before the commit, so the master change does not
    // stand alone.
    for (const QString &t : users)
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

void RefreshStockCopies(const QString &code)
{
    // From the product row as it now stands, inside the caller's transaction when there is one.
    SqlParams p;
    // Bound trimmed, because the WHERE clause compares it with the stored code.
    p.set(u"SPCODE"_s, code.trimmed());
    // Each descriptor is fetched by its own subquery on the product code. The EXISTS test is what
    // protects stock rows whose product record is gone: without it the subqueries would find
    // nothing and overwrite their descriptors with NULL.
    ExecSql(Tdm::instance()->fdCon(),
            u"UPDATE STOCKINFO s SET "
            u"SPNAME = (SELECT p.SPNAME FROM ZLSPINFO p WHERE p.SPCODE = s.SPCODE), "
            u"SPKG = (SELECT p.SPKG FROM ZLSPINFO p WHERE p.SPCODE = s.SPCODE), "
            u"SPDW = (SELECT p.SPDW FROM ZLSPINFO p WHERE p.SPCODE = s.SPCODE), "
            u"SPSN = (SELECT p.SPSN FROM ZLSPINFO p WHERE p.SPCODE = s.SPCODE), "
            u"SPPINPAI = (SELECT p.SPPINPAI FROM ZLSPINFO p WHERE p.SPCODE = s.SPCODE), "
            u"SPCOLOR = (SELECT p.SPCOLOR FROM ZLSPINFO p WHERE p.SPCODE = s.SPCODE) "
            u"WHERE s.SPCODE = :SPCODE AND EXISTS (SELECT 1 FROM ZLSPINFO p WHERE p.SPCODE = s.SPCODE)"_s,
            p);
}

static void writeDefault(const QString &key, const QString &value)
{
    IniFile ini(SysSettings::iniPath(G().AppPath));
    ini.writeString(u"SysSet"_s, key, value);
}

void SetDefaultEmp(const QString &name)
{
    // The state takes the trimmed name first and the file is written from the state, so both hold
    // the same text.
    G().DefaultEmp = name.trimmed();
    writeDefault(u"DefaultEmp"_s, G().DefaultEmp);
}

void SetDefaultCK(const QString &name)
{
    G().DefaultCK = name.trimmed();
    writeDefault(u"DefaultCK"_s, G().DefaultCK);
}

void OpenTypeList(Dataset &query, int kind)
{
    // Closed first, so that one dataset can be moved from one kind to another.
    query.close();
    query.setSql(u"SELECT * FROM ZLTYPE WHERE TYPE = :kind"_s);
    query.setParam(u"kind"_s, kind);
    query.open();
}

void WriteIMCodes(const MasterTable &table, const QList<std::pair<QString, QString>> &codeAndIMCode)
{
    QList<SqlParams> sets;
    // Pairs arrive as key then code, while the statement binds the code as p1 and the key as p2.
    // Swapping them would look up rows by their pinyin code.
    for (const auto &[code, imCode] : codeAndIMCode) {
        SqlParams p;
        p.set(u"p1"_s, imCode);
        p.set(u"p2"_s, code);
        sets << p;
    }
    ExecBatch(Tdm::instance()->fdCon(),
              u"UPDATE "_s + table.table + u" SET IMCODE=:p1 WHERE "_s + table.key + u"=:p2"_s, sets);
}

void SetProductsColumn(ProductColumn column, const QStringList &codes, const QVariant &value)
{
    QString name;
    // The column name cannot be bound, so it is picked from these fixed names and no caller text
    // enters the SQL.
    switch (column) {
    case ProductColumn::State: name = u"SPSTATE"_s; break;
    case ProductColumn::High: name = u"SPHI"_s; break;
    case ProductColumn::Low: name = u"SPLOW"_s; break;
    case ProductColumn::Class: name = u"CLASSID"_s; break;
    }
    QList<SqlParams> sets;
    for (const QString &code : codes) {
        SqlParams p;
        p.set(u"value"_s, value);
        p.set(u"code"_s, code);
        sets << p;
    }
    ExecBatch(Tdm::instance()->fdCon(), u"UPDATE ZLSPINFO SET "_s + name + u"=:value WHERE SPCODE=:code"_s, sets);
}

void SaveFieldCaption(const QString &table, const QString &field, const QString &caption, const QString &flag)
{
    QSqlDatabase db = Tdm::instance()->fdCon();
    SqlParams p;
    p.set(u"sTName"_s, table);
    p.set(u"sFName"_s, field);
    p.set(u"sShow"_s, caption);
    p.set(u"sFlag"_s, flag.trimmed());
    // Without a flag every row of the column takes the caption, as the list windows always had it.
    const QString byFlag = flag.isEmpty() ? QString() : u" AND FLAG=:sFlag"_s;
    Transaction tx(db);
    // The probe and the update use the same condition, so the insert runs when the update would
    // have found no row. Both run in one transaction with the write that follows.
    if (SelectValue(db, u"SELECT FIRST 1 FFIELDNAME FROM SYSFIELDINFO WHERE FTABLENAME=:sTName AND FFIELDNAME=:sFName"_s
                            + byFlag, p)
            .isValid())
        ExecSql(db, u"UPDATE SYSFIELDINFO SET SHOWNAME=:sShow, FLAG=:sFlag WHERE FTABLENAME=:sTName AND FFIELDNAME=:sFName"_s
                        + byFlag, p);
    else
        ExecSql(db, u"INSERT INTO SYSFIELDINFO (FTABLENAME, FFIELDNAME, SHOWNAME, FLAG) VALUES (:sTName, :sFName, :sShow, :sFlag)"_s, p);
    tx.commit();
}

} // namespace MasterDataOps
