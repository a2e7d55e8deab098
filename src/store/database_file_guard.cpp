#include "database_file_guard.h"

#include "common/app_paths.h"
#include "common/constants.h"
#include "common/settings_file.h"
#include "store/database_aside.h"
#include "store/database_connection.h"
#include "store/database_copy.h"
#include "store/readable_recovery.h"
#include "store/sql_functions.h"
#include "store/sqlite_codes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace {

const QString driver_name = QStringLiteral("QSQLITE");

// A connection of its own to a database file, for the checks and copies
// that must leave the program's connection alone. It goes from the
// toolkit's registry with the object; queries on it must go first.
class side_connection
{
public:
    side_connection(const QString &path, const QString &options)
        : m_name(QStringLiteral("kinoshelf_side_%1").arg(++s_count))
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(driver_name, m_name);
        database.setDatabaseName(path);
        database.setConnectOptions(options);
        if (!database.open())
            m_error = database.lastError().text();
    }
    ~side_connection()
    {
        database().close();
        QSqlDatabase::removeDatabase(m_name);
    }
    side_connection(const side_connection &) = delete;
    side_connection &operator=(const side_connection &) = delete;

    bool is_open() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    QSqlDatabase database() const { return QSqlDatabase::database(m_name, false); }

private:
    static inline int s_count = 0;
    QString m_name;
    QString m_error;
};

// The rows of a check statement: "ok" alone when SQLite found nothing wrong.
QStringList check_rows(QSqlQuery &query)
{
    QStringList rows;
    while (query.next())
        rows << query.value(0).toString();
    return rows;
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

bool is_settings_file(const QFileInfo &info)
{
    const QFileInfo settings(settings_file::path());
    return settings.exists() && info.canonicalFilePath() == settings.canonicalFilePath();
}

// The settings name this file as the database, and it is not the default
// one beside the program.
bool is_chosen_database(const QString &path)
{
    const QString chosen = settings::read_text(kino::key_base_file);
    const QString absolute = QFileInfo(path).absoluteFilePath();
    return !chosen.isEmpty() && QFileInfo(chosen).absoluteFilePath() == absolute
        && absolute != QFileInfo(app_paths::file(kino::db_file)).absoluteFilePath();
}

// Every SQLite database file begins with these 16 bytes. A file that cannot
// be read now is left to SQLite's own check.
bool has_foreign_header(const QString &path)
{
    static const QByteArray header("SQLite format 3", 16); // with its closing zero byte
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return file.read(header.size()) != header;
}

} // namespace

database_file_guard::database_file_guard(warning warn, std::function<bool()> offer_snapshot)
    : m_warn(std::move(warn))
    , m_offer_snapshot(std::move(offer_snapshot))
{ }

std::function<void(const std::function<void()> &)> &database_file_guard::check_runner()
{
    static std::function<void(const std::function<void()> &)> runner = [](const std::function<void()> &check) {
        check();
    };
    return runner;
}

void database_file_guard::set_check_runner(std::function<void(const std::function<void()> &check)> runner)
{
    check_runner() = std::move(runner);
}

