#include "core/maintenance/Backup.h"

#include "core/sql/Connection.h"

#include "core/base/Common.h"
#include "core/base/IniFile.h"
#include "core/sql/NativeFirebird.h"
#include "core/sql/SqlError.h"
#include "core/sql/SqlText.h"
#include "core/store/AppState.h"
#include "core/store/SysSettings.h"
#include "core/store/UnitDm.h"
#include "core/system/TerminationSignals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

using namespace Qt::StringLiterals;

namespace Backup {

namespace {

constexpr qint64 kPiece = 1024 * 1024;
int g_servicePort = LineClient::kServicePort;

// A copy read while the database is in backup mode still says so in its header page, and the
// engine would look for the change file beside it. Clearing the mode, as nbackup's fix-up
// does, makes the copy an ordinary database. Header page: type 1 at offset 0, flags at 42,
// the backup mode in bits 0x0C00.
void clearBackupMode(QByteArray &firstPiece)
{
    if (firstPiece.size() < 44 || firstPiece[0] != char(1))
        return;
    firstPiece[43] = char(quint8(firstPiece[43]) & ~0x0C);
}

bool compress(QFile &in, QIODevice &out, bool frozen, QString *error, const std::function<bool()> &cancelled = {})
{
    const qint64 size = in.size();
    if (size <= 0 || quint64(size) > 0xFFFFFFFFULL) {
        *error = u"数据库文件的大小（%1字节）不能备份。"_s.arg(size);
        return false;
    }
    char header[4];
    for (int i = 0; i < 4; ++i)
        header[i] = char((quint64(size) >> (8 * i)) & 0xFF);
    if (out.write(header, 4) != 4) {
        *error = u"写入备份文件出错：%1"_s.arg(out.errorString());
        return false;
    }
    z_stream zs{};
    if (deflateInit(&zs, Z_BEST_COMPRESSION) != Z_OK) {
        *error = u"压缩数据出错。"_s;
        return false;
    }
    QByteArray outBuf(kPiece, Qt::Uninitialized);
    qint64 left = size;
    bool first = true;
    bool ok = true;
    int rc = Z_OK;
    while (ok && rc != Z_STREAM_END) {
        QByteArray piece;
        if (cancelled && cancelled()) {
            *error = u"备份已取消。"_s;
            ok = false;
            break;
        }
        if (left > 0) {
            piece = in.read(std::min(left, kPiece));
            if (piece.isEmpty()) {
                *error = u"读取数据库文件出错：%1"_s.arg(in.errorString());
                ok = false;
                break;
            }
            if (first && frozen)
                clearBackupMode(piece);
            first = false;
            left -= piece.size();
        }
        zs.next_in = reinterpret_cast<Bytef *>(piece.data());
        zs.avail_in = uInt(piece.size());
        const int flush = left > 0 ? Z_NO_FLUSH : Z_FINISH;
        do {
            zs.next_out = reinterpret_cast<Bytef *>(outBuf.data());
            zs.avail_out = uInt(outBuf.size());
            rc = deflate(&zs, flush);
            if (rc == Z_STREAM_ERROR) {
                *error = u"压缩数据出错。"_s;
                ok = false;
                break;
            }
            const qint64 have = outBuf.size() - zs.avail_out;
            if (have > 0 && out.write(outBuf.constData(), have) != have) {
                *error = u"写入备份文件出错：%1"_s.arg(out.errorString());
                ok = false;
                break;
            }
        } while (zs.avail_out == 0);
    }
    deflateEnd(&zs);
    return ok;
}

// A temporary file beside the target that takes the target's name only when it is complete,
// and never over an existing file.
class PendingFile
{
public:
    explicit PendingFile(const QString &target)
        : m_target(target), m_tmp(QFileInfo(target).absolutePath() + u"/.vn_backup_XXXXXX"_s)
    {
    }
    bool open(QString *error)
    {
        if (m_tmp.open())
            return true;
        *error = m_tmp.errorString();
        return false;
    }
    QIODevice &device() { return m_tmp; }
    bool commit(QString *error)
    {
        if (!m_tmp.flush()) {
            *error = m_tmp.errorString();
            return false;
        }
        if (::fsync(m_tmp.handle()) != 0) {
            *error = QString::fromLocal8Bit(strerror(errno));
            return false;
        }
        m_tmp.close();
        // rename refuses an existing target
        if (!QFile::rename(m_tmp.fileName(), m_target)) {
            *error = QFile::exists(m_target) ? u"文件%1已经存在。"_s.arg(m_target) : m_tmp.errorString();
            return false;
        }
        m_tmp.setAutoRemove(false);
        return true;
    }

private:
    QString m_target;
    QTemporaryFile m_tmp;
};

// Puts a file's (or a folder's entries') data on the disk before the next step relies on it.
bool syncPath(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// The account-set file is "held by another program" when it cannot be locked: the engine
// locks a database file for as long as it has it open.
bool heldElsewhere(const QString &file, QString *error)
{
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = QString::fromLocal8Bit(strerror(errno));
        return true;
    }
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    if (locked)
        *error = QString::fromLocal8Bit(strerror(errno));
    ::close(fd);
    return locked;
}

} // namespace

bool WriteFrozenStream(const DbAccess &access, QIODevice &out, QString *error)
{
    static std::atomic<int> counter{0};
    const QString connName = u"vn_backup_%1"_s.arg(++counter);
    bool ok = false;
    {
        QSqlDatabase db;
        QString attachError;
        const Connection::Target target{access.file, access.host, access.port, access.user, access.password};
        auto attach = [&] {
            db = QSqlDatabase();   // the name is opened anew: no handle of the old one is kept
            try {
                db = Connection::Open(connName, target);
                return true;
            } catch (const SqlError &e) {
                attachError = e.message();
                return false;
            }
        };
        if (!attach()) {
            *error = u"连接数据库失败：%1"_s.arg(attachError);
        } else {
            QString beginError;
            auto beginBackup = [&] {
                QSqlQuery begin(db);
                const bool done = begin.exec(u"ALTER DATABASE BEGIN BACKUP"_s);
                beginError = done ? QString() : DriverText(begin.lastError());
                return done;
            };
            bool begun = beginBackup();
            if (!begun && beginError.contains(u"already in the physical backup mode"_s, Qt::CaseInsensitive)) {
                // Left so by a backup that ended in the middle of its copy: end it and begin
                // again, each on a fresh attachment (the failed statement's transaction would
                // count as a concurrent ALTER DATABASE).
                db.close();
                bool ended = false;
                if (attach()) {
                    QSqlQuery stale(db);
                    ended = stale.exec(u"ALTER DATABASE END BACKUP"_s);
                    if (!ended)
                        beginError = DriverText(stale.lastError());
                }
                db.close();
                if (ended && attach())
                    begun = beginBackup();
            }
            if (!begun) {
                *error = u"锁定数据库失败：%1"_s.arg(beginError);
            } else {
                // From here on the engine writes changes beside the file, not into it.
                QFile in(access.file);
                if (!in.open(QIODevice::ReadOnly))
                    *error = u"读取数据库文件出错：%1"_s.arg(in.errorString());
                else
                    ok = compress(in, out, true, error, access.cancelled);
                in.close();
                QSqlQuery end(db);
                if (!end.exec(u"ALTER DATABASE END BACKUP"_s)) {
                    if (ok)
                        *error = u"解除数据库锁定失败：%1"_s.arg(DriverText(end.lastError()));
                    ok = false;
                }
            }
            db.close();
        }
    }
    Connection::Remove(connName);
    return ok;
}

bool CompressTo(QFile &in, QIODevice &out, QString *error) { return compress(in, out, false, error); }

bool DecompressTo(QIODevice &in, QIODevice &out, QString *error, bool *corrupt)
{
    *corrupt = false;
    const QByteArray header = in.read(4);
    if (header.size() != 4) {
        *corrupt = true;
        *error = u"备份文件不完整。"_s;
        return false;
    }
    quint32 len = 0;
    for (int i = 0; i < 4; ++i)
        len |= quint32(quint8(header[i])) << (8 * i);
    if (len == 0) {
        *corrupt = true;
        *error = u"备份文件不完整。"_s;
        return false;
    }
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) {
        *error = u"解压数据出错。"_s;
        return false;
    }
    QByteArray outBuf(kPiece, Qt::Uninitialized);
    quint64 produced = 0;
    int rc = Z_OK;
    bool ok = true;
    QByteArray piece;
    while (ok && rc != Z_STREAM_END) {
        if (zs.avail_in == 0) {
            piece = in.read(kPiece);
            if (piece.isEmpty()) {
                if (!in.atEnd()) {
                    *error = u"读取备份文件出错：%1"_s.arg(in.errorString());
                } else {
                    *corrupt = true;
                    *error = u"备份文件不完整。"_s;
                }
                ok = false;
                break;
            }
            zs.next_in = reinterpret_cast<Bytef *>(piece.data());
            zs.avail_in = uInt(piece.size());
        }
        zs.next_out = reinterpret_cast<Bytef *>(outBuf.data());
        zs.avail_out = uInt(outBuf.size());
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) {
            *corrupt = true;
            *error = u"备份文件已损坏。"_s;
            ok = false;
            break;
        }
        const qint64 have = outBuf.size() - zs.avail_out;
        produced += quint64(have);
        if (produced > len) {
            *corrupt = true;
            *error = u"备份文件已损坏。"_s;
            ok = false;
            break;
        }
        if (have > 0 && out.write(outBuf.constData(), have) != have) {
            *error = u"写入数据文件出错：%1"_s.arg(out.errorString());
            ok = false;
            break;
        }
    }
    if (ok && (produced != len || zs.avail_in != 0 || !in.atEnd())) {
        *corrupt = true;
        *error = u"备份文件已损坏。"_s;
        ok = false;
    }
    inflateEnd(&zs);
    return ok;
}

