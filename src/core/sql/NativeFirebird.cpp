/*
 * Talks to Firebird through the client library's C calls, next to Qt's driver. ReadOnlyQuery
 * borrows the driver's attachment and InspectFile opens its own; both go through query, which
 * starts a read-only transaction, prepares the text, sizes the output descriptor and lets
 * runPrepared turn each row into QVariants. Failures there become SqlError, while destructors drop
 * the statement and roll back. DatabaseEvents is a loop of its own: start queues a request,
 * eventCallback stores the counts on the library's thread, and deliver, on the object's thread,
 * queues the next request and emits the signals.
 */
#include "core/sql/NativeFirebird.h"

#include <QPointer>
#include <mutex>

#include "core/base/Money.h"
#include "core/sql/SqlError.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QSqlDriver>
#include <QTime>

#include <condition_variable>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <ibase.h>

using namespace Qt::StringLiterals;

namespace NativeFirebird {
namespace {

constexpr unsigned short kDialect = 3;

// The engine's words for a failed call, one line per message of the status vector.
QString statusText(const ISC_STATUS *status)
{
    QStringList lines;
    char buf[1024];
    const ISC_STATUS *p = status;
    while (fb_interpret(buf, sizeof buf, &p) > 0)
        lines << QString::fromUtf8(buf);
    return lines.join(u' ');
}

[[noreturn]] void fail(const ISC_STATUS *status) { throw SqlError(statusText(status)); }

// Read-only, reading what others committed, never waiting for a lock.
const char kReadOnlyTpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version,
                             isc_tpb_nowait};

// Rolls back when it goes out of scope, so an exception between prepare and the last fetch leaves
// no transaction open. Copies are forbidden because two destructors would end the same handle.
class ReadOnlyTransaction
{
public:
    explicit ReadOnlyTransaction(isc_db_handle *db) : m_db(db)
    {
        ISC_STATUS_ARRAY status;
        if (isc_start_transaction(status, &m_tr, 1, m_db, short(sizeof kReadOnlyTpb), kReadOnlyTpb))
            fail(status);
    }
    ~ReadOnlyTransaction()
    {
        ISC_STATUS_ARRAY status;
        if (m_tr)   // a COMMIT or ROLLBACK in the text may have ended it already
            isc_rollback_transaction(status, &m_tr);
    }
    ReadOnlyTransaction(const ReadOnlyTransaction &) = delete;
    ReadOnlyTransaction &operator=(const ReadOnlyTransaction &) = delete;
    isc_tr_handle *handle() { return &m_tr; }

private:
    isc_db_handle *m_db;
    isc_tr_handle m_tr = 0;
};

// Owns a statement handle in the same way. In query it is declared after the transaction, so it is
// dropped first, while the transaction still exists.
class Statement
{
public:
    explicit Statement(isc_db_handle *db)
    {
        ISC_STATUS_ARRAY status;
        if (isc_dsql_allocate_statement(status, db, &m_stmt))
            fail(status);
    }
    ~Statement()
    {
        ISC_STATUS_ARRAY status;
        if (m_stmt)
            isc_dsql_free_statement(status, &m_stmt, DSQL_drop);
    }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    isc_stmt_handle *handle() { return &m_stmt; }

private:
    isc_stmt_handle m_stmt = 0;
};

// The descriptor ends in an array of column entries, so its memory is a byte vector sized for n of
// them, at least one. sqln is that capacity, sqld the count the engine reports. Pointers taken
// from da() do not survive assigning a new Sqlda.
struct Sqlda
{
    explicit Sqlda(int n) : bytes(XSQLDA_LENGTH(std::max(n, 1)), 0)
    {
        da()->version = SQLDA_VERSION1;
        da()->sqln = short(std::max(n, 1));
    }
    XSQLDA *da() { return reinterpret_cast<XSQLDA *>(bytes.data()); }
    std::vector<char> bytes;
};

QString columnName(const XSQLVAR &v)
{
    const QByteArray alias(v.aliasname, v.aliasname_length);
    return QString::fromUtf8(alias.isEmpty() ? QByteArray(v.sqlname, v.sqlname_length) : alias).trimmed();
}

// The low bit of sqltype only says that the column may be null: 496 and 497 are both SQL_LONG.
int baseType(const XSQLVAR &v) { return v.sqltype & ~1; }

// A NUMERIC arrives as an integer with a negative scale, hence Money. The type describes the
// column, not the QVariant: floating columns, and scales finer than four decimals, are Money here
// while valueOf returns a double.
FieldType typeOf(const XSQLVAR &v)
{
    switch (baseType(v)) {
    case SQL_SHORT:
    case SQL_LONG:
        return v.sqlscale < 0 ? FieldType::Money : FieldType::Integer;
    case SQL_INT64:
        return v.sqlscale < 0 ? FieldType::Money : FieldType::LargeInt;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return FieldType::Money;
    case SQL_BOOLEAN:
        return FieldType::Boolean;
    case SQL_TYPE_DATE:
        return FieldType::Date;
    case SQL_TYPE_TIME:
        return FieldType::Time;
    case SQL_TIMESTAMP:
        return FieldType::DateTime;
    case SQL_BLOB:
        return v.sqlsubtype == 1 ? FieldType::String : FieldType::Blob;
    default:
        return FieldType::String;
    }
}

QVariant scaled(qint64 value, int scale)
{
    if (scale == 0)
        return value;
    if (scale >= -4) {   // exact, as the program keeps money
        // Units are ten-thousandths: 12345 at scale -2 is 123.45, so it is multiplied by 10 twice
        // to 1234500. At scale -4 the loop does not run.
        qint64 units = value;
        for (int i = scale; i > -4; --i)
            units *= 10;
        return QVariant::fromValue(Money::fromUnits(units));
    }
    double d = double(value);
    for (int i = 0; i < -scale; ++i)
        d /= 10;
    return d;
}

QByteArray readBlob(isc_db_handle *db, isc_tr_handle *tr, ISC_QUAD *id)
{
    ISC_STATUS_ARRAY status;
    isc_blob_handle blob = 0;
    if (isc_open_blob2(status, db, tr, &blob, id, 0, nullptr))
        fail(status);
    QByteArray out;
    char seg[16384];
    for (;;) {
        unsigned short got = 0;
        const ISC_STATUS rc = isc_get_segment(status, &blob, &got, sizeof seg, seg);
        // isc_segment is no failure: the segment is longer than seg, and the next call brings its
        // rest. A segment of 20000 bytes comes as 16384 and then 3616.
        if (rc && status[1] != isc_segment) {
            if (status[1] == isc_segstr_eof)
                break;
            ISC_STATUS_ARRAY closing;
            isc_close_blob(closing, &blob);
            fail(status);
        }
        out.append(seg, got);
    }
    isc_close_blob(status, &blob);
    return out;
}

// A value of the type as the client library left it in the buffer (not necessarily aligned).
template <typename T>
T stored(const char *data)
{
    T x {};
    std::memcpy(&x, data, sizeof x);
    return x;
}

QVariant valueOf(const XSQLVAR &v, isc_db_handle *db, isc_tr_handle *tr)
{
    // An indicator of -1 means NULL, which becomes an invalid QVariant; it counts only for columns
    // that can be null.
    if ((v.sqltype & 1) && *v.sqlind == -1)
        return {};
    const char *data = v.sqldata;
    switch (baseType(v)) {
    case SQL_TEXT:
        return QString::fromUtf8(data, v.sqllen);
    case SQL_VARYING:
        return QString::fromUtf8(data + sizeof(short), stored<short>(data));
    case SQL_SHORT:
        return scaled(stored<short>(data), v.sqlscale);
    case SQL_LONG:
        return scaled(stored<ISC_LONG>(data), v.sqlscale);
    case SQL_INT64:
        return scaled(stored<ISC_INT64>(data), v.sqlscale);
    case SQL_FLOAT:
        return double(stored<float>(data));
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        return stored<double>(data);
    case SQL_BOOLEAN:
        return *data != 0;
    case SQL_TYPE_DATE: {
        ISC_DATE d = stored<ISC_DATE>(data);
        struct tm t {};
        isc_decode_sql_date(&d, &t);
        // tm counts years from 1900 and months from 0: 124, 0, 15 is 15 January 2024.
        return QDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
    }
    case SQL_TYPE_TIME:
        // Firebird counts time in ten-thousandths of a second: 123456789 / 10 is 12345678 ms, or
        // 03:25:45.678.
        return QTime::fromMSecsSinceStartOfDay(int(stored<ISC_TIME>(data) / 10));
    case SQL_TIMESTAMP: {
        ISC_TIMESTAMP ts = stored<ISC_TIMESTAMP>(data);
        struct tm t {};
        isc_decode_sql_date(&ts.timestamp_date, &t);
        return QDateTime(QDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday),
                         QTime::fromMSecsSinceStartOfDay(int(ts.timestamp_time / 10)));
    }
    case SQL_BLOB: {
        ISC_QUAD id = stored<ISC_QUAD>(data);
        const QByteArray bytes = readBlob(db, tr, &id);
        return v.sqlsubtype == 1 ? QVariant(QString::fromUtf8(bytes)) : QVariant(bytes);
    }
    case SQL_ARRAY:
        return u"(ARRAY)"_s;
    default:
        return {};
    }
}

