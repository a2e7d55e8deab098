#pragma once

#include <QString>

#include <sys/types.h>

// Which file a path names now: its device and inode, as the system keeps
// them. A file written in place keeps its identity; one deleted, or another
// put in its place (renamed over it, copied anew), does not. Size and times
// say nothing of it: SQLite sees writes of other connections itself.
struct file_identity
{
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;

    static file_identity of(const QString &path);

    friend bool operator==(const file_identity &a, const file_identity &b)
    {
        return a.exists == b.exists && a.device == b.device && a.inode == b.inode;
    }
    friend bool operator!=(const file_identity &a, const file_identity &b) { return !(a == b); }
};
