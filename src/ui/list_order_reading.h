#pragma once

#include "ui/title_counts.h"

#include "store/list_reading.h"

#include <QElapsedTimer>
#include <QObject>
#include <QRect>
#include <QTimer>

#include <functional>
#include <vector>

class sql_functions;
class title_model;

// Reads the list of every title in key order into the title model: its
// first titles at once, so that the list shows, and the rest of the order a
// part at a time between the window's events. The rows read are added to
// the list in a few large slices, so that the scroll bar grows while the
// rows in view stay as they are painted. A key or a display that needs the
// end of the list reads the rest at once, with a progress window when that
// takes longer than a moment.
class list_order_reading : public QObject
{
    Q_OBJECT

public:
    static constexpr int default_first_titles = 1024;
    static constexpr int default_part_titles = 4096;
    // Tests make the parts small to act while the read runs, and show the
    // progress window of a read finished at once without waiting.
    static void set_parts(int first_titles, int titles_per_part);
    static void set_progress_delay(qint64 ms);

    // Told when a read ends, whole or not, with the counts of what it read.
    using end_handler = std::function<void(bool complete, const title_counts &read)>;

    list_order_reading(sql_functions *database, title_model *model, std::function<QRect()> anchor, end_handler on_end);

    enum class begun {
        not_read, // the first titles could not be read: nothing changed
        whole, // every title is in the list, counted in `read`
        reading, // the first titles are shown, the rest follows
    };
    // Starts a read of the whole order; the one under way, if any, is dropped.
    begun begin(title_counts &read);
    // Reads the rest of the order now, if it is being read.
    void finish();
    // Stops the read of the order, the list to be read again.
    void drop();

private:
    // The next titles of the order, at most `rows` of them, kept until they
    // are added to the list.
    bool read_part(int rows);
    void read_next_part();
    // Adds the titles read since the last slice to the list.
    void add_read();
    void end(bool complete);
    // The list read met broken pages: what was read of it is not shown.
    void show_no_titles();

    sql_functions *m_database;
    title_model *m_model;
    std::function<QRect()> m_anchor;
    end_handler m_on_end;

    QTimer m_timer;
    list_reading::order_position m_position;
    title_counts m_counts;
    std::vector<qlonglong> m_read_ids;
    std::vector<unsigned char> m_read_groups;
    QElapsedTimer m_since_added;
    bool m_complete = false; // the last part read was the end of the order
    bool m_failed = false;
    bool m_finishing = false;
};
