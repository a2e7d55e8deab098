#pragma once

#include <QWidget>

class MainWindow;
class sql_functions;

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
    sql_functions *m_database;
    MainWindow *m_main_window;
};
