#include "sql_functions.h"

#include "store/loan_log.h"
#include "store/sqlite_codes.h"
#include "store/store_reports.h"
#include "store/work_events.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QTimer>

namespace {

const QString driver_name = QStringLiteral("QSQLITE");

// The depth of events of work at which work holds the connection; -1 when
// none does. Events run on the window's thread only.
int &held_depth()
{
    static int depth = -1;
    return depth;
}

} // namespace

QSqlDatabase sql_functions::connection() const
{
    return m_connection ? m_connection->database() : QSqlDatabase();
}

template<typename Run> auto sql_functions::around_request(Run run)
{
    const file_identity file = m_connection->look_at_file();
    m_changes.look_at_file(file);
    const auto result = run(file);
    m_changes.remember_file(m_connection->look_at_file());
    return result;
}

bool sql_functions::driver_available()
{
    return QSqlDatabase::isDriverAvailable(driver_name);
}

QString sql_functions::driver_missing_title()
{
    return tr("SQL driver is not available");
}

QString sql_functions::driver_missing_text()
{
    return tr("The SQL driver used to open database is not available.\nThe program cannot be used.")
        + tr("\nPlease report this error to kinoshelf at example dot org.");
}

sql_functions::sql_functions(store_reports *reports, const QString &database_path, use mode)
    : m_result(std::make_unique<query_result>())
    , m_statistics(std::make_unique<statistics>())
    , m_loans(std::make_unique<loan_log>([this](const QString &statement, const QVariantList &values,
                                                bool change) { return exec(statement, values, change); },
                                         m_result->query))
    , m_reports(reports)
    , m_guard([this](const QString &title, const QString &text) { warn(title, text); },
              [this] { return m_reports && m_reports->offer_newest_snapshot(); })
{
    // The program does not start without the driver; a database object made
    // without it refuses every request.
    if (!driver_available()) {
        m_refused = true;
        warn(driver_missing_title(), driver_missing_text());
        return;
    }
    m_use = mode;
    // Opened for reading only, SQLite itself refuses every write, and never
    // makes a file where there is none.
    m_connection = std::make_unique<database_connection>(
        database_path, m_use == use::read_only ? QStringLiteral("QSQLITE_OPEN_READONLY") : QString());
    m_connection->set_failure_report([this](const QSqlError &error) { report_damage_later(error); });
    if (m_use == use::read_only)
        m_refused = !open_read_only(database_path);
    else
        m_refused = !m_guard.open_at_start(*m_connection);
    if (!m_refused && connection().isOpen())
        m_opened = file_identity::of(database_path);
}

bool sql_functions::open_read_only(const QString &path)
{
    using state = database_file_check::state;
    const database_file_check check
        = database_file_guard::check_database_file(path, database_file_guard::look::read_only);
    QString why;
    switch (check.found) {
    case state::readable:
        if (!connection().open()) {
            why = connection().lastError().text();
            break;
        }
        why = layout_problem();
        if (why.isEmpty())
            return true;
        connection().close();
        break;
    case state::unknown:
        warn(tr("Kinoshelf - Warning"),
             tr("The database file %1 cannot be read now:\n%2\nIf another program is using the database, try again "
                "when it has finished.")
                 .arg(QDir::toNativeSeparators(path), check.reason));
        return false;
    case state::missing:
        why = tr("The file does not exist.");
        break;
    case state::empty:
        why = tr("The file is empty.");
        break;
    case state::damaged:
    case state::folder:
    case state::foreign:
        why = check.reason;
        break;
    }
    warn(tr("Kinoshelf - Warning"),
         tr("The database file %1 cannot be read:\n%2\nIt is left as it is. Start Kinoshelf with its window: it "
            "converts a database of an earlier version, and brings a lost or damaged one back from its backup.")
             .arg(QDir::toNativeSeparators(path), why));
    return false;
}

sql_functions::~sql_functions()
{
    end_batch(false); // a batch left open at the end of the run writes nothing
    // The members go in the reverse of their order: every query before the
    // connection.
}

void sql_functions::run_query(request code, const QString &title, const QString &type, const QString &borrower,
                              const QString &id, const QString &sql)
{
    if (held_against_events(QStringLiteral("request %1").arg(static_cast<int>(code))))
        return;
    if (!m_connection) {
        run_request(file_identity(), code, title, type, borrower, id, sql);
        return;
    }
    around_request([&](const file_identity &file) {
        run_request(file, code, title, type, borrower, id, sql);
        note_change(code, title, id, sql);
        return true;
    });
}

