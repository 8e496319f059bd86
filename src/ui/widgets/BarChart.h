#pragma once

#include "core/reports/SaleReports.h"

#include <QWidget>

// A plain bar chart painted from a report's bars: one bar per label, its amount over it, the
// labels under the bars (turned when they do not fit). Stays quick with thousands of bars: it
// paints only what the width holds, thinning the labels.
class BarChart : public QWidget
{
    Q_OBJECT
public:
    explicit BarChart(QWidget *parent = nullptr);

    void setBars(const QList<Reports::ChartBar> &bars);
    const QList<Reports::ChartBar> &bars() const { return m_bars; }
    QSize sizeHint() const override { return {600, 220}; }
    // The chart as printed: drawn on white at the given size in points, sharp at ratio times
    // that many pixels.
    QImage picture(const QSize &size, qreal ratio = 3) const;

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    void paintBars(QPainter &p, const QRect &rect, const QPalette &colors) const;
    QList<Reports::ChartBar> m_bars;
};
