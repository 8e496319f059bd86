// Live refresh of an open product list on the large account set: one product changed by
// another workstation, the list brought up to date.
//   QT_QPA_PLATFORM=offscreen bench_live LARGE.FDB
#include "LargeSet.h"
#include "core/sql/SqlText.h"
#include "core/store/UnitDm.h"
#include "ui/masterdata/Unit_ZlSp.h"
#include "ui/widgets/DataGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_live LARGE.FDB\n");
        return 2;
    }
    QTemporaryDir dir;
    const QString file = UseLargeSet(dir, argv[1]);
    Tdm dm;
    if (!dm.DataModuleCreate())
        return 1;
    TfrmZlSp list;
    list.resize(1200, 700);
    list.show();
    list.RefreshRecord(QString());
    Dataset &d = *list.DBGrid->dataset();
    // The list shows the first 50 products; here every product is in it, as after scrolling
    // through a list without that limit (the picker's list).
    QElapsedTimer t;
    t.start();
    d.setSql(u"SELECT * FROM ZLSPINFO WHERE 1=1 ORDER BY SPCODE ASC"_s);
    d.open();
    d.fetchAllRows();
    std::printf("product list: %d rows loaded in %.2f s\n", d.recordCount(), t.elapsed() / 1000.0);
    const QString code = d.cell(d.recordCount() / 2, d.fieldIndex(u"SPCODE"_s)).toString();
    d.setRecNo(d.recordCount() / 3);
    const QString current = d.cell(d.currentRow(), d.fieldIndex(u"SPCODE"_s)).toString();

    // Another workstation: a second attachment renames one product.
    QSqlDatabase other = QSqlDatabase::addDatabase(u"QIBASE"_s, u"other"_s);
    other.setDatabaseName(file);
    other.setUserName(u"SYSDBA"_s);
    other.setConnectOptions(u"ISC_DPB_LC_CTYPE=UNICODE_FSS"_s);
    if (!other.open())
        return 1;
    for (int round = 1; round <= 3; ++round) {
        SqlParams p;
        p.set(u"c"_s, code);
        p.set(u"n"_s, u"改名的商品 %1"_s.arg(round));
        other.transaction();
        ExecSql(other, u"UPDATE ZLSPINFO SET SPNAME = :n WHERE SPCODE = :c"_s, p);
        other.commit();
        t.start();
        list.liveReload();
        const double ms = t.nsecsElapsed() / 1e6;
        const bool shown = d.loadedRecord(u"SPCODE"_s, code).value_or(QVariantMap()).value(u"SPNAME"_s).toString()
                           == u"改名的商品 %1"_s.arg(round);
        std::printf("round %d: live refresh after one product changed: %.1f ms, %d row(s) read, change shown: %s, "
                    "current row kept: %s, rows %d\n",
                    round, ms, list.liveRowsRead, shown ? "yes" : "NO",
                    d.cell(d.currentRow(), d.fieldIndex(u"SPCODE"_s)).toString() == current ? "yes" : "NO",
                    d.recordCount());
    }
    // For comparison: the whole list read again.
    t.start();
    d.refresh();
    d.fetchAllRows();
    std::printf("whole list read again: %.2f s\n", t.elapsed() / 1000.0);
    other.close();
    return 0;
}
