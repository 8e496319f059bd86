/*
 * Builds report templates in code: a stock bill, a column list and a barcode label. Each is a page
 * setup plus bands of objects, placed in millimetres relative to their band, and text in square
 * brackets is an expression the layout engine evaluates. BillTemplate() and LabelTemplate() are
 * fixed layouts, ListTemplate() shares the width among the columns it is given, and
 * DefaultTemplates() gathers the ready-made ones. Names such as CompanyName have to be supplied as
 * variables when the report is laid out.
 */
#include "print/DefaultTemplates.h"

using namespace Qt::StringLiterals;

namespace Report {

namespace {

ReportObject text(double x, double y, double w, double h, const QString &t, double size = 10,
                  Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter, bool frame = false)
{
    ReportObject o;
    o.type = ObjectType::Text;
    o.rect = QRectF(x, y, w, h);
    o.text = t;
    o.fontSize = size;
    o.align = align;
    o.frame = frame;
    return o;
}

// The end points become the corners of the rectangle, so a horizontal line has height 0; the
// engine takes its line from the first corner to the second.
ReportObject line(double x1, double y1, double x2, double y2, double width = 0.3)
{
    ReportObject o;
    o.type = ObjectType::Line;
    o.rect = QRectF(QPointF(x1, y1), QPointF(x2, y2));
    o.lineWidth = width;
    return o;
}

} // namespace

Template BillTemplate(const QString &title, const QString &partyCaption)
{
    Template t;
    t.page = {241, 140, 8, 8, 8, 8, 1, 0};
    const double width = t.page.width - t.page.left - t.page.right;   // 225

    Band head{BandKind::Title, 16, {}, {}, false};
    ReportObject company = text(0, 0, width, 8, u"[CompanyName]"_s, 15, Qt::AlignCenter);
    company.bold = true;
    ReportObject name = text(0, 8, width, 7, title, 13, Qt::AlignCenter);
    name.bold = true;
    // The rule is centred under the title: with a width of 225 it runs from 94.5 to 130.5.
    head.objects << company << name << line(width / 2 - 18, 15, width / 2 + 18, 15, 0.4);

    Band master{BandKind::Master, 13, {}, {}, false};
    master.objects << text(0, 0, 80, 6, u"单号：[主表.BILLCODE]"_s) << text(80, 0, 70, 6, u"日期：[主表.DDATE]"_s)
                   << text(150, 0, 75, 6, u"仓库：[主表.CKNAME]"_s)
                   << text(0, 6, 110, 6, partyCaption + u"：[主表.CUSNAME]"_s)
                   << text(110, 6, 55, 6, u"经手人：[主表.BILLMAN]"_s)
                   << text(165, 6, 60, 6, u"类型：[主表.SHTYPE]"_s);

    struct Column
    {
        QString caption, expr, format;
        double width;
        Qt::Alignment align;
    };
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter, right = Qt::AlignRight | Qt::AlignVCenter,
                        centre = Qt::AlignCenter;
    // The widths add up to 225, the printable width, so a change to one column has to be made up
    // in another. The engine looks the format names up among the variables.
    const QList<Column> columns = {{u"序号"_s, u"[Line]"_s, {}, 10, centre},
                                   {u"商品编码"_s, u"[从表.SPCODE]"_s, {}, 28, left},
                                   {u"商品名称"_s, u"[从表.SPNAME]"_s, {}, 50, left},
                                   {u"规格型号"_s, u"[从表.SPKG]"_s, {}, 30, left},
                                   {u"单位"_s, u"[从表.SPDW]"_s, {}, 14, centre},
                                   {u"数量"_s, u"[从表.SPQTY]"_s, u"CountSet"_s, 20, right},
                                   {u"单价"_s, u"[从表.JKPRICE]"_s, u"PriceSet"_s, 22, right},
                                   {u"金额"_s, u"[从表.SPMONEY]"_s, u"MoneySet"_s, 26, right},
                                   {u"备注"_s, u"[从表.SPNOTE]"_s, {}, 25, left}};
    Band header{BandKind::Header, 7, {}, {}, false};
    Band detail{BandKind::Detail, 6, {}, u"SumRow"_s, true};
    // x is the running left edge, shared by caption and cell so that their frames line up: 0, 10,
    // 38, 88 and so on up to 225.
    double x = 0;
    for (const Column &c : columns) {
        ReportObject h = text(x, 0, c.width, 7, c.caption, 10, Qt::AlignCenter, true);
        h.bold = true;
        header.objects << h;
        ReportObject d = text(x, 0, c.width, 6, c.expr, 9.5, c.align, true);
        d.format = c.format;
        detail.objects << d;
        x += c.width;
    }

    Band summary{BandKind::Summary, 15, {}, {}, false};
    // The cells of the first row meet at 104, 140, 156 and 180 and end at 225. A bill with no
    // discount, or a null one, gets empty strings for the discount's caption and value, and these
    // pass the number format unchanged.
    summary.objects << text(0, 0, 104, 7, u"金额合计（大写）：[AmountInCapitals(主表.YSMONEY)]"_s, 10, left, true)
                    << text(104, 0, 36, 7, u"数量：[主表.BILLQTY]"_s, 10, left, true)
                    // The discount, when there is one: the lines less it make the amount due.
                    << text(140, 0, 16, 7, u"[Number(主表.YHMONEY || 0) != 0 ? \"优惠：￥\" : \"\"]"_s, 10, right)
                    << text(156, 0, 24, 7, u"[Number(主表.YHMONEY || 0) != 0 ? Number(主表.YHMONEY) : \"\"]"_s, 10, left)
                    << text(180, 0, 45, 7, u"金额：￥[主表.YSMONEY]"_s, 10, left, true);
    // One box from 140 to 180 frames the discount's caption and value together, which have no
    // frames of their own. It is there with or without a discount, so the row keeps its ruling.
    ReportObject discountBox;
    discountBox.type = ObjectType::Rect;
    discountBox.rect = QRectF(140, 0, 40, 7);
    summary.objects << discountBox;
    // The account set's own decimals (variables the print window gives), so that the lines
    // and the totals add up on paper as they do on the screen.
    summary.objects[1].format = u"CountSet"_s;
    // The indexes follow the order of insertion above: 1 is the quantity, 3 the discount, 4 the
    // amount due. A text inserted before them shifts them.
    summary.objects[3].format = u"MoneySet"_s;
    summary.objects[4].format = u"MoneySet"_s;
    summary.objects << text(0, 9, 60, 6, u"制单：[主表.OPERMAN]"_s) << text(60, 9, 60, 6, u"审核：[主表.SHMAN]"_s)
                    << text(120, 9, 105, 6, u"备注：[主表.BILLNOTE]"_s);

    // Every page names its bill, so that pages that come apart can be matched.
    Band pageHeader{BandKind::PageHeader, 5, {}, {}, false};
    pageHeader.objects << text(0, 0, width, 5, u"单号：[主表.BILLCODE]　日期：[主表.DDATE]　"_s + partyCaption
                                                    + u"：[主表.CUSNAME]"_s,
                               8, Qt::AlignRight | Qt::AlignVCenter);

    Band footer{BandKind::PageFooter, 6, {}, {}, false};
    footer.objects << text(0, 0, 170, 6, u"[CompanyAddress]　电话：[CompanyPhone]"_s, 8.5)
                   << text(170, 0, 55, 6, u"第[Page]页　共[TotalPages]页"_s, 8.5, right);
    t.bands = {pageHeader, head, master, header, detail, summary, footer};
    return t;
}

Template ListTemplate(const QString &title, const QList<ListColumn> &columns, bool dated)
{
    Template t;
    t.page = {297, 210, 10, 10, 10, 10, 1, 0};
    const double width = t.page.width - t.page.left - t.page.right;   // 277

    // The date line takes 15 to 21 mm, hence the taller band.
    Band head{BandKind::Title, dated ? 22 : 16, {}, {}, false};
    ReportObject company = text(0, 0, width, 8, u"[CompanyName]"_s, 14, Qt::AlignCenter);
    company.bold = true;
    ReportObject name = text(0, 8, width, 7, title, 12, Qt::AlignCenter);
    name.bold = true;
    head.objects << company << name;
    if (dated)
        head.objects << text(0, 15, width, 6, u"日期：[dBeginDate] 至 [dEndDate]"_s, 9.5, Qt::AlignCenter);

    // Weights are shares of their sum: 1, 2 and 1 on 277 mm give 69.25, 138.5 and 69.25. The sum
    // must not be zero.
    double total = 0;
    for (const ListColumn &c : columns)
        total += c.weight;
    Band header{BandKind::Header, 7, {}, {}, false};
    Band detail{BandKind::Detail, 6, {}, {}, false};
    Band summary{BandKind::Summary, 7, {}, {}, false};
    double x = 0;
    bool labelled = false;
    for (const ListColumn &c : columns) {
        const double w = width * c.weight / total;
        // A format marks a number column, which is set to the right.
        const Qt::Alignment align = c.format.isEmpty() ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignRight | Qt::AlignVCenter;
        ReportObject h = text(x, 0, w, 7, c.caption, 9.5, Qt::AlignCenter, true);
        h.bold = true;
        header.objects << h;
        ReportObject d = text(x, 0, w, 6, c.text.isEmpty() ? u"[从表."_s + c.field + u']' : c.text, 9, align, true);
        d.format = c.format;
        detail.objects << d;
        ReportObject s = text(x, 0, w, 7, QString(), 9, align, true);
        if (c.sum) {
            // Sum() takes the field's name as a string, so it is quoted inside the expression.
            s.text = u"[Sum(\"%1\")]"_s.arg(c.field);
            s.format = c.format;
            s.bold = true;
        } else if (!labelled) {
            // The word for the total goes into the first column that isn't summed; when every
            // column is summed it is left out.
            s.text = u"合计"_s;
            s.bold = true;
            labelled = true;
        }
        summary.objects << s;
        x += w;
    }

    Band footer{BandKind::PageFooter, 6, {}, {}, false};
    footer.objects << text(0, 0, width / 2, 6, u"共[RecordCount]条记录"_s, 8.5)
                   << text(width / 2, 0, width / 2, 6, u"第[Page]页　共[TotalPages]页"_s, 8.5,
                           Qt::AlignRight | Qt::AlignVCenter);
    t.bands = {head, header, detail, summary, footer};
    return t;
}

// Page and detail band are both 30 mm high and there are no margins, so after one row the cursor
// stands at 30 and the next row, which would end at 60, starts a new page.
Template LabelTemplate()
{
    Template t;
    t.page = {50, 30, 0, 0, 0, 0, 1, 0};
    Band detail{BandKind::Detail, 30, {}, {}, false};
    // A long name wraps onto a second line instead of losing both its ends.
    ReportObject name = text(1, 0.5, 48, 7.5, u"[从表.SPNAME]"_s, 8.5, Qt::AlignCenter);
    name.bold = true;
    name.wrap = true;
    ReportObject price = text(1, 8, 48, 4, u"[从表.SPKG]　￥[从表.SPOUTPRICE]"_s, 8, Qt::AlignCenter);
    price.format = u"PriceSet"_s;
    ReportObject code;
    code.type = ObjectType::Barcode;
    code.rect = QRectF(3, 12.5, 44, 16.5);
    code.text = u"[从表.SPSN]"_s;
    code.symbology = u"auto"_s;   // EAN-13 for a valid 13-digit code, Code 128 otherwise
    detail.objects << name << price << code;
    t.bands = {detail};
    return t;
}

QList<DefaultTemplate> DefaultTemplates()
{
    return {{u"入库单（标准格式）"_s, 12, BillTemplate(u"入 库 单"_s, u"供应商"_s)},
            {u"出库单（标准格式）"_s, 0, BillTemplate(u"出 库 单"_s, u"客户"_s)},
            {u"商品条码标签（50×30）"_s, 10, LabelTemplate()}};
}

} // namespace Report
