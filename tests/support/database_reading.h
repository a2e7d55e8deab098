#pragma once

#include <QString>
#include <QStringList>

// Reads a database file on a read-only connection of the test's own, which
// never creates, restores or moves a file, so that it can look at a backup
// or a damaged file as it is.

// The rows of SQLite's integrity check, joined: "ok" for a sound file; the
// driver's error when the file cannot be read at all.
QString integrity_of(const QString &path);

// The names of the file's tables, sorted; empty when it cannot be read.
QStringList tables_in(const QString &path);

// The titles of the films table, sorted; empty when it cannot be read.
QStringList titles_in(const QString &path);
