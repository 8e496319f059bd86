/*
 * Turns dates, money and quantities into text and back, cuts and quotes SQL text, packs and
 * unpacks length-prefixed zlib streams and reads the version text embedded in a binary. The date
 * and time functions share g_formats, which InitProcessFormats resets together with Qt's default
 * locale, so it belongs at start-up, before other threads format anything. The two public stream
 * functions wrap private workers that replace the caller's buffer only on success. Bad input
 * mostly comes back as an empty or default result, or as false.
 */
#include "core/base/Common.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <new>
#include <zlib.h>

#include <cstring>

using namespace Qt::StringLiterals;

namespace {
FormatSettings g_formats;

// The version record that FileVersionText looks for. `used` keeps it in the binary.
[[gnu::used]] const char kVersionRecord[] = "\x01VNFILEVERSION=" VN_VERSION_TEXT "\x01";

// Indexed by digit value, so the order must stay 0 to 9; SmallToBig and qtyWords look words up
// with the character minus '0'.
const char16_t *const kDigitWords[] = {u"零", u"壹", u"贰", u"叁", u"肆",
                                        u"伍", u"陆", u"柒", u"捌", u"玖"};
} // namespace

const FormatSettings &ProcessFormats() { return g_formats; }

void InitProcessFormats()
{
    g_formats = FormatSettings{};
    QLocale loc(QLocale::Chinese, QLocale::China);
    loc.setNumberOptions(QLocale::OmitGroupSeparator);
    QLocale::setDefault(loc);
}

QString DateToStr(const QDate &d) { return d.toString(g_formats.shortDateFormat); }
QString TimeToStr(const QTime &t) { return t.toString(g_formats.longTimeFormat); }
QString DateTimeToStr(const QDateTime &dt)
{
    return dt.toString(g_formats.shortDateFormat + u' ' + g_formats.longTimeFormat);
}
QString NowText() { return DateTimeToStr(QDateTime::currentDateTime()); }

QDate StrToDateDef(const QString &text, const QDate &def)
{
    // Year, month and day in that order, separated by the date separator; leading zeros
    // may be left out as people type them.
    static const QRegularExpression re(u"^(\\d{1,4})-(\\d{1,2})-(\\d{1,2})$"_s);
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return def;
    // A year of one or two digits moves to this century: 24-3-5 becomes 2024-03-05. Three digits
    // are taken as written.
    int y = m.captured(1).toInt();
    if (m.capturedLength(1) <= 2)
        y += 2000;   // two-digit years count from 2000
    const QDate d(y, m.captured(2).toInt(), m.captured(3).toInt());
    return d.isValid() ? d : def;
}

QString AmountInCapitals(Money value)
{
    static const char16_t digits[] = u"零壹贰叁肆伍陆柒捌玖";
    static const char16_t *const units[] = {u"", u"拾", u"佰", u"仟"};
    static const char16_t *const groups[] = {u"", u"万", u"亿", u"万"};
    const bool negative = value < Money();
    // Whole fen, half away from zero.
    qint64 units4 = negative ? -value.units() : value.units();
    // Units are ten-thousandths, 100 to the fen. With the sign already off, adding 50 rounds the
    // half up: 1.005 is 10050 units, and (10050 + 50) / 100 = 101 fen.
    const qint64 fenTotal = (units4 + 50) / 100;
    const qint64 whole = fenTotal / 100;
    const int jiao = int(fenTotal / 10 % 10), fen = int(fenTotal % 10);
    // Sixteen digits fill the four groups of four; a seventeenth would index past groups.
    if (whole >= 10000000000000000LL)
        return {};
    QString out;
    const QString n = whole > 0 ? QString::number(whole) : QString();
    int zeros = 0;
    bool groupHasDigit = false;
    for (int i = 0; i < n.size(); ++i) {
        const int d = n.at(i).unicode() - u'0';
        const int pos = int(n.size()) - 1 - i;
        if (d == 0) {
            ++zeros;
        } else {
            // A run of zeros becomes one 零, and only when a later digit follows: 1005 gives 壹仟零伍,
            // while the zeros at the end of 4400 leave nothing.
            if (zeros > 0)
                out += QChar(digits[0]);
            zeros = 0;
            out += QChar(digits[d]);
            out += QString::fromUtf16(units[pos % 4]);
            groupHasDigit = true;
        }
        if (pos % 4 == 0 && pos > 0) {
            if (groupHasDigit)
                out += QString::fromUtf16(groups[pos / 4]);
            groupHasDigit = false;
        }
    }
    if (whole > 0)
        out += u"元";
    if (jiao == 0 && fen == 0) {
        if (whole == 0)
            out = u"零元"_s;
        out += u"整";
    } else {
        if (jiao > 0) {
            out += QChar(digits[jiao]);
            out += u"角";
        } else if (whole > 0) {
            // Fen without jiao need a 零 behind the yuan: 3.07 ends in 元零柒分, but 0.05 is just 伍分.
            out += QChar(digits[0]);
        }
        if (fen > 0) {
            out += QChar(digits[fen]);
            out += u"分";
        }
    }
    // An amount that rounds to no fen loses its sign: -0.004 gives 零元整.
    return negative && fenTotal > 0 ? u"负"_s + out : out;
}

