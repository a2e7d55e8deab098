#include "upd_base.h"

#include "app/app_paths.h"
#include "app/atomic_file.h"
#include "store/dump_lines.h"
#include "store/old_row_functions.h"
#include "store/sql_functions.h"
#include "store/sqlite_codes.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QStorageInfo>
#include <QStringList>
#include <QThread>

#include <sqlite3.h>
#include <sys/resource.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>

namespace {

// As the request that makes the titles table creates it.
const QString title_index_statement = QStringLiteral("CREATE INDEX IF NOT EXISTS films_by_title ON films(title);");
const QString films_dump_name = QStringLiteral("/base_films_sql");
const QString names_dump_name = QStringLiteral("/base_borrower_sql");
const QString copy_suffix_1_7 = QStringLiteral("1_9.old"); // taken before a 1.7 conversion
const QString copy_suffix_1_5 = QStringLiteral("1_7.old"); // taken before a 1.5 conversion

enum class old_layout { none, v1_5, v1_7 };

// How often the window is told where the work stands while one long step
// runs; it paints when its own time has come.
constexpr int painting_interval_ms = 20;

// A dump line that SQLite refuses for what it says (a text it cannot parse,
// a duplicate Id, a value too big) loses that one row. Any other failure (a
// full disk, an I/O error, no memory, a lock) may have ended the
// transaction, so the whole conversion is given up.
bool only_the_line_failed(const QSqlError &error)
{
    switch (sqlite_code::primary(error)) {
    case sqlite_code::error:
    case sqlite_code::toobig:
    case sqlite_code::constraint:
    case sqlite_code::mismatch:
    case sqlite_code::range:
        return true;
    default:
        return false;
    }
}

QString will_be_retried()
{
    return upd_base::tr("Nothing was changed; the update will be tried again at the next start.");
}

QString disk_full_message()
{
    return upd_base::tr("The disk is full: the database could not be updated.\n"
                        "Nothing was changed; free some space and start the program again to update it.");
}

// The message for a conversion given up before or inside its transaction:
// the file is as it was before.
QString unchanged_after(const QSqlError &error)
{
    if (sqlite_code::primary(error) == sqlite_code::full)
        return disk_full_message();
    return upd_base::tr("The database could not be updated.") + QLatin1Char('\n') + will_be_retried()
        + upd_base::tr("\nReturn error is :\n") + error.text();
}

QString unwritable_file_message(const QString &path, QFileDevice::FileError error)
{
    if (error == QFileDevice::ResourceError)
        return disk_full_message();
    return upd_base::tr("The database could not be updated: the file %1 cannot be written.")
               .arg(QDir::toNativeSeparators(path))
        + QLatin1Char('\n') + will_be_retried();
}

// A copy of `bytes` could not be written at `path` for want of room: the
// disk (or the user's share of it) has less free, or the process may not
// write a file that large. The copy has gone by now, so the room it took
// counts as free again.
bool no_room_for(const QString &path, qint64 bytes)
{
    const QStorageInfo disk(QFileInfo(path).absolutePath());
    if (disk.isValid() && disk.bytesAvailable() >= 0 && disk.bytesAvailable() < bytes)
        return true;
    rlimit largest {};
    return getrlimit(RLIMIT_FSIZE, &largest) == 0 && largest.rlim_cur != RLIM_INFINITY
        && largest.rlim_cur < static_cast<rlim_t>(bytes);
}

// The file the open connection works on: the one that is converted.
QString converted_file()
{
    const database_connection *connection = database_connection::current();
    return connection ? connection->path() : QString();
}

// The SQLite connection under the program's one connection, for what the
// driver cannot do fast enough; null when the driver is not SQLite's.
sqlite3 *connection_handle()
{
    const database_connection *connection = database_connection::current();
    return connection ? connection->handle() : nullptr;
}

bool connection_is_open()
{
    const database_connection *connection = database_connection::current();
    return connection && connection->is_open();
}

// Runs a statement of this file; the driver's error, or an invalid one.
QSqlError run_statement(sql_functions *database, const QString &statement)
{
    database->run_query(request::execute_sql, QString(), QString(), QString(), QString(), statement);
    const query_result *result = database->get_query_result();
    if (result->succeeded)
        return QSqlError();
    const QSqlError error = result->query.lastError();
    return error.isValid() ? error : QSqlError(statement, QString(), QSqlError::StatementError);
}

// Runs a statement of this file that yields one number, and returns it;
// -1 when the statement did not run.
int read_number(sql_functions *database, const QString &statement)
{
    if (run_statement(database, statement).isValid())
        return -1;
    query_result *result = database->get_query_result();
    return result->query.next() ? result->query.value(0).toInt() : -1;
}

bool has_table(sql_functions *database, const QString &table)
{
    const QString statement
        = QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = '%1';").arg(table);
    return read_number(database, statement) > 0;
}

bool films_lacks_sort_key(sql_functions *database)
{
    return has_table(database, QStringLiteral("films"))
        && read_number(database,
                       QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('films') "
                                      "WHERE name = 'sort_title';"))
        == 0;
}

