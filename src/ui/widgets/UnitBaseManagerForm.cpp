#include "ui/widgets/UnitBaseManagerForm.h"

#include "ui/widgets/DataGrid.h"
#include "ui/widgets/GridExport.h"
#include "ui/widgets/GridLayout.h"
#include "ui/widgets/ListParts.h"

#include <QCloseEvent>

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
    if (!saved && fitOtherwise)
        AutoFitGridColumns(m_layoutGrid);
    return saved;
}

void TfrmBaseManager::closeEvent(QCloseEvent *e)
{
    TfrmBase::closeEvent(e);
    if (e->isAccepted() && m_layoutGrid)
        KeepLayout(m_layoutGrid, objectName());
}
