/*
 * Holds the process-wide state, built on the first G() call.
 */
#include "core/store/AppState.h"

bool AppState::isAdmin() const
{
    return UserCode.trimmed().compare(QLatin1StringView("admin"), Qt::CaseInsensitive) == 0;
}

AppState &G()
{
    static AppState state;
    return state;
}