QString SmallToBig(Money value)
{
    static const char16_t *const units[] = {u"厘", u"分", u"角", u"元", u"拾", u"佰", u"仟", u"万",
                                            u"拾", u"佰", u"仟", u"亿", u"十", u"佰", u"仟"};
    const Money a = value < Money() ? -value : value;
    if (a >= Money::fromInt(1000000000000LL))
        return {};
    const QString text = FormatFloat(u"0.00"_s, a);
    QString out;
    // pos + 3 picks the unit, from 分 for the last decimal upwards. For 20.50 the digits from the
    // right give 零分, 伍角, 零元, 贰拾; the point is skipped without advancing pos.
    int pos = -2;
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        const QChar c = text[i];
        if (c == u'.')
            continue;
        out.prepend(QString::fromUtf16(kDigitWords[c.unicode() - '0']) + QString::fromUtf16(units[pos + 3]));
        ++pos;
    }
    if (value < Money() && text != u"0.00"_s)
        out.prepend(u"负"_s);
    return out;
}

QString SmallToBig(double value)
{
    try {
        return SmallToBig(Money::fromDouble(value));
    } catch (const MoneyError &) {
        return {};
    }
}

namespace {
QString qtyWords(const QString &text)
{
    if (text.isEmpty() || text.contains(u'-') || text.contains(u'e', Qt::CaseInsensitive))
        return {};
    const qsizetype dot = text.indexOf(u'.');
    if ((dot < 0 ? text.size() : dot) > 12)
        return {};
    // Negative while in the decimals, so the switch leaves unit empty there.
    int counter = dot < 0 ? 0 : -int(text.size() - dot - 1);
    QString unit;
    QString out;
    for (qsizetype i = text.size() - 1; i >= 0; --i) {
        const QChar c = text[i];
        if (c == u'.') {
            unit = u"点"_s;
            continue;
        }
        out.prepend(QString::fromUtf16(kDigitWords[c.unicode() - '0']) + unit);
        ++counter;
        switch (counter) {
        case 1: case 5: unit = u"拾"_s; break;
        case 2: case 6: case 10: unit = u"佰"_s; break;
        case 3: case 7: case 11: unit = u"仟"_s; break;
        case 4: unit = u"万"_s; break;
        case 8: unit = u"亿"_s; break;
        case 9: unit = u"十"_s; break;
        default: break;
        }
    }
    return out;
}
} // namespace

QString SmallToBigforQty(Money value) { return qtyWords(value.toString()); }

QString SmallToBigforQty(double value)
{
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 reads 0.3. A value such as 0.00001
    // prints as 1e-05 and so gives an empty text.
    return qtyWords(QString::number(value, 'g', 15));
}

