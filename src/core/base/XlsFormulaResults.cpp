/*
 * Recovers stored formula results and declared cell counts from the bytes of an .xls file held in
 * memory. Compound rebuilds the workbook stream by following sector chains, and Records cuts that
 * stream into typed records. ReadXlsFormulaResults first goes through the workbook-wide records
 * for encoding, date base, formats and sheet offsets, then jumps to each listed sheet and uses
 * these to turn its formula records into values. XlsDeclaredCells walks the same stream for sizes
 * alone, and XlsReader calls it before the library opens the file.
 */
#include "core/base/XlsReader.h"

#include <QDate>
#include <QDateTime>
#include <QSet>
#include <QStringDecoder>
#include <QtEndian>

using namespace Qt::StringLiterals;

// A spreadsheet program stores the last result of every formula beside the formula (the
// FORMULA record, and a STRING record after it for a text result). FreeXL gives formula cells
// back empty, so we read those results ourselves: the compound document's workbook stream,
// its sheet list, and in each sheet the formula records.

namespace {

// Like the two readers below, gives 0 when the bytes run past the end, so a short record can be
// parsed without a length check. The position must not be negative.
quint16 le16(const QByteArray &b, qsizetype at)
{
    return at + 2 <= b.size() ? qFromLittleEndian<quint16>(b.constData() + at) : 0;
}
quint8 byteAt(const QByteArray &b, qsizetype at) { return at < b.size() ? quint8(b.at(at)) : 0; }
quint32 le32(const QByteArray &b, qsizetype at)
{
    return at + 4 <= b.size() ? qFromLittleEndian<quint32>(b.constData() + at) : 0;
}

// ---------------------------------------------------------------- the compound document

class Compound
{
public:
    explicit Compound(const QByteArray &file) : m_f(file) {}

    // The stream of the first directory entry with one of the names; empty when none.
    bool stream(const QStringList &names, QByteArray *out, QString *error)
    {
        // The header fills the first 512 bytes, so once this passes, the fixed header offsets used
        // below all lie inside the file.
        if (m_f.size() < 512 || !m_f.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1"))) {
            *error = u"不是复合文档。"_s;
            return false;
        }
        // Sizes are stored as powers of two: 9 means 512 bytes and 12 means 4096. Holding the mini
        // shift to at most the sector shift also keeps the shifts below within an int.
        const quint16 shift = le16(m_f, 0x1E);
        const quint16 miniShift = le16(m_f, 0x20);
        if ((shift != 9 && shift != 12) || miniShift > shift) {
            *error = u"扇区大小无效。"_s;
            return false;
        }
        m_sector = 1 << shift;
        m_mini = 1 << miniShift;
        if (!readFat())
            return fail(error);
        QByteArray dir;
        if (!chain(m_fat, le32(m_f, 0x30), &dir))
            return fail(error);
        const quint32 cutoff = le32(m_f, 0x38);
        QByteArray ministream;
        bool miniRead = false;
        // Directory entries are 128 bytes each: name at 0, its length in bytes at 64, type at 66,
        // first sector at 116 and stream size at 120.
        for (qsizetype at = 0; at + 128 <= dir.size(); at += 128) {
            const quint8 type = quint8(dir.at(at + 66));
            // The cap keeps the name inside its 64-byte field whatever the length says. "Book" is
            // stored with length 10, closing zero included; the loop takes four characters and
            // stops at the zero.
            const int nameBytes = std::min<int>(le16(dir, at + 64), 64);
            QString name;
            for (int i = 0; i + 1 < nameBytes; i += 2) {
                const char16_t c = le16(dir, at + i);
                if (!c)
                    break;
                name += QChar(c);
            }
            if (type == 5 && !miniRead) {
                // The root entry holds the mini stream in regular sectors.
                if (!chain(m_fat, le32(dir, at + 116), &ministream))
                    return fail(error);
                // A chain gives whole sectors. Cutting to the declared size makes miniChain()
                // refuse mini sectors that lie in the padding.
                ministream.truncate(std::min<qsizetype>(ministream.size(), le32(dir, at + 120)));
                miniRead = true;
                continue;
            }
            if (type != 2)
                continue;
            bool wanted = false;
            for (const QString &n : names)
                wanted = wanted || name.compare(n, Qt::CaseInsensitive) == 0;
            if (!wanted)
                continue;
            const quint32 start = le32(dir, at + 116);
            const quint32 size = le32(dir, at + 120);
            // Streams below the cutoff lie in the mini stream. With a cutoff of 4096 and mini
            // sectors of 64 bytes, a 4000-byte stream takes 63 of them, 4032 bytes, and is then
            // cut to 4000.
            if (size < cutoff) {
                if (!miniRead) {
                    // The root entry comes first; without it there is no mini stream.
                    *error = u"目录无效。"_s;
                    return false;
                }
                if (!readMiniFat() || !miniChain(ministream, start, out))
                    return fail(error);
            } else if (!chain(m_fat, start, out)) {
                return fail(error);
            }
            // Longer than declared is normal, because chains end on a sector boundary; shorter
            // means data is missing.
            if (out->size() < qsizetype(size))
                return fail(error);
            out->truncate(size);
            return true;
        }
        // No matching entry counts as success with an empty stream, which callers can tell from a
        // damaged document by the return value.
        out->clear();
        return true;
    }

private:
    bool fail(QString *error)
    {
        *error = u"扇区链无效。"_s;
        return false;
    }

