#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QRectF>
#include <QString>

// A print template: a page and its bands, each band a list of objects placed in millimetres
// relative to the band's top left corner. Texts hold [expressions] over the master "主表",
// the detail "从表", the variables and the functions the program gives.
namespace Report {

enum class BandKind {
    Title,         // once, at the top of the first page
    PageHeader,    // at the top of every page
    Master,        // once, after the title: the master record
    Header,        // above the detail rows, again on every page they continue on
    Detail,        // once per detail row
    Summary,       // once, after the last detail row
    PageFooter     // at the bottom of every page
};

enum class ObjectType { Text, Line, Rect, Barcode, Image };

struct ReportObject
{
    ObjectType type = ObjectType::Text;
    QString name;
    QRectF rect;              // mm; a line runs from the top left to the bottom right corner
    QString text;             // text with [expressions]; a barcode's data
    QString fontFamily = QStringLiteral("Noto Sans CJK SC");
    double fontSize = 10;     // pt
    bool bold = false, italic = false;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
    bool wrap = false;
    bool frame = false;       // a text's border
    double lineWidth = 0.2;   // mm, lines, rectangles and frames
    QColor color = Qt::black;
    QString format;           // numbers: a display pattern ("0.00", "#,##0.00")
    QString symbology = QStringLiteral("code128");   // barcodes: code128, ean13, ean8, upca, code39, qr
    bool showText = true;     // barcodes: the human-readable line
    QByteArray image;         // images: PNG bytes
};

struct Band
{
    BandKind kind = BandKind::Detail;
    double height = 8;        // mm
    QList<ReportObject> objects;
    // Detail: at most this many rows per page (an expression, "SumRow" for bills; empty: as
    // many as fit), and whether the last page is filled up with blank rows to that count.
    QString rowsPerPage;
    bool pad = false;
};

struct PageSetup
{
    double width = 210, height = 297;   // mm
    double left = 10, top = 10, right = 10, bottom = 10;
    int columns = 1;                    // detail rows across the page (labels)
    double columnGap = 2;
};

struct Template
{
    PageSetup page;
    QList<Band> bands;

    const Band *band(BandKind kind) const;
    Band *band(BandKind kind);

    QByteArray toXml() const;
    // False with the reason when the bytes are not a template of ours.
    static bool fromXml(const QByteArray &xml, Template *out, QString *error);
};

QString BandKindName(BandKind kind);   // "title", "pageHeader", …
QString BandKindCaption(BandKind kind);   // "报表标题", …

} // namespace Report
