#pragma once

#include <QString>
#include <QWidget>

class MainWindow;

// The configuration dialog and the settings other parts read through it.
class options_menu : public QWidget
{
    Q_OBJECT

public:
    // Completes the connection and database keys of settings.ini.
    explicit options_menu(MainWindow *main_window);

    QString read_database_path() const;

public slots:
    void slot_display_options();

private:
    MainWindow *m_main_window;
};
