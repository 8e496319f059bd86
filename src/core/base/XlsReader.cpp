#include "core/base/XlsReader.h"

#include <QDate>
#include <QDateTime>
#include <QFile>

#include <freexl.h>

using namespace Qt::StringLiterals;

bool XlsReader::read(const QString &fileName)
{
    m_sheets.clear();
    m_error.clear();
    {
        // An .xlsx is a zip; what its name says does not matter.
        QFile f(fileName);
        if (!f.open(QIODevice::ReadOnly)) {
            m_error = u"无法读取文件：%1"_s.arg(f.errorString());
            return false;
        }
        if (f.read(4) == QByteArray("PK\x03\x04", 4)) {
            f.close();
            if (ReadXlsx(fileName, &m_sheets, &m_error))
                return true;
            m_sheets.clear();
            return false;
        }
    }
    const void *handle = nullptr;
    const QByteArray path = QFile::encodeName(fileName);
    int rc = freexl_open(path.constData(), &handle);
    if (rc != FREEXL_OK) {
        m_error = rc == FREEXL_INSUFFICIENT_MEMORY ? u"无法读取文件：内存不足。"_s
                  : rc == FREEXL_FILE_NOT_FOUND    ? u"无法读取文件：文件不存在或不能打开。"_s
                                                   : u"无法读取文件：不是有效的EXCEL工作簿（错误 %1）。"_s.arg(rc);
        if (handle)
            freexl_close(handle);
        return false;
    }
    unsigned int count = 0;
    freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &count);
    for (unsigned short s = 0; s < count; ++s) {
        XlsSheet sheet;
        const char *name = nullptr;
        if (freexl_get_worksheet_name(handle, s, &name) == FREEXL_OK && name)
            sheet.name = QString::fromUtf8(name);
        if (freexl_select_active_worksheet(handle, s) != FREEXL_OK) {
            // A sheet we cannot read is said so, never shown as an empty one.
            m_error = u"无法读取工作表“%1”。"_s.arg(sheet.name);
            freexl_close(handle);
            m_sheets.clear();
            return false;
        }
        unsigned int rows = 0;
        unsigned short cols = 0;
        freexl_worksheet_dimensions(handle, &rows, &cols);
        sheet.rows.reserve(rows);
        for (unsigned int r = 0; r < rows; ++r) {
            QVector<QVariant> row(cols);
            for (unsigned short c = 0; c < cols; ++c) {
                FreeXL_CellValue v;
                if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK)
                    continue;
                switch (v.type) {
                case FREEXL_CELL_INT: row[c] = double(v.value.int_value); break;
                case FREEXL_CELL_DOUBLE: row[c] = v.value.double_value; break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT: row[c] = QString::fromUtf8(v.value.text_value); break;
                case FREEXL_CELL_DATE: row[c] = QDate::fromString(QString::fromUtf8(v.value.text_value), u"yyyy-MM-dd"_s); break;
                case FREEXL_CELL_DATETIME:
                    row[c] = QDateTime::fromString(QString::fromUtf8(v.value.text_value), u"yyyy-MM-dd hh:mm:ss"_s);
                    break;
                case FREEXL_CELL_TIME: row[c] = QString::fromUtf8(v.value.text_value); break;
                default: break;
                }
            }
            sheet.rows.append(row);
        }
        m_sheets.append(sheet);
    }
    freexl_close(handle);

    // Formula cells: FreeXL leaves them empty; their stored results are read separately.
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        m_error = u"无法读取文件：%1"_s.arg(f.errorString());
        m_sheets.clear();
        return false;
    }
    const QByteArray bytes = f.readAll();
    XlsCellValues results;
    QString why;
    if (!ReadXlsFormulaResults(bytes, &results, &why)) {
        m_error = u"无法读取文件中公式的计算结果：%1"_s.arg(why);
        m_sheets.clear();
        return false;
    }
    // By name; where a name reads differently here (an old workbook's code page), by position.
    for (qsizetype si = 0; si < m_sheets.size(); ++si) {
        XlsSheet &sheet = m_sheets[si];
        const XlsSheetResults *found = nullptr;
        for (const XlsSheetResults &r : std::as_const(results))
            if (r.name == sheet.name)
                found = &r;
        if (!found && results.size() == m_sheets.size())
            found = &std::as_const(results)[si];
        if (!found)
            continue;
        const QHash<quint32, QVariant> &cells = found->cells;
        for (auto it = cells.cbegin(); it != cells.cend(); ++it) {
            const int row = int(it.key() >> 16), col = int(it.key() & 0xFFFF);
            if (sheet.rows.size() <= row)
                sheet.rows.resize(row + 1);
            QVector<QVariant> &rowCells = sheet.rows[row];
            if (rowCells.size() <= col)
                rowCells.resize(col + 1);
            rowCells[col] = it.value();
        }
    }
    return true;
}
