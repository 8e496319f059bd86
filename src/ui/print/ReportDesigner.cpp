/*
 * Edits a report template, held in memory as m_t, on a canvas of bands and objects drawn in
 * millimetres, with a property panel and a preview tab. The selection is a pair of indices, m_band
 * and m_object, where -1 means none; the canvas items and the panel find their data in m_t through
 * them. Adding, deleting and panel edits change m_t, mark it modified and rebuild the scene, while
 * mouse and arrow moves adjust the existing item in place. select() refills the panel, whose
 * signals write back through applyProperties() unless m_loading is set. The file keeps its old
 * content until save().
 */
#include "ui/print/ReportDesigner.h"

#include "core/base/Prompter.h"
#include "core/sql/Dataset.h"
#include "print/ReportEngine.h"
#include "ui/print/ReportPreview.h"
#include "ui/print/ReportRun.h"
#include "ui/widgets/Named.h"

#include <QBuffer>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFormLayout>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using namespace Report;

namespace {

constexpr double kCaption = 5;    // mm above each band for its name
constexpr double kGrip = 2;       // mm: pressing this close to the bottom right corner sizes

// Positions are kept to a hundredth of a millimetre, as the template file writes them.
double mm(double v) { return std::round(v * 100.0) / 100.0; }

// One line of the alignment box: what the user sees and the flags stored in the object.
struct AlignChoice
{
    const char16_t *caption;
    Qt::Alignment align;
};
// The order is the index in cbbAlign: applyProperties() looks the flags up by index, and
// showProperties() sets the fixed indices 0, 1 and 2 for left, centre and right. Reordering the
// table means changing both.
constexpr AlignChoice kAligns[] = {{u"左对齐", Qt::AlignLeft | Qt::AlignVCenter},
                                   {u"居中", Qt::AlignHCenter | Qt::AlignVCenter},
                                   {u"右对齐", Qt::AlignRight | Qt::AlignVCenter}};
// These strings are shown in cbbSymbology and stored in the object as they stand, so renaming one
// changes what templates hold. The first entry is also what the box shows for an unknown
// symbology.
const QStringList kSymbologies = {u"auto"_s, u"code128"_s, u"ean13"_s, u"ean8"_s, u"upca"_s, u"code39"_s, u"qr"_s};

// A length box with 0 as its lower bound. It holds one decimal, so a value set from the template
// shows rounded to a tenth of a millimetre, for example 12.35 as 12.3 or 12.4.
QDoubleSpinBox *mmBox(QWidget *parent, const char *name, double max = 1000)
{
    auto *b = Named(new QDoubleSpinBox(parent), name);
    b->setRange(0, max);
    b->setDecimals(1);
    b->setSingleStep(0.5);
    b->setSuffix(u" mm"_s);
    return b;
}

QString typeCaption(ObjectType t)
{
    switch (t) {
    case ObjectType::Text: return u"文本"_s;
    case ObjectType::Line: return u"直线"_s;
    case ObjectType::Rect: return u"矩形"_s;
    case ObjectType::Barcode: return u"条码"_s;
    case ObjectType::Image: return u"图片"_s;
    }
    // Reached for a value outside the cases above; the caption is then empty.
    return {};
}

} // namespace

