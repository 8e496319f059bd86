/*
 * Reads an .xlsx workbook into XlsSheet values. ReadXlsx() loads the small shared parts whole,
 * since cells refer to them by index: relations, sheet list, texts and styles. It then streams
 * each sheet through CappedPart into the XML reader and turns every cell into a QVariant. The
 * budget is charged for rows and cells before they are stored. A failure sets *error and returns
 * false, with the sheets finished so far already in *sheets, so the caller must go by the return
 * value.
 */
#include "core/base/XlsReader.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QXmlStreamReader>
#include <cstring>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

using namespace Qt::StringLiterals;

// .xlsx: a zip of XML parts. The workbook names the sheets and their parts, shared strings
// hold the texts, the styles say which number cells are dates.
namespace {

// A part larger than this is not a clerk's sheet (and a small file can claim gigabytes).
constexpr qint64 kMaxPart = qint64(256) * 1024 * 1024;
// Checked before a row is widened: a reference such as "ZZZ1" (column 18277) is refused instead of
// making a row that long.
constexpr int kMaxColumns = 1024;

// Loads a whole part, matching its name without regard to case. False when the part is missing, is
// larger than kMaxPart by its claim or in fact, or does not unpack properly; *out may then hold a
// piece of it.
bool readPart(QuaZip &zip, const QString &name, QByteArray *out)
{
    if (!zip.setCurrentFile(name, QuaZip::csInsensitive))
        return false;
    QuaZipFileInfo64 info;
    if (!zip.getCurrentFileInfo(&info) || qint64(info.uncompressedSize) > kMaxPart)
        return false;
    QuaZipFile f(&zip);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // In pieces: what the entry claims is not set aside beforehand.
    out->clear();
    for (;;) {
        const QByteArray piece = f.read(1024 * 1024);
        if (piece.isEmpty())
            break;
        out->append(piece);
        if (out->size() > kMaxPart)
            break;
    }
    // The checksum is compared on closing, so the error has to be asked for afterwards.
    f.close();
    return f.getZipError() == UNZ_OK && out->size() <= kMaxPart;
}

// A part read as it unpacks, refused once it has given more than kMaxPart bytes whatever its
// entry claims (a few kilobytes can unpack to gigabytes), or a run of more than kMaxRun bytes
// without a tag: no cell holds that much text (32,767 characters at most), and the XML reader
// would keep all of it.
class CappedPart : public QIODevice
{
public:
    // The source must be open already and outlive this device, which does not own it.
    explicit CappedPart(QIODevice *source) : m_source(source) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }
    bool over() const { return m_over; }

protected:
    qint64 readData(char *data, qint64 maxlen) override
    {
        if (m_over)
            return -1;
        // Asks for at most one byte beyond the limit: enough to notice that the part is too large
        // without unpacking more of it.
        const qint64 n = m_source->read(data, std::min(maxlen, kMaxPart + 1 - m_given));
        if (n > 0) {
            m_given += n;
            // Only what follows the last '<' of a block counts as the open run: 100 bytes with
            // that tag at 90 leave 10. A block without one adds its full length to the run.
            const char *lastTag = static_cast<const char *>(memrchr(data, '<', size_t(n)));
            m_run = lastTag ? (data + n) - lastTag : m_run + n;
        }
        if (m_given > kMaxPart || m_run > kMaxRun) {
            // Stays set, so later reads fail too, and ReadXlsx() can tell this stop from ordinary
            // broken XML.
            m_over = true;
            return -1;
        }
        return n;
    }
    static constexpr qint64 kMaxRun = 1024 * 1024;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QIODevice *m_source;
    qint64 m_given = 0;
    qint64 m_run = 0;   // bytes since the last '<'
    bool m_over = false;
};

// "AB12" → column 27 (0-based), or -1.
int columnOf(QStringView ref)
{
    // Letters count as digits from 1 to 26: "AB" gives 1, then 1 × 26 + 2 = 28, less one is 27.
    // Reading ends at the first character that is no letter, so the row number is ignored.
    int col = 0;
    int letters = 0;
    for (QChar ch : ref) {
        if (ch >= u'A' && ch <= u'Z')
            col = col * 26 + (ch.unicode() - u'A' + 1);
        else if (ch >= u'a' && ch <= u'z')
            col = col * 26 + (ch.unicode() - u'a' + 1);
        else
            break;
        // Three letters are the most a column has; the limit also keeps the sum far from
        // overflowing.
        if (++letters > 3)
            return -1;
    }
    return letters ? col - 1 : -1;
}

