#pragma once

#include <QIcon>
#include <QString>

class QMenu;
class QMenuBar;
class QToolBar;
class QAbstractButton;

// The icons of the program's commands. A command is known by the objectName of its toolbar
// button or menu item (or, for a home-page button, the menu command it runs). The desktop's
// icon theme is asked first; where it has no such icon, the program's own drawing (SVG, in the
// resources) is used, so every command has one whatever the desktop.

// The icon of a command; a null icon when the command has none.
QIcon CommandIcon(const QString &name);
// The name of the program's own drawing for a command ("add", "stockin", ...); empty when none.
QString CommandIconFile(const QString &name);
// The program's own icon (windows and the desktop entry).
QIcon ProgramIcon();

// Puts the icon on a button named after a command (kept when it has one already).
void DecorateButton(QAbstractButton *button, const QString &command = {});
// Puts the icons on every item of a menu, its sub-menus and a menu bar's menus.
void DecorateMenu(QMenu *menu);
void DecorateMenuBar(QMenuBar *bar);