// An object on the canvas: dragged to move, dragged by its corner to size.
class TfrmReportDesigner::ObjectItem : public QGraphicsRectItem
{
public:
    // The item keeps indices into the template, not pointers, so reallocation of the lists does no
    // harm. The indices hold until a band or object is inserted or removed; after that rebuild()
    // has to replace the items.
    ObjectItem(TfrmReportDesigner *d, int band, int object, const QRectF &r)
        : QGraphicsRectItem(r), m_d(d), m_band(band), m_object(object)
    {
        setFlags(ItemIsSelectable);
        setAcceptHoverEvents(true);
        setPen(Qt::NoPen);   // the item is exactly its rectangle: neighbours do not overlap

    }
    int band() const { return m_band; }
    int object() const { return m_object; }

protected:
    void paint(QPainter *p, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        // The object is looked up at each paint, so text and style come from the template as it is
        // now. An index left over from before a removal would read past the list here, which is
        // why rebuild() follows every removal before control returns to the event loop.
        const ReportObject &o = m_d->m_t.bands[m_band].objects[m_object];
        const QRectF r = rect();
        const bool selected = m_d->m_band == m_band && m_d->m_object == m_object;
        p->setBrush(Qt::NoBrush);
        if (o.type == ObjectType::Line) {
            p->setPen(QPen(selected ? Qt::blue : Qt::black, std::max(0.2, o.lineWidth)));
            p->drawLine(r.topLeft(), r.bottomRight());
        } else {
            p->setPen(QPen(selected ? QColor(Qt::blue) : QColor(150, 150, 150), 0.2,
                           o.type == ObjectType::Rect || o.frame ? Qt::SolidLine : Qt::DotLine));
            p->drawRect(r);
            QFont f(o.fontFamily);
            // Points become millimetres through 25.4 / 72, because one scene unit is one
            // millimetre.
            f.setPointSizeF(std::max(0.5, o.fontSize * 25.4 / 72.0 / 1.2));
            f.setBold(o.bold);
            p->setFont(f);
            p->setPen(Qt::black);
            const QString shown = o.type == ObjectType::Barcode ? u"▌▌▐ "_s + o.text
                                  : o.type == ObjectType::Image ? u"[图片]"_s
                                                                : o.text;
            p->save();
            p->setClipRect(r);
            // Drawn at a readable size: the view's scale makes a point a fraction of a mm.
            p->translate(r.topLeft());
            // From here one unit is 0.26 mm, and lengths are divided by 0.26 to match. A 10 point
            // font is 3.53 mm high, giving int(13.57) = 13 pixels, drawn about 3.4 mm high; a 30
            // mm wide box becomes about 115 units wide.
            p->scale(0.26, 0.26);
            QFont screen(o.fontFamily);
            screen.setPixelSize(std::max(4, int(o.fontSize * 25.4 / 72.0 / 0.26)));
            screen.setBold(o.bold);
            p->setFont(screen);
            p->drawText(QRectF(0, 0, r.width() / 0.26, r.height() / 0.26),
                        int(o.align) | (o.wrap ? Qt::TextWordWrap : 0), shown);
            p->restore();
        }
        if (selected) {
            // The blue corner marks where to drag for sizing. The area that reacts is larger than
            // the mark: kGrip is 2 mm, the square 1.2 mm.
            p->setBrush(Qt::blue);
            p->setPen(Qt::NoPen);
            p->drawRect(QRectF(r.right() - 1.2, r.bottom() - 1.2, 1.2, 1.2));
        }
    }
    void mousePressEvent(QGraphicsSceneMouseEvent *e) override
    {
        // Selecting comes first because moveSelected() and resizeSelected() work on the designer's
        // selection, not on this item.
        m_d->select(m_band, m_object);
        const QRectF r = rect();
        // Decided once per press, so a drag that began as sizing stays sizing even when the
        // pointer leaves the corner.
        m_resizing = e->pos().x() > r.right() - kGrip && e->pos().y() > r.bottom() - kGrip;
        m_last = e->scenePos();
        // Accepting the press makes this item the mouse grabber, so the following moves arrive
        // here. The base class is not called: the designer does the moving and keeps its own
        // selection.
        e->accept();
    }
    void mouseMoveEvent(QGraphicsSceneMouseEvent *e) override
    {
        // Each move passes on just the distance since the previous one. The designer adds it to
        // the stored rectangle, applies the limits and then sets this item's rectangle.
        const QPointF d = e->scenePos() - m_last;
        m_last = e->scenePos();
        if (m_resizing)
            m_d->resizeSelected(d.x(), d.y());
        else
            m_d->moveSelected(d.x(), d.y());
    }
    void hoverMoveEvent(QGraphicsSceneHoverEvent *e) override
    {
        const QRectF r = rect();
        setCursor(e->pos().x() > r.right() - kGrip && e->pos().y() > r.bottom() - kGrip ? Qt::SizeFDiagCursor
                                                                                         : Qt::SizeAllCursor);
    }

private:
    TfrmReportDesigner *m_d;
    int m_band, m_object;
    bool m_resizing = false;
    QPointF m_last;
};

namespace {
// A band's area: clicking it selects the band.
class BandItem : public QGraphicsRectItem
{
public:
    BandItem(const QRectF &r, std::function<void()> onClick) : QGraphicsRectItem(r), m_click(std::move(onClick)) {}

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *e) override
    {
        m_click();
        e->accept();
    }

private:
    // Set by rebuild() to select the band; it captures the band's index, so it is replaced with
    // the item on the next rebuild.
    std::function<void()> m_click;
};
} // namespace

