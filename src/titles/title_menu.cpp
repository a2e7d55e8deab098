#include "title_menu.h"

#include "store/sql_functions.h"
#include "ui/main_window.h"

title_menu::title_menu(sql_functions *database, MainWindow *main_window)
    : m_main_window(main_window)
    , m_database(database)
    , m_query_result(database->get_query_result())
{
}

void title_menu::slot_add_1_titles() {}
void title_menu::slot_add_N_titles() {}
void title_menu::slot_update_search() {}
void title_menu::slot_update() {}
void title_menu::slot_delete_init() {}
void title_menu::slot_delete_sql() {}
void title_menu::slot_search() {}