// The version text decides first; when it names no old version (a first
// start, an old file copied beside a newer program, or a start after a
// conversion that was stopped) the file's own tables tell whether it is in
// an old layout.
old_layout layout_to_convert(sql_functions *database, const QString &version)
{
    static const QStringList versions_1_5 {QStringLiteral("1.5"), QStringLiteral("1.5a"), QStringLiteral("1.6")};
    static const QStringList versions_1_7 {QStringLiteral("1.7"), QStringLiteral("1.8"), QStringLiteral("1.8a")};
    const bool old_version = versions_1_5.contains(version) || versions_1_7.contains(version);
    // A file already in the current layout is never converted again, even
    // when the settings name an old version (a settings file brought back
    // from an older copy): a second conversion would find no old names
    // table and leave the remembered names empty.
    if (old_version && connection_is_open() && has_table(database, QStringLiteral("films"))
        && !films_lacks_sort_key(database) && !has_table(database, QStringLiteral("emprunteurs")))
        return old_layout::none;
    if (versions_1_5.contains(version))
        return old_layout::v1_5;
    if (versions_1_7.contains(version))
        return old_layout::v1_7;
    if (!connection_is_open()) // already reported by the requests before
        return old_layout::none;
    if (has_table(database, QStringLiteral("emprunteurs")))
        return old_layout::v1_5;
    if (films_lacks_sort_key(database))
        return old_layout::v1_7;
    return old_layout::none;
}

// The observer of one conversion, told of its start and of its end
// whichever way it ends.
class progress_scope
{
public:
    explicit progress_scope(upgrade_observer *observer)
        : m_observer(observer)
    {
        if (m_observer)
            m_observer->conversion_started();
    }
    ~progress_scope()
    {
        if (m_observer)
            m_observer->conversion_ended();
    }
    progress_scope(const progress_scope &) = delete;
    progress_scope &operator=(const progress_scope &) = delete;

    void set_maximum(int maximum)
    {
        if (m_observer)
            m_observer->set_maximum(maximum);
    }
    void set_label(const QString &text)
    {
        if (m_observer)
            m_observer->set_label(text);
    }
    void set_value(int value)
    {
        if (m_observer)
            m_observer->set_value(value);
    }
    void reached(upgrade_stage stage)
    {
        if (m_observer)
            m_observer->stage_reached(stage);
    }

private:
    upgrade_observer *m_observer;
};

// What one conversion carries from step to step.
struct conversion
{
    sql_functions *database;
    progress_scope &progress;
    int position = 0; // progress value, counted from 0 in each pass
    int lines = 0; // dump lines written
    int rejected = 0; // dump lines SQLite refused
    // Rows copied so far by a statement running on another thread; the
    // window's thread reads it into `position`.
    std::atomic<int> rows_copied {0};
};

