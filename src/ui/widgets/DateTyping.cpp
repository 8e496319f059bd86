/*
 * Lets a date be typed as plain characters into any QDateEdit of the application instead of
 * section by section. An event filter on the application collects the characters in m_typed for
 * the box in m_box and displays them without telling the box. The text becomes a date on Enter,
 * Tab, another key, loss of focus or a complete run of eight digits; Escape restores the old date.
 */
#include "ui/widgets/DateTyping.h"

#include "core/base/Common.h"

#include <QApplication>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalBlocker>

void DateTyping::install()
{
    // The pointer clears itself when the filter is destroyed with the application object, so
    // repeated calls install one filter at a time.
    static QPointer<DateTyping> installed;
    if (installed || !qApp)
        return;
    installed = new DateTyping(qApp);
    qApp->installEventFilter(installed);
}

namespace {
QDateEdit *dateBoxOf(QObject *obj)
{
    if (auto *box = qobject_cast<QDateEdit *>(obj))
        return box;
    // Key and focus events may go to the line edit inside the box, so its parent is tried as well.
    if (auto *edit = qobject_cast<QLineEdit *>(obj))
        return qobject_cast<QDateEdit *>(edit->parentWidget());
    return nullptr;
}

bool isDateChar(const QString &text)
{
    if (text.size() != 1)
        return false;
    // Full-width characters from an input method count as their plain forms, so "５" is accepted
    // like "5".
    const QChar c = text.at(0).decompositionTag() == QChar::Wide ? text.normalized(QString::NormalizationForm_KC).at(0)
                                                                  : text.at(0);
    return (c >= u'0' && c <= u'9') || c == u'-' || c == u'/' || c == u'.';
}
} // namespace

void DateTyping::show(QDateEdit *box)
{
    // Unheard by the box: it must not take a part of what is typed for a date.
    if (auto *edit = box->findChild<QLineEdit *>()) {
        const QSignalBlocker quiet(edit);
        edit->setText(m_typed);
    }
}

bool DateTyping::commit(QDateEdit *box)
{
    const QDate d = ParseTypedDate(m_typed);
    // The typing state is cleared before setDate(), so code that reacts to the new date finds no
    // typing in progress.
    m_typed.clear();
    m_box = nullptr;
    // Unreadable text and dates outside the box's range are both refused: the former date stays
    // and a beep sounds.
    const bool ok = d.isValid() && d >= box->minimumDate() && d <= box->maximumDate();
    const QDate before = box->date();
    box->setDate(ok ? d : before);
    if (!ok || d == before) {
        // setDate() with the same date leaves the text as typed: write it again.
        if (auto *edit = box->findChild<QLineEdit *>())
            edit->setText(box->locale().toString(box->date(), box->displayFormat()));
    }
    if (!ok)
        QApplication::beep();
    return ok;
}

void DateTyping::drop(QDateEdit *box)
{
    m_typed.clear();
    m_box = nullptr;
    // The box's date did not change during typing, so its text can be written again from it.
    if (auto *edit = box->findChild<QLineEdit *>())
        edit->setText(box->locale().toString(box->date(), box->displayFormat()));
}

bool DateTyping::eventFilter(QObject *obj, QEvent *e)
{
    const QEvent::Type type = e->type();
    if (type != QEvent::KeyPress && type != QEvent::FocusOut)
        return false;
    QDateEdit *box = dateBoxOf(obj);
    if (!box || box->isReadOnly() || !box->isEnabled())
        return false;
    if (type == QEvent::FocusOut) {
        if (m_box == box && !m_typed.isEmpty())
            commit(box);
        // The event is passed on, as the box needs to see the focus leave.
        return false;
    }
    auto *ke = static_cast<QKeyEvent *>(e);
    const bool typing = m_box == box && !m_typed.isEmpty();
    // Combinations with Ctrl or Alt are left alone so that shortcuts keep working.
    if (isDateChar(ke->text()) && !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        if (m_box != box) {
            m_box = box;
            m_typed.clear();
        }
        m_typed += ke->text();
        // Ten characters hold a full "2024-01-31"; typing more pushes out the oldest ones.
        if (m_typed.size() > 10)
            m_typed = m_typed.right(10);
        show(box);
        // Eight digits are a whole date at once.
        if (m_typed.size() == 8 && ParseTypedDate(m_typed).isValid()
            && !m_typed.contains(QRegularExpression(QStringLiteral("[-/.]"))))
            commit(box);
        return true;
    }
    if (!typing)
        return false;
    switch (ke->key()) {
    case Qt::Key_Backspace:
        m_typed.chop(1);
        show(box);
        // Deleting the last character ends the typing and brings the current date back.
        if (m_typed.isEmpty())
            drop(box);
        return true;
    case Qt::Key_Escape:
        drop(box);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        commit(box);
        return false;   // Enter and Tab go on as they would
    default:
        // Any other key ends the typing first.
        commit(box);
        return false;
    }
}
