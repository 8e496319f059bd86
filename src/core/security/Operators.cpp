/*
 * Reads and writes the operator rows in ZLUSERINFO and their rights rows in ZLUSERMODULE. The
 * writing functions share one order: checks that need only the arguments come first, then a
 * Transaction is opened, the checks that need the tables run inside it, and commit() is reached
 * only on the path that returns Done. Create, Update and Delete also call serialise() before their
 * first lookup or delete, so that what they find still holds when they write. SaveRights only
 * changes flags on existing rows and does without that lock.
 */
#include "core/security/Operators.h"

#include "core/sql/SqlError.h"
#include "core/sql/SqlText.h"
#include "core/sql/Transaction.h"
#include "core/store/UnitDm.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace Operators {

namespace {
QSqlDatabase db() { return Tdm::instance()->fdCon(); }

// Trims the code but keeps its case; a statement that must ignore case applies UPPER itself.
SqlParams codeParam(const QString &code)
{
    SqlParams p;
    p.set(u"code"_s, code.trimmed());
    return p;
}

// Operators are added, renamed and deleted one at a time: the administrator row, taken under a
// lock, serialises them, so two workstations never both find a name free.
void serialise(const QSqlDatabase &d)
{
    // Setting the column to its own value changes no data, but the row stays locked until the
    // transaction ends. That is why callers open the Transaction first.
    ExecSql(d, u"UPDATE ZLUSERINFO SET USERCODE = USERCODE WHERE UPPER(USERCODE) = 'ADMIN'"_s);
}

// Names are compared trimmed and without case, so a stored "Li " blocks a typed "li". exceptCode
// leaves out the operator being edited, who may therefore save under an unchanged name.
bool nameTaken(const QSqlDatabase &d, const QString &name, const QString &exceptCode)
{
    SqlParams p;
    p.set(u"name"_s, name.trimmed());
    p.set(u"code"_s, exceptCode.trimmed());
    return SelectValue(d, u"SELECT FIRST 1 USERCODE FROM ZLUSERINFO WHERE UPPER(TRIM(USERNAME)) = UPPER(:name) "
                          u"AND UPPER(TRIM(USERCODE)) <> UPPER(:code)"_s,
                       p)
        .isValid();
}

bool exists(const QSqlDatabase &d, const QString &code)
{
    return SelectValue(d, u"SELECT FIRST 1 USERCODE FROM ZLUSERINFO WHERE UPPER(TRIM(USERCODE)) = UPPER(:code)"_s,
                       codeParam(code))
        .isValid();
}
} // namespace

bool IsAdmin(const QString &code) { return code.trimmed().compare(u"admin"_s, Qt::CaseInsensitive) == 0; }

QList<RightRow> RightsOf(const QString &code)
{
    QList<RightRow> rows;
    if (code.trimmed().isEmpty())
        return rows;
    QSqlQuery q = RunQuery(db(), u"SELECT MAINKEY, UPKEY, MODULECHNAME, IFFORM, CANPOP FROM ZLUSERMODULE "
                                 u"WHERE USERCODE = :code ORDER BY UPKEY, MAINKEY"_s,
                           codeParam(code));
    // Only a CANPOP of exactly 1 counts as granted; a NULL converts to 0 and so reads as denied.
    while (NextRow(q))
        rows << RightRow{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString().trimmed(), q.value(3).toInt(),
                         q.value(4).toInt() == 1};
    return rows;
}

// An administrator target is refused first, even when the administrator asks. Another operator
// gets NotAdmin for his own row and NotOwnRow for someone else's. Rights whose key is not in flags
// keep their value.
Result SaveRights(const QString &actingCode, const QString &targetCode, const QList<std::pair<int, bool>> &flags)
{
    if (IsAdmin(targetCode))
        return Result::TargetIsAdmin;
    // Rights are given by the administrator alone, also an operator's own.
    if (!IsAdmin(actingCode))
        return actingCode.trimmed().compare(targetCode.trimmed(), Qt::CaseInsensitive) == 0 ? Result::NotAdmin
                                                                                            : Result::NotOwnRow;
    QSqlDatabase d = db();
    Transaction tx(d);
    if (!exists(d, targetCode))
        return Result::Missing;
    // One parameter set per flag, so the batch runs the same UPDATE once for each key.
    QList<SqlParams> sets;
    for (const auto &[key, on] : flags) {
        SqlParams p;
        p.set(u"p1"_s, on ? 1 : 0);
        p.set(u"p2"_s, key);
        p.set(u"p3"_s, targetCode.trimmed());
        sets << p;
    }
    // An empty list skips the batch and still ends in Done, provided the operator exists.
    if (!sets.isEmpty())
        ExecBatch(d, u"UPDATE ZLUSERMODULE SET CANPOP = :p1 WHERE MAINKEY = :p2 AND USERCODE = :p3"_s, sets);
    tx.commit();
    return Result::Done;
}

