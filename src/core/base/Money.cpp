/*
 * Does decimal arithmetic on whole counts of 0.0001 and converts them from and to text, doubles
 * and variants. The operators widen to 128 bits and return through checked(), so an overflow
 * throws MoneyError instead of wrapping. Two rounding rules coexist: half to even for products,
 * quotients and parsed text, half away from zero for roundedTo() and toFixed(). FormatFloat() lets
 * toFixed() round, then trims and groups the digits as text.
 */
#include "core/base/Money.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

using i128 = __int128;

constexpr qint64 pow10i(int n)
{
    qint64 r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

// Tests the range while the value is still wide; after the cast an overflow could not be seen.
qint64 checked(i128 v)
{
    if (v > std::numeric_limits<qint64>::max() || v < std::numeric_limits<qint64>::min())
        throw MoneyError(u"数值超出范围。"_s);
    return qint64(v);
}

// Divides rounding half to even.
i128 divHalfEven(i128 num, i128 den)
{
    // With den positive, num alone carries the sign. den must not be zero, which operator/ tests
    // first.
    if (den < 0) {
        num = -num;
        den = -den;
    }
    i128 q = num / den;
    i128 r = num % den;
    if (r == 0)
        return q;
    // Division truncates towards zero, so a correction moves q away from it. 25/10 is a tie with q
    // = 2 and stays 2; 35/10 has q = 3 and becomes 4; -35/10 becomes -4.
    const i128 twice = (r < 0 ? -r : r) * 2;
    const int sign = num < 0 ? -1 : 1;
    if (twice > den || (twice == den && (q % 2 != 0)))
        q += sign;
    return q;
}

// Divides rounding half away from zero.
i128 divHalfAway(i128 num, i128 den)
{
    if (den < 0) {
        num = -num;
        den = -den;
    }
    i128 q = num / den;
    i128 r = num % den;
    // A tie moves outwards whatever q is: 25/10 gives 3, -25/10 gives -3.
    if ((r < 0 ? -r : r) * 2 >= den)
        q += num < 0 ? -1 : 1;
    return q;
}

} // namespace

Money Money::fromInt(qint64 whole)
{
    return fromUnits(checked(i128(whole) * Scale));
}

Money Money::fromDouble(double value)
{
    if (!std::isfinite(value))
        throw MoneyError(u"数值超出范围。"_s);
    const double scaled = value * double(Scale);
    // Just below 2^63 (about 9.223e18), so llround() cannot overflow.
    if (std::fabs(scaled) >= 9.2e18)
        throw MoneyError(u"数值超出范围。"_s);
    // Below 10^11 the scaled double is within a small fraction of a unit of the decimal the
    // value stands for, so rounding it is exact (4.35 → 43500, not 43499).
    if (std::fabs(value) < 1e11)
        return fromUnits(qint64(std::llround(scaled)));
    // Larger values go through their decimal text.
    if (auto m = tryParse(QString::number(value, 'g', 17)))
        return *m;
    return fromUnits(qint64(std::llround(scaled)));
}