// Everything inside <t> elements of the current element, leaving out phonetic runs.
QString textOf(QXmlStreamReader &x)
{
    QString text;
    // Kept as a copy, since the reader's name changes with every step. The loop ends on this
    // element's end tag, and the caller goes on from there.
    const QString end = x.name().toString();
    int phonetic = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement()) {
            if (x.name() == u"rPh"_s)
                ++phonetic;
            else if (x.name() == u"t"_s && phonetic == 0)
                text += x.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (x.isEndElement()) {
            if (x.name() == u"rPh"_s)
                --phonetic;
            else if (x.name() == end)
                break;
        }
    }
    return text;
}

// Number formats that show a date or a time: the built-in ones and custom codes with date
// letters outside quotes and brackets.
bool isDateFormat(int id, const QString &code)
{
    // These numbers count as dates whatever code the file gives them.
    if ((id >= 14 && id <= 22) || (id >= 45 && id <= 47) || (id >= 27 && id <= 36) || (id >= 50 && id <= 58))
        return true;
    if (code.isEmpty())
        return false;
    // In [Red]0.00 and 0"days" the letters are skipped, so both stay numbers; [h]:mm is recognised
    // by its m outside the brackets.
    bool quoted = false;
    int bracket = 0;
    for (int i = 0; i < code.size(); ++i) {
        const QChar ch = code[i];
        if (ch == u'"')
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (ch == u'\\')
            ++i;
        else if (ch == u'[')
            ++bracket;
        else if (ch == u']')
            --bracket;
        else if (bracket == 0 && QStringView(u"yYdDmMhHsS").contains(ch))
            return true;
    }
    return false;
}

// Whole serials become a QDate, others a QDateTime: 45292 is 2024-01-01 and 45292.5 the same day
// at 12:00.
QVariant serialDate(double serial, bool date1904)
{
    const QDate base = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    // Rounding down keeps the fraction positive for negative serials too: -0.25 is day -1 with
    // 0.75 of a day.
    const qint64 days = qint64(std::floor(serial));
    const double fraction = serial - double(days);
    const QDate d = base.addDays(days);
    // Less than a tenth of a millisecond is taken as the rounding noise of a double, not as a
    // time.
    if (fraction < 1e-9)
        return d;
    const int ms = int(std::llround(fraction * 86400000.0));
    return QDateTime(d, QTime(0, 0).addMSecs(ms));
}

} // namespace

