#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// A formula cell: the result stored beside it (a number, a text, or an error when `error` is
// one of the BIFF error codes such as 0x07 for #DIV/0!) and its parsed tokens; without
// tokens the formula is the constant of its result. The exports write none; the tests write
// workbooks as a spreadsheet program saves them.
struct XlsFormula
{
    QVariant result;
    int error = -1;
    QByteArray tokens;
};
Q_DECLARE_METATYPE(XlsFormula)

// Writes .xls files (BIFF8 in a compound document), the spreadsheet format before .xlsx.
// Text cells go to the shared string table, numbers are numbers and dates are dates
// (yyyy-mm-dd). A sheet holds at most 65,536 rows; longer exports continue on further sheets
// named after the first ("名称_2", …), each with the title row again.
class XlsWriter
{
public:
    static constexpr int kMaxRows = 65536;

    // Column titles and, per row, one value per column: QString, double/int/Money-as-double,
    // QDate, XlsFormula or an invalid QVariant for an empty cell.
    void setSheetName(const QString &name);
    void setTitles(const QStringList &titles) { m_titles = titles; }
    void addRow(QVector<QVariant> values) { m_rows.append(std::move(values)); }
    void reserve(qsizetype rows) { m_rows.reserve(rows); }
    qsizetype rowCount() const { return m_rows.size(); }

    // Writes the file; false with errorString() on failure (nothing is left behind then).
    bool save(const QString &fileName);
    QString errorString() const { return m_error; }

    // A name Excel accepts for a sheet: at most 31 characters, none of []:*?/\ .
    static QString cleanSheetName(const QString &name);

    // The workbook stream and the compound document around it (exposed for the tests).
    QByteArray workbookStream() const;
    static QByteArray compoundDocument(const QByteArray &workbook);

private:
    QString m_sheetName = QStringLiteral("Sheet1");
    QStringList m_titles;
    QVector<QVector<QVariant>> m_rows;
    QString m_error;
};
