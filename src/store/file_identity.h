#pragma once

#include <QString>
#include <QtGlobal>

#include <sys/types.h>

// Which file a path names now, and how far it was written. The device and
// inode say which file it is: a file written in place keeps them; one
// deleted, or another put in its place (renamed over it, copied anew), does
// not. The sizes and times of the file and of its write-ahead log move with
// every write, the program's own or another program's.
struct file_identity
{
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    qint64 size = -1;
    qint64 modified = 0; // nanoseconds since the epoch
    qint64 changed = 0; // of the file's status: a write, a rename, a copy kept its times
    qint64 journal_size = -1; // a write-ahead log holds changes before the file does
    qint64 journal_modified = 0;

    static file_identity of(const QString &path);

    // The path names the file it named then, written since or not.
    bool same_file(const file_identity &other) const
    {
        return exists && other.exists && device == other.device && inode == other.inode;
    }
    // The same file, written by nothing since.
    friend bool operator==(const file_identity &a, const file_identity &b)
    {
        return a.exists == b.exists && a.device == b.device && a.inode == b.inode && a.size == b.size
            && a.modified == b.modified && a.changed == b.changed && a.journal_size == b.journal_size
            && a.journal_modified == b.journal_modified;
    }
    friend bool operator!=(const file_identity &a, const file_identity &b) { return !(a == b); }
};