// The client library's handle of the driver's attachment (the driver hands out its value).
isc_db_handle attachmentOf(const QSqlDatabase &db)
{
    const QVariant h = db.isOpen() && db.driver() ? db.driver()->handle() : QVariant();
    if (!h.isValid() || h.metaType().sizeOf() != int(sizeof(isc_db_handle)))
        throw SqlError(u"数据库没有连接。"_s);
    isc_db_handle handle = 0;
    std::memcpy(&handle, h.constData(), sizeof handle);
    if (!handle)
        throw SqlError(u"数据库没有连接。"_s);
    return handle;
}

// The kind of a prepared statement (isc_info_sql_stmt_select, …_exec_procedure, …).
int statementType(isc_stmt_handle *stmt)
{
    ISC_STATUS_ARRAY status;
    const char items[] = {isc_info_sql_stmt_type};
    char buf[16] = {};
    if (isc_dsql_sql_info(status, stmt, sizeof items, items, sizeof buf, buf))
        fail(status);
    if (buf[0] != isc_info_sql_stmt_type)
        return 0;
    // The answer is the item byte, a two-byte length and the number, low byte first: with length 4
    // the number is in bytes 3 to 6.
    const short len = short(isc_vax_integer(buf + 1, 2));
    return int(isc_vax_integer(buf + 3, len));
}

