#include "upd_base.h"

#include "app/app_paths.h"
#include "app/start_stop.h"
#include "store/dump_lines.h"
#include "store/sql_functions.h"
#include "store/upgrade_progress.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QStringList>

#include <functional>

namespace {

const QString films_dump_name = QStringLiteral("/base_films_sql");
const QString names_dump_name = QStringLiteral("/base_borrower_sql");
const QString copy_suffix_1_7 = QStringLiteral("1_9.old"); // taken before a 1.7 conversion
const QString copy_suffix_1_5 = QStringLiteral("1_7.old"); // taken before a 1.5 conversion

enum class old_layout { none, v1_5, v1_7 };

enum class replay_outcome { all_ran, line_rejected, unreadable };

// The file the open connection works on: the one that is converted.
QString converted_file()
{
    return QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).databaseName();
}

bool connection_is_open()
{
    return QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).isOpen();
}

// Runs a statement of this file that yields one number, and returns it;
// -1 when the statement did not run.
int read_number(sql_functions *database, const QString &statement)
{
    database->run_query(request::execute_sql, QString(), QString(), QString(), QString(), statement);
    query_result *result = database->get_query_result();
    if (!result->succeeded || !result->query.next())
        return -1;
    return result->query.value(0).toInt();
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

// The version text decides first; when it names no old version (a first
// start, or an old file copied beside a newer program) the file's own
// tables tell whether it is in an old layout.
old_layout layout_to_convert(sql_functions *database, const QString &version)
{
    static const QStringList versions_1_5 {QStringLiteral("1.5"), QStringLiteral("1.5a"), QStringLiteral("1.6")};
    static const QStringList versions_1_7 {QStringLiteral("1.7"), QStringLiteral("1.8"), QStringLiteral("1.8a")};
    if (versions_1_5.contains(version))
        return old_layout::v1_5;
    if (versions_1_7.contains(version))
        return old_layout::v1_7;
    if (!connection_is_open()) // already reported by the requests before
        return old_layout::none;
    if (has_table(database, QStringLiteral("emprunteurs")))
        return old_layout::v1_5;
    if (films_lacks_sort_key(database))
        return old_layout::v1_7;
    return old_layout::none;
}

// Writes one dump line per row the last request left in the shared query.
// False when the rows could not be read or the file could not be written
// completely; the half-written file is removed then.
bool write_dump(sql_functions *database, const QString &path, bool rows_read,
                const std::function<QString(const QSqlQuery &)> &line_of, int &lines)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    query_result *result = database->get_query_result();
    bool written = rows_read;
    while (written && result->query.next()) {
        const QByteArray line = line_of(result->query).toUtf8() + '\n';
        written = file.write(line) == line.size();
        ++lines;
    }
    written = written && file.flush();
    file.close();
    if (!written)
        QFile::remove(path);
    return written;
}

bool write_films_dump(sql_functions *database, const QString &path, bool with_sort_title, int &lines)
{
    database->run_query(request::select_all_films_raw);
    return write_dump(
        database, path, database->get_query_result()->succeeded,
        [with_sort_title](const QSqlQuery &query) {
            QVariantList row;
            for (int c = 0; c < query.record().count(); ++c)
                row << query.value(c);
            return dump_lines::films_line(row, with_sort_title);
        },
        lines);
}

// A missing `emprunteurs` table leaves the names dump empty; a table that
// is there but cannot be read stops the conversion before anything changes.
bool write_names_dump(sql_functions *database, const QString &path, int &lines)
{
    const bool table_there = has_table(database, QStringLiteral("emprunteurs"));
    database->run_query(request::execute_sql, QString(), QString(), QString(), QString(),
                        QStringLiteral("SELECT * FROM emprunteurs ORDER BY noms COLLATE NOCASE;"));
    const bool rows_read = !table_there || database->get_query_result()->succeeded;
    return write_dump(
        database, path, rows_read,
        [](const QSqlQuery &query) { return dump_lines::names_line(query.value(0).toString()); }, lines);
}

// Runs every line of a dump on its own, moving the progress bar. Every one
// of the `expected` lines must run for the dump to count as carried over.
replay_outcome replay_dump(sql_functions *database, const QString &path, int expected, upgrade_progress &progress,
                           int &position)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return replay_outcome::unreadable;
    bool all_ran = true;
    int lines = 0;
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        if (line.endsWith('\n'))
            line.chop(1);
        database->run_query(request::execute_sql, QString(), QString(), QString(), QString(), QString::fromUtf8(line));
        all_ran = all_ran && database->get_query_result()->succeeded;
        progress.set_value(position);
        ++position;
        ++lines;
    }
    return all_ran && lines == expected ? replay_outcome::all_ran : replay_outcome::line_rejected;
}

// The safety copy of the converted file, beside it, taken before anything
// changes; without it the conversion does not start.
bool take_safety_copy(const QString &suffix)
{
    const QString source = converted_file();
    return backup_database_file(source, source + suffix);
}

} // namespace

int upd_base::upgrade_database(sql_functions *database, const QString &version, MainWindow *main_window)
{
    switch (layout_to_convert(database, version)) {
    case old_layout::v1_5:
        return convert_1_5_layout(database, main_window);
    case old_layout::v1_7:
        return convert_1_7_layout(database, main_window);
    case old_layout::none:
        break;
    }
    return 2;
}

int upd_base::convert_1_7_layout(sql_functions *database, MainWindow *main_window)
{
    upgrade_progress progress(main_window);
    const QString films_dump = app_paths::file(films_dump_name);
    if (!take_safety_copy(copy_suffix_1_7))
        return 1;
    int rows = 0;
    if (!write_films_dump(database, films_dump, true, rows))
        return 1; // nothing has changed
    progress.set_maximum(rows);
    database->run_query(request::recreate_films_table);

    progress.set_label(QWidget::tr("Update database : Table films"));
    int position = 0;
    if (replay_dump(database, films_dump, rows, progress, position) != replay_outcome::all_ran)
        return 1; // the rows stay in the dump and in the safety copy
    QFile::remove(films_dump);
    return 0;
}

int upd_base::convert_1_5_layout(sql_functions *database, MainWindow *main_window)
{
    upgrade_progress progress(main_window);
    const QString films_dump = app_paths::file(films_dump_name);
    const QString names_dump = app_paths::file(names_dump_name);
    if (!take_safety_copy(copy_suffix_1_5))
        return 1;
    int films_rows = 0;
    if (!write_films_dump(database, films_dump, false, films_rows))
        return 1;
    int names = 0;
    if (!write_names_dump(database, names_dump, names)) {
        QFile::remove(films_dump);
        return 1; // nothing has changed yet
    }
    progress.set_maximum(films_rows + names);
    database->run_query(request::recreate_films_table);

    progress.set_label(QWidget::tr("Update database : Table films"));
    int position = 0;
    const replay_outcome films = replay_dump(database, films_dump, films_rows, progress, position);
    if (films == replay_outcome::unreadable)
        return 1; // the names are still in their old table

    database->run_query(request::recreate_borrowers_table);
    database->run_query(request::execute_sql, QString(), QString(), QString(), QString(),
                        QStringLiteral("DROP TABLE emprunteurs;"));
    progress.set_label(QWidget::tr("Update database : Table borrower"));
    const replay_outcome borrowers = replay_dump(database, names_dump, names, progress, position);
    if (films != replay_outcome::all_ran || borrowers != replay_outcome::all_ran)
        return 1; // the dumps and the safety copy keep what did not make it
    QFile::remove(films_dump);
    QFile::remove(names_dump);
    return 0;
}