// A byte copy: the file exactly as the older version left it, whole or not
// at all. The window is painted between its chunks, when due: at a million
// titles the file is large.
file_write take_safety_copy(conversion &work, const QString &source, const QString &target)
{
    return copy_file_atomically(source, target, [&work] { work.progress.set_value(0); });
}

// A single statement that runs long (the copy of the rows, the drop of the
// old table, the build of an index, at a million rows) gives the window no
// step to paint on. While this object lives SQLite calls back every few
// thousand steps of its program; the bar is told where the work stands
// whenever rows were added since, and at least every few tens of ms, and is
// painted when due.
class painted_while_running
{
public:
    explicit painted_while_running(conversion &work)
        : m_work(work)
        , m_handle(connection_handle())
    {
        m_since.start();
        if (m_handle)
            sqlite3_progress_handler(m_handle, steps_between_calls, &called_back, this);
    }
    ~painted_while_running()
    {
        if (m_handle)
            sqlite3_progress_handler(m_handle, 0, nullptr, nullptr);
    }
    painted_while_running(const painted_while_running &) = delete;
    painted_while_running &operator=(const painted_while_running &) = delete;

private:
    static constexpr int steps_between_calls = 20000;

    static int called_back(void *self)
    {
        auto *me = static_cast<painted_while_running *>(self);
        const int value = qMax(0, me->m_work.position - 1);
        if (value != me->m_told || me->m_since.elapsed() >= painting_interval_ms) {
            me->m_work.progress.set_value(value);
            me->m_told = value;
            me->m_since.restart();
        }
        return 0; // the statement goes on
    }

    conversion &m_work;
    sqlite3 *m_handle;
    QElapsedTimer m_since;
    int m_told = -1;
};

// Writes one dump line per row the last request left in the shared query,
// moving the progress bar. An empty text when the file was written
// completely, else the message; the half-written file is removed then.
QString write_dump(conversion &work, const QString &path, bool rows_read,
                   const std::function<QString(const QSqlQuery &)> &line_of)
{
    query_result *result = work.database->get_query_result();
    if (!rows_read)
        return unchanged_after(result->query.lastError());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return unwritable_file_message(path, file.error());
    bool written = true;
    while (written && result->query.next()) {
        const QByteArray line = line_of(result->query).toUtf8() + '\n';
        written = file.write(line) == line.size();
        ++work.lines;
        work.progress.set_value(work.position++);
    }
    written = written && file.flush();
    const QFileDevice::FileError error = file.error();
    file.close();
    if (!written) {
        QFile::remove(path);
        return unwritable_file_message(path, error);
    }
    return QString();
}

QString write_films_dump(conversion &work, const QString &path)
{
    work.database->run_query(request::select_all_films_raw);
    const int columns = work.database->get_query_result()->query.record().count();
    return write_dump(work, path, work.database->get_query_result()->succeeded, [columns](const QSqlQuery &query) {
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row << query.value(c);
        return dump_lines::films_line(row);
    });
}

// A missing `emprunteurs` table leaves the names dump empty; a table that
// is there but cannot be read stops the conversion before anything changes.
QString write_names_dump(conversion &work, const QString &path)
{
    const bool table_there = has_table(work.database, QStringLiteral("emprunteurs"));
    work.database->run_query(request::execute_sql, QString(), QString(), QString(), QString(),
                             QStringLiteral("SELECT * FROM emprunteurs ORDER BY noms COLLATE NOCASE;"));
    const bool rows_read = !table_there || work.database->get_query_result()->succeeded;
    return write_dump(work, path, rows_read,
                      [](const QSqlQuery &query) { return dump_lines::names_line(query.value(0).toString()); });
}

// Runs dump lines on the converted file, in the transaction in progress. A
// line in the form the dump writes runs as its statement prepared once for
// the whole dump, with the line's values bound: parsing a statement costs
// SQLite more than running it, and the driver's binding more than SQLite's.
// Any other line runs as it is written. The statements end with the runner.
class line_runner
{
public:
    explicit line_runner(sql_functions *database)
        : m_database(database)
        , m_handle(connection_handle())
    { }
    ~line_runner()
    {
        for (const auto &[text, statement] : m_prepared)
            sqlite3_finalize(statement);
    }
    line_runner(const line_runner &) = delete;
    line_runner &operator=(const line_runner &) = delete;

