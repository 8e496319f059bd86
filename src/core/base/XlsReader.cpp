#include "core/base/XlsReader.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QScopeGuard>

#include <freexl.h>

using namespace Qt::StringLiterals;

namespace {
// FreeXL keeps a table of every cell a sheet declares (rows × columns), 16 bytes each, from
// the moment it opens the file.
constexpr qint64 kLibraryCellCost = 16;
} // namespace

qint64 XlsBudget::cellCost(const QVariant &v)
{
    qint64 cost = qint64(sizeof(QVariant));
    if (v.typeId() == QMetaType::QString)
        cost += 32 + 2 * qint64(v.toString().size());
    return cost;
}

QString XlsBudget::refusal() const
{
    return u"工作簿太大（读取需要超过%1 MB内存），不能导入。请把数据分成几个较小的工作簿再导入。"_s.arg(m_limit / (1024 * 1024));
}

bool XlsReader::read(const QString &fileName)
{
    // Short of memory all the same (the machine has less than the budget): a refusal like
    // any other, never the end of the program.
    bool ok = false;
    try {
        ok = readWithin(fileName);
    } catch (const std::bad_alloc &) {
        m_error = u"无法读取文件：内存不足。"_s;
    }
    // A workbook refused part-way shows no sheets at all.
    if (!ok) {
        m_sheets.clear();
        m_sheets.squeeze();
    }
    return ok;
}

bool XlsReader::readWithin(const QString &fileName)
{
    m_sheets.clear();
    m_error.clear();
    XlsBudget budget(m_budget);
    {
        // An .xlsx is a zip; what its name says does not matter.
        QFile f(fileName);
        if (!f.open(QIODevice::ReadOnly)) {
            m_error = u"无法读取文件：%1"_s.arg(f.errorString());
            return false;
        }
        if (f.read(4) == QByteArray("PK\x03\x04", 4)) {
            f.close();
            return ReadXlsx(fileName, &m_sheets, &m_error, budget);
        }
    }
    // The file is read once for what the library does not give: what its sheets declare and
    // the results of formula cells.
    QByteArray bytes;
    {
        QFile f(fileName);
        if (!f.open(QIODevice::ReadOnly)) {
            m_error = u"无法读取文件：%1"_s.arg(f.errorString());
            return false;
        }
        if (!budget.take(2 * f.size())) {   // the file and its workbook stream
            m_error = budget.refusal();
            return false;
        }
        bytes = f.readAll();
    }
    // The library sets aside room for every cell the sheets declare as it opens the file,
    // however few there really are: what they declare must fit first.
    if (!budget.take(XlsDeclaredCells(bytes) * kLibraryCellCost)) {
        m_error = budget.refusal();
        return false;
    }
    const void *handle = nullptr;
    // The library's tables go however reading ends (a refusal, short of memory).
    auto closeBook = qScopeGuard([&handle] {
        if (handle)
            freexl_close(handle);
    });
    const QByteArray path = QFile::encodeName(fileName);
    int rc = freexl_open(path.constData(), &handle);
    if (rc != FREEXL_OK) {
        m_error = rc == FREEXL_INSUFFICIENT_MEMORY ? u"无法读取文件：内存不足。"_s
                  : rc == FREEXL_FILE_NOT_FOUND    ? u"无法读取文件：文件不存在或不能打开。"_s
                                                   : u"无法读取文件：不是有效的EXCEL工作簿（错误 %1）。"_s.arg(rc);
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
            return false;
        }
        unsigned int rows = 0;
        unsigned short cols = 0;
        freexl_worksheet_dimensions(handle, &rows, &cols);
        // A row holds its cells up to its last one that is not empty: what a sheet declares
        // is not set aside.
        for (unsigned int r = 0; r < rows; ++r) {
            if (!budget.take(XlsBudget::kRowCost)) {
                m_error = budget.refusal();
                return false;
            }
            QVector<QVariant> row;
            for (unsigned short c = 0; c < cols; ++c) {
                FreeXL_CellValue v;
                if (freexl_get_cell_value(handle, r, c, &v) != FREEXL_OK)
                    continue;
                QVariant cell;
                switch (v.type) {
                case FREEXL_CELL_INT: cell = double(v.value.int_value); break;
                case FREEXL_CELL_DOUBLE: cell = v.value.double_value; break;
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT: cell = QString::fromUtf8(v.value.text_value); break;
                case FREEXL_CELL_DATE: cell = QDate::fromString(QString::fromUtf8(v.value.text_value), u"yyyy-MM-dd"_s); break;
                case FREEXL_CELL_DATETIME:
                    cell = QDateTime::fromString(QString::fromUtf8(v.value.text_value), u"yyyy-MM-dd hh:mm:ss"_s);
                    break;
                case FREEXL_CELL_TIME: cell = QString::fromUtf8(v.value.text_value); break;
                default: break;
                }
                if (!cell.isValid())
                    continue;
                if (!budget.take(XlsBudget::cellCost(cell) + qint64(c + 1 - row.size()) * qint64(sizeof(QVariant)))) {
                    m_error = budget.refusal();
                    return false;
                }
                if (row.size() <= c)
                    row.resize(c + 1);
                row[c] = cell;
            }
            sheet.rows.append(row);
        }
        m_sheets.append(sheet);
    }
    freexl_close(handle);   // its tables are not needed for the formula results
    handle = nullptr;

    // Formula cells: FreeXL leaves them empty; their stored results are read separately.
    XlsCellValues results;
    QString why;
    if (!ReadXlsFormulaResults(bytes, &results, &why)) {
        m_error = u"无法读取文件中公式的计算结果：%1"_s.arg(why);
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
            // What the rows and columns grow by is charged too, not only the value.
            const qint64 newRows = std::max<qint64>(0, row + 1 - sheet.rows.size());
            const qint64 newCols = std::max<qint64>(0, col + 1 - (row < sheet.rows.size() ? sheet.rows[row].size() : 0));
            if (!budget.take(XlsBudget::cellCost(it.value()) + newRows * XlsBudget::kRowCost
                             + newCols * qint64(sizeof(QVariant)))) {
                m_error = budget.refusal();
                return false;
            }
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
