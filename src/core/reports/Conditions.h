#pragma once

#include "core/sql/SqlText.h"

#include <QDate>
#include <QString>

// The conditions a report adds to its query, as SQL text with bound parameters: the values a
// clerk typed or picked never become SQL text themselves.
class Conditions
{
public:
    // " AND column BETWEEN :dN AND :dN+1", both days included.
    Conditions &dateRange(const QString &column, const QDate &from, const QDate &to);
    // " AND column = :pN" when the value is not blank (trimmed unless asked otherwise; the test
    // for blank trims anyway).
    Conditions &equals(const QString &column, const QString &value, bool trimmed = true);
    // " AND column = <id>" for a class chosen as "id)name"; text that does not begin with a
    // class id throws SqlError with a plain message. Blank adds nothing.
    Conditions &productClass(const QString &column, const QString &chosen);
    // Approval state: 1 approved (" AND column=TRUE"), 2 unapproved, anything else nothing.
    Conditions &approval(const QString &column, int state);

    QString sql() const { return m_sql; }
    const SqlParams &params() const { return m_params; }

private:
    QString next();
    QString m_sql;
    SqlParams m_params;
    int m_count = 0;
};
