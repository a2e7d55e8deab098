#include "lent_menu.h"

lent_menu::lent_menu(MainWindow *main_window, sql_functions *database)
    : m_main_window(main_window)
    , m_database(database)
{
}

void lent_menu::slot_lent_search() {}
void lent_menu::slot_lent_sql() {}
void lent_menu::slot_lentlist_add() {}
void lent_menu::slot_lentlist_lent() {}
void lent_menu::slot_back_search() {}
void lent_menu::slot_back_sql() {}
