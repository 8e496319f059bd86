#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <csignal>
#include <sys/resource.h>

// For a child process that must show a bounded appetite: caps its address space at what it
// takes now plus extraMb, and lets a crash end it at once (the test library's crash handler
// would wait for a thread a forked child does not have).
inline void CapAddressSpace(qint64 extraMb)
{
    for (int sig : {SIGABRT, SIGSEGV, SIGBUS})
        ::signal(sig, SIG_DFL);
    long vmKb = 0;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmSize:"))
                vmKb = line.mid(7).trimmed().split(' ').first().toLong();
    const rlim_t bytes = rlim_t(vmKb + extraMb * 1024) * 1024;
    const rlimit cap{bytes, bytes};
    ::setrlimit(RLIMIT_AS, &cap);
}
