#include "sql_functions.h"

#include "app/constants.h"
#include "store/database_aside.h"
#include "store/loan_log.h"
#include "store/title_keys.h"
#include "ui/dialog_helpers.h"
#include "ui/main_window.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTemporaryFile>

#include <cstdlib>

namespace {

const QString driver_name = QStringLiteral("QSQLITE");

const QString list_columns
    = QStringLiteral("SELECT type,title,dvd_lent,bluray_lent,dvd_lent_to,bluray_lent_to,is_combo FROM films");

// The list's columns with the row's identity and sort key after them, which
// let the title list place a changed row without reading the others.
const QString keyed_list_columns = QStringLiteral(
    "SELECT type,title,dvd_lent,bluray_lent,dvd_lent_to,bluray_lent_to,is_combo,Id,sort_title FROM films");

const QString films_create_statement
    = QStringLiteral("CREATE TABLE films (Id INTEGER PRIMARY KEY AUTOINCREMENT, type VARCHAR(15), title VARCHAR(100), "
                     "dvd_lent INTEGER, bluray_lent INTEGER, dvd_lent_to VARCHAR(20), bluray_lent_to VARCHAR(20), "
                     "is_combo INTEGER, sort_title VARCHAR(100));");

// Every lookup, change and deletion of a title finds its rows by title.
const QString title_index_statement = QStringLiteral("CREATE INDEX IF NOT EXISTS films_by_title ON films(title);");
// The lists are read in this order: the index gives them without sorting
// the whole catalogue, and the first rows without reading the others.
const QString sort_index_statement
    = QStringLiteral("CREATE INDEX IF NOT EXISTS films_by_sort_title ON films(sort_title COLLATE NOCASE);");

const QString borrowers_create_statement = QStringLiteral("CREATE TABLE borrowers ( names  VARCHAR(20) );");

// Titles of equal keys keep the order of their rows, so that a list read
// again, or patched after a change, shows them in the same order.
QString list_statement(const QString &where)
{
    return keyed_list_columns + where + QStringLiteral(" ORDER BY sort_title COLLATE NOCASE, Id;");
}

QSqlDatabase connection()
{
    return QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
}

// SQLite's primary result codes that decide what a failure means.
enum sqlite_code {
    sqlite_busy = 5,
    sqlite_locked = 6,
    sqlite_corrupt = 11,
    sqlite_notadb = 26,
};

int primary_code(const QSqlError &error)
{
    return error.nativeErrorCode().toInt() & 0xff;
}

bool is_busy(const QSqlError &error)
{
    const int code = primary_code(error);
    return code == sqlite_busy || code == sqlite_locked;
}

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

} // namespace

sql_functions::sql_functions(MainWindow *main_window, const QString &database_path)
    : m_result(std::make_unique<query_result>())
    , m_statistics(std::make_unique<statistics>())
    , m_loans(std::make_unique<loan_log>([this](const QString &statement, const QVariantList &values,
                                                bool change) { return exec(statement, values, change); },
                                         m_result->query))
    , m_main_window(main_window)
{
    if (!QSqlDatabase::isDriverAvailable(driver_name)) {
        warn(QWidget::tr("SQL driver is not available"),
             QWidget::tr("The SQL driver used to open database is not available.\nThe program cannot be used.")
                 + QWidget::tr("\nPlease report this error to kinoshelf at example dot org."));
        std::exit(8);
    }
    QSqlDatabase::addDatabase(driver_name).setDatabaseName(database_path);
    open_database_file(database_path);
}

sql_functions::~sql_functions()
{
    end_batch(false); // a batch left open at the end of the run writes nothing
    m_result.reset(); // its query goes before the connection
    {
        QSqlDatabase database = connection();
        if (database.isOpen())
            database.close();
    }
    QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
}

