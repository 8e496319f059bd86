/*
 * Holds a bill's lines as typed text with the parsed Money beside it, and does the arithmetic
 * between the cells. An edit in the grid goes through setData, which stores the cell and settles
 * what the row still keeps; the other figures follow only when recalc is called, and recalc ends
 * in totals. fillRow, addOne and applyDiscount call recalc themselves, while load, cancelRowEdit
 * and removeLine call totals alone, because their amounts are already there. A row is tied to the
 * stored bill by its line number sh, not by its index. lines does not consult clearedStoredRow,
 * unconfirmedRow or totalsValid, so a caller about to save asks them itself.
 */
#include "core/bills/BillLinesModel.h"

using namespace Qt::StringLiterals;

BillLinesModel::BillLinesModel(QObject *parent)
    : QAbstractTableModel(parent)
{
    m_rows.resize(kRows);
    for (int i = 0; i < kRows; ++i)
        m_rows[i].sh = i + 1;
}

// The patterns are applied only when a cell is shown, so changing them alters no number and the
// cells just need repainting. The row check matters because removeLine can empty the grid, and the
// last index would then be row -1.
void BillLinesModel::setFormats(const QString &price, const QString &qty, const QString &money)
{
    m_priceFmt = price;
    m_qtyFmt = qty;
    m_moneyFmt = money;
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(int(m_rows.size()) - 1, ColumnCount - 1));
}

int BillLinesModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

int BillLinesModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

// A numeric cell is formatted only while it holds a parsed number. Otherwise its text is shown as
// it stands, which is how an unreadable entry or the overflow message of recalc stays visible.
QString BillLinesModel::shown(const Row &r, int col) const
{
    if (col == Sh)
        return QString::number(r.sh);
    if (!isNumeric(col) || !r.num[col])
        return r.text[col];
    if (col == Jk)
        return FormatFloat(QString::fromUtf16(kDiscountFormat), *r.num[col]);
    // Price, discounted price and cost price all fall through to the price pattern.
    const QString &fmt = col == Qty ? m_qtyFmt : col == Amount ? m_moneyFmt : m_priceFmt;
    return FormatFloat(fmt, *r.num[col]);
}

QVariant BillLinesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= ColumnCount)
        return {};
    const Row &r = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return shown(r, index.column());
    case Qt::EditRole:
        // The full four decimals to edit, not the rounded display.
        if (isNumeric(index.column()) && r.num[index.column()])
            return r.num[index.column()]->toString();
        return index.column() == Sh ? QString::number(r.sh) : r.text[index.column()];
    case Qt::TextAlignmentRole:
        return isNumeric(index.column()) ? int(Qt::AlignRight | Qt::AlignVCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

// Stores one edited cell and computes nothing else in the row. Cells written by setNumber hold the
// same full text that EditRole hands out, so opening an editor and leaving it unchanged ends at
// the equality test and a stored amount is not recomputed.
bool BillLinesModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.column() == Sh || index.row() >= m_rows.size())
        return false;
    Row &r = m_rows[index.row()];
    const QString t = value.toString();
    const int c = index.column();
    if (r.text[c] == t)
        return true;   // the same text again changes nothing (a typed value stays kept)
    // A code typed over leaves the row as it is (the product is looked up on Enter); until
    // then the row does not count as a product (see unconfirmedRow).
    r.text[c] = t;
    // A new price or discount frees the row for forward arithmetic. A new quantity frees it too,
    // unless a discounted price was typed: with 8 typed and the quantity going from 2 to 3, the 8
    // stays and recalc makes the amount 24.
    if (c == Price || c == Jk || c == JkPrice)
        r.kept = Row::Kept::None;
    else if (c == Qty && r.kept != Row::Kept::JkPrice)
        r.kept = Row::Kept::None;
    // Text that does not parse leaves the number empty while the text stays, so blank tests see a
    // filled cell and the arithmetic takes 0.
    if (isNumeric(c))
        r.num[c] = t.trimmed().isEmpty() ? std::nullopt : Money::tryParse(t);
    Q_EMIT dataChanged(index, index);
    return true;
}

// The code and the columns from price to note can be typed. The descriptive columns and the cost
// price come from the product or the loaded line.
Qt::ItemFlags BillLinesModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const int c = index.column();
    const bool editable = c == Code || (c >= Price && c <= Note);
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | (editable ? Qt::ItemIsEditable : Qt::NoItemFlags);
}

