#pragma once

#include "TestAccountSet.h"
#include "core/base/Money.h"
#include "core/sql/SqlText.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <memory>
#include <optional>

class Tdm;

// Amounts in test data as the digits stand in the source, never through a double:
// 12.345_m, 10_m, -5_m.
Money operator""_m(const char *digits);

// Optional values of the rows the makers write, named after their columns. A value not given
// is written as NULL, except the state, which is "in use" unless said otherwise
// (.state = std::nullopt writes NULL there too). Every member has an initializer, so a test
// names only the values it is about.
struct ProductValues
{
    std::optional<QString> pinPai {}, color {}, kg {}, sn {};
    std::optional<int> classId {};
    std::optional<QString> dw {};
    std::optional<Money> inPrice {}, outPrice {};
    std::optional<QString> note {};
    std::optional<bool> state = true;
    std::optional<Money> low {}, hi {};
    std::optional<QString> imCode {};
};

struct UnitValues
{
    std::optional<QString> addr {}, phone {}, note {};
    std::optional<bool> state = true;
    std::optional<Money> ysMoney {}, yfMoney {};
    std::optional<int> classId {};
    std::optional<QString> man {}, imCode {};
};

struct EmployeeValues
{
    std::optional<QString> sex {}, phone {}, addr {};
    std::optional<QDate> inDate {};
    std::optional<QString> note {};
    std::optional<bool> state = true;
    std::optional<int> classId {};
    std::optional<QString> imCode {};
};

struct WarehouseValues
{
    std::optional<QString> addr {}, man {}, phone {};
    std::optional<bool> state = true;
    std::optional<QString> note {};
};

struct StockValues
{
    std::optional<Money> price {};
    std::optional<QString> name {}, kg {}, dw {};
};

// A bill is dated today unless said otherwise.
struct BillValues
{
    std::optional<QDate> date = QDate::currentDate();
    std::optional<QString> billMan {}, cusCode {}, cusName {};
    std::optional<Money> ysMoney {}, getedMoney {};
    std::optional<bool> isSh {};
    std::optional<QString> ckName {};
    std::optional<Money> billMoney {}, yhMoney {}, wlMoney {}, billQty {};
};

// Lines are numbered (SH) in the order given unless a number is given.
struct BillLine
{
    QString code {};
    std::optional<QString> name {};
    std::optional<Money> price {}, qty {};
    std::optional<int> sh {};
    std::optional<Money> jkPrice {}, money {};   // discounted price and amount
    std::optional<Money> inPrice {}, inMoney {}; // the cost stored on a stock-out line
};

// A fresh account set with a connected data module, and the rows a test needs written in
// one line each. Suites derive from it next to QObject and call setUp() in init() and
// tearDown() in cleanup(); m_set and m_dm are theirs to use (and to reconnect).
class TestFixture
{
public:
    // False when the data module could not connect.
    bool setUp(const QString &dbName = QStringLiteral("test"));
    void tearDown();

    // The data module's connection: exec(), one() and the makers run on it, so they take part
    // in a Transaction open there.
    QSqlDatabase db() const;
    int exec(const QString &sql, const SqlParams &params = {});
    // The first column of the first row as text; empty when there is no row.
    QString one(const QString &sql, const SqlParams &params = {});

    // A product name left out is NULL, as is a stock quantity of std::nullopt.
    void makeProduct(const QString &code, const QString &name = {}, const ProductValues &v = {});
    void makeUnit(const QString &code, const QString &name, const UnitValues &v = {});
    void makeEmployee(const QString &code, const QString &name, const EmployeeValues &v = {});
    void makeWarehouse(const QString &name, const WarehouseValues &v = {});
    void makeStock(const QString &warehouse, const QString &code, std::optional<Money> qty,
                   const StockValues &v = {});
    void makeBill(const QString &billCode, const QString &billType, const BillValues &v = {},
                  const QList<BillLine> &lines = {});

    // A second workstation on the same account set: its own open connection under the name.
    QSqlDatabase openSecondWorkstation(const QString &connectionName);

protected:
    std::unique_ptr<TestAccountSet> m_set;
    Tdm *m_dm = nullptr;
};
