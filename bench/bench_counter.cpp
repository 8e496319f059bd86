// The counter on a large account set (see tools/datagen), through the real windows:
//   bench_counter LARGE.FDB
// - a bill list's first screen after a search (a month, a year), and what closing an editor
//   costs it now (one bill read back) and before (the whole list again, then the bill looked
//   for in it);
// - a barcode scan to its line, an exact code + Enter to its line, the product picker opened
//   and filled (every product, and a keyword);
// - opening a 200-line bill in the editor.
// The account set is changed only by a 200-line bill saved and deleted again.
#include "LargeSet.h"
#include "core/bills/BillLinesModel.h"
#include "core/bills/BillOps.h"
#include "core/sql/Dataset.h"
#include "core/sql/SqlText.h"
#include "core/store/AppState.h"
#include "core/store/UnitDm.h"
#include "ui/bills/BillGrid.h"
#include "ui/bills/Unit_BillList.h"
#include "ui/bills/Unit_StockBill.h"
#include "ui/pickers/Unit_SelectSp.h"
#include "ui/widgets/DataGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest/QTest>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {
double ms(QElapsedTimer &t) { return t.nsecsElapsed() / 1e6; }
void line(const char *what, double value, const QString &note = {})
{
    std::printf("%-44s %8.1f ms %s\n", what, value, qPrintable(note));
}
// Waits (processing events) until the condition holds; the time it took.
template <typename F> double until(F done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 60000)
        QCoreApplication::processEvents();
    return ms(t);
}
} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_counter LARGE.FDB\n");
        return 2;
    }
    QTemporaryDir dir;
    const QString file = UseLargeSet(dir, argv[1]);
    G().UserName = u"bench"_s;
    Tdm dm;
    if (!dm.DataModuleCreate())
        return 1;
    QElapsedTimer t;

    // ---- the list
    {
        TfrmCKJH list;
        list.resize(1366, 700);
        list.show();
        QCoreApplication::processEvents();
        for (const auto &[label, from, to] : {std::tuple{"stock-in list, a month (first screen)", QDate(2024, 6, 1), QDate(2024, 6, 30)},
                                              std::tuple{"stock-in list, a year (first screen)", QDate(2024, 1, 1), QDate(2024, 12, 31)}}) {
            list.FSearchObj.FBeginDate = from.toString(u"yyyy-MM-dd"_s);
            list.FSearchObj.FEndDate = to.toString(u"yyyy-MM-dd"_s);
            t.restart();
            list.Search();
            QCoreApplication::processEvents();
            line(label, ms(t), u"(%1 rows loaded)"_s.arg(list.DBGridMain->model()->rowCount()));
        }
        Dataset *d = list.DBGridMain->dataset();
        const int at = d->recordCount() / 2;
        d->setRecNo(at + 1);
        const QString loaded = d->fieldByName(u"BILLCODE"_s).asString().trimmed();
        t.restart();
        list.refreshBill(loaded);
        QCoreApplication::processEvents();
        line("closing an editor: its bill read back (year)", ms(t));
        const QString later = SelectValue(dm.fdCon(), u"SELECT MAX(BILLCODE) FROM BUSBILL WHERE BILLTYPE = 'RK' "
                                                       u"AND DDATE BETWEEN '2024-01-01' AND '2024-12-31'"_s)
                                  .toString()
                                  .trimmed();
        t.restart();
        list.refreshBill(later);
        QCoreApplication::processEvents();
        line("  the same for a bill not loaded yet", ms(t));
        // Before: the list searched again and the bill looked for in it (a month; the year
        // took 45-64 s).
        list.FSearchObj.FBeginDate = u"2024-06-01"_s;
        list.FSearchObj.FEndDate = u"2024-06-30"_s;
        list.Search();
        const QString monthLast = SelectValue(dm.fdCon(), u"SELECT MAX(BILLCODE) FROM BUSBILL WHERE BILLTYPE = 'RK' "
                                                          u"AND DDATE BETWEEN '2024-06-01' AND '2024-06-30'"_s)
                                      .toString()
                                      .trimmed();
        t.restart();
        list.Search();
        list.DBGridMain->dataset()->locate(u"BILLCODE"_s, monthLast);
        QCoreApplication::processEvents();
        line("  before: the month searched again + locate", ms(t));
    }

    // ---- the editor
    QStringList codes, barcodes;
    {
        QSqlQuery q = RunQuery(dm.fdCon(), u"SELECT FIRST 21 SKIP 50000 SPCODE, SPSN FROM ZLSPINFO "
                                           u"WHERE SPSTATE = TRUE AND SPSN IS NOT NULL ORDER BY SPCODE"_s);
        while (NextRow(q)) {
            codes << q.value(0).toString().trimmed();
            barcodes << q.value(1).toString().trimmed();
        }
    }
    const QString warehouse = SelectValue(dm.fdCon(), u"SELECT FIRST 1 CKNAME FROM ZLCKINFO ORDER BY CKNAME"_s).toString();
    {
        TfrmCKJHBill ed;
        ed.prepareAdd();
        ed.FillCkInfo(ed.cbbStock);
        ed.cbbStock->setCurrentIndex(ed.cbbStock->findText(warehouse));
        ed.resize(1366, 700);
        ed.show();
        QCoreApplication::processEvents();
        // The first scan also waits for the in-memory copy of the products, unless the login
        // had loaded it in the background already.
        double first = 0, rest = 0;
        for (int i = 0; i < barcodes.size(); ++i) {
            ed.edtSN->setText(barcodes[i]);
            t.restart();
            ed.edtSNKeyEnter();
            const double took = until([&] { return ed.lines->rowOfCode(codes[i]) >= 0; });
            (void)took;
            (i == 0 ? first : rest) += ms(t);
        }
        line("barcode scan to its line (first, copy loading)", first);
        line("barcode scan to its line (each after)", rest / std::max<qsizetype>(1, barcodes.size() - 1));
        // An exact code + Enter in the code cell of the next free row.
        double typed = 0;
        const int n = 10;
        for (int i = 0; i < n; ++i) {
            const QString code = codes[(i * 3) % codes.size()];
            const int row = ed.lines->firstFreeRow();
            ed.strGrid->openCell(row, 1);
            QLineEdit *cell = ed.strGrid->cellEditor();
            cell->setText(code);
            cell->setModified(true);   // as typed
            t.restart();
            QTest::keyClick(cell, Qt::Key_Return);
            until([&] { return !ed.lines->text(row, 2).isEmpty(); });
            typed += ms(t);
        }
        line("exact code + Enter to its line", typed / n);
        ed.strGrid->closeCellEditor();
    }
    {
        for (const QString &key : {QString(), u"spmc123"_s, u"名称5"_s, codes.value(5)}) {
            t.restart();
            TfrmSelectSp picker;
            picker.FCKName = warehouse;
            picker.setKeyword(key);
            picker.prepare(u"RK"_s);
            picker.show();
            QCoreApplication::processEvents();
            line(key.isEmpty() ? "picker opened and filled (every product)" : "picker opened and filled (a keyword)",
                 ms(t), u"(%1: %2 rows shown)"_s.arg(key.isEmpty() ? u"—"_s : key).arg(picker.gdGrid->model()->rowCount()));
            picker.close();
            Tdm::instance()->fdSelectSP->close();
        }
    }

    // ---- a 200-line bill opened in the editor
    {
        BillData bill;
        bill.billType = u"RK"_s;
        bill.date = QDate::currentDate();
        bill.billMan = u"张三"_s;
        bill.cusCode = u"K000001"_s;
        bill.ckName = warehouse;
        for (int i = 0; i < 200; ++i) {
            const Money qty = Money::fromInt(1 + i % 7), price = Money::parse(u"12.3456");
            bill.lines << BillLineData{i + 1, u"S%1"_s.arg(i * 491 % 100000 + 1, 6, 10, QChar(u'0')), u"商品"_s,
                                       {}, {}, {}, {}, {}, {}, price, qty, Money::fromInt(1), price, qty * price, price};
        }
        BillOps::AddUp(bill);
        BillOps::SaveNew(bill, u"bench"_s);
        t.restart();
        {
            TfrmCKJHBill ed;
            ed.prepareEdit(bill.billCode);
            ed.resize(1366, 700);
            ed.show();
            QCoreApplication::processEvents();
            line("a 200-line bill opened in the editor", ms(t));
        }
        BillOps::DeleteBill(bill.billCode);
    }
    dm.DataModuleDestroy();
    return 0;
}
