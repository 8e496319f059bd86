#include "core/system/SingleInstance.h"

#include <QDir>
#include <QLockFile>
#include <unistd.h>

SingleInstance::SingleInstance(const QString &name)
{
    QString dir = qEnvironmentVariable("VARNOK_LOCK_DIR");
    if (dir.isEmpty())
        dir = QDir::tempPath();
    // One copy per user: the temporary folder is shared by every user of the machine, and a
    // lock another user left there could not even be removed.
    m_path = QDir(dir).filePath(name + QStringLiteral(".%1.lock").arg(::getuid()));
    m_lock = std::make_unique<QLockFile>(m_path);
    m_lock->setStaleLockTime(0);   // only a dead owner makes the lock stale, never its age
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::tryAcquire()
{
    if (m_lock->isLocked())
        return true;
    if (m_lock->tryLock(0))
        return true;
    if (m_lock->error() == QLockFile::LockFailedError && m_lock->removeStaleLockFile())
        return m_lock->tryLock(0);
    return false;
}

void SingleInstance::release()
{
    if (m_lock->isLocked())
        m_lock->unlock();
}
