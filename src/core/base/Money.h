#pragma once

#include <QString>
#include <QStringView>
#include <QVariant>
#include <QMetaType>
#include <compare>
#include <cstdint>
#include <optional>
#include <stdexcept>

// Fixed-point value with four decimals, used for every price, quantity, discount and amount.
// Stored as a count of 0.0001 units so that sums are exact to the cent and beyond.
class Money
{
public:
    static constexpr qint64 Scale = 10000;

    constexpr Money() = default;
    static constexpr Money fromUnits(qint64 units) { Money m; m.m_units = units; return m; }
    static Money fromInt(qint64 whole);
    // Rounds half away from zero to four decimals; throws MoneyError when out of range.
    static Money fromDouble(double value);

    // Parses typed text ("12", "-3.5", " 1,234.50 ") and what the database driver returns
    // ("4.3500000000000005", "1e-04", "9e+11"). More than four decimals round half to even.
    static std::optional<Money> tryParse(QStringView text);
    // Same, but throws MoneyError with a user-readable message on text that is not a number.
    static Money parse(QStringView text);
    // Null, empty or non-numeric values give 0 and set *ok to false.
    static Money fromVariant(const QVariant &value, bool *ok = nullptr);

    constexpr qint64 units() const { return m_units; }
    double toDouble() const { return double(m_units) / Scale; }
    bool isZero() const { return m_units == 0; }

    // Shortest exact decimal text: "12.5", "300", "-0.0001".
    QString toString() const;
    // Fixed number of decimals (0..4), rounded half away from zero, no grouping: "12.50".
    QString toFixed(int decimals) const;
    // Rounded to the given number of decimals (0..4), half away from zero.
    Money roundedTo(int decimals) const;

    Money operator-() const;
    Money operator+(Money o) const;
    Money operator-(Money o) const;
    Money &operator+=(Money o) { return *this = *this + o; }
    Money &operator-=(Money o) { return *this = *this - o; }
    // Products and quotients are rounded half to even to four decimals.
    Money operator*(Money o) const;
    Money operator/(Money o) const;   // throws MoneyError on division by zero
    Money operator*(qint64 n) const;

    friend constexpr bool operator==(Money a, Money b) = default;
    friend constexpr auto operator<=>(Money a, Money b) = default;

private:
    qint64 m_units = 0;
};

Q_DECLARE_METATYPE(Money)

class MoneyError : public std::runtime_error
{
public:
    explicit MoneyError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

// Display patterns as the settings store them: "0." (no decimals), "0.0" … "0.0000";
// "#" after the point drops trailing zeros, "," before it groups thousands.
// Rounds half away from zero.
QString FormatFloat(const QString &pattern, Money value);
QString FormatFloat(const QString &pattern, double value);
