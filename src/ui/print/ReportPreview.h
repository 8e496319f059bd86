#pragma once

#include "print/ReportEngine.h"
#include "ui/widgets/UnitBaseForm.h"

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;

// One laid-out page on screen at a zoom (1.0: its real size), white with a thin border. The
// document must outlive the view.
class ReportPageView : public QWidget
{
public:
    using QWidget::QWidget;
    void setPage(const Report::Document *doc, int page, double zoom);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    const Report::Document *m_doc = nullptr;
    int m_page = 0;
    double m_zoom = 1;
};

// The laid-out pages on screen: page by page, zoom, print, PDF and PNG.
class TfrmReportPreview : public TfrmBase
{
    Q_OBJECT
public:
    explicit TfrmReportPreview(const Report::Document &doc, QWidget *parent = nullptr);

    void showPage(int index);
    int currentPage() const { return m_page; }
    void setZoom(double zoom);   // 1.0 = the page at its real size on this screen
    // "打印": the print dialog, then the pages; true when a job completed. onPrinted runs then.
    bool printPages();
    bool exportPdf(const QString &file);
    bool exportPng(const QString &file);   // one file per page: name, name_2, …
    std::function<void()> onPrinted;

    QPushButton *btnFirst, *btnPrior, *btnNext, *btnLast, *btnPrint, *btnPdf, *btnPng, *btnClose;
    QComboBox *cbbZoom;
    QLabel *lbPage;

private:
    const Report::Document m_doc;
    ReportPageView *m_view;
    QScrollArea *m_scroll;
    int m_page = 0;
};

// Prints the pages on a printer; the hook lets tests stand in for the printer. Returns whether
// the job completed. printerName empty or not installed: the print dialog decides.
using PrintFunction = std::function<bool(const Report::Document &, const QString &printerName, QWidget *parent)>;
bool PrintDocument(const Report::Document &doc, const QString &printerName, QWidget *parent);
// The pages on a printer set up already, on the template's paper (a print dialog may have
// chosen another); throws when the printer cannot start.
bool PrintOn(class QPrinter &printer, const Report::Document &doc);
extern PrintFunction g_printDocument;