QString LiveFile()
{
    return QFileInfo(G().AppPath + u"data/"_s + G().DBName + u".FDB"_s).absoluteFilePath();
}

QString MenuTarget(const QString &chosen)
{
    const QString name = chosen.trimmed();
    if (name.endsWith(u".fdb"_s, Qt::CaseInsensitive) || name.endsWith(u".fbz"_s, Qt::CaseInsensitive))
        return name.left(name.size() - 4) + u".fbz"_s;
    return name + u".fbz"_s;
}

QString ExitTarget(const QString &folder, const QDateTime &now)
{
    QString dir = QDir::cleanPath(folder);
    return dir + u'/' + now.toString(u"yyyy-MM-dd hh_mm_ss"_s) + u".fbz"_s;
}

Result BackupLive(const QString &target)
{
    Result r;
    const QString live = LiveFile();
    if (QFile::exists(target)) {
        r.outcome = Outcome::Exists;
        return r;
    }
    PendingFile out(target);
    if (!out.open(&r.error)) {
        r.outcome = Outcome::TargetFailed;
        return r;
    }
    if (!WriteFrozenStream({.file = live}, out.device(), &r.error)) {
        r.outcome = r.error.startsWith(u"写入备份文件出错"_s) ? Outcome::TargetFailed : Outcome::SourceFailed;
        return r;
    }
    if (!out.commit(&r.error)) {
        r.outcome = QFile::exists(target) ? Outcome::Exists : Outcome::TargetFailed;
        return r;
    }
    r.outcome = Outcome::Done;
    return r;
}

