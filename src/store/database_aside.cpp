/*
 * Moves or copies a database file to a free ".damaged-" name, and clears the place for a restored
 * backup. One name is chosen for the database and its companions together, so the set stays
 * matched. The database moves first, and the companions follow only if that worked.
 */
#include "database_aside.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QStringList database_companion_suffixes()
{
    return {QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")};
}

namespace {

// A name is free only if no companion of it exists either. The link test catches a link whose
// target is gone, which exists() reports as missing.
bool name_is_free(const QString &name)
{
    if (QFileInfo::exists(name) || QFileInfo(name).isSymLink())
        return false;
    const QStringList suffixes = database_companion_suffixes();
    for (const QString &suffix : suffixes) {
        if (QFileInfo::exists(name + suffix))
            return false;
    }
    return true;
}

// The stamp ends at seconds, so a second call within the same second gets "-2", the next "-3".
QString free_name(const QString &path, const QDateTime &when)
{
    const QString base = path + QStringLiteral(".damaged-") + when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString name = base;
    for (int n = 2; !name_is_free(name); ++n)
        name = base + QLatin1Char('-') + QString::number(n);
    return name;
}

bool move(const QString &from, const QString &to, QString &reason)
{
    // QDir gives no error text, so for a folder the reason is just the two paths.
    if (QFileInfo(from).isDir()) {
        if (QDir().rename(from, to))
            return true;
        reason = QStringLiteral("%1 -> %2").arg(from, to);
        return false;
    }
    QFile file(from);
    if (file.rename(to))
        return true;
    reason = file.errorString();
    return false;
}

} // namespace

set_aside set_database_aside(const QString &path, const QDateTime &when)
{
    set_aside result;
    const QString name = free_name(path, when);
    const QFileInfo main(path);
    if (main.exists() || main.isSymLink()) {
        if (!move(path, name, result.reason)) {
            // Stopping here leaves the companions beside the database they belong to.
            result.ok = false;
            return result;
        }
        result.name = name;
    }
    const QStringList suffixes = database_companion_suffixes();
    for (const QString &suffix : suffixes) {
        // One failure does not stop the others; the result then has ok false but still carries the
        // new name.
        if (QFileInfo::exists(path + suffix) && !move(path + suffix, name + suffix, result.reason))
            result.ok = false;
    }
    return result;
}

set_aside copy_database_aside(const QString &path, const QDateTime &when)
{
    set_aside result;
    const QString name = free_name(path, when);
    QFile file(path);
    if (!file.copy(name)) {
        result.ok = false;
        result.reason = file.errorString();
        return result;
    }
    result.name = name;
    return result;
}

file_write restore_database(const QString &backup, const QString &path)
{
    // A companion that cannot be moved stops the restore before anything is copied.
    const set_aside companions = set_database_aside(path);
    if (!companions.ok)
        return {file_write::outcome::not_written, companions.reason};
    return copy_file_atomically(backup, path);
}
