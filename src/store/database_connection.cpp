/*
 * Registers the program's SQLite connection under Qt's default name and looks it up by that name
 * for each operation. A single static pointer tells current() which object is alive: the
 * constructor sets it and the destructor clears it.
 */
#include "database_connection.h"

#include <QSqlDriver>
#include <QVariant>

namespace {

// Returns a reference to the pointer, so callers can assign through it.
database_connection *&program_connection()
{
    static database_connection *connection = nullptr;
    return connection;
}

} // namespace

database_connection::database_connection(const QString &path, const QString &options)
    : m_name(QLatin1String(QSqlDatabase::defaultConnection))
{
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    database.setDatabaseName(path);
    database.setConnectOptions(options);
    program_connection() = this;
}

database_connection::~database_connection()
{
    // If a newer object has taken the place, its pointer is left alone.
    if (program_connection() == this)
        program_connection() = nullptr;
    {
        // The block drops this handle before removeDatabase(), which needs none left in use.
        QSqlDatabase database = QSqlDatabase::database(m_name, false);
        if (database.isOpen())
            database.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

database_connection *database_connection::current()
{
    return program_connection();
}

QSqlDatabase database_connection::database() const
{
    return QSqlDatabase::database(m_name, false);
}

sqlite3 *database_connection::handle() const
{
    const QSqlDatabase connection = database();
    const QVariant handle = connection.driver() ? connection.driver()->handle() : QVariant();
    // The type name is checked before the cast below, which would misread a variant holding
    // anything else.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

QString database_connection::path() const
{
    return database().databaseName();
}

bool database_connection::is_open() const
{
    return database().isOpen();
}

bool database_connection::open()
{
    // The local handle shares the registered connection, so opening it opens the connection for
    // every other handle too.
    QSqlDatabase connection = database();
    return connection.open();
}

void database_connection::close()
{
    QSqlDatabase connection = database();
    connection.close();
}

QSqlError database_connection::last_error() const
{
    return database().lastError();
}