// Fetches every row of a prepared statement into rows.
Rows runPrepared(isc_db_handle *db, isc_tr_handle *tr, isc_stmt_handle *stmt, Sqlda &out)
{
    ISC_STATUS_ARRAY status;
    Rows result;
    const int n = out.da()->sqld;
    // One buffer and one null indicator per column, filled anew by each fetch. The descriptor
    // points into them, so the vectors get their full size now and must not be resized while the
    // statement runs.
    std::vector<std::vector<char>> buffers(size_t(std::max(n, 0)));
    std::vector<short> nulls(size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i) {
        XSQLVAR &v = out.da()->sqlvar[i];
        // A VARCHAR with sqllen 40 needs 42 bytes because of its length prefix; a SMALLINT's 2
        // bytes are raised to 8.
        const size_t len = baseType(v) == SQL_VARYING ? size_t(v.sqllen) + sizeof(short) : size_t(v.sqllen);
        buffers[size_t(i)].assign(std::max<size_t>(len, 8), 0);
        v.sqldata = buffers[size_t(i)].data();
        v.sqlind = &nulls[size_t(i)];
        result.columns << columnName(v);
        result.types << typeOf(v);
    }
    if (statementType(stmt) == isc_info_sql_stmt_exec_procedure) {
        // A procedure without SUSPEND hands back its one row as it runs.
        if (isc_dsql_execute2(status, tr, stmt, kDialect, nullptr, out.da()))
            fail(status);
        QVariantList row;
        for (int i = 0; i < n; ++i)
            row << valueOf(out.da()->sqlvar[i], db, tr);
        result.rows << row;
        return result;
    }
    if (isc_dsql_execute(status, tr, stmt, kDialect, nullptr))
        fail(status);
    if (n == 0)
        return result;
    for (;;) {
        const ISC_STATUS rc = isc_dsql_fetch(status, stmt, kDialect, out.da());
        // 100 is the end of the rows, any other value but 0 an error. With no rows, columns and
        // types are still filled.
        if (rc == 100)
            break;
        if (rc)
            fail(status);
        QVariantList row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row << valueOf(out.da()->sqlvar[i], db, tr);
        result.rows << row;
    }
    return result;
}

