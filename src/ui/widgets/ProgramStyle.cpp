/*
 * Paints controls with Fusion, then lays a frame over those that have focus. Both draw overrides
 * let the base style paint first, so the frame ends up on top, and leave the decision whether one
 * is due to a shared helper.
 */
#include "ui/widgets/ProgramStyle.h"

#include <QApplication>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

namespace {
void drawFocusMark(const QStyleOption *option, QPainter *painter, const QWidget *widget)
{
    if (!(option->state & QStyle::State_HasFocus) || !widget || !widget->isEnabled())
        return;
    painter->save();
    QPen pen(ProgramStyle::focusColor(), 2);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // A pen 2 wide reaches 1 to each side of its path, so the path runs 1 inside the edge; on the
    // edge itself, the outer half would be clipped.
    painter->drawRect(QRectF(widget->rect()).adjusted(1, 1, -1, -1));
    painter->restore();
}
} // namespace

ProgramStyle::ProgramStyle()
    : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
}

void ProgramStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                               const QWidget *widget) const
{
    QProxyStyle::drawControl(element, option, painter, widget);
    if (element == CE_PushButton || element == CE_CheckBox || element == CE_RadioButton)
        drawFocusMark(option, painter, widget);
}

void ProgramStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                      QPainter *painter, const QWidget *widget) const
{
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    if (control == CC_ToolButton || control == CC_ComboBox)
        drawFocusMark(option, painter, widget);
}

// The application takes ownership of the style.
void InstallProgramStyle() { QApplication::setStyle(new ProgramStyle); }
