/*
 * Chooses how a database is backed up: the default target is renewed through the snapshots, a
 * named one gets a checked copy directly, and an empty failure text means success.
 */
#include "database_backup.h"

#include "store/database_copy.h"
#include "store/snapshots.h"

bool backup_database_file(const QString &source, const QString &target, QString *reason, bool *damaged)
{
    const QString dest = target.isEmpty() ? source + QStringLiteral(".backup") : target;
    if (source.isEmpty())
        return false;
    QString failure;
    if (target.isEmpty())
        failure = snapshots::renew_backup(source, dest, damaged).reason;
    else
        failure = write_checked_copy(source, dest, {}, copy_check::full, damaged);
    if (reason)
        *reason = failure;
    return failure.isEmpty();
}
