#include "database_menu.h"

database_menu::database_menu(sql_functions *database, MainWindow *main_window)
    : m_database(database)
    , m_main_window(main_window)
{
}

void database_menu::write_html(const QString &) {}
void database_menu::slot_reinitialise() {}
void database_menu::slot_export_html() {}
void database_menu::slot_export_csv() {}
