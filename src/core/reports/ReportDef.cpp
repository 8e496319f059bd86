/*
 * Turns a report definition and the clerk's input into rows and footer totals. Run asks the
 * definition's build for a Query, then either lets its fill group the rows in memory or has the
 * engine compute the totals and opens the rows on the same statement. PeriodQuery puts a statement
 * together from the checked filters, the approval state and the dates; GroupRows does the grouping
 * and summing for reports that are not grouped by the engine. Statements here run on the data
 * module's connection, except the rows, which the Dataset opens itself.
 */
#include "core/reports/ReportDef.h"

#include "core/sql/Dataset.h"
#include "core/sql/SqlError.h"
#include "core/store/AppState.h"
#include "core/store/UnitDm.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;

namespace Reports {

// The pointer leads into this definition's own list, so it holds only while the definition lives
// and its columns stay unchanged; null when no field matches.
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
        // A filter that is not ticked has no entry and reads as an empty text, which adds no
        // condition.
        const QString value = values.value(f.name);
        if (f.picker == ReportPicker::ProductClass)
            c.productClass(f.column, value);
        else if (f.picker == ReportPicker::Approval) {
            // Without this test a blank value would fall to 1 and show approved bills only.
            if (!value.trimmed().isEmpty())
                c.approval(f.column, value.trimmed() == u"未审核"_s ? 2 : 1);
        }
        else
            c.equals(f.column, value, f.trimmed);
    }
}

namespace {

// Whether a typed trading unit, employee or class is a real choice.
void checkChoice(const Filter &f, const QString &value)
{
    if (value.trimmed().isEmpty())
        return;
    QString sql, message;
    SqlParams p;
    switch (f.picker) {
    case ReportPicker::Unit:
        sql = u"SELECT 1 FROM RDB$DATABASE WHERE EXISTS (SELECT 1 FROM ZLCUSTOM WHERE CUSNAME = :v) "
              u"OR EXISTS (SELECT 1 FROM BUSBILL WHERE CUSNAME = :v)"_s;
        message = u"往来单位“%1”不存在，请点击下拉按钮选择往来单位。"_s;
        // Trimmed just as equals() will trim it, so the value checked is the value the report then
        // searches for.
        p.set(u"v"_s, f.trimmed ? value.trimmed() : value);
        break;
    case ReportPicker::Employee:
        sql = u"SELECT 1 FROM RDB$DATABASE WHERE EXISTS (SELECT 1 FROM ZLEMPLOYEE WHERE EMPNAME = :v) "
              u"OR EXISTS (SELECT 1 FROM BUSBILL WHERE BILLMAN = :v)"_s;
        message = u"经手人“%1”不存在，请点击下拉按钮选择经手人。"_s;
        p.set(u"v"_s, f.trimmed ? value.trimmed() : value);
        break;
    case ReportPicker::ProductClass: {
        bool ok = false;
        const int id = value.section(u')', 0, 0).trimmed().toInt(&ok);
        if (!ok)
            return;   // the condition says what is wrong with it
        sql = u"SELECT 1 FROM ZLSPCLASS WHERE ID = :v"_s;
        message = u"商品分类“%1”不正确，请点击下拉按钮选择分类。"_s;
        p.set(u"v"_s, id);
        break;
    }
    default:
        return;
    }
    QSqlQuery q = RunQuery(Tdm::instance()->fdCon(), sql, p);
    if (!NextRow(q))
        throw ChoiceError(f.name, message.arg(f.trimmed || f.picker == ReportPicker::ProductClass ? value.trimmed() : value));
}

} // namespace

Conditions FilterConditions(const Definition &def, const Input &in)
{
    // Checked before any condition is built, so the first bad filter in declaration order is the
    // one reported.
    for (const Filter &f : def.filters)
        checkChoice(f, in.values.value(f.name));
    Conditions c;
    try {
        AddFilterConditions(c, def.filters, in.values);
    } catch (const ChoiceError &) {
        // Has to stand before the SqlError handler: a ChoiceError is an SqlError too and would
        // there be put under the class filter's name.
        throw;
    } catch (const SqlError &e) {
        // A class text that is no class: the class filter's own error.
        for (const Filter &f : def.filters)
            if (f.picker == ReportPicker::ProductClass && in.values.contains(f.name))
                throw ChoiceError(f.name, e.message());
        throw;
    }
    return c;
}

