/*
 * Chooses the folder the program works in and, for an installed copy, fills it from the installed
 * templates. Prepare stops at the executable's own folder when the template set is there;
 * otherwise it picks the user's data home, makes the subfolders and copies in what is absent or
 * outdated. Errors come back as text in Result, whose path is set only on success. Nothing is
 * remembered between calls, so a later call can finish one that failed partway.
 */
#include "core/system/RuntimeFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace RuntimeFolder {
namespace {

const QString kTemplateSet = u"data/vnSale.FDB"_s;

// Copies through a temporary name, so a copy cut short never looks like a whole file.
bool copyWhole(const QString &from, const QString &to, QString *error)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = u"不能读取“%1”：%2"_s.arg(QDir::toNativeSeparators(from), in.errorString());
        return false;
    }
    QSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly)) {
        *error = u"不能建立“%1”：%2"_s.arg(QDir::toNativeSeparators(to), out.errorString());
        return false;
    }
    char buf[1 << 16];
    for (;;) {
        const qint64 n = in.read(buf, sizeof buf);
        // A negative count is a read error and a short write an output error; the message below
        // takes its text from the side that failed.
        if (n < 0 || (n > 0 && out.write(buf, n) != n)) {
            *error = u"复制“%1”失败：%2"_s.arg(QDir::toNativeSeparators(from),
                                            n < 0 ? in.errorString() : out.errorString());
            out.cancelWriting();
            return false;
        }
        if (n == 0)
            break;
    }
    // Only the commit puts the new content under the target name; until then an older file there
    // stays intact.
    if (!out.commit()) {
        *error = u"复制“%1”失败：%2"_s.arg(QDir::toNativeSeparators(from), out.errorString());
        return false;
    }
    QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

// The template account set is the program's, not the user's: a newer installed one replaces it.
bool sameFile(const QString &a, const QString &b)
{
    const QFileInfo x(a), y(b);
    // Contents are not compared: with equal sizes, a copy dated 12:00 matches a source dated 11:00
    // but not one dated 13:00.
    return x.exists() && y.exists() && x.size() == y.size() && x.lastModified() <= y.lastModified();
}

} // namespace

QString EngineLockFolder(const QString &root) { return QDir::cleanPath(root + u"/.firebird"_s) + u'/'; }

QString TemplateFolder(const QString &exeDir)
{
    // cleanPath folds the "..", so /usr/bin gives /usr/share/varnok/.
    return QDir::cleanPath(exeDir + u"/../share/varnok"_s) + u'/';
}

Result Prepare(const QString &exeDir, const QString &userDataHome)
{
    Result r;
    const QString beside = QDir::cleanPath(exeDir) + u'/';
    if (QFile::exists(beside + kTemplateSet)) {
        r.path = beside;
        return r;
    }
    // Set before the first check that can fail, so a failed result also says installed.
    r.installed = true;
    const QString templates = TemplateFolder(exeDir);
    if (!QFile::exists(templates + kTemplateSet)) {
        r.error = u"找不到账套模板文件“%1”，程序安装不完整，请重新安装。"_s.arg(QDir::toNativeSeparators(templates + kTemplateSet));
        return r;
    }
    QString home = userDataHome;
    if (home.isEmpty())
        home = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative path would depend on the current directory, so it is dropped like an empty one.
    if (home.isEmpty() || !QDir::isAbsolutePath(home))
        home = QDir::homePath() + u"/.local/share"_s;
    const QString root = QDir::cleanPath(home + u"/varnok"_s) + u'/';
    for (const QString &sub : {u"data"_s, u"Backup"_s, u"GridDB"_s, u"Reports"_s, u"Excel"_s, u".firebird"_s}) {
        if (!QDir().mkpath(root + sub)) {
            r.error = u"不能建立数据文件夹“%1”。"_s.arg(QDir::toNativeSeparators(root + sub));
            return r;
        }
    }
    QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Every installed file the user does not have yet; the template account set also when a
    // newer one was installed. The account-set list and everything else of the user's stays.
    for (QDirIterator it(templates, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString from = it.next();
        const QString rel = QDir(templates).relativeFilePath(from);
        const QString to = root + rel;
        const bool isTemplate = rel == kTemplateSet;
        // An existing file is skipped unless it is the template set and sameFile finds it
        // outdated.
        if (QFile::exists(to) && !(isTemplate && !sameFile(from, to)))
            continue;
        if (!QDir().mkpath(QFileInfo(to).absolutePath())) {
            r.error = u"不能建立数据文件夹“%1”。"_s.arg(QDir::toNativeSeparators(QFileInfo(to).absolutePath()));
            return r;
        }
        // Files copied before a failure stay, and the next call skips them.
        if (!copyWhole(from, to, &r.error))
            return r;
        if (isTemplate)
            QFile(to).setFileTime(QFileInfo(from).lastModified(), QFileDevice::FileModificationTime);
    }
    r.path = root;
    return r;
}

} // namespace RuntimeFolder
