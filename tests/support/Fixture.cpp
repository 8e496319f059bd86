/*
 * Gives a test its own account set and short ways to fill and query it. setUp() creates the set
 * and connects, and the make functions then insert rows directly with SQL through exec() on that
 * connection. Values a test leaves unset are passed on as null variants, so it names only the
 * columns it cares about. Apart from setUp() and tearDown(), the methods need a successful setUp()
 * first, because they use the connection or the set without checking it.
 */
#include "Fixture.h"

#include <QSqlError>

#include "core/store/UnitDm.h"

using namespace Qt::StringLiterals;

// A raw literal operator: 12.50_m arrives as the characters "12.50" and is parsed from them,
// without passing through a double. A leading minus is not part of the literal.
Money operator""_m(const char *digits) { return Money::parse(QString::fromLatin1(digits)); }

namespace {

// An empty optional becomes an invalid QVariant, which stands for NULL, while an optional that
// holds zero stays zero. Tests can therefore tell "not filled in" from "0".
template <class T>
QVariant orNull(const std::optional<T> &v)
{
    return v ? QVariant::fromValue(*v) : QVariant();
}

// Tests isNull(), not isEmpty(): a default-constructed QString becomes NULL, but a non-null string
// of length zero is passed on as text.
QVariant orNull(const QString &text) { return text.isNull() ? QVariant() : QVariant(text); }

// Binds each value by its column name.
SqlParams byColumn(std::initializer_list<std::pair<const char *, QVariant>> values)
{
    // The names are given without the colon and must match the placeholders in the SQL. Their
    // order in the list does not matter.
    SqlParams p;
    for (const auto &[column, value] : values)
        p.set(QLatin1StringView(column), value);
    return p;
}

} // namespace

// On false the account set object still exists but m_dm is null, so db() and whatever relies on it
// must not be called.
bool TestFixture::setUp(const QString &dbName)
{
    m_set = std::make_unique<TestAccountSet>(dbName);
    m_dm = m_set->connect();
    return m_dm != nullptr;
}

// Lets go of m_dm before destroying the account set that supplied it, so no pointer to a vanished
// connection remains.
void TestFixture::tearDown()
{
    m_dm = nullptr;
    m_set.reset();
}

QSqlDatabase TestFixture::db() const { return m_dm->fdCon(); }

int TestFixture::exec(const QString &sql, const SqlParams &params) { return ExecSql(db(), sql, params); }

// Returns the value as text. A NULL comes back as an empty string, so it cannot be told from empty
// text here.
QString TestFixture::one(const QString &sql, const SqlParams &params) { return SelectValue(db(), sql, params).toString(); }

// The code is bound as given, whereas the name and the optional values go through orNull. A
// product with only a code and a name thus has NULL prices and limits, not zeros.
void TestFixture::makeProduct(const QString &code, const QString &name, const ProductValues &v)
{
    exec(u"INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPPINPAI, SPCOLOR, SPKG, SPSN, CLASSID, SPDW, SPINPRICE, "
         u"SPOUTPRICE, SPNOTE, SPSTATE, SPLOW, SPHI, IMCODE) VALUES (:SPCODE, :SPNAME, :SPPINPAI, :SPCOLOR, "
         u":SPKG, :SPSN, :CLASSID, :SPDW, :SPINPRICE, :SPOUTPRICE, :SPNOTE, :SPSTATE, :SPLOW, :SPHI, :IMCODE)"_s,
         byColumn({{"SPCODE", code}, {"SPNAME", orNull(name)}, {"SPPINPAI", orNull(v.pinPai)},
                   {"SPCOLOR", orNull(v.color)}, {"SPKG", orNull(v.kg)}, {"SPSN", orNull(v.sn)},
                   {"CLASSID", orNull(v.classId)}, {"SPDW", orNull(v.dw)}, {"SPINPRICE", orNull(v.inPrice)},
                   {"SPOUTPRICE", orNull(v.outPrice)}, {"SPNOTE", orNull(v.note)}, {"SPSTATE", orNull(v.state)},
                   {"SPLOW", orNull(v.low)}, {"SPHI", orNull(v.hi)}, {"IMCODE", orNull(v.imCode)}}));
}

