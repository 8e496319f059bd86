#pragma once

#include "core/base/XlsReader.h"

#include <QHash>
#include <QList>
#include <QString>
#include <functional>

// Products, trading units and employees loaded in bulk from a sheet: its first row names the
// columns, every further row that is not wholly empty is one record. All rows are checked
// before anything is written, and all are written in one transaction or none.
namespace MasterImport {

enum class Table { Products, Units, Employees };

enum class Kind {
    Text,    // trimmed text; a number cell gives its digits ("00123" stays as typed in a text cell)
    Price,   // a number, rounded to the price decimals of the settings
    Count,   // a number, rounded to the quantity decimals
    Date     // a date (the date part of a date and time)
};

struct Field
{
    QString column;   // target column, lower case as in the statement
    QString label;    // how the dialog names it
    Kind kind = Kind::Text;
};

// The sheet columns a table can take, in the dialog's order (code and name first).
QList<Field> Fields(Table table);

struct Options
{
    Table table = Table::Products;
    QHash<QString, int> columns;   // target column → sheet column (0-based); missing = not mapped
    int classId = 0;
    bool state = true;             // "启用" / "在职"
    QString sex;                   // employees: one value for every row
};

struct Result
{
    enum Outcome { Done, EmptyCode, EmptyName, Failed } outcome = Failed;
    int row = 0;        // the sheet row (1 = the title row) that stopped it
    int imported = 0;
    QString error;      // Failed: the reason, without the dialog's prefix
};

// progress(done, total) while rows are checked and again while they are written.
Result Import(const XlsSheet &sheet, const Options &options,
              const std::function<void(int, int)> &progress = {});

// The text a cell shows in the preview and gives a text column.
QString CellText(const QVariant &cell);

} // namespace MasterImport