QVariant BillLinesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_header.value(section);
    if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole)
        return int((isNumeric(section) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    return QAbstractTableModel::headerData(section, orientation, role);
}

void BillLinesModel::setHeaderTexts(const QStringList &titles)
{
    m_header = titles;
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

// Runs as a model reset because the row count may grow back to kRows after removeLine shortened
// the grid. Each fresh Row also drops its kept mark and confirmed code.
void BillLinesModel::clear()
{
    beginResetModel();
    m_stored.clear();
    m_editSnapshot.reset();
    m_rows.resize(kRows);
    for (int i = 0; i < kRows; ++i)
        m_rows[i] = Row{i + 1, {}, {}};
    m_sumQty = m_sumMoney = Money();
    endResetModel();
}

// Writes both forms of a number together. The blank tests in recalc, totals and lines read the
// text, so a value set only in num would count as missing. No signal is sent from here; the
// callers announce the change.
void BillLinesModel::setNumber(Row &r, int col, Money v)
{
    r.num[col] = v;
    r.text[col] = v.toString();
}

void BillLinesModel::load(const QList<BillLineData> &lines, bool storedInThisBill)
{
    beginResetModel();
    m_stored.clear();
    m_editSnapshot.reset();
    m_rows.resize(kRows);
    for (int i = 0; i < kRows; ++i)
        m_rows[i] = Row{i + 1, {}, {}};
    int i = 0;
    for (const BillLineData &l : lines) {
        // Lines beyond the 200th are not taken in.
        if (i >= kRows)
            break;
        Row &r = m_rows[i++];
        r.sh = l.sh;
        // The order must follow the Column enum from Code to Color, since c - Code is the index.
        const QString texts[] = {l.code, l.name, l.kg, l.dw, l.sn, l.pinpai, l.color};
        for (int c = Code; c <= Color; ++c)
            r.text[c] = texts[c - Code];
        r.text[Note] = l.note;
        setNumber(r, Price, l.price);
        setNumber(r, Qty, l.qty);
        setNumber(r, Jk, l.jk);
        setNumber(r, JkPrice, l.jkPrice);
        setNumber(r, Amount, l.money);
        setNumber(r, InPrice, l.inPrice);
        // Makes recalc pass over the row, so the amount stays as it was saved even if price ×
        // discount × quantity would now round differently.
        r.kept = Row::Kept::Stored;
        r.confirmed = r.text[Code].trimmed();
        if (storedInThisBill)
            m_stored.insert(l.sh);
    }
    // The rows after the last line continue its number.
    const int next = i > 0 ? m_rows[i - 1].sh + 1 : 1;
    // Lines numbered 1, 2 and 5 fill three rows, and the fourth row gets 6. The count goes on from
    // the last line, not from the highest number, so the lines must come in ascending order or a
    // free row could repeat a stored number.
    for (int k = i; k < kRows; ++k)
        m_rows[k].sh = next + (k - i);
    endResetModel();
    totals();
}

// Leaves out rows with a blank code or amount. The other numbers may be missing and then go out as
// zero.
QList<BillLineData> BillLinesModel::lines() const
{
    QList<BillLineData> out;
    for (const Row &r : m_rows) {
        if (r.text[Code].trimmed().isEmpty() || r.text[Amount].trimmed().isEmpty())
            continue;
        auto n = [&](int c) { return r.num[c].value_or(Money()); };
        out << BillLineData{r.sh, r.text[Code].trimmed(), r.text[Name].trimmed(), r.text[Kg].trimmed(),
                            r.text[Dw].trimmed(), r.text[Sn].trimmed(), r.text[PinPai].trimmed(),
                            r.text[Color].trimmed(), r.text[Note].trimmed(), n(Price), n(Qty), n(Jk), n(JkPrice),
                            n(Amount), n(InPrice)};
    }
    return out;
}

// The row and column are not checked here or in text; the caller must pass existing ones.
std::optional<Money> BillLinesModel::number(int row, int col) const { return m_rows[row].num[col]; }

QString BillLinesModel::text(int row, int col) const { return shown(m_rows[row], col); }

// The row being edited is computed back from a typed amount or discounted price, and the others
// forward. Without arguments no row is the edited one, so all take the forward path. Each row has
// its own try block, so an overflow in one does not stop those after it.
void BillLinesModel::recalc(int currentRow, int currentColumn)
{
    auto blank = [](const Row &r, int c) { return r.text[c].trimmed().isEmpty(); };
    auto takesPart = [&](const Row &r) { return !blank(r, Code) && !blank(r, Price) && !blank(r, Qty) && !blank(r, Jk); };
    auto val = [](const Row &r, int c) { return r.num[c].value_or(Money()); };
    const int n = int(m_rows.size());
    const bool onRow = currentRow >= 0 && currentRow < n;
    // Only a filled cell can lead; once cleared, its row goes through the forward tests like any
    // other.
    const bool amountFirst = onRow && currentColumn == Amount && !blank(m_rows[currentRow], Amount);
    const bool jkPriceFirst = onRow && currentColumn == JkPrice && !blank(m_rows[currentRow], JkPrice);
    for (int i = 0; i < n; ++i) {
        Row &r = m_rows[i];
        try {
            if (amountFirst && i == currentRow) {
                // The amount was typed: this row's prices follow from it.
                if (blank(r, Code))
                    continue;
                // The quantity is about to be a divisor, so a blank or zero one becomes 1. Amount
                // 90 with quantity 2 and discount 0.9 gives a discounted price of 45 and a price
                // of 50.
                Money qty = val(r, Qty);
                if (qty.isZero()) {
                    qty = Money::fromInt(1);
                    setNumber(r, Qty, qty);
                }
                const Money jkPrice = val(r, Amount) / qty;
                setNumber(r, JkPrice, jkPrice);
                Money jk = val(r, Jk);
                // The discount is a divisor as well; taken as 1, it makes the price equal to the
                // discounted price.
                if (jk.isZero()) {
                    jk = Money::fromInt(1);
                    setNumber(r, Jk, jk);
                }
                setNumber(r, Price, jkPrice / jk);
                // Without this mark the next pass would replace the typed amount: 10 for quantity
                // 3 gives the price 3.3333, and forward that comes to 9.9999.
                r.kept = Row::Kept::Amount;
                continue;
            }
            if (jkPriceFirst && i == currentRow) {
                // The discounted price was typed: the discount follows from it, the amount too.
                if (blank(r, Code))
                    continue;
                // With a zero price no discount can be derived and the old one stays. Price 50,
                // typed 40 and quantity 3 give discount 0.8 and amount 120.
                if (!val(r, Price).isZero())
                    setNumber(r, Jk, val(r, JkPrice) / val(r, Price));
                setNumber(r, Amount, val(r, Qty) * val(r, JkPrice));
                r.kept = Row::Kept::JkPrice;
                continue;
            }
            if (!takesPart(r) || r.kept == Row::Kept::Amount || r.kept == Row::Kept::Stored)
                continue;
            // Reached on later passes, for instance after a quantity change; price and discount
            // are not used, so the typed discounted price survives.
            if (r.kept == Row::Kept::JkPrice) {
                setNumber(r, Amount, val(r, Qty) * val(r, JkPrice));
                continue;
            }
            // The discounted price is rounded before it is multiplied, so the amount agrees with
            // the price on the line: 0.3333 × 0.875 is kept as 0.2916, and a quantity of 100 gives
            // 29.16, not 29.1638.
            const Money jkPrice = val(r, Price) * val(r, Jk);
            setNumber(r, JkPrice, jkPrice);
            setNumber(r, Amount, val(r, Qty) * jkPrice);
        } catch (const MoneyError &) {
            // Beyond what an amount can hold: the line cannot be saved like this.
            for (int c : {JkPrice, Amount})
                if (!(i == currentRow && c == currentColumn)) {
                    // The cell being typed is spared so that the entry is not overwritten. The
                    // others lose their number and count as 0 in the totals.
                    r.num[c] = std::nullopt;
                    r.text[c] = u"数值过大"_s;
                }
        }
    }
    if (n > 0)
        Q_EMIT dataChanged(index(0, Price), index(n - 1, Amount));
    totals();
}

// Clears the kept mark, so typed and stored amounts are recomputed as well. At discount 0.9, price
// 20 and quantity 2 become 18 and 36.
void BillLinesModel::applyDiscount(Money jk)
{
    for (Row &r : m_rows)
        if (!r.text[Code].trimmed().isEmpty()) {
            setNumber(r, Jk, jk);
            r.kept = Row::Kept::None;
        }
    recalc();
}

int BillLinesModel::clearedStoredRow() const
{
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_stored.contains(m_rows[i].sh) && m_rows[i].text[Code].trimmed().isEmpty())
            return i;
    return -1;
}

// Counts only rows whose code, price, quantity and amount are all filled. If either sum overflows,
// both are set to zero and the flag is cleared, so zero sums mean something only while totalsValid
// is true.
void BillLinesModel::totals()
{
    Money q, m;
    m_totalsValid = true;
    try {
        for (const Row &r : m_rows) {
            if (r.text[Code].trimmed().isEmpty() || r.text[Price].trimmed().isEmpty() || r.text[Qty].trimmed().isEmpty()
                || r.text[Amount].trimmed().isEmpty())
                continue;
            q += r.num[Qty].value_or(Money());
            m += r.num[Amount].value_or(Money());
        }
    } catch (const MoneyError &) {
        m_totalsValid = false;
        q = m = Money();
    }
    m_sumQty = q;
    m_sumMoney = m;
}

void BillLinesModel::fillRow(int row, const Product &p)
{
    if (row < 0 || row >= m_rows.size())
        return;
    Row &r = m_rows[row];
    const int sh = r.sh;
    // Starting from a new Row drops the old product's cells and kept mark, while the line number
    // stays, so a stored line keeps its place in the bill.
    r = Row{sh, {}, {}};
    r.confirmed = p.code.trimmed();
    const QString texts[] = {p.code, p.name, p.kg, p.dw, p.sn, p.pinpai, p.color};
    for (int c = Code; c <= Color; ++c)
        r.text[c] = texts[c - Code];
    r.text[Note] = p.note;
    setNumber(r, Price, p.price);
    setNumber(r, Qty, Money::fromInt(1));
    setNumber(r, Jk, Money::fromInt(1));
    setNumber(r, JkPrice, p.price);
    setNumber(r, InPrice, p.inPrice);
    // Announces the whole row, because recalc reports only the columns from price to amount.
    Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
    recalc();
}

void BillLinesModel::addOne(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    Row &r = m_rows[row];
    setNumber(r, Qty, r.num[Qty].value_or(Money()) + Money::fromInt(1));
    if (r.kept != Row::Kept::JkPrice)
        r.kept = Row::Kept::None;
    Q_EMIT dataChanged(index(row, Qty), index(row, Qty));
    recalc();
}

// Untrimmed, a code made only of spaces counts as taken.
int BillLinesModel::firstFreeRow(bool trimmed) const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        const QString &code = m_rows[i].text[Code];
        if (trimmed ? code.trimmed().isEmpty() : code.isEmpty())
            return i;
    }
    return -1;
}