    // The header takes the place of one sector, hence n + 1: with 512-byte sectors, sector 0
    // starts at 512 and sector 2 at 1536. Empty if any part of the sector lies outside the file.
    QByteArray sector(quint32 n) const
    {
        const qsizetype at = (qsizetype(n) + 1) * m_sector;
        if (at + m_sector > m_f.size())
            return {};
        return m_f.mid(at, m_sector);
    }

    // Gathers the numbers of the FAT sectors, up to 109 from the header and the rest from the
    // DIFAT chain, then loads those sectors into one flat table in which entry n names the sector
    // after n. chain() depends on this table, so it has to be filled first.
    bool readFat()
    {
        const quint32 fatCount = le32(m_f, 0x2C);
        // No more FAT sectors than the file has sectors.
        if (qsizetype(fatCount) > m_f.size() / m_sector)
            return false;
        QVector<quint32> fatSectors;
        for (int i = 0; i < 109 && quint32(fatSectors.size()) < fatCount; ++i)
            fatSectors << le32(m_f, 0x4C + 4 * i);
        quint32 dif = le32(m_f, 0x44);
        QSet<quint32> seen;
        // The last four bytes of a DIFAT sector name the next one, so a 512-byte sector carries
        // 127 FAT sector numbers.
        const int perDif = m_sector / 4 - 1;
        // Values from 0xFFFFFFFA up are markers such as end of chain or free, not sector numbers.
        // A DIFAT sector met twice means a loop and is refused.
        while (quint32(fatSectors.size()) < fatCount && dif < 0xFFFFFFFA) {
            if (seen.contains(dif))
                return false;
            seen.insert(dif);
            const QByteArray s = sector(dif);
            if (s.isEmpty())
                return false;
            for (int i = 0; i < perDif && quint32(fatSectors.size()) < fatCount; ++i)
                fatSectors << le32(s, 4 * i);
            dif = le32(s, 4 * perDif);
        }
        if (quint32(fatSectors.size()) < fatCount)
            return false;
        m_fat.reserve(qsizetype(fatCount) * (m_sector / 4));
        for (quint32 n : std::as_const(fatSectors)) {
            const QByteArray s = sector(n);
            if (s.isEmpty())
                return false;
            for (int i = 0; i < m_sector / 4; ++i)
                m_fat << le32(s, 4 * i);
        }
        return true;
    }

