/*
 * Reads and edits class trees in which each row names its parent by ParentID. The table name is
 * joined into the SQL, as an identifier cannot be a bound parameter, while ids and names are
 * bound. Each write opens its own transaction on the data module's connection and commits as its
 * last database step.
 */
#include "core/masterdata/ClassOps.h"

#include "core/sql/Dataset.h"
#include "core/sql/SqlText.h"
#include "core/sql/Transaction.h"
#include "core/store/UnitDm.h"

using namespace Qt::StringLiterals;

namespace ClassOps {

void OpenClasses(Dataset &query, const QString &classTable)
{
    query.setSql(u"SELECT * FROM "_s + classTable + u" ORDER BY ID"_s);
    query.open();
}

void AddClass(const QString &classTable, int parentId, const QString &name)
{
    SqlParams p;
    p.set(u"pid"_s, parentId);
    p.set(u"name"_s, name);   // stored as typed
    QSqlDatabase db = Tdm::instance()->fdCon();
    Transaction tx(db);
    ExecSql(db, u"INSERT INTO "_s + classTable + u"(ParentID, CLASSNAME)VALUES(:pid, :name)"_s, p);
    tx.commit();
}

void RenameClass(const QString &classTable, int id, const QString &name)
{
    SqlParams p;
    p.set(u"name"_s, name);
    p.set(u"id"_s, id);
    QSqlDatabase db = Tdm::instance()->fdCon();
    Transaction tx(db);
    ExecSql(db, u"UPDATE "_s + classTable + u" SET CLASSNAME=:name WHERE ID=:id"_s, p);
    tx.commit();
}

DeleteResult DeleteClass(const QString &classTable, const QString &masterTable, int id)
{
    SqlParams p;
    p.set(u"id"_s, id);
    QSqlDatabase db = Tdm::instance()->fdCon();
    Transaction tx(db);
    // Sub-classes are looked for first, so a class that has both children and records reports
    // HasChildren. Either refusal returns before the delete and the commit.
    if (SelectValue(db, u"SELECT FIRST 1 ID FROM "_s + classTable + u" WHERE ParentID=:id"_s, p).isValid())
        return DeleteResult::HasChildren;
    // The master table refers to a class through CLASSID.
    if (SelectValue(db, u"SELECT FIRST 1 CLASSID FROM "_s + masterTable + u" WHERE CLASSID=:id"_s, p).isValid())
        return DeleteResult::InUse;
    ExecSql(db, u"DELETE FROM "_s + classTable + u" WHERE id=:id"_s, p);
    tx.commit();
    return DeleteResult::Deleted;
}

} // namespace ClassOps
