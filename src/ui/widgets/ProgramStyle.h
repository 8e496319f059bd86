#pragma once

#include <QColor>
#include <QProxyStyle>

// The program's look: Fusion, with a focus mark a clerk can see on every focusable button,
// drop-down and check box, also when the focus was set by the program (after a message box)
// rather than by a key. Fusion alone marks such focus faintly or not at all.
class ProgramStyle : public QProxyStyle
{
public:
    ProgramStyle();
    static QColor focusColor() { return QColor(0, 120, 215); }

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;
};

// Installs the program's style on the application (the program and its window tests).
void InstallProgramStyle();
