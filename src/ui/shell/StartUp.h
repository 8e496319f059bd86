#pragma once

#include <QSize>
#include <QString>

class SingleInstance;

inline constexpr char16_t kAppTitle[] = u"Varnok出入库管理软件";

// True for screens below 1024 × 768, which get a notice at start-up.
bool IsSmallScreen(const QSize &screen);

// The program from its first step to its end; returns the process exit code.
// appDir replaces the executable's folder (tests run the program on a folder of their own).
int RunProgram(SingleInstance &instance, const QString &appDir = {});
