/*
 * Holds one operator's rights in memory and turns them into enabled or disabled menu items and
 * window controls. The setters replace state, operator code, error and rows together, and the
 * lookups branch on the state first. menuItemEnabled() answers for a single menu item and serves
 * both allows() and applyToMenu(), while deniedControls() feeds applyToWindow(). Rights are tied
 * to Qt objects by objectName, ignoring case, so renaming an object detaches it from its right.
 */
#include "core/security/Rights.h"

#include <QObject>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {
// Goes through the whole tree depth first. An unnamed object is left out, but its children are
// still visited, since a plain container may hold named controls.
void collectNamed(QObject *root, QList<QObject *> &out)
{
    for (QObject *child : root->children()) {
        if (!child->objectName().isEmpty())
            out << child;
        collectNamed(child, out);
    }
}

// Menu items that stay usable when the rights cannot be read: they close, restart or lock
// this workstation, show help, or change the operator's own password and question.
bool harmlessMenuItem(const QString &name)
{
    static const QStringList items = {u"mmClose"_s, u"N9"_s, u"mmLock"_s, u"mmOut"_s, u"mmHelp"_s,
                                      u"N11"_s, u"mmAbout"_s, u"mmUrl"_s, u"QQQQ1"_s, u"mmModPas"_s,
                                      u"mmModWenTi"_s};
    return items.contains(name, Qt::CaseInsensitive);
}
} // namespace

// No rows are kept, because the Admin state alone answers every lookup.
void Rights::setAdmin(const QString &userCode)
{
    m_state = State::Admin;
    m_userCode = userCode.trimmed();
    m_error.clear();
    m_rows.clear();
}

// The order of rows matters: for a repeated name menuItemEnabled() takes the last match,
// deniedControls() the first.
void Rights::setRows(const QString &userCode, QList<Entry> rows)
{
    m_state = State::Loaded;
    m_userCode = userCode.trimmed();
    m_error.clear();
    m_rows = std::move(rows);
}

void Rights::setFailed(const QString &userCode, const QString &error)
{
    m_state = State::Failed;
    m_userCode = userCode.trimmed();
    m_error = error;
    m_rows.clear();
}

void Rights::clear()
{
    m_state = State::NotLoaded;
    m_userCode.clear();
    m_error.clear();
    m_rows.clear();
}

// Failed counts as loaded too: it is a settled outcome for that operator, just like Admin.
bool Rights::isLoadedFor(const QString &userCode) const
{
    return m_state != State::NotLoaded && m_userCode.compare(userCode.trimmed(), Qt::CaseInsensitive) == 0;
}

// No value means the rights say nothing about this item, and callers then leave it as it is or
// allow it.
std::optional<bool> Rights::menuItemEnabled(const QString &name) const
{
    switch (m_state) {
    case State::NotLoaded:
        return std::nullopt;
    case State::Admin:
        return true;
    case State::Failed:
        // Harmless items get no answer instead of true, so applyToMenu() does not enable one that
        // is disabled for another reason.
        return harmlessMenuItem(name) ? std::nullopt : std::optional<bool>(false);
    case State::Loaded:
        break;
    }
    std::optional<bool> result;
    for (const Entry &e : m_rows)
        if (e.isForm && e.name.compare(name, Qt::CaseInsensitive) == 0)
            result = e.canPop;   // the last row wins, as the menu walk had it
    return result;
}

bool Rights::allows(const QString &menuItem) const
{
    if (m_state == State::NotLoaded)
        return true;   // before the login nothing is restricted yet
    return menuItemEnabled(menuItem).value_or(true);
}

QStringList Rights::deniedControls(const QString &menuItem) const
{
    if (m_state != State::Loaded)
        return {};
    // A separate flag is needed because key starts at 0, which would otherwise match rows whose
    // upKey is 0.
    int key = 0;
    bool found = false;
    for (const Entry &e : m_rows)
        if (e.name.compare(menuItem, Qt::CaseInsensitive) == 0) {
            // The menu item's mainKey is the upKey of its controls: with mainKey 12, the denied
            // rows with upKey 12 are returned, but not rows further down.
            key = e.mainKey;
            found = true;
            break;
        }
    if (!found)
        return {};
    QStringList out;
    for (const Entry &e : m_rows)
        if (e.upKey == key && !e.canPop)
            out << e.name;
    return out;
}

// The closers are tested first because they also begin with "btn". "btnSave" and "N12" are
// guarded; "btnClose", "N12a" and "n12" are not, as the pop-up pattern is case-sensitive.
bool Rights::isGuardedControlName(const QString &name)
{
    static const QRegularExpression popupItem(u"^N\\d+$"_s);
    static const QStringList closers = {u"btnClose"_s, u"btnExit"_s, u"btnCancel"_s};
    if (closers.contains(name, Qt::CaseInsensitive))
        return false;
    return name.startsWith(u"btn"_s, Qt::CaseInsensitive) || popupItem.match(name).hasMatch();
}

// Sets "enabled" by property name, so only QObject is needed here. Items without an answer are not
// touched.
void Rights::applyToMenu(QObject *menuBar) const
{
    if (!menuBar || m_state == State::Admin || m_state == State::NotLoaded)
        return;
    QList<QObject *> items;
    collectNamed(menuBar, items);
    for (QObject *o : std::as_const(items))
        if (const std::optional<bool> on = menuItemEnabled(o->objectName()))
            o->setProperty("enabled", *on);
}

// Only ever disables, so a control the window has switched off itself stays off.
void Rights::applyToWindow(const QString &menuItem, QObject *window) const
{
    if (!window || m_state == State::Admin || m_state == State::NotLoaded)
        return;
    QList<QObject *> controls;
    collectNamed(window, controls);
    if (m_state == State::Failed) {
        // A window marks the pop-up items that only close it ("vnCloses"); names alone do not
        // tell (the same N-number closes one window and writes in another).
        for (QObject *o : std::as_const(controls))
            if (isGuardedControlName(o->objectName()) && !o->property("vnCloses").toBool())
                o->setProperty("enabled", false);
        return;
    }
    const QStringList denied = deniedControls(menuItem);
    for (QObject *o : std::as_const(controls))
        if (denied.contains(o->objectName(), Qt::CaseInsensitive))
            o->setProperty("enabled", false);
}
