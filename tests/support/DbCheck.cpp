#include "DbCheck.h"

#include <QProcess>

bool PassesGfix(const QString &path, QString *report)
{
    QProcess gfix;
    gfix.setProcessChannelMode(QProcess::MergedChannels);
    gfix.start(QStringLiteral("gfix"), {QStringLiteral("-v"), QStringLiteral("-full"), QStringLiteral("-user"),
                                        QStringLiteral("SYSDBA"), path});
    const bool finished = gfix.waitForFinished(120000);
    const QByteArray out = gfix.readAll();
    *report = QString::fromLocal8Bit(out);
    if (!finished || gfix.exitCode() != 0)
        return false;
    for (const QByteArray &line : out.split('\n')) {
        const QByteArray l = line.trimmed();
        if (l.isEmpty() || l == "Summary of validation errors")
            continue;
        // "Number of database page warnings", "Number of pointer page warnings": space the
        // engine allocated and had not yet recorded everywhere; errors fail.
        if (!(l.startsWith("Number of ") && l.contains(" warnings")))
            return false;
    }
    return true;
}