// Digits are gathered as text and scaled as integers, so no binary rounding creeps in. Trailing
// characters and values out of range give nullopt.
std::optional<Money> Money::tryParse(QStringView text)
{
    QStringView s = text.trimmed();
    if (s.isEmpty())
        return std::nullopt;
    qsizetype i = 0;
    bool negative = false;
    if (s[i] == u'+' || s[i] == u'-') {
        negative = s[i] == u'-';
        ++i;
    }
    // Digits without sign, decimal point position and exponent.
    QString digits;
    qsizetype pointPos = -1;
    bool anyDigit = false;
    for (; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c.isDigit() && c.unicode() < 128) {
            digits.append(c);
            anyDigit = true;
        } else if (c == u'.' && pointPos < 0) {
            pointPos = digits.size();
        } else if (c == u',' && pointPos < 0 && anyDigit) {
            continue;   // thousands separator as the program itself prints it
        } else {
            break;
        }
    }
    if (!anyDigit)
        return std::nullopt;
    int exponent = 0;
    if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
        ++i;
        bool expNeg = false;
        if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
            expNeg = s[i] == u'-';
            ++i;
        }
        const qsizetype start = i;
        long long e = 0;
        for (; i < s.size() && s[i].isDigit() && s[i].unicode() < 128; ++i) {
            e = e * 10 + (s[i].unicode() - '0');
            if (e > 100000)
                return std::nullopt;
        }
        if (i == start)
            return std::nullopt;
        exponent = int(expNeg ? -e : e);
    }
    if (i != s.size())
        return std::nullopt;

    if (pointPos < 0)
        pointPos = digits.size();
    // value * 10^4 = digits (as an integer) * 10^shift
    while (digits.size() > 1 && digits.startsWith(u'0')) {
        // Each zero removed moves the point along: "0.5" is "05" with the point at 1, then "5"
        // with the point at 0.
        digits.remove(0, 1);
        --pointPos;
    }
    // For "0.5" this is 0 + 0 + 4 - 1 = 3, so 5 becomes 5000 units. A negative shift means digits
    // beyond the fourth decimal.
    const qsizetype shift = pointPos + exponent + 4 - digits.size();
    i128 units = 0;
    if (shift >= 0) {
        // Keeps the loops short and within 128 bits; a 20-digit result still meets the range test
        // at the end.
        if (digits.size() + shift > 20)
            return std::nullopt;
        for (QChar c : digits)
            units = units * 10 + (c.unicode() - '0');
        for (qsizetype k = 0; k < shift; ++k)
            units *= 10;
    } else {
        // "1.23455" has shift -1 and keep 5. Below 0.00001 keep is negative and the result is
        // zero.
        const qsizetype keep = digits.size() + shift;   // digits kept before rounding
        if (keep > 20)
            return std::nullopt;
        for (qsizetype k = 0; k < keep; ++k)
            units = units * 10 + (digits[k].unicode() - '0');
        // Round half to even on what is dropped.
        int first = 0;
        bool restNonZero = false;
        if (keep >= 0) {
            first = digits[keep].unicode() - '0';
            for (qsizetype k = keep + 1; k < digits.size(); ++k)
                if (digits[k] != u'0') {
                    restNonZero = true;
                    break;
                }
        }
        // An exact half rounds up only when units is odd: "1.23445" stays 12344, "1.23455" becomes
        // 12346.
        if (first > 5 || (first == 5 && (restNonZero || (units % 2 != 0))))
            units += 1;
    }
    if (negative)
        units = -units;
    if (units > std::numeric_limits<qint64>::max() || units < std::numeric_limits<qint64>::min())
        return std::nullopt;
    return fromUnits(qint64(units));
}

Money Money::parse(QStringView text)
{
    if (auto m = tryParse(text))
        return *m;
    throw MoneyError(u"“%1”不是有效的数值。"_s.arg(text.toString()));
}

// Types without a case of their own, such as decimals held as text, go through tryParse(). A
// number out of range throws from fromInt() or fromDouble(), while such text gives 0.
Money Money::fromVariant(const QVariant &value, bool *ok)
{
    if (ok)
        *ok = false;
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Short:
        if (ok)
            *ok = true;
        return fromInt(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        if (ok)
            *ok = true;
        return fromDouble(value.toDouble());
    default:
        if (value.canConvert<Money>() && value.typeId() == qMetaTypeId<Money>()) {
            if (ok)
                *ok = true;
            return value.value<Money>();
        }
        if (auto m = tryParse(value.toString())) {
            if (ok)
                *ok = true;
            return *m;
        }
        return {};
    }
}

QString Money::toString() const
{
    const bool neg = m_units < 0;
    // Unsigned negation also works for the lowest qint64, whose positive counterpart does not fit.
    const unsigned long long a = neg ? 0ULL - (unsigned long long)m_units : (unsigned long long)m_units;
    QString s = QString::number(a / Scale);
    unsigned long long frac = a % Scale;
    if (frac) {
        // Padding restores leading zeros: for 12.05 frac is 500, which becomes "0500" and then
        // "05".
        QString f = QString::number(frac).rightJustified(4, u'0');
        while (f.endsWith(u'0'))
            f.chop(1);
        s += u'.' + f;
    }
    return neg ? u'-' + s : s;
}

Money Money::roundedTo(int decimals) const
{
    decimals = std::clamp(decimals, 0, 4);
    // Units in the last decimal kept. For 12.345 and two decimals it is 100: 123450 / 100 rounds
    // to 1235, giving 123500, or 12.35.
    const qint64 step = pow10i(4 - decimals);
    return fromUnits(checked(divHalfAway(m_units, step) * step));
}

