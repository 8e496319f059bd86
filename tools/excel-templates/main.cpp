// Writes the import templates: one workbook per table whose title row names the columns the
// import dialog maps, in the dialog's order.
#include "core/base/XlsWriter.h"
#include "core/masterdata/MasterImport.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

using namespace Qt::StringLiterals;

// Turns the import's own field list into empty workbooks: for each of three tables it collects the
// field labels, writes them as the title row and saves the file in the given folder. Since the
// labels are read from MasterImport, a changed field reaches the templates on the next run.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        QTextStream(stderr) << "usage: vn_excel_templates <folder>\n";
        return 2;
    }
    const QString dir = args.at(1);
    // The result is not checked here; a folder that could not be made shows up as a failed save
    // below.
    QDir().mkpath(dir);
    struct Template
    {
        MasterImport::Table table;
        QString file, sheet;
    };
    const Template templates[] = {{MasterImport::Table::Products, u"商品资料模板.xls"_s, u"商品资料"_s},
                                  {MasterImport::Table::Units, u"往来单位模板.xls"_s, u"往来单位"_s},
                                  {MasterImport::Table::Employees, u"职员模板.xls"_s, u"职员"_s}};
    for (const Template &t : templates) {
        XlsWriter w;
        w.setSheetName(t.sheet);
        QStringList titles;
        for (const MasterImport::Field &f : MasterImport::Fields(t.table))
            titles << f.label;
        w.setTitles(titles);
        const QString path = QDir(dir).filePath(t.file);
        QFile::remove(path);
        // The first failure ends the run, and workbooks saved before it stay in the folder.
        if (!w.save(path)) {
            QTextStream(stderr) << path << ": " << w.errorString() << "\n";
            return 1;
        }
    }
    return 0;
}
