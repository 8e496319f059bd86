// The stock view and the reports on a large account set (see tools/datagen, whose bills
// lie in 2023 and 2024):
//   bench_reports LARGE.FDB
// For each: the footer totals and the first screen of rows (what the clerk waits for), then the
// same two statements fetched whole by isql-fb, the engine's own client.
#include "LargeSet.h"
#include "core/reports/BillReports.h"
#include "core/reports/Glance.h"
#include "core/reports/ReportDef.h"
#include "core/reports/SaleReports.h"
#include "core/reports/StockReports.h"
#include "core/sql/Dataset.h"
#include "core/store/AppState.h"
#include "core/store/UnitDm.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {
struct Case
{
    const char *name;
    Reports::Query query;
    const Reports::Definition *def;
    Reports::Input input;
};

// The statement with its dates written in, for isql-fb.
QString literal(const Reports::Query &q)
{
    QString sql = q.sql;
    for (const char *p : {"d1", "d2"})
        if (q.params.contains(QString::fromLatin1(p)))
            sql.replace(u':' + QString::fromLatin1(p), u'\'' + q.params.value(QString::fromLatin1(p)).toDate().toString(u"yyyy-MM-dd"_s) + u'\'');
    return sql;
}

double isql(const QString &file, const QString &sql)
{
    QTemporaryDir dir;
    const QString script = dir.filePath(u"q.sql"_s);
    QFile s(script);
    s.open(QIODevice::WriteOnly);
    s.write("SET HEADING OFF;\nSET COUNT ON;\n" + sql.toUtf8() + ";\n");
    s.close();
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(u"isql-fb"_s, {u"-user"_s, u"SYSDBA"_s, u"-ch"_s, u"UTF8"_s, u"-i"_s, script, file});
    p.waitForFinished(600000);
    return t.nsecsElapsed() / 1e6;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_reports LARGE.FDB\n");
        return 2;
    }
    QTemporaryDir dir;
    const QString file = UseLargeSet(dir, argv[1]);

    auto input = [](QDate from, QDate to) {
        Reports::Input in;
        in.from = from;
        in.to = to;
        in.status = 0;   // every bill: nothing but the date narrows them
        return in;
    };
    const QDate m1(2024, 3, 1), m2(2024, 3, 31), y1(2024, 1, 1), y2(2024, 12, 31);
    QList<Case> cases{{"stock view", StockView::Build({}), &Reports::ViewStock(), {}}};
    QStringList names{u"stock view (first screen)"_s, u"stock view (with totals)"_s};
    const QList<QPair<const char *, const Reports::Definition *>> reports{
        {"summary", &Reports::InOutSum()},
        {"ledger", &Reports::InOutDetail()},
        {"ledger by unit", &Reports::InOutDetailByUnit()},
        {"stock-in lines", &Reports::InBillLines()},
        {"stock-out lines", &Reports::OutBillLines()},
        {"stock-in count by unit", &Reports::InBillCount(Reports::CountBy::Unit)},
        {"stock-out count by handler", &Reports::OutBillCount(Reports::CountBy::Handler)},
        {"stock-out count by product", &Reports::OutBillCount(Reports::CountBy::Product)},
        {"receivables", &Reports::Receivables()},
        {"payables", &Reports::Payables()},
        {"line profit", &Reports::LineProfit()},
        {"bill profit", &Reports::BillProfit()},
        {"stock-out per day, by product", &Reports::SaleByProduct(Reports::Period::Day)},
        {"stock-out per month, by product", &Reports::SaleByProduct(Reports::Period::Month)},
        {"stock-out per day, by bill", &Reports::SaleByBill(Reports::Period::Day)},
        {"stock-out per month, by bill", &Reports::SaleByBill(Reports::Period::Month)},
        {"stock-out by unit", &Reports::OutByUnit()},
        {"stock-out by handler", &Reports::OutByHandler()}};
    QStringList isqlNames{u"stock view"_s};
    for (const auto &[name, def] : reports) {
        cases << Case{"", def->build(*def, input(m1, m2)), def, input(m1, m2)}
              << Case{"", def->build(*def, input(y1, y2)), def, input(y1, y2)};
        names << QString::fromLatin1(name) + u", a month"_s << QString::fromLatin1(name) + u", a year"_s;
        isqlNames << names[names.size() - 2] << names.last();
    }

    QList<double> ours;
    double glance = 0;
    {
        Tdm dm;
        if (!dm.DataModuleCreate())
            return 1;
        // Warm the page cache once.
        Reports::Totals(*cases[0].def, cases[0].query);
        // VN_BENCH_ONLY=text: only the cases whose name holds it (the others show 0).
        const QString only = qEnvironmentVariable("VN_BENCH_ONLY");
        for (const Case &c : cases) {
            const bool twoFigures = c.def == &Reports::ViewStock();
            const int at = int(ours.size());
            if (!only.isEmpty() && !names.value(at).contains(only) && !(twoFigures && names.value(at + 1).contains(only))) {
                ours << 0;
                if (twoFigures)
                    ours << 0;
                continue;
            }
            Dataset rows(nullptr, u"rows"_s);
            QElapsedTimer t;
            t.start();
            if (c.def == &Reports::ViewStock()) {
                // The window shows the rows first and adds the footer's totals after.
                Reports::OpenRows(*c.def, c.query, rows);
                ours << t.nsecsElapsed() / 1e6;
                Reports::Totals(*c.def, c.query);
            } else {
                Reports::Run(*c.def, c.input, rows);
                // The chart under the grid reads every row.
                if (!c.def->chartValue.isEmpty())
                    Reports::ChartBars(rows, c.def->chartLabel, c.def->chartValue, c.def->chartOrdered);
            }
            ours << t.nsecsElapsed() / 1e6;
            rows.close();
        }
        // The home page's figures, read in the background each time the page is shown.
        QElapsedTimer t;
        t.start();
        Glance::ReadInBackground(QDate(2024, 3, 15)).get();
        glance = t.nsecsElapsed() / 1e6;
        dm.DataModuleDestroy();
    }
    std::printf("%-44s %8.0f ms\n", "home page figures", glance);
    for (int i = 0; i < ours.size(); ++i)
        std::printf("%-44s %8.0f ms\n", qPrintable(names[i]), ours[i]);
    if (qEnvironmentVariableIsSet("VN_BENCH_NO_ISQL"))
        return 0;
    // The same statements fetched whole by isql-fb; for the reports grouped here, their lines.
    std::printf("\n%-44s %16s %16s\n", "isql-fb", "rows (ms)", "totals (ms)");
    for (int i = 0; i < cases.size(); ++i) {
        const Case &c = cases[i];
        QStringList sums;
        for (const Reports::Column &col : c.def->columns)
            if (col.sum && !c.def->fill)
                sums << u"SUM(R."_s + col.field + u')';
        if (sums.isEmpty())
            sums << u"COUNT(*)"_s;
        const double rows = isql(file, literal(c.query) + c.query.orderBy);
        const double totals = isql(file, u"SELECT "_s + sums.join(u", "_s) + u" FROM ("_s + literal(c.query) + u") R"_s);
        std::printf("%-44s %16.0f %16.0f\n", qPrintable(isqlNames[i]), rows, totals);
    }
    return 0;
}
