/*
 * Builds a frameless modal message box whose answer comes back as a bool. ShowMessage clears
 * bFlag, has prepare size and place the widgets by hand, and then blocks in exec until answer()
 * stores the result and ends the loop. The two buttons, the X and the answering keys all go
 * through answer(), which keeps bFlag and the dialog's result code in step. Style and default
 * button have to be set before ShowMessage, because button placement and the first focus are
 * worked out from them there.
 */
#include "ui/widgets/Unit_MsgDialog.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

using namespace Qt::StringLiterals;

namespace {
constexpr int kMinWidth = 399;
constexpr int kMinHeight = 187;
constexpr int kTitleHeight = 29;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 28;

QString flatButtonStyle(const char *normal, const char *hover)
{
    // Each argument is an "r,g,b" triple: "119,184,249" becomes rgb(119,184,249). Both are filled
    // in by one arg() call.
    return u"QPushButton { background: rgb(%1); color: white; border: none; }"
           u" QPushButton:hover { background: rgb(%2); }"
           u" QPushButton:focus { border: 2px solid rgb(20,80,160); }"_s
        .arg(QLatin1StringView(normal), QLatin1StringView(hover));
}
} // namespace

TfrmMsgDialog::TfrmMsgDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(u"frmMsgDialog"_s);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    m_titleBar = new QWidget(this);
    m_titleBar->setObjectName(u"pnlTitle"_s);
    m_titleBar->setAutoFillBackground(true);
    // A frameless window has no system title bar to drag it by; the filter lets eventFilter see
    // the bar's mouse events and move the window.
    m_titleBar->installEventFilter(this);

    m_title = new QLabel(m_titleBar);
    m_title->setObjectName(u"lbTitle"_s);
    // Presses on the title text fall through to the bar beneath, so dragging works there too.
    m_title->setAttribute(Qt::WA_TransparentForMouseEvents);

    m_close = new QPushButton(u"X"_s, m_titleBar);
    m_close->setObjectName(u"btnClose"_s);
    m_close->setFlat(true);
    m_close->setStyleSheet(u"QPushButton { border: none; background: transparent; }"_s);
    // Tab skips the X, and it can never be the focused widget that keyPressEvent looks at.
    m_close->setFocusPolicy(Qt::NoFocus);
    m_close->setCursor(Qt::PointingHandCursor);
    connect(m_close, &QPushButton::clicked, this, [this] { answer(false); });

    m_message = new QLabel(this);
    m_message->setObjectName(u"lbMsg"_s);
    // A message containing < or & is shown as written instead of being read as markup.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setStyleSheet(u"color: rgb(25,25,25);"_s);
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_ok = new QPushButton(u"是"_s, this);
    m_ok->setObjectName(u"btnOK"_s);
    m_ok->setStyleSheet(flatButtonStyle("119,184,249", "35,140,245"));
    m_cancel = new QPushButton(u"否"_s, this);
    m_cancel->setObjectName(u"btnCancel"_s);
    m_cancel->setStyleSheet(flatButtonStyle("209,209,209", "156,156,156"));
    // Tab moves between 是 and 否 and Enter answers with the one that has the focus (the
    // default one has it first); Y and N answer too.
    for (QPushButton *b : {m_ok, m_cancel}) {
        b->setFixedSize(kButtonWidth, kButtonHeight);
        b->setCursor(Qt::PointingHandCursor);
        b->setFocusPolicy(Qt::TabFocus);
        // Without auto-default a focused button passes Enter on to the dialog, so keyPressEvent
        // alone decides what Enter answers.
        b->setAutoDefault(false);
    }
    connect(m_ok, &QPushButton::clicked, this, [this] { answer(true); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { answer(false); });

    setStyle(Style::TwoButtons);
}

// CloseOnly and Error share the one-button form, where m_ok is relabelled and still answers true.
// Nothing is moved here: prepare has to run afterwards to place the buttons for the new style.
void TfrmMsgDialog::setStyle(Style style)
{
    m_style = style;
    const bool error = style == Style::Error;
    auto paint = [](QWidget *w, QPalette::ColorRole role, const QColor &c) {
        QPalette pal = w->palette();
        pal.setColor(role, c);
        // Labels draw with WindowText and buttons with ButtonText; setting both lets one helper
        // serve m_title and m_close.
        if (role == QPalette::WindowText)
            pal.setColor(QPalette::ButtonText, c);
        w->setPalette(pal);
    };
    paint(m_titleBar, QPalette::Window, error ? QColor(255, 28, 28) : QColor(225, 225, 225));
    paint(m_title, QPalette::WindowText, error ? QColor(253, 253, 253) : QColor(40, 40, 40));
    paint(m_close, QPalette::WindowText, error ? QColor(253, 253, 253) : QColor(65, 65, 65));
    if (style == Style::TwoButtons) {
        m_ok->setText(u"是"_s);
        m_cancel->setVisible(true);
    } else {
        m_ok->setText(u"关闭"_s);
        m_cancel->setVisible(false);
    }
}

