#pragma once

#include <QWidget>

class MainWindow;
class database_menu;
class options_menu;

// The upload of the HTML page to the user's FTP server.
class ftp_functions : public QWidget
{
    Q_OBJECT

public:
    explicit ftp_functions(MainWindow *main_window);

    void set_sources(options_menu *options, database_menu *exports);

public slots:
    void slot_connexion();

private:
    MainWindow *m_main_window;
    options_menu *m_options = nullptr;
    database_menu *m_exports = nullptr;
};
