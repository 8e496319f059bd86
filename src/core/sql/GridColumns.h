#pragma once

#include <QString>

// What the data module needs of a grid to apply captions, footers and saved layouts, without
// depending on widgets. Columns are addressed in display order.
class GridColumns
{
public:
    enum class FooterKind { None, Sum, Count, Avg };

    virtual ~GridColumns() = default;
    virtual bool dataOpen() const = 0;
    virtual int columnCount() const = 0;
    virtual QString columnField(int col) const = 0;
    virtual QString columnTitle(int col) const = 0;
    virtual void setColumnTitle(int col, const QString &title) = 0;
    virtual int columnWidth(int col) const = 0;
    virtual void setColumnWidth(int col, int width) = 0;
    virtual bool columnVisible(int col) const = 0;
    virtual void setColumnVisible(int col, bool visible) = 0;
    virtual void moveColumn(int from, int to) = 0;
    virtual void setFooterKind(int col, FooterKind kind) = 0;
    virtual void setFooterVisible(bool visible) = 0;
};
