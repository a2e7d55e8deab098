#pragma once

#include "ui/title_model.h"

#include <QString>
#include <QWidget>

#include <vector>

class MainWindow;
class QSqlQuery;
class sql_functions;
struct changed_titles;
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
    // After titles changed: every title with its statistics, as
    // refresh_list(0, true, 0) shows them. A list that holds every title
    // already changes only the rows of the changed titles.
    void show_changes();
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
    // The five counts of the statistics line.
    struct counts
    {
        int total = 0;
        int dvd = 0;
        int bluray = 0;
        int combo = 0;
        int lent = 0;

        void add(const list_row &row, int sign);
    };

    // Reads every title into the list, in key order, and counts them.
    void load_all_titles();
    // Reads the changed titles again and changes their rows only; false
    // when they could not be read.
    bool patch_titles(const changed_titles &changes);
    static list_row keyed_row(const QSqlQuery &query);
    // Forgets the list and the counts kept when titles changed without the
    // list being told.
    void forget_if_changed();
    int visible_rows(int mode) const;
    // Fills the rows the last request delivers; returns how many.
    int fill_rows();
    // Shows rows 0..count-1 and hides every other row.
    void show_only_rows(int count);

    query_result *m_query_result;
    statistics *m_statistics;
    sql_functions *m_database;
    MainWindow *m_main_window;
    // The list holds every title in key order, with its Id and key.
    bool m_all_titles = false;
    // The counts as the titles are now, read at start, kept by difference.
    counts m_counts;
    bool m_counts_known = false;
};
