// Making the demo account set, as the account-set manager's "建立演示账套" does:
//   bench_demo TEMPLATE_DIR     (the folder holding vnSale.FDB and MUTILDB.FDB: build/bin/data)
#include "core/store/AccountSets.h"
#include "core/store/AppState.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_demo TEMPLATE_DIR\n");
        return 2;
    }
    const QString templates = QString::fromLocal8Bit(argv[1]);
    // Each run works in its own temporary folder with new copies of both databases, so a set made
    // in run 1 is not there in run 2. The three times can therefore be compared.
    for (int run = 1; run <= 3; ++run) {
        QTemporaryDir dir;
        QDir(dir.path()).mkpath(QStringLiteral("data"));
        for (const char *f : {"vnSale.FDB", "MUTILDB.FDB"}) {
            const QString to = dir.filePath(QStringLiteral("data/") + QLatin1StringView(f));
            QFile::copy(templates + u'/' + QLatin1StringView(f), to);
            // QFile::copy carries the source's permissions over, so a read-only template would
            // otherwise give a database that can't be written.
            QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
        }
        // The global state outlives the loop body; resetting it keeps the previous run's values
        // out of this one.
        G() = AppState{};
        G().AppPath = dir.path() + u'/';
        G().DBType = 326;
        AccountSets sets;
        if (!sets.open())
            return 1;
        QElapsedTimer t;
        // Started after open(), so the time covers making the set alone.
        t.start();
        const bool made = sets.addDemoAccountSet();
        std::printf("run %d: demo account set %s in %.2f s\n", run, made ? "made" : "NOT made", t.elapsed() / 1000.0);
        sets.close();
        if (!made)
            return 1;
    }
    return 0;
}
