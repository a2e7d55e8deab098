#include "dump_conversion.h"

#include "convert/conversion_steps.h"
#include "store/dump_lines.h"

#include <QDir>
#include <QFile>
#include <QSqlRecord>

#include <sqlite3.h>

#include <map>

namespace layout_conversion {

namespace {

// As the request that makes the titles table creates it.
const QString title_index_statement = QStringLiteral("CREATE INDEX IF NOT EXISTS films_by_title ON films(title);");

// Writes one dump line per row the last request left in the shared query,
// moving the progress bar. An empty text when the file was written
// completely, else the message; the half-written file is removed then.
QString write_dump(conversion &work, const QString &path, bool rows_read,
                   const std::function<QString(const QSqlQuery &)> &line_of)
{
    query_result *result = work.database->get_query_result();
    if (!rows_read)
        return unchanged_after(result->query.lastError());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return unwritable_file_message(path, file.error());
    bool written = true;
    while (written && result->query.next()) {
        const QByteArray line = line_of(result->query).toUtf8() + '\n';
        written = file.write(line) == line.size();
        ++work.lines;
        work.progress.set_value(work.position++);
    }
    written = written && file.flush();
    const QFileDevice::FileError error = file.error();
    file.close();
    if (!written) {
        QFile::remove(path);
        return unwritable_file_message(path, error);
    }
    return QString();
}

QString write_films_dump(conversion &work, const QString &path)
{
    work.database->run_query(request::select_all_films_raw);
    const int columns = work.database->get_query_result()->query.record().count();
    return write_dump(work, path, work.database->get_query_result()->succeeded, [columns](const QSqlQuery &query) {
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row << query.value(c);
        return dump_lines::films_line(row);
    });
}

// A missing `emprunteurs` table leaves the names dump empty; a table that
// is there but cannot be read stops the conversion before anything changes.
QString write_names_dump(conversion &work, const QString &path)
{
    const bool table_there = has_table(work.database, QStringLiteral("emprunteurs"));
    work.database->run_query(request::execute_sql, QString(), QString(), QString(), QString(),
                             QStringLiteral("SELECT * FROM emprunteurs ORDER BY noms COLLATE NOCASE;"));
    const bool rows_read = !table_there || work.database->get_query_result()->succeeded;
    return write_dump(work, path, rows_read,
                      [](const QSqlQuery &query) { return dump_lines::names_line(query.value(0).toString()); });
}

// Runs dump lines on the converted file, in the transaction in progress. A
// line in the form the dump writes runs as its statement prepared once for
// the whole dump, with the line's values bound: parsing a statement costs
// SQLite more than running it, and the driver's binding more than SQLite's.
// Any other line runs as it is written. The statements end with the runner.
class line_runner
{
public:
    explicit line_runner(sql_functions *database)
        : m_database(database)
        , m_handle(connection_handle())
    { }
    ~line_runner()
    {
        for (const auto &[text, statement] : m_prepared)
            sqlite3_finalize(statement);
    }
    line_runner(const line_runner &) = delete;
    line_runner &operator=(const line_runner &) = delete;

    // The driver's error, or an invalid one.
    QSqlError run(const QString &line)
    {
        if (!m_handle || !dump_lines::split(line, m_parts))
            return run_statement(m_database, line);
        sqlite3_stmt *statement = prepared(m_parts.statement);
        if (!statement)
            return run_statement(m_database, line);
        for (int i = 0; i < m_parts.values.size(); ++i)
            bind(statement, i + 1, m_parts.values.at(i));
        const int result = sqlite3_step(statement);
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        if (result == SQLITE_DONE)
            return QSqlError();
        // As the driver reports it: SQLite's words and its extended code.
        return QSqlError(QString(), QString::fromUtf8(sqlite3_errmsg(m_handle)), QSqlError::StatementError,
                         QString::number(sqlite3_extended_errcode(m_handle)));
    }

private:
    sqlite3_stmt *prepared(const QString &text)
    {
        // Lines of one dump share their statement.
        if (m_last && text == m_last->first)
            return m_last->second;
        const auto found = m_prepared.find(text);
        if (found != m_prepared.end()) {
            m_last = &*found;
            return found->second;
        }
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare16_v2(m_handle, text.utf16(), int(text.size() * sizeof(char16_t)), &statement, nullptr)
            != SQLITE_OK) {
            sqlite3_finalize(statement);
            return nullptr;
        }
        m_last = &*m_prepared.emplace(text, statement).first;
        return statement;
    }

    // The value stays in m_parts until the bindings are cleared.
    static void bind(sqlite3_stmt *statement, int position, const QVariant &value)
    {
        if (value.isNull())
            sqlite3_bind_null(statement, position);
        else if (value.typeId() == QMetaType::LongLong)
            sqlite3_bind_int64(statement, position, value.toLongLong());
        else {
            const QString *text = static_cast<const QString *>(value.constData());
            sqlite3_bind_text16(statement, position, text->utf16(), int(text->size() * sizeof(char16_t)),
                                SQLITE_STATIC);
        }
    }

