#pragma once

#include <QKeySequence>
#include <Qt>
#include <QString>

class DataGrid;
class QAction;
class QMenu;
class QToolBar;
class QToolButton;
class QWidget;

// The pieces every list and report page is made of: named toolbar buttons and menu items,
// pop-up items that follow their toolbar twin, keys beside the captions, default widths.

QToolButton *AddToolButton(QToolBar *bar, const char *name, const QString &caption);
QAction *AddMenuItem(QMenu *menu, const char *name, const QString &caption);

// Whether a toolbar button may be used now: enabled (rights, state) and not hidden.
bool TwinAllows(QToolButton *button);
// The pop-up item presses its toolbar twin, only while the twin may be used.
void LinkTwin(QAction *item, QToolButton *button);
// A key that presses the button while it may be used, named in the button's hint. The key acts
// where the focus is in `scope` (and its children, unless the context says otherwise).
void AddButtonKey(QWidget *scope, QToolButton *button, const QKeySequence &key, const QString &hint,
                  Qt::ShortcutContext context = Qt::WidgetWithChildrenShortcut);

// "恢复默认表格列宽度": every shown column 120 wide, kept under the layout name; nothing when
// the grid shows no data. Errors are not reported.
void DefaultColumnWidths(DataGrid *grid, const QString &layoutName);

// The grid font at the FontSize setting (8 when unset).
void UseFontSize(QWidget *grid);
// Rows whose data set has a false ISSH (unapproved bills) are drawn red.
void RedWhereUnapproved(DataGrid *grid);
// Keeps the grid's layout under the name as a page closes; a layout that cannot be kept is not
// worth a message.
void KeepLayout(DataGrid *grid, const QString &layoutName);