// YSMONEY and YFMONEY are written straight into the row; no bill is created to account for them.
void TestFixture::makeUnit(const QString &code, const QString &name, const UnitValues &v)
{
    exec(u"INSERT INTO ZLCUSTOM (CUSCODE, CUSNAME, CUSADDR, CUSPHONE, CUSNOTE, CUSSTATE, YSMONEY, YFMONEY, "
         u"CLASSID, CUSMAN, IMCODE) VALUES (:CUSCODE, :CUSNAME, :CUSADDR, :CUSPHONE, :CUSNOTE, :CUSSTATE, "
         u":YSMONEY, :YFMONEY, :CLASSID, :CUSMAN, :IMCODE)"_s,
         byColumn({{"CUSCODE", code}, {"CUSNAME", orNull(name)}, {"CUSADDR", orNull(v.addr)},
                   {"CUSPHONE", orNull(v.phone)}, {"CUSNOTE", orNull(v.note)}, {"CUSSTATE", orNull(v.state)},
                   {"YSMONEY", orNull(v.ysMoney)}, {"YFMONEY", orNull(v.yfMoney)}, {"CLASSID", orNull(v.classId)},
                   {"CUSMAN", orNull(v.man)}, {"IMCODE", orNull(v.imCode)}}));
}

void TestFixture::makeEmployee(const QString &code, const QString &name, const EmployeeValues &v)
{
    exec(u"INSERT INTO ZLEMPLOYEE (EMPCODE, EMPNAME, EMPSEX, EMPPHONE, EMPADDR, EMPINDATE, EMPNOTE, EMPSTATE, "
         u"CLASSID, IMCODE) VALUES (:EMPCODE, :EMPNAME, :EMPSEX, :EMPPHONE, :EMPADDR, :EMPINDATE, :EMPNOTE, "
         u":EMPSTATE, :CLASSID, :IMCODE)"_s,
         byColumn({{"EMPCODE", code}, {"EMPNAME", orNull(name)}, {"EMPSEX", orNull(v.sex)},
                   {"EMPPHONE", orNull(v.phone)}, {"EMPADDR", orNull(v.addr)}, {"EMPINDATE", orNull(v.inDate)},
                   {"EMPNOTE", orNull(v.note)}, {"EMPSTATE", orNull(v.state)}, {"CLASSID", orNull(v.classId)},
                   {"IMCODE", orNull(v.imCode)}}));
}

// A warehouse has no code column here. makeStock() and makeBill() fill CKNAME too, so a test must
// pass them the same text to mean the same warehouse.
void TestFixture::makeWarehouse(const QString &name, const WarehouseValues &v)
{
    exec(u"INSERT INTO ZLCKINFO (CKNAME, ADDR, CKMAN, CKPHONE, CKSTATE, CKNOTE) "
         u"VALUES (:CKNAME, :ADDR, :CKMAN, :CKPHONE, :CKSTATE, :CKNOTE)"_s,
         byColumn({{"CKNAME", name}, {"ADDR", orNull(v.addr)}, {"CKMAN", orNull(v.man)},
                   {"CKPHONE", orNull(v.phone)}, {"CKSTATE", orNull(v.state)}, {"CKNOTE", orNull(v.note)}}));
}

// Name, SPKG and unit are not looked up from the product; a test that needs them in the stock row
// must pass them in v. A quantity of nullopt stores NULL, which is different from a stock of 0.
void TestFixture::makeStock(const QString &warehouse, const QString &code, std::optional<Money> qty,
                            const StockValues &v)
{
    exec(u"INSERT INTO STOCKINFO (CKNAME, SPCODE, SPNAME, SPKG, SPDW, SPQTY, SPPRICE) "
         u"VALUES (:CKNAME, :SPCODE, :SPNAME, :SPKG, :SPDW, :SPQTY, :SPPRICE)"_s,
         byColumn({{"CKNAME", warehouse}, {"SPCODE", code}, {"SPNAME", orNull(v.name)}, {"SPKG", orNull(v.kg)},
                   {"SPDW", orNull(v.dw)}, {"SPQTY", orNull(qty)}, {"SPPRICE", orNull(v.price)}}));
}

