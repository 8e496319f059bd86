/*
 * Shows a laid-out report page by page and sends it to a printer, a PDF or PNG files. The window
 * keeps its own copy of the document, and paging and zooming both end in the page view's setPage,
 * which resizes the view and repaints it. Screen and printer share one drawing routine that works
 * in millimetres, so each sets a painter scale from its own dpi first. Printing from the window
 * goes through a replaceable function, whose default picks a printer or asks for one before
 * drawing the pages.
 */
#include "ui/print/ReportPreview.h"

#include "core/base/Prompter.h"
#include "ui/widgets/Named.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// printPages calls through this variable and not PrintDocument directly, so assigning another
// function redirects the window's printing.
PrintFunction g_printDocument = PrintDocument;

namespace {
// The template's paper, whatever the printer or the print dialog had chosen before.
void usePaperOf(QPrinter &printer, const Report::Document &doc)
{
    // The size is given with its short side first and the orientation turns it: a 297 x 210
    // document becomes 210 x 297 plus Landscape, which is 297 wide again. A square page counts as
    // portrait.
    const bool landscape = doc.width > doc.height;
    const QSizeF portrait(std::min(doc.width, doc.height), std::max(doc.width, doc.height));
    // Full page puts the painter's origin at the corner of the paper, not of the printable area,
    // so the document's millimetres count from the paper edge.
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                                      landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0),
                                      QPageLayout::Millimeter));
}
} // namespace

bool PrintOn(QPrinter &printer, const Report::Document &doc)
{
    usePaperOf(printer, doc);
    QPainter p;
    if (!p.begin(&printer))
        throw std::runtime_error(QStringLiteral("打印机“%1”不可用。").arg(printer.printerName()).toStdString());
    // Device units per millimetre, taken per axis because a printer's two resolutions may differ;
    // 600 dpi gives about 23.6.
    const double kx = printer.logicalDpiX() / 25.4, ky = printer.logicalDpiY() / 25.4;
    // The printer's range is 1-based, and 0 means none was set, so all pages print. For a range of
    // 2 to 9 in a five-page document, from is 1 and to is min(9, 5) - 1 = 4.
    const int from = printer.fromPage() > 0 ? printer.fromPage() - 1 : 0;
    const int to = printer.toPage() > 0 ? std::min<int>(printer.toPage(), doc.pages.size()) - 1 : doc.pages.size() - 1;
    for (int i = from; i <= to; ++i) {
        // begin() has already opened the first sheet; a newPage() before it would put out a blank
        // one.
        if (i > from)
            printer.newPage();
        // Without save and restore the scale would multiply from page to page.
        p.save();
        p.scale(kx, ky);
        Report::RenderPage(doc, i, &p);
        p.restore();
    }
    // Errors can surface as late as end(), so its result counts along with the printer's state.
    return p.end() && printer.printerState() != QPrinter::Error && printer.printerState() != QPrinter::Aborted;
}

// False covers an empty document and a cancelled dialog as well as a failed job. The exception
// from PrintOn passes through to the caller.
bool PrintDocument(const Report::Document &doc, const QString &printerName, QWidget *parent)
{
    if (doc.pages.isEmpty())
        return false;
    QPrinter printer(QPrinter::HighResolution);
    // Set before the dialog opens, so that it starts from the document's paper.
    usePaperOf(printer, doc);
    const bool installed = !printerName.isEmpty() && QPrinterInfo::availablePrinterNames().contains(printerName);
    if (installed) {
        printer.setPrinterName(printerName);
    } else {
        QPrintDialog dlg(&printer, parent);
        dlg.setWindowTitle(u"打印"_s);
        dlg.setMinMax(1, int(doc.pages.size()));
        dlg.setOption(QAbstractPrintDialog::PrintPageRange, true);
        if (dlg.exec() != QDialog::Accepted)
            return false;
    }
    return PrintOn(printer, doc);
}

void ReportPageView::setPage(const Report::Document *doc, int page, double zoom)
{
    m_doc = doc;
    m_page = page;
    m_zoom = zoom;
    // At 96 dpi and zoom 1 this is about 3.78, so a page 210 mm wide takes 793 pixels, plus 2 for
    // a one-pixel border on each side. paintEvent must use the same factor, or the page would not
    // fill the widget.
    const double pxPerMm = logicalDpiX() / 25.4 * m_zoom;
    if (m_doc)
        setFixedSize(int(m_doc->width * pxPerMm) + 2, int(m_doc->height * pxPerMm) + 2);
    update();
}

