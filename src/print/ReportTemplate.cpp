/*
 * Turns a print template into XML bytes and back, and finds its bands by kind. Both directions use
 * the same two name tables, and what the writer leaves out the reader fills in with defaults.
 * Reading goes through the XML once: the root element must come first, a band takes in the objects
 * that follow until its end tag, and the caller's template is replaced only after the whole input
 * was read without an error.
 */
#include "print/ReportTemplate.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

using namespace Qt::StringLiterals;

namespace Report {

namespace {

// One band kind, the word stored for it in the XML and its caption. A changed name makes templates
// saved with the old one unreadable, as fromXml refuses a kind it does not find here; captions are
// not written to the XML.
struct KindInfo
{
    BandKind kind;
    const char16_t *name;
    const char16_t *caption;
};
constexpr KindInfo kKinds[] = {{BandKind::Title, u"title", u"报表标题"},
                               {BandKind::PageHeader, u"pageHeader", u"页眉"},
                               {BandKind::Master, u"master", u"主表"},
                               {BandKind::Header, u"header", u"明细表头"},
                               {BandKind::Detail, u"detail", u"明细"},
                               {BandKind::Summary, u"summary", u"合计"},
                               {BandKind::PageFooter, u"pageFooter", u"页脚"}};

// An object type and its XML element name. A new ObjectType needs an entry: without one toXml has
// an empty element name for it and fromXml cannot recognise it.
struct TypeInfo
{
    ObjectType type;
    const char16_t *name;
};
constexpr TypeInfo kTypes[] = {{ObjectType::Text, u"text"},
                               {ObjectType::Line, u"line"},
                               {ObjectType::Rect, u"rect"},
                               {ObjectType::Barcode, u"barcode"},
                               {ObjectType::Image, u"image"}};

// Eight significant digits, no trailing zeros and a decimal point in every locale: 210 gives
// "210", 0.2 gives "0.2", a third gives "0.33333333".
QString num(double v) { return QString::number(v, 'g', 8); }

// Horizontal word first, then the vertical one. Where no flag matches it falls back to left and
// middle, so AlignLeft | AlignVCenter becomes "left middle".
QString alignText(Qt::Alignment a)
{
    const QString h = a & Qt::AlignHCenter ? u"center"_s : a & Qt::AlignRight ? u"right"_s : u"left"_s;
    const QString v = a & Qt::AlignTop ? u"top"_s : a & Qt::AlignBottom ? u"bottom"_s : u"middle"_s;
    return h + u' ' + v;
}

// Looks for the words anywhere in the text, so their order does not matter. "center" counts for
// the horizontal only; a text with neither "top" nor "bottom" is centred vertically, and an empty
// one is also left aligned.
Qt::Alignment alignOf(QStringView text)
{
    Qt::Alignment a;
    a |= text.contains(u"center"_s) ? Qt::AlignHCenter : text.contains(u"right"_s) ? Qt::AlignRight : Qt::AlignLeft;
    a |= text.contains(u"top"_s) ? Qt::AlignTop : text.contains(u"bottom"_s) ? Qt::AlignBottom : Qt::AlignVCenter;
    return a;
}

} // namespace

// An empty string for a kind that is not in the table.
QString BandKindName(BandKind kind)
{
    for (const KindInfo &k : kKinds)
        if (k.kind == kind)
            return QString::fromUtf16(k.name);
    return {};
}

QString BandKindCaption(BandKind kind)
{
    for (const KindInfo &k : kKinds)
        if (k.kind == kind)
            return QString::fromUtf16(k.caption);
    return {};
}

// The first band of the kind, or null; further bands of the same kind are not reached this way.
// The pointer leads into the list and holds only until bands is changed.
const Band *Template::band(BandKind kind) const
{
    for (const Band &b : bands)
        if (b.kind == kind)
            return &b;
    return nullptr;
}

// The loop goes by reference, so the caller changes the stored band and not a copy.
Band *Template::band(BandKind kind)
{
    for (Band &b : bands)
        if (b.kind == kind)
            return &b;
    return nullptr;
}

QByteArray Template::toXml() const
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(u"report"_s);
    w.writeAttribute(u"version"_s, u"1"_s);
    // The attributes that follow belong to this element only until the next one starts, so all of
    // them come before the first band.
    w.writeEmptyElement(u"page"_s);
    w.writeAttribute(u"width"_s, num(page.width));
    w.writeAttribute(u"height"_s, num(page.height));
    w.writeAttribute(u"left"_s, num(page.left));
    w.writeAttribute(u"top"_s, num(page.top));
    w.writeAttribute(u"right"_s, num(page.right));
    w.writeAttribute(u"bottom"_s, num(page.bottom));
    w.writeAttribute(u"columns"_s, QString::number(page.columns));
    w.writeAttribute(u"columnGap"_s, num(page.columnGap));
    for (const Band &b : bands) {
        w.writeStartElement(u"band"_s);
        w.writeAttribute(u"kind"_s, BandKindName(b.kind));
        w.writeAttribute(u"height"_s, num(b.height));
        if (!b.rowsPerPage.isEmpty())
            w.writeAttribute(u"rows"_s, b.rowsPerPage);
        if (b.pad)
            w.writeAttribute(u"pad"_s, u"1"_s);
        for (const ReportObject &o : b.objects) {
            QString type;
            for (const TypeInfo &t : kTypes)
                if (t.type == o.type)
                    type = QString::fromUtf16(t.name);
            w.writeStartElement(type);
            if (!o.name.isEmpty())
                w.writeAttribute(u"name"_s, o.name);
            w.writeAttribute(u"x"_s, num(o.rect.x()));
            w.writeAttribute(u"y"_s, num(o.rect.y()));
            w.writeAttribute(u"w"_s, num(o.rect.width()));
            w.writeAttribute(u"h"_s, num(o.rect.height()));
            // Each type stores only the attributes it uses. They must precede writeCharacters,
            // which closes the start tag.
            switch (o.type) {
            case ObjectType::Text:
                w.writeAttribute(u"font"_s, o.fontFamily);
                w.writeAttribute(u"size"_s, num(o.fontSize));
                if (o.bold)
                    w.writeAttribute(u"bold"_s, u"1"_s);
                if (o.italic)
                    w.writeAttribute(u"italic"_s, u"1"_s);
                w.writeAttribute(u"align"_s, alignText(o.align));
                if (o.wrap)
                    w.writeAttribute(u"wrap"_s, u"1"_s);
                // The width is kept only with a frame; an unframed text comes back with the
                // reader's 0.2.
                if (o.frame) {
                    w.writeAttribute(u"frame"_s, u"1"_s);
                    w.writeAttribute(u"lineWidth"_s, num(o.lineWidth));
                }
                if (!o.format.isEmpty())
                    w.writeAttribute(u"format"_s, o.format);
                // Black is what a new ReportObject starts with, so leaving it out loses nothing.
                if (o.color != Qt::black)
                    w.writeAttribute(u"color"_s, o.color.name());
                w.writeCharacters(o.text);
                break;
            case ObjectType::Line:
            case ObjectType::Rect:
                w.writeAttribute(u"lineWidth"_s, num(o.lineWidth));
                if (o.color != Qt::black)
                    w.writeAttribute(u"color"_s, o.color.name());
                break;
            case ObjectType::Barcode:
                w.writeAttribute(u"symbology"_s, o.symbology);
                // Written for both states, because the reader takes a missing showText as on.
                w.writeAttribute(u"showText"_s, o.showText ? u"1"_s : u"0"_s);
                w.writeCharacters(o.text);
                break;
            case ObjectType::Image:
                // Raw image bytes are not legal XML text; Base64 makes them plain letters, digits
                // and a few signs.
                w.writeCharacters(QString::fromLatin1(o.image.toBase64()));
                break;
            }
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

// A failure writes to error without a check, so it must point to a string; out then stays as it
// was.
bool Template::fromXml(const QByteArray &xml, Template *out, QString *error)
{
    Template t;
    QXmlStreamReader x(xml);
    bool sawReport = false;
    // The band being filled, null outside one. It points into t.bands.
    Band *band = nullptr;
    // A numeric attribute of the current element, or def when it is missing or no number:
    // width="abc" gives 210.
    auto d = [&x](const char16_t *name, double def) {
        bool ok = false;
        const double v = x.attributes().value(QString::fromUtf16(name)).toDouble(&ok);
        return ok ? v : def;
    };
    while (!x.atEnd()) {
        x.readNext();
        // From here on an object has no band to go to and is refused until the next band starts.
        if (x.isEndElement() && x.name() == u"band"_s) {
            band = nullptr;
            continue;
        }
        if (!x.isStartElement())
            continue;
        const QStringView name = x.name();
        if (!sawReport) {
            if (name != u"report"_s) {
                *error = u"不是本软件的报表格式文件。"_s;
                return false;
            }
            sawReport = true;
            continue;
        }
        if (name == u"page"_s) {
            t.page.width = std::clamp(d(u"width", 210), 10.0, 2000.0);
            t.page.height = std::clamp(d(u"height", 297), 10.0, 2000.0);
            t.page.left = std::max(0.0, d(u"left", 10));
            t.page.top = std::max(0.0, d(u"top", 10));
            t.page.right = std::max(0.0, d(u"right", 10));
            t.page.bottom = std::max(0.0, d(u"bottom", 10));
            // The fraction is cut off before the limits apply: "2.9" gives 2, "0" gives 1 and "50"
            // gives 20.
            t.page.columns = std::clamp(int(d(u"columns", 1)), 1, 20);
            t.page.columnGap = std::max(0.0, d(u"columnGap", 2));
        } else if (name == u"band"_s) {
            Band b;
            const QStringView kind = x.attributes().value(u"kind"_s);
            bool known = false;
            for (const KindInfo &k : kKinds)
                if (kind == QStringView(k.name)) {
                    b.kind = k.kind;
                    known = true;
                }
            if (!known) {
                *error = u"报表格式中有未知的区域“%1”。"_s.arg(kind);
                return false;
            }
            b.height = std::clamp(d(u"height", 8), 0.0, 2000.0);
            b.rowsPerPage = x.attributes().value(u"rows"_s).toString();
            b.pad = x.attributes().value(u"pad"_s) == u"1"_s;
            t.bands.append(b);
            // Taken again after each append, which may move the bands in memory and leave an
            // earlier pointer dangling.
            band = &t.bands.last();
        } else {
            ReportObject o;
            bool known = false;
            for (const TypeInfo &ti : kTypes)
                if (name == QStringView(ti.name)) {
                    o.type = ti.type;
                    known = true;
                }
            // A known object outside a band is refused too, with the same message.
            if (!known || !band) {
                *error = u"报表格式中有未知的对象“%1”。"_s.arg(name);
                return false;
            }
            const QXmlStreamAttributes a = x.attributes();
            o.name = a.value(u"name"_s).toString();
            o.rect = QRectF(d(u"x", 0), d(u"y", 0), d(u"w", 10), d(u"h", 5));
            // Without the attribute the default family of ReportObject stays; an empty attribute
            // does replace it.
            if (a.hasAttribute(u"font"_s))
                o.fontFamily = a.value(u"font"_s).toString();
            o.fontSize = std::clamp(d(u"size", 10), 1.0, 200.0);
            o.bold = a.value(u"bold"_s) == u"1"_s;
            o.italic = a.value(u"italic"_s) == u"1"_s;
            if (a.hasAttribute(u"align"_s))
                o.align = alignOf(a.value(u"align"_s));
            o.wrap = a.value(u"wrap"_s) == u"1"_s;
            o.frame = a.value(u"frame"_s) == u"1"_s;
            o.lineWidth = std::clamp(d(u"lineWidth", 0.2), 0.0, 20.0);
            if (a.hasAttribute(u"color"_s))
                o.color = QColor(a.value(u"color"_s).toString());
            o.format = a.value(u"format"_s).toString();
            if (a.hasAttribute(u"symbology"_s))
                o.symbology = a.value(u"symbology"_s).toString();
            // The reverse of the flags above: those need "1" to be on, this one needs "0" to be
            // off.
            o.showText = a.value(u"showText"_s) != u"0"_s;
            // This moves the reader to the object's end tag, so the attributes must all have been
            // read before it. A nested element is an error here, which ends the loop.
            const QString body = x.readElementText();
            if (o.type == ObjectType::Image)
                o.image = QByteArray::fromBase64(body.toLatin1());
            else
                o.text = body;
            band->objects.append(o);
        }
    }
    // The loop also ends on a parse error. Empty input never showed a report element and counts as
    // a foreign file; a template cut off after its root gets the parser's own reason.
    if (x.hasError() || !sawReport) {
        *error = sawReport ? u"报表格式文件有误：%1"_s.arg(x.errorString()) : u"不是本软件的报表格式文件。"_s;
        return false;
    }
    *out = t;
    return true;
}

} // namespace Report