    // The driver's error, or an invalid one.
    QSqlError run(const QString &line)
    {
        if (!m_handle || !dump_lines::split(line, m_parts))
            return run_statement(m_database, line);
        sqlite3_stmt *statement = prepared(m_parts.statement);
        if (!statement)
            return run_statement(m_database, line);
        for (int i = 0; i < m_parts.values.size(); ++i)
            bind(statement, i + 1, m_parts.values.at(i));
        const int result = sqlite3_step(statement);
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        if (result == SQLITE_DONE)
            return QSqlError();
        // As the driver reports it: SQLite's words and its extended code.
        return QSqlError(QString(), QString::fromUtf8(sqlite3_errmsg(m_handle)), QSqlError::StatementError,
                         QString::number(sqlite3_extended_errcode(m_handle)));
    }

private:
    sqlite3_stmt *prepared(const QString &text)
    {
        // Lines of one dump share their statement.
        if (m_last && text == m_last->first)
            return m_last->second;
        const auto found = m_prepared.find(text);
        if (found != m_prepared.end()) {
            m_last = &*found;
            return found->second;
        }
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare16_v2(m_handle, text.utf16(), int(text.size() * sizeof(char16_t)), &statement, nullptr)
            != SQLITE_OK) {
            sqlite3_finalize(statement);
            return nullptr;
        }
        m_last = &*m_prepared.emplace(text, statement).first;
        return statement;
    }

    // The value stays in m_parts until the bindings are cleared.
    static void bind(sqlite3_stmt *statement, int position, const QVariant &value)
    {
        if (value.isNull())
            sqlite3_bind_null(statement, position);
        else if (value.typeId() == QMetaType::LongLong)
            sqlite3_bind_int64(statement, position, value.toLongLong());
        else {
            const QString *text = static_cast<const QString *>(value.constData());
            sqlite3_bind_text16(statement, position, text->utf16(), int(text->size() * sizeof(char16_t)),
                                SQLITE_STATIC);
        }
    }

    sql_functions *m_database;
    sqlite3 *m_handle;
    dump_lines::split_line m_parts;
    std::map<QString, sqlite3_stmt *> m_prepared;
    const std::pair<const QString, sqlite3_stmt *> *m_last = nullptr;
};

// Runs every line of a dump on its own, moving the progress bar. A line
// SQLite refuses is counted and skipped; any other failure is returned and
// ends the conversion.
QSqlError replay_dump(conversion &work, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QSqlError(file.errorString(), path, QSqlError::UnknownError);
    line_runner runner(work.database); // its statements end with the dump
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        if (line.endsWith('\n'))
            line.chop(1);
        const QSqlError error = runner.run(QString::fromUtf8(line));
        if (error.isValid()) {
            if (!only_the_line_failed(error))
                return error;
            ++work.rejected;
        }
        work.progress.set_value(work.position++);
    }
    if (file.error() != QFileDevice::NoError)
        return QSqlError(file.errorString(), path, QSqlError::UnknownError);
    return QSqlError();
}

// Drops a table and makes sure it is gone: a drop that fails for want of
// disk must stop the conversion before the table is created again. The rows
// go one by one first: SQLite drops a whole table in one step of its
// program, which at a million rows leaves the window unpainted for most of
// a second, while a DELETE with a condition steps through them.
QSqlError drop_table(sql_functions *database, const QString &table)
{
    if (!has_table(database, table))
        return QSqlError();
    const QSqlError emptied = run_statement(database, QStringLiteral("DELETE FROM %1 WHERE 1;").arg(table));
    if (emptied.isValid())
        return emptied;
    return run_statement(database, QStringLiteral("DROP TABLE %1;").arg(table));
}

