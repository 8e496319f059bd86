#pragma once

#include <QString>
#include <functional>

// The program's commands by name: each subsystem registers what its menu items, home-page
// buttons and start-up steps run, and the main window runs them by the item's objectName.
// Nothing here knows a widget, so the shell and the subsystems never include each other.
namespace Commands {

using Command = std::function<void()>;

void Register(const QString &name, Command command);   // a second registration replaces the first
bool Has(const QString &name);
// Runs the command; false when nothing is registered under the name.
bool Run(const QString &name);
void Clear();   // tests start from an empty registry

} // namespace Commands
