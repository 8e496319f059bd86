#pragma once

#include "core/store/AppState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

// The benchmarks' runtime folder: data/large.FDB a link to the large account set given on the
// command line, G() pointed at it. The caller connects its data module.
inline QString UseLargeSet(const QTemporaryDir &dir, const char *argument)
{
    const QString file = QFileInfo(QString::fromLocal8Bit(argument)).absoluteFilePath();
    G().AppPath = dir.path() + u'/';
    QDir(dir.path()).mkpath(QStringLiteral("data"));
    QFile::link(file, dir.path() + QStringLiteral("/data/large.FDB"));
    G().DBName = QStringLiteral("large");
    return file;
}