// Creates a table with its request and checks that it is there in the
// current layout; the request's own drop then finds nothing to drop.
QSqlError recreate_table(sql_functions *database, request code, const QString &table)
{
    const QSqlError dropped = drop_table(database, table);
    if (dropped.isValid())
        return dropped;
    database->run_query(code);
    const bool created = table == QLatin1String("films") ? has_table(database, table) && !films_lacks_sort_key(database)
                                                         : has_table(database, table);
    if (created)
        return QSqlError();
    const QSqlError error = database->get_query_result()->query.lastError();
    return error.isValid() ? error : QSqlError(table, QString(), QSqlError::StatementError);
}

// The tables in the current layout and every dump line replayed, inside
// the transaction the caller commits or rolls back.
QSqlError rebuild_tables(conversion &work, const QString &films_dump, const QString &names_dump, bool with_names)
{
    QSqlError error = recreate_table(work.database, request::recreate_films_table, QStringLiteral("films"));
    if (error.isValid())
        return error;
    work.progress.reached(upgrade_stage::films_recreated);
    work.progress.set_label(upd_base::tr("Update database : Table films"));
    work.position = 0;
    // The title index is built once over the rows in place: kept up to
    // date row by row, in the titles' random order, it would cost most of
    // the replay.
    error = run_statement(work.database, QStringLiteral("DROP INDEX IF EXISTS films_by_title;"));
    if (!error.isValid())
        error = replay_dump(work, films_dump);
    if (error.isValid())
        return error;
    work.progress.reached(upgrade_stage::films_filled);
    error = run_statement(work.database, title_index_statement);
    if (error.isValid())
        return error;
    work.progress.reached(upgrade_stage::films_indexed);
    if (!with_names)
        return error;

    error = recreate_table(work.database, request::recreate_borrowers_table, QStringLiteral("borrowers"));
    if (!error.isValid())
        error = drop_table(work.database, QStringLiteral("emprunteurs"));
    if (error.isValid())
        return error;
    work.progress.reached(upgrade_stage::names_recreated);
    work.progress.set_label(upd_base::tr("Update database : Table borrower"));
    return replay_dump(work, names_dump);
}

// Runs one long statement of the conversion (the copy of the rows, the
// drop of the old table, the build of an index, the COMMIT that waits for
// the disk) on a thread of its own while this one keeps the window painted:
// SQLite cannot call back from inside a sort or a sync, and at a million
// titles those take seconds. The connection is not touched here until the
// statement returns, and no progress handler is set on it meanwhile, so
// nothing of the window runs on the other thread.
QSqlError run_while_painting(conversion &work, const QString &statement)
{
    sqlite3 *handle = connection_handle();
    if (!handle)
        return run_statement(work.database, statement);
    work.database->get_query_result()->query.clear(); // no statement of this thread stays open
    const QByteArray sql = statement.toUtf8();
    int result = SQLITE_OK;
    std::unique_ptr<QThread> runner(QThread::create(
        [handle, &sql, &result] { result = sqlite3_exec(handle, sql.constData(), nullptr, nullptr, nullptr); }));
    const auto tell = [&work] {
        work.position = std::max(work.position, work.rows_copied.load());
        work.progress.set_value(qMax(0, work.position - 1));
    };
    runner->start();
    while (!runner->wait(QDeadlineTimer(painting_interval_ms)))
        tell();
    tell();
    if (result != SQLITE_OK) {
        // As the driver reports it: SQLite's words and its extended code.
        return QSqlError(QString(), QString::fromUtf8(sqlite3_errmsg(handle)), QSqlError::StatementError,
                         QString::number(sqlite3_extended_errcode(handle)));
    }
    return QSqlError();
}

// The old titles table while the rows are copied out of it.
const QString old_films_table = QStringLiteral("kinoshelf_old_films");

