#include "print/ReportEngine.h"

#include <QFileInfo>
#include <QImage>
#include <QPageSize>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPaintEngine>
#include <QPainter>
#include <QPaintDevice>
#include <QPdfWriter>
#include <zint.h>

using namespace Qt::StringLiterals;

namespace Report {

TextFit FitText(const QString &text, const QRectF &rectMm, double points, int flags, const QFont &font)
{
    // Measured in millimetres at a fixed resolution: the fit does not depend on the device.
    constexpr double kPx = 10;   // pixels a millimetre
    const QRectF box(0, 0, rectMm.width() * kPx, rectMm.height() * kPx);
    auto fits = [&](double pt, int fl) {
        QFont f(font);
        f.setPixelSize(std::max(1, int(std::lround(pt * 25.4 / 72.0 * kPx))));
        const QRectF need = QFontMetricsF(f).boundingRect(box, fl, text);
        return need.width() <= box.width() + 0.5 && need.height() <= box.height() + 0.5;
    };
    TextFit fit{points, flags};
    if (text.isEmpty() || box.isEmpty() || fits(points, flags))
        return fit;
    fit.flags = flags | Qt::TextWrapAnywhere;
    const double smallest = std::max(4.0, points / 2);
    for (double pt = points; pt >= smallest - 1e-9; pt -= 0.25) {
        fit.points = pt;
        if (fits(pt, fit.flags))
            return fit;
    }
    return fit;
}

namespace {

// In a PDF the CJK fonts of the templates would be embedded with maps that turn some
// characters into look-alike radicals and lose digits after Latin letters, so the text could
// not be searched or copied. There the text is drawn with Droid Sans Fallback, whose every
// character extracts as printed (a dependency of the program).
QString pdfSafeFamily(QPainter *p, const QString &family)
{
    static const QString kPdfFamily = u"Droid Sans Fallback"_s;
    if (!p->paintEngine() || p->paintEngine()->type() != QPaintEngine::Pdf)
        return family;
    if (!family.startsWith(u"Noto Sans CJK"_s) && !family.startsWith(u"Noto Serif CJK"_s) && !family.isEmpty())
        return family;
    static const bool available = QFontDatabase::hasFamily(kPdfFamily);
    return available ? kPdfFamily : family;
}

// Text is drawn in device pixels with a font sized for the device: glyphs hinted at a tiny
// size in millimetre units and then scaled up come out blotted.
void drawTextMm(QPainter *p, const QRectF &rectMm, int flags, const QString &text, const QString &family,
                double points, bool bold, bool italic, bool clip)
{
    const QTransform t = p->worldTransform();
    const QRectF dev = t.mapRect(rectMm);
    const double pxPerMm = std::hypot(t.m21(), t.m22());
    const int dpi = p->device() && p->device()->logicalDpiY() > 0 ? p->device()->logicalDpiY() : 96;
    QFont f(pdfSafeFamily(p, family));
    f.setBold(bold);
    f.setItalic(italic);
    // A text that does not fit its box is never cut: it wraps and takes a smaller size (down
    // to half, not below 4 pt) until it fits; only then is anything cut.
    const TextFit fit = FitText(text, rectMm, points, flags, f);
    // points → mm → device pixels → the point size that gives those pixels on this device
    f.setPointSizeF(std::max(0.1, fit.points * 25.4 / 72.0 * pxPerMm * 72.0 / dpi));
    p->save();
    p->resetTransform();
    if (clip)
        p->setClipRect(dev, Qt::IntersectClip);
    p->setFont(f);
    p->drawText(dev, fit.flags, text);
    p->restore();
}

int symbologyOf(const QString &name)
{
    const QString n = name.toLower();
    if (n == u"ean13"_s || n == u"ean8"_s)
        return BARCODE_EANX;
    if (n == u"upca"_s)
        return BARCODE_UPCA;
    if (n == u"code39"_s)
        return BARCODE_CODE39;
    if (n == u"qr"_s)
        return BARCODE_QRCODE;
    return BARCODE_CODE128;
}

} // namespace

bool DrawBarcode(QPainter *p, const BarcodeItem &item, QString *error)
{
    zint_symbol *s = ZBarcode_Create();
    if (!s)
        return false;
    s->symbology = symbologyOf(item.symbology);
    s->show_hrt = item.showText ? 1 : 0;
    s->input_mode = UNICODE_MODE;
    const QByteArray data = item.data.toUtf8();
    const int rc = ZBarcode_Encode_and_Buffer_Vector(s, reinterpret_cast<const unsigned char *>(data.constData()),
                                                     int(data.size()), 0);
    bool ok = rc < ZINT_ERROR && s->vector && s->vector->width > 0 && s->vector->height > 0;
    if (!ok) {
        if (error)
            *error = QString::fromUtf8(s->errtxt);
        p->save();
        p->setPen(QPen(Qt::red, 0.2));
        p->drawRect(item.rect);
        drawTextMm(p, item.rect, Qt::AlignCenter | Qt::TextWordWrap, u"条码无法生成：%1"_s.arg(item.data),
                   u"Noto Sans CJK SC"_s, 7, false, false, true);
        p->restore();
    } else {
        const zint_vector *v = s->vector;
        double sx = item.rect.width() / v->width;
        double sy = item.rect.height() / v->height;
        double ox = item.rect.x(), oy = item.rect.y();
        if (s->symbology == BARCODE_QRCODE) {   // two-dimensional codes keep their squares
            const double k = std::min(sx, sy);
            ox += (item.rect.width() - v->width * k) / 2;
            oy += (item.rect.height() - v->height * k) / 2;
            sx = sy = k;
        }
        p->save();
        p->setPen(Qt::NoPen);
        p->setBrush(Qt::black);
        for (const zint_vector_rect *r = v->rectangles; r; r = r->next)
            p->drawRect(QRectF(ox + r->x * sx, oy + r->y * sy, r->width * sx, r->height * sy));
        p->setPen(Qt::black);
        for (const zint_vector_string *t = v->strings; t; t = t->next) {
            const QString text = QString::fromUtf8(reinterpret_cast<const char *>(t->text), t->length);
            // fsize is in the barcode's units; a point is 25.4/72 mm.
            const double heightMm = t->fsize * sy;
            const double w = std::max<double>(t->width * sx, heightMm * 0.6 * text.size());
            const double x = ox + t->x * sx;
            QRectF box(x - w / 2, oy + t->y * sy - heightMm, w, heightMm * 1.25);
            Qt::Alignment a = Qt::AlignHCenter;
            if (t->halign == 1) {
                box.moveLeft(x);
                a = Qt::AlignLeft;
            } else if (t->halign == 2) {
                box.moveRight(x);
                a = Qt::AlignRight;
            }
            drawTextMm(p, box, int(a | Qt::AlignBottom), text, u"DejaVu Sans"_s, heightMm * 72.0 / 25.4, false, false,
                       false);
        }
        p->restore();
    }
    ZBarcode_Delete(s);
    return ok;
}

void RenderPage(const Document &doc, int index, QPainter *p)
{
    if (index < 0 || index >= doc.pages.size())
        return;
    const Page &page = doc.pages.at(index);
    p->save();
    p->setRenderHint(QPainter::Antialiasing, true);
    p->setRenderHint(QPainter::TextAntialiasing, true);
    for (const ImageItem &i : page.images)
        p->drawImage(i.rect, i.image);
    for (const RectItem &r : page.rects) {
        p->setPen(QPen(r.color, r.width));
        p->setBrush(Qt::NoBrush);
        p->drawRect(r.rect);
    }
    for (const LineItem &l : page.lines) {
        p->setPen(QPen(l.color, l.width));
        p->drawLine(l.line);
    }
    for (const TextItem &t : page.texts) {
        if (t.frame) {
            p->setPen(QPen(t.color, t.frameWidth));
            p->setBrush(Qt::NoBrush);
            p->drawRect(t.rect);
        }
        if (t.text.isEmpty())
            continue;
        p->setPen(t.color);
        // A little inner margin, as a cell of a ruled bill has.
        drawTextMm(p, t.rect.adjusted(0.6, 0, -0.6, 0), int(t.align) | (t.wrap ? Qt::TextWordWrap : 0), t.text,
                   t.family, t.size, t.bold, t.italic, true);
    }
    for (const BarcodeItem &b : page.barcodes)
        DrawBarcode(p, b);
    p->restore();
}

QImage RenderImage(const Document &doc, int page, double dpi)
{
    QImage img(int(doc.width / 25.4 * dpi), int(doc.height / 25.4 * dpi), QImage::Format_RGB32);
    img.setDotsPerMeterX(int(dpi / 0.0254));
    img.setDotsPerMeterY(int(dpi / 0.0254));
    img.fill(Qt::white);
    QPainter p(&img);
    p.scale(dpi / 25.4, dpi / 25.4);
    RenderPage(doc, page, &p);
    return img;
}

bool WritePdf(const Document &doc, const QString &file, QString *error)
{
    constexpr int kResolution = 600;
    QPdfWriter writer(file);
    writer.setResolution(kResolution);
    writer.setPageSize(QPageSize(QSizeF(doc.width, doc.height), QPageSize::Millimeter));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setCreator(u"Varnok"_s);
    QPainter p;
    if (!p.begin(&writer)) {
        *error = u"无法写入文件：%1"_s.arg(QFileInfo(file).absoluteFilePath());
        return false;
    }
    const double k = kResolution / 25.4;
    for (int i = 0; i < doc.pages.size(); ++i) {
        if (i > 0)
            writer.newPage();
        p.save();
        p.scale(k, k);
        RenderPage(doc, i, &p);
        p.restore();
    }
    if (!p.end()) {
        *error = u"写入PDF文件失败：%1"_s.arg(file);
        return false;
    }
    return true;
}

} // namespace Report