void ReportPageView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setPen(QColor(160, 160, 160));
    // A one-pixel outline reaches one pixel past the rectangle's width and height, hence the -1 to
    // keep it inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    if (!m_doc)
        return;
    const double k = logicalDpiX() / 25.4 * m_zoom;
    // Moving before scaling keeps this offset at one pixel, inside the border; after scale() it
    // would be one millimetre.
    p.translate(1, 1);
    p.scale(k, k);
    Report::RenderPage(*m_doc, m_page, &p);
}

TfrmReportPreview::TfrmReportPreview(const Report::Document &doc, QWidget *parent)
    : TfrmBase(parent), m_doc(doc)
{
    setObjectName(u"frmReportPreview"_s);
    setWindowTitle(u"打印预览"_s);
    setEnterMovesFocus(false);
    btnFirst = NamedButton(this, "btnFirst", u"首页"_s);
    btnPrior = NamedButton(this, "btnPrior", u"上一页"_s);
    btnNext = NamedButton(this, "btnNext", u"下一页"_s);
    btnLast = NamedButton(this, "btnLast", u"末页"_s);
    lbPage = Named(new QLabel(this), "lbPage");
    cbbZoom = Named(new QComboBox(this), "cbbZoom");
    for (int z : {50, 75, 100, 125, 150, 200})
        cbbZoom->addItem(u"%1%"_s.arg(z), z / 100.0);
    // 100%. Chosen before the signal is connected, since setZoom needs m_view, which does not
    // exist yet.
    cbbZoom->setCurrentIndex(2);
    btnPrint = NamedButton(this, "btnPrint", u"打印(&P)"_s);
    btnPdf = NamedButton(this, "btnPdf", u"导出PDF"_s);
    btnPng = NamedButton(this, "btnPng", u"导出图片"_s);
    btnClose = NamedButton(this, "btnClose", u"关闭"_s);
    auto *bar = new QHBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{btnFirst, btnPrior, lbPage, btnNext, btnLast})
        bar->addWidget(w);
    bar->addSpacing(16);
    bar->addWidget(new QLabel(u"缩放："_s, this));
    bar->addWidget(cbbZoom);
    bar->addStretch();
    for (QWidget *w : std::initializer_list<QWidget *>{btnPrint, btnPdf, btnPng, btnClose})
        bar->addWidget(w);
    m_scroll = new QScrollArea(this);
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_view = new ReportPageView(m_scroll);
    m_scroll->setWidget(m_view);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(bar);
    lay->addWidget(m_scroll, 1);
    resize(1000, 720);

    connect(btnFirst, &QPushButton::clicked, this, [this] { showPage(0); });
    connect(btnPrior, &QPushButton::clicked, this, [this] { showPage(m_page - 1); });
    connect(btnNext, &QPushButton::clicked, this, [this] { showPage(m_page + 1); });
    connect(btnLast, &QPushButton::clicked, this, [this] { showPage(int(m_doc.pages.size()) - 1); });
    connect(cbbZoom, &QComboBox::currentIndexChanged, this, [this](int) { setZoom(cbbZoom->currentData().toDouble()); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { printPages(); });
    connect(btnPdf, &QPushButton::clicked, this, [this] {
        // A blank name, as after a cancelled dialog, exports nothing.
        const QString f = CurrentPrompter().saveFileName(u"导出PDF"_s, QString(), u"PDF文件|*.pdf"_s);
        if (!f.trimmed().isEmpty())
            exportPdf(f.trimmed().endsWith(u".pdf"_s, Qt::CaseInsensitive) ? f.trimmed() : f.trimmed() + u".pdf"_s);
    });
    connect(btnPng, &QPushButton::clicked, this, [this] {
        const QString f = CurrentPrompter().saveFileName(u"导出图片"_s, QString(), u"PNG图片|*.png"_s);
        if (!f.trimmed().isEmpty())
            exportPng(f.trimmed().endsWith(u".png"_s, Qt::CaseInsensitive) ? f.trimmed() : f.trimmed() + u".png"_s);
    });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    // Keys: PageUp/PageDown between pages, Home/End the first and last, Ctrl+P prints,
    // Ctrl+plus and Ctrl+minus zoom.
    auto key = [this](const QKeySequence &seq, std::function<void()> fn) {
        auto *a = new QAction(this);
        a->setShortcut(seq);
        a->setShortcutContext(Qt::WindowShortcut);
        // A shortcut fires only once its action belongs to a widget.
        addAction(a);
        connect(a, &QAction::triggered, this, fn);
    };
    key(QKeySequence(Qt::Key_PageDown), [this] { showPage(m_page + 1); });
    key(QKeySequence(Qt::Key_PageUp), [this] { showPage(m_page - 1); });
    key(QKeySequence(Qt::CTRL | Qt::Key_Home), [this] { showPage(0); });
    key(QKeySequence(Qt::CTRL | Qt::Key_End), [this] { showPage(int(m_doc.pages.size()) - 1); });
    key(QKeySequence(Qt::CTRL | Qt::Key_P), [this] { printPages(); });
    // Steps through the box, whose change signal calls setZoom; at either end the index stays put
    // and nothing happens.
    key(QKeySequence(Qt::CTRL | Qt::Key_Plus), [this] { cbbZoom->setCurrentIndex(std::min(cbbZoom->currentIndex() + 1, cbbZoom->count() - 1)); });
    key(QKeySequence(Qt::CTRL | Qt::Key_Minus), [this] { cbbZoom->setCurrentIndex(std::max(cbbZoom->currentIndex() - 1, 0)); });
    btnNext->setToolTip(u"下一页（PageDown）"_s);
    btnPrior->setToolTip(u"上一页（PageUp）"_s);
    btnPrint->setToolTip(u"打印（Ctrl+P）"_s);
    showPage(0);
}

