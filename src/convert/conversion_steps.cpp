#include "conversion_steps.h"

#include "store/database_connection.h"
#include "store/sqlite_codes.h"
#include "store/work_beside.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlDriver>

#include <sqlite3.h>

#include <algorithm>

namespace layout_conversion {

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

namespace {

QString will_be_retried()
{
    return upd_base::tr("Nothing was changed; the update will be tried again at the next start.");
}

} // namespace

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

// Runs one long statement of the conversion (the copy of the rows, the
// drop of a table, the build of an index, the COMMIT that waits for the
// disk) on a thread of its own while this one keeps the window painted:
// SQLite cannot call back from inside a sort or a sync, and at a million
// titles those take seconds. The connection is held by the conversion
// meanwhile, so no request of the window's events comes near its handle.
QSqlError run_while_painting(conversion &work, const QString &statement)
{
    sqlite3 *handle = connection_handle();
    if (!handle)
        return run_statement(work.database, statement);
    work.database->get_query_result()->query.clear(); // no statement of this thread stays open
    const QByteArray sql = statement.toUtf8();
    int result = SQLITE_OK;
    run_beside([handle, &sql, &result] { result = sqlite3_exec(handle, sql.constData(), nullptr, nullptr, nullptr); },
               [&work] {
                   work.position = std::max(work.position, work.rows_copied.load());
                   work.progress.set_value(qMax(0, work.position - 1));
               },
               painting_interval_ms);
    if (result != SQLITE_OK) {
        // As the driver reports it: SQLite's words and its extended code.
        return QSqlError(QString(), QString::fromUtf8(sqlite3_errmsg(handle)), QSqlError::StatementError,
                         QString::number(sqlite3_extended_errcode(handle)));
    }
    return QSqlError();
}

// Drops a table and makes sure it is gone: a drop that fails for want of
// disk must stop the conversion before the table is created again. The rows
// go one by one first, then the table, each beside the window: at a million
// rows either takes seconds.
QSqlError drop_table(conversion &work, const QString &table)
{
    if (!has_table(work.database, table))
        return QSqlError();
    const QSqlError emptied = run_while_painting(work, QStringLiteral("DELETE FROM %1 WHERE 1;").arg(table));
    if (emptied.isValid())
        return emptied;
    return run_while_painting(work, QStringLiteral("DROP TABLE %1;").arg(table));
}

// Creates a table with its request and checks that it is there in the
// current layout; the request's own drop then finds nothing to drop.
QSqlError recreate_table(conversion &work, request code, const QString &table)
{
    const QSqlError dropped = drop_table(work, table);
    if (dropped.isValid())
        return dropped;
    sql_functions *database = work.database;
    database->run_query(code);
    const bool created = table == QLatin1String("films") ? has_table(database, table) && !films_lacks_sort_key(database)
                                                         : has_table(database, table);
    if (created)
        return QSqlError();
    const QSqlError error = database->get_query_result()->query.lastError();
    return error.isValid() ? error : QSqlError(table, QString(), QSqlError::StatementError);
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

} // namespace layout_conversion