void sql_functions::open_database_file(const QString &path)
{
    using state = database_file_check::state;
    const QString backup = path + QStringLiteral(".backup");
    const bool has_backup = QFileInfo(backup).isFile();
    const database_file_check check = check_database_file(path);
    // An empty file is a new database, unless a backup says there was a
    // catalogue in it.
    const bool damaged
        = check.found == state::damaged || check.found == state::folder || (check.found == state::empty && has_backup);
    bool lost = check.found == state::missing && has_backup;
    if (damaged) {
        const QString why = check.found == state::folder ? QWidget::tr("A folder is in its place.")
            : check.found == state::empty                ? QWidget::tr("The file is empty.")
                                                         : check.reason;
        // The damaged file stays beside the database under a name of its
        // own, so that nothing of it is lost to the restore.
        const set_aside aside = set_database_aside(path);
        if (!aside.ok) {
            warn(QWidget::tr("Kinoshelf - Warning"),
                 QWidget::tr("The database file %1 cannot be read:\n%2\nIt cannot be moved aside either (%3), so it "
                             "is left as it is.\nMove it away yourself, then start Kinoshelf again.")
                     .arg(native(path), why, aside.reason));
            connection().open();
            return;
        }
        warn(QWidget::tr("Kinoshelf - Warning"),
             QWidget::tr("The database file %1 cannot be read:\n%2\nIt is kept as %3.")
                 .arg(native(path), why, native(aside.name)));
        lost = true;
    }
    bool restore_said = false;
    if (lost) {
        // The driver creates a missing file when it opens it, so the backup
        // comes first: a lost database comes back instead of starting empty,
        // while a first start with neither file stays silent.
        restore_said = true;
        restore_lost_database(path);
    }
    // A journal left by a file that is gone would be rolled into the new one
    // the driver makes.
    if (!QFileInfo::exists(path))
        set_database_aside(path);
    connection().open(); // a failed open is reported by the first request
    if (!QFile::exists(path)) {
        if (!restore_said)
            warn_database_lost();
        warn_backup_unusable();
        return;
    }
    // Said once here rather than by every change the user then tries.
    if (check.found == state::readable && !check.writable)
        warn(QWidget::tr("Kinoshelf - Warning"),
             QWidget::tr("The database file %1 cannot be written:\n%2\nTitles can be viewed, but no change can be "
                         "saved. Give your user the right to write this file and its folder, or choose another "
                         "database file in the configuration menu.")
                 .arg(native(path), check.reason));
}

