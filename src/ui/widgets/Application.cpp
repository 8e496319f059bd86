/*
 * Runs every event delivery inside a try block, so an exception thrown by a handler ends in an
 * error message instead of leaving the event loop.
 */
#include "ui/widgets/Application.h"

#include "core/base/Prompter.h"
#include "core/sql/SqlError.h"

#include <exception>

bool VnApplication::notify(QObject *receiver, QEvent *event)
{
    // SqlError is caught ahead of the general handlers so that its own message() text is shown.
    try {
        return QApplication::notify(receiver, event);
    } catch (const SqlError &e) {
        ShowError(QStringLiteral("操作失败，错误信息：") + e.message(), QStringLiteral("错误提示"));
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("操作失败，错误信息：") + QString::fromUtf8(e.what()), QStringLiteral("错误提示"));
    } catch (...) {
        ShowError(QStringLiteral("操作失败，发生了未知错误。"), QStringLiteral("错误提示"));
    }
    // Reached only after a caught exception: the event counts as not handled.
    return false;
}