// A name as SQL quotes it: the old file's column names are its own.
QString quoted_name(QString name)
{
    return QLatin1Char('"') + name.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// The rows a statement of this file yields, each as the texts of its values.
QList<QStringList> read_rows(sql_functions *database, const QString &statement, QSqlError &error)
{
    QList<QStringList> rows;
    error = run_statement(database, statement);
    if (error.isValid())
        return rows;
    QSqlQuery &query = database->get_query_result()->query;
    const int columns = query.record().count();
    while (query.next()) {
        QStringList row;
        for (int c = 0; c < columns; ++c)
            row << query.value(c).toString();
        rows << row;
    }
    return rows;
}

// The columns of a table in the order "SELECT *" gives them.
QStringList columns_of(sql_functions *database, const QString &table, QSqlError &error)
{
    QStringList names;
    const auto rows = read_rows(
        database, QStringLiteral("SELECT name FROM pragma_table_info('%1') ORDER BY cid;").arg(table), error);
    for (const QStringList &row : rows)
        names << row.at(0);
    return names;
}

// The indexes made on a table by a statement (not those SQLite makes for
// a key): each its name and its statement.
QList<QStringList> indexes_of(sql_functions *database, const QString &table, QSqlError &error)
{
    return read_rows(database,
                     QStringLiteral("SELECT name, sql FROM sqlite_master "
                                    "WHERE type = 'index' AND tbl_name = '%1' AND sql IS NOT NULL;")
                         .arg(table),
                     error);
}

QSqlError drop_indexes(sql_functions *database, const QList<QStringList> &indexes)
{
    for (const QStringList &index : indexes) {
        const QSqlError error = run_statement(database, QStringLiteral("DROP INDEX %1;").arg(quoted_name(index.at(0))));
        if (error.isValid())
            return error;
    }
    return QSqlError();
}

// Renames the old titles table out of the new one's way. Its indexes go
// first: the new table's have the same names. With the legacy rename, views
// and triggers of other tables that name `films` keep naming it, as when the
// old table is dropped.
QSqlError set_old_films_aside(sql_functions *database)
{
    QSqlError error;
    const QList<QStringList> indexes = indexes_of(database, QStringLiteral("films"), error);
    if (!error.isValid())
        error = drop_indexes(database, indexes);
    if (!error.isValid())
        error = run_statement(database, QStringLiteral("PRAGMA legacy_alter_table = ON;"));
    if (error.isValid())
        return error;
    error = run_statement(database, QStringLiteral("ALTER TABLE films RENAME TO %1;").arg(old_films_table));
    run_statement(database, QStringLiteral("PRAGMA legacy_alter_table = OFF;"));
    return error;
}

// The value at a position of an old row through one of the functions of
// old_row_functions; a position the old table lacks reads as empty.
QString old_value(const QStringList &columns, int position, const char *function)
{
    const QString column = position < columns.size() ? quoted_name(columns.at(position)) : QStringLiteral("NULL");
    return QLatin1String(function) + QLatin1Char('(') + column + QLatin1Char(')');
}

// The rows as their dump lines would store them, in the order the dump
// would have them.
QString films_copy_statement(const QStringList &columns)
{
    const QStringList values {
        old_value(columns, 0, "kinoshelf_old_id"),   old_value(columns, 1, "kinoshelf_old_text"),
        old_value(columns, 2, "kinoshelf_old_text"), old_value(columns, 3, "kinoshelf_old_flag"),
        old_value(columns, 4, "kinoshelf_old_flag"), old_value(columns, 5, "kinoshelf_old_text"),
        old_value(columns, 6, "kinoshelf_old_text"), old_value(columns, 7, "kinoshelf_old_flag"),
        old_value(columns, 2, "kinoshelf_sort_key"),
    };
    return QStringLiteral("INSERT INTO films (Id,type,title,dvd_lent,bluray_lent,dvd_lent_to,bluray_lent_to,"
                          "is_combo,sort_title) SELECT %1 FROM %2;")
        .arg(values.join(QLatin1Char(',')), old_films_table);
}

// Copies the old rows into the new tables with one statement each, inside
// the transaction the caller commits or rolls back. The functions of
// old_row_functions must be registered on the connection.
QSqlError copy_in_place(conversion &work, bool with_names)
{
    sql_functions *database = work.database;
    QSqlError error;
    const QStringList columns = columns_of(database, QStringLiteral("films"), error);
    if (!error.isValid())
        error = set_old_films_aside(database);
    if (!error.isValid())
        error = recreate_table(database, request::recreate_films_table, QStringLiteral("films"));
    if (error.isValid())
        return error;
    work.progress.reached(upgrade_stage::films_recreated);
    work.progress.set_label(upd_base::tr("Update database : Table films"));
    work.position = 0;
    // The indexes are built once over the rows in place: kept up to date
    // row by row, in the titles' random order, they would cost most of the
    // copy.
    const QList<QStringList> indexes = indexes_of(database, QStringLiteral("films"), error);
    if (!error.isValid())
        error = drop_indexes(database, indexes);
    work.rows_copied = 0;
    if (!error.isValid())
        error = run_while_painting(work, films_copy_statement(columns));
    if (error.isValid())
        return error;
    work.progress.reached(upgrade_stage::films_filled);
    // Dropped whole: the window paints meanwhile all the same.
    error = run_while_painting(work, QStringLiteral("DROP TABLE %1;").arg(old_films_table));
    for (const QStringList &index : indexes) {
        if (!error.isValid())
            error = run_while_painting(work, index.at(1));
    }
    if (error.isValid())
        return error;
    work.progress.reached(upgrade_stage::films_indexed);
    if (!with_names)
        return error;

    const bool names_there = has_table(database, QStringLiteral("emprunteurs"));
    const QStringList name_columns
        = names_there ? columns_of(database, QStringLiteral("emprunteurs"), error) : QStringList();
    if (!error.isValid())
        error = recreate_table(database, request::recreate_borrowers_table, QStringLiteral("borrowers"));
    if (error.isValid())
        return error;
    work.progress.set_label(upd_base::tr("Update database : Table borrower"));
    if (names_there) {
        error = run_statement(database,
                              QStringLiteral("INSERT INTO borrowers (names) SELECT kinoshelf_old_text(%1) "
                                             "FROM emprunteurs ORDER BY noms COLLATE NOCASE;")
                                  .arg(quoted_name(name_columns.value(0))));
        work.position += qMax(0, database->get_query_result()->query.numRowsAffected());
        work.progress.set_value(qMax(0, work.position - 1));
    }
    if (!error.isValid())
        error = drop_table(database, QStringLiteral("emprunteurs"));
    if (!error.isValid())
        work.progress.reached(upgrade_stage::names_recreated);
    return error;
}

// Commits the transaction of the conversion: the same COMMIT, as safe as
// ever, with the window painted while the disk takes it.
QSqlError commit_while_painting(conversion &work)
{
    if (!connection_handle())
        return work.database->commit_transaction();
    const QSqlError error = run_while_painting(work, QStringLiteral("COMMIT;"));
    if (!error.isValid())
        work.database->transaction_committed_on_handle();
    return error;
}

// Runs the change in one transaction and commits it; on any failure rolls
// it back and returns the failure. The change paints while it runs.
QSqlError in_one_transaction(conversion &work, const std::function<QSqlError()> &change)
{
    QSqlError error = work.database->begin_transaction();
    if (!error.isValid())
        error = change();
    if (!error.isValid())
        error = commit_while_painting(work);
    if (error.isValid())
        work.database->rollback_transaction();
    return error;
}

int count_rows(sql_functions *database, const QString &table)
{
    if (!has_table(database, table))
        return 0;
    return qMax(0, read_number(database, QStringLiteral("SELECT COUNT(*) FROM %1;").arg(table)));
}

} // namespace

