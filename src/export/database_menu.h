#pragma once

#include "export/export_rows.h"

#include <QRect>
#include <QWidget>

#include <functional>

class MainWindow;
class utf8_output;
class sql_functions;
struct query_result;
struct statistics;

// The HTML and CSV exports and the reinitialisation of the catalogue.
class database_menu : public QWidget
{
    Q_OBJECT

public:
    database_menu(sql_functions *database, MainWindow *main_window);

    // Write the catalogue page or file to `path` in place of any earlier
    // content; the upload sends the page. False, after telling the user why,
    // when nothing was written: the earlier file then stays as it was.
    bool write_html(const QString &path);
    bool write_csv(const QString &path);

public slots:
    void slot_reinitialise();
    void slot_export_html();
    void slot_export_csv();

private:
    void export_file(const QString &kind);
    // Gives the next title of the catalogue; false after the last one.
    using title_reader = std::function<bool(export_row &)>;
    // Writes the file at `path` through `write`, which streams the titles it
    // reads into the output as they come from the database. The titles are
    // asked for before the file is touched, so a database that cannot be
    // read leaves the earlier file alone. A window shows how far it has come
    // through about `titles` titles when it takes more than a moment.
    bool write_export(const QString &path, int titles,
                      const std::function<void(utf8_output &, const title_reader &)> &write);
    bool next_title(export_row &row);
    bool report_unread_database(const QString &path, const QString &reason) const;
    void warn(const QString &text) const;
    bool confirm(QWidget *carrier, const QString &question) const;
    export_labels labels() const;
    // False when the database could not be read; the reason is the query's.
    bool refresh_counts(export_counts &counts);
    QRect anchor() const;

    query_result *m_query_result;
    statistics *m_statistics;
    sql_functions *m_database;
    MainWindow *m_main_window;
};