    bool readMiniFat()
    {
        // Without the flag a second call would append the table again behind the first copy.
        if (m_miniFatRead)
            return true;
        QByteArray bytes;
        if (!chain(m_fat, le32(m_f, 0x3C), &bytes))
            return false;
        for (qsizetype i = 0; i + 4 <= bytes.size(); i += 4)
            m_miniFat << le32(bytes, i);
        m_miniFatRead = true;
        return true;
    }

    // Follows a sector chain; a loop or a sector outside the file is an error, and a chain
    // never grows beyond the file's size.
    bool chain(const QVector<quint32> &fat, quint32 start, QByteArray *out) const
    {
        out->clear();
        qsizetype steps = 0;
        const qsizetype most = m_f.size() / m_sector;
        // A start that is already a marker gives empty output and success. More steps than there
        // are sectors can only mean a repeat, so counting finds loops without remembering the
        // sectors visited.
        for (quint32 n = start; n < 0xFFFFFFFA; n = fat.value(n, 0xFFFFFFFF)) {
            if (n >= quint32(fat.size()) || ++steps > std::min<qsizetype>(fat.size(), most))
                return false;
            const QByteArray s = sector(n);
            if (s.isEmpty())
                return false;
            out->append(s);
        }
        return true;
    }

    // The same walk as chain(), but over pieces of the mini stream, which has no header to step
    // over: with 64-byte pieces, number 5 starts at 320.
    bool miniChain(const QByteArray &ministream, quint32 start, QByteArray *out) const
    {
        out->clear();
        qsizetype steps = 0;
        for (quint32 n = start; n < 0xFFFFFFFA; n = m_miniFat.value(n, 0xFFFFFFFF)) {
            const qsizetype at = qsizetype(n) * m_mini;
            if (n >= quint32(m_miniFat.size()) || ++steps > ministream.size() / m_mini || at + m_mini > ministream.size())
                return false;
            out->append(ministream.constData() + at, m_mini);
        }
        return true;
    }

