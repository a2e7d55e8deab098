#include "copy_in_place.h"

#include "convert/conversion_steps.h"
#include "store/old_row_functions.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

namespace layout_conversion {

namespace {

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
        error = recreate_table(work, request::recreate_films_table, QStringLiteral("films"));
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
        error = recreate_table(work, request::recreate_borrowers_table, QStringLiteral("borrowers"));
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
        error = drop_table(work, QStringLiteral("emprunteurs"));
    if (!error.isValid())
        work.progress.reached(upgrade_stage::names_recreated);
    return error;
}

} // namespace

in_place copy_rows_in_place(conversion &work, bool with_names, QSqlError &error)
{
    sqlite3 *handle = connection_handle();
    if (!handle)
        return in_place::unavailable;
    // Called on the thread that runs the copy.
    const old_row_functions functions(handle, [&work] { work.rows_copied.fetch_add(1, std::memory_order_relaxed); });
    if (!functions.registered())
        return in_place::unavailable;
    error = in_one_transaction(work, [&] { return copy_in_place(work, with_names); });
    if (!error.isValid())
        return in_place::copied;
    return only_the_line_failed(error) ? in_place::refused : in_place::failed;
}

} // namespace layout_conversion