changed_titles sql_functions::take_changed_titles()
{
    return m_changes.take(m_connection ? m_connection->look_at_file() : file_identity());
}

bool sql_functions::ensure_open()
{
    if (m_refused || held_against_events(QStringLiteral("reading the list")))
        return false;
    if (m_batch.active() || m_in_transaction)
        return connection().isOpen();
    return around_request([this](const file_identity &file) { return ensure_connection(file); });
}

QString sql_functions::database_path() const
{
    return connection().databaseName();
}

bool sql_functions::report_if_damaged(const QSqlError &error, bool even_if_said)
{
    const int code = sqlite_code::primary(error);
    if (!error.isValid() || (code != sqlite_code::corrupt && code != sqlite_code::notadb))
        return false;
    if (m_damage_said && !even_if_said)
        return true;
    m_damage_said = true;
    m_damage_waiting = false; // said now
    const QString path = connection().databaseName();
    // Broken pages need not change the file's size or time (a failing
    // disk): a file written after its backup is read whole at the next
    // start, which sets it aside.
    {
        QFile file(path);
        if (file.open(QIODevice::ReadWrite))
            file.setFileTime(QDateTime::currentDateTime(), QFileDevice::FileModificationTime);
    }
    m_changes.remember_file(file_identity::of(path));
    warn(tr("Kinoshelf - Warning"),
         tr("The database file %1 is damaged:\n%2\nThe list cannot be read whole, so it shows no titles rather than "
            "some of them. Quit Kinoshelf and start it again: the damaged file is then kept aside under a name of "
            "its own, and the backup copy is brought back in its place.")
             .arg(QDir::toNativeSeparators(path), error.text()));
    return true;
}

void sql_functions::report_damage_later(const QSqlError &error)
{
    const int code = sqlite_code::primary(error);
    if (!error.isValid() || (code != sqlite_code::corrupt && code != sqlite_code::notadb) || m_damage_said)
        return;
    // Said once: what else meets the damage meanwhile waits for this.
    m_damage_said = true;
    m_damage_waiting = true;
    QTimer::singleShot(0, &m_later, [this, error] {
        if (!m_damage_waiting)
            return;
        m_damage_said = false;
        report_if_damaged(error);
    });
}

bool sql_functions::rows_read_whole()
{
    const QSqlError error = m_result->query.lastError();
    if (!error.isValid())
        return m_result->succeeded;
    report_damage_later(error);
    return false;
}

sql_functions::absence sql_functions::title_absence(const QString &title)
{
    const QSqlError error = m_result->query.lastError();
    if (error.isValid())
        return report_if_damaged(error, true) ? absence::damaged : absence::unknown;
    if (!m_result->succeeded || !connection().isOpen())
        return absence::unknown;
    // The lookup read the index of titles; the table is read whole here,
    // on a query of its own, only for a title not found.
    QSqlQuery query(connection());
    query.setForwardOnly(true);
    if (!query.prepare(QStringLiteral("SELECT count(*) FROM films NOT INDEXED WHERE title IS ?;")))
        return absence::unknown;
    query.addBindValue(title);
    if (!query.exec() || !query.next())
        return report_if_damaged(query.lastError(), true) ? absence::damaged : absence::unknown;
    if (query.value(0).toInt() == 0)
        return absence::gone;
    // SQLite's own words for a row missing from an index.
    report_if_damaged(QSqlError(QStringLiteral("row missing from index"),
                                QStringLiteral("database disk image is malformed"), QSqlError::StatementError,
                                QString::number(sqlite_code::corrupt)),
                      true);
    return absence::damaged;
}