Query PeriodQuery(const Definition &def, const Input &in, const QString &sql, const QString &statusColumn)
{
    Conditions c = FilterConditions(def, in);
    if (!statusColumn.isEmpty())
        c.approval(statusColumn, in.status);
    Query q;
    // The filters' parameters are named c1, c2, …, so they cannot collide with d1 and d2 set
    // below.
    q.sql = QString(sql).replace(u"{where}"_s, c.sql());
    q.params = c.params();
    q.params.set(u"d1"_s, in.from);
    q.params.set(u"d2"_s, in.to);
    return q;
}

QString ClassJoin(const Input &in)
{
    // The statement must call its lines "b" and leave the alias "c" free, for the class filter's
    // column to refer to.
    return in.values.value(u"Class"_s).trimmed().isEmpty() ? QString()
                                                            : u" LEFT JOIN ZLSPINFO c ON c.SPCODE = b.SPCODE"_s;
}

QString AsCompared(const QVariant &v)
{
    QString t = v.toString();
    qsizetype n = t.size();
    // Cuts blanks at the end only: " AB  " becomes " AB". Tabs and leading blanks stay, and NULL
    // comes out as an empty text, so callers that tell the two apart test for NULL first.
    while (n > 0 && t.at(n - 1) == u' ')
        --n;
    t.truncate(n);
    return t;
}

QString PackedColumns(const QStringList &columns)
{
    QStringList parts;
    for (const QString &c : columns)
        parts << u"COALESCE("_s + c + u", ASCII_CHAR(2))"_s;
    return u"CAST("_s + parts.join(u" || ASCII_CHAR(1) || "_s) + u" AS VARCHAR(300))"_s;
}

namespace {
// A packed value that does not unpack into its columns (a text holding the separators).
struct Unpackable
{
};
} // namespace

