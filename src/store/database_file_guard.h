#pragma once

#include "common/atomic_file.h"

#include <QString>

#include <functional>

class database_connection;

// What a look at a database file found, before the program's connection is
// opened on it.
struct database_file_check
{
    enum class state {
        missing, // nothing at the path
        empty, // a file of no bytes: a new database, or one that lost its content
        readable, // an SQLite database that reads whole
        damaged, // an SQLite file whose pages are broken
        folder, // a folder in the place of the file
        foreign, // a file that is no database of the program's: not an SQLite file, or the settings file
        unknown, // it cannot be read now: another program holds it, or the system failed
    };
    state found = state::missing;
    bool writable = true; // false when SQLite cannot write it (a readable file only)
    QString reason; // the driver's words for what failed, or what the file is
};

// The database file's keeper: it looks at the file before the program uses
// it, sets a damaged file aside, brings a lost one back from its backup, and
// copies a database whole. Nothing it finds is shown by itself: it says it
// through the warning it is given.
class database_file_guard
{
public:
    using warning = std::function<void(const QString &title, const QString &text)>;

    // `offer_snapshot` may put a snapshot in place of a lost database whose
    // backup cannot bring it back; true when it did.
    database_file_guard(warning warn, std::function<bool()> offer_snapshot);

    // The start's look at the file, then the opening of the program's
    // connection on it, or on its backup brought back. False when the path
    // names no catalogue (a folder, another file): nothing there is touched,
    // the connection stays closed, and the reason was said.
    bool open_at_start(database_connection &connection);
    // The start's look reads every page of a file written since its checked
    // backup: seconds for a large catalogue. The window runs it beside a
    // progress window; the check touches nothing but its own connection.
    static void set_check_runner(std::function<void(const std::function<void()> &check)> runner);

    // The answer to a database file that is gone: said, then brought back
    // from its backup when that reads whole; false when it is not.
    bool restore_lost_database(const QString &path);

    // How far a look at the file goes: a reader that never writes asks
    // nothing of the file but to read it; a file unchanged since its checked
    // backup is only asked whether it can be written, since its pages are
    // the ones that check read.
    enum class look { read_and_write, read_only, write_only };

    // Looks at the file through a connection of its own, without waiting for
    // another program's lock: does SQLite read it whole (unless the look is
    // write_only), and can it write it (unless the look is read_only)?
    // Nothing of the file changes.
    static database_file_check check_database_file(const QString &path, look depth = look::read_and_write);

private:
    static std::function<void(const std::function<void()> &)> &check_runner();

    // The backup in place of a lost database, when it reads whole; `said`
    // when a damaged backup was set aside and said.
    bool restore_from_backup(const QString &backup, const QString &path, bool &said);
    void warn_database_lost();
    void warn_backup_unusable();

    warning m_warn;
    std::function<bool()> m_offer_snapshot;
};
