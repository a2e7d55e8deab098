#include "catalogue_export.h"

#include "app/atomic_file.h"
#include "export/csv_file.h"
#include "export/html_page.h"
#include "export/utf8_output.h"
#include "store/sql_functions.h"
#include "store/sqlite_reason.h"

#include <QDir>
#include <QSqlError>

catalogue_export::catalogue_export(sql_functions &database)
    : m_database(database)
    , m_query_result(*database.get_query_result())
    , m_statistics(*database.get_statistics())
{ }

export_outcome catalogue_export::write_html(const QString &path, const progress_report &progress)
{
    export_counts counts;
    if (!refresh_counts(counts))
        return {export_outcome::result::database_unread, sqlite_reason::text(m_query_result.query.lastError())};
    const export_labels words = labels();
    return write_export(path, counts.total.toInt(), progress, [&](utf8_output &out, const title_reader &read_title) {
        html_page_writer page(out, words);
        page.write_head(counts);
        export_row row;
        while (read_title(row))
            page.write_title(row);
        page.write_end();
    });
}

export_outcome catalogue_export::write_csv(const QString &path, const progress_report &progress)
{
    const export_labels words = labels();
    // The titles of the last statistics line: only the bar's length rests on it.
    return write_export(path, m_statistics.total.toInt(), progress,
                        [&](utf8_output &out, const title_reader &read_title) {
                            csv_file_writer file(out, words);
                            file.write_header();
                            export_row row;
                            while (read_title(row))
                                file.write_title(row);
                        });
}

export_outcome catalogue_export::write_export(const QString &path, int expected, const progress_report &progress,
                                              const std::function<void(utf8_output &, const title_reader &)> &write)
{
    // The first row is read here: a database that another program holds
    // locked, or that is no database at all, fails at this point.
    m_database.run_query(request::select_all_titles);
    QSqlQuery &query = m_query_result.query;
    if (!m_query_result.succeeded)
        return {export_outcome::result::database_unread, sqlite_reason::text(query.lastError())};

    const file_write written = write_file_atomically(path, [&](QIODevice &device) {
        utf8_output out(device);
        // Reading stops at the first write that falls short: the rest
        // could not reach the file anyway.
        int written = 0;
        write(out, [&](export_row &row) {
            if (out.failed() || !next_title(row))
                return false;
            if (progress)
                progress(++written, expected);
            return true;
        });
        out.finish();
        // A row that could not be read ends the steps as the last one would:
        // only the query's error tells them apart.
        return query.lastError().isValid() ? sqlite_reason::text(query.lastError()) : QString();
    });
    switch (written.result) {
    case file_write::outcome::written:
        return {};
    case file_write::outcome::not_opened:
        return {export_outcome::result::not_opened, written.reason};
    case file_write::outcome::source_failed:
        return {export_outcome::result::database_unread, written.reason};
    case file_write::outcome::not_written:
        return {export_outcome::result::not_written, written.reason};
    }
    return {export_outcome::result::not_written, written.reason};
}

QString catalogue_export::failure_text(const export_outcome &failure, const QString &path)
{
    switch (failure.outcome) {
    case export_outcome::result::written:
        break;
    case export_outcome::result::database_unread:
        return tr("Database cannot be read: %1 is not written.\nIf another program is using the database, try "
                  "again when it has finished.\nReturn error is :\n%2")
            .arg(QDir::toNativeSeparators(path), failure.reason);
    case export_outcome::result::not_opened:
        return tr("File cannot be opened");
    case export_outcome::result::not_written:
        return tr("File cannot be written: %1\nReturn error is :\n%2")
            .arg(QDir::toNativeSeparators(path), failure.reason);
    }
    return QString();
}

bool catalogue_export::next_title(export_row &row)
{
    QSqlQuery &query = m_query_result.query;
    if (!query.next())
        return false;
    row.type = query.value(0).toString();
    row.title = query.value(1).toString();
    row.dvd_lent = query.value(2).toInt(); // empty or NULL reads as 0
    row.bluray_lent = query.value(3).toInt();
    row.dvd_lent_to = query.value(4).toString();
    row.bluray_lent_to = query.value(5).toString();
    row.is_combo = query.value(6).toInt();
    return true;
}

bool catalogue_export::refresh_counts(export_counts &counts)
{
    // Stops at the first count that fails: under another program's lock each
    // read waits for the driver's busy timeout.
    m_database.run_query(request::count_all_titles);
    if (!m_query_result.succeeded)
        return false;
    m_database.run_query(request::count_by_category);
    if (!m_query_result.succeeded)
        return false;
    counts = {m_statistics.total, m_statistics.dvd, m_statistics.bluray, m_statistics.combo, m_statistics.lent};
    return true;
}

export_labels catalogue_export::labels()
{
    export_labels words;
    words.statistics = tr("Statistics : ");
    words.titles = tr("Titles");
    words.lent = tr("Lent");
    words.type = tr("Type");
    words.title = tr("Title");
    words.borrower = tr("Borrower");
    words.yes = tr("YES");
    words.product = tr("Kinoshelf");
    return words;
}