QHash<QString, Money> GroupRows(const Query &query, const QStringList &keys, const QStringList &sums, Dataset &out)
{
    struct Group
    {
        QVariantList attrs;
        std::vector<Money> sums;
    };
    QHash<QString, qsizetype> index;
    std::vector<Group> groups;
    const int nk = int(keys.size()), ns = int(sums.size());
    auto read = [&](const QString &sql) {
        // A second read may follow one that failed halfway; groups left from the first would have
        // their rows counted twice.
        index.clear();
        groups.clear();
        QSqlQuery q = RunQuery(Tdm::instance()->fdCon(), sql, query.params);
        // Told by the column count: three keys and two sums make 3 columns when packed, 5 when
        // not. A single key is read as a plain column.
        const bool packed = nk > 1 && q.record().count() == 1 + ns;
        const int first = packed ? 1 : nk;   // the first summed column
        QString key;
        QVariantList v(nk);
        while (NextRow(q)) {
            if (packed) {
                // The packed text is the key, once trailing blanks are cut from its values.
                key = q.value(0).toString();
                // A value's trailing blank sits either at the end of the text or right before a
                // separator, so other keys skip the splitting. "A ", "B" and "A", "B" then fall
                // into one group.
                if (key.endsWith(u' ') || key.contains(u" \x01"_s)) {
                    QStringList parts = key.split(QChar(1));
                    for (QString &p : parts)
                        p = AsCompared(p);
                    key = parts.join(QChar(1));
                }
            } else {
                key.clear();
                for (int i = 0; i < nk; ++i) {
                    v[i] = q.value(i);
                    // ASCII 1 marks a NULL, keeping it apart from an empty text, and the closing
                    // zero character keeps "AB", "C" from meeting "A", "BC".
                    if (v[i].isNull())
                        key += QChar(1);
                    else
                        key += AsCompared(v[i]);
                    key += QChar(0);
                }
            }
            // The index holds positions, not pointers, because the vector moves its groups as it
            // grows.
            auto it = index.constFind(key);
            qsizetype g;
            if (it == index.constEnd()) {
                if (packed) {
                    const QList<QStringView> parts = QStringView(key).split(QChar(1));
                    // A value that itself holds ASCII 1 yields too many parts, such as 3 for two
                    // keys, and cannot be assigned to columns. Only the first row of a group is
                    // unpacked; later ones match by key.
                    if (parts.size() != nk)
                        throw Unpackable{};
                    for (int i = 0; i < nk; ++i)
                        v[i] = parts[i] == QStringView(u"\x02") ? QVariant() : QVariant(parts[i].toString());
                }
                g = qsizetype(groups.size());
                index.insert(key, g);
                groups.push_back(Group{v, std::vector<Money>(ns)});
            } else {
                g = it.value();
            }
            Group &grp = groups[g];
            for (int i = 0; i < ns; ++i)
                grp.sums[i] += Money::fromVariant(q.value(first + i));
        }
    };
    try {
        read(query.sql);
    } catch (const SqlError &e) {
        // Only a truncation error is worth a second, wider read; any other would just come back.
        if (query.fullWidthSql.isEmpty() || !e.message().contains(u"truncation"_s, Qt::CaseInsensitive))
            throw;
        read(query.fullWidthSql);
    } catch (const Unpackable &) {
        if (query.fullWidthSql.isEmpty())
            throw SqlError(u"统计分组的文字中含有控制字符，无法分组。"_s);
        read(query.fullWidthSql);
    }
    // The order is made here, since query.orderBy is not used in this function. Texts compare by
    // character code, not by the rules of a language, and the first key that differs decides.
    std::sort(groups.begin(), groups.end(), [nk](const Group &a, const Group &b) {
        for (int i = 0; i < nk; ++i) {
            // NULL first, as the engine sorts it.
            if (a.attrs[i].isNull() != b.attrs[i].isNull())
                return a.attrs[i].isNull();
            const int c = QString::compare(AsCompared(a.attrs[i]), AsCompared(b.attrs[i]));
            if (c != 0)
                return c < 0;
        }
        return false;
    });
    out.close();
    out.clearFieldDefs();
    for (const QString &k : keys)
        out.addField(k, FieldType::String);
    for (const QString &f : sums)
        out.addField(f, FieldType::Money);
    out.createDataSet();
    QHash<QString, Money> totals;
    // Totals are keyed in upper case, as in Totals(), so both ways of running a report are looked
    // up alike; entered beforehand, they read zero when no row is found.
    for (const QString &f : sums)
        totals.insert(f.toUpper(), Money());
    QVariantList row(nk + ns);
    for (const Group &g : groups) {
        for (int i = 0; i < nk; ++i)
            row[i] = g.attrs[i];
        for (int i = 0; i < ns; ++i) {
            row[nk + i] = QVariant::fromValue(g.sums[i]);
            totals[sums[i].toUpper()] += g.sums[i];
        }
        out.appendRecord(row);
    }
    out.first();
    return totals;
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
        // A column QTY without its own expression becomes SUM(R.QTY), R being the rows' statement
        // wrapped below. An own expression suits figures that may not be added up, and can read
        // the rows again through "{rows}".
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
    // SUM over no rows is NULL, shown as a zero total.
    if (NextRow(q))
        for (int i = 0; i < fields.size(); ++i)
            sums.insert(fields[i], q.value(i).isNull() ? Money() : Money::parse(q.value(i).toString().trimmed()));
    return sums;
}

QHash<QString, Money> Run(const Definition &def, const Input &in, Dataset &rows)
{
    const Query query = def.build(def, in);
    if (def.fill) {
        // Filled apart from `rows`, so that an error in fill leaves what the grid shows untouched.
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
    // A definition without packets gets all its rows at once, the others as they are needed.
    rows.setFetchAll(!def.packets);
    rows.setSql(query.sql + query.orderBy);
    rows.params() = query.params;
    rows.open();
    ApplyFormats(def, rows);
}

} // namespace Reports