void TfrmReportPreview::showPage(int index)
{
    const int n = int(m_doc.pages.size());
    // Out-of-range requests are clamped, so the buttons and keys can pass m_page ± 1 unchecked.
    // With no pages, m_page is 0, the label reads 0 / 0 and all four buttons are disabled.
    m_page = std::clamp(index, 0, std::max(0, n - 1));
    lbPage->setText(u"第 %1 / %2 页"_s.arg(n ? m_page + 1 : 0).arg(n));
    btnFirst->setEnabled(m_page > 0);
    btnPrior->setEnabled(m_page > 0);
    btnNext->setEnabled(m_page + 1 < n);
    btnLast->setEnabled(m_page + 1 < n);
    m_view->setPage(&m_doc, m_page, cbbZoom->currentData().toDouble());
}

void TfrmReportPreview::setZoom(double zoom)
{
    const int i = cbbZoom->findData(zoom);
    // Changing the index re-enters this method through the signal; the inner call finds the index
    // already equal and stops there. A zoom that is not in the list leaves the box alone and lasts
    // until showPage next reads the box.
    if (i >= 0 && i != cbbZoom->currentIndex())
        cbbZoom->setCurrentIndex(i);
    m_view->setPage(&m_doc, m_page, zoom);
}

bool TfrmReportPreview::printPages()
{
    try {
        // The empty name makes PrintDocument show its dialog. A cancel returns quietly, while an
        // exception is reported below.
        if (!g_printDocument(m_doc, QString(), this))
            return false;
    } catch (const std::exception &e) {
        ShowError(u"错误信息："_s + QString::fromUtf8(e.what()), u"错误提示"_s);
        return false;
    }
    // Outside the try block, so an exception from the callback is not reported as a print error.
    if (onPrinted)
        onPrinted();
    return true;
}

bool TfrmReportPreview::exportPdf(const QString &file)
{
    QString error;
    if (!Report::WritePdf(m_doc, file, &error)) {
        ShowError(u"导出失败："_s + error, u"错误提示"_s);
        return false;
    }
    ShowInfo(u"已成功导出到："_s + file, u"友情提示"_s);
    return true;
}

bool TfrmReportPreview::exportPng(const QString &file)
{
    constexpr double dpi = 200;
    // Drops the four characters of ".png", so the name must end with it; the button's handler
    // appends it when absent.
    const QString stem = file.left(file.size() - 4);
    for (int i = 0; i < m_doc.pages.size(); ++i) {
        const QImage img = Report::RenderImage(m_doc, i, dpi);
        // Three pages to out.png give out.png, out_2.png and out_3.png. If one fails, those
        // already written stay on disk.
        const QString name = i == 0 ? file : stem + u"_%1.png"_s.arg(i + 1);
        if (!img.save(name, "PNG")) {
            ShowError(u"导出失败：无法写入文件%1"_s.arg(name), u"错误提示"_s);
            return false;
        }
    }
    ShowInfo(u"已成功导出到："_s + file, u"友情提示"_s);
    return true;
}
