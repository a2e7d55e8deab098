#pragma once

#include <QString>

#include <functional>

// Copies of a whole database file made through SQLite's online backup: the
// pages are read inside one read transaction of the source, so a program
// writing meanwhile cannot tear the copy, and written inside one write
// transaction of the target, so a copy interrupted at any point leaves the
// target as it was.

// What a look at a file found before it may take the catalogue's place.
struct catalogue_file
{
    enum class kind {
        missing, // nothing at the path
        folder, // a folder, not a file
        not_database, // a file that is no SQLite database
        damaged, // an SQLite database whose check found faults
        not_catalogue, // a sound SQLite database without the titles table
        catalogue, // a sound database with the titles table
        older_layout, // a sound catalogue of an earlier version, without the sort key of its titles
        unreadable, // it cannot be read now (rights, another program's lock)
    };
    kind found = kind::missing;
    qint64 titles = 0; // the number of titles of a catalogue
    QString reason; // SQLite's words for what failed
    bool is_catalogue() const { return found == kind::catalogue; }
};

// Reads the file without changing it: quick_check, then the titles table
// and its count. `thorough` runs integrity_check instead of quick_check.
catalogue_file inspect_catalogue(const QString &path, bool thorough = false);

// How thoroughly a copy is read back before it counts as made. quick_check
// misses an index that lacks rows of its table; integrity_check, which reads
// every index against its table, finds it, at several times the cost.
// A copy checked with `quick_older_layout_too` may also hold a catalogue of
// an earlier version, to be converted where it is.
enum class copy_check { quick, full, quick_older_layout_too };

// Copies the database at `source` over the database at `target` (made when
// missing) in one pass of the online backup, then checks the target as
// `check` says and that it holds the titles table. Empty when done, else
// why not; a failed pass leaves the target as it was. A `scratch` target is
// a new file that is deleted when the copy fails: it is written without a
// journal. `damaged`, when given, is set when the copy failed because the
// source's pages are broken (the copy holds the same pages).
QString copy_database(const QString &source, const QString &target, bool scratch = false,
                      copy_check check = copy_check::quick, bool *damaged = nullptr);

// Writes a checked copy of `source` at `target` without ever leaving a
// half-written `target`: the copy is made under `target` + ".XXXXXX" beside
// it, checked, then renamed over it. `before_rename` runs between the check
// and the rename (the end-of-run backup keeps the file it replaces there);
// a reason from it stops the copy before the rename. Empty when done, else
// why not; the temporary file never stays.
QString write_checked_copy(const QString &source, const QString &target,
                           const std::function<QString()> &before_rename = {}, copy_check check = copy_check::quick,
                           bool *damaged = nullptr);

// Replaces the file at `to` with the file at `from` in one rename.
bool rename_over(const QString &from, const QString &to, QString *reason = nullptr);

// True when the database changed after its backup was written (a run ended
// without its end-of-run work: killed, or the power went), or when it holds
// titles and has no backup at all.
bool backup_is_behind(const QString &database_path);

// True when the database cannot have been written since its backup was
// made and checked: both are files of the same size, the database was last
// written before the backup, and no journal of an unfinished write stands
// beside it. The backup's check then read the very pages the database holds.
bool unchanged_since_backup(const QString &database_path);
