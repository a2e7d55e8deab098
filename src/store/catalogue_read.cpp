/*
 * Opens a named read-only SQLite connection, starts one transaction on it at the first read, and
 * keeps that transaction until destruction. The counts and the title rows both go through begin(),
 * so whichever is asked for second joins the transaction of the first. Failures are kept in
 * m_error, or in the row query while titles are being stepped through.
 */
#include "catalogue_read.h"

#include "store/sql_functions.h"
#include "store/sqlite_reason.h"

#include <QAtomicInt>
#include <QSqlDatabase>

namespace {

// The counter makes each name unique in the process ("-0", then "-1"): adding a connection under a
// name in use would replace the earlier one.
QString next_connection_name()
{
    static QAtomicInt number;
    return QStringLiteral("kinoshelf-catalogue-read-%1").arg(number.fetchAndAddRelaxed(1));
}

} // namespace

catalogue_read::catalogue_read(const QString &database_path)
    : m_connection_name(next_connection_name())
{
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection_name);
    database.setDatabaseName(database_path);
    // Never a file made where there is none, and nothing written.
    database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    // A failed open is only remembered here; begin() then refuses every read.
    if (!database.open())
        m_error = database.lastError();
}

catalogue_read::~catalogue_read()
{
    // The query must go before its connection is closed and removed.
    m_rows.reset();
    {
        // This handle lives in a block of its own because removeDatabase() needs every handle and
        // query on the connection gone. The false keeps a lookup from opening it.
        QSqlDatabase database = QSqlDatabase::database(m_connection_name, false);
        if (m_in_transaction)
            database.rollback(); // only read: nothing to keep
        database.close();
    }
    QSqlDatabase::removeDatabase(m_connection_name);
}

bool catalogue_read::begin()
{
    if (m_in_transaction)
        return true;
    if (m_error.isValid())
        return false;
    QSqlDatabase database = QSqlDatabase::database(m_connection_name, false);
    if (!database.transaction()) {
        m_error = database.lastError();
        return false;
    }
    m_in_transaction = true;
    return true;
}

bool catalogue_read::count(const QString &statement, QString &target)
{
    QSqlQuery query(QSqlDatabase::database(m_connection_name, false));
    query.setForwardOnly(true);
    // A statement that runs but gives no row also counts as failed.
    if (!query.exec(statement) || !query.next()) {
        m_error = query.lastError();
        return false;
    }
    target = query.value(0).toString();
    return true;
}

bool catalogue_read::read_counts(statistics &counts)
{
    // The same statements as the counting requests of the store, inside the
    // transaction: their first read fixes the state the titles are read in.
    statistics read;
    // The chain stops at the first failure, so m_error still holds that statement's error.
    const bool ok = begin() && count(QStringLiteral("SELECT count(*) FROM films;"), read.total)
        && count(QStringLiteral("SELECT count(*) FROM films WHERE type IN ('DVD');"), read.dvd)
        && count(QStringLiteral("SELECT count(*) FROM films WHERE type IN ('BLURAY');"), read.bluray)
        && count(QStringLiteral("SELECT count(*) FROM films WHERE type = \"COMBO\" OR type = \"COMBO+DIGITAL\";"),
                 read.combo)
        && count(QStringLiteral("SELECT count(*) FROM films WHERE dvd_lent=1 OR bluray_lent=1;"), read.lent);
    // The caller's counts change only when all five were read.
    if (ok)
        counts = read;
    return ok;
}

bool catalogue_read::select_titles()
{
    if (!begin())
        return false;
    m_rows = std::make_unique<QSqlQuery>(QSqlDatabase::database(m_connection_name, false));
    m_rows->setForwardOnly(true);
    if (m_rows->exec(QStringLiteral("SELECT type,title,dvd_lent,bluray_lent,dvd_lent_to,bluray_lent_to,is_combo,Id,"
                                    "sort_title FROM films ORDER BY sort_title COLLATE NOCASE, Id;")))
        return true;
    m_error = m_rows->lastError();
    m_rows.reset();
    return false;
}

QString catalogue_read::error_text() const
{
    // An error while stepping through the rows lives in the query, not in m_error, so it is looked
    // for first.
    if (m_rows && m_rows->lastError().isValid())
        return sqlite_reason::text(m_rows->lastError());
    return sqlite_reason::text(m_error);
}
