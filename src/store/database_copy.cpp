#include "database_copy.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// How long a copy waits for another program's write to end.
constexpr int busy_wait_ms = 5000;

// A connection of its own through SQLite's C interface; the program's
// connection is left alone.
class sqlite_connection
{
public:
    sqlite_connection(const QString &path, int flags)
    {
        const QByteArray name = QFile::encodeName(path);
        if (sqlite3_open_v2(name.constData(), &m_handle, flags, nullptr) != SQLITE_OK)
            m_error = error_text();
        else
            sqlite3_busy_timeout(m_handle, busy_wait_ms);
    }
    ~sqlite_connection() { sqlite3_close_v2(m_handle); }
    sqlite_connection(const sqlite_connection &) = delete;
    sqlite_connection &operator=(const sqlite_connection &) = delete;

    bool is_open() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    sqlite3 *handle() const { return m_handle; }
    QString error_text() const
    {
        return m_handle ? QString::fromUtf8(sqlite3_errmsg(m_handle)) : QStringLiteral("out of memory");
    }
    int error_code() const { return m_handle ? sqlite3_errcode(m_handle) & 0xff : SQLITE_NOMEM; }

    // The rows of a statement without parameters, column 0 as text; false
    // with the reason when it failed.
    bool rows(const char *statement, QStringList &rows, QString &reason) const
    {
        sqlite3_stmt *query = nullptr;
        if (sqlite3_prepare_v2(m_handle, statement, -1, &query, nullptr) != SQLITE_OK) {
            reason = error_text();
            return false;
        }
        int step = SQLITE_ROW;
        while ((step = sqlite3_step(query)) == SQLITE_ROW)
            rows << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(query, 0)));
        sqlite3_finalize(query);
        if (step != SQLITE_DONE) {
            reason = error_text();
            return false;
        }
        return true;
    }

private:
    sqlite3 *m_handle = nullptr;
    QString m_error;
};

bool is_damage(int code)
{
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

// Every column the program reads from the titles table.
const QStringList catalogue_columns {QStringLiteral("type"),        QStringLiteral("title"),
                                     QStringLiteral("dvd_lent"),    QStringLiteral("bluray_lent"),
                                     QStringLiteral("dvd_lent_to"), QStringLiteral("bluray_lent_to"),
                                     QStringLiteral("is_combo"),    QStringLiteral("sort_title")};

// Checks an open database and counts its titles.
catalogue_file inspect(const sqlite_connection &db, bool thorough)
{
    catalogue_file file;
    QStringList problems;
    QString reason;
    if (!db.rows(thorough ? "PRAGMA integrity_check;" : "PRAGMA quick_check;", problems, reason)) {
        const int code = db.error_code();
        file.found = code == SQLITE_NOTADB ? catalogue_file::kind::not_database
            : is_damage(code)              ? catalogue_file::kind::damaged
                                           : catalogue_file::kind::unreadable;
        file.reason = reason;
        return file;
    }
    if (problems != QStringList {QStringLiteral("ok")}) {
        file.found = catalogue_file::kind::damaged;
        file.reason = problems.mid(0, 3).join(QLatin1Char('\n'));
        return file;
    }
    QStringList columns;
    if (!db.rows("SELECT name FROM pragma_table_info('films');", columns, reason)) {
        file.found = catalogue_file::kind::unreadable;
        file.reason = reason;
        return file;
    }
    for (const QString &column : catalogue_columns) {
        if (!columns.contains(column)) {
            file.found = catalogue_file::kind::not_catalogue;
            file.reason = QCoreApplication::translate("database_copy", "It holds no titles table of Kinoshelf.");
            break;
        }
    }
    // Versions 1.5 to 1.8a wrote every column but the sort key.
    if (file.found == catalogue_file::kind::not_catalogue) {
        if (columns.contains(QStringLiteral("sort_title")) || !columns.contains(QStringLiteral("title"))
            || !columns.contains(QStringLiteral("type")))
            return file;
        file.found = catalogue_file::kind::older_layout;
    }
    QStringList count;
    if (!db.rows("SELECT COUNT(*) FROM films;", count, reason) || count.isEmpty()) {
        file.found = catalogue_file::kind::unreadable;
        file.reason = reason;
        return file;
    }
    if (file.found != catalogue_file::kind::older_layout)
        file.found = catalogue_file::kind::catalogue;
    file.titles = count.first().toLongLong();
    return file;
}

bool starts_as_sqlite(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return true; // the driver says why it cannot be read
    static const QByteArray header("SQLite format 3\0", 16);
    return file.read(header.size()) == header;
}

} // namespace

catalogue_file inspect_catalogue(const QString &path, bool thorough)
{
    catalogue_file file;
    const QFileInfo info(path);
    if (!info.exists())
        return file;
    if (info.isDir()) {
        file.found = catalogue_file::kind::folder;
        return file;
    }
    // Anything else the driver would take for a new, empty database.
    if (!starts_as_sqlite(path)) {
        file.found = catalogue_file::kind::not_database;
        return file;
    }
    const sqlite_connection db(path, SQLITE_OPEN_READONLY);
    if (!db.is_open()) {
        file.found = catalogue_file::kind::unreadable;
        file.reason = db.error();
        return file;
    }
    return inspect(db, thorough);
}

