/*
 * Makes a search box of an ordinary line edit by filtering its events. m_showing tells whether the
 * text in the box is the hint, and keyword() relies on it, so the hint is switched through
 * showHint(), which sets flag, colour and text together.
 */
#include "ui/widgets/KeywordBox.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

KeywordBox::KeywordBox(QLineEdit *box, QString hint, QWidget *list)
    : QObject(box), m_box(box), m_hint(std::move(hint)), m_list(list)
{
    box->setProperty("vnOwnEnter", true);
    box->installEventFilter(this);
    showHint(true);
}

void KeywordBox::showHint(bool on)
{
    m_showing = on;
    QPalette pal = m_box->palette();
    pal.setColor(QPalette::Text, on ? Qt::gray : Qt::black);
    m_box->setPalette(pal);
    // Switching either way replaces the text, so typed text is lost.
    m_box->setText(on ? m_hint : QString());
}

QString KeywordBox::keyword() const
{
    const QString key = m_box->text().trimmed();
    return m_showing || key == m_hint ? QString() : key;
}

bool KeywordBox::eventFilter(QObject *obj, QEvent *e)
{
    if (obj != m_box)
        return false;
    if (e->type() == QEvent::FocusIn && m_showing) {
        showHint(false);
    } else if (e->type() == QEvent::FocusOut && m_box->text().trimmed().isEmpty()) {
        showHint(true);
    } else if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (const QString k = keyword(); !k.isEmpty())
                Q_EMIT search(k);
            // Enter is consumed even without a keyword, so it goes no further.
            return true;
        }
        if (key == Qt::Key_Down) {
            // Done before the focus moves: the FocusOut that follows then finds a text in the box
            // and leaves it alone.
            showHint(true);
            m_list->setFocus();
            return true;
        }
    }
    return false;
}