Rows query(isc_db_handle *db, const QString &sql)
{
    ISC_STATUS_ARRAY status;
    ReadOnlyTransaction tr(db);
    Statement stmt(db);
    Sqlda out(20);
    const QByteArray text = sql.toUtf8();
    if (isc_dsql_prepare(status, tr.handle(), stmt.handle(), 0, text.constData(), kDialect, out.da()))
        fail(status);
    // A statement without columns is not a query: it is not run at all.
    if (out.da()->sqld == 0)
        throw SqlError(u"该语句没有返回数据。"_s);
    // When the result is wider than the descriptor, prepare gives only the number. With 35 columns
    // sqld is 35 and sqln 20, so a descriptor for 35 is made and described again.
    if (out.da()->sqld > out.da()->sqln) {
        const int n = out.da()->sqld;
        out = Sqlda(n);
        if (isc_dsql_describe(status, stmt.handle(), kDialect, out.da()))
            fail(status);
    }
    return runPrepared(db, tr.handle(), stmt.handle(), out);
}

} // namespace

Rows ReadOnlyQuery(const QSqlDatabase &db, const QString &sql)
{
    isc_db_handle handle = attachmentOf(db);
    return query(&handle, sql);
}

FileFacts InspectFile(const QString &file, int timeoutMs)
{
    QByteArray dpb;
    dpb.append(char(isc_dpb_version1));
    // Each entry is a tag, one length byte and the value, so a value must be no longer than 255
    // bytes. The version byte comes once, in front of them.
    auto add = [&dpb](char tag, const QByteArray &value) {
        dpb.append(tag);
        dpb.append(char(value.size()));
        dpb.append(value);
    };
    add(isc_dpb_user_name, "SYSDBA");
    add(isc_dpb_lc_ctype, "UTF8");
    add(isc_dpb_no_db_triggers, QByteArray(1, char(1)));
    const QByteArray path = QFile::encodeName(file);

    ISC_STATUS_ARRAY status;
    isc_db_handle db = 0;
    if (isc_attach_database(status, 0, path.constData(), &db, short(dpb.size()), dpb.constData()))
        fail(status);

    // A watchdog cancels whatever runs longer than the time given.
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    std::thread watchdog([&] {
        std::unique_lock lock(m);
        // True means finish came first. The wait tests done before it sleeps, so a query that ends
        // before this thread gets going is not missed. On timeout the cancel makes the running
        // call fail, query throws, and the catch below cleans up.
        if (!cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return done; })) {
            ISC_STATUS_ARRAY s;
            fb_cancel_operation(s, &db, fb_cancel_raise);
        }
    });
    // Must run once on both paths: destroying a thread that was not joined ends the program.
    // Joining comes before detaching, so the cancel cannot reach a handle that is already closed.
    auto finish = [&] {
        {
            std::lock_guard lock(m);
            done = true;
        }
        cv.notify_all();
        watchdog.join();
        ISC_STATUS_ARRAY s;
        isc_detach_database(s, &db);
    };
    FileFacts facts;
    try {
        // Database-wide and DDL triggers have types from 8192 on; a table's stay below 256.
        const Rows r = query(&db, u"SELECT (SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'BUSBILL'), "
                                  "(SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_TYPE >= 8192) "
                                  "FROM RDB$DATABASE"_s);
        if (!r.rows.isEmpty()) {
            facts.hasBillTable = r.rows[0][0].toInt() == 1;
            facts.databaseTriggers = r.rows[0][1].toInt();
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
    return facts;
}

// ---- database events -------------------------------------------------------------------

// What the client library's callback may touch. It is never freed once a request was queued
// with it: a delivery can come after the request was cancelled.
struct DatabaseEvents::State
{
    // Guards owner, delivered, posted and lost, the fields the callback uses. The callback leaves
    // the rest alone.
    std::mutex lock;
    DatabaseEvents *owner = nullptr;   // null once stopped
    QByteArray delivered;              // the latest counts the library handed over
    bool posted = false;               // a delivery waits for the owner's thread
    isc_db_handle db = 0;
    ISC_LONG id = 0;
    ISC_UCHAR *eventBuffer = nullptr;
    ISC_UCHAR *resultBuffer = nullptr;
    short length = 0;
    bool first = true;                 // the first delivery only gives the counts so far
    bool lost = false;                 // delivered with nothing: the attachment is gone
    QStringList names;
};

namespace {
// Runs on the library's thread, so it emits nothing and only leaves a note for deliver. The lock
// is held while the call is posted: stop must take it to clear owner, so the owner cannot be
// destroyed in between.
void eventCallback(void *arg, ISC_USHORT length, const ISC_UCHAR *updated)
{
    auto *st = static_cast<DatabaseEvents::State *>(arg);
    std::lock_guard<std::mutex> guard(st->lock);
    if (!st->owner)
        return;
    if (!updated || length == 0) {
        // The library calls with nothing when the attachment is gone (a server or network lost).
        st->lost = true;
        if (!st->posted) {
            st->posted = true;
            QMetaObject::invokeMethod(st->owner, "deliver", Qt::QueuedConnection);
        }
        return;
    }
    // The counts are running totals, so a newer delivery may replace one not yet handled without
    // losing an event.
    st->delivered = QByteArray(reinterpret_cast<const char *>(updated), length);
    if (!st->posted) {
        st->posted = true;
        QMetaObject::invokeMethod(st->owner, "deliver", Qt::QueuedConnection);
    }
}
} // namespace

DatabaseEvents::DatabaseEvents(QObject *parent) : QObject(parent) {}

DatabaseEvents::~DatabaseEvents() { stop(); }

void DatabaseEvents::start(const QSqlDatabase &db, const QStringList &names)
{
    stop();
    if (names.isEmpty() || names.size() > 15)
        throw SqlError(u"事件名称的个数不对。"_s);
    auto *st = new State;
    st->db = attachmentOf(db);
    st->names = names;
    QList<QByteArray> raw;
    for (const QString &n : names)
        raw << n.toLatin1();
    const char *p[15] = {};
    for (int i = 0; i < raw.size(); ++i)
        p[i] = raw[i].constData();
    st->length = short(isc_event_block(&st->eventBuffer, &st->resultBuffer, ISC_USHORT(raw.size()), p[0], p[1], p[2],
                                       p[3], p[4], p[5], p[6], p[7], p[8], p[9], p[10], p[11], p[12], p[13], p[14]));
    // Set before the request is queued: the callback may come at once on another thread and would
    // drop the delivery if owner were null.
    st->owner = this;
    ISC_STATUS_ARRAY status;
    if (isc_que_events(status, &st->db, &st->id, st->length, st->eventBuffer, eventCallback, st)) {
        st->owner = nullptr;   // nothing was queued, but the state stays as the rule says
        fail(status);
    }
    m_state = st;
}

void DatabaseEvents::stop()
{
    State *st = std::exchange(m_state, nullptr);
    if (!st)
        return;
    {
        std::lock_guard<std::mutex> guard(st->lock);
        st->owner = nullptr;
    }
    ISC_STATUS_ARRAY status;
    isc_cancel_events(status, &st->db, &st->id);   // a closed attachment has nothing queued
    // A delivery already under way needs the attachment for a moment: detaching at once could
    // wait for it while it waits for the detach (seen with the embedded engine). Give it time
    // to find the request cancelled.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
}

void DatabaseEvents::deliver()
{
    State *st = m_state;
    if (!st)
        return;
    QByteArray counts;
    bool lost = false;
    {
        // posted is cleared under the same lock that takes the counts, so a delivery arriving just
        // after this posts a new call instead of being left unread.
        std::lock_guard<std::mutex> guard(st->lock);
        counts = std::exchange(st->delivered, {});
        lost = std::exchange(st->lost, false);
        st->posted = false;
    }
    if (lost) {
        {
            std::lock_guard<std::mutex> guard(st->lock);
            st->owner = nullptr;
        }
        m_state = nullptr;
        Q_EMIT connectionLost();
        return;
    }
    if (counts.isEmpty())
        return;
    std::memcpy(st->resultBuffer, counts.constData(), std::min<qsizetype>(counts.size(), st->length));
    // One difference per name, in the order of names: totals going from 3 and 7 to 3 and 9 give 0
    // and 2. The call also brings eventBuffer up to date, so the next request waits for changes
    // from there.
    ISC_ULONG changed[20] = {};
    isc_event_counts(changed, st->length, st->eventBuffer, st->resultBuffer);
    const bool first = std::exchange(st->first, false);
    // Listen again before telling anyone: a slot may stop the listener.
    ISC_STATUS_ARRAY status;
    if (isc_que_events(status, &st->db, &st->id, st->length, st->eventBuffer, eventCallback, st)) {
        {
            std::lock_guard<std::mutex> guard(st->lock);
            st->owner = nullptr;
        }
        m_state = nullptr;
        Q_EMIT connectionLost();
    }
    // A counter that stood at 7 before start shows up as 7 changes here; those are old events and
    // are not reported.
    if (first)
        return;
    const QStringList names = st->names;
    // A slot may delete this object; self is then null and the loop ends. A name posted twice
    // since the last delivery fires once.
    QPointer<DatabaseEvents> self(this);
    for (int i = 0; i < names.size() && self; ++i)
        if (changed[i] > 0)
            Q_EMIT fired(names[i]);
}

} // namespace NativeFirebird
