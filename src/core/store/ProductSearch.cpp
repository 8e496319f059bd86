#include "core/store/ProductSearch.h"

#include "core/base/Common.h"
#include "core/sql/SqlError.h"
#include "core/sql/SqlText.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QAtomicInt>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QString kColumns = u"SELECT SPCODE, SPNAME, SPKG, SPSN, SPNOTE, SPPINPAI, SPCOLOR, SPDW, IMCODE, SPSTATE "
                         u"FROM ZLSPINFO"_s;

// The engine's UPPER: one capital per character (no "ß" → "SS").
QString simpleUpper(const QString &s)
{
    QString out;
    out.reserve(s.size());
    for (char32_t c : s.toUcs4()) {
        const char32_t u = QChar::toUpper(c);
        if (QChar::requiresSurrogates(u)) {
            out += QChar(QChar::highSurrogate(u));
            out += QChar(QChar::lowSurrogate(u));
        } else {
            out += QChar(char16_t(u));
        }
    }
    return out;
}

// Codes in the order of the code index, which the list's "first 50 in code order" walks:
// trailing blanks do not count, then the UTF-16 units decide (the stored form keeps that order
// even for characters beyond the 16-bit range), and a prefix comes first.
QStringView chopBlanks(QStringView s)
{
    while (!s.isEmpty() && s.back() == u' ')
        s.chop(1);
    return s;
}

int codeCompare(QStringView a, QStringView b) { return chopBlanks(a).compare(chopBlanks(b)); }

QByteArrayView chopBlanks(QByteArrayView v)
{
    while (!v.isEmpty() && v.back() == ' ')
        v.chop(1);
    return v;
}

// The engine stores characters beyond the 16-bit range in a form that a quoted code in the
// statement text does not find again; such products are looked up by the engine itself.
bool beyondBmp(const QString &s)
{
    return std::any_of(s.begin(), s.end(), [](QChar c) { return c.isSurrogate(); });
}

bool leftToEngine(const QString &key)
{
    return key.contains(u'%') || key.contains(u'_') || key.contains(QChar(0));
}

void exec(QSqlQuery &q, const QString &sql)
{
    if (!q.exec(sql))
        throw SqlError(q.lastError().text());
}

qint64 number(const QSqlDatabase &db, const QString &sql)
{
    const QVariant v = SelectValue(db, sql);
    return v.isValid() && !v.isNull() ? v.toLongLong() : 0;
}

bool hasChangeTable(const QSqlDatabase &db)
{
    return number(db, u"SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'ZLSPCHANGE'"_s) > 0;
}

} // namespace

std::optional<ProductSearch::Field> ProductSearch::fieldFromColumn(QStringView column)
{
    static const QStringList names{u"SPCODE"_s, u"SPNAME"_s,  u"SPKG"_s,  u"SPSN"_s,  u"SPNOTE"_s,
                                   u"SPPINPAI"_s, u"SPCOLOR"_s, u"SPDW"_s, u"IMCODE"_s};
    const qsizetype i = names.indexOf(column.trimmed().toString().toUpper());
    if (i < 0)
        return std::nullopt;
    return Field(i);
}

QString ProductSearch::inCondition(const QStringList &codes)
{
    if (codes.isEmpty())
        return u"1=0"_s;
    QStringList quoted;
    quoted.reserve(codes.size());
    for (const QString &c : codes)
        quoted << QuotedStr(c);   // literal: a parameter per code would pass the engine's message size (codes hold up to 1000 characters)
    return u"SPCODE IN ("_s + quoted.join(u',') + u')';
}

ProductSearch::ProductSearch(QString connectionName) : m_connection(std::move(connectionName)) {}

ProductSearch::~ProductSearch()
{
    if (m_preload.valid())
        m_preload.wait();
}

void ProductSearch::reset()
{
    if (m_preload.valid())
        m_preload.get();
    m_hasTable.reset();
    m_loaded = false;
    m_rows.clear();
    m_rows.shrink_to_fit();
    m_gaps.clear();
    m_lastId = 0;
}

qsizetype ProductSearch::memoryBytes() const
{
    qsizetype n = qsizetype(m_rows.capacity() * sizeof(Row));
    for (const Row &r : m_rows)
        n += r.text.capacity() + r.code.capacity() * 2 + 2 * 32;   // plus the two allocations' headers
    return n;
}

bool ProductSearch::codeLess(const Row &a, const Row &b) { return codeCompare(a.code, b.code) < 0; }

std::vector<ProductSearch::Row>::iterator ProductSearch::findCode(const QString &code)
{
    Row probe;
    probe.code = code;
    auto it = std::lower_bound(m_rows.begin(), m_rows.end(), probe, codeLess);
    return it != m_rows.end() && codeCompare(it->code, code) == 0 ? it : m_rows.end();
}