namespace {
constexpr char kAsideMark[] = ".before-restore-";
constexpr char kRestoringMark[] = ".restoring";

bool writeMarker(const QString &path, const QString &asideName)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(asideName.toUtf8()) < 0 || !f.flush()
        || ::fsync(f.handle()) != 0)
        return false;
    f.close();
    return syncPath(QFileInfo(path).absolutePath());
}

// Gives the live set its second name back: renamed over it, or, when both names are still the
// same file (cut short before the swap), the second name dropped. True when the file put back
// differs from what was live.
bool restoreAside(const QString &aside, const QString &live)
{
    struct stat a {}, l {};
    const bool same = ::stat(QFile::encodeName(aside).constData(), &a) == 0
                      && ::stat(QFile::encodeName(live).constData(), &l) == 0 && a.st_dev == l.st_dev
                      && a.st_ino == l.st_ino;
    if (same) {
        ::unlink(QFile::encodeName(aside).constData());
        return false;
    }
    return ::rename(QFile::encodeName(aside).constData(), QFile::encodeName(live).constData()) == 0;
}
constexpr int kInspectMs = 20000;

// Copies a file piece by piece into an open device.
bool copyInto(const QString &from, QIODevice &out, QString *error)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = in.errorString();
        return false;
    }
    for (;;) {
        const QByteArray piece = in.read(kPiece);
        if (piece.isEmpty()) {
            if (!in.atEnd()) {
                *error = in.errorString();
                return false;
            }
            return true;
        }
        if (out.write(piece) != piece.size()) {
            *error = out.errorString();
            return false;
        }
    }
}

