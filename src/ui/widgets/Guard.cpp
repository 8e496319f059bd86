/*
 * Runs a callable and turns a std::exception into an error box and false; other thrown types pass
 * through to the caller.
 */
#include "ui/widgets/Guard.h"

#include "core/base/Prompter.h"
#include "core/sql/SqlError.h"

#include <exception>

bool Guarded(const std::function<void()> &operation, const QString &prefix)
{
    try {
        operation();
        return true;
    } catch (const std::exception &e) {
        ShowError(prefix + ErrorText(e), QStringLiteral("错误提示"));
    }
    return false;
}
