/*
 * Completes the settings on construction and looks up the database path anew on each request.
 */
#include "options_menu.h"

#include "app/settings_file.h"

options_menu::options_menu(MainWindow *main_window)
    : m_main_window(main_window)
{
    settings::complete_for_main_window();
}

QString options_menu::read_database_path() const
{
    return settings::database_path();
}

void options_menu::slot_display_options() {}
