#include "core/system/TerminationSignals.h"

#include "core/sql/Connection.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QSqlDatabase>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace TerminationSignals {
namespace {
int g_fds[2] = {-1, -1};
std::function<void(int)> g_hook;
QSocketNotifier *g_notifier = nullptr;
bool g_installed = false;

volatile sig_atomic_t g_pending = 0;

void onSignal(int sig)
{
    // A second signal while the first still waits for the event loop (a window blocked in a
    // database call): the default action ends the process.
    if (g_pending) {
        ::signal(sig, SIG_DFL);
        ::raise(sig);
        return;
    }
    g_pending = 1;
    // Only what is safe in a signal handler: one write, errno kept.
    const int saved = errno;
    const char c = char(sig);
    [[maybe_unused]] const auto n = ::write(g_fds[0], &c, 1);
    errno = saved;
}

void deliver()
{
    char c = 0;
    if (::read(g_fds[1], &c, 1) != 1)
        return;
    g_pending = 0;   // the event loop is alive: the next signal comes this way again
    if (g_hook)
        g_hook(int(c));
}
} // namespace

void install();

void setHook(std::function<void(int)> hook)
{
    g_hook = std::move(hook);
    // Every connection the program opens puts our handlers back after its attach.
    Connection::SetAfterAttach(&afterAttach);
    // Without a hook nobody reads the pipe: the signals get their default action back.
    if (!g_hook && g_installed) {
        for (int sig : {SIGTERM, SIGINT, SIGHUP})
            ::signal(sig, SIG_DFL);
        g_installed = false;
    }
    // From before the first attach: the client library keeps a handler it finds in place and
    // calls it beside its own, so a signal during an attach still reaches us.
    if (g_hook)
        install();
}

bool installed()
{
    if (!g_installed)
        return false;
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction now {};
        if (::sigaction(sig, nullptr, &now) != 0 || now.sa_handler != onSignal)
            return false;
    }
    return true;
}

void afterAttach() { install(); }

void install()
{
    if (!g_hook || !QCoreApplication::instance())
        return;
    if (g_fds[0] < 0) {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_fds) != 0)
            return;
        g_notifier = new QSocketNotifier(qintptr(g_fds[1]), QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(g_notifier, &QSocketNotifier::activated, g_notifier, [] { deliver(); });
    }
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &sa, nullptr);
    g_installed = true;
}

void rollBackAndDisconnectAll()
{
    // Every connection's work is taken back first: a detach that takes long (the engine
    // tidying its shared monitoring data) must not leave another connection's work open.
    const QStringList names = QSqlDatabase::connectionNames();
    for (const QString &name : names) {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isOpen())
            db.rollback();   // without a transaction of ours the driver refuses; that is fine
    }
    for (const QString &name : names) {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isOpen())
            db.close();
    }
}

} // namespace TerminationSignals