void sql_functions::note_change(request code, const QString &title, const QString &id, const QString &sql)
{
    switch (code) {
    case request::lend_titles: {
        const QJsonArray titles = QJsonDocument::fromJson(sql.toUtf8()).array();
        for (const QJsonValue &each : titles)
            m_changes.note_title(each.toString());
        break;
    }
    case request::insert_title:
    case request::lend_title:
    case request::return_title:
        m_changes.note_title(title);
        break;
    case request::update_title:
    case request::lend_title_with_id:
    case request::set_loan_due:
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

void sql_functions::note_rows_of(const QString &title)
{
    if (!exec(QStringLiteral("SELECT Id FROM films WHERE title = ?;"), {title}))
        return;
    while (m_result->query.next())
        m_changes.note_id(m_result->query.value(0).toLongLong());
}

void sql_functions::note_rows_of_titles(const QString &titles)
{
    if (!exec(QStringLiteral("SELECT Id FROM films WHERE title IN (SELECT value FROM json_each(?));"), {titles}))
        return;
    while (m_result->query.next())
        m_changes.note_id(m_result->query.value(0).toLongLong());
}

QString sql_functions::titles_argument(const QStringList &titles)
{
    // A JSON array, which SQLite's json_each() reads back into the texts
    // as they were: one bound value, whatever the titles hold.
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(titles)).toJson(QJsonDocument::Compact));
}

void sql_functions::say_reader_interrupted(request code)
{
    // The reader keeps its rows (shared_query), but it should have read
    // them to the end before it let events run: a list or a file read in
    // such a way waits on whatever the events do.
    const QString text
        = QStringLiteral("Kinoshelf: request %1 started by events while the rows of another request are read")
              .arg(static_cast<int>(code));
    if (qEnvironmentVariableIsSet("KINOSHELF_STRICT_QUERY"))
        qFatal("%s", qPrintable(text));
    qCritical("%s", qPrintable(text));
}

sql_functions::held_by_work::held_by_work()
    : m_before(held_depth())
{
    held_depth() = work_events::depth();
}

sql_functions::held_by_work::~held_by_work()
{
    held_depth() = m_before;
}

bool sql_functions::held_against_events(const QString &what)
{
    if (held_depth() < 0 || work_events::depth() <= held_depth())
        return false;
    // The work may be running a statement on the handle on another thread
    // right now: nothing else may come near the connection. Asking is a
    // fault of the program.
    const QString text
        = QStringLiteral("Kinoshelf: %1 refused: the database is held by work running beside the window").arg(what);
    if (qEnvironmentVariableIsSet("KINOSHELF_STRICT_QUERY"))
        qFatal("%s", qPrintable(text));
    qCritical("%s", qPrintable(text));
    return true;
}

void sql_functions::run_request(const file_identity &file, request code, const QString &title, const QString &type,
                                const QString &borrower, const QString &id, const QString &sql)
{
    bool kept = false;
    QSqlQuery &query = m_result->query.for_request(kept);
    if (kept)
        say_reader_interrupted(code);
    if (m_batch.active())
        m_batch.keep(query); // the shared query is empty again
    else
        query.clear();
    m_result->succeeded = false;
    if (m_refused) {
        // Said once at start: the query carries no error of its own either.
        query = QSqlQuery(connection());
        return;
    }

    switch (code) {
    case request::begin_batch:
        begin_batch(file);
        return;
    case request::commit_batch:
    case request::rollback_batch:
        end_batch(code == request::commit_batch);
        return;
    default:
        break;
    }
    const request_entry *entry = find_request(code);
    if (!entry)
        return;
    // Inside a batch the connection stays open: closing it would end the
    // transaction. Once a change of the batch has failed, the batch can only
    // be rolled back, so its remaining changes are not tried.
    if (m_batch.active() && m_batch.failed() && entry->is_change)
        return;
    // A transaction of the upgrade keeps the connection it began on too.
    const bool tooltip_read = code == request::select_title_loans || code == request::select_title_history
        || code == request::select_borrower_loans || code == request::select_open_loans;
    if (!m_batch.active() && !m_in_transaction && !ensure_connection(file, !tooltip_read))
        return;
    // In a batch each statement brings its own prepared query.
    if (!m_batch.active()) {
        query = QSqlQuery(connection());
        query.setForwardOnly(true);
    }
    m_result->succeeded = true;

    entry->run(*this, {title, type, borrower, id, sql});

    // Only a change that reached the file makes the end of the run back it up.
    if (!entry->is_change || !m_result->succeeded)
        return;
    if (m_batch.active())
        m_batch.mark_changed(); // the whole batch marks the database at its commit
    else
        report_change();
}

