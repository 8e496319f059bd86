#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <memory>

// Statements with named parameters (":sCode"). Names are matched without regard to case and
// may repeat; the text is rewritten to positional markers once and cached.
struct PreparedText
{
    QString sql;            // with ? in place of each :name
    QStringList names;      // upper-case parameter name of each ? in order
    QStringList parts;      // the text around the markers: names.size() + 1 pieces
};
PreparedText PrepareNamedSql(const QString &sql);

// Parameter values by name, case-insensitive.
class SqlParams
{
public:
    void set(const QString &name, const QVariant &value) { m_values.insert(name.toUpper(), value); }
    QVariant value(const QString &name) const { return m_values.value(name.toUpper()); }
    bool contains(const QString &name) const { return m_values.contains(name.toUpper()); }
    void clear() { m_values.clear(); }
    bool isEmpty() const { return m_values.isEmpty(); }

private:
    QVariantMap m_values;
};

class QSqlQuery;
// Prepares the statement on the query and binds the values; missing parameters are bound as
// NULL. The driver would pass NUMERIC values through a double, so money parameters travel as
// text that the server itself casts to NUMERIC(18,4), exact to the last unit. Throws SqlError.
void PrepareAndBind(QSqlQuery &q, const QString &sql, const SqlParams &params);
// For statements run many times: the money slots are taken from all value sets at once.
void PrepareFor(QSqlQuery &q, const PreparedText &text, const QList<SqlParams> &valueSets,
                QVector<bool> &moneySlots);
void BindParams(QSqlQuery &q, const PreparedText &text, const SqlParams &params,
                const QVector<bool> &moneySlots);

// Runs one statement that returns no rows; returns the rows affected. Throws SqlError.
int ExecSql(const QSqlDatabase &db, const QString &sql, const SqlParams &params = {});

// Runs one parameterised statement for many value sets (array execution) inside the
// caller's transaction, or in one transaction of its own when none is open. Returns the rows
// affected in all. Throws SqlError; then nothing of it is written when it ran in its own
// transaction, and the caller rolls back its own.
int ExecBatch(QSqlDatabase db, const QString &sql, const QList<SqlParams> &valueSets);

// One statement prepared once and run for many value sets, one at a time (each run may depend
// on what the one before read). The money slots are those holding Money in the sample.
class PreparedStatement
{
public:
    PreparedStatement(const QSqlDatabase &db, const QString &sql, const SqlParams &sample);
    ~PreparedStatement();
    PreparedStatement(const PreparedStatement &) = delete;
    PreparedStatement &operator=(const PreparedStatement &) = delete;
    // Binds and runs; throws SqlError. The query is positioned before its first row.
    QSqlQuery &run(const SqlParams &params);

private:
    std::unique_ptr<QSqlQuery> m_q;
    PreparedText m_text;
    QVector<bool> m_slots;
};

// Runs a query that returns rows, forward only, for reading them one by one. Throws SqlError.
QSqlQuery RunQuery(const QSqlDatabase &db, const QString &sql, const SqlParams &params = {});
// The next row of a query run with RunQuery or a PreparedStatement; false at the end. A fetch
// that fails (a lock conflict on a row read WITH LOCK, a value the engine cannot convert)
// throws SqlError instead of reading as "no more rows".
bool NextRow(QSqlQuery &q);

// The first column of the first row, or an invalid QVariant when there is no row.
QVariant SelectValue(const QSqlDatabase &db, const QString &sql, const SqlParams &params = {});

// Whether the connection has an open transaction started through Transaction.
bool InTransaction(const QSqlDatabase &db);

// Typed text compared with a column is bound as text this wide, so a key longer than the
// column finds nothing instead of failing: BoundText("x") is "CAST(:x AS VARCHAR(8191))". A
// value longer than that can match no column; FitsBoundText says whether it can be bound.
inline constexpr int kBoundTextLength = 8191;
QString BoundText(const QString &param);
inline bool FitsBoundText(const QString &value) { return value.size() <= kBoundTextLength; }

// The search condition on one column as the lists build it: exact ("=") or containing
// ("LIKE %key%"), the key bound as :vnSearchKey in params; pinyin initials (IMCODE) compare
// without regard to case.
QString SearchCondition(const QString &column, const QString &key, bool exact, SqlParams &params);
