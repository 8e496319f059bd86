#pragma once

#include <QTableView>

class BillLinesModel;
class QLineEdit;

// The line grid of the bill editors over a BillLinesModel: drawn like a paper bill (title row
// in light blue, alternate rows in light grey, thin grey rules, rows 30 pixels high, numbers
// on the right). The code, the numbers and the note are typed in place; what is typed reaches
// the model at once, so the totals follow every key. Enter is left to the window (its path
// through the columns), as is everything a typed value means.
class BillGrid : public QTableView
{
    Q_OBJECT
public:
    explicit BillGrid(QWidget *parent = nullptr);

    void setLines(BillLinesModel *lines);
    BillLinesModel *lines() const { return m_lines; }

    // Makes the cell current, gives the grid the focus and opens the cell's editor when the
    // column is typed in.
    void openCell(int row, int col);
    // Closes an open cell editor (its text is in the model already).
    void closeCellEditor();
    // Gives the focus to the field after (or before) the grid.
    void leaveGrid(bool back);
    // The open cell editor, if any (tests type into it).
    QLineEdit *cellEditor() const;

    // Which characters a numeric cell takes: digits, '-', '.', and the editing keys.
    static bool numericKeyAllowed(const QString &text);

Q_SIGNALS:
    void enterPressed(int row, int col);
    void cellEdited(int row, int col);
    void cellSelected(int row, int col);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;

private:
    friend class BillGridDelegate;
    BillLinesModel *m_lines = nullptr;
    class BillGridDelegate *m_delegate;
};
