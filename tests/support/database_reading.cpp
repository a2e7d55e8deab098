/*
 * Reads a database file by handing a function to read_file, which opens the file read-only, runs
 * the function on a query and drops the connection before returning the result. A failed opening
 * does not stop the function: it is called with the driver's error text and chooses what to
 * return. The connection name is fixed, so one reading must end before the next begins.
 */
#include "database_reading.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

template<typename Read> auto read_file(const QString &path, Read read)
{
    const QString name = QStringLiteral("test_reading");
    decltype(read(std::declval<QSqlQuery &>(), QString())) result;
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        database.setDatabaseName(path);
        database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QString error;
        if (!database.open())
            error = database.lastError().text();
        QSqlQuery query(database);
        result = read(query, error);
    }
    // A connection may be removed only when no QSqlDatabase or QSqlQuery uses it, which is why
    // both live in the block above.
    QSqlDatabase::removeDatabase(name);
    return result;
}

} // namespace

QString integrity_of(const QString &path)
{
    return read_file(path, [](QSqlQuery &query, const QString &error) {
        if (!error.isEmpty())
            return error;
        if (!query.exec(QStringLiteral("PRAGMA integrity_check;")))
            return query.lastError().text();
        QStringList rows;
        while (query.next())
            rows << query.value(0).toString();
        return rows.join(QLatin1Char('\n'));
    });
}

QStringList tables_in(const QString &path)
{
    return read_file(path, [](QSqlQuery &query, const QString &error) {
        QStringList names;
        // A readable file without tables gives the same empty list as a failure.
        if (!error.isEmpty()
            || !query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name;")))
            return names;
        while (query.next())
            names << query.value(0).toString();
        return names;
    });
}

QStringList titles_in(const QString &path)
{
    return read_file(path, [](QSqlQuery &query, const QString &error) {
        QStringList titles;
        if (!error.isEmpty() || !query.exec(QStringLiteral("SELECT title FROM films ORDER BY title;")))
            return titles;
        while (query.next())
            titles << query.value(0).toString();
        return titles;
    });
}
