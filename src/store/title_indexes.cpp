/*
 * Supplies the statements of three indexes on films, checks that they exist and creates them when
 * they don't. build_missing() opens its own connection, asks complete() first and runs the
 * statements only if something is lacking. The letter index comes last, through
 * title_search_index.
 */
#include "title_indexes.h"

#include "store/title_search_index.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>

namespace title_indexes {

QString by_title()
{
    return QStringLiteral("CREATE INDEX IF NOT EXISTS films_by_title ON films(title);");
}

QString in_list_order()
{
    return QStringLiteral("CREATE INDEX IF NOT EXISTS films_in_list_order ON films(sort_title COLLATE NOCASE,Id,type,"
                          "dvd_lent,bluray_lent);");
}

QString by_title_nocase()
{
    return QStringLiteral("CREATE INDEX IF NOT EXISTS films_by_title_nocase ON films(title COLLATE NOCASE);");
}

bool complete(const QSqlDatabase &database)
{
    if (!database.isOpen())
        return false;
    QSqlQuery query(database);
    query.setForwardOnly(true);
    // Only names are compared, so an index renamed in its statement must be renamed here too, or
    // the count stays below 3.
    return query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='index' AND tbl_name='films' AND "
                                     "name IN ('films_by_title','films_in_list_order','films_by_title_nocase');"))
        && query.next() && query.value(0).toInt() == 3 && title_search_index::in_place(database);
}

bool build_missing(const QString &database_path)
{
    // Qt allows a connection only on the thread that made it; the thread's address keeps names of
    // simultaneous builds apart.
    const QString name
        = QStringLiteral("kinoshelf_indexes_%1").arg(reinterpret_cast<quintptr>(QThread::currentThread()));
    bool built = false;
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        database.setDatabaseName(database_path);
        // The window's connection holds no lock meanwhile; another program's
        // write is waited for a moment.
        database.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (database.open() && complete(database)) {
            built = true;
        } else if (database.isOpen()) {
            QSqlQuery query(database);
            // The first failure stops the chain. Indexes already made stay, and IF NOT EXISTS
            // passes over them next time.
            built = query.exec(by_title()) && query.exec(in_list_order()) && query.exec(by_title_nocase());
            query.finish();
            built = built && title_search_index::ensure(database);
        }
        database.close();
    }
    // Comes after the block because Qt wants no QSqlDatabase or QSqlQuery still using the
    // connection when it is removed.
    QSqlDatabase::removeDatabase(name);
    return built;
}

} // namespace title_indexes
