/*
 * Builds a throwaway runtime folder from the template databases and resets the global state to
 * point at it. The data module is created on request and must go before the folder does, which the
 * destructor sees to.
 */
#include "TestAccountSet.h"

#include "TestPaths.h"
#include "core/store/AppState.h"
#include "core/store/UnitDm.h"

#include <QDir>
#include <QFile>

TestAccountSet::TestAccountSet(const QString &dbName)
    : m_name(dbName)
{
    QDir root(m_dir.path());
    root.mkpath(QStringLiteral("data"));
    root.mkpath(QStringLiteral("GridDB"));
    const QString file = dbFile();
    QFile::copy(QDir(templateDir()).filePath(QStringLiteral("vnSale.FDB")), file);
    // A copy inherits the template's permissions, so a read-only template would give a database
    // that cannot be written.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    const QString tpl = root.filePath(QStringLiteral("data/vnSale.FDB"));
    QFile::copy(QDir(templateDir()).filePath(QStringLiteral("vnSale.FDB")), tpl);
    QFile::setPermissions(tpl, QFile::ReadOwner | QFile::WriteOwner);
    const QString list = root.filePath(QStringLiteral("data/MUTILDB.FDB"));
    QFile::copy(QDir(templateDir()).filePath(QStringLiteral("MUTILDB.FDB")), list);
    QFile::setPermissions(list, QFile::ReadOwner | QFile::WriteOwner);

    // Starts from a blank state so that nothing an earlier test set carries over.
    G() = AppState{};
    G().AppPath = appPath();
    G().DBName = m_name;
    G().DBType = 326;
    G().UserCode = QStringLiteral("admin");
    G().UserName = QStringLiteral("admin");
}

TestAccountSet::~TestAccountSet() { disconnect(); }

QString TestAccountSet::appPath() const { return m_dir.path() + u'/'; }
QString TestAccountSet::dbFile() const { return appPath() + QStringLiteral("data/") + m_name + QStringLiteral(".FDB"); }

Tdm *TestAccountSet::connect()
{
    m_dm = std::make_unique<Tdm>();
    // A failed start drops the module, so the caller gets null.
    if (!m_dm->DataModuleCreate())
        m_dm.reset();
    return m_dm.get();
}

void TestAccountSet::disconnect() { m_dm.reset(); }
