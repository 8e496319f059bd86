#pragma once

#include <QElapsedTimer>
#include <QMap>
#include <QStringList>
#include <optional>
#include <QObject>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QTimer>

// Live refresh: the account set's tables post a database event when a change to them commits
// (triggers VN_EV_<table>, POST_EVENT), and every attached workstation, this one included,
// hears it. One event per family of tables:
//   vn_bills      BUSBILL, BUSBILL_2            vn_stock      STOCKINFO
//   vn_products   ZLSPINFO                      vn_customs    ZLCUSTOM
//   vn_employees  ZLEMPLOYEE                    vn_warehouses ZLCKINFO
//   vn_classes    ZLSPCLASS, ZLCUSTOMCLASS, ZLEMPLOYEECLASS
//   vn_types      ZLTYPE                        vn_operators  ZLUSERINFO, ZLUSERMODULE
//   vn_templates  REPORTS
namespace LiveEvents {

enum class Family { Bills, Stock, Products, Customs, Employees, Warehouses, Classes, Types, Operators, Templates };
inline constexpr int kFamilyCount = 10;

QString EventName(Family family);                 // "vn_bills", …
std::optional<Family> FamilyOfEvent(const QString &name);

// The schema step that adds the triggers, recorded in the account set (VNSCHEMA, name
// 'live-events'); a set made by an older build gets it when it is opened.
inline constexpr int kVersion = 1;
enum class Upgrade { UpToDate, Upgraded, NotAllowed };
// Adds the triggers once. NotAllowed (with the engine's text in *why) when the user may not
// change the schema: nothing is changed and the program works on without live refresh.
// Throws SqlError on other failures.
Upgrade UpgradeSchema(QSqlDatabase db, QString *why = nullptr);
// Whether the set has the step recorded (and so the triggers).
bool HasTriggers(QSqlDatabase db);

// Which products changed since a list last looked (the change table ZLSPCHANGE), so that a
// long product list reads again only those rows. A change number below the newest one read
// that is not there yet (its transaction was still open) is asked for again each time, for
// half an hour.
struct ProductChangeCursor
{
    qint64 mark = -1;                    // -1: not started
    QMap<qint64, qint64> gaps;           // missing number → when first missed (ms since epoch)
};
// Starts the cursor at the newest change. Throws SqlError.
void StartProductCursor(QSqlDatabase db, ProductChangeCursor &cursor);
// The codes changed since the cursor (each once), and moves it on; nullopt when more than
// `limit` changed or the cursor was not started (read the whole list again). Throws SqlError.
std::optional<QStringList> ProductsChangedSince(QSqlDatabase db, ProductChangeCursor &cursor, int limit = 200);

} // namespace LiveEvents

namespace NativeFirebird {
class DatabaseEvents;
}

// Listens to the events on one connection and tells the windows which families changed:
// one signal per family per burst, at most every `intervalMs` (the first one about 50 ms
// after the first event of a burst, so a commit touching several tables comes as one).
class LiveHub : public QObject
{
    Q_OBJECT
public:
    explicit LiveHub(QObject *parent = nullptr);
    ~LiveHub() override;

    // Subscribes on the connection; false when the driver cannot (nothing then arrives).
    bool start(QSqlDatabase db);
    void stop();
    bool active() const { return m_active; }
    int intervalMs = 500;
    // How many times each family was told (for tests and the benchmark).
    int emitted(LiveEvents::Family f) const { return m_emitted[int(f)]; }

Q_SIGNALS:
    void changed(LiveEvents::Family family);
    // The connection is gone: nothing more will come (said once by the data module).
    void lost();

private:
    void onNotification(const QString &name);
    void flush();

    NativeFirebird::DatabaseEvents *m_events;
    bool m_active = false;
    QSet<int> m_pending;
    QTimer m_timer;
    QElapsedTimer m_sinceFlush;
    int m_emitted[LiveEvents::kFamilyCount] = {};
};
