#pragma once

#include <QString>
#include <QVariant>
#include <QVector>

// Reads .xls workbooks (through FreeXL): every sheet with its cells as text, numbers
// (double) or dates (QDate); empty cells are invalid QVariants.
struct XlsSheet
{
    QString name;
    QVector<QVector<QVariant>> rows;
};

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
