// Data layer on a large account set (see tools/datagen):
//   bench_data LARGE.FDB
// - SELECT * FROM ZLSPINFO into a Dataset, and into a Dataset shown by a DataGrid, against a
//   plain driver loop and against isql-fb fetching the same rows;
// - the product list's and the picker's searches, through the engine and through the
//   in-memory copy;
// - GetBillCode and CheckStock per call;
// - saving a 200-line stock-in bill, approving it and taking the approval back (the bill is
//   deleted again and the quantities return; stock rows the approval created stay at 0);
// - memory of the loaded rows.
#include "LargeSet.h"
#include "ui/widgets/GridExport.h"
#include "ui/widgets/DataGrid.h"
#include "core/base/XlsReader.h"
#include "core/base/XlsWriter.h"
#include "core/bills/BillList.h"
#include "core/bills/BillOps.h"
#include "core/bills/StockPosting.h"
#include "core/masterdata/MasterImport.h"
#include "core/sql/Dataset.h"
#include "core/sql/SqlText.h"
#include "core/store/AppState.h"
#include "core/store/ProductSearch.h"
#include "core/store/UnitDm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {
long rssKb()
{
    QFile f(u"/proc/self/status"_s);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

double ms(QElapsedTimer &t) { return t.nsecsElapsed() / 1e6; }
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_data LARGE.FDB\n");
        return 2;
    }
    QTemporaryDir dir;
    const QString file = UseLargeSet(dir, argv[1]);
    Tdm dm;
    if (!dm.DataModuleCreate())
        return 1;
    const QString sql = u"SELECT * FROM ZLSPINFO"_s;

    // isql-fb, the engine's own client, fetching the same rows (output discarded). Run first
    // so that both start from a warm page cache… after closing our connection, since the
    // embedded engine opens a file for one process at a time.
    dm.DataModuleDestroy();
    QTemporaryDir scratch;
    const QString script = scratch.filePath(u"q.sql"_s);
    {
        QFile s(script);
        s.open(QIODevice::WriteOnly);
        s.write(("SET HEADING OFF;\nSET COUNT ON;\n" + sql.toUtf8() + ";\n"));
    }
    double isqlMs = 0;
    for (int round = 0; round < 2; ++round) {
        QProcess isql;
        isql.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer t;
        t.start();
        isql.start(u"isql-fb"_s, {u"-q"_s, u"-i"_s, script, file});
        isql.waitForFinished(-1);
        isqlMs = ms(t);
    }
    if (!dm.DataModuleCreate())
        return 1;

    QElapsedTimer t;
    // Plain driver loop: every value of every row read once.
    t.start();
    qsizetype rows = 0;
    {
        QSqlQuery q(dm.fdCon());
        q.setForwardOnly(true);
        q.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        q.exec(sql);
        const int cols = q.record().count();
        while (q.next()) {
            for (int i = 0; i < cols; ++i)
                (void)q.value(i);
            ++rows;
        }
    }
    const double driverMs = ms(t);

    const long before = rssKb();
    Dataset ds(nullptr, u"fdSpInfo"_s);
    ds.setSql(sql);
    t.restart();
    ds.open();
    const double datasetMs = ms(t);
    const long after = rssKb();

    Dataset shown(nullptr, u"fdSpInfo2"_s);
    shown.setSql(sql);
    DataGrid grid;
    grid.resize(1200, 700);
    grid.show();
    t.restart();
    shown.open();
    grid.setDataset(&shown);
    app.processEvents();
    grid.repaint();
    const double gridMs = ms(t);

    std::printf("rows: %lld\n", (long long)rows);
    std::printf("isql-fb fetch:            %8.1f ms\n", isqlMs);
    std::printf("driver loop:              %8.1f ms\n", driverMs);
    std::printf("Dataset open:             %8.1f ms  (%.2f x isql-fb)\n", datasetMs, datasetMs / isqlMs);
    std::printf("Dataset + DataGrid shown: %8.1f ms  (%.2f x isql-fb)\n", gridMs, gridMs / isqlMs);
    std::printf("memory of loaded rows:    %8.1f MB\n", (after - before) / 1024.0);

    // Spreadsheet export of the 100,000 shown products (every column of the table).
    {
        QTemporaryDir out;
        t.restart();
        const bool ok = ExportGridToXls(&grid, out.filePath(u"products.xls"_s), u"商品资料管理"_s);
        std::printf("export 100,000 rows .xls:  %8.1f ms  (%s, %.1f MB)\n", ms(t), ok ? "ok" : "FAILED",
                    QFileInfo(out.filePath(u"products.xls"_s)).size() / 1048576.0);
    }

    // The product list's search (first 50 in code order) and the picker's keyword search.
    {
        auto timeQuery = [&](const char *label, const QString &query) {
            Dataset q;
            q.setSql(query);
            QElapsedTimer qt;
            qt.start();
            const int rounds = 10;
            int rows = 0;
            for (int i = 0; i < rounds; ++i) {
                q.open();
                rows = q.recordCount();
            }
            std::printf("%-26s %8.1f ms per search (%d rows)\n", label, ms(qt) / rounds, rows);
        };
        timeQuery("list search, common key:",
                  u"SELECT first 50 * FROM ZLSPINFO WHERE SPNAME LIKE '%商品名称9%' ORDER BY SPCODE ASC"_s);
        timeQuery("list search, rare key:",
                  u"SELECT first 50 * FROM ZLSPINFO WHERE SPNAME LIKE '%商品名称99999%' ORDER BY SPCODE ASC"_s);
        const QString p = u"'%99999%'"_s;
        timeQuery("picker keyword search:",
                  u"SELECT * FROM ZLSPINFO WHERE SPSTATE=TRUE AND (SpCode LIKE "_s + p + u" or SpName LIKE "_s + p
                      + u" or Spkg LIKE "_s + p + u" OR SpSn LIKE "_s + p + u" OR UPPER(IMCode) LIKE UPPER("_s + p
                      + u") OR SPNOTE LIKE "_s + p + u" OR SpPinPai LIKE "_s + p + u" or SpColor LIKE "_s + p + u")"_s);
    }

    // The same searches as the windows run them now: products chosen from the in-memory copy,
    // then read by code under the original condition.
    {
        ProductSearch &search = dm.productSearch();
        search.reset();   // drop what the login's background load brought, to time the load itself
        t.restart();
        if (!search.sync()) {
            std::printf("in-memory search: this account set has no change table\n");
            return 1;
        }
        std::printf("search copy full load:    %8.1f ms  (%lld products, %.1f MB)\n", ms(t), (long long)search.size(),
                    search.memoryBytes() / 1048576.0);
        auto timeSearch = [&](const char *label, auto choose, const QString &cond) {
            Dataset q;
            const int rounds = 10;
            int rows = 0;
            double chooseMs = 0;
            QElapsedTimer qt;
            qt.start();
            for (int i = 0; i < rounds; ++i) {
                QElapsedTimer ct;
                ct.start();
                const std::optional<QStringList> codes = choose();
                chooseMs += ms(ct);
                q.setSql(u"SELECT first 50 * FROM ZLSPINFO WHERE "_s
                         + (codes ? ProductSearch::inCondition(*codes) + u" AND "_s : QString()) + cond
                         + u" ORDER BY SPCODE ASC"_s);
                q.open();
                rows = q.recordCount();
            }
            std::printf("%-26s %8.1f ms per search (%d rows; choosing %.1f ms)\n", label, ms(qt) / rounds, rows,
                        chooseMs / rounds);
        };
        timeSearch("list search, common key:",
                   [&] { return search.matchColumn(ProductSearch::Name, u"商品名称9"_s, false, false, 50); },
                   u"SPNAME LIKE '%商品名称9%'"_s);
        timeSearch("list search, rare key:",
                   [&] { return search.matchColumn(ProductSearch::Name, u"商品名称99999"_s, false, false, 50); },
                   u"SPNAME LIKE '%商品名称99999%'"_s);
        const QString p = u"'%99999%'"_s;
        timeSearch("picker keyword search:", [&] { return search.matchKeyword(u"99999"_s, 1000); },
                   u"SPSTATE=TRUE AND (SpCode LIKE "_s + p + u" or SpName LIKE "_s + p + u" or Spkg LIKE "_s + p
                       + u" OR SpSn LIKE "_s + p + u" OR UPPER(IMCode) LIKE UPPER("_s + p + u") OR SPNOTE LIKE "_s + p
                       + u" OR SpPinPai LIKE "_s + p + u" or SpColor LIKE "_s + p + u")"_s);
        // One product renamed elsewhere: the next search reads that one product again.
        ExecSql(dm.fdCon(), u"UPDATE ZLSPINFO SET SPNAME = SPNAME || 'x' WHERE SPCODE = 'S000500'"_s);
        t.restart();
        (void)search.matchColumn(ProductSearch::Name, u"商品名称99999"_s, false, false, 50);
        std::printf("rare key after a change:  %8.1f ms  (full loads so far: %d)\n", ms(t), search.fullLoads());
        ExecSql(dm.fdCon(), u"UPDATE ZLSPINFO SET SPNAME = LEFT(SPNAME, CHAR_LENGTH(SPNAME) - 1) WHERE SPCODE = 'S000500'"_s);
    }

    const int calls = 200;
    t.restart();
    for (int i = 0; i < calls; ++i)
        (void)dm.GetBillCode(u"BUSBILL"_s, u"BillCode"_s, u"CK."_s);
    std::printf("GetBillCode:              %8.3f ms per call\n", ms(t) / calls);
    t.restart();
    for (int i = 0; i < calls; ++i)
        (void)dm.CheckStock(u"S%1"_s.arg(i * 37 % 100000 + 1, 6, 10, QChar(u'0')), u"仓库3"_s, Money::fromInt(5));
    std::printf("CheckStock:               %8.3f ms per call\n", ms(t) / calls);
    t.restart();
    for (int i = 0; i < calls; ++i)
        (void)dm.GetAutoCode(u"ZlSpInfo"_s, u"SpCode"_s, u"S"_s);
    std::printf("GetAutoCode:              %8.3f ms per call\n", ms(t) / calls);

    // A 200-line bill on products spread over the set, saved, approved and taken back.
    {
        BillData bill;
        bill.billType = u"RK"_s;
        bill.date = QDate::currentDate();
        bill.billMan = u"张三"_s;
        bill.cusCode = u"K000001"_s;
        bill.ckName = u"仓库3"_s;
        for (int i = 0; i < 200; ++i) {
            const Money qty = Money::fromInt(1 + i % 7), price = Money::parse(u"12.3456");
            bill.lines << BillLineData{i + 1, u"S%1"_s.arg(i * 491 % 100000 + 1, 6, 10, QChar(u'0')), u"商品"_s,
                                       {}, {}, {}, {}, {}, {}, price, qty, Money::fromInt(1), price, qty * price, price};
        }
        t.restart();
        BillOps::AddUp(bill);
        BillOps::SaveNew(bill, u"bench"_s);
        std::printf("save a 200-line bill:     %8.1f ms\n", ms(t));
        t.restart();
        StockPosting::Approve(bill.billCode, u"bench"_s);
        std::printf("approve it:               %8.1f ms\n", ms(t));
        t.restart();
        StockPosting::Unapprove(bill.billCode, u"bench"_s);
        std::printf("take the approval back:   %8.1f ms\n", ms(t));
        BillOps::DeleteBill(bill.billCode);
    }

    // The bill lists: a month of stock-out bills, a year of stock-in bills, and approving a
    // listed 10-line bill as listed.
    {
        Dataset list(nullptr, u"benchList"_s);
        list.setConnectionName(QString::fromLatin1(Tdm::kConnectionName));
        TSearchObj month{u"2024-06-01"_s, u"2024-06-30"_s, {}, {}, false, TBillState::bsAll};
        t.restart();
        BillList::Open(list, u"CK"_s, month, BillList::Settlement::Any);
        (void)BillList::Totals(u"CK"_s, month, BillList::Settlement::Any);
        std::printf("stock-out list, a month:  %8.1f ms (first %d bills shown, sums of all)\n", ms(t), list.recordCount());
        for (list.first(); !list.eof() && list.fieldByName(u"ISSH"_s).asBoolean(); list.next()) {
        }
        if (!list.eof()) {
            const QString code = list.fieldByName(u"BILLCODE"_s).asString();
            const QString version = list.fieldByName(u"LASTDATE"_s).asString();
            t.restart();
            StockPosting::ApproveAsRead(code, u"bench"_s, version);
            std::printf("approve a listed bill:    %8.1f ms\n", ms(t));
            StockPosting::Unapprove(code, u"bench"_s);
        }
        TSearchObj year{u"2024-01-01"_s, u"2024-12-31"_s, {}, {}, false, TBillState::bsAll};
        {
            // What the engine and driver alone take for the same rows.
            t.restart();
            SqlParams params;
            const QString where = BillList::Condition(u"RK"_s, year, BillList::Settlement::Any, params);
            QSqlQuery raw = RunQuery(Tdm::instance()->fdCon(), u"SELECT * FROM BUSBILL"_s + where, params);
            int n = 0;
            while (NextRow(raw))
                ++n;
            std::printf("  (engine and driver:     %8.1f ms for %d rows)\n", ms(t), n);
        }
        t.restart();
        BillList::Open(list, u"RK"_s, year, BillList::Settlement::Any);
        (void)BillList::Totals(u"RK"_s, year, BillList::Settlement::Any);
        std::printf("stock-in list, a year:    %8.1f ms (first %d bills shown, sums of all)\n", ms(t), list.recordCount());
        list.close();
    }
    {
        // A 10,000-row product sheet: read the workbook, check and write every row.
        const QString tag = u"BI%1-"_s.arg(QDateTime::currentMSecsSinceEpoch());
        XlsWriter w;
        w.setTitles({u"编码"_s, u"名称"_s, u"规格"_s, u"进价"_s, u"售价"_s, u"备注"_s});
        for (int i = 0; i < 10000; ++i)
            w.addRow({tag + QString::number(i), u"导入商品%1"_s.arg(i), u"M%1"_s.arg(i % 30), 12.5 + i % 7, 19.9,
                      u"批量导入"_s});
        const QString book = scratch.filePath(u"import.xls"_s);
        w.save(book);
        t.restart();
        XlsReader reader;
        reader.read(book);
        MasterImport::Options o;
        o.columns = {{u"spcode"_s, 0}, {u"spname"_s, 1}, {u"spkg"_s, 2}, {u"spinprice"_s, 3}, {u"spoutprice"_s, 4},
                     {u"spnote"_s, 5}};
        o.classId = 1;
        const MasterImport::Result r = MasterImport::Import(reader.sheets().first(), o);
        std::printf("import 10,000 products:   %8.1f ms (%d rows)\n", ms(t), r.imported);
        ExecSql(dm.fdCon(), u"DELETE FROM ZLSPINFO WHERE SPCODE STARTING WITH :T"_s, [&] {
            SqlParams p;
            p.set(u"T"_s, tag);
            return p;
        }());
    }
    return 0;
}
