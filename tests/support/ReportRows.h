#pragma once

#include "core/base/Money.h"
#include "core/sql/Dataset.h"

#include <QHash>
#include <QStringList>
#include <algorithm>

// A report's rows as "a|b|c" of the named fields (sorted unless the order is the point), and
// its footer totals as "FIELD=value", sorted: what the report tests compare with figures
// written by hand.
inline QStringList RenderRows(Dataset &rows, const QStringList &fields, bool sorted = true)
{
    rows.fetchAllRows();
    QStringList out;
    for (rows.first(); !rows.eof(); rows.next()) {
        QStringList cells;
        for (const QString &f : fields)
            cells << rows.fieldByName(f).asString();
        out << cells.join(u'|');
    }
    if (sorted)
        std::sort(out.begin(), out.end());
    return out;
}

inline QStringList RenderTotals(const QHash<QString, Money> &t)
{
    QStringList out;
    for (auto it = t.begin(); it != t.end(); ++it)
        out << it.key() + u'=' + it.value().toString();
    std::sort(out.begin(), out.end());
    return out;
}