Result Create(const QString &actingCode, const OperatorData &data)
{
    if (!IsAdmin(actingCode))
        return Result::NotAdmin;
    // The code is matched without case, the reserved name exactly after trimming.
    if (IsAdmin(data.code) || data.name.trimmed() == u"管理员"_s)
        return Result::Builtin;
    QSqlDatabase d = db();
    Transaction tx(d);
    // The lock has to precede both lookups: otherwise two workstations could each find the code
    // free and then both insert it.
    serialise(d);
    if (exists(d, data.code))
        return Result::CodeExists;
    if (nameTaken(d, data.name, data.code))
        return Result::NameExists;
    SqlParams p = codeParam(data.code);
    p.set(u"name"_s, data.name.trimmed());
    p.set(u"pwd"_s, data.password.trimmed());
    p.set(u"state"_s, data.inUse ? 1 : 0);
    p.set(u"wenti"_s, data.question.trimmed());
    p.set(u"daan"_s, data.answer.trimmed());
    p.set(u"note"_s, data.note.trimmed());
    ExecSql(d, u"INSERT INTO ZLUSERINFO (USERCODE, USERNAME, USERPASSWORD, USESTATE, USERWENTI, USERDAAN, USERNOTE) "
               u"VALUES (:code, :name, :pwd, :state, :wenti, :daan, :note)"_s,
            p);
    // A new operator has every right of the catalogue as it is now, each denied.
    ExecSql(d, u"INSERT INTO ZLUSERMODULE (USERCODE, MAINKEY, UPKEY, MODULEENNAME, MODULECHNAME, IFFORM, CANPOP) "
               u"SELECT :code, MAINKEY, UPKEY, TRIM(MODULEENNAME), TRIM(MODULECHNAME), IFFORM, 0 FROM ZLFUNMODULE"_s,
            codeParam(data.code));
    // The operator and his rights rows are committed together, so other connections do not see one
    // without the other.
    tx.commit();
    return Result::Done;
}

// data.code selects the row and is itself never changed.
Result Update(const QString &actingCode, const OperatorData &data)
{
    if (!IsAdmin(actingCode) && actingCode.trimmed().compare(data.code.trimmed(), Qt::CaseInsensitive) != 0)
        return Result::NotOwnRow;
    if (IsAdmin(data.code) && !data.inUse)
        return Result::AdminDisabled;
    QSqlDatabase d = db();
    Transaction tx(d);
    serialise(d);
    if (!exists(d, data.code))
        return Result::Missing;
    if (nameTaken(d, data.name, data.code))
        return Result::NameExists;
    // Every value is bound, and the IIFs in the statement decide which ones count. If an operator
    // saves his own row with inUse false, :admin is 0, USESTATE keeps its stored value and the
    // result is still Done. USERNOTE has no such condition, so an empty note replaces the stored
    // one.
    SqlParams p = codeParam(data.code);
    p.set(u"name"_s, data.name.trimmed());
    p.set(u"pwd"_s, data.password.trimmed());
    p.set(u"state"_s, data.inUse ? 1 : 0);
    p.set(u"wenti"_s, data.question.trimmed());
    p.set(u"daan"_s, data.answer.trimmed());
    p.set(u"note"_s, data.note.trimmed());
    // Only the administrator decides who is in use.
    p.set(u"admin"_s, IsAdmin(actingCode) ? 1 : 0);
    // Empty boxes keep what is stored.
    ExecSql(d, u"UPDATE ZLUSERINFO SET USERNAME = :name, "
               u"USERPASSWORD = IIF(CAST(:pwd AS VARCHAR(20)) = '', USERPASSWORD, :pwd), "
               u"USESTATE = IIF(CAST(:admin AS INTEGER) = 1, :state, USESTATE), "
               u"USERWENTI = IIF(CAST(:wenti AS VARCHAR(1000)) = '', USERWENTI, :wenti), "
               u"USERDAAN = IIF(CAST(:daan AS VARCHAR(1000)) = '', USERDAAN, :daan), USERNOTE = :note "
               u"WHERE UPPER(TRIM(USERCODE)) = UPPER(:code)"_s,
            p);
    tx.commit();
    return Result::Done;
}

Result Delete(const QString &actingCode, const QString &code)
{
    if (!IsAdmin(actingCode))
        return Result::NotAdmin;
    if (IsAdmin(code))
        return Result::TargetIsAdmin;
    if (actingCode.trimmed().compare(code.trimmed(), Qt::CaseInsensitive) == 0)
        return Result::Self;
    QSqlDatabase d = db();
    Transaction tx(d);
    serialise(d);
    ExecSql(d, u"DELETE FROM ZLUSERMODULE WHERE USERCODE = :code"_s, codeParam(code));
    // The count of deleted operator rows tells whether the operator existed. On zero the function
    // returns before commit().
    if (ExecSql(d, u"DELETE FROM ZLUSERINFO WHERE USERCODE = :code"_s, codeParam(code)) == 0)
        return Result::Missing;
    tx.commit();
    return Result::Done;
}

} // namespace Operators
