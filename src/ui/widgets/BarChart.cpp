/*
 * Draws a report's bars on the screen and into an image for printing. setBars() keeps a copy of
 * the list and asks for a repaint; paintEvent() and picture() both end in paintBars(), so one
 * layout serves both and only the rectangle, the palette and the pixel density differ. Positions
 * are computed afresh from the bars at each painting.
 */
#include "ui/widgets/BarChart.h"

#include "core/base/Money.h"
#include "core/store/AppState.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>

using namespace Qt::StringLiterals;

BarChart::BarChart(QWidget *parent)
    : QWidget(parent)
{
    setMinimumHeight(100);   // a low window keeps its rows; the chart gives way
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
}

void BarChart::setBars(const QList<Reports::ChartBar> &bars)
{
    m_bars = bars;
    update();
}

void BarChart::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    paintBars(p, rect(), palette());
}

QImage BarChart::picture(const QSize &size, qreal ratio) const
{
    // At ratio 3 a 600 x 220 chart gets 1800 x 660 pixels. The device pixel ratio is set before
    // the painter starts, so drawing still uses the 600 x 220 coordinates. A new QImage is
    // uninitialised, hence the fill.
    QImage image(size * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setFont(font());
    // Paper is white whatever the screen's colours.
    QPalette paper;
    paper.setColor(QPalette::Text, Qt::black);
    paper.setColor(QPalette::PlaceholderText, Qt::darkGray);
    paper.setColor(QPalette::Mid, Qt::gray);
    paintBars(p, QRect(QPoint(0, 0), size), paper);
    return image;
}

void BarChart::paintBars(QPainter &p, const QRect &rect, const QPalette &colors) const
{
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setFont(font());
    const QFontMetrics fm(font());
    // Leaves one text line above for the amounts and two below for the labels.
    const QRect area = rect.adjusted(8, fm.height() + 6, -8, -(fm.height() * 2 + 10));
    if (m_bars.isEmpty() || area.width() < 20 || area.height() < 20) {
        p.setPen(colors.color(QPalette::PlaceholderText));
        p.drawText(rect, Qt::AlignCenter, u"暂无数据显示"_s);
        return;
    }
    Money top, bottom;
    for (const Reports::ChartBar &b : m_bars) {
        top = std::max(top, b.value);
        bottom = std::min(bottom, b.value);
    }
    const double hi = top.toDouble(), lo = bottom.toDouble();
    // When all values are zero the span would be 0; 1 avoids dividing by it.
    const double span = hi - lo > 0 ? hi - lo : 1;
    // With values from -100 to 300 and a height of 200, zero lies 200 * 300 / 400 = 150 below the
    // top; negative bars hang from there.
    const int zeroY = area.top() + int(area.height() * hi / span);
    const int n = int(m_bars.size());
    const double slot = double(area.width()) / n;
    // A bar takes 70% of its slot, but at least one pixel, so it stays visible among thousands,
    // and at most 56.
    const int barW = std::clamp(int(slot * 0.7), 1, 56);
    // Labels and amounts only where there is room for them.
    const int labelEvery = std::max(1, int(std::ceil((fm.horizontalAdvance(u"0000-00-00"_s) + 6) / slot)));
    const bool amounts = slot >= fm.horizontalAdvance(u"00000.00"_s) + 4;
    p.setPen(colors.color(QPalette::Mid));
    p.drawLine(area.left(), zeroY, area.right(), zeroY);
    const QColor fill(0x3B, 0x82, 0xC4), negative(0xC4, 0x4B, 0x3B);
    const QString pattern = G().MoneySet;
    for (int i = 0; i < n; ++i) {
        const Reports::ChartBar &b = m_bars[i];
        const double v = b.value.toDouble();
        const int x = area.left() + int(i * slot + (slot - barW) / 2);
        const int y = area.top() + int(area.height() * (hi - v) / span);
        // min and max order the corners for bars on either side of the zero line. Both corners
        // belong to the rectangle, so a zero value still paints one row.
        const QRect bar = QRect(QPoint(x, std::min(y, zeroY)), QPoint(x + barW - 1, std::max(y, zeroY)));
        p.fillRect(bar, v < 0 ? negative : fill);
        p.setPen(colors.color(QPalette::Text));
        if (amounts) {
            const QString text = FormatFloat(pattern, b.value);
            const QRect box(int(area.left() + i * slot), bar.top() - fm.height() - 2, int(slot), fm.height());
            p.drawText(box, Qt::AlignHCenter | Qt::AlignBottom, text);
        }
        // If a label needs 76 pixels and a slot has 20, labelEvery is 4 and bars 0, 4, 8 and so on
        // are labelled.
        if (i % labelEvery == 0) {
            // The box spans labelEvery slots, centred on its bar: with 4 slots of 20 it is 80 wide
            // and starts 30 left of the slot.
            const QRect box(int(area.left() + i * slot) - int(slot * (labelEvery - 1) / 2), area.bottom() + 4,
                            int(slot * labelEvery), fm.height() * 2);
            p.drawText(box, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                       fm.elidedText(b.label, Qt::ElideRight, box.width() * 2 - 4));
        }
    }
}