// Looks at a candidate before it may replace the live set: an account set of ours, and no
// database triggers (a trigger on connecting would run, or never end, each time the program
// opens it). It is opened without its triggers, on a throwaway copy (the engine writes to a
// file it opens, and the set restored must be the backup's own bytes). Empty when acceptable.
QString inspectCandidate(const QString &candidate, const QString &dataDir)
{
    QTemporaryFile probe(dataDir + u"/.vn_probe_XXXXXX"_s);
    QString error;
    if (!probe.open() || !copyInto(candidate, probe, &error) || !probe.flush())
        return error.isEmpty() ? probe.errorString() : error;
    probe.close();
    try {
        const NativeFirebird::FileFacts facts = NativeFirebird::InspectFile(probe.fileName(), kInspectMs);
        TerminationSignals::afterAttach();
        if (!facts.hasBillTable)
            return u"所选文件中没有单据表。"_s;
        if (facts.databaseTriggers > 0)
            return u"所选文件带有数据库触发器，不能作为账套恢复。"_s;
        return {};
    } catch (const SqlError &e) {
        TerminationSignals::afterAttach();
        return e.message().replace(probe.fileName(), u"所选文件"_s);
    }
}
} // namespace

RestoreResult Restore(const QString &chosen, const std::function<void()> &beforeOpen)
{
    RestoreResult r;
    const QString source = chosen.trimmed();
    if (source.isEmpty() || !QFileInfo(source).isFile()) {
        r.outcome = RestoreOutcome::SourceMissing;
        return r;
    }
    const QString live = LiveFile();
    const QString dataDir = QFileInfo(live).absolutePath();
    const bool packed = source.endsWith(u".fbz"_s, Qt::CaseInsensitive);
    if (!packed && QFileInfo(source).canonicalFilePath() == QFileInfo(live).canonicalFilePath()) {
        // The live file restored onto itself: nothing to do, and nothing may be lost.
        r.outcome = RestoreOutcome::Restored;
        Tdm::instance()->WriteLog(u"执行账套恢复操作"_s);
        return r;
    }

    // The new set is made complete in a file of our own beside the live one first: a stream
    // that does not unpack, or a file that is not a sound account set, leaves the live set
    // alone and connected.
    QTemporaryFile candidate(dataDir + u"/.vn_restore_XXXXXX"_s);
    if (!candidate.open()) {
        r.outcome = RestoreOutcome::ReadFailed;
        r.error = candidate.errorString();
        return r;
    }
    if (packed) {
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly)) {
            r.outcome = RestoreOutcome::ReadFailed;
            r.error = in.errorString();
            return r;
        }
        bool corrupt = false;
        if (!DecompressTo(in, candidate, &r.error, &corrupt) || !candidate.flush()) {
            r.outcome = corrupt ? RestoreOutcome::Corrupt : RestoreOutcome::ReadFailed;
            if (!corrupt && r.error.isEmpty())
                r.error = candidate.errorString();
            return r;
        }
    } else if (!copyInto(source, candidate, &r.error) || !candidate.flush()) {
        r.outcome = RestoreOutcome::ReadFailed;
        if (r.error.isEmpty())
            r.error = candidate.errorString();
        return r;
    }
    if (::fsync(candidate.handle()) != 0) {
        r.outcome = RestoreOutcome::CopyFailed;
        r.error = QString::fromLocal8Bit(strerror(errno));
        return r;
    }
    candidate.close();
    if (const QString refused = inspectCandidate(candidate.fileName(), dataDir); !refused.isEmpty()) {
        r.outcome = RestoreOutcome::NotAccountSet;
        r.error = refused;
        return r;
    }

    Tdm *dm = Tdm::instance();
    dm->DataModuleDestroy();
    auto reconnect = [dm] {
        // Whatever the data module meets while it opens the file and reads its settings (a
        // database of another program has none of our tables) is a failure to open.
        try {
            dm->Reconnect();
            return QString();
        } catch (const ConnectError &e) {
            return e.message();
        } catch (const std::exception &e) {
            return ErrorText(e);
        }
    };

    if (QFile::exists(live) && heldElsewhere(live, &r.error)) {
        r.outcome = RestoreOutcome::Occupied;
        reconnect();
        return r;
    }
    // The live file keeps a second name until the restored set has opened: the swap itself is
    // one rename, so the live set is always whole. A note beside the set names the second name
    // first; a restore cut short (the program killed) is taken back at the next start by it,
    // and it goes last, once the restore is done or undone.
    QString aside;
    const QString marker = live + QLatin1String(kRestoringMark);
    if (QFile::exists(live)) {
        aside = live + QLatin1String(kAsideMark) + QDateTime::currentDateTime().toString(u"yyyyMMddhhmmsszzz"_s);
        if (!writeMarker(marker, QFileInfo(aside).fileName())
            || ::link(QFile::encodeName(live).constData(), QFile::encodeName(aside).constData()) != 0
            || !syncPath(dataDir)) {
            r.error = u"不能保留原账套文件：%1"_s.arg(QString::fromLocal8Bit(strerror(errno)));
            QFile::remove(aside);
            QFile::remove(marker);
            r.outcome = RestoreOutcome::Occupied;
            reconnect();
            return r;
        }
    }
    auto putBack = [&] {
        if (aside.isEmpty())
            QFile::remove(live);
        else
            restoreAside(aside, live);
        syncPath(dataDir);
        QFile::remove(marker);
        syncPath(dataDir);
    };
    if (::rename(QFile::encodeName(candidate.fileName()).constData(), QFile::encodeName(live).constData()) != 0
        || !syncPath(dataDir)) {
        r.error = QString::fromLocal8Bit(strerror(errno));
        putBack();
        r.outcome = RestoreOutcome::CopyFailed;
        reconnect();
        return r;
    }
    candidate.setAutoRemove(false);

    if (beforeOpen)
        beforeOpen();
    QString failure = reconnect();
    if (failure.isEmpty()) {
        // It opens; it must also be an account set of this program.
        try {
            if (SelectValue(dm->fdCon(), u"SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'BUSBILL'"_s)
                    .toInt() != 1)
                failure = u"所选文件中没有单据表。"_s;
        } catch (const SqlError &e) {
            failure = e.message();
        }
    }
    if (!failure.isEmpty()) {
        dm->DataModuleDestroy();
        putBack();
        r.outcome = RestoreOutcome::NotAccountSet;
        // The engine names the file it opened: the chosen file, not the account set, is bad.
        r.error = failure.replace(live, source);
        reconnect();
        return r;
    }
    if (!aside.isEmpty()) {
        // A second name that cannot be removed stays as a file of its own; without the note
        // nothing takes it back.
        QFile::remove(aside);
        syncPath(dataDir);
        QFile::remove(marker);
        syncPath(dataDir);
    }
    r.outcome = RestoreOutcome::Restored;
    dm->WriteLog(u"执行账套恢复操作"_s);
    return r;
}

