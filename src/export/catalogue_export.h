#pragma once

#include "export/export_rows.h"

#include <QCoreApplication>
#include <QString>

#include <functional>

class sql_functions;
class utf8_output;
struct query_result;
struct statistics;

// How an export of the catalogue to a file ended.
struct export_outcome
{
    enum class result {
        written, // the new file is in place
        database_unread, // the catalogue could not be read: nothing was written
        not_opened, // no file can be made at the path
        not_written, // the disk took not every byte: the earlier file stays
    };
    result outcome = result::written;
    QString reason; // the database's or the system's words
    bool ok() const { return outcome == result::written; }
};

// The catalogue page and file written from the database, the same bytes
// whether the menu or the command line asks. It shows nothing: the caller
// says the failure to the user in its own way. Its texts are the export
// menu's, so both say the same words.
class catalogue_export
{
    Q_DECLARE_TR_FUNCTIONS(database_menu)

public:
    explicit catalogue_export(sql_functions &database);

    // Told after each title written, with the count the statistics expect
    // (the length of a progress bar, not a promise).
    using progress_report = std::function<void(int written, int expected)>;

    // Write the page or the file at `path` in place of any earlier content.
    // The titles are read before the file is touched, so a database that
    // cannot be read leaves the earlier file alone.
    export_outcome write_html(const QString &path, const progress_report &progress = {});
    export_outcome write_csv(const QString &path, const progress_report &progress = {});

    // What the user is told of a failed export to `path`.
    static QString failure_text(const export_outcome &failure, const QString &path);

private:
    // Gives the next title of the catalogue; false after the last one.
    using title_reader = std::function<bool(export_row &)>;
    export_outcome write_export(const QString &path, int expected, const progress_report &progress,
                                const std::function<void(utf8_output &, const title_reader &)> &write);
    bool next_title(export_row &row);
    // False when the database could not be read; the reason is the query's.
    bool refresh_counts(export_counts &counts);
    static export_labels labels();

    sql_functions &m_database;
    query_result &m_query_result;
    statistics &m_statistics;
};
