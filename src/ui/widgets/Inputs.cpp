/*
 * Helpers for the input widgets of a window: emptying or disabling them together, building a pair
 * of month dates or a box with a picker button, and showing a stored value in a combo box.
 * ClearInputs and LockInputs search the window's children at any depth, so a widget needs no
 * registration, only a suitable class. The functions keep no state between calls; PickerKeys
 * objects belong to the box they watch.
 */
#include "ui/widgets/Inputs.h"

#include "core/base/Common.h"

#include <QComboBox>
#include <QVariant>

#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

void ClearInputs(QWidget *window)
{
    for (QLineEdit *e : window->findChildren<QLineEdit *>()) {
        // The line edit inside an editable combo box belongs to the combo.
        if (e->parentWidget() && e->parentWidget()->inherits("QComboBox"))
            continue;
        e->clear();
    }
    for (QPlainTextEdit *m : window->findChildren<QPlainTextEdit *>())
        m->clear();
    for (QTextEdit *m : window->findChildren<QTextEdit *>())
        m->clear();
    // Comes after the line edits, because that loop also empties the editor inside a date box.
    // QDateEdit derives from QDateTimeEdit and is found here too.
    for (QDateTimeEdit *d : window->findChildren<QDateTimeEdit *>())
        d->setDateTime(QDateTime::currentDateTime());
}

// Works on the controls one by one, because in Qt disabling a parent disables its children as
// well. inherits() also matches derived classes, so a QDateEdit is caught as a QAbstractSpinBox
// and a table as a QAbstractItemView.
void LockInputs(QWidget *window)
{
    for (QWidget *w : window->findChildren<QWidget *>()) {
        const QString n = w->objectName();
        if (n.compare(QLatin1StringView("btnClose"), Qt::CaseInsensitive) == 0
            || n.compare(QLatin1StringView("btnPrint"), Qt::CaseInsensitive) == 0)
            continue;
        // Containers stay enabled so that the close and print buttons inside them work.
        if (w->inherits("QLabel") || w->inherits("QAbstractButton") || w->inherits("QLineEdit")
            || w->inherits("QAbstractSpinBox") || w->inherits("QComboBox") || w->inherits("QPlainTextEdit")
            || w->inherits("QTextEdit") || w->inherits("QAbstractItemView"))
            w->setEnabled(false);
    }
}

// Creates both boxes and hands them back through the references; whatever the pointers held before
// is overwritten. The parent owns the boxes. On 10 February of a leap year they show the 1st and
// the 29th.
void MakeMonthRange(QWidget *parent, QDateEdit *&from, QDateEdit *&to)
{
    const QDate today = QDate::currentDate();
    from = new QDateEdit(QDate(today.year(), today.month(), 1), parent);
    from->setObjectName(QStringLiteral("dt1"));
    to = new QDateEdit(MonthEnd(today), parent);
    to->setObjectName(QStringLiteral("dt2"));
    for (QDateEdit *d : {from, to}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
}

void ShowStoredChoice(QComboBox *box, const QString &text)
{
    // findText compares the whole text with case by default, so "kg" does not match an item "KG"
    // and gets its own. Showing the same text again finds the item added earlier.
    int i = box->findText(text);
    if (i < 0) {
        box->addItem(text);
        i = box->count() - 1;
    }
    box->setCurrentIndex(i);
}

void ShowStoredFlag(QComboBox *box, const QVariant &stored, const QString &yesText, const QString &noText)
{
    // NULL is tested first because toBool() would turn it into false, and it would show as noText.
    if (!stored.isValid() || stored.isNull())
        ShowStoredChoice(box, QString());
    else
        ShowStoredChoice(box, stored.toBool() ? yesText : noText);
}

namespace {
// Presses a box's picker button on F4 or Alt+Down.
class PickerKeys : public QObject
{
public:
    PickerKeys(QPushButton *button, QObject *parent)
        : QObject(parent)
        , m_button(button)
    {
    }
    bool eventFilter(QObject *obj, QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress) {
            auto *ke = static_cast<QKeyEvent *>(e);
            if (ke->key() == Qt::Key_F4 || (ke->key() == Qt::Key_Down && (ke->modifiers() & Qt::AltModifier))) {
                // The key is swallowed even when the button is disabled or gone, so it does not
                // reach the box.
                if (m_button && m_button->isEnabled())
                    m_button->click();
                return true;
            }
        }
        return QObject::eventFilter(obj, e);
    }

private:
    // Becomes null if the button is destroyed before the box whose child this filter is.
    QPointer<QPushButton> m_button;
};
} // namespace

QWidget *PickerField(QWidget *parent, QLineEdit *box, QPushButton *button)
{
    auto *w = new QWidget(parent);
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    box->setParent(w);
    button->setParent(w);
    button->setFixedWidth(30);
    // Clicking the button also leaves the focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolTip(QStringLiteral("F4"));
    box->installEventFilter(new PickerKeys(button, box));
    l->addWidget(box, 1);
    l->addWidget(button);
    return w;
}