    sql_functions *m_database;
    sqlite3 *m_handle;
    dump_lines::split_line m_parts;
    std::map<QString, sqlite3_stmt *> m_prepared;
    const std::pair<const QString, sqlite3_stmt *> *m_last = nullptr;
};

// Runs every line of a dump on its own, moving the progress bar. A line
// SQLite refuses is counted and skipped; any other failure is returned and
// ends the conversion.
QSqlError replay_dump(conversion &work, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QSqlError(file.errorString(), path, QSqlError::UnknownError);
    line_runner runner(work.database); // its statements end with the dump
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        if (line.endsWith('\n'))
            line.chop(1);
        const QSqlError error = runner.run(QString::fromUtf8(line));
        if (error.isValid()) {
            if (!only_the_line_failed(error))
                return error;
            ++work.rejected;
        }
        work.progress.set_value(work.position++);
    }
    if (file.error() != QFileDevice::NoError)
        return QSqlError(file.errorString(), path, QSqlError::UnknownError);
    return QSqlError();
}

// The tables in the current layout and every dump line replayed, inside
// the transaction the caller commits or rolls back.
QSqlError rebuild_tables(conversion &work, const QString &films_dump, const QString &names_dump, bool with_names)
{
    QSqlError error = recreate_table(work, request::recreate_films_table, QStringLiteral("films"));
    if (error.isValid())
        return error;
    work.progress.reached(upgrade_stage::films_recreated);
    work.progress.set_label(upd_base::tr("Update database : Table films"));
    work.position = 0;
    // The title index is built once over the rows in place: kept up to
    // date row by row, in the titles' random order, it would cost most of
    // the replay.
    error = run_statement(work.database, QStringLiteral("DROP INDEX IF EXISTS films_by_title;"));
    if (!error.isValid())
        error = replay_dump(work, films_dump);
    if (error.isValid())
        return error;
    work.progress.reached(upgrade_stage::films_filled);
    error = run_while_painting(work, title_index_statement);
    if (error.isValid())
        return error;
    work.progress.reached(upgrade_stage::films_indexed);
    if (!with_names)
        return error;

    error = recreate_table(work, request::recreate_borrowers_table, QStringLiteral("borrowers"));
    if (!error.isValid())
        error = drop_table(work, QStringLiteral("emprunteurs"));
    if (error.isValid())
        return error;
    work.progress.reached(upgrade_stage::names_recreated);
    work.progress.set_label(upd_base::tr("Update database : Table borrower"));
    return replay_dump(work, names_dump);
}

} // namespace

void remove_dumps(const QString &films_dump, const QString &names_dump, bool with_names)
{
    QFile::remove(films_dump);
    if (with_names)
        QFile::remove(names_dump);
}

QString convert_through_dumps(conversion &work, bool with_names, const QString &films_dump, const QString &names_dump,
                              const QString &safety_copy)
{
    sql_functions *database = work.database;
    // The bar moves once while the dumps are written and once more while
    // they are replayed.
    QString failure = write_films_dump(work, films_dump);
    if (failure.isEmpty())
        work.progress.reached(upgrade_stage::films_dumped);
    if (failure.isEmpty() && with_names) {
        failure = write_names_dump(work, names_dump);
        if (failure.isEmpty())
            work.progress.reached(upgrade_stage::names_dumped);
    }
    if (!failure.isEmpty()) {
        remove_dumps(films_dump, names_dump, with_names);
        return failure;
    }
    work.progress.set_maximum(work.lines);

    QSqlError error = database->begin_transaction();
    if (!error.isValid())
        error = rebuild_tables(work, films_dump, names_dump, with_names);
    if (!error.isValid())
        error = commit_while_painting(work);
    if (error.isValid()) {
        database->rollback_transaction();
        remove_dumps(films_dump, names_dump, with_names);
        return unchanged_after(error);
    }
    work.progress.reached(upgrade_stage::committed);

    if (work.rejected > 0) {
        // The rows that did not make it are still in the dumps and the copy.
        return upd_base::tr("The database has been updated, but %1 of its %2 rows could not be carried over.\n"
                            "They are kept in %3 and in the safety copy %4.")
            .arg(work.rejected)
            .arg(work.lines)
            .arg(QDir::toNativeSeparators(with_names ? films_dump + QLatin1String(", ") + names_dump : films_dump),
                 QDir::toNativeSeparators(safety_copy));
    }
    remove_dumps(films_dump, names_dump, with_names);
    work.progress.reached(upgrade_stage::converted);
    return QString();
}

} // namespace layout_conversion
