#pragma once

#include <QWidget>

class MainWindow;
class sql_functions;
struct query_result;

// Adding, searching, updating and deleting titles.
class title_menu : public QWidget
{
    Q_OBJECT

public:
    title_menu(sql_functions *database, MainWindow *main_window);

public slots:
    void slot_add_1_titles();
    void slot_add_N_titles();
    void slot_update_search();
    void slot_update();
    void slot_delete_init();
    void slot_delete_sql();
    void slot_search();

private:
    MainWindow *m_main_window;
    sql_functions *m_database;
    query_result *m_query_result;
};
