#pragma once

#include <QSize>
#include <QString>
#include <functional>

class SingleInstance;

inline constexpr char16_t kAppTitle[] = u"Varnok出入库管理软件";

// True for screens below 1024 × 768, which get a notice at start-up.
bool IsSmallScreen(const QSize &screen);

// The program from its first step to its end; returns the process exit code.
// appDir replaces the executable's folder (tests run the program on a folder of their own).
int RunProgram(SingleInstance &instance, const QString &appDir = {});

// What a termination signal does once a database is open: closes the windows, top-most dialog
// first and the main window last, rolls back what is open and disconnects, releases the
// single-instance lock and ends the process with 128 + the signal's number through exitFn
// (by default at once: nothing of the unwound dialogs' callers must run against closed
// connections).
void EndProgramOnSignal(SingleInstance &instance, int signal, const std::function<void(int)> &exitFn = {});
