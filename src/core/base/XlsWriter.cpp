/*
 * Turns the titles and rows held in memory into the bytes of an .xls file. save() has
 * workbookStream() lay out the records, lets compoundDocument() wrap them in a container of
 * 512-byte sectors, and writes the result in one go. Each record body is put together in a Buf and
 * framed by record(). Within the stream the sheets are encoded before the globals, because their
 * text cells fill the string table that the globals hold. The sheet offsets are patched in last,
 * once the length of the globals is known.
 */
#include "core/base/XlsWriter.h"

#include <QHash>
#include <QSaveFile>
#include <QtEndian>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// ---------------------------------------------------------------- little-endian buffer

struct Buf
{
    // Each method appends here, so the order of the calls is the order of the fields in the file.
    QByteArray d;
    void u8(quint8 v) { d.append(char(v)); }
    void u16(quint16 v)
    {
        char b[2];
        qToLittleEndian(v, b);
        d.append(b, 2);
    }
    void u32(quint32 v)
    {
        char b[4];
        qToLittleEndian(v, b);
        d.append(b, 4);
    }
    void f64(double v)
    {
        char b[8];
        qToLittleEndian(v, b);
        d.append(b, 8);
    }
    void bytes(const QByteArray &b) { d.append(b); }
    void zeros(int n) { d.append(QByteArray(n, '\0')); }
};

// The length field has 16 bits, so callers must bound the body: a formula's text cut to 4000
// characters makes 3 + 8000 = 8003 bytes, under the 8224 a BIFF8 record may hold.
void record(QByteArray &out, quint16 type, const QByteArray &body)
{
    Buf b;
    b.u16(type);
    b.u16(quint16(body.size()));
    out += b.d;
    out += body;
}

// An unformatted BIFF8 string: character count, flags, then the characters in UTF-16 (we
// always write the uncompressed form; it holds every character).
QByteArray unicodeString16(const QString &s)
{
    Buf b;
    b.u16(quint16(s.size()));
    b.u8(0x01);
    for (QChar c : s)
        b.u16(c.unicode());
    return b.d;
}

// The count is a single byte here, so the text must have at most 255 UTF-16 units: sheet names
// arrive with 31 or fewer, formula texts are cut before the call.
QByteArray unicodeString8(const QString &s)
{
    Buf b;
    b.u8(quint8(s.size()));
    b.u8(0x01);
    for (QChar c : s)
        b.u16(c.unicode());
    return b.d;
}

// Fixed attributes of 14 bytes, then the name with an 8-bit count: two characters make 14 + 2 + 4
// = 20 bytes.
QByteArray fontRecord()
{
    Buf b;
    b.u16(200);     // height in twips: 10 pt
    b.u16(0);       // attributes
    b.u16(0x7FFF);  // colour: automatic
    b.u16(400);     // weight: normal
    b.u16(0);       // escapement
    b.u8(0);        // underline
    b.u8(0);        // family
    b.u8(0x86);     // character set: GB2312
    b.u8(0);
    QString name = u"宋体"_s;
    b.u8(quint8(name.size()));
    b.u8(0x01);
    for (QChar c : name)
        b.u16(c.unicode());
    return b.d;
}

// A cell XF names style XF 0 as its parent, so workbookStream() has to write the style XFs first.
QByteArray xfRecord(quint16 font, quint16 format, bool style)
{
    Buf b;
    b.u16(font);
    b.u16(format);
    b.u16(style ? 0xFFF5 : 0x0001);   // style XF (parent 0xFFF) or cell XF locked, parent 0
    b.u8(0x20);                       // alignment: general, bottom
    b.u8(0);
    b.u8(0);
    b.u8(style ? 0 : 0xF8);           // used attributes (cell XF: all of its own)
    b.u32(0);                         // borders
    b.u32(0);
    b.u16(0x20C0);                    // pattern colours: automatic
    return b.d;
}

// Custom number formats start at 164; the format record and the date XF must use the same number.
constexpr quint16 kDateFormat = 164;
// An XF is known by its position among the XF records. Fifteen style XFs take 0 to 14, so the two
// cell XFs become 15 and 16; adding or moving one in workbookStream() shifts these numbers.
constexpr quint16 kCellXf = 15;
constexpr quint16 kDateXf = 16;

