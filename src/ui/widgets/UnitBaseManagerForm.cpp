/*
 * Lays out a maximised list page, toolbar over grid, and carries the grid's column layout from one
 * opening to the next. restoreLayout and closeEvent both file it under objectName(), so the name
 * must not change between them.
 */
#include "ui/widgets/UnitBaseManagerForm.h"

#include "ui/widgets/DataGrid.h"
#include "ui/widgets/GridExport.h"
#include "ui/widgets/GridLayout.h"
#include "ui/widgets/ListParts.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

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

bool TfrmBaseManager::restoreLayout(bool fitOtherwise)
{
    if (!m_layoutGrid)
        return false;
    const bool saved = GridLayout::HasSaved(objectName());
    GridLayout::Restore(objectName(), m_layoutGrid);
    // Fitting the columns after a saved layout was restored would overwrite the user's widths.
    if (!saved && fitOtherwise)
        AutoFitGridColumns(m_layoutGrid);
    return saved;
}

QHBoxLayout *TfrmBaseManager::layOutPage(QWidget *toolbar, QWidget *gridPanel, DataGrid *grid)
{
    auto *p1 = new QVBoxLayout(gridPanel);
    p1->setContentsMargins(0, 0, 0, 0);
    p1->addWidget(grid);
    auto *body = new QWidget(this);
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(gridPanel, 1);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(2, 2, 2, 2);
    lay->addWidget(toolbar);
    lay->addWidget(body, 1);
    // The caller can add further panels beside the grid to this row; the grid's stretch of 1 gives
    // it the spare width.
    return row;
}

void TfrmBaseManager::closeEvent(QCloseEvent *e)
{
    TfrmBase::closeEvent(e);
    // The base decides first, so a refused close stores nothing.
    if (e->isAccepted() && m_layoutGrid)
        KeepLayout(m_layoutGrid, objectName());
}
