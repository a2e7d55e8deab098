#include "ftp_functions.h"

ftp_functions::ftp_functions(MainWindow *main_window)
    : m_main_window(main_window)
{
}

void ftp_functions::set_sources(options_menu *options, database_menu *exports)
{
    m_options = options;
    m_exports = exports;
}

void ftp_functions::slot_connexion() {}