database_file_check sql_functions::check_database_file(const QString &path)
{
    using state = database_file_check::state;
    database_file_check check;
    const QFileInfo info(path);
    if (!info.exists())
        return check;
    if (info.isDir()) {
        check.found = state::folder;
        return check;
    }
    if (info.size() == 0) {
        check.found = state::empty;
        return check;
    }
    // No waiting for a lock: a file another program holds is not damaged,
    // and the start goes on without deciding.
    const side_connection side(path, QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
    if (!side.is_open()) {
        check.found = state::unknown;
        check.reason = side.error();
        return check;
    }
    QSqlQuery query(side.database());
    if (!query.exec(QStringLiteral("PRAGMA quick_check;"))) {
        const int code = primary_code(query.lastError());
        check.found = code == sqlite_corrupt || code == sqlite_notadb ? state::damaged : state::unknown;
        check.reason = query.lastError().text();
        return check;
    }
    const QStringList problems = check_rows(query);
    if (problems != QStringList {QStringLiteral("ok")}) {
        check.found = state::damaged;
        check.reason = problems.mid(0, 3).join(QLatin1Char('\n'));
        return check;
    }
    check.found = state::readable;
    query.finish();
    // A table made and taken back in one transaction: SQLite has to write
    // the file and a journal beside it for that, and nothing of it stays.
    // A lock held by another program says nothing either way.
    if (!query.exec(QStringLiteral("BEGIN IMMEDIATE;"))) {
        check.writable = is_busy(query.lastError());
        check.reason = query.lastError().text();
        return check;
    }
    if (!query.exec(QStringLiteral("CREATE TABLE kinoshelf_write_check (x);"))) {
        check.writable = is_busy(query.lastError());
        check.reason = query.lastError().text();
    }
    query.exec(QStringLiteral("ROLLBACK;"));
    return check;
}

file_write sql_functions::write_database_copy(const QString &source, const QString &target)
{
    if (!QFileInfo(source).isFile())
        return {file_write::outcome::source_failed,
                QWidget::tr("The database file %1 does not exist.").arg(native(source))};
    // SQLite writes the copy beside the target, on the disk it goes to; a
    // folder that takes no new file leaves the system's temporary folder.
    QTemporaryFile snapshot(target + QStringLiteral(".XXXXXX"));
    if (!snapshot.open()) {
        snapshot.setFileTemplate(QDir::tempPath() + QStringLiteral("/kinoshelf-copy.XXXXXX"));
        if (!snapshot.open())
            return {file_write::outcome::not_opened, snapshot.errorString()};
    }
    snapshot.close(); // SQLite fills the empty file itself
    {
        // Read-only: a file that vanishes now is not made again.
        const side_connection side(source, QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!side.is_open())
            return {file_write::outcome::source_failed, side.error()};
        QSqlQuery query(side.database());
        // One read transaction from the first page to the last.
        if (!query.prepare(QStringLiteral("VACUUM INTO ?;")))
            return {file_write::outcome::source_failed, query.lastError().text()};
        query.bindValue(0, snapshot.fileName());
        if (!query.exec())
            return {file_write::outcome::source_failed, query.lastError().text()};
    }
    {
        const side_connection copy(snapshot.fileName(), QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!copy.is_open())
            return {file_write::outcome::source_failed, copy.error()};
        QSqlQuery query(copy.database());
        if (!query.exec(QStringLiteral("PRAGMA integrity_check;")))
            return {file_write::outcome::source_failed, query.lastError().text()};
        const QStringList problems = check_rows(query);
        if (problems != QStringList {QStringLiteral("ok")})
            return {file_write::outcome::source_failed, problems.mid(0, 3).join(QLatin1Char('\n'))};
        if (!query.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'films';"))
            || !query.next() || query.value(0).toInt() != 1)
            return {file_write::outcome::source_failed, QWidget::tr("The database holds no titles table.")};
    }
    return copy_file_atomically(snapshot.fileName(), target);
}

void sql_functions::run_query(request code, const QString &title, const QString &type, const QString &borrower,
                              const QString &id, const QString &sql)
{
    const QString path = connection().databaseName();
    m_changes.look_at_file(path);
    run_request(code, title, type, borrower, id, sql);
    note_change(code, title, id);
    m_changes.remember_file(path);
}

changed_titles sql_functions::take_changed_titles()
{
    return m_changes.take(connection().databaseName());
}

void sql_functions::note_change(request code, const QString &title, const QString &id)
{
    switch (code) {
    case request::insert_title:
    case request::lend_title:
    case request::return_title:
        m_changes.note_title(title);
        break;
    case request::update_title:
    case request::lend_title_with_id:
        m_changes.note_id(id.toLongLong());
        break;
    case request::recreate_films_table:
    case request::execute_sql:
        m_changes.note_everything();
        break;
    default:
        break;
    }
}

void sql_functions::run_request(request code, const QString &title, const QString &type, const QString &borrower,
                                const QString &id, const QString &sql)
{
    if (m_batch.active)
        keep_batch_statement(); // the shared query is empty again
    else
        m_result->query.clear();
    m_result->succeeded = false;

    switch (code) {
    case request::begin_batch:
        begin_batch();
        return;
    case request::commit_batch:
    case request::rollback_batch:
        end_batch(code == request::commit_batch);
        return;
    default:
        break;
    }
    // Inside a batch the connection stays open: closing it would end the
    // transaction. Once a change of the batch has failed, the batch can only
    // be rolled back, so its remaining changes are not tried.
    if (m_batch.active && m_batch.failed && is_change(code))
        return;
    // A transaction of the upgrade keeps the connection it began on too.
    const bool tooltip_read = code == request::select_title_loans || code == request::select_title_history
        || code == request::select_borrower_loans;
    if (!m_batch.active && !m_in_transaction && !reopen_connection(!tooltip_read))
        return;
    // In a batch each statement brings its own prepared query.
    if (!m_batch.active) {
        m_result->query = QSqlQuery(connection());
        m_result->query.setForwardOnly(true);
    }
    m_result->succeeded = true;

    run_statements(code, title, type, borrower, id, sql);

    if (!is_change(code))
        return;
    // Only a change that reached the file makes the end of the run back it up.
    if (!m_result->succeeded)
        return;
    if (m_batch.active)
        m_batch.changed = true; // the whole batch marks the database at its commit
    else if (m_main_window)
        m_main_window->set_database_modified(true);
}

bool sql_functions::is_change(request code)
{
    switch (code) {
    case request::insert_title:
    case request::delete_title:
    case request::update_title:
    case request::lend_title:
    case request::lend_title_with_id:
    case request::return_title:
    case request::recreate_films_table:
        return true;
    default:
        return false;
    }
}

QSqlError sql_functions::begin_transaction()
{
    m_result->query.clear();
    QSqlDatabase database = connection();
    database.close();
    if (!database.open() || !database.transaction())
        return database.lastError();
    m_in_transaction = true;
    return QSqlError();
}

QSqlError sql_functions::commit_transaction()
{
    m_result->query.clear(); // no statement of the transaction stays open
    QSqlDatabase database = connection();
    if (!database.commit())
        return database.lastError();
    m_in_transaction = false;
    return QSqlError();
}

void sql_functions::rollback_transaction()
{
    m_result->query.clear();
    connection().rollback(); // fails when SQLite already rolled back itself
    m_in_transaction = false;
}

bool sql_functions::reopen_connection(bool report)
{
    // Re-opened for every request, so a file replaced on disk is picked up.
    QSqlDatabase database = connection();
    database.close();
    // A lookup that says nothing (a tooltip) leaves a vanished file to the
    // next request, which restores it with its warnings.
    if (!report && !QFileInfo::exists(database.databaseName()))
        return false;
    if (!restore_vanished_file())
        return false;
    if (database.open() || !report)
        return database.isOpen();
    warn(QWidget::tr("Opening database failed"),
         QWidget::tr("An error has occured when try to open database.\nReturn error is :\n")
             + database.lastError().text());
    return false;
}

bool sql_functions::restore_vanished_file()
{
    // A file deleted or moved away while the program runs (a sync tool, a
    // slip of the user) comes back from its backup as at start, instead of
    // the driver making an empty one in its place. A folder gone as well is
    // a failed open like any other.
    const QString path = connection().databaseName();
    const QFileInfo file(path);
    if (path.isEmpty() || file.exists() || !file.dir().exists()) {
        m_vanished_said = false;
        return true;
    }
    if (m_vanished_said) {
        warn(QWidget::tr("Opening database failed"),
             QWidget::tr("An error has occured when try to open database.\nReturn error is :\n")
                 + QWidget::tr("The database file %1 does not exist.").arg(native(path)));
        return false;
    }
    if (restore_lost_database(path))
        return true;
    m_vanished_said = true;
    return false;
}

bool sql_functions::restore_lost_database(const QString &path)
{
    warn_database_lost();
    const QString backup = path + QStringLiteral(".backup");
    if (QFileInfo(backup).isFile() && restore_database(backup, path).ok())
        return true;
    warn_backup_unusable();
    return false;
}

void sql_functions::warn_database_lost()
{
    warn(QWidget::tr("Kinoshelf - Warning"), QWidget::tr("Database cannot be opened.\nBackup will be load if exists"));
}

void sql_functions::warn_backup_unusable()
{
    warn(
        QWidget::tr("Kinoshelf - Warning"),
        QWidget::tr("Backup Database cannot be opened.\nCreate a new database or set a new one in configuration menu"));
}

void sql_functions::begin_batch()
{
    if (m_batch.active || !reopen_connection())
        return;
    QSqlDatabase database = connection();
    if (!database.transaction()) {
        warn(QWidget::tr("Kinoshelf - Warning"),
             QWidget::tr("Database cannot be modified.\nReturn error is :\n") + database.lastError().text());
        return;
    }
    m_batch.active = true;
    m_loans->set_in_batch(true);
    m_result->succeeded = true;
}

void sql_functions::end_batch(bool commit)
{
    if (!m_batch.active)
        return;
    // The prepared statements go first: a statement still stepping through
    // rows would hold the transaction open.
    keep_batch_statement();
    m_batch.statements.clear();

    QSqlDatabase database = connection();
    bool committed = false;
    if (commit && !m_batch.failed) {
        committed = database.commit();
        if (!committed)
            warn(QWidget::tr("Kinoshelf - Warning"),
                 QWidget::tr("Database cannot be modified.\nReturn error is :\n") + database.lastError().text());
    }
    if (!committed)
        database.rollback();
    const bool changed = committed && m_batch.changed;
    m_batch = batch_state();
    m_loans->set_in_batch(false);
    m_result->succeeded = commit ? committed : true;
    if (changed && m_main_window)
        m_main_window->set_database_modified(true);
}

void sql_functions::run_statements(request code, const QString &title, const QString &type, const QString &borrower,
                                   const QString &id, const QString &sql)
{
    switch (code) {
    case request::select_all_titles:
        exec(list_statement(QString()));
        break;
    case request::select_dvd_titles:
        exec(list_statement(QStringLiteral(" WHERE type IN ('DVD')")));
        break;
    case request::select_bluray_titles:
        exec(list_statement(QStringLiteral(" WHERE type IN ('BLURAY')")));
        break;
    case request::select_combo_titles:
        exec(list_statement(QStringLiteral(" WHERE type  = \"COMBO\" OR type = \"COMBO+DIGITAL\"")));
        break;
    case request::select_lent_titles:
        exec(list_statement(QStringLiteral(" WHERE dvd_lent = 1 OR bluray_lent = 1")));
        break;
    case request::select_title:
        exec(list_columns + QStringLiteral(" WHERE title IS ?;"), {title});
        break;
    case request::search_titles:
        search(QStringLiteral("SELECT count(*) FROM films WHERE title LIKE '%' || ? || '%';"),
               list_columns + QStringLiteral(" WHERE title LIKE '%' || ? || '%' ORDER BY title COLLATE NOCASE;"),
               title);
        break;
    case request::search_lent_titles:
        search(QStringLiteral("SELECT count(*) FROM films WHERE (dvd_lent = 1 OR bluray_lent = 1) "
                              "AND title LIKE '%' || ? || '%';"),
               QStringLiteral("SELECT type,title,dvd_lent,bluray_lent,dvd_lent_to,bluray_lent_to FROM films "
                              "WHERE (dvd_lent = 1 OR bluray_lent = 1) AND title LIKE '%' || ? || '%' "
                              "ORDER BY title COLLATE NOCASE;"),
               title);
        break;
    case request::select_title_with_id:
        exec(QStringLiteral("SELECT Id,type,title,dvd_lent,bluray_lent,dvd_lent_to,bluray_lent_to "
                            "FROM films WHERE title IS ?;"),
             {title});
        break;
    case request::count_by_category: {
        const QVariantList none;
        read_count(QStringLiteral("SELECT count(*) FROM films WHERE type IN ('DVD');"), none,
                   [this](const QVariant &v) { m_statistics->dvd = v.toString(); });
        read_count(QStringLiteral("SELECT count(*) FROM films WHERE type IN ('BLURAY');"), none,
                   [this](const QVariant &v) { m_statistics->bluray = v.toString(); });
        read_count(QStringLiteral("SELECT count(*) FROM films WHERE type = \"COMBO\" OR type = \"COMBO+DIGITAL\";"),
                   none, [this](const QVariant &v) { m_statistics->combo = v.toString(); });
        read_count(QStringLiteral("SELECT count(*) FROM films WHERE dvd_lent=1 OR bluray_lent=1;"), none,
                   [this](const QVariant &v) { m_statistics->lent = v.toString(); });
        break;
    }
    case request::count_all_titles:
        read_count(QStringLiteral("SELECT count(*) FROM films;"), {},
                   [this](const QVariant &v) { m_statistics->total = v.toString(); });
        break;
    case request::insert_title:
        exec(QStringLiteral("INSERT INTO films (type,title,dvd_lent,bluray_lent,is_combo,sort_title) "
                            "VALUES (?,?,'','',?,?);"),
             {type, title, kino::is_combo_type(type) ? 1 : 0, make_sort_title(title)}, true);
        break;
    case request::delete_title:
        write_with_loans([&] { return m_loans->record_delete(title, QDateTime::currentDateTime()); },
                         [&] {
                             note_rows_of(title);
                             return exec(QStringLiteral("DELETE FROM films WHERE title = ?;"), {title}, true);
                         });
        break;
    case request::update_title:
        write_with_loans(
            [&] { return m_loans->record_update(id.toLongLong(), type, borrower, QDateTime::currentDateTime()); },
            [&] { return write_update(title, type, borrower, id); });
        break;
    case request::lend_title:
        write_with_loans(
            [&] { return m_loans->record_lend(title, type, borrower, QDateTime::currentDateTime()); },
            [&] {
                return write_lending(
                    QStringLiteral("UPDATE films SET dvd_lent=1,dvd_lent_to=? WHERE title IS ?;"),
                    QStringLiteral("UPDATE films SET bluray_lent=1,bluray_lent_to=? WHERE title IS ?;"),
                    QStringLiteral("UPDATE films SET dvd_lent=1,bluray_lent=1,dvd_lent_to=?,bluray_lent_to=? "
                                   "WHERE title IS ?;"),
                    type, {borrower, title}, {borrower, borrower, title});
            });
        break;
    case request::lend_title_with_id:
        write_with_loans(
            [&] { return m_loans->record_lend_row(id.toLongLong(), type, borrower, QDateTime::currentDateTime()); },
            [&] {
                return write_lending(
                    QStringLiteral("UPDATE films SET dvd_lent=1,dvd_lent_to=? WHERE Id=?;"),
                    QStringLiteral("UPDATE films SET bluray_lent=1,bluray_lent_to=? WHERE Id=?;"),
                    QStringLiteral("UPDATE films SET dvd_lent=1,bluray_lent=1,dvd_lent_to=?,bluray_lent_to=? "
                                   "WHERE Id=?;"),
                    type, {borrower, id.toLongLong()}, {borrower, borrower, id.toLongLong()});
            });
        break;
    case request::return_title:
        write_with_loans(
            [&] { return m_loans->record_return(title, type, QDateTime::currentDateTime()); },
            [&] {
                return write_lending(
                    QStringLiteral("UPDATE films SET dvd_lent=0,dvd_lent_to='' WHERE title IS ?;"),
                    QStringLiteral("UPDATE films SET bluray_lent=0,bluray_lent_to='' WHERE title IS ?;"),
                    QStringLiteral("UPDATE films SET dvd_lent=0,bluray_lent=0,dvd_lent_to='',bluray_lent_to='' "
                                   "WHERE title IS ?;"),
                    type, {title}, {title});
            });
        break;
    case request::recreate_films_table:
        // The titles go: their open loans end, the history stays.
        write_with_loans([&] { return m_loans->reinitialise(QDateTime::currentDateTime()); },
                         [&] {
                             exec(QStringLiteral("DROP TABLE films;")); // fails on a new file, silently
                             m_result->succeeded = true; // the creation decides
                             return exec(films_create_statement, {}, true) && exec(title_index_statement, {}, true)
                                 && exec(sort_index_statement, {}, true);
                         });
        break;
    case request::select_title_loans:
        m_result->succeeded = m_loans->select_title_loans(title);
        break;
    case request::select_title_history:
        m_result->succeeded = m_loans->select_title_history(title);
        break;
    case request::select_borrower_loans:
        m_result->succeeded = m_loans->select_borrower_loans(title);
        break;
    case request::ensure_title_index:
        // An old file without films stays as it is.
        if (exec(title_index_statement))
            exec(sort_index_statement);
        break;
    case request::select_list_rows_of_title:
        exec(keyed_list_columns + QStringLiteral(" WHERE title IS ?;"), {title});
        break;
    case request::select_list_row_with_id:
        exec(keyed_list_columns + QStringLiteral(" WHERE Id = ?;"), {id.toLongLong()});
        break;
    case request::check_films_table:
        read_count(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE NAME IS 'films';"), {},
                   [this](const QVariant &v) { m_result->table_exists = v.toInt() == 1; });
        break;
    case request::find_title_type:
        if (exec(QStringLiteral("SELECT type FROM films WHERE title IS ?;"), {title})) {
            while (m_result->query.next())
                m_result->found_type = m_result->query.value(0).toString();
        }
        break;
    case request::execute_sql:
        if (m_batch.active)
            m_result->query = QSqlQuery(connection());
        m_result->succeeded = m_result->query.exec(sql);
        break;
    case request::select_all_films_raw:
        exec(QStringLiteral("SELECT * FROM films;"));
        break;
    case request::select_borrower_names:
        exec(QStringLiteral("SELECT * FROM borrowers ORDER BY names COLLATE NOCASE;"));
        break;
    case request::check_borrowers_table:
        read_count(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE NAME IS 'borrowers';"), {},
                   [this](const QVariant &v) { m_result->table_exists = v.toInt() == 1; });
        break;
    case request::recreate_borrowers_table:
        exec(QStringLiteral("DROP TABLE borrowers;"));
        exec(borrowers_create_statement, {}, true);
        break;
    case request::insert_borrower_name:
        // Stored with the loans of a batch, a name that cannot be kept (a
        // borrowers table of another shape) is let go: the loans still count.
        exec(QStringLiteral("INSERT INTO borrowers (names) VALUES (?);"), {borrower}, !m_batch.active);
        break;
    case request::begin_batch:
    case request::commit_batch:
    case request::rollback_batch:
        break; // run_query itself handles the batch
    }
}

bool sql_functions::exec(const QString &statement, const QVariantList &values, bool is_change)
{
    QSqlQuery &query = m_result->query;
    bool ok = m_batch.active ? use_batch_statement(statement) : query.prepare(statement);
    if (ok) {
        for (int i = 0; i < values.size(); ++i)
            query.bindValue(i, values.at(i));
        ok = query.exec();
    }
    if (!ok) {
        m_result->succeeded = false;
        if (is_change) {
            m_batch.failed = m_batch.active;
            warn(QWidget::tr("Kinoshelf - Warning"),
                 QWidget::tr("Database cannot be modified.\nReturn error is :\n") + query.lastError().text());
        }
    }
    return ok;
}

bool sql_functions::use_batch_statement(const QString &statement)
{
    keep_batch_statement();
    const auto prepared = m_batch.statements.find(statement);
    if (prepared != m_batch.statements.end()) {
        m_result->query = std::move(prepared->second);
        m_batch.statements.erase(prepared);
    } else {
        QSqlQuery query(connection());
        query.setForwardOnly(true);
        const bool ok = query.prepare(statement);
        m_result->query = std::move(query); // on failure it keeps the error for the warning
        if (!ok)
            return false;
    }
    m_batch.in_use = statement;
    return true;
}

void sql_functions::keep_batch_statement()
{
    if (!m_batch.in_use.isEmpty()) {
        m_result->query.finish(); // rows not read to the end are let go
        m_batch.statements[m_batch.in_use] = std::move(m_result->query);
        m_batch.in_use.clear();
    }
    m_result->query = QSqlQuery();
}

template<typename Store>
void sql_functions::read_count(const QString &statement, const QVariantList &values, Store store)
{
    if (!exec(statement, values))
        return;
    while (m_result->query.next())
        store(m_result->query.value(0));
}

void sql_functions::search(const QString &count_statement, const QString &select_statement, const QString &fragment)
{
    read_count(count_statement, {fragment}, [this](const QVariant &v) { m_result->count = v.toInt(); });
    if (m_result->count < 1)
        return;
    exec(select_statement, {fragment});
}

void sql_functions::note_rows_of(const QString &title)
{
    if (!exec(QStringLiteral("SELECT Id FROM films WHERE title = ?;"), {title}))
        return;
    while (m_result->query.next())
        m_changes.note_id(m_result->query.value(0).toLongLong());
}

bool sql_functions::write_with_loans(const std::function<bool()> &record, const std::function<bool()> &change)
{
    const bool own = !m_batch.active && !m_in_transaction;
    if (own && !exec(QStringLiteral("SAVEPOINT title_change;"), {}, true))
        return false;
    const bool written = record() && change();
    if (!own)
        return written;
    if (written && exec(QStringLiteral("RELEASE title_change;"), {}, true))
        return true;
    // The savepoint began the transaction: all of it goes.
    exec(QStringLiteral("ROLLBACK;"));
    m_result->succeeded = false;
    return false;
}

bool sql_functions::write_update(const QString &title, const QString &type, const QString &borrower, const QString &id)
{
    const QString sort_title = make_sort_title(title);
    const qlonglong row_id = id.toLongLong();
    const bool lent = !borrower.isEmpty();
    if (kino::is_combo_type(type)) {
        if (lent)
            return exec(QStringLiteral("UPDATE films SET type=?,title=?,dvd_lent=1,bluray_lent=1,dvd_lent_to=?,"
                                       "bluray_lent_to=?,is_combo=1,sort_title=? WHERE Id=?;"),
                        {type, title, borrower, borrower, sort_title, row_id}, true);
        else
            return exec(QStringLiteral("UPDATE films SET type=?,title=?,is_combo=1,sort_title=? WHERE Id=?;"),
                        {type, title, sort_title, row_id}, true);
    } else if (type == kino::type_dvd) {
        if (lent)
            return exec(QStringLiteral("UPDATE films SET type=?,title=?,dvd_lent=1,bluray_lent='',dvd_lent_to=?,"
                                       "bluray_lent_to='',is_combo=0,sort_title=? WHERE Id=?;"),
                        {type, title, borrower, sort_title, row_id}, true);
        else
            return exec(QStringLiteral("UPDATE films SET type=?,title=?,is_combo=0,sort_title=? WHERE Id=?;"),
                        {type, title, sort_title, row_id}, true);
    } else if (type == kino::type_bluray) {
        if (lent)
            return exec(QStringLiteral("UPDATE films SET type=?,title=?,dvd_lent='',bluray_lent=1,dvd_lent_to='',"
                                       "bluray_lent_to=?,is_combo=0,sort_title=? WHERE Id=?;"),
                        {type, title, borrower, sort_title, row_id}, true);
        else
            return exec(QStringLiteral("UPDATE films SET type=?,title=?,is_combo=0,sort_title=? WHERE Id=?;"),
                        {type, title, sort_title, row_id}, true);
    }
    return true; // another type writes nothing
}

bool sql_functions::write_lending(const QString &statement_dvd, const QString &statement_bluray,
                                  const QString &statement_both, const QString &type,
                                  const QVariantList &one_disc_values, const QVariantList &both_values)
{
    // The type argument decides which discs change, not the stored type.
    if (type == kino::type_dvd)
        return exec(statement_dvd, one_disc_values, true);
    if (type == kino::type_bluray)
        return exec(statement_bluray, one_disc_values, true);
    if (kino::is_combo_type(type))
        return exec(statement_both, both_values, true);
    return true;
}

void sql_functions::warn(const QString &title, const QString &text) const
{
    const QRect anchor
        = m_main_window ? m_main_window->geometry() : QGuiApplication::primaryScreen()->availableGeometry();
    show_warning_on_carrier(anchor, title, text);
}
