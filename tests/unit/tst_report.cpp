// The print engine: templates, layout into pages of primitives, expressions, PDF and barcodes.
#include "MemoryCap.h"
#include "print/DefaultTemplates.h"
#include "print/ReportEngine.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QFontMetricsF>
#include <QtTest>
#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using namespace Report;

namespace {

// The last list marks the numeric columns by position, here YSMONEY and BILLQTY; a display format
// applies to those and leaves the others as text. SHMAN and BILLNOTE are null on purpose, since an
// empty field must print without an error.
TableSource billHeader()
{
    return TableSource({u"BILLCODE"_s, u"DDATE"_s, u"CUSNAME"_s, u"YSMONEY"_s, u"BILLQTY"_s, u"CKNAME"_s,
                        u"BILLMAN"_s, u"SHTYPE"_s, u"OPERMAN"_s, u"SHMAN"_s, u"BILLNOTE"_s},
                       {{u"RK.2026-00001"_s, QDate(2026, 12, 14), u"东方五金"_s, u"1234.5"_s, u"30"_s, u"总仓"_s,
                         u"李四"_s, u"采购入库"_s, u"admin"_s, QVariant(), QVariant()}},
                       {false, false, false, true, true, false, false, false, false, false, false});
}

// Codes and names are numbered from 1, so a test can tell which row landed where. With n = 0 the
// columns are still declared and only the rows are missing.
TableSource billLines(int n)
{
    QList<QVariantList> rows;
    for (int i = 0; i < n; ++i)
        rows.append({u"S%1"_s.arg(i + 1), u"螺丝%1"_s.arg(i + 1), u"1"_s, u"12.345"_s, u"12.35"_s, QVariant(),
                     u"个"_s, QVariant()});
    return TableSource({u"SPCODE"_s, u"SPNAME"_s, u"SPQTY"_s, u"JKPRICE"_s, u"SPMONEY"_s, u"SPKG"_s, u"SPDW"_s,
                        u"SPNOTE"_s},
                       rows, {false, false, true, true, true, false, false, false});
}

// The result holds pointers to both tables, so the caller must keep them as named variables until
// Layout has returned. SumRow asks for ten ruled lines to a page. The two functions only put a
// prefix before their argument, which lets a test see exactly what value the template passed in.
Inputs billInputs(const TableSource &head, const TableSource &lines)
{
    Inputs in;
    in.master = &head;
    in.detail = &lines;
    in.variables = {{u"SumRow"_s, 10}, {u"RecordCount"_s, lines.rowCount()}, {u"CompanyName"_s, u"万达五金"_s},
                    {u"CompanyAddress"_s, u"人民路1号"_s}, {u"CompanyPhone"_s, u"123"_s}};
    in.functions.insert(u"SmallToBig"_s, [](const QVariant &v) { return QVariant(u"大写"_s + v.toString()); });
    in.functions.insert(u"AmountInCapitals"_s, [](const QVariant &v) { return QVariant(u"大写"_s + v.toString()); });
    return in;
}

// The texts of a page whose rectangle starts at this height (mm), left to right.
QStringList rowTexts(const Page &p, double y)
{
    // These point into the page's own list, so nothing is copied before the sort; the page has to
    // stay alive and unchanged meanwhile.
    QList<const TextItem *> items;
    // Positions are sums of doubles and are compared with a tolerance. Cells with empty text are
    // kept as well, which is how the tests count ruled but blank lines.
    for (const TextItem &t : p.texts)
        if (std::abs(t.rect.y() - y) < 0.01)
            items << &t;
    std::sort(items.begin(), items.end(), [](auto a, auto b) { return a->rect.x() < b->rect.x(); });
    QStringList out;
    for (auto *t : items)
        out << t->text;
    return out;
}

// Matches the whole text, not a part of it, and gives the first hit or null. The pointer belongs
// to the page and is valid only as long as the page is.
const TextItem *find(const Page &p, const QString &text)
{
    for (const TextItem &t : p.texts)
        if (t.text == text)
            return &t;
    return nullptr;
}

} // namespace

