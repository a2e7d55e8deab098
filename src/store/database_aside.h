#pragma once

#include "common/atomic_file.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// The files SQLite keeps beside a database file while it writes: the
// rollback journal, or the write-ahead log and its index. Each is the
// database path followed by its suffix.
QStringList database_companion_suffixes();

// How setting a database file aside ended.
struct set_aside
{
    bool ok = true;
    QString name; // the new name of the database file; empty when there was none
    QString reason; // why a file could not be moved
};

// Moves the file (or folder) at `path`, and every companion file of it, to
// path + ".damaged-YYYYMMDD-HHMMSS", taking "-2", "-3"... after it when the
// name is taken. Companions keep their suffix after the new name, so that
// SQLite still finds a journal beside its file and no later run overwrites
// either. With nothing at `path` only the companions move.
set_aside set_database_aside(const QString &path, const QDateTime &when = QDateTime::currentDateTime());

// Copies the file at `path` to the name set_database_aside would give it,
// leaving the file itself where it is: the program's connection may still
// be open on it.
set_aside copy_database_aside(const QString &path, const QDateTime &when = QDateTime::currentDateTime());

// Copies the backup into the place of a missing database file. Companions
// left by an earlier file go aside first: SQLite would otherwise roll an old
// journal into the restored copy.
file_write restore_database(const QString &backup, const QString &path);
