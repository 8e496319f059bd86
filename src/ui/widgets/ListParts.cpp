/*
 * Builds the common parts of list pages and ties the ways to start a command together. Menu items
 * and shortcut keys do not run commands themselves: they click the toolbar button, after
 * TwinAllows has confirmed that it may be used, so the button's own handler and state decide. The
 * remaining functions set a grid's widths, font and row colours and save its layout through
 * GridLayout.
 */
#include "ui/widgets/ListParts.h"
#include "ui/widgets/GridLayout.h"
#include "ui/widgets/Icons.h"

#include "core/sql/Dataset.h"
#include "core/store/AppState.h"
#include "core/store/UnitDm.h"
#include "ui/widgets/DataGrid.h"

#include <QAction>
#include <QMenu>
#include <QShortcut>
#include <QToolBar>
#include <QToolButton>

using namespace Qt::StringLiterals;

QToolButton *AddToolButton(QToolBar *bar, const char *name, const QString &caption)
{
    auto *b = new QToolButton(bar);
    b->setObjectName(QLatin1StringView(name));
    b->setText(caption);
    // Needs the objectName set above, since the icon is looked up by it.
    DecorateButton(b);
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setCursor(Qt::PointingHandCursor);
    b->setAutoRaise(true);
    bar->addWidget(b);
    return b;
}

QAction *AddMenuItem(QMenu *menu, const char *name, const QString &caption)
{
    QAction *a = menu->addAction(caption);
    a->setObjectName(QLatin1StringView(name));
    return a;
}

bool TwinAllows(QToolButton *button)
{
    if (!button || !button->isEnabled())
        return false;
    // A toolbar hides the buttons that do not fit its width (they move to its » extension);
    // they are still there to use. Only a button hidden on purpose (its action) is not.
    if (auto *bar = qobject_cast<QToolBar *>(button->parentWidget()))
        for (QAction *a : bar->actions())
            if (bar->widgetForAction(a) == button)
                return a->isVisible() && bar->isVisibleTo(button->window());
    // For a button outside a toolbar. isVisibleTo ignores whether the window itself is shown and
    // asks only whether something below it is hidden.
    return button->isVisibleTo(button->window());
}

void LinkTwin(QAction *item, QToolButton *button)
{
    if (item->icon().isNull())
        item->setIcon(button->icon());
    // The button is the context object, so the connection ends with it and the lambda cannot run
    // on a deleted button. The test is made at each click, not when linking.
    QObject::connect(item, &QAction::triggered, button, [button] {
        if (TwinAllows(button))
            button->click();
    });
}

void AddButtonKey(QWidget *scope, QToolButton *button, const QKeySequence &key, const QString &hint,
                  Qt::ShortcutContext context)
{
    auto *sc = new QShortcut(key, scope, nullptr, nullptr, context);
    QObject::connect(sc, &QShortcut::activated, button, [button] {
        if (TwinAllows(button))
            button->click();
    });
    // A hint "刷新" with the key F5 becomes "刷新（F5）".
    button->setToolTip(hint + u"（"_s + key.toString(QKeySequence::NativeText) + u"）"_s);
}

void DefaultColumnWidths(DataGrid *grid, const QString &layoutName)
{
    try {
        if (!grid->dataOpen())
            return;
        // Hidden columns keep the width they had.
        for (int c = 0; c < grid->columnCount(); ++c)
            if (grid->columnVisible(c))
                grid->setColumnWidth(c, 120);
        // The layout is written only while a Tdm instance exists; the new widths show in the grid
        // either way.
        if (Tdm *dm = Tdm::instance())
            GridLayout::Save(layoutName, grid);
    } catch (...) {
    }
}

void UseFontSize(QWidget *grid)
{
    QFont f = grid->font();
    f.setPointSize(G().FontSize > 0 ? G().FontSize : 8);
    grid->setFont(f);
}

void RedWhereUnapproved(DataGrid *grid)
{
    // The data set and the field are looked up on each call, so the hook follows a data set that
    // is replaced or reopened. An invalid QColor means no special colour.
    grid->setRowColorHook([grid](int row) -> QColor {
        Dataset *ds = grid->dataset();
        if (!ds || !ds->isActive() || row < 0 || row >= ds->recordCount())
            return {};
        const int field = ds->fieldIndex(u"ISSH"_s);
        if (field < 0)
            return {};
        const QVariant v = ds->cell(row, field);
        // A NULL is not treated as false: only a stored false makes the row red.
        return !v.isNull() && !v.toBool() ? QColor(Qt::red) : QColor();
    });
}

void KeepLayout(DataGrid *grid, const QString &layoutName)
{
    try {
        if (Tdm *dm = Tdm::instance())
            GridLayout::Save(layoutName, grid);
    } catch (...) {
        // The page closes either way.
    }
}
