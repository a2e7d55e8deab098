/*
 * Searches titles in parts driven by a zero-interval timer, so that the event loop gets its turn
 * between two parts. Each tick adds to the shared list of finds until the position is marked as
 * ended; then the timer stops and the handler receives the ids.
 */
#include "sliced_search.h"

#include "store/sql_functions.h"

#include <QSqlQuery>

#include <algorithm>

namespace {

int search_above_titles = sliced_search::default_above_titles;
int part_searched_titles = sliced_search::default_part_titles;

} // namespace

int sliced_search::above_titles()
{
    return search_above_titles;
}

void sliced_search::set_parts(int above_titles, int titles_per_part)
{
    // Out-of-range values are raised to the limit: set_parts(-5, 0) gives 0 and 1.
    search_above_titles = std::max(0, above_titles);
    part_searched_titles = std::max(1, titles_per_part);
}

sliced_search::sliced_search(sql_functions *database, found_handler on_found)
    : m_database(database)
    , m_on_found(std::move(on_found))
{
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &sliced_search::search_part);
}

void sliced_search::start(const QString &text)
{
    m_text = text;
    m_position = {};
    m_found.clear();
    m_timer.start();
}

void sliced_search::search_part()
{
    if (!list_reading::search_part(m_position, m_text, part_searched_titles, m_found)) {
        // Searched whole instead, as a small catalogue is.
        m_timer.stop();
        m_database->run_query(request::select_found_order, m_text);
        // The whole search lists every match again, so finds of earlier parts would appear twice.
        m_found.clear();
        QSqlQuery &query = m_database->get_query_result()->query;
        while (query.next())
            m_found.push_back(query.value(0).toLongLong());
        // A read cut short counts as no finds, never as a partial list.
        if (!m_database->rows_read_whole())
            m_found.clear();
        m_position.ended = true;
    }
    if (!m_position.ended)
        return;
    m_timer.stop();
    // The finds are moved out and the timer stopped before the call, so the handler may call
    // start() without its new search being disturbed.
    std::vector<qlonglong> found = std::move(m_found);
    m_found = {};
    m_on_found(std::move(found));
}