bool ReadXlsx(const QString &fileName, QVector<XlsSheet> *sheets, QString *error, XlsBudget &budget)
{
    QuaZip zip(fileName);
    if (!zip.open(QuaZip::mdUnzip)) {
        *error = u"无法读取文件：不是有效的XLSX工作簿。"_s;
        return false;
    }
    QByteArray workbook, rels, shared, styles;
    if (!readPart(zip, u"xl/workbook.xml"_s, &workbook) || !readPart(zip, u"xl/_rels/workbook.xml.rels"_s, &rels)) {
        *error = u"无法读取文件：工作簿中没有工作表目录。"_s;
        return false;
    }
    readPart(zip, u"xl/sharedStrings.xml"_s, &shared);   // absent when the workbook has no text
    readPart(zip, u"xl/styles.xml"_s, &styles);
    if (!budget.take(workbook.size() + rels.size() + shared.size() + styles.size())) {
        *error = budget.refusal();
        return false;
    }

    // Every part must read to its end: a part broken half-way would shift or drop texts.
    auto broken = [error](const QXmlStreamReader &x, const char *part) {
        // A reading loop also ends when the XML breaks, so each one has to be followed by this
        // check.
        if (!x.hasError())
            return false;
        *error = u"无法读取文件：工作簿的%1有误（%2）。"_s.arg(QString::fromUtf8(part), x.errorString());
        return true;
    };
    QHash<QString, QString> targets;
    QXmlStreamReader relsReader(rels);
    for (QXmlStreamReader &x = relsReader; !x.atEnd();) {
        if (x.readNext() == QXmlStreamReader::StartElement && x.name() == u"Relationship"_s) {
            QString target = x.attributes().value(u"Target"_s).toString();
            // A target with a leading slash counts from the root of the zip, others from xl/:
            // "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml".
            target = target.startsWith(u'/') ? target.mid(1) : u"xl/"_s + target;
            targets.insert(x.attributes().value(u"Id"_s).toString(), target);
        }
    }
    if (broken(relsReader, "工作表目录"))
        return false;
    bool date1904 = false;
    QList<QPair<QString, QString>> sheetParts;   // name, part
    QXmlStreamReader bookReader(workbook);
    for (QXmlStreamReader &x = bookReader; !x.atEnd();) {
        if (x.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (x.name() == u"workbookPr"_s) {
            const auto v = x.attributes().value(u"date1904"_s);
            date1904 = v == u"1"_s || v == u"true"_s;
        } else if (x.name() == u"sheet"_s) {
            QString rid;
            // Compared by local name, so the namespace prefix the file uses does not matter. An id
            // without a relation gives an empty part name, which is refused when the sheet is
            // opened.
            for (const QXmlStreamAttribute &a : x.attributes())
                if (a.name() == u"id"_s)
                    rid = a.value().toString();
            sheetParts.append({x.attributes().value(u"name"_s).toString(), targets.value(rid)});
        }
    }

    if (broken(bookReader, "工作表目录"))
        return false;
    QStringList strings;
    QXmlStreamReader sharedReader(shared);
    for (QXmlStreamReader &x = sharedReader; !x.atEnd();)
        if (x.readNext() == QXmlStreamReader::StartElement && x.name() == u"si"_s) {
            // Cells refer to texts by position, so an empty one must be added as well.
            strings << textOf(x);
            if (!budget.take(XlsBudget::cellCost(strings.last()))) {
                *error = budget.refusal();
                return false;
            }
        }
    // An absent part leaves no data, which the XML reader would report as an error of its own.
    if (!shared.isEmpty() && broken(sharedReader, "文字表"))
        return false;
    shared.clear();

    // Positions within cellXfs, which is what a cell's s attribute refers to.
    QSet<int> dateStyles;
    {
        QHash<int, QString> codes;
        // Other lists of the styles part contain xf elements too; counting those would shift the
        // positions.
        bool inCellXfs = false;
        int xfIndex = 0;
        QXmlStreamReader stylesReader(styles);
        for (QXmlStreamReader &x = stylesReader; !x.atEnd();) {
            x.readNext();
            if (x.isStartElement()) {
                if (x.name() == u"numFmt"_s)
                    codes.insert(x.attributes().value(u"numFmtId"_s).toInt(),
                                 x.attributes().value(u"formatCode"_s).toString());
                else if (x.name() == u"cellXfs"_s)
                    inCellXfs = true;
                else if (inCellXfs && x.name() == u"xf"_s) {
                    const int id = x.attributes().value(u"numFmtId"_s).toInt();
                    if (isDateFormat(id, codes.value(id)))
                        dateStyles.insert(xfIndex);
                    ++xfIndex;
                }
            } else if (x.isEndElement() && x.name() == u"cellXfs"_s) {
                inCellXfs = false;
            }
        }
        if (!styles.isEmpty() && broken(stylesReader, "格式表"))
            return false;
    }

    for (const auto &[name, partName] : std::as_const(sheetParts)) {
        XlsSheet sheet;
        sheet.name = name;
        // The sheet's part is read as it unpacks, never held whole; a part that unpacks to
        // more than any sheet of ours (whatever its entry claims) is refused.
        QuaZipFile part(&zip);
        if (partName.isEmpty() || !zip.setCurrentFile(partName, QuaZip::csInsensitive) || !part.open(QIODevice::ReadOnly)) {
            *error = u"无法读取工作表“%1”。"_s.arg(name);
            return false;
        }
        CappedPart capped(&part);
        QXmlStreamReader x(&capped);
        // Stays -1 until the first row, and cells before that are ignored.
        int rowIndex = -1;
        while (!x.atEnd()) {
            if (x.readNext() != QXmlStreamReader::StartElement)
                continue;
            if (x.name() == u"row"_s) {
                // Row numbers start at 1. A row without one follows the previous row: after r="5"
                // (index 4) it gets index 5.
                const int r = x.attributes().value(u"r"_s).toInt();
                rowIndex = r > 0 ? r - 1 : rowIndex + 1;
                // A row beyond the 1,048,576 the format allows ends the reading of this sheet; the
                // rows before it are kept.
                if (rowIndex > 1048575)
                    break;
                if (sheet.rows.size() <= rowIndex) {
                    // Skipped rows are paid for too: row 1000 after 10 stored rows costs 990 × 64
                    // = 63,360 bytes, charged before the resize.
                    if (!budget.take(XlsBudget::kRowCost * (rowIndex + 1 - sheet.rows.size()))) {
                        *error = budget.refusal();
                        return false;
                    }
                    sheet.rows.resize(rowIndex + 1);
                }
                continue;
            }
            if (x.name() != u"c"_s || rowIndex < 0)
                continue;
            const QXmlStreamAttributes a = x.attributes();
            int col = columnOf(a.value(u"r"_s));
            // A cell without a reference goes behind the last one stored in its row.
            if (col < 0)
                col = int(sheet.rows[rowIndex].size());
            const QString type = a.value(u"t"_s).toString();
            const int style = a.value(u"s"_s).toInt();
            QString raw;
            bool inlineText = false, formula = false, hasValue = false;
            while (!x.atEnd()) {
                x.readNext();
                if (x.isStartElement() && x.name() == u"f"_s)
                    formula = true;
                if (x.isStartElement() && x.name() == u"v"_s) {
                    raw = x.readElementText();
                    hasValue = true;
                }
                else if (x.isStartElement() && x.name() == u"is"_s) {
                    raw = textOf(x);
                    inlineText = true;
                } else if (x.isEndElement() && x.name() == u"c"_s)
                    break;
            }
            QVariant value;
            // Comes before the type is looked at, so a formula without a result is marked whatever
            // type its cell declares.
            if (formula && !hasValue) {
                value = QVariant::fromValue(XlsFormulaWithoutResult{});
            } else if (type == u"s"_s) {
                // An index that is no number or lies outside the table leaves the value invalid,
                // and the cell is skipped.
                bool ok = false;
                const int i = raw.toInt(&ok);
                if (ok && i >= 0 && i < strings.size())
                    value = strings.at(i);
            } else if (type == u"inlineStr"_s || type == u"str"_s || inlineText) {
                value = raw;
            } else if (type == u"b"_s) {
                value = raw == u"1"_s ? u"TRUE"_s : u"FALSE"_s;
            } else if (type == u"e"_s) {
                value = raw;   // "#N/A": shown as it is, and not a number
            } else if (type == u"d"_s) {
                const QDateTime dt = QDateTime::fromString(raw, Qt::ISODate);
                // Midnight counts as a plain date: 2024-05-01T00:00:00 becomes a QDate, 08:30 on
                // that day stays a QDateTime.
                value = dt.time() == QTime(0, 0) ? QVariant(dt.date()) : QVariant(dt);
            } else if (!raw.isEmpty()) {
                bool ok = false;
                const double d = raw.toDouble(&ok);
                // Content that does not parse as a number is kept as text rather than dropped.
                if (!ok)
                    value = raw;
                else if (dateStyles.contains(style))
                    value = serialDate(d, date1904);
                else
                    value = d;
            }
            // Empty cells neither cost anything nor lengthen the row, which is why rows can differ
            // in length.
            if (!value.isValid())
                continue;
            if (col >= kMaxColumns) {
                *error = u"工作表“%1”的列数超过%2列，不能导入。"_s.arg(name).arg(kMaxColumns);
                return false;
            }
            QVector<QVariant> &row = sheet.rows[rowIndex];
            // Besides the value, the slots the row must gain are charged: column 9 in a row of 4
            // adds 6. A cell within the row adds none.
            if (!budget.take(XlsBudget::cellCost(value) + qMax<qint64>(0, col + 1 - row.size()) * qint64(sizeof(QVariant)))) {
                *error = budget.refusal();
                return false;
            }
            if (row.size() <= col)
                row.resize(col + 1);
            // When a reference occurs twice, the later cell replaces the earlier one.
            row[col] = value;
        }
        // Tested ahead of the XML error, because a stream cut short usually makes the XML look
        // broken as well.
        const bool cut = capped.over();
        part.close();   // the entry's checksum is compared as it closes
        if (cut || part.getZipError() != UNZ_OK) {
            *error = u"无法读取工作表“%1”。"_s.arg(name);
            return false;
        }
        if (x.hasError()) {
            *error = u"工作表“%1”的内容有误：%2"_s.arg(name, x.errorString());
            return false;
        }
        // Reached only when the sheet was read without an error, so no broken sheet is handed
        // over.
        sheets->append(sheet);
    }
    return true;
}
