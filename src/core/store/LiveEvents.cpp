/*
 * Carries table changes in the database to the windows as signals per family. UpgradeSchema gives
 * the listed tables a trigger that posts their family's event, and LiveHub subscribes to the same
 * names, so both sides rest on one table of families and names. A notification joins a pending
 * set, a single-shot timer gathers the burst, and flush emits one signal per family. An event says
 * only that something in a family changed; for products, the cursor functions read the change
 * table to find which codes. A cursor has to be started before it can be asked.
 */
#include "core/store/LiveEvents.h"

#include "core/sql/SqlError.h"
#include "core/sql/SqlText.h"
#include "core/sql/Transaction.h"

#include <QDateTime>
#include "core/sql/NativeFirebird.h"

#include <QSqlDriver>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace LiveEvents {
namespace {

struct TableFamily
{
    const char *table;
    Family family;
};
const TableFamily kTables[] = {
    {"BUSBILL", Family::Bills},         {"BUSBILL_2", Family::Bills},        {"STOCKINFO", Family::Stock},
    {"ZLSPINFO", Family::Products},     {"ZLCUSTOM", Family::Customs},       {"ZLEMPLOYEE", Family::Employees},
    {"ZLCKINFO", Family::Warehouses},   {"ZLSPCLASS", Family::Classes},      {"ZLCUSTOMCLASS", Family::Classes},
    {"ZLEMPLOYEECLASS", Family::Classes}, {"ZLTYPE", Family::Types},         {"ZLUSERINFO", Family::Operators},
    {"ZLUSERMODULE", Family::Operators}, {"REPORTS", Family::Templates},
};
// Indexed by the numeric value of Family, so the order here must follow the enum. Existing
// triggers hold these texts, so a renamed event is not heard until the triggers are made again.
const char *const kNames[kFamilyCount] = {"vn_bills",      "vn_stock",   "vn_products", "vn_customs",   "vn_employees",
                                          "vn_warehouses", "vn_classes", "vn_types",    "vn_operators", "vn_templates"};

// Recognises a refusal by the wording of the engine's message. A failed metadata update counts
// only if the text also speaks of permission, since such an update can fail for other reasons.
bool isPermissionError(const QString &text)
{
    const QString t = text.toLower();
    return t.contains(u"no permission"_s) || (t.contains(u"unsuccessful metadata update"_s) && t.contains(u"permission"_s));
}

} // namespace

QString EventName(Family family) { return QString::fromLatin1(kNames[int(family)]); }

std::optional<Family> FamilyOfEvent(const QString &name)
{
    for (int i = 0; i < kFamilyCount; ++i)
        if (name == QLatin1StringView(kNames[i]))
            return Family(i);
    return std::nullopt;
}

bool HasTriggers(QSqlDatabase db)
{
    // Asked first because a SELECT on a table that does not exist is itself an error; the && below
    // then skips it. With no 'live-events' row MAX gives null, which reads as 0 and so falls below
    // kVersion.
    const bool table = SelectValue(db, u"SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'VNSCHEMA'"_s).toInt() > 0;
    return table && SelectValue(db, u"SELECT MAX(VERSION) FROM VNSCHEMA WHERE NAME = 'live-events'"_s).toInt() >= kVersion;
}

Upgrade UpgradeSchema(QSqlDatabase db, QString *why)
{
    if (HasTriggers(db))
        return Upgrade::UpToDate;
    try {
        // The engine applies DDL at commit: the table and the triggers in one transaction (a
        // refusal leaves nothing), the record after it. A record that did not get written
        // only means the idempotent step runs again at the next opening.
        {
            Transaction tx(db);
            if (SelectValue(db, u"SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'VNSCHEMA'"_s).toInt() == 0)
                ExecSql(db, u"CREATE TABLE VNSCHEMA (NAME VARCHAR(100) NOT NULL PRIMARY KEY, VERSION INTEGER NOT NULL, "
                            u"DONE TIMESTAMP DEFAULT CURRENT_TIMESTAMP)"_s);
            // For example ZLSPCLASS gets VN_EV_ZLSPCLASS, which posts vn_classes, as do the two
            // other class tables. CREATE OR ALTER lets the loop run again over triggers that
            // already exist.
            for (const TableFamily &t : kTables) {
                // Names come only from the table above.
                ExecSql(db, u"CREATE OR ALTER TRIGGER VN_EV_%1 FOR %1 ACTIVE AFTER INSERT OR UPDATE OR DELETE "
                            u"POSITION 100 AS BEGIN POST_EVENT '%2'; END"_s.arg(QString::fromLatin1(t.table),
                                                                                 EventName(t.family)));
            }
            tx.commit();
        }
        Transaction tx(db);
        SqlParams p;
        p.set(u"v"_s, kVersion);
        // MATCHING (NAME) keeps a single row per step, so a repeated run updates the version
        // instead of breaking the primary key.
        ExecSql(db, u"UPDATE OR INSERT INTO VNSCHEMA (NAME, VERSION) VALUES ('live-events', :v) MATCHING (NAME)"_s, p);
        tx.commit();
    } catch (const SqlError &e) {
        // Only a missing right is turned into a result; any other failure goes on to the caller.
        if (!isPermissionError(e.message()))
            throw;
        if (why)
            *why = e.message();
        return Upgrade::NotAllowed;
    }
    return Upgrade::Upgraded;
}

