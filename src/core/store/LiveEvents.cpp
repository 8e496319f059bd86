#include "core/store/LiveEvents.h"

#include "core/sql/SqlError.h"
#include "core/sql/SqlText.h"
#include "core/sql/Transaction.h"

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
const char *const kNames[kFamilyCount] = {"vn_bills",      "vn_stock",   "vn_products", "vn_customs",   "vn_employees",
                                          "vn_warehouses", "vn_classes", "vn_types",    "vn_operators", "vn_templates"};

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
        ExecSql(db, u"UPDATE OR INSERT INTO VNSCHEMA (NAME, VERSION) VALUES ('live-events', :v) MATCHING (NAME)"_s, p);
        tx.commit();
    } catch (const SqlError &e) {
        if (!isPermissionError(e.message()))
            throw;
        if (why)
            *why = e.message();
        return Upgrade::NotAllowed;
    }
    return Upgrade::Upgraded;
}

} // namespace LiveEvents

LiveHub::LiveHub(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &LiveHub::flush);
}

LiveHub::~LiveHub() { stop(); }

bool LiveHub::start(QSqlDatabase db)
{
    stop();
    QSqlDriver *driver = db.isOpen() ? db.driver() : nullptr;
    if (!driver || !driver->hasFeature(QSqlDriver::EventNotifications))
        return false;
    m_connection = db.connectionName();
    for (int i = 0; i < LiveEvents::kFamilyCount; ++i)
        if (!driver->subscribeToNotification(LiveEvents::EventName(LiveEvents::Family(i)))) {
            stop();
            return false;
        }
    connect(driver, &QSqlDriver::notification, this,
            [this](const QString &name, QSqlDriver::NotificationSource, const QVariant &) { onNotification(name); });
    m_active = true;
    m_sinceFlush.invalidate();
    return true;
}

void LiveHub::stop()
{
    m_timer.stop();
    m_pending.clear();
    if (!m_connection.isEmpty() && QSqlDatabase::contains(m_connection)) {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (QSqlDriver *driver = db.driver()) {
            disconnect(driver, nullptr, this, nullptr);
            if (db.isOpen())
                for (const QString &n : driver->subscribedToNotifications())
                    driver->unsubscribeFromNotification(n);
        }
    }
    m_connection.clear();
    m_active = false;
}

void LiveHub::onNotification(const QString &name)
{
    const auto family = LiveEvents::FamilyOfEvent(name);
    if (!family || !m_active)
        return;
    m_pending.insert(int(*family));
    if (m_timer.isActive())
        return;
    // A burst is gathered for a moment; and the windows refresh at most every intervalMs.
    qint64 wait = 50;
    if (m_sinceFlush.isValid())
        wait = std::max<qint64>(wait, intervalMs - m_sinceFlush.elapsed());
    m_timer.start(int(wait));
}

void LiveHub::flush()
{
    const QSet<int> pending = std::exchange(m_pending, {});
    m_sinceFlush.start();
    for (int f : pending) {
        ++m_emitted[f];
        Q_EMIT changed(LiveEvents::Family(f));
    }
}
