#pragma once

#include "ui/widgets/UnitBaseForm.h"

class DataGrid;
class Dataset;

// A list page: shown in a tab of the main window; exports its grid.
class TfrmBaseManager : public TfrmBase
{
    Q_OBJECT
public:
    explicit TfrmBaseManager(QWidget *parent = nullptr);

    // "导出": the grid to an .xls file the user names.
    virtual void ToExcel(DataGrid *DBGrid, Dataset *ADataSet, const QString &ASheetName);
};
