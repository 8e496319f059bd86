#pragma once

#include "ui/widgets/UnitBaseForm.h"

class DataGrid;
class QHBoxLayout;
class Dataset;

// The root of every page family (master-data lists, data pages, report pages): a page shown in
// a tab of the main window that exports its grid and keeps that grid's column layout in
// GridDB/<objectName>.db.
class TfrmBaseManager : public TfrmBase
{
    Q_OBJECT
public:
    explicit TfrmBaseManager(QWidget *parent = nullptr);

    // "导出": the grid to an .xls file the user names.
    virtual void ToExcel(DataGrid *DBGrid, Dataset *ADataSet, const QString &ASheetName);

protected:
    // The grid whose layout the page keeps; it is saved when the page closes.
    void setLayoutGrid(DataGrid *grid) { m_layoutGrid = grid; }
    DataGrid *layoutGrid() const { return m_layoutGrid; }
    // Puts the user's layout back; true when he had saved one. Without one the columns fit
    // what they show when `fitOtherwise` (pages that fit later, once rows are there, pass false).
    bool restoreLayout(bool fitOtherwise = true);
    void closeEvent(QCloseEvent *e) override;
    // The page's layout shared by the families: the toolbar above, below it a body row whose
    // stretching part is the panel holding the grid. Returns the body row (a family puts its
    // side panel in front of the grid's panel).
    QHBoxLayout *layOutPage(QWidget *toolbar, QWidget *gridPanel, DataGrid *grid);

private:
    DataGrid *m_layoutGrid = nullptr;
};
