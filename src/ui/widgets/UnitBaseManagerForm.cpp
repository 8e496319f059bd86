#include "ui/widgets/UnitBaseManagerForm.h"

#include "ui/widgets/GridExport.h"

using namespace Qt::StringLiterals;

TfrmBaseManager::TfrmBaseManager(QWidget *parent)
    : TfrmBase(parent)
{
    setWindowState(windowState() | Qt::WindowMaximized);
}

void TfrmBaseManager::ToExcel(DataGrid *DBGrid, Dataset *ADataSet, const QString &ASheetName)
{
    ToExcelWithDialog(DBGrid, ADataSet, ASheetName);
}