int BillLinesModel::rowOfCode(const QString &code) const
{
    // Only a line whose product was looked up, not a code typed and left.
    const QString key = code.trimmed();
    // The test for an empty key is needed because a blank row has both an empty code and an empty
    // confirmed code, and would match.
    for (int i = 0; i < m_rows.size(); ++i)
        if (!key.isEmpty() && m_rows[i].text[Code].trimmed() == key && m_rows[i].confirmed == key)
            return i;
    return -1;
}

// Typing the confirmed code back in makes the row count as looked up again. A blank code is not
// reported here.
int BillLinesModel::unconfirmedRow() const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        const QString code = m_rows[i].text[Code].trimmed();
        if (!code.isEmpty() && code != m_rows[i].confirmed)
            return i;
    }
    return -1;
}

void BillLinesModel::beginRowEdit(int row)
{
    if (row >= 0 && row < m_rows.size())
        m_editSnapshot = std::make_pair(row, m_rows[row]);
}

void BillLinesModel::cancelRowEdit()
{
    if (!m_editSnapshot)
        return;
    // The pair is copied out, so resetting the snapshot on the next line leaves row and saved
    // usable.
    const auto [row, saved] = *m_editSnapshot;
    m_editSnapshot.reset();
    // A different line number means that another line now sits at this index, and the saved cells
    // must not land on it.
    if (row < 0 || row >= m_rows.size() || m_rows[row].sh != saved.sh)
        return;
    m_rows[row] = saved;
    Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
    totals();
}

