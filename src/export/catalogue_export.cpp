#include "catalogue_export.h"

#include "export/csv_file.h"
#include "export/export_target.h"
#include "export/html_page.h"
#include "export/utf8_output.h"
#include "store/catalogue_read.h"
#include "store/sql_functions.h"
#include "store/sqlite_reason.h"

#include <QDir>
#include <QSqlError>

catalogue_export::catalogue_export(sql_functions &database, bool dash_is_output)
    : m_database(database)
    , m_statistics(*database.get_statistics())
    , m_dash_is_output(dash_is_output)
{ }

export_outcome catalogue_export::write_html(const QString &path, const progress_report &progress)
{
    const export_labels words = labels();
    return write_export(path, progress,
                        [&](utf8_output &out, const export_counts &counts, const title_reader &read_title) {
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
    return write_export(path, progress, [&](utf8_output &out, const export_counts &, const title_reader &read_title) {
        csv_file_writer file(out, words);
        file.write_header();
        export_row row;
        while (read_title(row))
            file.write_title(row);
    });
}

export_outcome catalogue_export::write_export(const QString &path, const progress_report &progress,
                                              const export_writer &write)
{
    const export_target target = export_targets(m_database.database_path()).examine(path, m_dash_is_output);
    if (target.what == export_target::kind::refused)
        return {export_outcome::result::refused, export_targets::refusal_text(target)};

    // The connection made sure of as by any request: a file gone comes back
    // from its backup, a file replaced is opened anew.
    if (!m_database.ensure_open())
        return {export_outcome::result::database_unread,
                sqlite_reason::text(m_database.get_query_result()->query.lastError())};
    // Counts and titles are read before the file is touched: a database that
    // another program holds locked, or that is no database at all, fails
    // here and leaves the earlier file alone.
    catalogue_read read(m_database.database_path());
    statistics counted;
    if (!read.read_counts(counted) || !read.select_titles())
        return {export_outcome::result::database_unread, read.error_text()};
    // The statistics line of the window shows what the export counted.
    m_statistics = counted;
    const export_counts counts {counted.total, counted.dvd, counted.bluray, counted.combo, counted.lent};
    const int expected = counted.total.toInt();

    const file_write written = write_export_target(target, [&](QIODevice &device) {
        utf8_output out(device);
        // Reading stops at the first write that falls short: the rest
        // could not reach the file anyway.
        int done = 0;
        write(out, counts, [&](export_row &row) {
            if (out.failed() || !read.next_title())
                return false;
            row.type = read.value(0).toString();
            row.title = read.value(1).toString();
            row.dvd_lent = read.value(2).toInt(); // empty or NULL reads as 0
            row.bluray_lent = read.value(3).toInt();
            row.dvd_lent_to = read.value(4).toString();
            row.bluray_lent_to = read.value(5).toString();
            row.is_combo = read.value(6).toInt();
            ++done;
            if (progress)
                progress(done, expected);
            return true;
        });
        out.finish();
        // A row that could not be read ends the steps as the last one would:
        // only the read's error tells them apart. Fewer titles than counted
        // in the same read (an index that lacks some) is damage as well.
        if (read.failed())
            return read.error_text();
        if (!out.failed() && done != expected)
            return sqlite_reason::text(QSqlError(QStringLiteral("row missing from index"),
                                                 QStringLiteral("database disk image is malformed"),
                                                 QSqlError::StatementError, QStringLiteral("11")));
        return QString();
    });
    switch (written.result) {
    case file_write::outcome::written:
        return {};
    case file_write::outcome::not_opened:
        return {export_outcome::result::not_opened, written.reason};
    case file_write::outcome::source_failed:
        return {export_outcome::result::database_unread, written.reason};
    case file_write::outcome::not_written:
        break;
    }
    export_outcome failure {export_outcome::result::not_written, written.reason};
    failure.earlier_lost = written.earlier_lost;
    return failure;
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
                   .arg(QDir::toNativeSeparators(path), failure.reason)
            + (failure.earlier_lost ? QLatin1Char('\n') + tr("The earlier content of the file could not be kept.")
                                    : QString());
    case export_outcome::result::refused:
        return failure.reason;
    }
    return QString();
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