bool PutBackInterruptedRestore()
{
    const QString live = LiveFile();
    const QFileInfo info(live);
    QDir dir(info.absolutePath());
    // Working files of a restore cut short: ours, and as large as the set.
    for (const QString &name : dir.entryList({u".vn_restore_*"_s, u".vn_probe_*"_s}, QDir::Files | QDir::Hidden))
        dir.remove(name);
    const QString marker = live + QLatin1String(kRestoringMark);
    QFile note(marker);
    if (!note.open(QIODevice::ReadOnly))
        return false;
    const QString name = QString::fromUtf8(note.read(1024)).trimmed();
    note.close();
    bool putBack = false;
    // Only a second name of this set, in this folder.
    if (name.startsWith(info.fileName() + QLatin1String(kAsideMark)) && !name.contains(u'/')) {
        const QString aside = dir.absoluteFilePath(name);
        if (QFile::exists(aside))
            putBack = restoreAside(aside, live);
    }
    syncPath(dir.absolutePath());
    QFile::remove(marker);
    syncPath(dir.absolutePath());
    return putBack;
}

// ------------------------------------------------------------ server modes

void SetServicePort(int port) { g_servicePort = port; }

ServiceEndpoint EndpointOf(int dbType)
{
    ServiceEndpoint e;
    e.port = g_servicePort;
    const IniFile ini(SysSettings::iniPath(G().AppPath));
    const QString sc = u"Servercfg"_s;
    if (dbType == 912) {
        const QString key = G().CloudKey.isEmpty() ? ini.readString(sc, u"UKEY"_s) : G().CloudKey;
        const QStringList items = QString::fromUtf8(QByteArray::fromBase64(key.trimmed().toLatin1()))
                                      .split(u' ', Qt::SkipEmptyParts);
        if (items.size() < 5)
            throw NetError(u"访问密钥无效。"_s);
        e.host = items[3].trimmed();
        e.credential = {u"SYSDBA"_s, items[4].trimmed()};
        return e;
    }
    e.host = ini.readString(sc, u"ServerIP"_s, u"127.0.0.1"_s).trimmed();
    const QString user = ini.readString(sc, u"LoginNetName"_s, u"SYSDBA"_s).trimmed();
    const QString pwd = ini.valueExists(sc, u"PWD"_s) ? SysSettings::decodePassword(ini.readString(sc, u"PWD"_s))
                                                      : G().DefaultServerPassword;
    e.credential = {user, pwd.trimmed()};
    return e;
}