void BillLinesModel::endRowEdit() { m_editSnapshot.reset(); }

// A row outside the grid counts as blank. The line number is ignored, but a lone quantity or note
// makes the row filled.
bool BillLinesModel::isBlankRow(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return true;
    for (int c = Code; c < ColumnCount; ++c)
        if (!m_rows[row].text[c].trimmed().isEmpty())
            return false;
    return true;
}

bool BillLinesModel::hasLines() const
{
    for (int i = 0; i < m_rows.size(); ++i)
        if (!isBlankRow(i))
            return true;
    return false;
}

void BillLinesModel::removeLine(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    beginRemoveRows({}, row, row);
    // The snapshot remembers a row index, which the removal may shift. The stored number must be
    // read before removeAt, while the row still exists.
    m_editSnapshot.reset();
    m_stored.remove(m_rows[row].sh);
    m_rows.removeAt(row);
    endRemoveRows();
    totals();
}

QString BillLinesModel::copyText() const
{
    QString out;
    // Each cell ends in a tab and each line in one more tab before the break. The title row is
    // written only if the code column has a title.
    auto addLine = [&out](auto cell) {
        for (int c = Code; c < ColumnCount; ++c)
            out += cell(c).trimmed() + u'\t';
        out += u"\t\n"_s;
    };
    if (!m_header.value(Code).trimmed().isEmpty())
        addLine([this](int c) { return m_header.value(c); });
    for (const Row &r : m_rows)
        if (!r.text[Code].trimmed().isEmpty())
            addLine([this, &r](int c) { return shown(r, c); });
    return out;
}