// Counting from 30 December 1899 agrees with the format from 1 March 1900 on (serial 61), since
// the format also counts a 29 February 1900.
double excelDate(const QDate &d) { return double(QDate(1899, 12, 30).daysTo(d)); }

} // namespace

void XlsWriter::setSheetName(const QString &name) { m_sheetName = cleanSheetName(name); }

// The cut to 31 comes after leading apostrophes are dropped, so they use up none of the length:
// "''A/B" becomes "A_B". A name with nothing left falls back to "Sheet1".
QString XlsWriter::cleanSheetName(const QString &name)
{
    QString s = name.trimmed();
    for (QChar &c : s)
        if (c == u'[' || c == u']' || c == u':' || c == u'*' || c == u'?' || c == u'/' || c == u'\\'
            || c.unicode() < 0x20)
            c = u'_';
    while (s.startsWith(u'\''))
        s.remove(0, 1);
    s = s.left(31);
    return s.isEmpty() ? u"Sheet1"_s : s;
}

// The result starts with the globals and goes on with the sheets in order, although they are built
// the other way round.
QByteArray XlsWriter::workbookStream() const
{
    // Shared strings: titles and text cells.
    QStringList sst;
    QHash<QString, quint32> sstIndex;
    quint32 sstTotal = 0;
    // Gives a text its index in the table, adding it on first sight, and counts each use. Cells
    // "A", "B", "A" get 0, 1, 0, with a total of 3 uses and 2 entries; the table's header needs
    // both numbers.
    auto intern = [&](const QString &s) {
        ++sstTotal;
        auto it = sstIndex.constFind(s);
        if (it != sstIndex.constEnd())
            return *it;
        const quint32 i = quint32(sst.size());
        sst << s;
        sstIndex.insert(s, i);
        return i;
    };
    // The title row takes one row of each sheet, which leaves 65,535 for data.
    const qsizetype dataRowsPerSheet = kMaxRows - 1;
    // Rounds up, so 65,536 rows need two sheets; without any rows there is still one sheet with
    // the titles.
    const qsizetype sheets = std::max<qsizetype>(1, (m_rows.size() + dataRowsPerSheet - 1) / dataRowsPerSheet);
    // The titles set the width of every sheet: values beyond them are not written, and shorter
    // rows leave cells blank.
    const int cols = int(m_titles.size());

    // Sheet substreams first (their string indexes fill the table), offsets patched later.
    QVector<QByteArray> sheetStreams;
    QStringList sheetNames;
    for (qsizetype sh = 0; sh < sheets; ++sh) {
        // Cutting to 27 characters leaves room for the underscore and three digits within the 31
        // allowed.
        sheetNames << (sh == 0 ? m_sheetName : cleanSheetName(m_sheetName.left(27) + u'_' + QString::number(sh + 1)));
        const qsizetype first = sh * dataRowsPerSheet;
        const qsizetype last = std::min<qsizetype>(m_rows.size(), first + dataRowsPerSheet);
        QByteArray s;
        // A number cell takes 18 bytes: 4 of record header, 6 of position and format, 8 of value.
        // This only avoids regrowing the array; the records may take more or less.
        s.reserve((last - first + 1) * cols * 18 + 200);
        Buf bof;
        bof.u16(0x0600);
        bof.u16(0x0010);
        bof.u16(0x0DBB);
        bof.u16(0x07CC);
        bof.u32(0);
        bof.u32(0x06);
        record(s, 0x0809, bof.d);
        Buf dim;
        dim.u32(0);
        // The end of the range is one past the last row, title row included: 10 data rows give 11.
        dim.u32(quint32(last - first + 1));
        dim.u16(0);
        dim.u16(quint16(cols));
        dim.u16(0);
        record(s, 0x0200, dim.d);
        Buf win2;
        win2.u16(sh == 0 ? 0x06B6 : 0x00B6);   // gridlines, headers, zeros; the first sheet selected
        win2.u16(0);
        win2.u16(0);
        win2.u16(64);
        win2.u16(0);
        win2.u16(0);
        win2.u16(0);
        win2.u32(0);
        record(s, 0x023E, win2.d);

        // Appends the record of one cell to the current sheet's stream, or nothing when the value
        // is empty; a cell without a record reads as blank.
        auto cell = [&](quint16 row, quint16 col, const QVariant &v) {
            if (!v.isValid() || v.isNull())
                return;
            Buf b;
            b.u16(row);
            b.u16(col);
            // The type id of XlsFormula is known only at run time, so it cannot be a case of the
            // switch below.
            if (v.typeId() == qMetaTypeId<XlsFormula>()) {
                const XlsFormula f = v.value<XlsFormula>();
                const bool text = f.error < 0 && f.result.typeId() == QMetaType::QString;
                QByteArray tokens = f.tokens;
                b.u16(kCellXf);
                Buf t;
                // A result that is no number uses the same 8 bytes as a double: a kind byte first,
                // 0xFFFF in the last two as the mark. Error 0x07 becomes 02 00 07 00 00 00 FF FF.
                if (f.error >= 0) {
                    b.u8(2);
                    b.u8(0);
                    b.u8(quint8(f.error));
                    b.zeros(3);
                    b.u16(0xFFFF);
                    t.u8(0x1C);   // tErr
                    t.u8(quint8(f.error));
                } else if (text) {
                    // Kind 0 says that the text is not here but in the string record that follows.
                    b.u8(0);
                    b.zeros(5);
                    b.u16(0xFFFF);
                    // The constant's count is one byte, hence 255 characters; the stored result
                    // below may keep up to 4000.
                    const QString str = f.result.toString().left(255);
                    t.u8(0x17);   // tStr
                    t.bytes(unicodeString8(str));
                } else {
                    b.f64(f.result.toDouble());
                    t.u8(0x1F);   // tNum
                    t.f64(f.result.toDouble());
                }
                // Tokens given by the caller win; the constant built above stands in only when
                // there are none.
                if (tokens.isEmpty())
                    tokens = t.d;
                b.u16(0);   // flags
                b.u32(0);
                b.u16(quint16(tokens.size()));
                b.bytes(tokens);
                record(s, 0x0006, b.d);
                // Must come directly after the formula record, because a reader takes the next
                // string record as that formula's result.
                if (text) {
                    Buf str;
                    str.bytes(unicodeString16(f.result.toString().left(4000)));
                    record(s, 0x0207, str.d);
                }
                return;
            }
            // Types without a case, such as a bool or a date with a time, are written as their
            // text.
            switch (v.typeId()) {
            case QMetaType::QDate:
                b.u16(kDateXf);
                b.f64(excelDate(v.toDate()));
                record(s, 0x0203, b.d);
                return;
            case QMetaType::Double:
            case QMetaType::Float:
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::UInt:
            case QMetaType::ULongLong:
                b.u16(kCellXf);
                b.f64(v.toDouble());
                record(s, 0x0203, b.d);
                return;
            default: {
                const QString text = v.toString();
                if (text.isEmpty())
                    return;
                b.u16(kCellXf);
                // A cell holds at most 32,767 characters. The text is cut before it is looked up,
                // so texts equal after the cut share one entry.
                b.u32(intern(text.left(32767)));
                record(s, 0x00FD, b.d);
                return;
            }
            }
        };
        for (int c = 0; c < cols; ++c)
            cell(0, quint16(c), m_titles[c]);
        for (qsizetype r = first; r < last; ++r) {
            const QVector<QVariant> &row = m_rows[r];
            // Rows are numbered anew on each sheet: data row 65,535 (from 0) becomes row 1 of the
            // second. The highest number is 65,535, which just fits 16 bits.
            for (int c = 0; c < cols && c < row.size(); ++c)
                cell(quint16(r - first + 1), quint16(c), row[c]);
        }
        record(s, 0x000A, {});
        sheetStreams << s;
    }

    // Globals.
    QByteArray g;
    Buf bof;
    bof.u16(0x0600);
    bof.u16(0x0005);
    bof.u16(0x0DBB);
    bof.u16(0x07CC);
    bof.u32(0);
    bof.u32(0x06);
    record(g, 0x0809, bof.d);
    Buf cp;
    cp.u16(1200);
    record(g, 0x0042, cp.d);
    Buf win1;
    win1.u16(0);
    win1.u16(0);
    win1.u16(0x4000);
    win1.u16(0x2000);
    win1.u16(0x0038);
    win1.u16(0);
    win1.u16(0);
    win1.u16(1);
    win1.u16(0x0258);
    record(g, 0x003D, win1.d);
    for (int i = 0; i < 5; ++i)   // font index 4 does not exist in BIFF; five records fill 0–3 and 5
        record(g, 0x0031, fontRecord());
    Buf fmt;
    fmt.u16(kDateFormat);
    // The backslashes make the dashes literal characters of the format.
    fmt.bytes(unicodeString16(u"yyyy\\-mm\\-dd"_s));
    record(g, 0x041E, fmt.d);
    for (int i = 0; i < 15; ++i)
        record(g, 0x00E0, xfRecord(i == 0 ? 0 : (i < 5 ? 1 : 0), 0, true));
    record(g, 0x00E0, xfRecord(0, 0, false));             // 15: plain cells
    record(g, 0x00E0, xfRecord(0, kDateFormat, false));   // 16: dates
    Buf style;
    style.u16(0x8000);   // built-in style "Normal" for style XF 0
    style.u8(0);
    style.u8(0xFF);
    record(g, 0x0293, style.d);
    // Where each sheet's entry starts in g, kept so that its offset can be filled in at the end.
    QVector<qsizetype> boundSheetPos;
    for (const QString &name : std::as_const(sheetNames)) {
        boundSheetPos << g.size();
        Buf bs;
        bs.u32(0);   // patched below
        bs.u8(0);
        bs.u8(0);
        bs.bytes(unicodeString8(name));
        record(g, 0x0085, bs.d);
    }

    // SST with CONTINUE records: a string may be split between records; the part in the
    // continuation starts with the flags byte again.
    {
        constexpr int kMaxBody = 8224;
        QByteArray current;
        QVector<QByteArray> bodies;
        // EXTSST buckets: every dsst-th string, its absolute stream position and its offset in its
        // record. The record must stay within 8224 bytes: at most 1027 buckets.
        const qsizetype dsst = std::max<qsizetype>(8, (sst.size() + 1026) / 1027);
        // With 10,000 strings every 10th gets a bucket, so 1000 buckets and a body of 2 + 8 × 1000
        // = 8002 bytes.
        QVector<QPair<quint32, quint16>> buckets;
        const qsizetype sstStart = g.size();
        Buf head;
        head.u32(sstTotal);
        head.u32(quint32(sst.size()));
        current = head.d;
        // Where the next byte added to current will land, in the stream and in its record, each
        // counting the 4-byte record header. For the first string the offset in the record is 8 +
        // 4 = 12.
        auto position = [&] {
            qsizetype pos = sstStart;
            for (const QByteArray &b : std::as_const(bodies))
                pos += 4 + b.size();
            return QPair<quint32, quint16>(quint32(pos + 4 + current.size()), quint16(current.size() + 4));
        };
        for (qsizetype i = 0; i < sst.size(); ++i) {
            const QString &s = sst[i];
            // The header (count + flags) is never split from its first character.
            if (current.size() + 3 + 2 > kMaxBody) {
                bodies << current;
                current.clear();
            }
            // Has to follow the flush above and precede the string's header, or the bucket would
            // point into the wrong record.
            if (i % dsst == 0)
                buckets << position();
            Buf h;
            h.u16(quint16(s.size()));
            h.u8(0x01);
            current += h.d;
            qsizetype done = 0;
            while (done < s.size()) {
                // Counts whole characters, so none is split. A 5000-character string right after
                // the table's header starts its text at byte 11: (8224 - 11) / 2 = 4106 characters
                // fit, and the other 894 follow the flags byte of the next record.
                const qsizetype room = (kMaxBody - current.size()) / 2;
                if (room <= 0) {
                    bodies << current;
                    current.clear();
                    current.append(char(0x01));   // the continuation repeats the flags
                    continue;
                }
                const qsizetype n = std::min(room, s.size() - done);
                for (qsizetype k = 0; k < n; ++k) {
                    const char16_t u = s[done + k].unicode();
                    current.append(char(u & 0xFF));
                    current.append(char(u >> 8));
                }
                done += n;
            }
        }
        // Runs for an empty table too, whose single body is just the two counts.
        bodies << current;
        for (qsizetype i = 0; i < bodies.size(); ++i)
            record(g, i == 0 ? 0x00FC : 0x003C, bodies[i]);
        Buf ext;
        ext.u16(quint16(std::min<qsizetype>(dsst, 0xFFFF)));
        for (const auto &b : std::as_const(buckets)) {
            ext.u32(b.first);
            ext.u16(b.second);
            ext.u16(0);
        }
        record(g, 0x00FF, ext.d);
    }
    record(g, 0x000A, {});

    // Patch the sheet offsets (absolute positions in the stream).
    qsizetype offset = g.size();
    // The offset field lies right behind the 4-byte header of each sheet's entry. The first sheet
    // begins where the globals end, the next one after the first sheet's length.
    for (qsizetype i = 0; i < sheetStreams.size(); ++i) {
        qToLittleEndian(quint32(offset), g.data() + boundSheetPos[i] + 4);
        offset += sheetStreams[i].size();
    }
    QByteArray out = g;
    for (const QByteArray &s : std::as_const(sheetStreams))
        out += s;
    return out;
}

