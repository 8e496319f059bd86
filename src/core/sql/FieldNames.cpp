/*
 * Trims and upper-cases column names, then numbers the repeats; the record overload only collects
 * the names for the list overload.
 */
#include "core/sql/FieldNames.h"

#include <QSet>
#include <QSqlRecord>

QStringList UniqueFieldNames(const QSqlRecord &record)
{
    QStringList names;
    names.reserve(record.count());
    for (int i = 0; i < record.count(); ++i)
        names << record.fieldName(i);
    return UniqueFieldNames(names);
}

QStringList UniqueFieldNames(const QStringList &names)
{
    QStringList out;
    QSet<QString> taken;
    out.reserve(names.size());
    for (const QString &n : names) {
        const QString base = n.trimmed().toUpper();
        QString name = base;
        // BILLCODE, BILLCODE_1, BILLCODE ends in BILLCODE_2, since the second name already took
        // _1.
        for (int k = 1; taken.contains(name); ++k)
            name = base + u'_' + QString::number(k);
        taken.insert(name);
        out << name;
    }
    return out;
}