QDate ParseTypedDate(const QString &raw)
{
    // Full-width digits and separators from an input method read as ASCII ones.
    const QString text = raw.normalized(QString::NormalizationForm_KC).trimmed();
    static const QRegularExpression compact(u"^(\\d{4})(\\d{2})(\\d{2})$"_s);
    static const QRegularExpression separated(u"^(\\d{4})([-/.])(\\d{1,2})\\2(\\d{1,2})$"_s);
    // A day that does not exist, such as 20260230, fits the pattern but makes an invalid QDate, so
    // the caller's isValid() check covers it.
    if (const auto m = compact.match(text); m.hasMatch())
        return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (const auto m = separated.match(text); m.hasMatch())
        return QDate(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    return {};
}

QDate MonthEnd(const QDate &d)
{
    if (!d.isValid())
        return {};
    // Stepping back from the first of the next month takes care of month lengths and leap years:
    // 2024-02-10 goes to 2024-03-01, then 2024-02-29.
    return QDate(d.year(), d.month(), 1).addMonths(1).addDays(-1);
}

bool IsValidDate(const QString &text) { return StrToDateDef(text).isValid(); }

QString TextAfter(const QString &text, const QString &delimiter)
{
    if (delimiter.isEmpty())
        return {};
    const qsizetype i = text.indexOf(delimiter);
    // One character is skipped, whatever the delimiter's length: a=>b cut at => gives >b.
    return i < 0 ? QString() : text.mid(i + 1);
}

QString TextBefore(const QString &text, const QString &delimiter)
{
    if (delimiter.isEmpty())
        return {};
    const qsizetype i = text.indexOf(delimiter);
    return i < 0 ? QString() : text.left(i);
}

QString SqlBeforeWhere(const QString &sql)
{
    const qsizetype i = sql.indexOf(u"WHERE"_s, 0, Qt::CaseInsensitive);
    return i < 0 ? sql : sql.left(i);
}

QString QuotedStr(const QString &value)
{
    QString s = value;
    // Inner quotes are doubled before the outer ones are added: a'b becomes 'a''b'.
    s.replace(u'\'', u"''"_s);
    return u'\'' + s + u'\'';
}

QString KeyTextProblem(const QString &key)
{
    for (const QChar c : key)
        if (c.isSurrogate())
            return u"“%1”中有表情符号等特殊字符，保存后将无法再按它查找，请改用其他文字。"_s.arg(key);
    return {};
}

namespace {
bool compress(QByteArray &stream);
}

bool CompressStream(QByteArray &stream)
{
    // The worker assigns to stream as its last step, so running out of memory leaves the caller's
    // data as it was.
    try {
        return compress(stream);
    } catch (const std::bad_alloc &) {
        return false;
    }
}

namespace {
bool compress(QByteArray &stream)
{
    // The length field has 32 bits, and decompress refuses a length of 0, so neither larger nor
    // empty input can be packed.
    if (stream.isEmpty() || quint64(stream.size()) > 0xFFFFFFFFULL)
        return false;
    uLongf bound = compressBound(uLong(stream.size()));
    QByteArray out(qsizetype(bound) + 4, Qt::Uninitialized);
    const quint32 len = quint32(stream.size());
    // Lowest byte first, whatever the machine's byte order: 300 is stored as 2C 01 00 00.
    for (int i = 0; i < 4; ++i)
        out[i] = char((len >> (8 * i)) & 0xFF);
    // bound goes in as the room available and comes back as the bytes written, which the resize
    // below relies on.
    if (compress2(reinterpret_cast<Bytef *>(out.data() + 4), &bound,
                  reinterpret_cast<const Bytef *>(stream.constData()), uLong(stream.size()),
                  Z_BEST_COMPRESSION) != Z_OK)
        return false;
    out.resize(qsizetype(bound) + 4);
    stream = std::move(out);
    return true;
}
} // namespace

namespace {
bool decompress(QByteArray &stream, qint64 maxSize);
}

bool DecompressStream(QByteArray &stream, qint64 maxSize)
{
    // Short of memory for what the stream holds is one more failure, not the end of the program.
    try {
        return decompress(stream, maxSize);
    } catch (const std::bad_alloc &) {
        return false;
    }
}

namespace {
bool decompress(QByteArray &stream, qint64 maxSize)
{
    if (stream.size() < 4)
        return false;
    quint32 len = 0;
    for (int i = 0; i < 4; ++i)
        len |= quint32(quint8(stream[i])) << (8 * i);
    const qsizetype packed = stream.size() - 4;
    if (len == 0 || qint64(len) > std::min(maxSize, kMaxStreamSize))
        return false;
    // Deflate cannot expand data by more than about 1032:1; a header that claims more than
    // that is lying.
    if (quint64(len) > quint64(packed) * 1032ULL + 64ULL)
        return false;
    z_stream zs;
    // Zeroed allocator fields make zlib use its own allocator; inflateInit reads them, so this
    // must come first.
    std::memset(&zs, 0, sizeof zs);
    if (inflateInit(&zs) != Z_OK)
        return false;
    struct End   // also when a resize throws
    {
        z_stream &z;
        ~End() { inflateEnd(&z); }
    } end{zs};
    // The buffer grows with what the stream really yields, so a header alone cannot make us
    // allocate; it never grows past the declared length and one byte more, the byte that shows
    // a stream yielding more than it declares.
    const qsizetype cap = qsizetype(len) + 1;
    QByteArray out;
    // Starts at 1 MiB, or at cap if that is smaller, and doubles: a declared length of 3000000
    // grows through 1048576 and 2097152 to 3000001.
    out.resize(std::min<qsizetype>(cap, qsizetype(1) << 20));
    zs.next_in = reinterpret_cast<Bytef *>(stream.data() + 4);
    zs.avail_in = uInt(std::min<qsizetype>(packed, 0x7FFFFFFF));
    qsizetype produced = 0;
    int rc = Z_OK;
    bool ok = true;
    while (rc != Z_STREAM_END) {
        if (produced == out.size()) {
            if (out.size() >= cap) {   // more data than declared
                ok = false;
                break;
            }
            out.resize(std::min<qsizetype>(cap, out.size() * 2));
        }
        zs.next_out = reinterpret_cast<Bytef *>(out.data() + produced);
        zs.avail_out = uInt(out.size() - produced);
        rc = inflate(&zs, Z_NO_FLUSH);
        produced = out.size() - qsizetype(zs.avail_out);
        if (rc == Z_STREAM_END)
            break;
        // Input used up with room left means inflate has nothing more to give. With the buffer
        // full, output may still be pending, so the loop goes round again.
        if (rc != Z_OK || (zs.avail_in == 0 && produced < out.size())) {   // broken or cut short
            ok = false;
            break;
        }
    }
    // Reaching the end marker is not enough: the output must match the declared length, and input
    // left over means bytes behind the stream's end.
    ok = ok && rc == Z_STREAM_END && produced == qsizetype(len) && zs.avail_in == 0
         && qsizetype(zs.total_in) == packed;
    if (!ok)
        return false;
    out.resize(qsizetype(len));
    stream = std::move(out);
    return true;
}
} // namespace

bool HasInvisibleFormatChars(const QString &text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x200B && u <= 0x200F) || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069)
            || u == 0xFEFF)
            return true;
    }
    return false;
}

