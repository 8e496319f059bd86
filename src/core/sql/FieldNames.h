#pragma once

#include <QStringList>

class QSqlRecord;

// Field names of a result as the data sets expose them: upper case, and a name that occurs
// again gets "_1", "_2", … (the bill line's BILLCODE in a join with its header arrives as
// BILLCODE_1).
QStringList UniqueFieldNames(const QSqlRecord &record);
QStringList UniqueFieldNames(const QStringList &names);
