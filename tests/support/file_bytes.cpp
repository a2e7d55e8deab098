/*
 * Reads or replaces a file whole; an unreadable file and an empty one give the same empty bytes.
 */
#include "file_bytes.h"

#include <QFile>

QByteArray file_bytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

bool write_file_bytes(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    return file.write(content) == content.size();
}
