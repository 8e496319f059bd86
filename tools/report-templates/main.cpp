// Puts the default print templates into a template account set (run by the build after the
// schema is created).
#include "print/DefaultTemplates.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (app.arguments().size() != 2) {
        QTextStream(stderr) << "usage: vn_report_templates ACCOUNTSET.FDB\n";
        return 2;
    }
    int rc = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QIBASE"_s, u"seed"_s);
        db.setDatabaseName(app.arguments().at(1));
        db.setUserName(u"SYSDBA"_s);
        if (!db.open()) {
            QTextStream(stderr) << db.lastError().text() << "\n";
            return 1;
        }
        db.transaction();
        QSqlQuery q(db);
        int order = 1;
        for (const Report::DefaultTemplate &d : Report::DefaultTemplates()) {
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
        db.close();
    }
    QSqlDatabase::removeDatabase(u"seed"_s);
    return rc;
}