void StartProductCursor(QSqlDatabase db, ProductChangeCursor &cursor)
{
    cursor.gaps.clear();
    // An empty change table gives 0, not -1, so the cursor still counts as started.
    cursor.mark = SelectValue(db, u"SELECT COALESCE(MAX(ID), 0) FROM ZLSPCHANGE"_s).toLongLong();
    // Numbers just below the newest that are not there yet belong to transactions still open:
    // they are asked for again like any other gap.
    SqlParams p;
    p.set(u"low"_s, cursor.mark - 100);
    QSqlQuery q = RunQuery(db, u"SELECT ID FROM ZLSPCHANGE WHERE ID > :low"_s, p);
    QSet<qint64> present;
    while (NextRow(q))
        present.insert(q.value(0).toLongLong());
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (qint64 id = std::max<qint64>(1, cursor.mark - 100); id < cursor.mark; ++id)
        if (!present.contains(id))
            cursor.gaps.insert(id, now);
}

std::optional<QStringList> ProductsChangedSince(QSqlDatabase db, ProductChangeCursor &cursor, int limit)
{
    // Each gap adds a condition and a parameter to the query, hence the cap. Past it the answer
    // stays nullopt until StartProductCursor clears the gaps.
    if (cursor.mark < 0 || cursor.gaps.size() > 100)
        return std::nullopt;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // One row beyond the limit shows that there is more: with limit 200, a 201st row means
    // nullopt. The cursor is left untouched in that case.
    QString sql = u"SELECT FIRST %1 ID, SPCODE FROM ZLSPCHANGE WHERE ID > :mark"_s.arg(limit + 1);
    SqlParams p;
    p.set(u"mark"_s, cursor.mark);
    int g = 0;
    for (auto it = cursor.gaps.cbegin(); it != cursor.gaps.cend(); ++it, ++g) {
        const QString name = u"g%1"_s.arg(g);
        sql += u" OR ID = :"_s + name;
        p.set(name, it.key());
    }
    sql += u" ORDER BY ID"_s;
    QSqlQuery q = RunQuery(db, sql, p);
    QStringList codes;
    qint64 newest = cursor.mark;
    QSet<qint64> seen;
    int fresh = 0;
    int read = 0;
    while (NextRow(q)) {
        ++read;
        const qint64 id = q.value(0).toLongLong();
        const QString code = q.value(1).toString().trimmed();
        seen.insert(id);
        if (id > cursor.mark)
            ++fresh;
        newest = std::max(newest, id);
        if (!codes.contains(code))
            codes << code;
    }
    // A full page may have left changes unread: read the whole list instead.
    if (fresh > limit || read > limit)
        return std::nullopt;
    // Numbers skipped between the old mark and the newest: their transactions may commit yet.
    for (auto it = cursor.gaps.begin(); it != cursor.gaps.end();)
        it = seen.contains(it.key()) || now - it.value() > 30 * 60 * 1000 ? cursor.gaps.erase(it) : std::next(it);
    // With mark 10 and rows 11 and 13 read, 12 becomes a gap and the mark moves to 13; the next
    // call asks for ID > 13 OR ID = 12. The loop may stop at 101 gaps, which makes the next call
    // return nullopt.
    for (qint64 id = cursor.mark + 1; id < newest && cursor.gaps.size() <= 100; ++id)
        if (!seen.contains(id))
            cursor.gaps.insert(id, now);
    cursor.mark = newest;
    return codes;
}

} // namespace LiveEvents

LiveHub::LiveHub(QObject *parent)
    : QObject(parent), m_events(new NativeFirebird::DatabaseEvents(this))
{
    connect(m_events, &NativeFirebird::DatabaseEvents::fired, this, &LiveHub::onNotification);
    connect(m_events, &NativeFirebird::DatabaseEvents::connectionLost, this, [this] {
        // Read before stop() clears it, so lost() is emitted only if the hub was listening.
        const bool was = m_active;
        stop();
        if (was)
            Q_EMIT lost();
    });
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &LiveHub::flush);
}

LiveHub::~LiveHub() { stop(); }

bool LiveHub::start(QSqlDatabase db)
{
    stop();
    if (!db.isOpen())
        return false;
    QStringList names;
    for (int i = 0; i < LiveEvents::kFamilyCount; ++i)
        names << LiveEvents::EventName(LiveEvents::Family(i));
    try {
        m_events->start(db, names);
    } catch (const SqlError &) {
        return false;
    }
    // Set only once the subscription succeeded; onNotification drops whatever arrives while it is
    // false.
    m_active = true;
    // Forgets the flush of an earlier connection, so the first burst waits just the 50 ms.
    m_sinceFlush.invalidate();
    return true;
}

void LiveHub::stop()
{
    m_timer.stop();
    m_pending.clear();
    m_events->stop();
    m_active = false;
}

void LiveHub::onNotification(const QString &name)
{
    const auto family = LiveEvents::FamilyOfEvent(name);
    if (!family || !m_active)
        return;
    m_pending.insert(int(*family));
    // A running timer is not restarted, so a steady stream of events cannot put the flush off.
    if (m_timer.isActive())
        return;
    // A burst is gathered for a moment; and the windows refresh at most every intervalMs.
    qint64 wait = 50;
    // With intervalMs 500, a flush 200 ms ago gives a wait of 300; one 480 ms ago would give 20,
    // so the 50 holds.
    if (m_sinceFlush.isValid())
        wait = std::max<qint64>(wait, intervalMs - m_sinceFlush.elapsed());
    m_timer.start(int(wait));
}

void LiveHub::flush()
{
    // Emptied before emitting, so a notification that arrives while a slot runs goes into a new
    // set and is kept for the next flush.
    const QSet<int> pending = std::exchange(m_pending, {});
    m_sinceFlush.start();
    for (int f : pending) {
        ++m_emitted[f];
        Q_EMIT changed(LiveEvents::Family(f));
    }
}