QString FileVersionText(const QString &filePath)
{
    QFile f(filePath);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    static const QByteArray marker = QByteArrayLiteral("\x01VNFILEVERSION=");
    const qint64 size = f.size();
    if (size <= 0)
        return {};
    // fromRawData does not copy, so data is usable only while f stays open and mapped; declared
    // after f, it is destroyed first. A file that cannot be mapped is read whole.
    const uchar *map = f.map(0, size);
    QByteArray data;
    if (map)
        data = QByteArray::fromRawData(reinterpret_cast<const char *>(map), qsizetype(size));
    else
        data = f.readAll();
    // The search text itself is in every binary too, so look at each occurrence until one
    // carries a well-formed version.
    static const QRegularExpression re(u"^\\d+\\.\\d+\\.\\d+\\.\\d+$"_s);
    (void)kVersionRecord;
    for (qsizetype at = data.indexOf(marker); at >= 0; at = data.indexOf(marker, at + 1)) {
        const qsizetype start = at + marker.size();
        const qsizetype end = data.indexOf('\x01', start);
        if (end < 0)
            break;
        // A closing byte this far off cannot belong to a version, so the next marker is tried.
        if (end - start > 40)
            continue;
        const QString v = QString::fromLatin1(data.mid(start, end - start));
        if (re.match(v).hasMatch())
            return v;
    }
    return {};
}

QString FileVersionShort(const QString &filePath)
{
    // An empty version splits into one empty part, so the count test also covers a file without a
    // record.
    const QStringList parts = FileVersionText(filePath).split(u'.');
    if (parts.size() != 4)
        return {};
    return parts[0] + u'.' + parts[1];
}

bool HasCharsBeyondBmp(const QString &text)
{
    for (const QChar c : text)
        if (c.isSurrogate())
            return true;
    return false;
}
