#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class QObject;

// The logged-in operator's rights, read once at login. The administrator has every right
// and nothing is read for him. When the rows cannot be read the object fails closed: every
// guarded command and control counts as denied until the rights are read again.
class Rights
{
public:
    struct Entry
    {
        int mainKey = 0;
        int upKey = 0;
        QString name;       // the objectName of the menu item or control
        bool canPop = false;
        bool isForm = false;   // a main-menu command (IFFORM=1) rather than a control of a window
    };
    enum class State { NotLoaded, Admin, Loaded, Failed };

    void setAdmin(const QString &userCode);
    void setRows(const QString &userCode, QList<Entry> rows);
    void setFailed(const QString &userCode, const QString &error);
    void clear();

    State state() const { return m_state; }
    QString userCode() const { return m_userCode; }
    QString error() const { return m_error; }
    bool isLoadedFor(const QString &userCode) const;

    // The state a main-menu item gets: nullopt when the operator has no row for it (the item
    // keeps its state). Failed rights deny everything but the items that only touch this
    // workstation or the operator himself.
    std::optional<bool> menuItemEnabled(const QString &name) const;
    // Whether a command may run (pickers ask this of the list behind their "新增").
    bool allows(const QString &menuItem) const;
    // The controls of the window opened by the menu command that the operator may not use.
    QStringList deniedControls(const QString &menuItem) const;

    // Applies the rights to a menu bar (items at any depth, by objectName ignoring case)
    // and to a window's controls under a menu command. Objects are reached through their
    // "enabled" property, so this works on any QObject tree.
    void applyToMenu(QObject *menuBar) const;
    void applyToWindow(const QString &menuItem, QObject *window) const;

    // True for control names that fail closed when the rights cannot be read: the working
    // buttons and their pop-up twins, never the buttons that close a window (pop-up items that
    // close carry the property "vnCloses").
    static bool isGuardedControlName(const QString &name);

private:
    State m_state = State::NotLoaded;
    QString m_userCode, m_error;
    QList<Entry> m_rows;
};