TfrmReportDesigner::TfrmReportDesigner(const QString &file, QWidget *parent)
    : TfrmBase(parent), m_file(file)
{
    setObjectName(u"frmReportDesigner"_s);
    setWindowTitle(u"报表格式设计"_s);
    setEnterMovesFocus(false);
    {
        QFile in(file);
        QString error;
        if (!in.open(QIODevice::ReadOnly) || !Template::fromXml(in.readAll(), &m_t, &error))
            ShowError(u"错误信息："_s + (error.isEmpty() ? in.errorString() : error), u"错误提示"_s);
    }

    // Tools
    btnAddText = NamedButton(this, "btnAddText", u"文本"_s);
    btnAddLine = NamedButton(this, "btnAddLine", u"直线"_s);
    btnAddRect = NamedButton(this, "btnAddRect", u"矩形"_s);
    btnAddBarcode = NamedButton(this, "btnAddBarcode", u"条码"_s);
    btnAddImage = NamedButton(this, "btnAddImage", u"图片"_s);
    btnDelete = NamedButton(this, "btnDelete", u"删除"_s);
    cbbAddBand = Named(new QComboBox(this), "cbbAddBand");
    // The first entry is a prompt, not a band. The handler ignores index 0 and goes back to it
    // after each choice, so the box works like a menu button.
    cbbAddBand->addItem(u"添加区域..."_s);
    for (BandKind k : {BandKind::Title, BandKind::PageHeader, BandKind::Master, BandKind::Header, BandKind::Detail,
                       BandKind::Summary, BandKind::PageFooter})
        cbbAddBand->addItem(BandKindCaption(k), int(k));
    btnSave = NamedButton(this, "btnSave", u"保存(&S)"_s);
    btnClose = NamedButton(this, "btnClose", u"关闭"_s);
    auto *tools = new QHBoxLayout;
    tools->addWidget(new QLabel(u"添加："_s, this));
    for (QPushButton *b : {btnAddText, btnAddLine, btnAddRect, btnAddBarcode, btnAddImage})
        tools->addWidget(b);
    tools->addWidget(cbbAddBand);
    tools->addWidget(btnDelete);
    tools->addStretch();
    tools->addWidget(btnSave);
    tools->addWidget(btnClose);

    // Canvas
    m_scene = new QGraphicsScene(this);
    canvas = Named(new QGraphicsView(m_scene, this), "canvas");
    canvas->setBackgroundBrush(QColor(200, 200, 200));
    canvas->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Pixels per millimetre, so that the scene can be laid out in millimetres. At 96 dpi this is
    // 96 / 25.4, about 3.78, and an A4 width of 210 becomes about 794 pixels.
    const double k = logicalDpiX() / 25.4;
    canvas->scale(k, k);
    canvas->setFocusPolicy(Qt::StrongFocus);
    canvas->installEventFilter(this);   // the arrows move the selection, not the scroll bars

    // Created without a parent: setWidget() below hands it to the scroll area, which then owns it.
    m_previewPage = new ReportPageView;
    auto *previewScroll = new QScrollArea;
    previewScroll->setBackgroundRole(QPalette::Dark);
    previewScroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    previewScroll->setWidget(m_previewPage);
    tabs = Named(new QTabWidget(this), "tabs");
    tabs->addTab(canvas, u"设计"_s);
    tabs->addTab(previewScroll, u"预览"_s);
    connect(tabs, &QTabWidget::currentChanged, this, [this](int i) {
        if (i == 1)
            refreshPreview();
    });

    // Properties
    lbSelection = Named(new QLabel(this), "lbSelection");
    edtText = NamedEdit(this, "edtText");
    btnExpr = NamedButton(this, "btnExpr", u"表达式..."_s);
    edtFormat = NamedEdit(this, "edtFormat");
    edtFormat->setPlaceholderText(u"如 0.00、#,##0.00"_s);
    spX = mmBox(this, "spX");
    spY = mmBox(this, "spY");
    spW = mmBox(this, "spW");
    spH = mmBox(this, "spH");
    spFont = Named(new QDoubleSpinBox(this), "spFont");
    spFont->setRange(4, 72);
    spFont->setSuffix(u" 磅"_s);
    cbbAlign = Named(new QComboBox(this), "cbbAlign");
    for (const AlignChoice &a : kAligns)
        cbbAlign->addItem(QString::fromUtf16(a.caption));
    cbbSymbology = Named(new QComboBox(this), "cbbSymbology");
    cbbSymbology->addItems(kSymbologies);
    chkBold = Named(new QCheckBox(u"粗体"_s, this), "chkBold");
    chkFrame = Named(new QCheckBox(u"边框"_s, this), "chkFrame");
    chkWrap = Named(new QCheckBox(u"自动换行"_s, this), "chkWrap");
    spBandHeight = mmBox(this, "spBandHeight");
    edtRows = NamedEdit(this, "edtRows");
    edtRows->setPlaceholderText(u"如 SumRow"_s);
    chkPad = Named(new QCheckBox(u"不足时补空行"_s, this), "chkPad");
    spPageW = mmBox(this, "spPageW", 2000);
    spPageH = mmBox(this, "spPageH", 2000);
    spMargin = mmBox(this, "spMargin", 100);

    auto *textRow = new QHBoxLayout;
    textRow->addWidget(edtText, 1);
    textRow->addWidget(btnExpr);
    auto *objBox = new QGroupBox(u"对象"_s, this);
    auto *objForm = new QFormLayout(objBox);
    objForm->addRow(lbSelection);
    objForm->addRow(u"内容："_s, textRow);
    objForm->addRow(u"左："_s, spX);
    objForm->addRow(u"上："_s, spY);
    objForm->addRow(u"宽："_s, spW);
    objForm->addRow(u"高："_s, spH);
    objForm->addRow(u"字号："_s, spFont);
    objForm->addRow(u"对齐："_s, cbbAlign);
    objForm->addRow(u"数字格式："_s, edtFormat);
    objForm->addRow(u"条码类型："_s, cbbSymbology);
    auto *checks = new QHBoxLayout;
    checks->addWidget(chkBold);
    checks->addWidget(chkFrame);
    checks->addWidget(chkWrap);
    objForm->addRow(checks);
    auto *bandBox = new QGroupBox(u"区域"_s, this);
    auto *bandForm = new QFormLayout(bandBox);
    bandForm->addRow(u"高度："_s, spBandHeight);
    bandForm->addRow(u"每页行数："_s, edtRows);
    bandForm->addRow(chkPad);
    auto *pageBox = new QGroupBox(u"纸张"_s, this);
    auto *pageForm = new QFormLayout(pageBox);
    pageForm->addRow(u"宽："_s, spPageW);
    pageForm->addRow(u"高："_s, spPageH);
    pageForm->addRow(u"边距："_s, spMargin);
    auto *props = new QVBoxLayout;
    props->addWidget(objBox);
    props->addWidget(bandBox);
    props->addWidget(pageBox);
    props->addStretch();
    auto *propsWidget = new QWidget(this);
    propsWidget->setLayout(props);
    propsWidget->setFixedWidth(300);

    auto *middle = new QHBoxLayout;
    middle->addWidget(tabs, 1);
    middle->addWidget(propsWidget);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(tools);
    lay->addLayout(middle, 1);
    resize(1180, 760);

    connect(btnAddText, &QPushButton::clicked, this, [this] { addObject(ObjectType::Text); });
    connect(btnAddLine, &QPushButton::clicked, this, [this] { addObject(ObjectType::Line); });
    connect(btnAddRect, &QPushButton::clicked, this, [this] { addObject(ObjectType::Rect); });
    connect(btnAddBarcode, &QPushButton::clicked, this, [this] { addObject(ObjectType::Barcode); });
    connect(btnAddImage, &QPushButton::clicked, this, [this] { addObject(ObjectType::Image); });
    connect(btnDelete, &QPushButton::clicked, this, &TfrmReportDesigner::deleteSelection);
    connect(cbbAddBand, &QComboBox::activated, this, [this](int i) {
        if (i > 0)
            addBand(BandKind(cbbAddBand->itemData(i).toInt()));
        cbbAddBand->setCurrentIndex(0);
    });
    connect(btnSave, &QPushButton::clicked, this, &TfrmReportDesigner::save);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
    connect(btnExpr, &QPushButton::clicked, this, [this] {
        // Cancelling returns the text that was passed in, so nothing is applied and the template
        // is not marked as modified.
        const QString text = expressionHelp(this, edtText->text());
        if (text != edtText->text()) {
            // setText() does not emit editingFinished, so the new text has to be applied by hand.
            edtText->setText(text);
            applyProperties();
        }
    });
    for (QLineEdit *e : {edtText, edtFormat, edtRows})
        connect(e, &QLineEdit::editingFinished, this, &TfrmReportDesigner::applyProperties);
    // Unlike editingFinished above and activated below, valueChanged and toggled also fire when
    // code sets the value. That is why showProperties() has to raise m_loading while it fills the
    // panel.
    for (QDoubleSpinBox *b : {spX, spY, spW, spH, spFont, spBandHeight, spPageW, spPageH, spMargin})
        connect(b, &QDoubleSpinBox::valueChanged, this, &TfrmReportDesigner::applyProperties);
    for (QCheckBox *c : {chkBold, chkFrame, chkWrap, chkPad})
        connect(c, &QCheckBox::toggled, this, &TfrmReportDesigner::applyProperties);
    for (QComboBox *c : {cbbAlign, cbbSymbology})
        connect(c, &QComboBox::activated, this, &TfrmReportDesigner::applyProperties);
    // Enter in a property box applies it; it never presses a button.
    for (QPushButton *b : findChildren<QPushButton *>()) {
        // Push buttons in a dialog are auto-default, so Enter in an edit box would otherwise click
        // one. The loop has to come after the last button is created.
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    // The scene must exist before select(), which colours the band items it finds there and then
    // fills the panel. A template without bands starts with nothing selected.
    rebuild();
    select(m_t.bands.isEmpty() ? -1 : 0, -1);
}

TfrmReportDesigner::~TfrmReportDesigner() = default;

// The filter sees the key before the graphics view does, so a key that arrowKey() uses never
// reaches the view's scrolling. Keys it turns down go on as usual.
bool TfrmReportDesigner::eventFilter(QObject *obj, QEvent *e)
{
    if (obj == canvas && e->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(e);
        if (arrowKey(k))
            return true;
    }
    return TfrmBase::eventFilter(obj, e);
}

// The data sets are kept as pointers and read again at each preview, so they must stay alive while
// the designer is in use. The field names for the expression dialog are taken here, once: a data
// set that is not open yet contributes none.
void TfrmReportDesigner::setSampleData(Dataset *master, Dataset *detail)
{
    m_master = master;
    m_detail = detail;
    m_masterFields = master && master->isActive() ? master->fieldNames() : QStringList();
    m_detailFields = detail && detail->isActive() ? detail->fieldNames() : QStringList();
}

// Scene height at which a band's own area begins, below its caption strip. With bands 10 and 6 mm
// high, band 0 starts at 5 and band 1 at 5 + 10 + 5 = 20. It must add up the same way as
// rebuild(), or a dragged object would jump away from its band.
double TfrmReportDesigner::bandTop(int band) const
{
    double y = 0;
    for (int i = 0; i < band; ++i)
        y += kCaption + m_t.bands[i].height;
    return y + kCaption;
}

// Draws the whole scene anew from the template: for each band a caption strip, the area and its
// objects, from top to bottom. clear() deletes all the old items, so this must not be called while
// one of them is handling a mouse event.
void TfrmReportDesigner::rebuild()
{
    m_scene->clear();
    const double width = m_t.page.width;
    const double left = m_t.page.left;
    double y = 0;
    for (int b = 0; b < m_t.bands.size(); ++b) {
        const Band &band = m_t.bands[b];
        auto *caption = m_scene->addRect(QRectF(0, y, width, kCaption), Qt::NoPen, QColor(218, 236, 249));
        auto *label = new QGraphicsSimpleTextItem(BandKindCaption(band.kind), caption);
        QFont f = label->font();
        f.setPixelSize(12);
        // 12 pixels at a scale of 0.26 make the name about 3.1 mm high, which fits into the 5 mm
        // strip.
        label->setFont(f);
        label->setScale(0.26);
        label->setPos(1, y + 0.8);
        y += kCaption;
        auto *area = new BandItem(QRectF(0, y, width, band.height), [this, b] { select(b, -1); });
        // The band's index doubles as a mark: select() takes an item with valid data under key 0
        // for a band area and casts it without a further check. Do not set key 0 on other kinds of
        // item.
        area->setData(0, b);
        area->setBrush(b == m_band && m_object < 0 ? QColor(255, 255, 230) : Qt::white);
        area->setPen(QPen(QColor(180, 180, 180), 0.2, Qt::DashLine));
        m_scene->addItem(area);
        for (int o = 0; o < band.objects.size(); ++o) {
            // Template positions count from the left margin and the top of the band, so both are
            // added for the scene. An object at x 2 in a page with a margin of 10 is drawn at 12.
            const QRectF r = band.objects[o].rect.translated(left, y);
            m_scene->addItem(new ObjectItem(this, b, o, r));
        }
        y += band.height;
    }
    // The page's margins as guides.
    m_scene->addLine(QLineF(left, 0, left, y), QPen(QColor(255, 160, 160), 0.2, Qt::DotLine));
    m_scene->addLine(QLineF(width - m_t.page.right, 0, width - m_t.page.right, y),
                     QPen(QColor(255, 160, 160), 0.2, Qt::DotLine));
    // A fixed rectangle leaves a border of 5 mm around the page and keeps the view from shifting
    // as items are dragged.
    m_scene->setSceneRect(QRectF(-5, -5, width + 10, y + 10));
}

// Makes a band (object -1), an object or nothing (-1, -1) current, then recolours the band areas
// and fills the panel. The indices are not checked here, so callers pass ones that exist in the
// template.
void TfrmReportDesigner::select(int band, int object)
{
    m_band = band;
    m_object = object;
    // No rebuild here: the item that was clicked is still handling its mouse press.
    for (QGraphicsItem *i : m_scene->items())
        if (i->data(0).isValid())
            static_cast<QGraphicsRectItem *>(i)->setBrush(i->data(0).toInt() == m_band && m_object < 0
                                                              ? QColor(255, 255, 230)
                                                              : QColor(Qt::white));
    // Objects draw their own selection mark from m_band and m_object, so the old and the new one
    // both need repainting.
    m_scene->update();
    showProperties();
}

// Copies the selection from the template into the panel and enables the boxes that apply to it.
void TfrmReportDesigner::showProperties()
{
    // Without this flag the first setValue() that changes a box would run applyProperties(), which
    // would write the boxes not yet filled, still holding the previous selection's values, into
    // the newly selected object.
    m_loading = true;
    const bool hasObject = m_band >= 0 && m_object >= 0;
    const bool hasBand = m_band >= 0;
    for (QWidget *w : std::initializer_list<QWidget *>{edtText, btnExpr, spX, spY, spW, spH, spFont, cbbAlign, edtFormat,
                                                       cbbSymbology, chkBold, chkFrame, chkWrap, btnDelete})
        w->setEnabled(hasObject);
    // Overrides the loop above: a band can be deleted too, so the button needs just a band.
    btnDelete->setEnabled(hasBand);
    for (QWidget *w : std::initializer_list<QWidget *>{spBandHeight, edtRows, chkPad})
        w->setEnabled(hasBand);
    spPageW->setValue(m_t.page.width);
    spPageH->setValue(m_t.page.height);
    spMargin->setValue(m_t.page.left);
    if (hasBand) {
        const Band &b = m_t.bands[m_band];
        spBandHeight->setValue(b.height);
        edtRows->setText(b.rowsPerPage);
        chkPad->setChecked(b.pad);
        // Rows per page and filling up with empty rows are offered for the detail band alone.
        edtRows->setEnabled(b.kind == BandKind::Detail);
        chkPad->setEnabled(b.kind == BandKind::Detail);
    }
    if (hasObject) {
        const ReportObject &o = m_t.bands[m_band].objects[m_object];
        lbSelection->setText(BandKindCaption(m_t.bands[m_band].kind) + u" › "_s + typeCaption(o.type));
        // An image has no text to edit, so the box stays empty, and applyProperties() leaves the
        // text of images, lines and rectangles alone.
        edtText->setText(o.type == ObjectType::Image ? QString() : o.text);
        edtText->setEnabled(o.type == ObjectType::Text || o.type == ObjectType::Barcode);
        btnExpr->setEnabled(edtText->isEnabled());
        spX->setValue(o.rect.x());
        spY->setValue(o.rect.y());
        spW->setValue(o.rect.width());
        spH->setValue(o.rect.height());
        spFont->setValue(o.fontSize);
        // The indices follow kAligns; flags with neither centre nor right count as left.
        cbbAlign->setCurrentIndex(o.align & Qt::AlignHCenter ? 1 : o.align & Qt::AlignRight ? 2 : 0);
        edtFormat->setText(o.format);
        // indexOf() gives -1 for a symbology not in the list, which becomes 0, "auto".
        cbbSymbology->setCurrentIndex(std::max<qsizetype>(0, kSymbologies.indexOf(o.symbology)));
        chkBold->setChecked(o.bold);
        chkFrame->setChecked(o.frame);
        chkWrap->setChecked(o.wrap);
    } else {
        lbSelection->setText(hasBand ? BandKindCaption(m_t.bands[m_band].kind) : u"（未选中）"_s);
    }
    m_loading = false;
}

// Writes the whole panel back, whichever box changed, first the page, then the band, then the
// object. This is right only while the panel shows the current selection, so a change of selection
// has to go through select().
void TfrmReportDesigner::applyProperties()
{
    if (m_loading)
        return;
    m_t.page.width = spPageW->value();
    m_t.page.height = spPageH->value();
    // One box serves all four sides: a margin of 10 sets left, right, top and bottom to 10.
    m_t.page.left = m_t.page.right = m_t.page.top = m_t.page.bottom = spMargin->value();
    if (m_band >= 0) {
        Band &b = m_t.bands[m_band];
        b.height = spBandHeight->value();
        b.rowsPerPage = edtRows->text().trimmed();
        b.pad = chkPad->isChecked();
        if (m_object >= 0) {
            ReportObject &o = b.objects[m_object];
            if (o.type == ObjectType::Text || o.type == ObjectType::Barcode)
                o.text = edtText->text();
            // A line may have height 0, which makes it horizontal; other objects keep at least 0.5
            // mm so that something is left to see and click.
            o.rect = QRectF(spX->value(), spY->value(), spW->value(), o.type == ObjectType::Line ? spH->value()
                                                                                                : std::max(0.5, spH->value()));
            o.fontSize = spFont->value();
            o.align = kAligns[std::max(0, cbbAlign->currentIndex())].align;
            o.format = edtFormat->text().trimmed();
            o.symbology = cbbSymbology->currentText();
            o.bold = chkBold->isChecked();
            o.frame = chkFrame->isChecked();
            o.wrap = chkWrap->isChecked();
        }
    }
    changed();
    // The selection survives because it is held as indices, and a panel edit neither adds nor
    // removes anything.
    rebuild();
}

void TfrmReportDesigner::changed()
{
    m_modified = true;
    setWindowTitle(u"报表格式设计 *"_s);
}

// Adds an object to the selected band, or to the first one when none is selected; an empty
// template gets a title band first. The new object ends up selected, ready to be dragged or
// edited.
void TfrmReportDesigner::addObject(ObjectType type)
{
    if (m_band < 0) {
        if (m_t.bands.isEmpty())
            addBand(BandKind::Title);
        m_band = 0;
    }
    ReportObject o;
    o.type = type;
    // A line starts 40 mm long and level, with height 0; the other types start from 30 by 6 mm,
    // and barcodes and images set their own size below.
    o.rect = QRectF(2, 1, type == ObjectType::Line ? 40 : 30, type == ObjectType::Line ? 0 : 6);
    if (type == ObjectType::Text)
        o.text = u"文本"_s;
    if (type == ObjectType::Barcode) {
        o.rect.setSize(QSizeF(44, 16));
        o.text = u"[从表.SPSN]"_s;
    }
    if (type == ObjectType::Image) {
        const QString f = CurrentPrompter().openFileName(u"选择图片"_s, QString(), u"图片文件|*.png;*.jpg;*.bmp"_s);
        // A cancelled file dialog leaves before anything is added.
        if (f.trimmed().isEmpty())
            return;
        QImageReader reader(f.trimmed());
        const QImage img = reader.read();
        if (img.isNull()) {
            ShowError(u"不能读取图片：%1"_s.arg(reader.errorString()), u"错误提示"_s);
            return;
        }
        // The picture itself goes into the object, converted to PNG whatever its source format, so
        // the template does not depend on the chosen file.
        QBuffer buf(&o.image);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        // 20 mm wide with the height in proportion: 400 by 200 pixels gives 20 by 10 mm.
        o.rect.setSize(QSizeF(20, 20.0 * img.height() / std::max(1, img.width())));
    }
    // Taken after addBand() could have run, since inserting a band may move the list's elements.
    Band &b = m_t.bands[m_band];
    // The band grows to hold the object with 1 mm to spare and does not shrink. A barcode ends at
    // 1 + 16 = 17, so a 10 mm band becomes 18 mm high.
    b.height = std::max(b.height, o.rect.bottom() + 1);
    b.objects.append(o);
    changed();
    rebuild();
    select(m_band, int(b.objects.size()) - 1);
}

void TfrmReportDesigner::addBand(BandKind kind)
{
    // A template holds at most one band of each kind added here.
    if (m_t.band(kind)) {
        ShowInfo(u"该区域已经存在。"_s, u"友情提示"_s);
        return;
    }
    Band b;
    b.kind = kind;
    b.height = kind == BandKind::Detail ? 6 : 10;
    // Bands stay in the order they print in.
    int at = 0;
    // Compares the numeric values of BandKind, so the order of that enum decides where a band
    // goes. The new band is placed before the first one with a higher value, or at the end.
    while (at < m_t.bands.size() && int(m_t.bands[at].kind) < int(kind))
        ++at;
    m_t.bands.insert(at, b);
    changed();
    rebuild();
    select(at, -1);
}

void TfrmReportDesigner::deleteSelection()
{
    if (m_band < 0)
        return;
    if (m_object >= 0) {
        m_t.bands[m_band].objects.removeAt(m_object);
        changed();
        // Objects after the removed one have moved down by one index, so the items must be made
        // again before any of them is painted or clicked.
        rebuild();
        select(m_band, -1);
        return;
    }
    // A band takes all its objects with it and there is no undo here, so this asks first; a single
    // object goes without a question.
    if (!AskYesNo(u"是否删除区域“%1”及其中的全部对象？"_s.arg(BandKindCaption(m_t.bands[m_band].kind)), u"系统询问"_s))
        return;
    m_t.bands.removeAt(m_band);
    changed();
    rebuild();
    select(m_t.bands.isEmpty() ? -1 : 0, -1);
}

// Shifts the selected object, from a mouse drag or the arrow keys, and keeps it between the band's
// top and bottom and between the left margin and the paper's right edge.
void TfrmReportDesigner::moveSelected(double dx, double dy)
{
    if (m_band < 0 || m_object < 0)
        return;
    ReportObject &o = m_t.bands[m_band].objects[m_object];
    // On a 210 mm page with a left margin of 10, an object 30 mm wide can go to x = 170. An object
    // larger than the space gives a negative limit; the max() below turns it into 0, since clamp()
    // needs its upper bound not to be under the lower one.
    const double maxX = m_t.page.width - m_t.page.left - o.rect.width();
    const double maxY = m_t.bands[m_band].height - o.rect.height();
    o.rect.moveTo(mm(std::clamp(o.rect.x() + dx, 0.0, std::max(0.0, maxX))),
                  mm(std::clamp(o.rect.y() + dy, 0.0, std::max(0.0, maxY))));
    changed();
    // The item is changed in place instead of calling rebuild(), which would delete it in the
    // middle of its own mouse move. The cast picks the objects out of the captions, areas and
    // guide lines in the scene.
    for (QGraphicsItem *i : m_scene->items())
        if (auto *item = dynamic_cast<ObjectItem *>(i); item && item->band() == m_band && item->object() == m_object)
            item->setRect(o.rect.translated(m_t.page.left, bandTop(m_band)));
    showProperties();
}

// Changes the size from the bottom right corner, with the top left corner staying put. Like
// moveSelected(), it updates the item in place because a drag may be running.
void TfrmReportDesigner::resizeSelected(double dw, double dh)
{
    if (m_band < 0 || m_object < 0)
        return;
    ReportObject &o = m_t.bands[m_band].objects[m_object];
    const bool line = o.type == ObjectType::Line;
    o.rect.setWidth(mm(std::max(line ? 0.0 : 1.0, o.rect.width() + dw)));
    // The height stops at the band's bottom: at y 6 in a 10 mm band, a height of 3 plus 5 is cut
    // to 4. The minimum is applied last and so wins when there is less room than that.
    o.rect.setHeight(mm(std::max(line ? 0.0 : 1.0, std::min(o.rect.height() + dh, m_t.bands[m_band].height - o.rect.y()))));
    changed();
    for (QGraphicsItem *i : m_scene->items())
        if (auto *item = dynamic_cast<ObjectItem *>(i); item && item->band() == m_band && item->object() == m_object)
            item->setRect(o.rect.translated(m_t.page.left, bandTop(m_band)));
    showProperties();
}

// Returns true when the key was used. Ctrl and Shift combine, so Ctrl+Shift+Right widens the
// object by 0.1 mm.
bool TfrmReportDesigner::arrowKey(QKeyEvent *e)
{
    // Arrows move the selected object by a millimetre (a tenth with Ctrl), Shift+arrows size it.
    const double step = e->modifiers() & Qt::ControlModifier ? 0.1 : 1.0;
    double dx = 0, dy = 0;
    switch (e->key()) {
    case Qt::Key_Left: dx = -step; break;
    case Qt::Key_Right: dx = step; break;
    case Qt::Key_Up: dy = -step; break;
    case Qt::Key_Down: dy = step; break;
    case Qt::Key_Delete:
        // With just a band selected, Delete asks about removing the whole band.
        deleteSelection();
        return true;
    default: return false;
    }
    // Without a selected object the arrows are left to the view, which scrolls.
    if (m_object < 0)
        return false;
    if (e->modifiers() & Qt::ShiftModifier)
        resizeSelected(dx, dy);
    else
        moveSelected(dx, dy);
    return true;
}

void TfrmReportDesigner::keyPressEvent(QKeyEvent *e)
{
    if (canvas->hasFocus() && arrowKey(e))
        return;
    TfrmBase::keyPressEvent(e);
}

// QSaveFile writes to a temporary file and replaces the template on commit(), so a failure at any
// of the three steps leaves the old file as it was. The changes then stay marked as unsaved.
bool TfrmReportDesigner::save()
{
    QSaveFile out(m_file);
    if (!out.open(QIODevice::WriteOnly) || out.write(m_t.toXml()) < 0 || !out.commit()) {
        ShowError(u"保存失败："_s + out.errorString(), u"错误提示"_s);
        return false;
    }
    m_modified = false;
    m_saved = true;
    setWindowTitle(u"报表格式设计"_s);
    return true;
}

void TfrmReportDesigner::closeEvent(QCloseEvent *e)
{
    // Answering no closes and drops the changes; answering yes closes only if saving works, so a
    // failed save keeps the window and the edits.
    if (m_modified && AskYesNo(u"格式已经修改，是否保存？"_s, u"系统询问"_s) && !save()) {
        e->ignore();
        return;
    }
    TfrmBase::closeEvent(e);
}

// Runs when the preview tab is opened and lays out the template as it stands in memory, unsaved
// changes included. The result is kept in a member because the page view is given a pointer to it.
void TfrmReportDesigner::refreshPreview()
{
    const ReportRun run(m_master, m_detail);
    m_previewDoc = run.layout(m_t);
    m_previewPage->setPage(&m_previewDoc, 0, 1.0);
}

// Lets the user edit an object's text and insert names from a list. Returns the edited text, or
// the text passed in when the dialog is cancelled.
QString TfrmReportDesigner::expressionHelp(QWidget *parent, const QString &current)
{
    QDialog dlg(parent);
    dlg.setObjectName(u"frmExpression"_s);
    dlg.setWindowTitle(u"表达式"_s);
    auto *edit = Named(new QLineEdit(current, &dlg), "edtExpression");
    auto *list = Named(new QListWidget(&dlg), "lstNames");
    auto add = [list](const QString &caption, const QString &insert) {
        auto *item = new QListWidgetItem(caption, list);
        // The list shows a readable caption, while the text to insert travels with the item: field
        // SPCODE of the detail data shows as 从表.SPCODE and inserts [从表.SPCODE].
        item->setData(Qt::UserRole, insert);
    };
    for (const QString &f : std::as_const(m_masterFields))
        add(u"主表."_s + f, u"[主表."_s + f + u']');
    for (const QString &f : std::as_const(m_detailFields))
        add(u"从表."_s + f, u"[从表."_s + f + u']');
    for (const QString &v : {u"SumRow"_s, u"RecordCount"_s, u"dBeginDate"_s, u"dEndDate"_s, u"CompanyName"_s,
                             u"CompanyPhone"_s, u"CompanyFax"_s, u"CompanyMan"_s, u"CompanyEmail"_s,
                             u"CompanyAddress"_s, u"CompanyURL"_s, u"ComPanyYB"_s, u"CompanyNote"_s, u"Page"_s,
                             u"TotalPages"_s, u"Line"_s})
        add(u"变量 "_s + v, u'[' + v + u']');
    add(u"函数 SmallToBig(金额)：大写金额"_s, u"[SmallToBig(主表.YSMONEY)]"_s);
    add(u"函数 AmountInCapitals(金额)：大写金额（银行格式，如壹佰零伍元伍角）"_s, u"[AmountInCapitals(主表.YSMONEY)]"_s);
    add(u"函数 SmallToBigforQty(数量)：大写数量"_s, u"[SmallToBigforQty(主表.BILLQTY)]"_s);
    add(u"函数 GetDepotName(部门编号)：部门名称"_s, u"[GetDepotName(1)]"_s);
    add(u"函数 Sum(\"字段\")：从表合计"_s, u"[Sum(\"SPMONEY\")]"_s);
    connect(list, &QListWidget::itemActivated, &dlg, [edit](QListWidgetItem *item) {
        // Goes in at the cursor and replaces any selected text; the focus then returns to the edit
        // so that typing can go on from there.
        edit->insert(item->data(Qt::UserRole).toString());
        edit->setFocus();
    });
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    buttons->button(QDialogButtonBox::Ok)->setText(u"确定"_s);
    buttons->button(QDialogButtonBox::Cancel)->setText(u"取消"_s);
    connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    auto *lay = new QVBoxLayout(&dlg);
    lay->addWidget(new QLabel(u"内容（方括号中的是表达式；双击下面的项目插入）："_s, &dlg));
    lay->addWidget(edit);
    lay->addWidget(list, 1);
    lay->addWidget(buttons);
    dlg.resize(460, 420);
    return dlg.exec() == QDialog::Accepted ? edit->text() : current;
}