    // Held by reference: the file's bytes must outlive this object.
    const QByteArray &m_f;
    int m_sector = 512;
    int m_mini = 64;
    QVector<quint32> m_fat;
    QVector<quint32> m_miniFat;
    bool m_miniFatRead = false;
};

// ---------------------------------------------------------------- the workbook stream

struct Record
{
    quint16 type = 0;
    QByteArray body;
};

// Walks records laid out as a 2-byte type, a 2-byte length and the body. The stream is held by
// reference and must outlive the walk.
class Records
{
public:
    Records(const QByteArray &s, qsizetype at) : m_s(s), m_at(at) {}
    // A record that claims more bytes than remain ends the walk just as the end of the stream
    // does. The position then stays put, though r->type may already have changed.
    bool next(Record *r)
    {
        if (m_at < 0 || m_at + 4 > m_s.size())
            return false;
        r->type = le16(m_s, m_at);
        const quint16 len = le16(m_s, m_at + 2);
        if (m_at + 4 + len > m_s.size())
            return false;
        r->body = m_s.mid(m_at + 4, len);
        m_at += 4 + len;
        return true;
    }
    // The type of the next record without taking it (0 at the end).
    quint16 peek() const { return m_at + 4 <= m_s.size() ? le16(m_s, m_at) : 0; }

private:
    const QByteArray &m_s;
    qsizetype m_at;
};

// What the workbook-wide records tell and the sheets' cells need later. The legacy decoder serves
// text from before BIFF8, which is stored in a code page.
struct Book
{
    bool biff8 = true;
    bool date1904 = false;
    QStringDecoder legacy{QStringDecoder::Latin1};
    // Positions of the XF records whose format shows a date; a cell refers to its XF by that
    // position.
    QSet<int> dateXfs;
};

// Characters of a BIFF8 string part: 8-bit (the low bytes of UTF-16) or 16-bit.
QString chars(const QByteArray &b, qsizetype at, qsizetype count, bool wide)
{
    // A record too short for what it says it holds gives what it has, never more.
    if (at < 0 || at >= b.size() || count <= 0)
        return {};
    QString s;
    if (wide) {
        count = std::min<qsizetype>(count, (b.size() - at) / 2);
        s.resize(count);
        for (qsizetype i = 0; i < count; ++i)
            s[i] = QChar(le16(b, at + 2 * i));
    } else {
        count = std::min<qsizetype>(count, b.size() - at);
        s = QString::fromLatin1(b.constData() + at, count);
    }
    return s;
}

// A STRING record (the text result of a formula) and its CONTINUE records.
QString stringResult(const Record &first, Records &rs, Book &book)
{
    if (!book.biff8) {
        const quint16 n = le16(first.body, 0);
        return book.legacy(first.body.mid(2, n));
    }
    // BIFF8 puts the character count at 0, a flag byte at 2 and the text from 3; bit 0 of the flag
    // means 16-bit characters.
    const quint16 total = le16(first.body, 0);
    bool wide = first.body.size() > 2 && (quint8(first.body.at(2)) & 0x01);
    QString s = chars(first.body, 3, total, wide);
    Record c;
    // Each CONTINUE body opens with its own flag byte, so the width may change midway: 10
    // characters can come as 6 wide ones and then 4 narrow ones. Peeking first leaves any other
    // record for the caller.
    while (s.size() < total && rs.peek() == 0x003C && rs.next(&c) && !c.body.isEmpty()) {
        wide = quint8(c.body.at(0)) & 0x01;
        s += chars(c.body, 1, total - s.size(), wide);
    }
    return s;
}

QString errorText(quint8 code)
{
    switch (code) {
    case 0x00: return u"#NULL!"_s;
    case 0x07: return u"#DIV/0!"_s;
    case 0x0F: return u"#VALUE!"_s;
    case 0x17: return u"#REF!"_s;
    case 0x1D: return u"#NAME?"_s;
    case 0x24: return u"#NUM!"_s;
    case 0x2A: return u"#N/A"_s;
    default: return u"#ERROR!"_s;
    }
}

// Whether a number format shows a date: the built-in date formats, or a format of its own
// with day, month or year parts outside quotes and brackets.
bool isDateFormat(int index, const QString &code)
{
    // Built-in formats are settled by number alone, since the workbook need not hold a code for
    // them.
    if ((index >= 14 && index <= 22) || (index >= 45 && index <= 47) || (index >= 27 && index <= 36)
        || (index >= 50 && index <= 58))
        return true;
    // In [Red]0.00 the d stands in brackets and does not count, while yyyy-mm is a date at its
    // first letter. An m meaning minutes counts as well.
    bool quoted = false, bracket = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        // These three take the next character as a literal or a filler, so it is skipped: the d in
        // 0\d is no day.
        if (c == u'\\' || c == u'_' || c == u'*') {
            ++i;
            continue;
        }
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && c == u'[')
            bracket = true;
        else if (!quoted && c == u']')
            bracket = false;
        else if (!quoted && !bracket && QStringView(u"ydmYDM").contains(c))
            return true;
    }
    return false;
}

QVariant dateOf(double serial, bool date1904)
{
    // 2958465 is 9999-12-31 counted from 1899-12-30. Numbers outside the range stay plain numbers
    // even under a date format.
    if (!std::isfinite(serial) || serial < 0 || serial > 2958465)
        return serial;
    const QDateTime base(date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30), QTime(0, 0));
    const qint64 ms = qint64(std::llround(serial * 86400000.0));
    const QDateTime dt = base.addMSecs(ms);
    // A whole serial becomes a QDate, any other a QDateTime: from the 1899 base, 45292 gives
    // 2024-01-01 and 45292.5 gives noon of that day.
    return dt.time() == QTime(0, 0) ? QVariant(dt.date()) : QVariant(dt);
}

} // namespace