namespace {
template <typename RowT>
RowT rowFrom(const QSqlQuery &q)
{
    RowT r;
    r.code = q.value(0).toString();
    QByteArray &t = r.text;
    for (int f = 0; f < ProductSearch::FieldCount; ++f) {
        r.start[f] = quint32(t.size());
        t += q.value(f).toString().toUtf8();
        t += '\0';
    }
    r.start[ProductSearch::FieldCount] = quint32(t.size());
    t += simpleUpper(q.value(ProductSearch::IMCode).toString()).toUtf8();
    t += '\0';
    r.start[ProductSearch::FieldCount + 1] = quint32(t.size());
    const QVariant state = q.value(ProductSearch::FieldCount);
    r.state = state.isNull() ? -1 : (state.toBool() ? 1 : 0);
    t.squeeze();
    return r;
}
} // namespace

ProductSearch::Snapshot ProductSearch::load(QSqlDatabase db, const QDateTime &t)
{
    Snapshot out;
    if (!InTransaction(db)) {
        // Change rows older than a day are of no use to anyone; the newest always stays, so a
        // workstation that slept through the removal notices it (see syncOnce()).
        try {
            ExecSql(db, u"DELETE FROM ZLSPCHANGE WHERE CHGTIME < DATEADD(-1 DAY TO CURRENT_TIMESTAMP) "
                        u"AND ID < (SELECT MAX(ID) FROM ZLSPCHANGE)"_s);
        } catch (const SqlError &) {
            // Another workstation is removing the same rows.
        }
    }
    const qint64 maxId = number(db, u"SELECT MAX(ID) FROM ZLSPCHANGE"_s);
    const qint64 minId = number(db, u"SELECT MIN(ID) FROM ZLSPCHANGE"_s);
    // Numbers just below the newest that are not there belong to transactions still open (or
    // rolled back); their products are read again once they appear.
    const qint64 from = std::max(maxId - 500, minId - 1);
    QSet<qint64> present;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        exec(q, u"SELECT ID FROM ZLSPCHANGE WHERE ID > "_s + QString::number(from));
        while (NextRow(q))
            present.insert(q.value(0).toLongLong());
    }
    for (qint64 id = std::max<qint64>(from + 1, 1); id <= maxId; ++id)
        if (!present.contains(id))
            out.gaps.insert(id, t);

    QSqlQuery q(db);
    q.setForwardOnly(true);
    exec(q, kColumns);
    while (NextRow(q))
        out.rows.push_back(rowFrom<Row>(q));
    std::sort(out.rows.begin(), out.rows.end(), codeLess);
    out.lastId = maxId;
    return out;
}

void ProductSearch::adopt(Snapshot &&s)
{
    m_rows = std::move(s.rows);
    m_gaps = std::move(s.gaps);
    m_lastId = s.lastId;
    m_loaded = true;
    ++m_fullLoads;
}

void ProductSearch::fullLoad() { adopt(load(QSqlDatabase::database(m_connection, false), now())); }

void ProductSearch::preload()
{
    if (m_preload.valid() || m_loaded)
        return;
    static QAtomicInt serial;
    const QString own = m_connection + u"-search-"_s + QString::number(serial.fetchAndAddRelaxed(1));
    m_preload = std::async(std::launch::async, [from = m_connection, own, t = now()]() -> std::optional<Snapshot> {
        std::optional<Snapshot> out;
        {
            QSqlDatabase db = QSqlDatabase::cloneDatabase(from, own);
            try {
                if (db.open() && hasChangeTable(db))
                    out = load(db, t);
            } catch (const SqlError &) {
                out.reset();   // the first search loads instead
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(own);
        return out;
    });
}

bool ProductSearch::sync()
{
    try {
        return syncOnce();
    } catch (...) {
        // Half an update is worse than none: load everything at the next search.
        m_loaded = false;
        throw;
    }
}

bool ProductSearch::syncOnce()
{
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.isOpen())
        return false;
    if (m_preload.valid()) {
        std::optional<Snapshot> s = m_preload.get();
        if (s && !m_loaded) {
            adopt(std::move(*s));
            m_hasTable = true;
        }
    }
    if (!m_hasTable)
        m_hasTable = hasChangeTable(db);
    if (!*m_hasTable)
        return false;
    if (!m_loaded) {
        fullLoad();
        return true;
    }
    // Rows we never read were removed (the workstation slept for more than a day).
    const qint64 minId = number(db, u"SELECT MIN(ID) FROM ZLSPCHANGE"_s);
    if (minId > m_lastId + 1) {
        fullLoad();
        return true;
    }
    const qint64 floor = m_gaps.isEmpty() ? m_lastId : std::min(m_lastId, m_gaps.firstKey() - 1);
    QStringList codes;
    QSet<qint64> fresh;
    qint64 maxId = m_lastId;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        exec(q, u"SELECT ID, SPCODE FROM ZLSPCHANGE WHERE ID > "_s + QString::number(floor) + u" ORDER BY ID"_s);
        while (NextRow(q)) {
            const qint64 id = q.value(0).toLongLong();
            if (id <= m_lastId) {
                if (m_gaps.remove(id))
                    codes << q.value(1).toString();
                continue;
            }
            fresh.insert(id);
            maxId = std::max(maxId, id);
            codes << q.value(1).toString();
        }
    }
    // Very many changes, or very many missing numbers (a large import rolled back), are cheaper
    // to take in with one load than one by one.
    if (codes.size() > kReloadAbove || maxId - m_lastId - fresh.size() > kReloadAbove) {
        fullLoad();
        return true;
    }
    const QDateTime t = now();
    for (qint64 id = m_lastId + 1; id < maxId; ++id)
        if (!fresh.contains(id))
            m_gaps.insert(id, t);
    m_lastId = maxId;
    for (auto it = m_gaps.begin(); it != m_gaps.end();)
        it = it.value().secsTo(t) > kGapSeconds ? m_gaps.erase(it) : std::next(it);
    if (!codes.isEmpty())
        reread(codes);
    return true;
}

