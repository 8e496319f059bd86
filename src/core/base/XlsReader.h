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

// The .xlsx part of the reader.
bool ReadXlsx(const QString &fileName, QVector<XlsSheet> *sheets, QString *error);

// The stored results of an .xls file's formula cells, per worksheet in the workbook's order, by
// (row << 16 | column).
struct XlsSheetResults
{
    QString name;
    QHash<quint32, QVariant> cells;
};
using XlsCellValues = QVector<XlsSheetResults>;
bool ReadXlsFormulaResults(const QByteArray &file, XlsCellValues *out, QString *error);

class XlsReader
{
public:
    bool read(const QString &fileName);
    QString errorString() const { return m_error; }
    const QVector<XlsSheet> &sheets() const { return m_sheets; }

private:
    QVector<XlsSheet> m_sheets;
    QString m_error;
};