QString Money::toFixed(int decimals) const
{
    decimals = std::clamp(decimals, 0, 4);
    // Rounding first means that left() cuts off zeros alone. The sign comes from the rounded
    // value, so -0.004 with two decimals prints "0.00".
    const Money r = roundedTo(decimals);
    const bool neg = r.m_units < 0;
    const unsigned long long a = neg ? 0ULL - (unsigned long long)r.m_units : (unsigned long long)r.m_units;
    QString s = QString::number(a / Scale);
    if (decimals > 0) {
        const QString f = QString::number(a % Scale).rightJustified(4, u'0').left(decimals);
        s += u'.' + f;
    }
    return neg ? u'-' + s : s;
}

// One operand is widened first so that the operation itself runs in 128 bits.
Money Money::operator-() const { return fromUnits(checked(-i128(m_units))); }
Money Money::operator+(Money o) const { return fromUnits(checked(i128(m_units) + o.m_units)); }
Money Money::operator-(Money o) const { return fromUnits(checked(i128(m_units) - o.m_units)); }
Money Money::operator*(qint64 n) const { return fromUnits(checked(i128(m_units) * n)); }

Money Money::operator*(Money o) const
{
    // The product counts 10^-8, so one Scale is divided out: 1.5 * 2.25 is 15000 * 22500 / 10000 =
    // 33750, or 3.375.
    return fromUnits(checked(divHalfEven(i128(m_units) * o.m_units, Scale)));
}

Money Money::operator/(Money o) const
{
    if (o.m_units == 0)
        throw MoneyError(u"除数不能为零。"_s);
    // Scaling before dividing keeps the decimals: 1 / 3 is 10000 * 10000 / 30000, rounded to 3333,
    // or 0.3333.
    return fromUnits(checked(divHalfEven(i128(m_units) * Scale, o.m_units)));
}

namespace {

struct Pattern
{
    int zeros = 0;      // decimals always shown
    int hashes = 0;     // further decimals shown when not zero
    bool grouping = false;
};

Pattern parsePattern(const QString &pattern)
{
    Pattern p;
    const qsizetype dot = pattern.indexOf(u'.');
    const QString intPart = dot < 0 ? pattern : pattern.left(dot);
    p.grouping = intPart.contains(u',');
    if (dot >= 0) {
        for (qsizetype i = dot + 1; i < pattern.size(); ++i) {
            // A '0' behind a '#' counts as optional, so "0.0#0" has one fixed decimal and two
            // optional ones.
            if (pattern[i] == u'0' && p.hashes == 0)
                ++p.zeros;
            else if (pattern[i] == u'#' || pattern[i] == u'0')
                ++p.hashes;
            else
                break;
        }
    }
    // Fixed decimals take precedence within the four that Money holds.
    p.zeros = std::min(p.zeros, 4);
    p.hashes = std::min(p.hashes, 4 - p.zeros);
    return p;
}

QString groupThousands(const QString &digits)
{
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A comma goes where the digits left are a multiple of three: "1234567" gets one before 2
        // and one before 5.
        if (i > 0 && (n - i) % 3 == 0)
            out += u',';
        out += digits[i];
    }
    return out;
}

} // namespace

QString FormatFloat(const QString &pattern, Money value)
{
    const Pattern p = parsePattern(pattern);
    QString text = value.toFixed(p.zeros + p.hashes);
    if (p.hashes > 0 && text.contains(u'.')) {
        // Trimming stops after the fixed decimals. With "0.0##", "12.500" shrinks to "12.5"; with
        // "0.##", "300.00" shrinks to "300." and then loses the point.
        qsizetype minLen = text.indexOf(u'.') + 1 + p.zeros;
        while (text.size() > minLen && text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    bool neg = text.startsWith(u'-');
    // groupThousands() counts each character as a digit; with its sign, "-123" would become
    // "-,123".
    if (neg)
        text.remove(0, 1);
    if (p.grouping) {
        const qsizetype dot = text.indexOf(u'.');
        const QString ip = dot < 0 ? text : text.left(dot);
        text = groupThousands(ip) + (dot < 0 ? QString() : text.mid(dot));
    }
    // A value that rounds to zero is shown without sign.
    static const QRegularExpression nonZero(u"[1-9]"_s);
    if (neg && !text.contains(nonZero))
        neg = false;
    return neg ? u'-' + text : text;
}

QString FormatFloat(const QString &pattern, double value)
{
    // A NaN, infinite or out-of-range value throws MoneyError here.
    return FormatFloat(pattern, Money::fromDouble(value));
}
