#pragma once

#include "core/base/LineClient.h"

#include <QDateTime>
#include <QString>
#include <functional>

class QFile;
class QIODevice;

// Backups of an account set (.fbz: the database file's length in 4 bytes, little-endian,
// then its zlib stream) and their restore. Files are streamed piece by piece, never held in
// memory whole. A backup never overwrites a file, and a restore never leaves a ruined account
// set behind.
namespace Backup {

// How to attach to a database for the freeze: a file of the embedded engine when host is
// empty, else a file on that server.
struct DbAccess
{
    QString file {};
    QString host {};
    int port = 0;
    QString user = QStringLiteral("SYSDBA");
    QString password {};
    // Asked between pieces of the copy: true ends it early (the freeze is ended all the same).
    std::function<bool()> cancelled {};
};

// Writes the compressed stream of the database file to out while the database is frozen
// (ALTER DATABASE BEGIN BACKUP … END BACKUP): the engine keeps its changes beside the file, so
// the copy is consistent even while other connections write. The copy's header is cleared of
// the backup mode, which makes it an ordinary database again.
bool WriteFrozenStream(const DbAccess &db, QIODevice &out, QString *error);

// The stream format, one piece at a time. DecompressTo refuses a stream that is cut short,
// yields more or less than it declares or has bytes after its end (corrupt = true), and
// reports read and write errors with corrupt = false.
bool CompressTo(QFile &in, QIODevice &out, QString *error);
bool DecompressTo(QIODevice &in, QIODevice &out, QString *error, bool *corrupt);

// ------------------------------------------------------------ local account set (mode 326)

QString LiveFile();   // data/<account set>.FDB beside the program

// The backup file of the name chosen in the save dialog: a name ending in ".fdb" or ".fbz"
// (any case) gets the ending ".fbz", any other name gets ".fbz" appended.
QString MenuTarget(const QString &chosen);
// The backup file on exit: "yyyy-MM-dd hh_mm_ss.fbz" in the folder.
QString ExitTarget(const QString &folder, const QDateTime &now);

enum class Outcome { Done, Exists, SourceFailed, TargetFailed };
struct Result
{
    Outcome outcome = Outcome::SourceFailed;
    QString error;   // the engine's or the file system's text
};
// Backs the live account set up into target, which must not exist. The file is written under
// a temporary name in the same folder and takes its name only when complete; nothing is left
// behind on failure.
Result BackupLive(const QString &target);

enum class RestoreOutcome { Restored, SourceMissing, Corrupt, ReadFailed, Occupied, CopyFailed, NotAccountSet };
struct RestoreResult
{
    RestoreOutcome outcome = RestoreOutcome::ReadFailed;
    QString error;
};
// Replaces the live account set with a .fdb file or the database of a .fbz backup. The data
// module is disconnected for the replacement and always connected again: to the restored
// set, or, when it cannot be written or opened, to the previous file, which is then put back
// unchanged. A restore is logged only when it succeeded. beforeOpen runs when the new file is
// in place and not yet opened (the engine writes to a file as it opens it).
// The new file is checked before it replaces the live one: opened without its database
// triggers (with a time limit), it must hold the bill table and no database triggers.
RestoreResult Restore(const QString &chosen, const std::function<void()> &beforeOpen = {});
// A restore cut short (the program killed) left a note naming the previous file's second
// name: that file is put back as the account set, and the restore's working files are
// removed. Called at start before the set is opened; true when a different file was put back.
bool PutBackInterruptedRestore();

// ------------------------------------------------------------ server modes (929, 912)

struct ServiceEndpoint
{
    QString host;
    int port = LineClient::kServicePort;
    ServiceCredential credential;
};
// The account-set service of the mode: [Servercfg] ServerIP and the database credential in
// mode 929, the host and password of the access key in mode 912. Throws NetError when the
// access key is not usable.
ServiceEndpoint EndpointOf(int dbType);
// The service port (tests run the service on a port of their own).
void SetServicePort(int port);

// "bak" + account set: the service's answer line. Throws NetError.
QString ServerBackup(const ServiceEndpoint &endpoint, const QString &dbName);

// The download target of a backup on exit in mode 912.
QString DownloadTarget(const QString &folder, const QString &dbName, const QDateTime &now);
// "DBK" + account set, saved as it arrives into target (which must not exist; the file takes
// its name only when complete). Throws NetError; nothing is left behind on failure.
void DownloadBackup(const ServiceEndpoint &endpoint, const QString &dbName, const QString &target,
                    const std::function<void(qint64, qint64)> &progress = {});

} // namespace Backup
