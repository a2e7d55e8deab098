#pragma once

#include "export/export_rows.h"

#include <QCoreApplication>
#include <QString>

#include <functional>

class sql_functions;
class utf8_output;
struct statistics;

// How an export of the catalogue to a file ended.
struct export_outcome
{
    enum class result {
        written, // the new file is in place
        database_unread, // the catalogue could not be read: nothing was written
        not_opened, // no file can be made at the path
        not_written, // the disk took not every byte: the earlier file stays
        refused, // the name reaches one of the program's own files: nothing was written
    };
    result outcome = result::written;
    QString reason; // the database's or the system's words; for a refusal, the whole text
    bool earlier_lost = false; // written in place, the earlier file could not be kept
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
    // `dash_is_output`: "-" names the standard output (the command line).
    explicit catalogue_export(sql_functions &database, bool dash_is_output = false);

    // Told after each title written, with the count the statistics expect
    // (the length of a progress bar, not a promise).
    using progress_report = std::function<void(int written, int expected)>;

    // Write the page or the file at `path` in place of any earlier content.
    // The titles are read before the file is touched, so a database that
    // cannot be read leaves the earlier file alone. They are read on a
    // connection of their own, in one read transaction, as they were when
    // the export began: what the window runs meanwhile cannot cut them. A
    // name that reaches one of the program's own files is refused.
    export_outcome write_html(const QString &path, const progress_report &progress = {});
    export_outcome write_csv(const QString &path, const progress_report &progress = {});

    // What the user is told of a failed export to `path`.
    static QString failure_text(const export_outcome &failure, const QString &path);

private:
    // Gives the next title of the catalogue; false after the last one.
    using title_reader = std::function<bool(export_row &)>;
    using export_writer = std::function<void(utf8_output &, const export_counts &, const title_reader &)>;
    export_outcome write_export(const QString &path, const progress_report &progress, const export_writer &write);
    static export_labels labels();

    sql_functions &m_database;
    statistics &m_statistics;
    bool m_dash_is_output = false;
};
