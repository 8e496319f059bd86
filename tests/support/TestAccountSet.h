#pragma once

#include <QString>
#include <QTemporaryDir>
#include <memory>

class Tdm;

// A runtime folder of its own for one test: data/ with a fresh copy of the template account
// set (and the list database), G() pointed at it, and optionally a connected data module.
class TestAccountSet
{
public:
    explicit TestAccountSet(const QString &dbName = QStringLiteral("test"));
    ~TestAccountSet();

    QString appPath() const;            // with trailing '/'
    QString dbFile() const;
    // Creates Tdm and runs DataModuleCreate(); returns it (owned by this object).
    Tdm *connect();
    Tdm *dm() const { return m_dm.get(); }
    void disconnect();

private:
    QTemporaryDir m_dir;
    QString m_name;
    std::unique_ptr<Tdm> m_dm;
};
