#pragma once

#include <QWidget>

class MainWindow;
class sql_functions;

// Lending discs, the lent list and returning discs.
class lent_menu : public QWidget
{
    Q_OBJECT

public:
    lent_menu(MainWindow *main_window, sql_functions *database);

public slots:
    void slot_lent_search();
    void slot_lent_sql();
    void slot_lentlist_add();
    void slot_lentlist_lent();
    void slot_back_search();
    void slot_back_sql();

private:
    MainWindow *m_main_window;
    sql_functions *m_database;
};
