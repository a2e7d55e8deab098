#pragma once

#include "ui/list_order_reading.h"
#include "ui/sliced_search.h"
#include "ui/title_counts.h"
#include "titles/core/title_model.h"

#include <QString>
#include <QWidget>

#include <vector>

class catalogue_window;
class sql_functions;
struct query_result;
struct statistics;

// The title list's controller: fills the list for a display mode, patches
// it after a change (list_patching), writes the statistics line and serves
// the filter line of the tool bar.
class display_menu : public QWidget
{
    Q_OBJECT

public:
    // 0 all, 1 DVD, 2 Blu-ray, 3 combo, 4 lent, 5 the last search result.
    static constexpr int search_result_mode = 5;

    display_menu(sql_functions *database, catalogue_window *main_window);

    void refresh_list(int mode, bool with_statistics, int row);
    // After titles changed: every title with its statistics, as
    // refresh_list(0, true, 0) shows them. A list that holds every title
    // already changes only the rows of the changed titles.
    void show_changes();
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

    // Reads the cells of titles by their Ids, for the list's view.
    static title_model::cell_reader cell_reader();

public:
    // The list of every title is shown once its first titles are read; the
    // rest of its order follows a part at a time while the window goes on
    // (list_order_reading). Tests make the parts small to act while the
    // read runs.
    static constexpr int first_order_titles = list_order_reading::default_first_titles;
    static constexpr int order_part_titles = list_order_reading::default_part_titles;
    static void set_order_parts(int first_titles, int titles_per_part);
    // Reads the rest of the list's order now, if it is being read.
    void finish_reading_order();

    // The filter searches a large catalogue a slice of titles at a time
    // (sliced_search), unless the index of the titles' letters serves it.
    static constexpr int search_in_parts_above = sliced_search::default_above_titles;
    static constexpr int search_part_titles = sliced_search::default_part_titles;
    static void set_search_parts(int above_titles, int titles_per_part);
    bool searching() const { return m_search.active(); }

private:
    // Reads every title into the list, in key order, and counts them: at
    // once, or the first titles now and the rest on the event loop.
    void load_all_titles(bool at_once);
    // The read of the order ended, with every title read or not.
    void order_read_ended(bool complete, const title_counts &read);
    void show_search(std::vector<qlonglong> ids);
    // Shows the titles the last search found, whose Ids are in this column
    // of the shared query.
    void show_found(int id_column);
    // Forgets the list and the counts kept when titles changed without the
    // list being told.
    void forget_if_changed();

    query_result *m_query_result;
    statistics *m_statistics;
    sql_functions *m_database;
    catalogue_window *m_main_window;
    // The list holds every title in key order, with its Id and key.
    bool m_all_titles = false;
    // The counts as the titles are now, read at start, kept by difference.
    title_counts m_counts;
    bool m_counts_known = false;

    list_order_reading m_order;
    sliced_search m_search;

    // The statistics line waits for the end of the read.
    bool m_statistics_waiting = false;
};