// The header fills the first 512 bytes and sectors are numbered after it, so sector n starts at
// byte (n + 1) × 512.
QByteArray XlsWriter::compoundDocument(const QByteArray &workbookIn)
{
    constexpr quint32 kFree = 0xFFFFFFFF, kEnd = 0xFFFFFFFE, kFat = 0xFFFFFFFD, kDif = 0xFFFFFFFC;
    constexpr int kSector = 512;
    // Streams below 4096 bytes would belong in the mini stream; padding keeps everything in
    // regular sectors.
    QByteArray workbook = workbookIn;
    if (workbook.size() < 4096)
        workbook.append(QByteArray(4096 - workbook.size(), '\0'));
    const quint32 wbSectors = quint32((workbook.size() + kSector - 1) / kSector);
    const quint32 dirSectors = 1;
    // FAT sectors (128 entries each) and DIFAT sectors (127 FAT numbers each beyond the 109
    // in the header) must cover themselves too.
    quint32 fatSectors = 1, difSectors = 0;
    // The table's own sectors need entries as well, so the count grows until it suffices. For
    // 14,000 workbook sectors it goes from 1 to 110, which calls for a DIFAT sector, and then to
    // 111: 14,113 sectors in all fit 111 × 128 entries.
    while (true) {
        difSectors = fatSectors > 109 ? (fatSectors - 109 + 126) / 127 : 0;
        const quint32 total = wbSectors + dirSectors + fatSectors + difSectors;
        const quint32 needed = (total + 127) / 128;
        if (needed <= fatSectors)
            break;
        fatSectors = needed;
    }
    // Layout: workbook, directory, FAT, DIFAT.
    const quint32 dirStart = wbSectors;
    const quint32 fatStart = dirStart + dirSectors;
    const quint32 difStart = fatStart + fatSectors;
    const quint32 totalSectors = difStart + difSectors;

    // Entry n names the sector after n in its stream. An 8-sector workbook has 0 to 6 pointing one
    // further, 7 ending the chain, 8 for the directory and 9 for the table itself.
    QVector<quint32> fat(fatSectors * 128, kFree);
    for (quint32 i = 0; i < wbSectors; ++i)
        fat[i] = i + 1 < wbSectors ? i + 1 : kEnd;
    fat[dirStart] = kEnd;
    // These sectors form no chain in the table; they are only marked as taken.
    for (quint32 i = 0; i < fatSectors; ++i)
        fat[fatStart + i] = kFat;
    for (quint32 i = 0; i < difSectors; ++i)
        fat[difStart + i] = kDif;

    // The fields up to the list of FAT sectors take 76 bytes and the 109 numbers 436, together
    // exactly one sector.
    Buf h;
    h.bytes(QByteArray::fromHex("D0CF11E0A1B11AE1"));
    h.zeros(16);
    h.u16(0x003E);
    h.u16(0x0003);
    h.u16(0xFFFE);
    // Sector sizes as powers of two: 2^9 = 512 bytes, and 2^6 = 64 for mini sectors.
    h.u16(9);
    h.u16(6);
    h.zeros(6);
    h.u32(0);            // directory sectors (0 in version 3)
    h.u32(fatSectors);
    h.u32(dirStart);
    h.u32(0);
    h.u32(4096);
    h.u32(kEnd);         // no mini FAT
    h.u32(0);
    h.u32(difSectors ? difStart : kEnd);
    h.u32(difSectors);
    for (quint32 i = 0; i < 109; ++i)
        h.u32(i < fatSectors ? fatStart + i : kFree);

    QByteArray out = h.d;
    out.reserve(qsizetype(totalSectors + 1) * kSector);
    out += workbook;
    // Fills up the last sector, so that the directory starts at the sector number given in the
    // header.
    out.append(QByteArray(qsizetype(wbSectors) * kSector - workbook.size(), '\0'));

    // One directory entry of 128 bytes. The name field holds 32 characters with the closing zero,
    // so a name may have 31.
    auto dirEntry = [](const QString &name, quint8 type, quint32 child, quint32 start, quint32 size) {
        Buf e;
        QByteArray n(64, '\0');
        for (qsizetype i = 0; i < name.size(); ++i)
            qToLittleEndian(quint16(name[i].unicode()), n.data() + 2 * i);
        e.bytes(n);
        // Length in bytes with the closing zero: 18 for "Workbook".
        e.u16(quint16((name.size() + 1) * 2));
        e.u8(type);
        e.u8(1);               // black
        e.u32(0xFFFFFFFF);     // left sibling
        e.u32(0xFFFFFFFF);     // right sibling
        e.u32(child);
        e.zeros(16);           // CLSID
        e.u32(0);              // state bits
        e.zeros(16);           // times
        e.u32(start);
        e.u32(size);
        e.u32(0);
        return e.d;
    };
    QByteArray dir;
    // The root points to entry 1 as its child and has no start sector, as there is no mini stream.
    dir += dirEntry(u"Root Entry"_s, 5, 1, kEnd, 0);
    dir += dirEntry(u"Workbook"_s, 2, 0xFFFFFFFF, 0, quint32(workbook.size()));
    // Four entries fill a sector, so two unused ones of type 0 are added.
    while (dir.size() < kSector) {
        Buf e;
        e.zeros(64 + 2 + 1 + 1);
        e.u32(0xFFFFFFFF);
        e.u32(0xFFFFFFFF);
        e.u32(0xFFFFFFFF);
        e.zeros(16 + 4 + 16 + 4 + 4 + 4);
        dir += e.d;
    }
    out += dir;
    Buf f;
    for (quint32 v : std::as_const(fat))
        f.u32(v);
    out += f.d;
    // Slot k of sector d holds FAT sector 109 + d × 127 + k, so the second sector begins with
    // number 236. The last 4 bytes link to the next one.
    for (quint32 d = 0; d < difSectors; ++d) {
        Buf s;
        for (quint32 k = 0; k < 127; ++k) {
            const quint32 fatIndex = 109 + d * 127 + k;
            s.u32(fatIndex < fatSectors ? fatStart + fatIndex : kFree);
        }
        s.u32(d + 1 < difSectors ? difStart + d + 1 : kEnd);
        out += s.d;
    }
    return out;
}

// The whole file is built in memory first. QSaveFile replaces the target only at commit(), which
// runs only when every byte was written.
bool XlsWriter::save(const QString &fileName)
{
    QSaveFile f(fileName);
    if (!f.open(QIODevice::WriteOnly)) {
        m_error = f.errorString();
        return false;
    }
    const QByteArray data = compoundDocument(workbookStream());
    if (f.write(data) != data.size() || !f.commit()) {
        m_error = f.errorString();
        return false;
    }
    return true;
}