// Writes the header and then one row per line, exactly as given. Nothing is calculated: a line
// with price 5 and quantity 2 gets no SPMONEY of 10 unless the test sets it, and BILLMONEY and
// BILLQTY are not summed from the lines. No statement here touches STOCKINFO either.
void TestFixture::makeBill(const QString &billCode, const QString &billType, const BillValues &v,
                           const QList<BillLine> &lines)
{
    exec(u"INSERT INTO BUSBILL (BILLCODE, BILLTYPE, DDATE, BILLMAN, CUSCODE, CUSNAME, YSMONEY, GETEDMONEY, ISSH, "
         u"CKNAME, BILLMONEY, YHMONEY, WLMONEY, BILLQTY) VALUES (:BILLCODE, :BILLTYPE, :DDATE, :BILLMAN, :CUSCODE, "
         u":CUSNAME, :YSMONEY, :GETEDMONEY, :ISSH, :CKNAME, :BILLMONEY, :YHMONEY, :WLMONEY, :BILLQTY)"_s,
         byColumn({{"BILLCODE", billCode}, {"BILLTYPE", orNull(billType)}, {"DDATE", orNull(v.date)},
                   {"BILLMAN", orNull(v.billMan)}, {"CUSCODE", orNull(v.cusCode)}, {"CUSNAME", orNull(v.cusName)},
                   {"YSMONEY", orNull(v.ysMoney)}, {"GETEDMONEY", orNull(v.getedMoney)}, {"ISSH", orNull(v.isSh)},
                   {"CKNAME", orNull(v.ckName)}, {"BILLMONEY", orNull(v.billMoney)}, {"YHMONEY", orNull(v.yhMoney)},
                   {"WLMONEY", orNull(v.wlMoney)}, {"BILLQTY", orNull(v.billQty)}}));
    // The counter advances for lines that bring their own number too. Three lines of which the
    // second sets sh to 7 are stored as 1, 7 and 3.
    int sh = 0;
    for (const BillLine &line : lines) {
        ++sh;
        exec(u"INSERT INTO BUSBILL_2 (BILLCODE, SPCODE, SPNAME, SPPRICE, SPQTY, SH, JKPRICE, SPMONEY, SPINPRICE, "
             u"SPINMONEY) VALUES (:BILLCODE, :SPCODE, :SPNAME, :SPPRICE, :SPQTY, :SH, :JKPRICE, :SPMONEY, :SPINPRICE, "
             u":SPINMONEY)"_s,
             byColumn({{"BILLCODE", billCode}, {"SPCODE", line.code}, {"SPNAME", orNull(line.name)},
                       {"SPPRICE", orNull(line.price)}, {"SPQTY", orNull(line.qty)}, {"SH", line.sh.value_or(sh)},
                       {"JKPRICE", orNull(line.jkPrice)}, {"SPMONEY", orNull(line.money)},
                       {"SPINPRICE", orNull(line.inPrice)}, {"SPINMONEY", orNull(line.inMoney)}}));
    }
}

// Opens another connection to the same database file, so a test can act as a second user with
// separate transactions. The connection name must be unique, since addDatabase replaces an
// existing connection of that name, and it stays registered until removeDatabase is called.
QSqlDatabase TestFixture::openSecondWorkstation(const QString &connectionName)
{
    QSqlDatabase other = QSqlDatabase::addDatabase(u"QIBASE"_s, connectionName);
    other.setDatabaseName(m_set->dbFile());
    other.setUserName(u"SYSDBA"_s);
    other.setConnectOptions(u"ISC_DPB_LC_CTYPE=UNICODE_FSS"_s);
    // A failure is only logged and the closed connection is still returned, so the caller has to
    // check isOpen().
    if (!other.open())
        qWarning("second workstation: %s", qPrintable(other.lastError().text()));
    return other;
}
