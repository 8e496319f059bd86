#include "core/reports/ReportDef.h"

#include "core/sql/Dataset.h"
#include "core/sql/SqlError.h"
#include "core/store/AppState.h"
#include "core/store/UnitDm.h"

#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace Reports {

const Column *Definition::column(const QString &field) const
{
    for (const Column &c : columns)
        if (c.field.compare(field, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

void AddFilterConditions(Conditions &c, const QList<Filter> &filters, const QHash<QString, QString> &values)
{
    for (const Filter &f : filters) {
        if (f.column.isEmpty())
            continue;
        const QString value = values.value(f.name);
        if (f.picker == ReportPicker::ProductClass)
            c.productClass(f.column, value);
        else
            c.equals(f.column, value, f.trimmed);
    }
}

Conditions FilterConditions(const Definition &def, const Input &in)
{
    Conditions c;
    AddFilterConditions(c, def.filters, in.values);
    return c;
}

QString FormatPattern(Format format)
{
    switch (format) {
    case Format::Quantity: return G().CountSet;
    case Format::Price: return G().PriceSet;
    case Format::Money: return G().MoneySet;
    default: return {};
    }
}

void ApplyFormats(const Definition &def, Dataset &rows)
{
    for (const Column &c : def.columns) {
        const Field f = rows.findField(c.field);
        if (!f.isValid())
            continue;
        if (c.format == Format::Boolean && !c.boolText.isEmpty())
            f.setDisplayFormat(c.boolText);
        else if (const QString p = FormatPattern(c.format); !p.isEmpty())
            f.setDisplayFormat(p);
    }
}

QHash<QString, Money> Totals(const Definition &def, const Query &query)
{
    QStringList fields, exprs;
    for (const Column &c : def.columns) {
        if (!c.sum)
            continue;
        fields << c.field.toUpper();
        QString e = query.totals.value(c.field.toUpper());
        if (e.isEmpty())
            e = u"SUM(R."_s + c.field + u')';
        else
            e.replace(u"{rows}"_s, query.sql);
        // The engine's own text of the sum: exact to the last unit, whatever its size.
        exprs << u"CAST("_s + e + u" AS VARCHAR(40))"_s;
    }
    QHash<QString, Money> sums;
    if (fields.isEmpty())
        return sums;
    QSqlQuery q = RunQuery(Tdm::instance()->fdCon(),
                           u"SELECT "_s + exprs.join(u", "_s) + u" FROM ("_s + query.sql + u") R"_s, query.params);
    if (NextRow(q))
        for (int i = 0; i < fields.size(); ++i)
            sums.insert(fields[i], q.value(i).isNull() ? Money() : Money::parse(q.value(i).toString().trimmed()));
    return sums;
}

QHash<QString, Money> Run(const Definition &def, const Input &in, Dataset &rows)
{
    const Query query = def.build(def, in);
    if (def.fill) {
        Dataset grouped(nullptr, rows.objectName());
        const QHash<QString, Money> sums = def.fill(def, query, grouped);
        rows.close();
        rows.setSql(QString());
        rows.copyFrom(grouped);
        ApplyFormats(def, rows);
        return sums;
    }
    // The totals first: a statement the engine refuses leaves the grid as it was.
    const QHash<QString, Money> sums = Totals(def, query);
    OpenRows(def, query, rows);
    return sums;
}

void OpenRows(const Definition &def, const Query &query, Dataset &rows)
{
    rows.close();
    rows.setFetchAll(!def.packets);
    rows.setSql(query.sql + query.orderBy);
    rows.params() = query.params;
    rows.open();
    ApplyFormats(def, rows);
}

} // namespace Reports
