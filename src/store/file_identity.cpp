#include "file_identity.h"

#include <QFile>

#include <sys/stat.h>

file_identity file_identity::of(const QString &path)
{
    file_identity identity;
    struct stat status
    {
    };
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &status) != 0)
        return identity;
    identity.exists = true;
    identity.device = status.st_dev;
    identity.inode = status.st_ino;
    return identity;
}
