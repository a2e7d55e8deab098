#pragma once

#include <QString>

// Copy of a database file to its backup, as SQLite reads it in one
// transaction, so that a program writing meanwhile cannot tear it. An empty
// target means source + ".backup". The old backup is replaced only by a
// copy that passes SQLite's full integrity check and holds the titles table,
// only once that copy is complete, and (for an empty target) only once the
// old backup is also among the snapshots; otherwise it stays as it was and
// `reason`, when given, says why. `damaged`, when given, is set when the
// source itself failed the check.
bool backup_database_file(const QString &source, const QString &target = QString(), QString *reason = nullptr,
                          bool *damaged = nullptr);