// Swaps the colours and records the choice. Focus and Enter follow m_defaultNo later, and only in
// the two-button style.
void TfrmMsgDialog::setDefaultNo(bool on)
{
    m_defaultNo = on;
    m_ok->setStyleSheet(on ? flatButtonStyle("209,209,209", "156,156,156") : flatButtonStyle("119,184,249", "35,140,245"));
    m_cancel->setStyleSheet(on ? flatButtonStyle("119,184,249", "35,140,245") : flatButtonStyle("209,209,209", "156,156,156"));
}

void TfrmMsgDialog::prepare(const QString &message, const QString &title)
{
    m_title->setText(title);
    setWindowTitle(title);   // the drawn title is the window's too: task bars and screen readers see it
    m_message->setText(message);
    m_message->adjustSize();
    // The text starts at y 56, and below it the button and its gap take 28 + 16 = 44, which makes
    // the 100. A text 120 high gives a height of 220: it ends at 176, just where the buttons
    // begin.
    const int w = std::max(kMinWidth, m_message->width() + 120);
    const int h = std::max(kMinHeight, m_message->height() + 100);
    // The size comes before the geometry below, since layoutButtons reads width() and height().
    setFixedSize(w, h);
    m_titleBar->setGeometry(0, 0, w, kTitleHeight);
    m_title->setGeometry(10, 0, w - 50, kTitleHeight);
    m_close->setGeometry(w - 32, 0, 32, kTitleHeight);
    m_message->move(36, 56);
    layoutButtons();
}

void TfrmMsgDialog::layoutButtons()
{
    const int y = height() - kButtonHeight - 16;
    // isVisible() would be false for a button as long as the dialog itself is not shown;
    // isVisibleTo tells whether it will show with the dialog. At the minimum width of 399, 否 lands
    // at x 299 and 是 at 209.
    if (m_cancel->isVisibleTo(this)) {
        m_cancel->move(width() - 20 - kButtonWidth, y);
        m_ok->move(width() - 20 - 2 * kButtonWidth - 10, y);
    } else {
        m_ok->move(width() - 20 - kButtonWidth, y);
    }
}

bool TfrmMsgDialog::ShowMessage(const QString &message, const QString &title)
{
    // Cleared first, so a dialog closed without answer() counts as no and an earlier answer is not
    // returned again.
    bFlag = false;
    prepare(message, title);
    if (QWidget *anchor = parentWidget() ? parentWidget()->window() : QApplication::activeWindow()) {
        // Relies on the size prepare has just fixed: half of it is taken off the anchor's centre.
        move(anchor->geometry().center() - rect().center());
    } else if (QScreen *s = QGuiApplication::primaryScreen()) {
        move(s->availableGeometry().center() - rect().center());
    }
    QApplication::beep();
    (m_defaultNo && m_style == Style::TwoButtons ? m_cancel : m_ok)->setFocus(Qt::OtherFocusReason);
    exec();
    return bFlag;
}

void TfrmMsgDialog::answer(bool yes)
{
    // Stored before done(), which ends the exec() that ShowMessage is waiting in.
    bFlag = yes;
    done(yes ? QDialog::Accepted : QDialog::Rejected);
}

void TfrmMsgDialog::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The focused button wins over the default; the default decides only when neither button
        // has the focus.
        if (focusWidget() == m_cancel && m_cancel->isVisible())
            answer(false);
        else if (focusWidget() == m_ok)
            answer(true);
        else
            answer(!(m_defaultNo && m_style == Style::TwoButtons));
        return;
    case Qt::Key_Escape:
        answer(false);
        return;
    case Qt::Key_Y:
        // Shift+Y or Ctrl+Y does not answer, and in the one-button styles Y and N do nothing.
        if (m_style == Style::TwoButtons && e->modifiers() == Qt::NoModifier) {
            answer(true);
            return;
        }
        break;
    case Qt::Key_N:
        if (m_style == Style::TwoButtons && e->modifiers() == Qt::NoModifier) {
            answer(false);
            return;
        }
        break;
    default:
        QDialog::keyPressEvent(e);
    }
}

bool TfrmMsgDialog::eventFilter(QObject *obj, QEvent *e)
{
    if (obj == m_titleBar) {
        switch (e->type()) {
        case QEvent::MouseButtonPress: {
            auto *me = static_cast<QMouseEvent *>(e);
            if (me->button() == Qt::LeftButton) {
                m_dragging = true;
                // The distance from the window's corner to the grabbed point. With the window at
                // (100,50) and a press at (130,60) it is (30,10); a pointer at (200,90) then puts
                // the window at (170,80).
                m_dragOffset = me->globalPosition().toPoint() - frameGeometry().topLeft();
                return true;
            }
            break;
        }
        case QEvent::MouseMove:
            if (m_dragging) {
                move(static_cast<QMouseEvent *>(e)->globalPosition().toPoint() - m_dragOffset);
                return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            m_dragging = false;
            break;
        default:
            break;
        }
    }
    return QDialog::eventFilter(obj, e);
}

void TfrmMsgDialog::paintEvent(QPaintEvent *e)
{
    QDialog::paintEvent(e);
    QPainter p(this);
    p.setPen(QColor(131, 131, 131));
    // A one-pixel outline reaches one pixel past the given width and height, so the rectangle is
    // shrunk by one to keep the right and bottom edges inside the window.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
