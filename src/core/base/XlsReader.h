#pragma once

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

// The .xlsx part of the reader.
bool ReadXlsx(const QString &fileName, QVector<XlsSheet> *sheets, QString *error);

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
