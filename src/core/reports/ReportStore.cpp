/*
 * Reads and changes print templates in the table REPORTS, each found by its REPORTNAME, and flags
 * printed bills in BUSBILL. Changes to a template's name, order or visibility, and its removal, go
 * through writeOne, which commits only if exactly one row was affected. Save runs its own
 * transaction because it has to compare the stored bytes before it replaces them. New names pass
 * NameProblem before a transaction is opened.
 */
#include "core/reports/ReportStore.h"

#include "core/base/Common.h"
#include "core/sql/Dataset.h"
#include "core/sql/SqlError.h"
#include "core/sql/SqlText.h"
#include "core/sql/Transaction.h"
#include "core/store/UnitDm.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace ReportStore {

namespace {

QSqlDatabase db() { return Tdm::instance()->fdCon(); }

// Binds :N to the template name and, when key is given, one more value; key is written without its
// colon.
SqlParams named(const QString &name, const char *key = nullptr, const QVariant &value = {})
{
    SqlParams p;
    p.set(u"N"_s, name);
    if (key)
        p.set(QString::fromLatin1(key), value);
    return p;
}

// One statement on one existing template; a template gone meanwhile is an error, never a
// silent nothing.
void writeOne(const QString &sql, const SqlParams &p)
{
    Transaction tx(db());
    // The count is checked before the commit, so a statement that hits no row leaves by the
    // exception with the transaction uncommitted.
    if (ExecSql(db(), sql, p) != 1)
        throw SqlError(u"该报表格式已不存在，可能已被其他电脑删除。"_s);
    tx.commit();
}

} // namespace

void OpenList(Dataset &reports, int kind, bool showHidden)
{
    reports.close();
    // Cutting the old condition first lets the same dataset be reopened with another kind or
    // visibility without piling up WHERE clauses. The 1=1 keeps the following AND valid when
    // hidden templates are wanted too.
    reports.setSql(SqlBeforeWhere(reports.sql()) + u" WHERE "_s + (showHidden ? u" 1=1 "_s : u" ISVISIBLE=TRUE "_s)
                   + u" AND TYPE="_s + QString::number(kind) + u" ORDER BY ORDERNO ASC "_s);
    reports.open();
}

QByteArray Load(const QString &name)
{
    QSqlQuery q = RunQuery(db(), u"SELECT REPORTOBJ FROM REPORTS WHERE REPORTNAME = :N"_s, named(name));
    if (!NextRow(q))
        throw SqlError(u"该报表格式已不存在，可能已被其他电脑删除。"_s);
    // A row whose object is NULL gives an empty array; only a missing row is an error.
    return q.value(0).toByteArray();
}

void Save(const QString &name, const QByteArray &object, const QByteArray *expected)
{
    Transaction tx(db());
    // The row stays locked until the transaction ends, so no other workstation can change it
    // between the comparison and the update.
    QSqlQuery q = RunQuery(db(), u"SELECT REPORTOBJ FROM REPORTS WHERE REPORTNAME = :N WITH LOCK"_s, named(name));
    if (!NextRow(q))
        throw SqlError(u"该报表格式已不存在，可能已被其他电脑删除。"_s);
    // Without expected the stored bytes are not compared and the last save wins.
    if (expected && q.value(0).toByteArray() != *expected)
        throw SqlError(u"该报表格式已被其他电脑修改，本次修改没有保存。"_s);
    q.finish();
    ExecSql(db(), u"UPDATE REPORTS SET REPORTOBJ = :O WHERE REPORTNAME = :N"_s, named(name, "O", object));
    tx.commit();
}

void Remove(const QString &name) { writeOne(u"DELETE FROM REPORTS WHERE REPORTNAME = :N"_s, named(name)); }

void Rename(const QString &name, const QString &newName)
{
    if (const QString problem = NameProblem(newName); !problem.isEmpty())
        throw SqlError(problem);
    writeOne(u"UPDATE REPORTS SET REPORTNAME = :M WHERE REPORTNAME = :N"_s, named(name, "M", newName));
}

void SetOrder(const QString &name, int order)
{
    writeOne(u"UPDATE REPORTS SET ORDERNO = :O WHERE REPORTNAME = :N"_s, named(name, "O", order));
}

void SetVisible(const QString &name, bool visible)
{
    writeOne(u"UPDATE REPORTS SET ISVISIBLE = :V WHERE REPORTNAME = :N"_s, named(name, "V", visible));
}

void Insert(const QString &name, int kind, const QByteArray &object)
{
    if (const QString problem = NameProblem(name); !problem.isEmpty())
        throw SqlError(problem);
    SqlParams p = named(name, "O", object);
    p.set(u"T"_s, kind);
    Transaction tx(db());
    // A new template starts visible and with order number 1, which puts it near the front of
    // OpenList's ascending order.
    ExecSql(db(), u"INSERT INTO REPORTS (REPORTNAME, ISVISIBLE, REPORTOBJ, ORDERNO, TYPE) VALUES (:N, TRUE, :O, 1, :T)"_s, p);
    tx.commit();
}

bool Exists(const QString &name)
{
    return SelectValue(db(), u"SELECT COUNT(*) FROM REPORTS WHERE REPORTNAME = :N"_s, named(name)).toInt() > 0;
}

QString NameProblem(const QString &name)
{
    return KeyTextProblem(name).isEmpty() ? QString() : u"格式名称中不能有表情符号等特殊字符。"_s;
}

void MarkPrinted(const QString &billCode)
{
    SqlParams p;
    p.set(u"C"_s, billCode.trimmed());
    Transaction tx(db());
    // The row count is not looked at: a code without a bill changes nothing and raises no error.
    ExecSql(db(), u"UPDATE BUSBILL SET ISPRINT = TRUE WHERE BILLCODE = :C"_s, p);
    tx.commit();
}

} // namespace ReportStore
