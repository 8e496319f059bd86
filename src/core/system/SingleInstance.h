#pragma once

#include <QString>
#include <memory>

class QLockFile;

// One copy of the program per machine. The lock is a file that names the owning process, so
// a lock left behind by a copy that crashed is recognised as stale and taken over.
class SingleInstance
{
public:
    // The lock lives in the system's temporary folder unless VARNOK_LOCK_DIR names another.
    explicit SingleInstance(const QString &name = QStringLiteral("vnIOApp"));
    ~SingleInstance();

    bool tryAcquire();   // false: another copy holds it
    void release();      // before a restart starts the next copy
    QString lockPath() const { return m_path; }

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
};