int upd_base::upgrade_database(sql_functions *database, const QString &version, upgrade_observer *progress)
{
    switch (layout_to_convert(database, version)) {
    case old_layout::v1_5:
        return convert_1_5_layout(database, progress);
    case old_layout::v1_7:
        return convert_1_7_layout(database, progress);
    case old_layout::none:
        break;
    }
    return 2;
}

int upd_base::convert_1_7_layout(sql_functions *database, upgrade_observer *progress)
{
    return convert(database, progress, false);
}

int upd_base::convert_1_5_layout(sql_functions *database, upgrade_observer *progress)
{
    return convert(database, progress, true);
}

int upd_base::convert(sql_functions *database, upgrade_observer *observer, bool with_names)
{
    m_failure.clear();
    progress_scope progress(observer);
    conversion work {database, progress};
    const QString films_dump = app_paths::file(films_dump_name);
    const QString names_dump = app_paths::file(names_dump_name);
    const auto remove_dumps = [&] {
        QFile::remove(films_dump);
        if (with_names)
            QFile::remove(names_dump);
    };

    // The copy is taken of the converted file, beside it, before anything
    // changes; without it the conversion does not start.
    const QString source = converted_file();
    const QString safety_copy = source + (with_names ? copy_suffix_1_5 : copy_suffix_1_7);
    if (!take_safety_copy(work, source, safety_copy).ok()) {
        m_failure = no_room_for(safety_copy, QFileInfo(source).size())
            ? disk_full_message()
            : unwritable_file_message(safety_copy, QFileDevice::WriteError);
        return 1;
    }
    work.progress.reached(upgrade_stage::copy_taken);

    work.progress.set_maximum(count_rows(database, QStringLiteral("films"))
                              + (with_names ? count_rows(database, QStringLiteral("emprunteurs")) : 0));
    if (sqlite3 *handle = connection_handle()) {
        // Called on the thread that runs the copy.
        const old_row_functions functions(handle,
                                          [&work] { work.rows_copied.fetch_add(1, std::memory_order_relaxed); });
        if (functions.registered()) {
            const QSqlError error = in_one_transaction(work, [&] { return copy_in_place(work, with_names); });
            if (!error.isValid()) {
                work.progress.reached(upgrade_stage::committed);
                remove_dumps(); // those of an earlier conversion that was stopped
                work.progress.reached(upgrade_stage::converted);
                return 0;
            }
            if (!only_the_line_failed(error)) {
                m_failure = unchanged_after(error);
                return 1;
            }
            work.progress.reached(upgrade_stage::copy_refused);
            work.position = 0;
        }
    }

    // The slow way, row by row through the dumps. The bar moves once while
    // the dumps are written and once more while they are replayed.
    m_failure = write_films_dump(work, films_dump);
    if (m_failure.isEmpty())
        work.progress.reached(upgrade_stage::films_dumped);
    if (m_failure.isEmpty() && with_names) {
        m_failure = write_names_dump(work, names_dump);
        if (m_failure.isEmpty())
            work.progress.reached(upgrade_stage::names_dumped);
    }
    if (!m_failure.isEmpty()) {
        remove_dumps();
        return 1;
    }
    work.progress.set_maximum(work.lines);

    QSqlError error = database->begin_transaction();
    if (!error.isValid()) {
        const painted_while_running painted(work);
        error = rebuild_tables(work, films_dump, names_dump, with_names);
    }
    if (!error.isValid())
        error = commit_while_painting(work);
    if (error.isValid()) {
        database->rollback_transaction();
        remove_dumps();
        m_failure = unchanged_after(error);
        return 1;
    }
    work.progress.reached(upgrade_stage::committed);

    if (work.rejected > 0) {
        // The rows that did not make it are still in the dumps and the copy.
        m_failure = upd_base::tr("The database has been updated, but %1 of its %2 rows could not be carried over.\n"
                                 "They are kept in %3 and in the safety copy %4.")
                        .arg(work.rejected)
                        .arg(work.lines)
                        .arg(QDir::toNativeSeparators(with_names ? films_dump + QLatin1String(", ") + names_dump
                                                                 : films_dump),
                             QDir::toNativeSeparators(safety_copy));
        return 1;
    }
    remove_dumps();
    work.progress.reached(upgrade_stage::converted);
    return 0;
}
