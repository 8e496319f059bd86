#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <future>
#include <optional>
#include <vector>

// The searched columns of every product, kept in memory: a containing search ("LIKE '%key%'")
// can use no index, and on a large product table reading the wide rows costs far more than the
// comparison. The copy follows the database through the change table ZLSPCHANGE, which the
// product table's trigger fills: before each search the rows added since the last search are
// read and those products read again, so changes made on other workstations are seen too.
//
// A search only chooses product codes. The caller reads the rows themselves from the database
// with the codes and its own condition, so what is shown is always the current row.
//
// Matching follows the engine: a containing search compares the exact text (case matters),
// an exact search ignores trailing blanks, and the product picker's pinyin initials are
// compared in capitals. Keys with the wildcards "%" or "_" are left to the engine.
class ProductSearch
{
public:
    // In this order the picker's keyword columns (Code … Color) lie next to each other.
    enum Field { Code, Name, Kg, Sn, Note, PinPai, Color, DW, IMCode, FieldCount };
    // "SpCode", "IMCode", … (any case) to the field; nullopt for a column not kept here.
    static std::optional<Field> fieldFromColumn(QStringView column);

    explicit ProductSearch(QString connectionName);
    ~ProductSearch();
    ProductSearch(const ProductSearch &) = delete;
    ProductSearch &operator=(const ProductSearch &) = delete;

    // Starts loading the copy in the background, on a connection of its own, so that the
    // first search after logging in need not wait for it.
    void preload();

    // Codes of the products whose column contains the key (or equals it), in code order, at
    // most `limit` of them; only enabled products when `enabledOnly`. nullopt: answer with SQL
    // (also when the codes would make the statement too long).
    std::optional<QStringList> matchColumn(Field field, const QString &key, bool exact, bool enabledOnly,
                                           int limit);
    // The picker's keyword: enabled products whose code, name, model (规格), barcode, note,
    // brand or colour contains the key, or whose pinyin initials contain it in any case.
    // nullopt when more than `limit` match (listing them costs more than the scan) or the key
    // is left to the engine.
    std::optional<QStringList> matchKeyword(const QString &key, int limit);

    // "SPCODE IN ('a','b')" with the quotes doubled, or "1=0" for no code.
    static QString inCondition(const QStringList &codes);

    // Brings the copy up to date. False when the account set has no change table (made by an
    // older version); searches then go to the engine. Throws SqlError.
    bool sync();
    void reset();

    qsizetype size() const { return qsizetype(m_rows.size()); }
    // What the copy takes in memory, roughly (for the benchmarks).
    qsizetype memoryBytes() const;
    int fullLoads() const { return m_fullLoads; }
    int pendingChanges() const { return int(m_gaps.size()); }

    // A change number that is missing (its transaction still open, or rolled back) is looked
    // for again at each search for this long, then given up.
    static constexpr int kGapSeconds = 30 * 60;
    // The codes chosen for one statement stay below this many characters: the engine takes
    // statements of at most 64 KB, and a code may be 1,000 characters long.
    static constexpr qsizetype kMaxCodeChars = 10000;
    // More changed products than this at once are read by loading everything again.
    static constexpr int kReloadAbove = 2000;
    // For tests: the clock that ages missing change numbers.
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };

private:
    struct Row
    {
        QString code;
        QByteArray text;   // the fields in Field order, then IMCode in capitals; each ends in '\0'
        std::array<quint32, FieldCount + 2> start{};
        signed char state = -1;   // SPSTATE: -1 NULL, 0 false, 1 true
        QByteArrayView field(int f) const
        {
            return QByteArrayView(text).sliced(start[f], start[f + 1] - start[f] - 1);
        }
    };
    struct Snapshot
    {
        std::vector<Row> rows;
        qint64 lastId = 0;
        QMap<qint64, QDateTime> gaps;
    };
    static bool codeLess(const Row &a, const Row &b);
    static Snapshot load(QSqlDatabase db, const QDateTime &now);
    void adopt(Snapshot &&s);
    bool syncOnce();
    void fullLoad();
    void reread(QStringList codes);
    std::vector<Row>::iterator findCode(const QString &code);

    QString m_connection;
    std::optional<bool> m_hasTable;
    bool m_loaded = false;
    std::vector<Row> m_rows;   // ordered by code as the engine orders it
    qint64 m_lastId = 0;
    QMap<qint64, QDateTime> m_gaps;   // missing change numbers below m_lastId, first noticed
    int m_fullLoads = 0;
    std::future<std::optional<Snapshot>> m_preload;
};