qint64 XlsDeclaredCells(const QByteArray &file)
{
    Compound doc(file);
    QByteArray wb;
    QString error;
    // A document that cannot be read counts as 0 cells and its error text is dropped; XlsReader
    // then goes on to open the file and reports what fails there.
    if (!doc.stream({u"Workbook"_s, u"Book"_s}, &wb, &error))
        return 0;
    // Every DIMENSIONS record of every substream, however many a sheet has.
    qint64 cells = 0;
    Records rs(wb, 0);
    Record r;
    while (rs.next(&r)) {
        if (r.type != 0x0200)
            continue;
        // The upper bounds are one past the last row and column, so their product counts from the
        // first cell: 1000 and 20 give 20000. The 14-byte BIFF8 form has 4-byte rows, the older
        // form 2-byte ones.
        if (r.body.size() >= 14)
            cells += qint64(le32(r.body, 4)) * le16(r.body, 10);
        else if (r.body.size() >= 10)
            cells += qint64(le16(r.body, 2)) * le16(r.body, 6);
    }
    return cells;
}

// Fails only when the compound document cannot be read. An empty, unknown or encrypted workbook
// succeeds with no results, and *error is written on failure alone.
bool ReadXlsFormulaResults(const QByteArray &file, XlsCellValues *out, QString *error)
{
    out->clear();
    Compound doc(file);
    QByteArray wb;
    if (!doc.stream({u"Workbook"_s, u"Book"_s}, &wb, error))
        return false;
    if (wb.isEmpty())
        return true;

    Book book;
    struct Sheet { QString name; quint32 offset; };
    QVector<Sheet> sheets;
    QSet<quint32> offsets;   // a sheet read once, however many entries name it
    QHash<int, QString> formats;
    QVector<int> xfFormats;
    Records rs(wb, 0);
    Record r;
    bool first = true;
    while (rs.next(&r)) {
        if (first) {
            first = false;
            if (r.type != 0x0809 && r.type != 0x0409 && r.type != 0x0209 && r.type != 0x0009)
                return true;   // not a workbook stream we know: nothing to add
            // Has to be known before any text is read, because string layouts differ between BIFF8
            // and the older versions.
            book.biff8 = le16(r.body, 0) == 0x0600;
            continue;
        }
        if (r.type == 0x000A)
            break;
        switch (r.type) {
        case 0x002F:   // FILEPASS: encrypted; nothing can be read
            return true;
        case 0x0022:
            // A 1 moves day zero to 1904-01-01 in dateOf().
            book.date1904 = le16(r.body, 0) == 1;
            break;
        // Matters to text from before BIFF8. Code pages other than these two leave the Latin-1
        // decoder in place.
        case 0x0042: {
            const quint16 cp = le16(r.body, 0);
            if (cp == 936)
                book.legacy = QStringDecoder("GBK");
            else if (cp == 950)
                book.legacy = QStringDecoder("Big5");
            break;
        }
        case 0x041E: {   // FORMAT
            const int index = le16(r.body, 0);
            QString code;
            // BIFF8 has a 2-byte length, a flag byte and text from 5; older versions have a 1-byte
            // length and text from 3. Latin-1 is enough there, as isDateFormat() looks for ASCII
            // characters alone.
            if (book.biff8) {
                const quint16 n = le16(r.body, 2);
                code = chars(r.body, 5, n, r.body.size() > 4 && (quint8(r.body.at(4)) & 0x01));
            } else {
                code = QString::fromLatin1(r.body.mid(3, quint8(byteAt(r.body, 2))));
            }
            formats.insert(index, code);
            break;
        }
        case 0x00E0:   // XF
            // An XF record carries no number of its own; its place in the stream is the number.
            // Each one is therefore appended, even a short one, or later cells would point at the
            // wrong format.
            xfFormats << le16(r.body, 2);
            break;
        case 0x0085: {   // BOUNDSHEET
            Sheet s;
            s.offset = le32(r.body, 0);
            const quint8 kind = quint8(byteAt(r.body, 5));
            const quint8 n = quint8(byteAt(r.body, 6));
            if (book.biff8)
                s.name = chars(r.body, 8, n, r.body.size() > 7 && (quint8(r.body.at(7)) & 0x01));
            else
                s.name = book.legacy(r.body.mid(7, n));
            // Kind 0 is a worksheet; chart and macro sheets hold no cells to fill in.
            if (kind == 0 && !offsets.contains(s.offset)) {
                offsets.insert(s.offset);
                sheets << s;
            }
            break;
        }
        default:
            break;
        }
    }
    // Waits until the pass above is over, when the formats and the XF list are both complete. If
    // the third XF uses format 14, position 2 goes into the set.
    for (int i = 0; i < xfFormats.size(); ++i)
        if (isDateFormat(xfFormats[i], formats.value(xfFormats[i])))
            book.dateXfs.insert(i);

    for (const Sheet &sheet : std::as_const(sheets)) {
        // Added even for a sheet without formulas, because XlsReader falls back to matching sheets
        // by position when a name is not found and the counts agree.
        out->append(XlsSheetResults{sheet.name, {}});
        // Points into the last element of *out, so nothing may be appended to *out before this
        // sheet is done.
        QHash<quint32, QVariant> &cells = out->last().cells;
        Records in(wb, sheet.offset);
        int depth = 0;
        while (in.next(&r)) {
            if (r.type == 0x0809 || r.type == 0x0409 || r.type == 0x0209 || r.type == 0x0009) {
                ++depth;
                continue;
            }
            if (r.type == 0x000A) {
                // Depth is 1 inside the sheet itself and higher in an embedded substream. Back at
                // 0 the sheet is over; reading on would take the next sheet's formulas for this
                // one's.
                if (--depth <= 0)
                    break;
                continue;
            }
            // Formulas of embedded charts' substreams are not cells of the sheet.
            if (depth != 1 || r.type != 0x0006 || r.body.size() < 20)
                continue;
            const quint16 row = le16(r.body, 0);
            const quint16 col = le16(r.body, 2);
            if (col > 255)   // no cell of a BIFF sheet stands there
                continue;
            const quint16 xf = le16(r.body, 4);
            // Row in the high 16 bits, column in the low: row 2, column 3 gives 0x00020003.
            // XlsReader takes the key apart the same way.
            const quint32 key = (quint32(row) << 16) | col;
            // The 8-byte result starts at 6. 0xFFFF in its top two bytes marks a result that is
            // not a number; read as a double that pattern would be a NaN, so no real number is
            // mistaken for it.
            if (le16(r.body, 12) != 0xFFFF) {
                const double d = qFromLittleEndian<double>(r.body.constData() + 6);
                cells.insert(key, book.dateXfs.contains(xf) ? dateOf(d, book.date1904) : QVariant(d));
                continue;
            }
            // The first result byte tells the kind; for a boolean or an error the value is in the
            // third, at 8.
            switch (quint8(r.body.at(6))) {
            case 0: {   // text: in the STRING record that follows (after a shared formula's records)
                Record s;
                while ((in.peek() == 0x04BC || in.peek() == 0x0221 || in.peek() == 0x0236) && in.next(&s)) {
                }
                // Taken only if it really is a STRING record, so that a formula following directly
                // is left for the main loop. Without one, the cell is marked as having no stored
                // result.
                if (in.peek() == 0x0207 && in.next(&s))
                    cells.insert(key, stringResult(s, in, book));
                else
                    cells.insert(key, QVariant::fromValue(XlsFormulaWithoutResult{}));
                break;
            }
            case 1:
                cells.insert(key, r.body.at(8) ? u"TRUE"_s : u"FALSE"_s);
                break;
            case 2:
                cells.insert(key, errorText(quint8(r.body.at(8))));
                break;
            // The formula gave empty text, which is a result: the empty string is a valid QVariant
            // and is written to the cell, unlike the marker for a missing result.
            case 3:
                cells.insert(key, QString());
                break;
            default:
                cells.insert(key, QVariant::fromValue(XlsFormulaWithoutResult{}));
                break;
            }
        }
    }
    return true;
}
