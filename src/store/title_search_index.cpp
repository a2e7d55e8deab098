#include "title_search_index.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>

namespace {

const QString table_name = QStringLiteral("films_title_search");

// Each trigger keeps the index's row of a title in step with it; OR
// REPLACE, so that a title written with INSERT OR REPLACE (whose delete
// fires no trigger) does not stop the write.
const QStringList trigger_statements = {
    QStringLiteral("CREATE TRIGGER films_title_search_insert AFTER INSERT ON films BEGIN "
                   "INSERT OR REPLACE INTO films_title_search(rowid,title) VALUES (new.Id,new.title); END;"),
    QStringLiteral("CREATE TRIGGER films_title_search_delete AFTER DELETE ON films BEGIN "
                   "DELETE FROM films_title_search WHERE rowid=old.Id; END;"),
    QStringLiteral("CREATE TRIGGER films_title_search_update AFTER UPDATE OF Id,title ON films BEGIN "
                   "DELETE FROM films_title_search WHERE rowid=old.Id; "
                   "INSERT OR REPLACE INTO films_title_search(rowid,title) VALUES (new.Id,new.title); END;"),
};
const QStringList trigger_names
    = {QStringLiteral("films_title_search_insert"), QStringLiteral("films_title_search_delete"),
       QStringLiteral("films_title_search_update")};

bool run(QSqlQuery &query, const QString &statement)
{
    return query.exec(statement);
}

} // namespace

namespace title_search_index {

QString match_text(const QString &typed)
{
    QStringList phrases;
    QString run_text;
    const auto end_run = [&] {
        // Code points, not UTF-16 units: a triple is of characters.
        if (run_text.toUcs4().size() >= 3) {
            QString quoted = run_text;
            quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            phrases << QLatin1Char('"') + quoted + QLatin1Char('"');
        }
        run_text.clear();
    };
    for (const QChar c : typed) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_'))
            end_run();
        else
            run_text += c;
    }
    end_run();
    return phrases.join(QLatin1Char(' '));
}

bool in_place(const QSqlDatabase &database)
{
    if (!database.isOpen())
        return false;
    QSqlQuery query(database);
    query.setForwardOnly(true);
    if (!query.prepare(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE (type='table' AND name=?) OR "
                                      "(type='trigger' AND tbl_name='films' AND name IN (?,?,?));")))
        return false;
    query.addBindValue(table_name);
    for (const QString &name : trigger_names)
        query.addBindValue(name);
    return query.exec() && query.next() && query.value(0).toInt() == 1 + trigger_names.size();
}

void drop(QSqlDatabase &database)
{
    QSqlQuery query(database);
    for (const QString &name : trigger_names)
        run(query, QStringLiteral("DROP TRIGGER IF EXISTS %1;").arg(name));
    run(query, QStringLiteral("DROP TABLE IF EXISTS %1;").arg(table_name));
}

bool ensure(QSqlDatabase &database)
{
    if (!database.isOpen())
        return false;
    if (in_place(database))
        return true;
    QSqlQuery query(database);
    if (!run(query, QStringLiteral("SELECT 1 FROM films LIMIT 0;")))
        return false; // no titles table: nothing to index
    // Inside a transaction of the caller's (a table made again), the index
    // is part of it. Its triggers come last: an index left half built is
    // never taken as in place.
    const bool own_transaction = database.transaction();
    // Whatever is left of an index whose triggers are gone no longer
    // follows the titles: it is made again from them.
    drop(database);
    bool built
        = run(query, QStringLiteral("CREATE VIRTUAL TABLE films_title_search USING fts5(title, tokenize='trigram');"))
        && run(query, QStringLiteral("INSERT INTO films_title_search(rowid,title) SELECT Id,title FROM films;"));
    for (const QString &statement : trigger_statements)
        built = built && run(query, statement);
    query.finish();
    if (!own_transaction)
        return built;
    if (built && database.commit())
        return true;
    database.rollback();
    return false;
}

QString found_statement()
{
    // The index's candidates first, each title then read by its Id: the
    // order of the titles' own index would read every title.
    return QStringLiteral(
        "SELECT films.Id FROM films_title_search CROSS JOIN films ON films.Id=films_title_search.rowid "
        "WHERE films_title_search MATCH ? AND films.title LIKE '%' || ? || '%' "
        "ORDER BY films.title COLLATE NOCASE, films.Id;");
}

} // namespace title_search_index
