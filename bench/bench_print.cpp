// Laying out and writing to PDF: a 200-line bill with the default template, and a 10,000-row
// report (one line per row, 45 rows to an A4 page).
#include "print/DefaultTemplates.h"
#include "print/ReportEngine.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>

using namespace Qt::StringLiterals;
using namespace Report;

namespace {
// Reads the timer without stopping it, so a second call on the same timer gives a running total.
double ms(QElapsedTimer &t) { return t.nsecsElapsed() / 1e6; }

// Values follow from the row number, so each call with the same n gives the same rows. Row 13 is
// SP000013, size M3 (13 % 12 + 2), quantity 14 and amount 14 × 12.345 = 172.8300.
TableSource rows(int n)
{
    QList<QVariantList> r;
    r.reserve(n);
    for (int i = 0; i < n; ++i)
        r.append({u"SP%1"_s.arg(i, 6, 10, QChar(u'0')), u"不锈钢螺丝 M%1×20"_s.arg(i % 12 + 2), u"个"_s,
                  QString::number(i % 50 + 1), u"12.345"_s, QString::number((i % 50 + 1) * 12.345, 'f', 4)});
    return TableSource({u"SPCODE"_s, u"SPNAME"_s, u"SPDW"_s, u"SPQTY"_s, u"JKPRICE"_s, u"SPMONEY"_s}, r,
                       {false, false, false, true, true, true});
}

// The title, the detail cells and the footer all span 190 units. One detail band of height 6 holds
// the cells for a row.
Template reportTemplate()
{
    Template t;
    Band title{BandKind::Title, 12, {}, {}, false};
    ReportObject o;
    o.rect = QRectF(0, 0, 190, 10);
    o.text = u"[CompanyName] 商品出库明细"_s;
    o.fontSize = 14;
    o.align = Qt::AlignCenter;
    title.objects << o;
    Band detail{BandKind::Detail, 6, {}, {}, false};
    // Runs parallel to fields, so both must keep the same order and length as the loop count. The
    // cells start at 0, 30, 100, 115, 135 and 160 and end at 190.
    const double widths[] = {30, 70, 15, 20, 25, 30};
    const char16_t *fields[] = {u"SPCODE", u"SPNAME", u"SPDW", u"SPQTY", u"JKPRICE", u"SPMONEY"};
    double x = 0;
    for (int i = 0; i < 6; ++i) {
        ReportObject c;
        c.rect = QRectF(x, 0, widths[i], 6);
        c.text = u"[从表."_s + QString::fromUtf16(fields[i]) + u']';
        c.frame = true;
        // Only the quantity, price and amount columns, from index 3 on, get a number format.
        c.format = i >= 3 ? u"0.00"_s : QString();
        detail.objects << c;
        x += widths[i];
    }
    Band summary{BandKind::Summary, 8, {}, {}, false};
    ReportObject s;
    // 100 + 90 = 190, so the total ends level with the amount column's right edge.
    s.rect = QRectF(100, 1, 90, 6);
    s.text = u"合计：[Sum(\"SPMONEY\")]"_s;
    s.format = u"#,##0.00"_s;
    summary.objects << s;
    Band footer{BandKind::PageFooter, 6, {}, {}, false};
    ReportObject f;
    f.rect = QRectF(0, 0, 190, 6);
    f.text = u"第[Page]页 共[TotalPages]页"_s;
    f.align = Qt::AlignRight | Qt::AlignVCenter;
    footer.objects << f;
    t.bands = {title, detail, summary, footer};
    return t;
}
} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    TableSource head({u"BILLCODE"_s, u"YSMONEY"_s}, {{u"CK.2026-00001"_s, u"12345.67"_s}}, {false, true});
    QString error;
    for (int round = 0; round < 2; ++round) {   // the first round warms the font caches
        const TableSource lines = rows(200);
        Inputs in;
        // The inputs hold pointers to the tables, so head and lines must outlive the Layout call.
        in.master = &head;
        in.detail = &lines;
        in.variables = {{u"SumRow"_s, 10}, {u"CompanyName"_s, u"万达五金"_s}};
        // A pass-through under this name, so no real conversion is part of the measured time.
        in.functions.insert(u"SmallToBig"_s, [](const QVariant &v) { return v; });
        QElapsedTimer t;
        t.start();
        const Document doc = Layout(BillTemplate(u"出 库 单"_s, u"客户"_s), in);
        const double layout = ms(t);
        // The timer keeps running, so the "with PDF" figure includes the layout; writing alone is
        // the difference between the two.
        WritePdf(doc, dir.filePath(u"bill.pdf"_s), &error);
        if (round == 1)
            std::printf("200-line bill:        layout %7.1f ms, with PDF %7.1f ms (%lld pages)\n", layout, ms(t),
                        qlonglong(doc.pages.size()));
    }
    // Built before the timer starts, so generating 10,000 rows isn't counted. This report is
    // measured once, after the bill rounds have already used the fonts.
    const TableSource big = rows(10000);
    Inputs in;
    in.detail = &big;
    in.variables = {{u"CompanyName"_s, u"万达五金"_s}};
    QElapsedTimer t;
    t.start();
    const Document doc = Layout(reportTemplate(), in);
    const double layout = ms(t);
    WritePdf(doc, dir.filePath(u"report.pdf"_s), &error);
    std::printf("10,000-row report:    layout %7.1f ms, with PDF %7.1f ms (%lld pages)\n", layout, ms(t),
                qlonglong(doc.pages.size()));
    return 0;
}
