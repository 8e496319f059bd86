// Builds a large account set for benchmarks from the template:
//   vn_datagen TEMPLATE.FDB OUT.FDB [products=100000] [bills=100000] [linesPerBill=10]
// Rows are generated inside the engine (EXECUTE BLOCK), so a million bill lines take
// seconds, not minutes.
#include "core/sql/SqlText.h"
#include "core/sql/Transaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <stdexcept>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {
// Copies the template file and fills the copy with generated rows, one SQL statement at a time,
// each in its own transaction and timed. The statements depend on their order: products look up
// the classes, and stock is selected from the products. Bills refer to warehouses, employees,
// units and products by rebuilding their names and codes from the row number, so a changed formula
// in one statement must be changed in the others too. A failing statement throws to main, which
// ends with 1; the steps committed before it stay in the output file.
void step(QSqlDatabase &db, const char *what, const QString &sql)
{
    QElapsedTimer t;
    // Started before the transaction opens and read after the commit, so the printed time includes
    // the cost of committing.
    t.start();
    // PSQL variables (:i) are not parameters, so the text goes to the server as it is.
    Transaction tx(db);
    QSqlQuery q(db);
    if (!q.exec(sql))
        throw std::runtime_error(q.lastError().text().toStdString());
    // Releases the statement before the commit, so no active query is left on the transaction when
    // it ends.
    q.finish();
    tx.commit();
    std::printf("%-28s %8.1f s\n", what, t.elapsed() / 1000.0);
    // Shows each step as it finishes even when the output goes to a pipe or file, where stdout
    // would be held back in a buffer.
    std::fflush(stdout);
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: vn_datagen TEMPLATE.FDB OUT.FDB [products] [bills] [linesPerBill]\n");
        return 2;
    }
    // Text that is not a number becomes 0 here, and the loop it controls then inserts nothing.
    // Products must be at least 1 whenever bill lines are made, because their product number is a
    // remainder of a division by it.
    const int products = args.size() > 3 ? args[3].toInt() : 100000;
    const int bills = args.size() > 4 ? args[4].toInt() : 100000;
    const int lines = args.size() > 5 ? args[5].toInt() : 10;
    // QFile::copy does not overwrite, so an earlier output must go first or the copy fails.
    QFile::remove(args[2]);
    if (!QFile::copy(args[1], args[2])) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(args[1]));
        return 1;
    }
    // The copy takes over the template's permissions; a read-only template would otherwise give a
    // database that cannot be filled.
    QFile::setPermissions(args[2], QFile::ReadOwner | QFile::WriteOwner);
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QIBASE"_s, u"gen"_s);
    db.setDatabaseName(args[2]);
    db.setUserName(u"SYSDBA"_s);
    // The statements below carry Chinese literals, so the connection needs a Unicode character
    // set.
    db.setConnectOptions(u"ISC_DPB_LC_CTYPE=UNICODE_FSS"_s);
    if (!db.open()) {
        std::fprintf(stderr, "%s\n", qPrintable(db.lastError().text()));
        return 1;
    }
    try {
        // 10 top classes with 10 children each: products hang on the 100 leaves.
        step(db, "classes", u"EXECUTE BLOCK AS DECLARE i INT = 0; DECLARE j INT; DECLARE p INT; BEGIN "
                            u"WHILE (i < 10) DO BEGIN "
                            u"INSERT INTO ZLSPCLASS (PARENTID, CLASSNAME) VALUES (0, '大类' || :i) RETURNING ID INTO :p; "
                            u"j = 0; WHILE (j < 10) DO BEGIN "
                            u"INSERT INTO ZLSPCLASS (PARENTID, CLASSNAME) VALUES (:p, '小类' || :i || '-' || :j); j = j + 1; END "
                            u"i = i + 1; END END"_s);
        // The names run from 仓库1 to 仓库10. Bills and stock pick one with a remainder by 10 plus 1,
        // so both depend on this count and this spelling.
        step(db, "warehouses", u"EXECUTE BLOCK AS DECLARE i INT = 1; BEGIN WHILE (i <= 10) DO BEGIN "
                               u"INSERT INTO ZLCKINFO (CKNAME, ADDR, CKSTATE) VALUES ('仓库' || :i, '地址' || :i, TRUE); "
                               u"i = i + 1; END END"_s);
        step(db, "employees", u"EXECUTE BLOCK AS DECLARE i INT = 1; BEGIN WHILE (i <= 200) DO BEGIN "
                              u"INSERT INTO ZLEMPLOYEE (EMPCODE, EMPNAME, EMPSTATE) VALUES ('E' || LPAD(:i, 5, '0'), '员工' || :i, TRUE); "
                              u"i = i + 1; END END"_s);
        // Codes run from K00001 to K01000. A bill takes unit MOD(b, 1000) + 1 and writes code and
        // name from that number without a lookup, so bill 1 belongs to K00002, 往来单位2.
        step(db, "trading units", u"EXECUTE BLOCK AS DECLARE i INT = 1; BEGIN WHILE (i <= 1000) DO BEGIN "
                                  u"INSERT INTO ZLCUSTOM (CUSCODE, CUSNAME, CUSADDR, CUSPHONE, CUSSTATE, IMCODE) VALUES "
                                  u"('K' || LPAD(:i, 5, '0'), '往来单位' || :i, '地址' || :i, '0571-' || :i, TRUE, 'WLDW' || :i); "
                                  u"i = i + 1; END END"_s);
        // Values follow from the row number, so runs with the same counts give the same prices.
        // Product 1000 has MOD(1000, 997) = 3, hence a purchase price of 3.25 and a sale price of
        // 3 * 1.3 + 1 = 4.9. Every twentieth product gets a false SPSTATE.
        step(db, "products", u"EXECUTE BLOCK AS DECLARE i INT = 1; DECLARE lo INT; BEGIN "
                             u"SELECT MIN(ID) FROM ZLSPCLASS WHERE PARENTID <> 0 INTO :lo; "
                             u"WHILE (i <= %1) DO BEGIN "
                             u"INSERT INTO ZLSPINFO (SPCODE, SPNAME, SPPINPAI, SPCOLOR, SPKG, SPSN, CLASSID, SPDW, SPINPRICE, "
                             u"SPOUTPRICE, SPNOTE, INPUTDATE, LASTDATE, OPERMAN, SPSTATE, SPLOW, SPHI, IMCODE) VALUES "
                             u"('S' || LPAD(:i, 6, '0'), '商品名称' || :i, '品牌' || MOD(:i, 50), '颜色' || MOD(:i, 12), "
                             u"'规格' || MOD(:i, 30), '69' || LPAD(:i, 11, '0'), :lo + MOD(:i, 100), '个', "
                             u"MOD(:i, 997) + 0.25, MOD(:i, 997) * 1.3 + 1, '', '2024-01-01 08:00:00', '2024-01-01 08:00:00', "
                             u"'admin', MOD(:i, 20) <> 0, 0, 0, 'SPMC' || :i); "
                             u"i = i + 1; END END"_s.arg(products));
        step(db, "bills and lines",
             u"EXECUTE BLOCK AS DECLARE b INT = 1; DECLARE l INT; DECLARE code VARCHAR(40); DECLARE d DATE; "
             u"DECLARE sp INT; DECLARE qty NUMERIC(18,4); DECLARE price NUMERIC(18,4); DECLARE total NUMERIC(18,4); "
             u"DECLARE cnt NUMERIC(18,4); BEGIN "
             u"WHILE (b <= %1) DO BEGIN "
             u"d = DATEADD(MOD(:b, 730) DAY TO DATE '2023-01-01'); "
             u"code = IIF(MOD(:b, 2) = 0, 'CK.', 'RK.') || REPLACE(CAST(d AS VARCHAR(10)), '-', '') || '-' || LPAD(:b, 5, '0'); "
             u"total = 0; cnt = 0; l = 1; "
             u"WHILE (l <= %2) DO BEGIN "
             u"sp = MOD(:b * 7 + :l * 13, %3) + 1; qty = MOD(:b + :l, 9) + 1; price = MOD(:sp, 997) + 0.25; "
             u"INSERT INTO BUSBILL_2 (BILLCODE, SPCODE, SPNAME, SPKG, SPDW, SPPRICE, SPQTY, JK, JKPRICE, SPMONEY, SH, "
             u"SPINPRICE, SPINMONEY) VALUES (:code, 'S' || LPAD(:sp, 6, '0'), '商品名称' || :sp, '规格', '个', :price, :qty, 1, "
             u":price, :price * :qty, :l, :price, :price * :qty); "
             u"total = total + :price * :qty; cnt = cnt + :qty; l = l + 1; END "
             u"INSERT INTO BUSBILL (BILLCODE, DDATE, BILLMAN, CUSCODE, CUSNAME, BILLMONEY, BILLQTY, YSMONEY, GETEDMONEY, "
             u"ISSH, ISPRINT, OPERMAN, BILLTYPE, ISOVER, CKNAME, YHMONEY) VALUES (:code, :d, '员工' || (MOD(:b, 200) + 1), "
             u"'K' || LPAD(MOD(:b, 1000) + 1, 5, '0'), '往来单位' || (MOD(:b, 1000) + 1), :total, :cnt, :total, "
             u"IIF(MOD(:b, 3) = 0, :total, 0), MOD(:b, 10) <> 0, FALSE, 'admin', IIF(MOD(:b, 2) = 0, 'CK', 'RK'), "
             u"MOD(:b, 3) = 0, '仓库' || (MOD(:b, 10) + 1), 0); "
             u"b = b + 1; END END"_s.arg(bills).arg(lines).arg(products));
        // Gives each product one stock row, with warehouse and quantity worked out from the digits
        // after the first character of its code: S000021 goes to 仓库2 with quantity 21. The cast
        // fails on a code whose remainder is not a number, and that includes products the template
        // already held.
        step(db, "stock", u"INSERT INTO STOCKINFO (CKNAME, SPCODE, SPNAME, SPKG, SPDW, SPQTY, SPPRICE) "
                          u"SELECT '仓库' || (MOD(CAST(SUBSTRING(SPCODE FROM 2) AS INTEGER), 10) + 1), SPCODE, SPNAME, SPKG, "
                          u"SPDW, MOD(CAST(SUBSTRING(SPCODE FROM 2) AS INTEGER), 500), SPINPRICE FROM ZLSPINFO"_s);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    db.close();
    return 0;
}
