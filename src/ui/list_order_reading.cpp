#include "list_order_reading.h"

#include "store/sql_functions.h"
#include "ui/delayed_progress.h"
#include "titles/core/title_model.h"

#include <QPointer>
#include <QSqlError>

#include <algorithm>
#include <climits>

namespace {

// The first titles of the list, read before it is shown: more than a
// window shows, in well under a millisecond. The rest of the order follows
// in parts of a few milliseconds each, between the window's events.
int first_read_titles = list_order_reading::default_first_titles;
int part_read_titles = list_order_reading::default_part_titles;
qint64 progress_delay_ms = delayed_progress::default_delay_ms;

// Every slice added to the list lays the view out again: a few of them
// while a large catalogue is read, enough for the scroll bar to grow.
constexpr qint64 slice_interval_ms = 250;

} // namespace

void list_order_reading::set_parts(int first_titles, int titles_per_part)
{
    first_read_titles = std::max(1, first_titles);
    part_read_titles = std::max(1, titles_per_part);
}

void list_order_reading::set_progress_delay(qint64 ms)
{
    progress_delay_ms = std::max<qint64>(0, ms);
}

list_order_reading::list_order_reading(sql_functions *database, title_model *model, std::function<QRect()> anchor,
                                       end_handler on_end)
    : m_database(database)
    , m_model(model)
    , m_anchor(std::move(anchor))
    , m_on_end(std::move(on_end))
{
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &list_order_reading::read_next_part);
}

list_order_reading::begun list_order_reading::begin(title_counts &read)
{
    drop();
    m_position = {};
    m_counts = {};
    m_read_ids.clear();
    m_read_groups.clear();
    if (!read_part(first_read_titles))
        return begun::not_read;
    if (!m_complete) {
        const QPointer<list_order_reading> reader(this);
        m_model->start_all_titles(std::move(m_read_ids), std::move(m_read_groups), [reader] {
            if (reader)
                reader->finish();
        });
        m_read_ids = {};
        m_read_groups = {};
        m_since_added.start();
        m_timer.start();
        return begun::reading;
    }
    // The whole list: its counts are those of the statistics line.
    m_complete = false;
    read = m_counts;
    m_model->set_all_titles(std::move(m_read_ids), std::move(m_read_groups));
    m_read_ids = {};
    m_read_groups = {};
    return begun::whole;
}

bool list_order_reading::read_part(int rows)
{
    int read = 0;
    const bool done = list_reading::read_order_part(
        m_position, rows,
        [this](qlonglong id, unsigned char title_groups) {
            m_read_ids.push_back(id);
            m_read_groups.push_back(title_groups);
            m_counts.add(title_groups, 1);
        },
        read);
    if (done)
        m_complete = read < rows;
    return done;
}

void list_order_reading::add_read()
{
    m_model->add_read_titles(m_read_ids, m_read_groups);
    m_read_ids.clear();
    m_read_groups.clear();
    m_since_added.start();
}

void list_order_reading::read_next_part()
{
    if (!m_model->reading() || m_finishing) {
        m_timer.stop();
        return;
    }
    bool damaged = false;
    if (!m_failed && !m_complete && !read_part(part_read_titles)) {
        m_failed = true;
        damaged = m_database->report_if_damaged(list_reading::last_error());
    }
    if (m_failed || m_complete)
        end(!m_failed);
    else if (m_since_added.elapsed() >= slice_interval_ms)
        add_read();
    if (damaged)
        show_no_titles();
}

void list_order_reading::finish()
{
    if (!m_model->reading() || m_finishing)
        return;
    m_timer.stop();
    m_finishing = true;
    bool failed_now = false;
    QSqlError error;
    {
        // The progress window paints itself, without the user's input: no
        // other work on the list starts meanwhile.
        delayed_progress progress(
            m_anchor(), {tr("Kinoshelf - Titles"), tr("Reading the list of titles"), tr("Reading the list of titles")},
            progress_delay_ms);
        qlonglong expected = -1;
        while (!m_failed && !m_complete) {
            if (!read_part(part_read_titles)) {
                m_failed = true;
                failed_now = true;
                error = list_reading::last_error();
                break;
            }
            const qlonglong done = m_model->read_titles() + static_cast<qlonglong>(m_read_ids.size());
            if (expected < 0)
                expected = list_reading::highest_id();
            progress.reached(static_cast<int>(std::min<qlonglong>(done, INT_MAX - 1)),
                             static_cast<int>(std::min<qlonglong>(std::max(expected, done), INT_MAX - 1)));
        }
    }
    m_finishing = false;
    const bool damaged = failed_now && m_database->report_if_damaged(error);
    end(!m_failed && m_complete);
    if (damaged)
        show_no_titles();
}

void list_order_reading::show_no_titles()
{
    m_model->set_all_titles({}, {});
}

void list_order_reading::end(bool complete)
{
    m_timer.stop();
    add_read();
    m_model->end_reading();
    m_complete = false;
    m_failed = false;
    m_on_end(complete, m_counts);
}

void list_order_reading::drop()
{
    if (!m_model->reading())
        return;
    m_failed = true;
    end(false);
}