bool database_file_guard::open_at_start(database_connection &connection)
{
    const QString path = connection.path();
    using state = database_file_check::state;
    const QString backup = path + QStringLiteral(".backup");
    const bool has_backup = QFileInfo(backup).isFile();
    // Reading every page at each start would cost most of the start of a
    // large catalogue; a file no one wrote since its checked backup reads
    // as that check found it.
    const look depth = unchanged_since_backup(path) ? look::write_only : look::read_and_write;
    database_file_check check;
    check_runner()([&] { check = check_database_file(path, depth); });
    // A folder or a file of something else is no damaged catalogue: it stays
    // exactly as it is, and no database is made in its place.
    if (check.found == state::folder || check.found == state::foreign) {
        m_warn(sql_functions::tr("Kinoshelf - Warning"),
               sql_functions::tr("The database path %1 cannot be used:\n%2\nIt is left as it is, and no database is "
                                 "in use until you choose a database file in the configuration menu.")
                   .arg(native(path), check.reason));
        return false;
    }
    // A database file chosen elsewhere that is not there, nor its backup:
    // its drive is not connected (a mount point stays, empty), or it was
    // moved. Nothing is made in its place, to be hidden once the drive is
    // back, and the settings keep naming it. Only the default file beside
    // the program is made silently, at the first start.
    if (check.found == state::missing && !has_backup && is_chosen_database(path)) {
        m_warn(sql_functions::tr("Kinoshelf - Warning"),
               sql_functions::tr("The database file %1 is not there: the drive that holds it may not be connected, "
                                 "or it was moved or deleted.\nNothing has been made in its place, and Kinoshelf "
                                 "opens it again once it is there. Connect the drive and start Kinoshelf again, or "
                                 "choose another database file in the configuration menu.")
                   .arg(native(path)));
        return false;
    }
    // An empty file is a new database, unless a backup says there was a
    // catalogue in it.
    const bool damaged = check.found == state::damaged || (check.found == state::empty && has_backup);
    QString aside_name;
    bool lost = check.found == state::missing && has_backup;
    if (damaged) {
        const QString why = check.found == state::empty ? sql_functions::tr("The file is empty.") : check.reason;
        // The damaged file stays beside the database under a name of its
        // own, so that nothing of it is lost to the restore.
        const set_aside aside = set_database_aside(path);
        if (!aside.ok) {
            m_warn(sql_functions::tr("Kinoshelf - Warning"),
                   sql_functions::tr(
                       "The database file %1 cannot be read:\n%2\nIt cannot be moved aside either (%3), so it "
                       "is left as it is.\nMove it away yourself, then start Kinoshelf again.")
                       .arg(native(path), why, aside.reason));
            connection.open();
            return true;
        }
        m_warn(sql_functions::tr("Kinoshelf - Warning"),
               sql_functions::tr("The database file %1 cannot be read:\n%2\nIt is kept as %3.")
                   .arg(native(path), why, native(aside.name)));
        aside_name = aside.name;
        lost = true;
    }
    bool restore_said = false;
    if (lost) {
        // The driver creates a missing file when it opens it, so the backup
        // comes first: a lost database comes back instead of starting empty,
        // while a first start with neither file stays silent.
        restore_said = true;
        const bool restored = restore_lost_database(path);
        // The backup is as old as the end of the last run that wrote it:
        // titles added since are only in the file set aside. (A damaged
        // backup went aside too; a snapshot then came in its place.)
        if (restored && damaged && !aside_name.isEmpty() && QFileInfo(backup).isFile()) {
            const QString said = recovered_text(bring_back_readable(aside_name, path), aside_name);
            if (!said.isEmpty())
                m_warn(sql_functions::tr("Kinoshelf - Warning"), said);
        }
    }
    // A journal left by a file that is gone would be rolled into the new one
    // the driver makes.
    if (!QFileInfo::exists(path))
        set_database_aside(path);
    connection.open(); // a failed open is reported by the first request
    if (!QFile::exists(path)) {
        if (!restore_said)
            warn_database_lost();
        warn_backup_unusable();
        return true;
    }
    // Said once here rather than by every change the user then tries.
    if (check.found == state::readable && !check.writable)
        m_warn(
            sql_functions::tr("Kinoshelf - Warning"),
            sql_functions::tr("The database file %1 cannot be written:\n%2\nTitles can be viewed, but no change can be "
                              "saved. Give your user the right to write this file and its folder, or choose another "
                              "database file in the configuration menu.")
                .arg(native(path), check.reason));
    return true;
}

