#pragma once

#include "titles/core/title_model.h"

#include "store/list_reading.h"

#include <QString>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <map>
#include <set>
#include <vector>

class catalogue_window;
class QSqlQuery;
class sql_functions;
struct changed_titles;
enum class request : int;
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
    // rest of its order follows a part at a time while the window goes on.
    // Tests make the parts small to act while the read runs.
    static constexpr int first_order_titles = 1024;
    static constexpr int order_part_titles = 4096;
    static void set_order_parts(int first_titles, int titles_per_part);
    // Reads the rest of the list's order now, if it is being read.
    void finish_reading_order();

    // The filter searches a large catalogue a slice of titles at a time,
    // between the window's events, and shows what it found at the end; a
    // newer text or any other display drops the search under way.
    static constexpr int search_in_parts_above = 200000;
    static constexpr int search_part_titles = 20000;
    static void set_search_parts(int above_titles, int titles_per_part);
    bool searching() const { return m_search_timer.isActive(); }

private:
    // The five counts of the statistics line.
    struct counts
    {
        int total = 0;
        int dvd = 0;
        int bluray = 0;
        int combo = 0;
        int lent = 0;

        void add(unsigned char groups, int sign);
    };
    // A changed title as it is now.
    struct fresh_title
    {
        unsigned char groups = 0;
        QVariant key;
    };

    // Reads every title into the list, in key order, and counts them: at
    // once, or the first titles now and the rest on the event loop.
    void load_all_titles(bool at_once);
    // The next titles of the order, counted for the statistics line: into
    // these vectors, or added to the list being read.
    bool read_order_into(int rows, std::vector<qlonglong> &ids, std::vector<unsigned char> &groups, int &read);
    bool read_more_order(int rows);
    void read_order_part();
    // The list read met broken pages: what was read of it is not shown.
    void show_no_titles();
    // The read of the order ended, with every title read or not.
    void end_reading_order(bool complete);
    // Stops the read of the order, the list to be read again.
    void drop_reading_order();
    void search_part();
    void show_search(std::vector<qlonglong> ids);
    // Shows the titles the last search found, whose Ids are in this column
    // of the shared query.
    void show_found(int id_column);
    // Reads the changed titles again and changes their rows only; false
    // when they could not be read. A list read across the change may hold
    // a changed title twice.
    bool patch_titles(const changed_titles &changes, bool read_across);
    bool read_fresh(request code, const QString &title, const QString &id, std::map<qlonglong, fresh_title> &fresh);
    // Whether the title at this row still sorts between its neighbours,
    // none of which changed.
    bool stays_in_place(int row, qlonglong id, const QVariant &key, const std::set<qlonglong> &changed) const;
    // Row where a title goes to keep the key order, read from the keys of a
    // few rows at a time; -1 when they could not be read.
    int insert_position(qlonglong id, const QVariant &key) const;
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
    counts m_counts;
    bool m_counts_known = false;

    QTimer m_order_timer;
    list_reading::order_position m_order_position;
    counts m_order_counts;
    bool m_order_complete = false; // the last part read was the end of the order
    bool m_order_failed = false;
    QTimer m_search_timer;
    QString m_search_text;
    list_reading::search_position m_search_position;
    std::vector<qlonglong> m_search_found;

    // The statistics line waits for the end of the read.
    bool m_statistics_waiting = false;
};