// The tests share nothing but m_dir, the temporary folder for the PDF and PNG files they write,
// which is removed together with this object. Each one builds its own tables and inputs, so they
// can run singly or in another order.
class TestReport : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
    // The stock bill: positions of the bill's parts, and its lines padded to SumRow.
    void billPrimitives()
    {
        const TableSource head = billHeader();
        const TableSource lines = billLines(3);
        const Document doc = Layout(BillTemplate(u"入 库 单"_s, u"供应商"_s), billInputs(head, lines));
        QVERIFY2(doc.errors.isEmpty(), qPrintable(doc.errors.join(u'\n')));
        QCOMPARE(doc.pages.size(), 1);
        QCOMPARE(doc.width, 241.0);
        const Page &p = doc.pages.first();
        const TextItem *company = find(p, u"万达五金"_s);
        QVERIFY(company);
        // The 8 mm margins leave 241 - 2 × 8 = 225 for the width, and the top is the margin of 8
        // plus the page header of 5.
        QCOMPARE(company->rect, QRectF(8, 13, 225, 8));
        QVERIFY(find(p, u"单号：RK.2026-00001"_s));
        QVERIFY(find(p, u"日期：2026-12-14"_s));
        QVERIFY(find(p, u"供应商：东方五金"_s));
        // Page header 5, title 16 + master 13 below the top margin: the column titles at 42,
        // lines from 49.
        QCOMPARE(rowTexts(p, 42).first(), u"序号"_s);
        // The two equal amounts come from different fields: the price 12.345 is rounded to 12.35
        // for printing, while the line's amount is stored as 12.35. Null fields still produce a
        // cell, with empty text.
        QCOMPARE(rowTexts(p, 49), (QStringList{u"1"_s, u"S1"_s, u"螺丝1"_s, u""_s, u"个"_s, u"1"_s, u"12.35"_s, u"12.35"_s, u""_s}));
        QCOMPARE(find(p, u"螺丝1"_s)->rect, QRectF(46, 49, 50, 6));
        QCOMPARE(rowTexts(p, 61).at(1), u"S3"_s);
        // Padded: ten ruled lines of 9 cells, the last seven empty.
        for (int i = 3; i < 10; ++i)
            QCOMPARE(rowTexts(p, 49 + 6 * i), QStringList(9, QString()));
        // Ten lines of 6 mm end at 49 + 60 = 109, where the total begins. The function received
        // the stored 1234.5, not the formatted 1234.50 that the next check looks for.
        QVERIFY(rowTexts(p, 49 + 6 * 10).first().startsWith(u"金额合计（大写）：大写1234.5"_s));
        QVERIFY(find(p, u"金额：￥1234.50"_s));
        QVERIFY(find(p, u"数量：30"_s));
        const TextItem *footer = find(p, u"第1页　共1页"_s);
        QVERIFY(footer);
        // Measured up from the paper's bottom edge: height 140, less the margin of 8 and the
        // footer's own 6, gives 126. The footer does not follow the last line.
        QCOMPARE(footer->rect.y(), 140.0 - 8 - 6);
    }

    // 30 lines with 10 to a page: three pages, column titles on each, the title and master
    // only on the first; 25 lines: the third page padded to 10.
    void pageBreaks_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("pages");
        QTest::newRow("30 lines") << 30 << 3;
        QTest::newRow("25 lines") << 25 << 3;
        QTest::newRow("10 lines") << 10 << 1;
        QTest::newRow("11 lines") << 11 << 2;
        // A bill without lines still prints one page, with ten blank ruled lines.
        QTest::newRow("no lines") << 0 << 1;
    }
    void pageBreaks()
    {
        QFETCH(int, lines);
        QFETCH(int, pages);
        const TableSource head = billHeader();
        const TableSource rows = billLines(lines);
        const Document doc = Layout(BillTemplate(u"入 库 单"_s, u"供应商"_s), billInputs(head, rows));
        QCOMPARE(doc.pages.size(), pages);
        // Runs on across the pages, so the line numbers must continue over a break. A row lost or
        // printed twice shows up either in the comparison inside the loop or in the final count.
        int printed = 0;
        for (int i = 0; i < pages; ++i) {
            const Page &p = doc.pages[i];
            QCOMPARE(bool(find(p, u"万达五金"_s)), i == 0);
            // Later pages have no title or master: the margin of 8 and the page header of 5 put
            // the column titles at 13, and their 7 mm put the first line at 20.
            const double first = i == 0 ? 49 : 13 + 7;   // below the column titles
            QCOMPARE(rowTexts(p, first - 7).first(), u"序号"_s);
            for (int r = 0; r < 10; ++r) {
                const QStringList cells = rowTexts(p, first + 6 * r);
                QCOMPARE(cells.size(), 9);   // always ten ruled lines
                if (!cells.first().isEmpty())
                    QCOMPARE(cells.first(), QString::number(++printed));
            }
            QVERIFY(find(p, u"第%1页　共%2页"_s.arg(i + 1).arg(pages)));
            // Every page names its bill.
            QVERIFY(find(p, u"单号：RK.2026-00001　日期：2026-12-14　供应商：东方五金"_s));
        }
        QCOMPARE(printed, lines);
        // The total follows the ten ruled lines of the last page, at 49 + 60 = 109 when there is
        // one page and at 20 + 60 = 80 otherwise.
        QVERIFY(rowTexts(doc.pages.last(), (pages == 1 ? 49 : 20) + 60).first().startsWith(u"金额合计"_s));
    }

    // The discount shows when there is one: lines of 150.00 less 20.00 make the 130.00 due.
    void discountOnTheBill_data()
    {
        QTest::addColumn<QString>("discount");
        QTest::addColumn<bool>("shown");
        QTest::newRow("a discount") << u"20"_s << true;
        QTest::newRow("none") << u"0"_s << false;
        QTest::newRow("empty") << QString() << false;
    }
    void discountOnTheBill()
    {
        QFETCH(QString, discount);
        QFETCH(bool, shown);
        // Only the columns the amounts need are declared. An empty discount is passed as null
        // rather than as "0", since both must hide it.
        const TableSource head({u"BILLCODE"_s, u"YSMONEY"_s, u"YHMONEY"_s, u"BILLMONEY"_s},
                               {{u"CK.1"_s, u"130"_s, discount.isEmpty() ? QVariant() : QVariant(discount), u"150"_s}},
                               {false, true, true, true});
        const TableSource lines = billLines(2);
        const Document doc = Layout(BillTemplate(u"出 库 单"_s, u"客户"_s), billInputs(head, lines));
        // (The header here holds only the amounts: the other fields' texts fail to print.)
        QVERIFY2(!doc.errors.join(u'\n').contains(u"YHMONEY"_s), qPrintable(doc.errors.join(u'\n')));
        const Page &p = doc.pages.first();
        // The label and its amount are separate texts, so both have to appear and vanish together.
        QCOMPARE(bool(find(p, u"优惠：￥"_s)), shown);
        QCOMPARE(bool(find(p, u"20.00"_s)), shown);
        // Holds for every row, even where the discount is 0 and BILLMONEY is 150: the amount due
        // is read from YSMONEY, not worked out from the other two.
        QVERIFY(find(p, u"金额：￥130.00"_s));
    }

    // A row never runs past the bottom: when the first row does not fit below a tall title, it
    // and its column titles start the next page. TotalPages is known everywhere.
    void firstRowAndPageCount()
    {
        Template t;
        t.page = {100, 100, 10, 10, 10, 10, 1, 0};
        // Makes a band with one text as tall as the band and 80 wide, the paper's 100 less two
        // margins of 10. The bottom of a text is therefore the bottom of its band, which the
        // overflow check below relies on.
        auto band = [](BandKind kind, double h, const QString &text) {
            Band b{kind, h, {}, {}, false};
            ReportObject o;
            o.rect = QRectF(0, 0, 80, h);
            o.text = text;
            b.objects << o;
            return b;
        };
        t.bands = {band(BandKind::Title, 65, u"标题"_s), band(BandKind::Header, 8, u"表头"_s),
                   band(BandKind::Detail, 8, u"[从表.N]"_s), band(BandKind::Summary, 8, u"p[Page]/[TotalPages]"_s)};
        QList<QVariantList> rows;
        for (int i = 1; i <= 12; ++i)
            rows.append({u"行%1"_s.arg(i)});
        TableSource detail({u"N"_s}, rows);
        Inputs in;
        in.detail = &detail;
        const Document doc = Layout(t, in);
        for (const Page &p : doc.pages)
            for (const TextItem &x : p.texts)
                QVERIFY2(x.rect.bottom() <= 90 + 1e-6, qPrintable(x.text));
        // The title ends at 10 + 65 = 75 and the column titles would end at 83, which fits, but
        // the first row would end at 91, past the limit of 90. Both therefore move to the second
        // page, to 10 and 18.
        QVERIFY(!find(doc.pages[0], u"表头"_s));   // not left alone at the bottom
        QCOMPARE(find(doc.pages[1], u"表头"_s)->rect.y(), 10.0);
        QCOMPARE(find(doc.pages[1], u"行1"_s)->rect.y(), 18.0);
        QCOMPARE(doc.pages.size(), 3);   // 9 rows fit below the header; 3 more and the summary
        QVERIFY(find(doc.pages[2], u"p3/3"_s));
    }

    // Fields and variables with Chinese names, the functions whatever their spelling, sums
    // exact to the last digit, formats.
    void expressions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        QTest::newRow("chinese field") << u"[主表.商品名称]"_s << QString() << u"不锈钢螺丝"_s;
        // One text may hold several expressions with plain characters between them, and [主表.code]
        // finds the column declared as CODE.
        QTest::newRow("field, any case") << u"[主表.数量]件，[主表.code]"_s << QString() << u"3件，A01"_s;
        QTest::newRow("quoted field") << u"[主表.\"CODE\"]"_s << QString() << u"A01"_s;
        QTest::newRow("chinese variable") << u"[公司名称]"_s << QString() << u"万达"_s;
        QTest::newRow("function") << u"[SmallToBig(主表.金额)]"_s << QString() << u"壹佰贰拾叁元肆角伍分"_s;
        QTest::newRow("function, other case") << u"[smalltobig(主表.金额)]"_s << QString() << u"壹佰贰拾叁元肆角伍分"_s;
        QTest::newRow("qty function") << u"[SMALLTOBIGFORQTY(3)]"_s << QString() << u"叁"_s;
        QTest::newRow("depot") << u"[GetDepotName(2)]"_s << QString() << u"销售部"_s;
        // Without a table name the sum is taken over the detail rows, although the master has a
        // column of the same name holding 123.45. Adding 0.1 and 0.2 as doubles would print
        // 0.30000000000000004.
        QTest::newRow("sum exact") << u"[Sum(\"金额\")]"_s << QString() << u"0.3"_s;
        QTest::newRow("sum formatted") << u"[Sum('从表.金额')]"_s << u"0.00"_s << u"0.30"_s;
        QTest::newRow("script") << u"[主表.数量 * 2 + 1]"_s << QString() << u"7"_s;
        QTest::newRow("format") << u"[主表.金额]"_s << u"#,##0.00"_s << u"123.45"_s;
        QTest::newRow("format rounds") << u"[主表.价格]"_s << u"0.00"_s << u"12.35"_s;
        QTest::newRow("format drops zeros") << u"[主表.数量]"_s << u"0.##"_s << u"3"_s;
        // The value looks like a number, but its column is not marked numeric, so the format is
        // ignored and 12 does not become 12.00.
        QTest::newRow("text is not formatted") << u"[主表.规格]"_s << u"0.00"_s << u"12"_s;
        // The value contains quotes and script text. It has to reach the expression as data:
        // pasted into the source it would end the string early and run the throw.
        QTest::newRow("company quote stays text") << u"[CompanyName]"_s << QString() << u"O'Neil \"A\"'); throw 1; //"_s;
        QTest::newRow("company quote in script") << u"[CompanyName + '!']"_s << QString()
                                                 << u"O'Neil \"A\"'); throw 1; //!"_s;
        // A closing bracket inside quotes does not end the expression.
        QTest::newRow("brackets in quotes") << u"[\"[x]\"]"_s << QString() << u"[x]"_s;
        // Without its closing bracket the text is printed as it stands, and this does not count as
        // an error.
        QTest::newRow("no closing bracket") << u"价格[主表.价格"_s << QString() << u"价格[主表.价格"_s;
        // A failing expression prints as nothing, the text around it stays, and the reason goes
        // into the error list.
        QTest::newRow("bad expression") << u"a[主表.数量 +]b"_s << QString() << u"ab"_s;
        QTest::newRow("bad: endless loop stopped") << u"a[(function(){ for (;;) {} })()]b"_s << QString() << u"ab"_s;
        // The text closes a function wrapped around it, so its loop would start while the
        // expression is being prepared, before any call. The time limit has to cover that step
        // too.
        QTest::newRow("bad: endless loop while compiled")
            << u"a[1); }); for (;;) {}; (function(){ return (1]b"_s << QString() << u"ab"_s;
    }
    void expressions()
    {
        QFETCH(QString, text);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        TableSource master({u"商品名称"_s, u"数量"_s, u"CODE"_s, u"金额"_s, u"价格"_s, u"规格"_s},
                           {{u"不锈钢螺丝"_s, u"3"_s, u"A01"_s, u"123.45"_s, u"12.345"_s, u"12"_s}},
                           {false, true, false, true, true, false});
        TableSource detail({u"金额"_s}, {{u"0.1"_s}, {u"0.2"_s}}, {true});
        Inputs in;
        in.master = &master;
        in.detail = &detail;
        in.variables = {{u"公司名称"_s, u"万达"_s}, {u"CompanyName"_s, u"O'Neil \"A\"'); throw 1; //"_s}};
        in.functions = {{u"SmallToBig"_s, [](const QVariant &v) {
                             return QVariant(v.toDouble() == 123.45 ? u"壹佰贰拾叁元肆角伍分"_s : u"?"_s);
                         }},
                        {u"SmallToBigforQty"_s, [](const QVariant &v) { return QVariant(v.toInt() == 3 ? u"叁"_s : u"?"_s); }},
                        {u"GetDepotName"_s, [](const QVariant &v) { return QVariant(v.toInt() == 2 ? u"销售部"_s : u""_s); }}};
        Template t;
        Band b{BandKind::Title, 10, {}, {}, false};
        ReportObject o;
        o.rect = QRectF(0, 0, 100, 10);
        o.text = text;
        o.format = format;
        b.objects << o;
        t.bands << b;
        const Document doc = Layout(t, in);
        // Guards first(), which must not be called on an empty list; a page without texts is
        // compared as an empty string.
        const QString shown = doc.pages.first().texts.isEmpty() ? QString() : doc.pages.first().texts.first().text;
        QCOMPARE(shown, expected);
        // The row's name decides this check: names starting with "bad" must leave an error, and
        // all others must leave none. Name new rows accordingly.
        QCOMPARE(doc.errors.isEmpty(), !QByteArray(QTest::currentDataTag()).startsWith("bad"));
    }

    // Templates beyond the sizes a template may have are refused at once with the reason
    // listed and no pages: they used to take minutes or pad without end.
    void oversizedTemplatesAreRefused_data()
    {
        QTest::addColumn<int>("objects");
        QTest::addColumn<double>("detailHeight");
        QTest::addColumn<QString>("rowsPerPage");
        QTest::addColumn<QString>("error");
        QTest::newRow("100,000 objects") << 100000 << 8.0 << QString() << u"模板中的对象超过5000个，不能使用。"_s;
        // This row breaks two limits, the height and the 1000 rows a page, yet exactly one error
        // is expected, so the height has to be tested first.
        QTest::newRow("detail of height 0 padding") << 1 << 0.0 << u"1000000000"_s
                                                    << u"明细数据栏的高度太小（0毫米），模板不能使用。"_s;
        QTest::newRow("a million rows a page") << 1 << 1.0 << u"1000000"_s
                                               << u"每页行数（1000000）超过1000行，模板不能使用。"_s;
        // No limit on the template itself is broken here. The 6000 rows made below are what carry
        // the layout past 5000 pages, and the pages already laid out must then be dropped.
        QTest::newRow("pages without end") << 1 << 300.0 << QString() << u"页数超过5000页，已停止。"_s;
    }
    void oversizedTemplatesAreRefused()
    {
        QFETCH(int, objects);
        QFETCH(double, detailHeight);
        QFETCH(QString, rowsPerPage);
        QFETCH(QString, error);
        Template t;
        Band detail{BandKind::Detail, detailHeight, {}, rowsPerPage, true};
        ReportObject o;
        o.rect = QRectF(0, 0, 10, 5);
        o.text = u"[从表.N]"_s;
        for (int i = 0; i < objects; ++i)
            detail.objects << o;
        t.bands << detail;
        QList<QVariantList> rows;
        for (int i = 0; i < 6000; ++i)
            rows.append(QVariantList{i});
        TableSource lines({u"N"_s}, rows);
        Inputs in;
        in.detail = &lines;
        QElapsedTimer clock;
        clock.start();
        const Document doc = Layout(t, in);
        QVERIFY(clock.elapsed() < 5000);
        QVERIFY(doc.pages.isEmpty());
        // Compares the whole list, so a refusal has to give its one reason and nothing more.
        QCOMPARE(doc.errors, QStringList{error});
    }

    // Forty endless loops: each is stopped, and all of them together stop within the
    // layout's budget rather than three seconds each.
    void scriptTimeHasOneBudget()
    {
        Template t;
        Band b{BandKind::Title, 100, {}, {}, false};
        for (int i = 0; i < 40; ++i) {
            ReportObject o;
            o.rect = QRectF(0, i * 2, 50, 2);
            // The number in the variable name makes every expression's text different, so a result
            // remembered for one text could not serve the others.
            o.text = u"[(function(){ var n%1 = 0; for (;;) { n%1++; } })()]"_s.arg(i);
            b.objects << o;
        }
        t.bands << b;
        Inputs in;
        in.scriptBudgetMs = 1500;
        QElapsedTimer clock;
        clock.start();
        const Document doc = Layout(t, in);
        // At three seconds each, forty loops would take two minutes. The 1.5 second budget leaves
        // 2.5 seconds here for starting up and for a slow machine.
        QVERIFY2(clock.elapsed() < 4000, qPrintable(QString::number(clock.elapsed())));
        // Unlike an oversized template, a spent budget still yields the page; only the expressions
        // not yet run are given up.
        QCOMPARE(doc.pages.size(), 1);
        QCOMPARE(doc.errors.last(), u"表达式的运行时间合计超过1.5秒，其余表达式已停止。"_s);
    }

    // An expression that hoards memory in a global object, row after row: the layout stops
    // its expressions once they hold more than their share, and lets the memory go. Run in a
    // child process with its address space capped: without the stop it would die.
    void scriptMemoryIsBounded()
    {
        // The cap on address space cannot be confined to one function, so the layout runs in a
        // copy of the process and the remaining tests keep their memory.
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            CapAddressSpace(1536);
            Template t;
            Band b{BandKind::Detail, 5, {}, {}, false};
            ReportObject o;
            o.rect = QRectF(0, 0, 50, 5);
            // Assigning without a declaration makes hoard a global, which survives from one row to
            // the next. Each row adds an array of two million elements, four billion over the 2000
            // rows, and the && makes the expression yield the row's number rather than the array's
            // length.
            o.text = u"[(hoard = typeof hoard === 'undefined' ? [] : hoard).push(new Array(2000000).fill(从表.N)) && 从表.N]"_s;
            b.objects << o;
            t.bands << b;
            QList<QVariantList> rows;
            for (int i = 0; i < 2000; ++i)
                rows.append(QVariantList{i});
            TableSource lines({u"N"_s}, rows);
            Inputs in;
            in.detail = &lines;
            in.scriptMemoryMb = 128;
            const Document doc = Layout(t, in);
            // _exit ends the child at once: it must not go back into the test run, nor flush
            // output buffers copied from the parent. The exit code is its only report, 0 when the
            // memory message was the one error.
            _exit(doc.errors == QStringList{u"表达式占用的内存超过128 MB，其余表达式已停止。"_s} ? 0 : 1);
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        // False when a signal ended the child, for instance an abort after a failed allocation. An
        // ordinary exit with a wrong result is caught by the next check instead.
        QVERIFY2(WIFEXITED(status), "the child died: the memory was not bounded");
        QCOMPARE(WEXITSTATUS(status), 0);
    }

    void xmlRoundTrip()
    {
        for (const DefaultTemplate &d : DefaultTemplates()) {
            Template back;
            QString error;
            QVERIFY2(Template::fromXml(d.tmpl.toXml(), &back, &error), qPrintable(error));
            // The comparison is between two XML texts, so it proves only what toXml writes. A new
            // template field that toXml leaves out would go unnoticed here.
            QCOMPARE(back.toXml(), d.tmpl.toXml());
        }
        Template t;
        QString error;
        QVERIFY(!Template::fromXml("<?xml version=\"1.0\"?><TfrxReport/>", &t, &error));
        QCOMPARE(error, u"不是本软件的报表格式文件。"_s);
        QVERIFY(!Template::fromXml("not xml at all", &t, &error));
        // The root element is accepted this time, so the refusal comes from the unknown band, and
        // the message has to name it.
        QVERIFY(!Template::fromXml("<report><band kind=\"nonsense\"/></report>", &t, &error));
        QCOMPARE(error, u"报表格式中有未知的区域“nonsense”。"_s);
    }

    void pdfOfEveryDefaultTemplate()
    {
        const TableSource head = billHeader();
        const TableSource lines = billLines(12);
        TableSource labels({u"SpName"_s, u"Spkg"_s, u"SpOutPrice"_s, u"SpSn"_s},
                           {{u"螺丝"_s, u"M3"_s, u"1.5"_s, u"6901234567892"_s}, {u"螺母"_s, u"M4"_s, u"2"_s, u"ABC-123"_s}},
                           {false, false, true, false});
        for (const DefaultTemplate &d : DefaultTemplates()) {
            // The template of kind 10 reads the label columns and gets that table as both master
            // and detail. Both choices give two pages, as checked below: two labels at one a page,
            // or twelve lines at ten a page.
            const Inputs in = d.kind == 10 ? billInputs(labels, labels) : billInputs(head, lines);
            const Document doc = Layout(d.tmpl, in);
            QVERIFY2(doc.errors.isEmpty(), qPrintable(d.name + doc.errors.join(u'\n')));
            const QString file = m_dir.filePath(u"%1.pdf"_s.arg(d.kind));
            QString error;
            QVERIFY2(WritePdf(doc, file, &error), qPrintable(error));
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY(f.read(5) == "%PDF-");
            QVERIFY(f.size() > 2000);
            QCOMPARE(doc.pages.size(), 2);
            if (qEnvironmentVariableIsSet("VN_SHOTS")) {   // a picture of the first page to look at
                const QImage img = RenderImage(doc, 0, d.kind == 10 ? 400 : 110);
                img.save(qEnvironmentVariable("VN_SHOTS") + u"/report-%1.png"_s.arg(d.kind));
            }
        }
        QString error;
        QVERIFY(!WritePdf(Document(), m_dir.filePath(u"no/such/folder/x.pdf"_s), &error));
    }

    // A printed label's barcode reads back as the product's barcode.
    void labelBarcodeDecodes()
    {
        const QString zbar = QStandardPaths::findExecutable(u"zbarimg"_s);
        // A missing tool fails the test instead of skipping it, so the machine that runs the tests
        // must have zbar-tools installed.
        QVERIFY2(!zbar.isEmpty(), "zbarimg (zbar-tools) is needed");
        TableSource labels({u"SpName"_s, u"Spkg"_s, u"SpOutPrice"_s, u"SpSn"_s},
                           {{u"不锈钢螺丝"_s, u"M3×10"_s, u"1.5"_s, u"6901234567892"_s}}, {false, false, true, false});
        Inputs in;
        in.master = &labels;
        in.detail = &labels;
        const Document doc = Layout(LabelTemplate(), in);
        QCOMPARE(doc.pages.size(), 1);
        QCOMPARE(doc.pages.first().barcodes.size(), 1);
        QVERIFY(find(doc.pages.first(), u"M3×10　￥1.50"_s));
        const QImage img = RenderImage(doc, 0, 600);
        const QString png = m_dir.filePath(u"label.png"_s);
        QVERIFY(img.save(png));
        QProcess z;
        z.start(zbar, {u"--quiet"_s, png});
        QVERIFY(z.waitForFinished(30000));
        // A valid EAN-13 prints as EAN-13.
        QCOMPARE(QString::fromUtf8(z.readAllStandardOutput()).trimmed(), u"EAN-13:6901234567892"_s);
    }

    // The text of a PDF extracts as printed: Chinese, digits after Latin letters, amounts.
    void pdfTextExtracts()
    {
        const QString pdftotext = QStandardPaths::findExecutable(u"pdftotext"_s);
        QVERIFY2(!pdftotext.isEmpty(), "pdftotext (poppler-utils) is needed");
        const TableSource head = billHeader();
        const TableSource lines = billLines(2);
        const Document doc = Layout(BillTemplate(u"入 库 单"_s, u"供应商"_s), billInputs(head, lines));
        const QString pdf = m_dir.filePath(u"bill.pdf"_s);
        QString error;
        QVERIFY2(WritePdf(doc, pdf, &error), qPrintable(error));
        QProcess p;
        // The final "-" sends the text to standard output, where it is read once the process has
        // finished.
        p.start(pdftotext, {u"-layout"_s, pdf, u"-"_s});
        QVERIFY(p.waitForFinished(30000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        for (const QString &expected : {u"单号：RK.2026-00001"_s, u"供应商：东方五金"_s, u"金额"_s, u"螺丝1"_s, u"S1"_s,
                                        u"万达五金"_s})
            QVERIFY2(text.contains(expected), qPrintable(expected + u" not in:\n"_s + text));
    }

    // A text that does not fit its box wraps and gets smaller until it fits, never cut; one that
    // fits stays as it is.
    void longTextsFit()
    {
        const QFont font(u"Noto Sans CJK SC"_s);
        const int flags = Qt::AlignLeft | Qt::AlignVCenter;
        TextFit fit = FitText(u"螺丝"_s, QRectF(0, 0, 50, 6), 9.5, flags, font);
        QCOMPARE(fit.points, 9.5);
        // Flags that come back unchanged mean that no wrapping was switched on for a text that
        // already fits on one line.
        QCOMPARE(fit.flags, flags);
        // A bill cell: 50 × 6 mm.
        const QString name = u"不锈钢内六角圆柱头螺钉M3×10（A2-70）"_s;
        fit = FitText(name, QRectF(0, 0, 50, 6), 9.5, flags, font);
        QVERIFY(fit.points < 9.5);
        // 4.75 is half of the 9.5 points asked for, the smallest size accepted here.
        QVERIFY(fit.points >= 4.75);
        QVERIFY(fit.flags & Qt::TextWrapAnywhere);
        // A label's name: 48 × 7.5 mm at 8.5 pt, already wrapping.
        fit = FitText(u"超长商品名称：不锈钢内六角圆柱头螺钉M3×10（A2-70）五十只装"_s, QRectF(0, 0, 48, 7.5), 8.5,
                      Qt::AlignCenter | Qt::TextWordWrap, font);
        QVERIFY(fit.points < 8.5);
        QFont f(font);
        // Measures the result independently at 10 pixels to the millimetre, so the 48 × 7.5 mm box
        // becomes 480 × 75. A point is 25.4 / 72 mm; 8.5 points, for example, come to about 30
        // pixels.
        f.setPixelSize(int(std::lround(fit.points * 25.4 / 72.0 * 10)));
        const QRectF need = QFontMetricsF(f).boundingRect(QRectF(0, 0, 480, 75), fit.flags,
                                                          u"超长商品名称：不锈钢内六角圆柱头螺钉M3×10（A2-70）五十只装"_s);
        QVERIFY(need.height() <= 75.5);   // inside the label, from its top
    }

    void symbologyOfALabel_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("symbology");
        QTest::newRow("valid EAN-13") << u"6901234567892"_s << u"ean13"_s;
        // The first twelve digits give 26 + 3 × 34 = 128, so the check digit has to be 2. With a 3
        // at the end the number is no EAN-13 and falls back to Code 128, which can carry any of
        // these texts.
        QTest::newRow("wrong check digit") << u"6901234567893"_s << u"code128"_s;
        QTest::newRow("twelve digits") << u"690123456789"_s << u"code128"_s;
        QTest::newRow("letters") << u"S00012"_s << u"code128"_s;
    }
    void symbologyOfALabel()
    {
        QFETCH(QString, data);
        QFETCH(QString, symbology);
        QCOMPARE(ResolveSymbology(u"auto"_s, data), symbology);
        // Only "auto" looks at the data; a symbology that is named is returned as it is, even for
        // a valid EAN-13.
        QCOMPARE(ResolveSymbology(u"qr"_s, data), u"qr"_s);
    }
};

// Fonts, font metrics and images need a GUI application object, which this macro creates before
// the tests run.
QTEST_MAIN(TestReport)
#include "tst_report.moc"
