#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>

// Reads .xls workbooks (through FreeXL) and .xlsx workbooks: every sheet with its cells as
// text, numbers (double), dates (QDate) or date and time (QDateTime); empty cells are invalid
// QVariants, and a row may be shorter than the longest one.
struct XlsSheet
{
    QString name;
    QVector<QVector<QVariant>> rows;
};

// A formula cell whose file holds no result for it (an .xlsx written without values): the
// import refuses such a cell rather than reading it as empty.
struct XlsFormulaWithoutResult
{
    bool operator==(const XlsFormulaWithoutResult &) const { return true; }
};
Q_DECLARE_METATYPE(XlsFormulaWithoutResult)

inline bool IsFormulaWithoutResult(const QVariant &cell)
{
    return cell.typeId() == qMetaTypeId<XlsFormulaWithoutResult>();
}

// What reading one workbook may take of memory, all its sheets together: an estimate of what
// the cells and the library's own tables cost. A workbook beyond it is refused whole.
class XlsBudget
{
public:
    static constexpr qint64 kDefault = qint64(1024) * 1024 * 1024;
    explicit XlsBudget(qint64 limit = kDefault) : m_limit(limit) {}
    // False (and the budget spent) when the bytes do not fit any more.
    bool take(qint64 bytes)
    {
        m_used += bytes;
        return m_used <= m_limit;
    }
    qint64 limit() const { return m_limit; }
    // What a cell kept costs, and a row around its cells.
    static qint64 cellCost(const QVariant &v);
    static constexpr qint64 kRowCost = 64;
    // The refusal.
    QString refusal() const;

private:
    qint64 m_limit;
    qint64 m_used = 0;
};

// The .xlsx part of the reader.
bool ReadXlsx(const QString &fileName, QVector<XlsSheet> *sheets, QString *error, XlsBudget &budget);

// The stored results of an .xls file's formula cells, per worksheet in the workbook's order, by
// (row << 16 | column).
struct XlsSheetResults
{
    QString name;
    QHash<quint32, QVariant> cells;
};
using XlsCellValues = QVector<XlsSheetResults>;
bool ReadXlsFormulaResults(const QByteArray &file, XlsCellValues *out, QString *error);
// The cells an .xls file's sheets declare (rows × columns of their DIMENSIONS records), all
// sheets together; 0 when it is not a workbook we can look into.
qint64 XlsDeclaredCells(const QByteArray &file);

class XlsReader
{
public:
    bool read(const QString &fileName);
    void setBudget(qint64 bytes) { m_budget = bytes; }
    QString errorString() const { return m_error; }
    const QVector<XlsSheet> &sheets() const { return m_sheets; }

private:
    bool readWithin(const QString &fileName);

    QVector<XlsSheet> m_sheets;
    QString m_error;
    qint64 m_budget = XlsBudget::kDefault;
};
