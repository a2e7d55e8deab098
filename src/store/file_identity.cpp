/*
 * Takes a snapshot of what the file system tells about a database file and the "-wal" file beside
 * it, without opening either. A failed stat leaves the matching fields at their defaults.
 */
#include "file_identity.h"

#include <QFile>

#include <sys/stat.h>

namespace {

qint64 nanoseconds(const timespec &time)
{
    return static_cast<qint64>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

} // namespace

file_identity file_identity::of(const QString &path)
{
    file_identity identity;
    if (path.isEmpty())
        return identity;
    const QByteArray name = QFile::encodeName(path);
    struct stat status
    {
    };
    if (::stat(name.constData(), &status) == 0) {
        identity.exists = true;
        identity.device = status.st_dev;
        identity.inode = status.st_ino;
        identity.size = status.st_size;
        identity.modified = nanoseconds(status.st_mtim);
        identity.changed = nanoseconds(status.st_ctim);
    }
    // In SQLite's WAL mode a commit may reach only this file, leaving the main one untouched until
    // a checkpoint.
    if (::stat((name + "-wal").constData(), &status) == 0) {
        identity.journal_size = status.st_size;
        identity.journal_modified = nanoseconds(status.st_mtim);
    }
    return identity;
}
