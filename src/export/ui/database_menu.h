#pragma once

#include "export/catalogue_export.h"

#include <QRect>
#include <QWidget>

class catalogue_window;
class sql_functions;
struct statistics;

// The HTML and CSV exports and the reinitialisation of the catalogue.
class database_menu : public QWidget
{
    Q_OBJECT

public:
    database_menu(sql_functions *database, catalogue_window *main_window);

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
    using catalogue_writer
        = export_outcome (catalogue_export::*)(const QString &, const catalogue_export::progress_report &);
    // Writes with `writer`, showing its progress when it takes a while, and
    // says why it failed.
    bool write_file(const QString &path, catalogue_writer writer);
    // Shows why an export to `path` failed; true when it did not.
    bool report_failure(const export_outcome &outcome, const QString &path) const;
    bool confirm(QWidget *carrier, const QString &question) const;
    QRect anchor() const;

    statistics *m_statistics;
    sql_functions *m_database;
    catalogue_window *m_main_window;
};
