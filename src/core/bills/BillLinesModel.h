#pragma once

#include "core/base/Money.h"
#include "core/bills/BillOps.h"

#include <QAbstractTableModel>
#include <QSet>
#include <array>
#include <optional>
#include <utility>

// The lines of a bill while it is typed: 200 rows of 15 columns (0 line number; 1..7 code,
// name, model, unit, barcode, brand, colour; 8 price; 9 quantity; 10 discount; 11 discounted
// price; 12 amount; 13 note; 14 cost price). Numbers are kept to four decimals behind what the
// display formats show, so what is stored is what was computed, rounded once.
// How a discount factor is shown wherever bill lines are: two decimals at least, four at most
// (0.9 as "0.90", 0.875 as "0.875"): the quantity pattern "0." would show 0.9 as "1".
inline constexpr char16_t kDiscountFormat[] = u"0.00##";

class BillLinesModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { Sh = 0, Code = 1, Name, Kg, Dw, Sn, PinPai, Color, Price = 8, Qty = 9, Jk = 10, JkPrice = 11,
                  Amount = 12, Note = 13, InPrice = 14, ColumnCount = 15 };
    static constexpr int kRows = 200;

    explicit BillLinesModel(QObject *parent = nullptr);

    // Display patterns of prices, quantities and amounts ("0.00", "0.", …).
    void setFormats(const QString &price, const QString &qty, const QString &money);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The column titles (15 of them; the hidden cost column has none).
    void setHeaderTexts(const QStringList &titles);
    QString headerText(int col) const { return m_header.value(col); }

    // Empty rows numbered 1..200.
    void clear();
    // The stored lines into their rows in line order; the rows after them continue the numbers.
    // Their amounts stay as stored until a row is changed. Lines taken from another bill are
    // loaded the same way but are not this bill's stored lines.
    void load(const QList<BillLineData> &lines, bool storedInThisBill = true);
    // The first row that holds a stored line of this bill but whose product was cleared; -1
    // when there is none (such a line would stay stored while the totals leave it out).
    int clearedStoredRow() const;
    // False when a total went beyond what an amount can hold.
    bool totalsValid() const { return m_totalsValid; }
    // Rows with a code and an amount, as the save writes them.
    QList<BillLineData> lines() const;

    // A product put into a row: its descriptive columns, price, quantity 1, discount 1, the
    // price again as discounted price, its note and cost price; the amount follows at once.
    struct Product
    {
        QString code, name, kg, dw, sn, pinpai, color, note;
        Money price, inPrice;
    };
    void fillRow(int row, const Product &p);
    // Adds 1 to a row's quantity (a blank or unparsable one counts as 0).
    void addOne(int row);
    // The first row whose code is blank (trimmed) or empty (not trimmed); -1 when none is.
    int firstFreeRow(bool trimmed = true) const;
    // The first row holding the product code (trimmed comparison); -1 when none does.
    int rowOfCode(const QString &code) const;
    // The first row whose code was typed over and not looked up: its other cells still belong to
    // the product it held before, so it cannot be saved like this. -1 when there is none.
    int unconfirmedRow() const;
    // A cell edit that Esc can take back: the row as it was when the edit began.
    void beginRowEdit(int row);
    void cancelRowEdit();
    void endRowEdit();
    bool isBlankRow(int row) const;
    bool hasLines() const;
    // Takes a row out: the rows below move up with their line numbers and the grid is a row
    // shorter (a bill that lost lines holds fewer than 200).
    void removeLine(int row);
    // The filled rows (the title row included) as tab-separated text for the clipboard.
    QString copyText() const;

    // The line arithmetic. After an amount was typed (column 12) that row's prices are computed
    // back from it; after a discounted price was typed (column 11) its discount is; every other
    // row is computed forward: discounted price = price × discount, amount = quantity ×
    // discounted price. Each result is rounded once to four decimals, half to even. A result
    // beyond what an amount can hold leaves the cell saying so, and the line incomplete.
    void recalc(int currentRow = -1, int currentColumn = -1);
    // The one-key discount on every row with a code, then the arithmetic.
    void applyDiscount(Money jk);

    Money sumQty() const { return m_sumQty; }
    Money sumMoney() const { return m_sumMoney; }

    // The typed text of a numeric cell that is not a number stays visible; it counts as 0.
    std::optional<Money> number(int row, int col) const;
    QString text(int row, int col) const;

private:
    struct Row
    {
        int sh = 0;
        std::array<QString, ColumnCount> text;              // texts; numeric cells keep what was typed
        std::array<std::optional<Money>, ColumnCount> num;   // numeric cells that parse
        // What the forward arithmetic leaves alone: an amount typed (prices computed back from
        // it), a discounted price typed (discount computed back), or a line as it was stored.
        // Kept until the price, quantity, discount or product of the row changes.
        enum class Kept { None, JkPrice, Amount, Stored } kept = Kept::None;
        QString confirmed {};   // the code of the product the row was filled with
    };
    static bool isNumeric(int col) { return (col >= Price && col <= Amount) || col == InPrice; }
    void setNumber(Row &r, int col, Money v);
    void totals();
    QString shown(const Row &r, int col) const;

    QList<Row> m_rows;
    QStringList m_header;
    QSet<int> m_stored;   // line numbers stored in this bill
    std::optional<std::pair<int, Row>> m_editSnapshot;
    bool m_totalsValid = true;
    QString m_priceFmt = QStringLiteral("0.00"), m_qtyFmt = QStringLiteral("0."), m_moneyFmt = QStringLiteral("0.00");
    Money m_sumQty, m_sumMoney;
};
