#include "ui/widgets/ListParts.h"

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
    return button && button->isEnabled() && button->isVisibleTo(button->window());
}

void LinkTwin(QAction *item, QToolButton *button)
{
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
    button->setToolTip(hint + u"（"_s + key.toString(QKeySequence::NativeText) + u"）"_s);
}

void DefaultColumnWidths(DataGrid *grid, const QString &layoutName)
{
    try {
        if (!grid->dataOpen())
            return;
        for (int c = 0; c < grid->columnCount(); ++c)
            if (grid->columnVisible(c))
                grid->setColumnWidth(c, 120);
        if (Tdm *dm = Tdm::instance())
            dm->SaveDBGridCol(layoutName, grid);
    } catch (...) {
    }
}