void ProductSearch::reread(QStringList codes)
{
    codes.removeDuplicates();
    if (std::any_of(codes.begin(), codes.end(), beyondBmp)) {
        fullLoad();
        return;
    }
    QSet<QString> gone(codes.begin(), codes.end());
    std::vector<Row> fresh;
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    for (qsizetype i = 0; i < codes.size();) {
        QStringList part;
        qsizetype chars = 0;
        while (i < codes.size() && part.size() < 100 && (part.isEmpty() || chars + codes[i].size() <= kMaxCodeChars)) {
            chars += codes[i].size();
            part << codes[i++];
        }
        QSqlQuery q(db);
        q.setForwardOnly(true);
        exec(q, kColumns + u" WHERE "_s + inCondition(part));
        while (NextRow(q))
            fresh.push_back(rowFrom<Row>(q));
    }
    // Out go the old copies of every named code (the engine matches codes with trailing
    // blanks ignored, so the comparison here does too)…
    std::vector<Row> named;
    for (const QString &c : std::as_const(gone)) {
        Row r;
        r.code = c;
        named.push_back(std::move(r));
    }
    std::sort(named.begin(), named.end(), codeLess);
    m_rows.erase(std::remove_if(m_rows.begin(), m_rows.end(),
                                [&](const Row &r) { return std::binary_search(named.begin(), named.end(), r, codeLess); }),
                 m_rows.end());
    // …and in the rows as they are now.
    if (fresh.size() <= 16) {
        for (Row &r : fresh)
            m_rows.insert(std::upper_bound(m_rows.begin(), m_rows.end(), r, codeLess), std::move(r));
    } else {
        for (Row &r : fresh)
            m_rows.push_back(std::move(r));
        std::sort(m_rows.begin(), m_rows.end(), codeLess);
    }
}

std::optional<QStringList> ProductSearch::matchColumn(Field field, const QString &key, bool exact, bool enabledOnly,
                                                      int limit)
{
    if ((!exact && leftToEngine(key)) || key.contains(QChar(0)) || !sync())
        return std::nullopt;
    // Pinyin initials compare without regard to case, as the list's condition on them does.
    const bool folded = field == IMCode;
    const QByteArray k = folded ? simpleUpper(key).toUtf8() : key.toUtf8();
    const QByteArrayView kb = chopBlanks(k);
    QStringList out;
    qsizetype chars = 0;
    for (const Row &r : m_rows) {
        if (enabledOnly && r.state != 1)
            continue;
        const QByteArrayView v = r.field(folded ? int(FieldCount) : int(field));
        if (exact ? chopBlanks(v) == kb : v.indexOf(k) >= 0) {
            chars += r.code.size();
            if (beyondBmp(r.code) || chars > kMaxCodeChars)
                return std::nullopt;
            out << r.code;
            if (out.size() >= limit)
                break;
        }
    }
    return out;
}

std::optional<QStringList> ProductSearch::matchKeyword(const QString &key, int limit)
{
    if (leftToEngine(key) || !sync())
        return std::nullopt;
    const QByteArray k = key.toUtf8();
    const QByteArray ku = simpleUpper(key).toUtf8();
    QStringList out;
    qsizetype chars = 0;
    for (const Row &r : m_rows) {
        if (r.state != 1)
            continue;
        // Code … Color lie next to each other; the '\0' between them never matches a key.
        const QByteArrayView words = QByteArrayView(r.text).sliced(0, r.start[DW]);
        if (words.indexOf(k) >= 0 || r.field(FieldCount).indexOf(ku) >= 0) {
            chars += r.code.size();
            if (out.size() >= limit || beyondBmp(r.code) || chars > kMaxCodeChars)
                return std::nullopt;
            out << r.code;
        }
    }
    return out;
}
