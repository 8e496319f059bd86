#include "ui/widgets/UnitBaseForm.h"

#include "ui/widgets/DateTyping.h"

#include <QAbstractButton>
#include <QApplication>
#include <QAbstractItemView>
#include <QComboBox>
#include <QGuiApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>
#include <QScreen>

TfrmBase::TfrmBase(QWidget *parent, Qt::WindowFlags f)
    : QDialog(parent, f)
{
    qApp->installEventFilter(this);
    DateTyping::install();
}

TfrmBase::~TfrmBase()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

void TfrmBase::applyHandCursors()
{
    for (QAbstractButton *b : findChildren<QAbstractButton *>())
        b->setCursor(Qt::PointingHandCursor);
    // Hints stay up for ten seconds.
    for (QWidget *w : findChildren<QWidget *>())
        if (!w->toolTip().isEmpty() && w->toolTipDuration() < 0)
            w->setToolTipDuration(10000);
}

bool TfrmBase::eventFilter(QObject *obj, QEvent *e)
{
    if (m_enterMovesFocus && e->type() == QEvent::KeyPress && obj->isWidgetType()) {
        auto *ke = static_cast<QKeyEvent *>(e);
        auto *w = static_cast<QWidget *>(obj);
        if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter)
            && (ke->modifiers() & ~Qt::KeypadModifier) == 0 && (w == this || isAncestorOf(w))
            && w->window() == window()) {
            // Widgets that give Enter a meaning of their own (a search box, a picker's grid).
            if (w->property("vnOwnEnter").toBool())
                return false;
            // An open drop-down list takes Enter for its own choice.
            if (auto *cb = qobject_cast<QComboBox *>(w); cb && cb->view() && cb->view()->isVisible())
                return false;
            // Enter presses a push button; on a check box or radio button it moves on like
            // anywhere else (it must not flip the box).
            if (auto *b = qobject_cast<QPushButton *>(w)) {
                b->click();
                return true;
            }
            // A toolbar button ("新增", "修改", …) too, as Space would.
            if (auto *t = qobject_cast<QToolButton *>(w)) {
                t->click();
                return true;
            }
            // A default button takes Enter before the key moves the focus on.
            if (m_defaultButton && m_defaultButton->isVisible() && m_defaultButton->isEnabled()) {
                m_defaultButton->click();
                return true;
            }
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(obj, e);
}

void TfrmBase::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    applyHandCursors();
    if (isWindow()) {
        QWidget *anchor = parentWidget() ? parentWidget()->window() : nullptr;
        if (!anchor)
            for (QWidget *tl : QApplication::topLevelWidgets())
                if (tl != this && tl->isVisible() && tl->inherits("QMainWindow")) {
                    anchor = tl;
                    break;
                }
        QRect area = anchor ? anchor->frameGeometry()
                            : (screen() ? screen()->availableGeometry() : QRect());
        if (area.isValid())
            move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

void TfrmBase::setDefaultButton(QPushButton *button)
{
    m_defaultButton = button;
    if (button)
        button->setDefault(true);
}

void TfrmBase::reject()
{
    if (!isWindow()) {
        close();
        return;
    }
    QDialog::reject();
}

void TfrmBase::closeEvent(QCloseEvent *e)
{
    if (!isWindow()) {
        e->accept();
        return;
    }
    QDialog::closeEvent(e);
}
