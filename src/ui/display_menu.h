#pragma once

#include <QString>
#include <QWidget>

class MainWindow;
class sql_functions;
struct query_result;
struct statistics;

// Fills the title list for a display mode, writes the statistics line and
// serves the filter line of the tool bar.
class display_menu : public QWidget
{
    Q_OBJECT

public:
    // 0 all, 1 DVD, 2 Blu-ray, 3 combo, 4 lent, 5 the last search result.
    static constexpr int search_result_mode = 5;

    display_menu(sql_functions *database, MainWindow *main_window);

    void refresh_list(int mode, bool with_statistics, int row);
    void clear_list();
    void show_statistics();

    // The LENT and BORROWER cells of one title from its lending columns.
    struct lending_cells
    {
        QString lent;
        QString borrower;
    };
    static lending_cells lending_text(int dvd_lent, int bluray_lent, int is_combo, const QString &dvd_borrower,
                                      const QString &bluray_borrower);

public slots:
    void slot_display_search(const QString &filter_text);
    void slot_reset_filter();

private:
    int visible_rows(int mode) const;
    // Fills the rows the last request delivers; returns how many.
    int fill_rows();
    // Shows rows 0..count-1 and hides every other row.
    void show_only_rows(int count);

    query_result *m_query_result;
    statistics *m_statistics;
    sql_functions *m_database;
    MainWindow *m_main_window;
};
