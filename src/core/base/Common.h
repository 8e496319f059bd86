#pragma once

#include "core/base/Money.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>

// Process-wide number and date formats. They are fixed at start-up and never follow the
// desktop's regional settings.
struct FormatSettings
{
    QChar dateSeparator = u'-';
    QString shortDateFormat = QStringLiteral("yyyy-MM-dd");
    QChar timeSeparator = u':';
    QString longTimeFormat = QStringLiteral("hh:mm:ss");
    QString currencyString = QStringLiteral("￥");
    QChar thousandSeparator = u',';
    QChar decimalSeparator = u'.';
};

const FormatSettings &ProcessFormats();
// Fixes the process formats and the default locale used by Qt widgets.
void InitProcessFormats();

QString DateToStr(const QDate &d);                 // 2024-03-15
QString TimeToStr(const QTime &t);                 // 08:05:09
QString DateTimeToStr(const QDateTime &dt);        // 2024-03-15 08:05:09
QString NowText();                                 // DateTimeToStr of now
QDate StrToDateDef(const QString &text, const QDate &def = {});

// Amount in Chinese capital numerals: 105.50 → 壹佰零拾伍元伍角零分. Empty for amounts of
// 10^12 or more, whose positions have no unit word.
QString SmallToBig(Money value);
QString SmallToBig(double value);
// Amount in capitals in the banking form, rounded to the fen: 105.50 → 壹佰零伍元伍角,
// 4400 → 肆仟肆佰元整, 10.05 → 壹拾元零伍分, 0 → 零元整, negative amounts with 负. Empty for
// amounts of 10^16 or more.
QString AmountInCapitals(Money value);
// Number in capital numerals with 点: 12.5 → 壹拾贰点伍. Empty for negative numbers, numbers
// whose shortest text has an exponent, and integer parts of 10^12 or more.
QString SmallToBigforQty(Money value);
QString SmallToBigforQty(double value);

QDate MonthEnd(const QDate &d);
// A date typed in a date box: "20261214", or year, month and day separated by "-", "/" or
// "." ("2026-3-5"); invalid for anything else.
QDate ParseTypedDate(const QString &text);
bool IsValidDate(const QString &text);

// Text behind the first character of the first occurrence of the delimiter; empty if absent.
QString TextAfter(const QString &text, const QString &delimiter);
// Text in front of the first occurrence of the delimiter; empty if absent.
QString TextBefore(const QString &text, const QString &delimiter);
// The part of a SQL text in front of its first WHERE (any case), or the whole text.
QString SqlBeforeWhere(const QString &sql);
// SQL string literal: single quotes doubled, wrapped in single quotes.
QString QuotedStr(const QString &value);

// Backup stream: 4-byte little-endian uncompressed length followed by a zlib (RFC 1950)
// stream at maximum compression. Both replace the content in place and return false on an
// empty stream or any error, leaving the content as it was.
// Decompression inflates into a buffer that grows with what really comes out, never beyond the
// declared length nor maxSize; a stream that declares more than maxSize, inflates to more or
// less than it declares, is cut short or carries bytes after its end is refused.
inline constexpr qint64 kMaxStreamSize = qint64(2) * 1024 * 1024 * 1024 - 1;   // below 2 GiB
// Text that is a key (a code, a warehouse or template name) must be found again by itself.
// The account sets' character set stores a character beyond the basic plane (emoji) so that
// it is never found again; this returns why such a key is refused, or empty.
QString KeyTextProblem(const QString &key);

bool CompressStream(QByteArray &stream);
bool DecompressStream(QByteArray &stream, qint64 maxSize = kMaxStreamSize);

// Version of an executable file of this program ("1.0.0.1"), read from the version record
// the build puts into it; empty when the file has none.
QString FileVersionText(const QString &filePath);
QString FileVersionShort(const QString &filePath);   // "1.0"

// Whether the text holds characters beyond the 16-bit range (emoji, rare CJK). The engine stores
// them but does not find them again by equality, so they cannot serve as keys.
bool HasCharsBeyondBmp(const QString &text);

// Whether the text holds characters that show nothing or turn the direction of what follows
// (zero-width spaces and joiners, direction marks, embeddings, overrides and isolates, the
// byte-order mark): two names that look alike could name different files.
bool HasInvisibleFormatChars(const QString &text);
