/*
 * Runs SQL with :NAME parameters through QSqlQuery. PrepareNamedSql turns the names into '?' marks
 * and caches the result, PrepareFor picks the text to prepare, and BindParams fills the places in
 * the same order. Money travels as decimal text inside a CAST, which is why the value sets are
 * looked at before preparing and why the same moneySlots must go to both steps. Driver failures
 * are thrown as SqlError. ExecSql, ExecBatch, PreparedStatement, RunQuery and SelectValue are
 * built on this path; SearchCondition only builds text for it.
 */
#include "core/sql/SqlText.h"
#include "core/base/Common.h"

#include "core/sql/SqlError.h"
#include "core/sql/Transaction.h"
#include "core/base/Money.h"

#include <QDate>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace sqlinternal {
QSet<QString> &openTransactions();
}

// "WHERE B = :b AND C = ':x'" gives "WHERE B = ? AND C = ':x'", the name B, and as parts the text
// on either side of the mark. Names are in upper case, and a name used twice is listed twice, one
// entry per mark.
PreparedText PrepareNamedSql(const QString &sql)
{
    static QHash<QString, PreparedText> cache;
    static QMutex mutex;
    QMutexLocker lock(&mutex);
    if (auto it = cache.constFind(sql); it != cache.constEnd())
        return *it;

    PreparedText out;
    out.sql.reserve(sql.size());
    QString part;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            // Literal or quoted identifier: copied as it stands ('' and "" stay inside).
            const qsizetype start = i;
            ++i;
            while (i < n) {
                if (sql[i] == c) {
                    if (i + 1 < n && sql[i + 1] == c) {
                        i += 2;
                        continue;
                    }
                    break;
                }
                ++i;
            }
            out.sql += QStringView(sql).mid(start, i - start + 1);
            continue;
        }
        if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            const qsizetype end = sql.indexOf(u'\n', i);
            const qsizetype stop = end < 0 ? n : end;
            out.sql += QStringView(sql).mid(i, stop - i);
            // One back, because the loop's ++i then lands on the line break, which is copied as an
            // ordinary character.
            i = stop - 1;
            continue;
        }
        if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype end = sql.indexOf(u"*/", i + 2);
            const qsizetype stop = end < 0 ? n : end + 2;
            out.sql += QStringView(sql).mid(i, stop - i);
            i = stop - 1;
            continue;
        }
        // A letter or underscore must follow, so 12:30 outside quotes stays as it is.
        if (c == u':' && i + 1 < n && (sql[i + 1].isLetter() || sql[i + 1] == u'_')) {
            qsizetype j = i + 1;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == u'_' || sql[j] == u'$'))
                ++j;
            out.names << sql.mid(i + 1, j - i - 1).toUpper();
            out.sql += u'?';
            i = j - 1;
            continue;
        }
        out.sql += c;
    }
    // Split at the markers we put in (a '?' inside a literal was copied as it stands, so
    // walk the text the same way).
    {
        QString piece;
        const QString &t = out.sql;
        for (qsizetype i = 0; i < t.size(); ++i) {
            const QChar c = t[i];
            if (c == u'\'' || c == u'"') {
                qsizetype j = i + 1;
                while (j < t.size()) {
                    if (t[j] == c) {
                        if (j + 1 < t.size() && t[j + 1] == c) {
                            j += 2;
                            continue;
                        }
                        break;
                    }
                    ++j;
                }
                piece += QStringView(t).mid(i, j - i + 1);
                i = j;
                continue;
            }
            if (c == u'?') {
                out.parts << piece;
                piece.clear();
                continue;
            }
            piece += c;
        }
        out.parts << piece;
        // n marks cut the text into n + 1 parts. Comments are not skipped in this walk, so a '?'
        // in one also leads here. With parts empty, textFor returns the plain text.
        if (out.parts.size() != out.names.size() + 1) {
            // A '?' of the caller's own text (not a parameter of ours): keep the plain form.
            out.parts.clear();
        }
    }
    if (cache.size() > 2000)
        cache.clear();
    cache.insert(sql, out);
    return out;
}

