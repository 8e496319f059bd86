/*
 * Gives list windows a maximised start and a shared export: ToExcel() checks for rows, asks for a
 * file name, refuses an existing file, writes the grid and offers to open the result.
 */
#include "UnitBaseManagerForm.h"

#include "common/GridExport.h"
#include "common/Prompter.h"
#include "platform/sql/Dataset.h"

#include <QDesktopServices>
#include <QFile>
#include <QUrl>

using namespace Qt::StringLiterals;

TfrmBaseManager::TfrmBaseManager(QWidget *parent)
    : TfrmBase(parent)
{
    setWindowState(windowState() | Qt::WindowMaximized);
}

void TfrmBaseManager::ToExcel(DataGrid *DBGrid, Dataset *ADataSet, const QString &ASheetName)
{
    if (!ADataSet || !ADataSet->isActive() || ADataSet->isEmpty()) {
        ShowWarning(u"没有数据可导出。"_s, u"系统警告"_s);
        return;
    }
    const QString name = CurrentPrompter().saveFileName(u"导出EXCEL"_s, QString(), u"Excel文件类型|*.xls"_s);
    // An empty name ends the export without a message.
    if (name.trimmed().isEmpty())
        return;
    // The export appends ".xls" to a bare name, so that file must not exist either.
    if (QFile::exists(name) || QFile::exists(XlsFileName(name.trimmed()))) {
        ShowWarning(u"该文件名已经存在了，请输入其它的文件名。"_s, u"系统警告"_s);
        return;
    }
    if (!ExportGridToExcel(DBGrid, ADataSet, ASheetName, name)) {
        ShowError(u"导出文件失败，请您重新试一下次。"_s, u"错误提示"_s);
        return;
    }
    // Opens the name XlsFileName() yields, since the export may have added the extension.
    if (AskYesNo(u"文件已经成功导出，是否现在打开该文件？"_s, u"系统询问"_s))
        QDesktopServices::openUrl(QUrl::fromLocalFile(XlsFileName(name.trimmed())));
}
