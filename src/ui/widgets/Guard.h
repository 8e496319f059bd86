#pragma once

#include <QString>
#include <functional>

// Runs one operation of a window. A failure (a database error, a broken value) is shown with
// its own text after the prefix, and the window keeps working. Returns whether it succeeded.
bool Guarded(const std::function<void()> &operation,
             const QString &prefix = QStringLiteral("操作失败，错误信息："));