static bool isMoney(const QVariant &v) { return v.typeId() == qMetaTypeId<Money>(); }

// With slots false and true, "VALUES (?, ?)" becomes "VALUES (?, CAST(CAST(? AS VARCHAR(32)) AS
// NUMERIC(18,4)))". The inner cast makes the parameter text, so the engine converts the decimal
// digits itself and no double comes between.
static QString textFor(const PreparedText &text, const QVector<bool> &moneySlots)
{
    if (text.parts.isEmpty() || !moneySlots.contains(true))
        return text.sql;
    QString sql = text.parts[0];
    for (qsizetype i = 0; i < text.names.size(); ++i) {
        sql += moneySlots[i] ? QStringLiteral("CAST(CAST(? AS VARCHAR(32)) AS NUMERIC(18,4))") : QStringLiteral("?");
        sql += text.parts[i + 1];
    }
    return sql;
}

// One prepared text serves all value sets, so a place counts as money as soon as one set has Money
// there. The other sets' values are converted in BindParams.
void PrepareFor(QSqlQuery &q, const PreparedText &text, const QList<SqlParams> &valueSets,
                QVector<bool> &moneySlots)
{
    moneySlots = QVector<bool>(text.names.size(), false);
    for (qsizetype i = 0; i < text.names.size(); ++i)
        for (const SqlParams &p : valueSets)
            if (isMoney(p.value(text.names[i]))) {
                moneySlots[i] = true;
                break;
            }
    if (!q.prepare(textFor(text, moneySlots)))
        throw SqlError(DriverText(q.lastError()));
}

void BindParams(QSqlQuery &q, const PreparedText &text, const SqlParams &params, const QVector<bool> &moneySlots)
{
    for (qsizetype i = 0; i < text.names.size(); ++i) {
        const QVariant v = params.value(text.names[i]);
        // A CAST place takes text: a null goes as a null string, and an integer or a double from
        // another set goes through Money.
        if (i < moneySlots.size() && moneySlots[i]) {
            if (!v.isValid() || v.isNull())
                q.bindValue(int(i), QVariant(QMetaType::fromType<QString>()));
            else
                q.bindValue(int(i), (isMoney(v) ? v.value<Money>() : Money::fromVariant(v)).toString());
        } else if (isMoney(v)) {
            // Reached when the place was not money at prepare time, as when a PreparedStatement's
            // sample had none there.
            q.bindValue(int(i), v.value<Money>().toDouble());
        } else if (v.typeId() == QMetaType::QString && v.toString().isNull()) {
            // The driver writes a null QString as NULL; text is text, even when empty. NULL
            // is an invalid QVariant (Field::clear()).
            q.bindValue(int(i), QVariant(QString(u""_s)));
        } else {
            q.bindValue(int(i), v);
        }
    }
}

void PrepareAndBind(QSqlQuery &q, const QString &sql, const SqlParams &params)
{
    const PreparedText text = PrepareNamedSql(sql);
    QVector<bool> slots;
    PrepareFor(q, text, {params}, slots);
    BindParams(q, text, params, slots);
}


int ExecSql(const QSqlDatabase &db, const QString &sql, const SqlParams &params)
{
    const PreparedText text = PrepareNamedSql(sql);
    QSqlQuery q(db);
    if (text.names.isEmpty()) {
        if (!q.exec(text.sql))
            throw SqlError(DriverText(q.lastError()));
    } else {
        PrepareAndBind(q, sql, params);
        if (!q.exec())
            throw SqlError(DriverText(q.lastError()));
    }
    const int n = q.numRowsAffected();
    q.finish();
    return n;
}

bool InTransaction(const QSqlDatabase &db)
{
    return sqlinternal::openTransactions().contains(db.connectionName());
}

