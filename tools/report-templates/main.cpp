// Puts the default print templates into a template account set and gives it the live-refresh
// triggers (run by the build after the schema is created).
#include "core/reports/BillReports.h"
#include "core/sql/SqlError.h"
#include "core/store/LiveEvents.h"
#include "print/DefaultTemplates.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

using namespace Qt::StringLiterals;

namespace {
// The printed reports' templates: their print columns, with the number patterns of the page.
QList<Report::DefaultTemplate> reportTemplates()
{
    QList<Report::DefaultTemplate> out;
    for (const Reports::Definition *def : Reports::PrintedReports()) {
        QList<Report::ListColumn> cols;
        for (const QString &field : def->printColumns) {
            const Reports::Column *c = def->column(field);
            // A print column the definition does not know is left out of the template, and the
            // rest still print.
            if (!c)
                continue;
            // Stays empty for the formats not handled below, so those columns carry no number
            // pattern.
            QString format;
            double weight = 1;
            switch (c->format) {
            // The account set's own decimals, given to the engine by the print window.
            case Reports::Format::Quantity: format = u"CountSet"_s; break;
            case Reports::Format::Price: format = u"PriceSet"_s; break;
            case Reports::Format::Money: format = u"MoneySet"_s; break;
            default: break;
            }
            // Name columns get twice the default weight and bill codes one and a half times, as
            // their text is longer.
            if (field == u"SPNAME"_s || field == u"CUSNAME"_s)
                weight = 2;
            else if (field == u"BILLCODE"_s)
                weight = 1.5;
            QString text;
            // Only a boolean with two texts separated by a semicolon gets an expression. For field
            // X with the text "Yes;No" it is [从表.X ? "Yes" : "No"]; in other cases the text stays
            // empty.
            if (c->format == Reports::Format::Boolean && c->boolText.contains(u';'))
                text = u"[从表.%1 ? \"%2\" : \"%3\"]"_s.arg(c->field, c->boolText.section(u';', 0, 0),
                                                             c->boolText.section(u';', 1, 1));
            cols << Report::ListColumn{c->caption, c->field, format, c->sum, weight, text};
        }
        out << Report::DefaultTemplate{def->caption + u"（标准格式）"_s, def->printKind,
                                       Report::ListTemplate(def->caption, cols, def->dateRange)};
    }
    return out;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (app.arguments().size() != 2) {
        QTextStream(stderr) << "usage: vn_report_templates ACCOUNTSET.FDB\n";
        return 2;
    }
    int rc = 0;
    {
        // The inner block makes db and q go out of scope before removeDatabase below, which
        // requires that nothing still uses the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QIBASE"_s, u"seed"_s);
        db.setDatabaseName(app.arguments().at(1));
        db.setUserName(u"SYSDBA"_s);
        if (!db.open()) {
            QTextStream(stderr) << db.lastError().text() << "\n";
            return 1;
        }
        // All templates go in under one transaction: when one row fails the commit is skipped, so
        // no partial set is committed.
        db.transaction();
        QSqlQuery q(db);
        // Counts on through both lists, so the built-in templates come first and the report
        // templates follow.
        int order = 1;
        for (const Report::DefaultTemplate &d : Report::DefaultTemplates() + reportTemplates()) {
            // Matching on the name lets the tool run again on the same account set: a report of
            // that name is updated instead of added twice.
            q.prepare(u"UPDATE OR INSERT INTO REPORTS (REPORTNAME, ISVISIBLE, REPORTOBJ, ORDERNO, TYPE) "
                      u"VALUES (?, TRUE, ?, ?, ?) MATCHING (REPORTNAME)"_s);
            q.addBindValue(d.name);
            q.addBindValue(d.tmpl.toXml());
            q.addBindValue(order++);
            q.addBindValue(d.kind);
            if (!q.exec()) {
                QTextStream(stderr) << d.name << ": " << q.lastError().text() << "\n";
                rc = 1;
                break;
            }
        }
        if (rc == 0 && !db.commit()) {
            QTextStream(stderr) << db.lastError().text() << "\n";
            rc = 1;
        }
        // New account sets post the live-refresh events from the start.
        if (rc == 0) {
            // Reached only once the templates are committed, so a failure here sets the exit code
            // to 1 but leaves them in place.
            try {
                LiveEvents::UpgradeSchema(db);
            } catch (const SqlError &e) {
                QTextStream(stderr) << e.message() << "\n";
                rc = 1;
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(u"seed"_s);
    return rc;
}
