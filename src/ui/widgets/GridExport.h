#pragma once

#include <QString>

class DataGrid;
class Dataset;

// Writes the visible columns of a grid (titles in the first row) to an .xls file; ".xls" is
// appended when the name has another extension. Shows "数据导出成功" or the error itself.
bool ExportGridToXls(DataGrid *grid, const QString &fileName, const QString &sheetName = {});

// The list windows' export: false unless the data set is open and has rows and the name is
// not blank. No spreadsheet program can be driven here, so it writes the file itself
// (ExportGridToXls) while the busy window says what is going on.
bool ExportGridToExcel(DataGrid *grid, Dataset *dataSet, const QString &sheetName, const QString &fileName);

// The file name the export writes for a chosen name.
QString XlsFileName(const QString &fileName);

// The export command of the list windows: asks for a file (refusing an existing one), writes
// it, and offers to open it. Messages as the lists show them.
void ToExcelWithDialog(DataGrid *grid, Dataset *dataSet, const QString &sheetName);
