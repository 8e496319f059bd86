#pragma once

#include "print/ReportTemplate.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QLineF>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

class QPainter;

namespace Report {

// A table of rows the engine reads; field names are matched without regard to case. Values
// are what the data layer gives: text, numbers (a fixed-point amount arrives as its text),
// dates, booleans.
class DataSource
{
public:
    virtual ~DataSource() = default;
    virtual QStringList fields() const = 0;
    virtual int rowCount() const = 0;
    virtual QVariant value(int row, int field) const = 0;
    // Numbers that are exact decimals travel as their shortest text ("12.5"); the engine
    // formats and sums them as decimals.
    virtual bool isNumber(int field) const { Q_UNUSED(field); return false; }
};

// Rows held in memory (tests, labels, reports built in code).
class TableSource : public DataSource
{
public:
    TableSource(QStringList fields, QList<QVariantList> rows, QList<bool> numbers = {})
        : m_fields(std::move(fields)), m_rows(std::move(rows)), m_numbers(std::move(numbers)) {}
    QStringList fields() const override { return m_fields; }
    int rowCount() const override { return int(m_rows.size()); }
    QVariant value(int row, int field) const override { return m_rows.at(row).value(field); }
    bool isNumber(int field) const override { return m_numbers.value(field, false); }

private:
    QStringList m_fields;
    QList<QVariantList> m_rows;
    QList<bool> m_numbers;
};

// What a run of a template is given.
struct Inputs
{
    const DataSource *master = nullptr;   // "主表": its row masterRow only
    int masterRow = 0;
    const DataSource *detail = nullptr;   // "从表": all rows
    QHash<QString, QVariant> variables;   // SumRow, RecordCount, the company's values, …
    // Functions by name (matched without regard to case), one argument each.
    QHash<QString, std::function<QVariant(const QVariant &)>> functions;
    // What one layout may take: its expressions' running time all together and the memory
    // they may hold on to; beyond either, every further expression is left empty.
    int scriptBudgetMs = 10000;
    int scriptMemoryMb = 512;
};

// The sizes a template may have; a template beyond them is refused with a listed error and
// no pages, and a layout that would go on past kMaxPages stops there.
struct Limits
{
    static constexpr int kMaxObjects = 5000;
    static constexpr int kMaxBands = 100;
    static constexpr int kMaxRowsPerPage = 1000;
    static constexpr int kMaxPages = 5000;
    static constexpr double kMinDetailHeight = 0.5;   // mm
};

// The laid-out pages: drawing primitives in millimetres, nothing left to evaluate.
struct TextItem
{
    QRectF rect;
    QString text;
    QString family;
    double size = 10;   // pt
    bool bold = false, italic = false;
    Qt::Alignment align;
    bool wrap = false;
    QColor color;
    bool frame = false;
    double frameWidth = 0.2;
};
struct LineItem
{
    QLineF line;
    double width = 0.2;
    QColor color;
};
struct RectItem
{
    QRectF rect;
    double width = 0.2;
    QColor color;
};
struct BarcodeItem
{
    QRectF rect;
    QString data;
    QString symbology;
    bool showText = true;
};
struct ImageItem
{
    QRectF rect;
    QImage image;
};
struct Page
{
    QList<TextItem> texts;
    QList<LineItem> lines;
    QList<RectItem> rects;
    QList<BarcodeItem> barcodes;
    QList<ImageItem> images;
};

struct Document
{
    double width = 210, height = 297;   // mm
    QList<Page> pages;
    QStringList errors;   // expressions that could not be evaluated, once each
};

// Lays the template out over the inputs. Expressions are JavaScript over 主表 and 从表 (the
// current rows, fields in upper case), the variables, the functions, Page, TotalPages, Line
// (the detail row's number) and Sum("FIELD") over all detail rows; a text that is one field
// or variable alone is read directly.
Document Layout(const Template &t, const Inputs &in);

// Adds a page after the last one holding the picture under its caption, as large as the page
// allows within margins of 10 mm and keeping its proportions (a report's chart).
void AppendPicturePage(Document &doc, const QImage &picture, const QString &caption);

// Paints one page; the painter's units must be millimetres (scale it by the device's
// resolution first). Pages are never changed by painting.
void RenderPage(const Document &doc, int page, QPainter *painter);

// One page as a picture at the given resolution (dots per inch), white behind.
QImage RenderImage(const Document &doc, int page, double dpi);
// The size and flags a text is drawn with in its box (mm): as given when it fits; otherwise
// wrapped anywhere and made smaller (to half its size, not below 4 pt) until it fits.
struct TextFit
{
    double points;
    int flags;
};
TextFit FitText(const QString &text, const QRectF &rectMm, double points, int flags, const QFont &font);
// The symbology a barcode object prints with: "auto" is EAN-13 for thirteen digits with a valid
// check digit and Code 128 for anything else; other names stand as they are.
QString ResolveSymbology(const QString &symbology, const QString &data);

// Writes the document as a PDF; false with the reason on failure.
bool WritePdf(const Document &doc, const QString &file, QString *error);

// The barcode's bars in the rectangle, or false with the reason when the data cannot be
// encoded in the symbology.
bool DrawBarcode(QPainter *p, const BarcodeItem &item, QString *error = nullptr);

} // namespace Report
