#include "core/bills/BillLinesModel.h"

using namespace Qt::StringLiterals;

BillLinesModel::BillLinesModel(QObject *parent)
    : QAbstractTableModel(parent)
{
    m_rows.resize(kRows);
    for (int i = 0; i < kRows; ++i)
        m_rows[i].sh = i + 1;
}

void BillLinesModel::setFormats(const QString &price, const QString &qty, const QString &money)
{
    m_priceFmt = price;
    m_qtyFmt = qty;
    m_moneyFmt = money;
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(kRows - 1, ColumnCount - 1));
}

int BillLinesModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : kRows; }

int BillLinesModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : ColumnCount; }

QString BillLinesModel::shown(const Row &r, int col) const
{
    if (col == Sh)
        return QString::number(r.sh);
    if (!isNumeric(col) || !r.num[col])
        return r.text[col];
    const QString &fmt = col == Qty || col == Jk ? m_qtyFmt : col == Amount ? m_moneyFmt : m_priceFmt;
    return FormatFloat(fmt, *r.num[col]);
}

QVariant BillLinesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= kRows || index.column() >= ColumnCount)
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

bool BillLinesModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || index.column() == Sh || index.row() >= kRows)
        return false;
    Row &r = m_rows[index.row()];
    const QString t = value.toString();
    r.text[index.column()] = t;
    if (isNumeric(index.column()))
        r.num[index.column()] = t.trimmed().isEmpty() ? std::nullopt : Money::tryParse(t);
    Q_EMIT dataChanged(index, index);
    return true;
}

Qt::ItemFlags BillLinesModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const int c = index.column();
    const bool editable = c == Code || (c >= Price && c <= Note);
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | (editable ? Qt::ItemIsEditable : Qt::NoItemFlags);
}

void BillLinesModel::clear()
{
    beginResetModel();
    for (int i = 0; i < kRows; ++i)
        m_rows[i] = Row{i + 1, {}, {}};
    m_sumQty = m_sumMoney = Money();
    endResetModel();
}

void BillLinesModel::setNumber(Row &r, int col, Money v)
{
    r.num[col] = v;
    r.text[col] = v.toString();
}

void BillLinesModel::load(const QList<BillLineData> &lines)
{
    beginResetModel();
    for (int i = 0; i < kRows; ++i)
        m_rows[i] = Row{i + 1, {}, {}};
    int i = 0;
    for (const BillLineData &l : lines) {
        if (i >= kRows)
            break;
        Row &r = m_rows[i++];
        r.sh = l.sh;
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
    }
    // The rows after the last line continue its number.
    const int next = i > 0 ? m_rows[i - 1].sh + 1 : 1;
    for (int k = i; k < kRows; ++k)
        m_rows[k].sh = next + (k - i);
    endResetModel();
    totals();
}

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

std::optional<Money> BillLinesModel::number(int row, int col) const { return m_rows[row].num[col]; }

QString BillLinesModel::text(int row, int col) const { return shown(m_rows[row], col); }

void BillLinesModel::recalc(int currentRow, int currentColumn)
{
    auto blank = [](const Row &r, int c) { return r.text[c].trimmed().isEmpty(); };
    auto takesPart = [&](const Row &r) { return !blank(r, Code) && !blank(r, Price) && !blank(r, Qty) && !blank(r, Jk); };
    const bool amountFirst = currentRow >= 0 && currentRow < kRows && currentColumn == Amount
                             && !blank(m_rows[currentRow], Amount);
    for (int i = 0; i < kRows; ++i) {
        Row &r = m_rows[i];
        if (amountFirst && i == currentRow) {
            // The amount was typed: this row's prices follow from it.
            if (blank(r, Code))
                continue;
            Money qty = r.num[Qty].value_or(Money());
            if (qty.isZero()) {
                qty = Money::fromInt(1);
                setNumber(r, Qty, qty);
            }
            const Money amount = r.num[Amount].value_or(Money());
            const Money jkPrice = amount / qty;
            setNumber(r, JkPrice, jkPrice);
            Money jk = r.num[Jk].value_or(Money());
            if (jk.isZero()) {
                jk = Money::fromInt(1);
                setNumber(r, Jk, jk);
            }
            setNumber(r, Price, jkPrice / jk);
            continue;
        }
        if (!takesPart(r))
            continue;
        const Money jkPrice = r.num[Price].value_or(Money()) * r.num[Jk].value_or(Money());
        setNumber(r, JkPrice, jkPrice);
        setNumber(r, Amount, r.num[Qty].value_or(Money()) * jkPrice);
    }
    Q_EMIT dataChanged(index(0, Price), index(kRows - 1, Amount));
    totals();
}

void BillLinesModel::applyDiscount(Money jk)
{
    for (Row &r : m_rows)
        if (!r.text[Code].trimmed().isEmpty())
            setNumber(r, Jk, jk);
    recalc();
}

void BillLinesModel::totals()
{
    Money q, m;
    for (const Row &r : m_rows) {
        if (r.text[Code].trimmed().isEmpty() || r.text[Price].trimmed().isEmpty() || r.text[Qty].trimmed().isEmpty()
            || r.text[Amount].trimmed().isEmpty())
            continue;
        q += r.num[Qty].value_or(Money());
        m += r.num[Amount].value_or(Money());
    }
    m_sumQty = q;
    m_sumMoney = m;
}
