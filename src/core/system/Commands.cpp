#include "core/system/Commands.h"

#include <QHash>

namespace {
QHash<QString, Commands::Command> &registry()
{
    static QHash<QString, Commands::Command> map;
    return map;
}
} // namespace

namespace Commands {

void Register(const QString &name, Command command) { registry().insert(name, std::move(command)); }

bool Has(const QString &name) { return registry().contains(name); }

bool Run(const QString &name)
{
    const auto it = registry().constFind(name);
    if (it == registry().constEnd() || !*it)
        return false;
    // A copy: the command may register or clear commands while it runs.
    const Command command = *it;
    command();
    return true;
}

void Clear() { registry().clear(); }

} // namespace Commands
