#pragma once

#include <functional>

// SIGTERM, SIGINT and SIGHUP end the program in order instead of killing it with work open.
// The Firebird client library installs its own handlers for them when it first attaches a
// database (they end every connection and leave the process running), so ours are put in
// place as soon as the program sets its hook, and again after every attempt to attach,
// whether it succeeded or not (afterAttach(), called by the code that opens connections). A handler only writes the signal's number into a socket pair; the
// event loop reads it and calls the hook, where anything may be done.
// Nothing is installed until the program sets a hook: tests and tools keep the defaults.
namespace TerminationSignals {

void setHook(std::function<void(int signal)> hook);
// Installs the handlers when a hook is set; cheap, and safe to call after every attach.
void afterAttach();
// Whether our handlers are the ones in place now.
bool installed();

// Rolls back the open transaction of every database connection and closes them all.
void rollBackAndDisconnectAll();

} // namespace TerminationSignals