QSqlError sql_functions::begin_transaction()
{
    m_result->query.clear();
    if (m_refused)
        return QSqlError(tr("No database is in use."), QString(), QSqlError::ConnectionError);
    if (!ensure_connection(m_connection->look_at_file(), false)) {
        const QSqlError error = connection().lastError();
        return error.isValid() ? error : QSqlError(tr("No database is in use."), QString(), QSqlError::ConnectionError);
    }
    QSqlDatabase database = connection();
    if (!database.transaction())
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

QString sql_functions::layout_problem() const
{
    // The window converts a file of an earlier version when it starts; a
    // reader would find columns missing, or read them wrong.
    QSqlQuery query(connection());
    if (!query.exec(QStringLiteral("PRAGMA table_info(films);")))
        return query.lastError().text();
    QStringList columns;
    while (query.next())
        columns << query.value(1).toString();
    if (columns.isEmpty())
        return tr("It holds no titles table of Kinoshelf.");
    static const QStringList current
        = {QStringLiteral("type"),        QStringLiteral("title"),       QStringLiteral("dvd_lent"),
           QStringLiteral("bluray_lent"), QStringLiteral("dvd_lent_to"), QStringLiteral("bluray_lent_to"),
           QStringLiteral("is_combo"),    QStringLiteral("sort_title")};
    for (const QString &column : current) {
        if (!columns.contains(column))
            return tr("It was written by an earlier version of Kinoshelf.");
    }
    return QString();
}

bool sql_functions::ensure_connection(const file_identity &file, bool report)
{
    // A look at the path costs a system call; closing and opening the
    // connection for every request cost its schema and page cache.
    if (connection().isOpen() && file.same_file(m_opened))
        return true;
    return open_connection(report);
}

bool sql_functions::open_connection(bool report)
{
    QSqlDatabase database = connection();
    database.close();
    m_opened = file_identity();
    // A lookup that says nothing (a tooltip) leaves a vanished file to the
    // next request, which restores it with its warnings.
    if (!report && !QFileInfo::exists(database.databaseName()))
        return false;
    if (!restore_vanished_file())
        return false;
    if (database.open()) {
        m_opened = file_identity::of(database.databaseName());
        return true;
    }
    if (report)
        warn(tr("Opening database failed"),
             tr("An error has occured when try to open database.\nReturn error is :\n") + database.lastError().text());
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
    // A reader brings nothing back: that is the window's work.
    if (m_vanished_said || m_use == use::read_only) {
        warn(tr("Opening database failed"),
             tr("An error has occured when try to open database.\nReturn error is :\n")
                 + tr("The database file %1 does not exist.").arg(QDir::toNativeSeparators(path)));
        return false;
    }
    if (m_guard.restore_lost_database(path))
        return true;
    m_vanished_said = true;
    return false;
}

void sql_functions::begin_batch(const file_identity &file)
{
    if (m_batch.active() || !ensure_connection(file))
        return;
    const QSqlError error = m_batch.begin(connection());
    if (error.isValid()) {
        warn_cannot_modify(error);
        return;
    }
    m_loans->set_in_batch(true);
    m_result->succeeded = true;
}

void sql_functions::end_batch(bool commit)
{
    if (!m_batch.active())
        return;
    const statement_batch::ending ending = m_batch.end(connection(), commit, m_result->query.rows());
    if (ending.error.isValid())
        warn_cannot_modify(ending.error);
    m_loans->set_in_batch(false);
    m_result->succeeded = commit ? ending.committed : true;
    if (ending.changed)
        report_change();
}

bool sql_functions::exec(const QString &statement, const QVariantList &values, bool is_change)
{
    QSqlQuery &query = m_result->query.rows();
    bool ok = m_batch.active() ? m_batch.use(statement, query, connection()) : query.prepare(statement);
    if (ok) {
        for (int i = 0; i < values.size(); ++i)
            query.bindValue(i, values.at(i));
        ok = query.exec();
    }
    if (!ok) {
        m_result->succeeded = false;
        // A failed change says so itself, with the driver's words.
        if (!is_change)
            report_damage_later(query.lastError());
        if (is_change) {
            m_batch.mark_failed();
            warn_cannot_modify(query.lastError());
        }
    }
    return ok;
}

void sql_functions::warn(const QString &title, const QString &text) const
{
    if (m_reports)
        m_reports->request_failed(title, text);
}

void sql_functions::warn_cannot_modify(const QSqlError &error) const
{
    warn(tr("Kinoshelf - Warning"), tr("Database cannot be modified.\nReturn error is :\n") + error.text());
}

void sql_functions::report_change() const
{
    if (m_reports)
        m_reports->database_changed();
}
