#pragma once

#include "export/export_rows.h"

#include <QRect>
#include <QVector>
#include <QWidget>

#include <functional>

class MainWindow;
class sql_functions;
struct query_result;
struct statistics;

// The HTML and CSV exports and the reinitialisation of the catalogue.
class database_menu : public QWidget
{
    Q_OBJECT

public:
    database_menu(sql_functions *database, MainWindow *main_window);

    // Writes the catalogue page to `path`, replacing any earlier content;
    // the upload sends this page.
    void write_html(const QString &path);

public slots:
    void slot_reinitialise();
    void slot_export_html();
    void slot_export_csv();

private:
    void export_file(const QString &kind);
    void write_csv(const QString &path);
    // Replaces the file at `path` with the text `build` makes, only once the
    // whole text is on disk; `build` runs only when the file can be written.
    void write_export(const QString &path, const std::function<QString()> &build);
    void report_unopened_file() const;
    bool confirm(QWidget *carrier, const QString &question) const;
    export_labels labels() const;
    export_counts refreshed_counts();
    QVector<export_row> all_titles();
    QRect anchor() const;

    query_result *m_query_result;
    statistics *m_statistics;
    sql_functions *m_database;
    MainWindow *m_main_window;
};
