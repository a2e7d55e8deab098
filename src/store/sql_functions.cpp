#include "sql_functions.h"

#include "app/constants.h"
#include "store/loan_log.h"
#include "store/title_keys.h"
#include "ui/dialog_helpers.h"
#include "ui/main_window.h"

#include <QDateTime>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QSqlDatabase>
#include <QSqlError>

#include <cstdlib>

namespace {

const QString driver_name = QStringLiteral("QSQLITE");

const QString list_columns
    = QStringLiteral("SELECT type,title,dvd_lent,bluray_lent,dvd_lent_to,bluray_lent_to,is_combo FROM films");

const QString films_create_statement
    = QStringLiteral("CREATE TABLE films (Id INTEGER PRIMARY KEY AUTOINCREMENT, type VARCHAR(15), title VARCHAR(100), "
                     "dvd_lent INTEGER, bluray_lent INTEGER, dvd_lent_to VARCHAR(20), bluray_lent_to VARCHAR(20), "
                     "is_combo INTEGER, sort_title VARCHAR(100));");

// Every lookup, change and deletion of a title finds its rows by title.
const QString title_index_statement = QStringLiteral("CREATE INDEX IF NOT EXISTS films_by_title ON films(title);");

const QString borrowers_create_statement = QStringLiteral("CREATE TABLE borrowers ( names  VARCHAR(20) );");

QString list_statement(const QString &where)
{
    return list_columns + where + QStringLiteral(" ORDER BY sort_title COLLATE NOCASE;");
}

QSqlDatabase connection()
{
    return QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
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
    const QString backup = path + QStringLiteral(".backup");
    bool warned = false;
    // The driver creates a missing file when it opens it, so look first: a
    // lost database comes back from its backup instead of starting empty,
    // while a first start with neither file stays silent.
    if (!QFile::exists(path) && QFile::exists(backup)) {
        warn(QWidget::tr("Kinoshelf - Warning"),
             QWidget::tr("Database cannot be opened.\nBackup will be load if exists"));
        warned = true;
        QFile::copy(backup, path);
    }
    connection().open(); // a failed open is reported by the first request
    if (QFile::exists(path))
        return;
    if (!warned)
        warn(QWidget::tr("Kinoshelf - Warning"),
             QWidget::tr("Database cannot be opened.\nBackup will be load if exists"));
    warn(
        QWidget::tr("Kinoshelf - Warning"),
        QWidget::tr("Backup Database cannot be opened.\nCreate a new database or set a new one in configuration menu"));
}

void sql_functions::run_query(request code, const QString &title, const QString &type, const QString &borrower,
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
    if (!m_batch.active && !m_in_transaction && !reopen_connection(code != request::select_title_loans))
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
    if (database.open() || !report)
        return database.isOpen();
    warn(QWidget::tr("Opening database failed"),
         QWidget::tr("An error has occured when try to open database.\nReturn error is :\n")
             + database.lastError().text());
    return false;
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
                         [&] { return exec(QStringLiteral("DELETE FROM films WHERE title = ?;"), {title}, true); });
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
                             return exec(films_create_statement, {}, true) && exec(title_index_statement, {}, true);
                         });
        break;
    case request::select_title_loans:
        m_result->succeeded = m_loans->select_title_loans(title);
        break;
    case request::ensure_title_index:
        exec(title_index_statement); // an old file without films stays as it is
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
        exec(QStringLiteral("INSERT INTO borrowers (names) VALUES (?);"), {borrower}, true);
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
