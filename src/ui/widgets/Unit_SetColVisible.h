#pragma once

#include "ui/widgets/UnitBaseForm.h"

class DataGrid;
class QPushButton;
class QTableWidget;
class QTreeWidget;

// "表格列设置" of the data grids: which columns show, and (for master-data lists) their
// captions, stored in SYSFIELDINFO.
class TfrmSetCol : public TfrmBase
{
    Q_OBJECT
public:
    explicit TfrmSetCol(QWidget *parent = nullptr);
    ~TfrmSetCol() override;

    // Fills the list from the grid and shows the dialog modally (nothing without a grid).
    void ShowMe(DataGrid *dbgrid, const QString &fTableName, const QString &fFormName, bool isEdit);
    // Fills without showing (the tests drive the dialog themselves).
    void prepare(DataGrid *dbgrid, const QString &fTableName, const QString &fFormName, bool isEdit);
    void btnEditNameClick();
    void btnSaveClick();

    QTreeWidget *lView;
    QPushButton *btnSelectAll, *btnClean, *btnEditName, *btnSave, *btnCancel;
    DataGrid *gGrid = nullptr;
    bool FisEdit = false;
    QString FFlag;
    QString FTableName;
};

class QTableView;

// "表格列设置" of the bill editors' plain line grid: hiding a column sets its width to -1.
class TfrmstrGridColSet : public TfrmBase
{
    Q_OBJECT
public:
    explicit TfrmstrGridColSet(QWidget *parent = nullptr);
    void ShowME(QTableView *stringGrid);
    void prepare(QTableView *stringGrid);
    void btnSaveClick();

    QTreeWidget *lView;
    QPushButton *btnSave, *btnClose;
    QTableView *strGrid = nullptr;
};