QString copy_database(const QString &source, const QString &target, bool scratch, copy_check check, bool *damaged)
{
    if (!QFileInfo(source).isFile())
        return QCoreApplication::translate("database_copy", "The database file %1 does not exist.")
            .arg(QDir::toNativeSeparators(source));
    // Read-only: a source that vanishes now is not made again.
    const sqlite_connection from(source, SQLITE_OPEN_READONLY);
    if (!from.is_open())
        return from.error();
    const sqlite_connection to(target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (!to.is_open())
        return to.error();
    // The target keeps its own journal mode: a copy of a file in WAL mode
    // would otherwise carry that mode into the catalogue and its backups,
    // and every later reader would leave its -wal and -shm files beside
    // them.
    QStringList own_mode;
    QString mode_reason;
    if (!to.rows("PRAGMA journal_mode;", own_mode, mode_reason))
        return mode_reason;
    const bool keeps_wal
        = !own_mode.isEmpty() && own_mode.first().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
    // A new file that is thrown away when the copy fails needs no journal:
    // one write of the pages and one sync instead of two of each.
    QStringList mode;
    if (scratch && !to.rows("PRAGMA journal_mode=OFF;", mode, mode_reason))
        return mode_reason;
    sqlite3_backup *pass = sqlite3_backup_init(to.handle(), "main", from.handle(), "main");
    if (!pass)
        return to.error_text();
    // One step for every page: the source is read in one transaction.
    const int step = sqlite3_backup_step(pass, -1);
    const int finished = sqlite3_backup_finish(pass);
    if (step != SQLITE_DONE || finished != SQLITE_OK) {
        if (damaged)
            *damaged = is_damage(step) || is_damage(from.error_code());
        const QString reason = to.error_text();
        return reason.isEmpty() || finished == SQLITE_OK ? QString::fromUtf8(sqlite3_errstr(step)) : reason;
    }
    // The pages brought the source's mode in their header; a WAL target
    // kept its own already. The copy is whole either way: a target that
    // another connection holds busy now keeps the copied mode.
    if (!keeps_wal)
        to.rows("PRAGMA journal_mode=DELETE;", mode, mode_reason);
    const catalogue_file copy = inspect(to, check == copy_check::full);
    if (copy.found == catalogue_file::kind::catalogue
        || (copy.found == catalogue_file::kind::older_layout && check == copy_check::quick_older_layout_too))
        return QString();
    if (damaged)
        *damaged = copy.found == catalogue_file::kind::damaged;
    if (copy.found == catalogue_file::kind::not_catalogue || copy.found == catalogue_file::kind::older_layout)
        return QCoreApplication::translate("database_copy", "The database holds no titles table.");
    return copy.reason;
}

bool rename_over(const QString &from, const QString &to, QString *reason)
{
    // POSIX rename replaces the target in one step: a reader finds the old
    // file or the new one, never none.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    if (reason)
        *reason = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

QString write_checked_copy(const QString &source, const QString &target, const std::function<QString()> &before_rename,
                           copy_check check, bool *damaged)
{
    if (QFileInfo(target).isDir())
        return QCoreApplication::translate("database_copy", "A folder is in the place of %1.")
            .arg(QDir::toNativeSeparators(target));
    QTemporaryFile temporary(target + QStringLiteral(".XXXXXX"));
    if (!temporary.open())
        return temporary.errorString();
    temporary.close(); // SQLite fills the empty file itself
    const QString reason = copy_database(source, temporary.fileName(), true, check, damaged);
    if (!reason.isEmpty())
        return reason;
    if (before_rename) {
        const QString stop = before_rename();
        if (!stop.isEmpty())
            return stop;
    }
    QString rename_reason;
    if (!rename_over(temporary.fileName(), target, &rename_reason))
        return rename_reason;
    temporary.setAutoRemove(false); // it is the target now
    return QString();
}

bool backup_is_behind(const QString &database_path)
{
    const QFileInfo database(database_path);
    if (!database.isFile())
        return false;
    const QFileInfo backup(database_path + QStringLiteral(".backup"));
    if (!backup.exists())
        return inspect_catalogue(database_path).titles > 0;
    return database.lastModified() > backup.lastModified();
}

bool unchanged_since_backup(const QString &database_path)
{
    const QFileInfo database(database_path);
    const QFileInfo backup(database_path + QStringLiteral(".backup"));
    // Written in the same tick of the file system's clock, the two times
    // cannot tell which came first.
    return database.isFile() && backup.isFile() && database.size() == backup.size()
        && database.lastModified() < backup.lastModified()
        && !QFileInfo::exists(database_path + QStringLiteral("-journal"));
}
