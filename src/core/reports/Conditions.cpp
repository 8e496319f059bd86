/*
 * Grows the tail of a WHERE clause together with the values it binds: the text goes to m_sql, the
 * values to m_params, under names c1, c2, … counted per object. Callers chain the methods and take
 * sql() and params() together; the texts of two objects cannot share one statement, as both start
 * at c1.
 */
#include "core/reports/Conditions.h"

#include "core/base/Common.h"
#include "core/sql/SqlError.h"

using namespace Qt::StringLiterals;

QString Conditions::next() { return u"c%1"_s.arg(++m_count); }

Conditions &Conditions::dateRange(const QString &column, const QDate &from, const QDate &to)
{
    const QString a = next(), b = next();
    m_sql += u" AND "_s + column + u" BETWEEN :"_s + a + u" AND :"_s + b;
    m_params.set(a, from);
    m_params.set(b, to);
    return *this;
}

Conditions &Conditions::equals(const QString &column, const QString &value, bool trimmed)
{
    if (value.trimmed().isEmpty())
        return *this;
    const QString p = next();
    m_sql += u" AND "_s + column + u" = :"_s + p;
    m_params.set(p, trimmed ? value.trimmed() : value);
    return *this;
}

Conditions &Conditions::productClass(const QString &column, const QString &chosen)
{
    if (chosen.trimmed().isEmpty())
        return *this;
    bool ok = false;
    // For "12)Tools" the text before ")" gives 12; only that number is bound, the name is ignored.
    const int id = TextBefore(chosen, u")"_s).trimmed().toInt(&ok);
    if (!ok)
        throw SqlError(u"商品分类“"_s + chosen.trimmed() + u"”不正确，请点击下拉按钮选择分类。"_s);
    const QString p = next();
    m_sql += u" AND "_s + column + u" = :"_s + p;
    m_params.set(p, id);
    return *this;
}

Conditions &Conditions::approval(const QString &column, int state)
{
    if (state == 1)
        m_sql += u" AND "_s + column + u"=TRUE "_s;
    else if (state == 2)
        m_sql += u" AND "_s + column + u"=FALSE "_s;
    return *this;
}