// Inside a caller's transaction the commit is left to the caller; otherwise own is committed only
// after the last set has run, and an exception leaves before that.
int ExecBatch(QSqlDatabase db, const QString &sql, const QList<SqlParams> &valueSets)
{
    std::optional<Transaction> own;
    if (!InTransaction(db))
        own.emplace(db);
    const PreparedText text = PrepareNamedSql(sql);
    QSqlQuery q(db);
    QVector<bool> slots;
    PrepareFor(q, text, valueSets, slots);
    int total = 0;
    for (const SqlParams &p : valueSets) {
        BindParams(q, text, p, slots);
        if (!q.exec())
            throw SqlError(DriverText(q.lastError()));
        // The driver reports -1 when it does not know the count; that must not lower the total.
        total += std::max(0, q.numRowsAffected());
    }
    q.finish();
    if (own)
        own->commit();
    return total;
}

// sample fixes the money places for the life of the statement, so it should hold Money wherever
// later runs will.
PreparedStatement::PreparedStatement(const QSqlDatabase &db, const QString &sql, const SqlParams &sample)
    : m_q(std::make_unique<QSqlQuery>(db)), m_text(PrepareNamedSql(sql))
{
    m_q->setForwardOnly(true);
    PrepareFor(*m_q, m_text, {sample}, m_slots);
}

PreparedStatement::~PreparedStatement() = default;

// The reference is to the one query inside: the next run finishes it, so its rows must be read
// first.
QSqlQuery &PreparedStatement::run(const SqlParams &params)
{
    m_q->finish();
    BindParams(*m_q, m_text, params, m_slots);
    if (!m_q->exec())
        throw SqlError(DriverText(m_q->lastError()));
    return *m_q;
}

QSqlQuery RunQuery(const QSqlDatabase &db, const QString &sql, const SqlParams &params)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    PrepareAndBind(q, sql, params);
    if (!q.exec())
        throw SqlError(DriverText(q.lastError()));
    return q;
}

// next() is false both after the last row and on a failed fetch; lastError tells them apart.
bool NextRow(QSqlQuery &q)
{
    if (q.next())
        return true;
    if (q.lastError().isValid())
        throw SqlError(DriverText(q.lastError()));
    return false;
}

QVariant SelectValue(const QSqlDatabase &db, const QString &sql, const SqlParams &params)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    PrepareAndBind(q, sql, params);
    if (!q.exec())
        throw SqlError(DriverText(q.lastError()));
    QVariant v;
    if (NextRow(q))
        v = q.value(0);
    q.finish();
    return v;
}

QString BoundText(const QString &param)
{
    return u"CAST(:"_s + param + u" AS VARCHAR("_s + QString::number(kBoundTextLength) + u"))"_s;
}

// IMCODE with key abc, not exact, binds %abc% and returns UPPER(IMCODE) LIKE UPPER(...) around the
// bound text. The parameter name is fixed, so two conditions built into the same params would
// share one key. When the key is too long, params is left as it was.
QString SearchCondition(const QString &column, const QString &key, bool exact, SqlParams &params)
{
    const QString bound = exact ? key : u'%' + key + u'%';
    // No column holds a value this long: nothing is found (the engine would refuse the text).
    if (!FitsBoundText(bound))
        return u"1=0"_s;
    params.set(u"vnSearchKey"_s, bound);
    // Typed wider than the column: a long key finds nothing instead of failing.
    const QString value = BoundText(u"vnSearchKey"_s);
    // Clerks type pinyin initials in lower case; they are stored in capitals.
    if (column.compare(u"IMCODE"_s, Qt::CaseInsensitive) == 0)
        return u"UPPER("_s + column + (exact ? u") = UPPER("_s : u") LIKE UPPER("_s) + value + u')';
    return column + (exact ? u" = "_s : u" LIKE "_s) + value;
}