QString ServerBackup(const ServiceEndpoint &endpoint, const QString &dbName)
{
    return LineClient::ask(endpoint.host, endpoint.port, endpoint.credential, u"bak"_s + dbName);
}

QString DownloadTarget(const QString &folder, const QString &dbName, const QDateTime &now)
{
    return QDir::cleanPath(folder) + u"/DBK_"_s + QFileInfo(dbName).fileName() + u"_Dbak"_s
           + now.toString(u"yyyyMMddhhmmss"_s) + u".fbz"_s;
}

void DownloadBackup(const ServiceEndpoint &endpoint, const QString &dbName, const QString &target,
                    const std::function<void(qint64, qint64)> &progress)
{
    if (QFile::exists(target))
        throw NetError(u"文件%1已经存在。"_s.arg(target));
    PendingFile out(target);
    QString error;
    if (!out.open(&error))
        throw NetError(u"不能写入备份目录：%1"_s.arg(error));
    // The stream is the backup file itself; it is saved as it comes.
    LineClient::download(endpoint.host, endpoint.port, endpoint.credential,
                         u"DBK"_s + QFileInfo(dbName).fileName(), out.device(), progress,
                         qint64(0xFFFFFFFFLL) * 2);
    if (!out.commit(&error))
        throw NetError(u"保存备份文件失败：%1"_s.arg(error));
}

} // namespace Backup