database_file_check database_file_guard::check_database_file(const QString &path, look depth)
{
    using state = database_file_check::state;
    database_file_check check;
    const QFileInfo info(path);
    if (!info.exists())
        return check;
    if (info.isDir()) {
        check.found = state::folder;
        check.reason = sql_functions::tr("It is a folder, not a file.");
        return check;
    }
    // Written as a database, the settings would lose every key at the next start.
    if (is_settings_file(info)) {
        check.found = state::foreign;
        check.reason = sql_functions::tr("It is the program's settings file.");
        return check;
    }
    if (info.size() == 0) {
        check.found = state::empty;
        return check;
    }
    // Only a file that SQLite wrote can be a damaged catalogue; anything
    // else is the user's own file.
    if (has_foreign_header(path)) {
        check.found = state::foreign;
        check.reason = sql_functions::tr("It is not a Kinoshelf database.");
        return check;
    }
    // No waiting for a lock: a file another program holds is not damaged,
    // and the start goes on without deciding.
    // Opened for reading only, SQLite does not even roll back a journal left
    // by a program that stopped mid-write.
    const side_connection side(path,
                               depth == look::read_only ? QStringLiteral("QSQLITE_BUSY_TIMEOUT=0;QSQLITE_OPEN_READONLY")
                                                        : QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
    if (!side.is_open()) {
        check.found = state::unknown;
        check.reason = side.error();
        return check;
    }
    QSqlQuery query(side.database());
    if (depth != look::write_only) {
        if (!query.exec(QStringLiteral("PRAGMA quick_check;"))) {
            const int code = sqlite_code::primary(query.lastError());
            check.found
                = code == sqlite_code::corrupt || code == sqlite_code::notadb ? state::damaged : state::unknown;
            check.reason = query.lastError().text();
            return check;
        }
        const QStringList problems = check_rows(query);
        if (problems != QStringList {QStringLiteral("ok")}) {
            check.found = state::damaged;
            check.reason = problems.mid(0, 3).join(QLatin1Char('\n'));
            return check;
        }
        query.finish();
    }
    check.found = state::readable;
    if (depth == look::read_only)
        return check;
    // A table made and taken back in one transaction: SQLite has to write
    // the file and a journal beside it for that, and nothing of it stays.
    // A lock held by another program says nothing either way.
    if (!query.exec(QStringLiteral("BEGIN IMMEDIATE;"))) {
        check.writable = sqlite_code::is_busy(query.lastError());
        check.reason = query.lastError().text();
        return check;
    }
    if (!query.exec(QStringLiteral("CREATE TABLE kinoshelf_write_check (x);"))) {
        check.writable = sqlite_code::is_busy(query.lastError());
        check.reason = query.lastError().text();
    }
    query.exec(QStringLiteral("ROLLBACK;"));
    return check;
}

bool database_file_guard::restore_lost_database(const QString &path)
{
    warn_database_lost();
    const QString backup = path + QStringLiteral(".backup");
    bool said = false;
    if (QFileInfo(backup).isFile() && restore_from_backup(backup, path, said))
        return true;
    if (m_offer_snapshot && m_offer_snapshot())
        return true;
    if (!said)
        warn_backup_unusable();
    return false;
}

bool database_file_guard::restore_from_backup(const QString &backup, const QString &path, bool &said)
{
    using state = database_file_check::state;
    const database_file_check check = check_database_file(backup);
    if (check.found == state::readable)
        return restore_database(backup, path).ok();
    if (check.found == state::unknown)
        return false; // it may be sound: it stays where it is for the next try
    // A damaged backup goes aside like a damaged database: nothing of it is
    // copied, and the end of this run cannot write over it.
    const QString why = check.found == state::empty ? sql_functions::tr("The file is empty.") : check.reason;
    const set_aside aside = set_database_aside(backup);
    said = true;
    m_warn(sql_functions::tr("Kinoshelf - Warning"),
           aside.ok ? sql_functions::tr(
                          "The backup copy %1 is damaged:\n%2\nNothing has been copied from it; it is kept as %3.")
                          .arg(native(backup), why, native(aside.name))
                    : sql_functions::tr("The backup copy %1 is damaged:\n%2\nNothing has been copied from it.")
                          .arg(native(backup), why));
    return false;
}

void database_file_guard::warn_database_lost()
{
    m_warn(sql_functions::tr("Kinoshelf - Warning"),
           sql_functions::tr("Database cannot be opened.\nBackup will be load if exists"));
}

void database_file_guard::warn_backup_unusable()
{
    m_warn(sql_functions::tr("Kinoshelf - Warning"),
           sql_functions::tr(
               "Backup Database cannot be opened.\nCreate a new database or set a new one in configuration menu"));
}
