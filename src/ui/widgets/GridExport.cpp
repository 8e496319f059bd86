/*
 * Writes a grid's visible columns and its data set's rows to an .xls file. ToExcelWithDialog picks
 * and checks the name, ExportGridToExcel puts up the busy window, and ExportGridToXls collects the
 * cells, hands them to XlsWriter and shows the result message. XlsFileName gives the same final
 * name for the existence check, the write and the opening afterwards.
 */
#include "ui/widgets/GridExport.h"

#include "core/base/ImCode.h"
#include "core/base/Prompter.h"
#include "ui/widgets/DataGrid.h"
#include "core/base/XlsWriter.h"
#include "core/sql/Dataset.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QUrl>
#include <QFileInfo>

using namespace Qt::StringLiterals;

QString XlsFileName(const QString &fileName)
{
    // The suffix is what follows the last dot, compared without case: "a.XLS" stays as it is, "a"
    // becomes "a.xls" and "a.xlsx" becomes "a.xlsx.xls".
    return QFileInfo(fileName).suffix().toLower() == u"xls"_s ? fileName : fileName + u".xls"_s;
}

bool ExportGridToXls(DataGrid *grid, const QString &fileName, const QString &sheetName)
{
    const QString file = XlsFileName(fileName);
    Dataset *ds = grid ? grid->dataset() : nullptr;
    if (!ds || !ds->isActive() || ds->isEmpty())
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        // Has to come before recordCount() is read, because that count fixes how many rows are
        // written.
        ds->fetchAllRows();
        XlsWriter w;
        if (!sheetName.trimmed().isEmpty())
            w.setSheetName(MakeIMCode(sheetName, 2, 255));
        QStringList titles;
        QVector<int> fields;
        for (int c = 0; c < grid->columnCount(); ++c) {
            if (!grid->columnVisible(c))
                continue;
            titles << grid->columnTitle(c);
            // A column without a matching field still gets its negative index here, so titles and
            // fields stay the same length and value k lands under title k.
            fields << ds->fieldIndex(grid->columnField(c));
        }
        w.setTitles(titles);
        const int rows = ds->recordCount();
        w.reserve(rows);
        for (int r = 0; r < rows; ++r) {
            // One slot for each visible column. Slots skipped below stay invalid variants, so the
            // later values do not shift to the left.
            QVector<QVariant> values(fields.size());
            for (int k = 0; k < fields.size(); ++k) {
                const int f = fields[k];
                if (f < 0)
                    continue;
                const QVariant v = ds->cell(r, f);
                if (!v.isValid())
                    continue;
                // Money, integers and dates are passed as values rather than text; the other types
                // go out as the text the data set displays for them.
                switch (ds->fieldDef(f).type) {
                case FieldType::Money: values[k] = v.value<Money>().toDouble(); break;
                case FieldType::Integer:
                case FieldType::LargeInt: values[k] = v.toDouble(); break;
                case FieldType::Date: values[k] = v.toDate(); break;
                default: values[k] = ds->displayText(f, v); break;
                }
            }
            w.addRow(std::move(values));
        }
        // A failed save joins the path of the other exceptions: cursor restored, message shown,
        // false returned.
        if (!w.save(file))
            throw std::runtime_error(w.errorString().toStdString());
    } catch (const std::exception &e) {
        // Each setOverrideCursor needs its own restore, and it comes before the message so that
        // the box does not appear under a wait cursor.
        QApplication::restoreOverrideCursor();
        ShowError(u"错误："_s + QString::fromUtf8(e.what()), u"错误提示"_s);
        return false;
    }
    QApplication::restoreOverrideCursor();
    ShowInfo(u"数据导出成功"_s, u"友情提示"_s);
    return true;
}

bool ExportGridToExcel(DataGrid *grid, Dataset *dataSet, const QString &sheetName, const QString &fileName)
{
    // The rows written come from grid->dataset(); dataSet is only tested here and not passed on.
    if (!dataSet || !dataSet->isActive() || dataSet->isEmpty() || fileName.trimmed().isEmpty())
        return false;
    ProgressScope progress(u"正在导出数据，请稍等。请不要执行任何操作..."_s);
    return ExportGridToXls(grid, fileName.trimmed(), sheetName);
}

void ToExcelWithDialog(DataGrid *grid, Dataset *dataSet, const QString &sheetName)
{
    if (!dataSet || !dataSet->isActive() || dataSet->isEmpty()) {
        ShowWarning(u"没有数据可导出。"_s, u"系统警告"_s);
        return;
    }
    const QString name = CurrentPrompter().saveFileName(u"导出EXCEL"_s, QString(), u"Excel文件类型|*.xls"_s);
    if (name.trimmed().isEmpty())
        return;
    // The export appends ".xls" to a bare name, so that file must not exist either.
    if (QFile::exists(name) || QFile::exists(XlsFileName(name.trimmed()))) {
        ShowWarning(u"该文件名已经存在了，请输入其它的文件名。"_s, u"系统警告"_s);
        return;
    }
    if (!ExportGridToExcel(grid, dataSet, sheetName, name)) {
        ShowError(u"导出文件失败，请您重新试一下次。"_s, u"错误提示"_s);
        return;
    }
    if (AskYesNo(u"文件已经成功导出，是否现在打开该文件？"_s, u"系统询问"_s))
        QDesktopServices::openUrl(QUrl::fromLocalFile(XlsFileName(name.trimmed())));
}
