#include "display_menu.h"

#include "common/constants.h"
#include "store/list_reading.h"
#include "store/sql_functions.h"
#include "titles/core/title_model.h"
#include "ui/catalogue_window.h"

#include <QItemSelectionModel>
#include <QPointer>
#include <QSqlError>
#include <QTableView>

#include <algorithm>
#include <climits>
#include <map>

namespace {

int as_number(const QString &text)
{
    return text.toInt(); // a text that is not a number counts as 0
}

// Orders titles as the list does: by sort key, NULL first, then by Id.
bool sorts_before(qlonglong a_id, const QVariant &a_key, qlonglong b_id, const QVariant &b_key)
{
    if (a_key.isNull() != b_key.isNull())
        return a_key.isNull();
    if (!a_key.isNull()) {
        const int order = compare_sort_keys(a_key.toString(), b_key.toString());
        if (order != 0)
            return order < 0;
    }
    return a_id < b_id;
}

// The groups each display mode shows, 0 to 4; 0 for every title.
unsigned char mode_groups(int mode)
{
    switch (mode) {
    case 1:
        return title_group::dvd;
    case 2:
        return title_group::bluray;
    case 3:
        return title_group::combo;
    case 4:
        return title_group::lent;
    default:
        return 0; // every title, of any type
    }
}

// Beyond this many changed titles a batch is read again whole: each patched
// title costs a few reads of the file (about a millisecond), reading the
// whole order about a microsecond a title.
int most_patched_titles(int rows)
{
    return std::min(2000, 20 + rows / 1000);
}

// The first titles of the list, read before it is shown: more than a
// window shows, in well under a millisecond. The rest of the order follows
// in parts of a few milliseconds each, between the window's events.
int first_read_titles = display_menu::first_order_titles;
int part_read_titles = display_menu::order_part_titles;
int search_above_titles = display_menu::search_in_parts_above;
int part_searched_titles = display_menu::search_part_titles;

} // namespace

display_menu::display_menu(sql_functions *database, catalogue_window *main_window)
    : m_query_result(database->get_query_result())
    , m_statistics(database->get_statistics())
    , m_database(database)
    , m_main_window(main_window)
{
    m_order_timer.setInterval(0);
    connect(&m_order_timer, &QTimer::timeout, this, &display_menu::read_order_part);
    m_search_timer.setInterval(0);
    connect(&m_search_timer, &QTimer::timeout, this, &display_menu::search_part);
}

void display_menu::set_search_parts(int above_titles, int titles_per_part)
{
    search_above_titles = std::max(0, above_titles);
    part_searched_titles = std::max(1, titles_per_part);
}

void display_menu::set_order_parts(int first_titles, int titles_per_part)
{
    first_read_titles = std::max(1, first_titles);
    part_read_titles = std::max(1, titles_per_part);
}

title_model::cell_reader display_menu::cell_reader()
{
    return [](const std::vector<qlonglong> &ids, const std::function<void(qlonglong, title_cells)> &found) {
        return list_reading::read_rows(ids, [&found](const QSqlQuery &row) {
            const lending_cells lending = lending_text(row.value(2).toInt(), row.value(3).toInt(), row.value(6).toInt(),
                                                       row.value(4).toString(), row.value(5).toString());
            found(row.value(list_column::id).toLongLong(),
                  {row.value(0).toString(), row.value(1).toString(), lending.lent, lending.borrower});
        });
    };
}

void display_menu::refresh_list(int mode, bool with_statistics, int row)
{
    m_search_timer.stop();
    forget_if_changed();
    title_model *model = m_main_window->list_model();
    if (mode == search_result_mode) {
        // The search left its rows, ordered by title, in the shared query.
        finish_reading_order();
        show_found(list_column::id);
    } else {
        // Every mode shows the titles of its groups in key order: the list of
        // every title, with the others hidden. It is read only when it is
        // not held already; a mode other than all needs it whole.
        if (m_all_titles && mode != 0)
            finish_reading_order();
        if (m_all_titles)
            model->bring_back();
        else
            load_all_titles(mode != 0);
        model->show_groups(mode_groups(mode));
        m_main_window->set_filter_text(QString());
    }
    if (with_statistics)
        show_statistics();
    m_main_window->select_row(row);
    m_main_window->highlight_mode(mode);
}

void display_menu::show_found(int id_column)
{
    std::vector<qlonglong> ids;
    QSqlQuery &query = m_query_result->query;
    while (query.next())
        ids.push_back(query.value(id_column).toLongLong());
    if (!m_database->rows_read_whole())
        ids.clear();
    // The list of every title, if held, waits aside for the list to come back.
    m_main_window->list_model()->show_search_result(std::move(ids));
}

void display_menu::show_changes()
{
    m_search_timer.stop();
    // Titles read while the list was still being read may have been read
    // before the change or after it: a changed title may be there twice.
    const bool read_across = m_main_window->list_model()->reading();
    finish_reading_order();
    const changed_titles changes = m_database->take_changed_titles();
    title_model *model = m_main_window->list_model();
    const int changed = static_cast<int>(changes.titles.size() + changes.ids.size());
    const bool patched
        = m_all_titles && m_counts_known && !changes.everything && changed <= most_patched_titles(model->stored_rows());
    if (!patched)
        m_all_titles = false;
    if (changes.everything)
        m_counts_known = false;
    m_main_window->highlight_mode(0);
    if (patched) {
        model->bring_back();
        model->show_groups(mode_groups(0));
        if (!patch_titles(changes, read_across))
            m_all_titles = false;
    }
    if (!m_all_titles) {
        refresh_list(0, true, 0);
        return;
    }
    m_main_window->set_filter_text(QString());
    show_statistics();
    // As after the list is filled again: nothing selected, no current cell.
    m_main_window->title_table()->selectionModel()->clear();
    m_main_window->select_row(0);
    m_main_window->highlight_mode(0);
}

void display_menu::forget_if_changed()
{
    // Titles changed and the list was not told: what it holds is old.
    const changed_titles changes = m_database->take_changed_titles();
    if (changes.none())
        return;
    drop_reading_order();
    m_all_titles = false;
    m_counts_known = false;
    m_main_window->list_model()->forget_cells();
}

void display_menu::load_all_titles(bool at_once)
{
    drop_reading_order();
    title_model *model = m_main_window->list_model();
    // The parts of the order are read on the store's connection directly,
    // not through requests: the file under it is made sure of first.
    if (!at_once && m_database->ensure_open()) {
        m_order_position = {};
        m_order_counts = {};
        std::vector<qlonglong> ids;
        std::vector<unsigned char> groups;
        int read = 0;
        if (read_order_into(first_read_titles, ids, groups, read)) {
            m_all_titles = true;
            if (read < first_read_titles) {
                // The whole list: its counts are those of the statistics line.
                m_counts_known = true;
                m_counts = m_order_counts;
                model->set_all_titles(std::move(ids), std::move(groups));
                return;
            }
            m_counts_known = false;
            m_order_complete = false;
            const QPointer<display_menu> menu(this);
            model->start_all_titles(std::move(ids), std::move(groups), [menu] {
                if (menu)
                    menu->finish_reading_order();
            });
            m_order_timer.start();
            return;
        }
    }
    m_database->run_query(request::select_list_order);
    std::vector<qlonglong> ids;
    std::vector<unsigned char> groups;
    if (m_counts_known) {
        ids.reserve(static_cast<size_t>(m_counts.total));
        groups.reserve(static_cast<size_t>(m_counts.total));
    }
    counts read;
    QSqlQuery &query = m_query_result->query;
    while (query.next()) {
        ids.push_back(query.value(0).toLongLong());
        groups.push_back(static_cast<unsigned char>(query.value(1).toInt()));
        read.add(groups.back(), 1);
    }
    // A list that could not be read is empty, and its counts are asked for
    // again, as the statistics line always did. Titles read before broken
    // pages are not the list: none are shown.
    if (m_database->report_if_damaged(query.lastError())) {
        ids.clear();
        groups.clear();
    }
    m_all_titles = m_query_result->succeeded && !query.lastError().isValid();
    m_counts_known = m_all_titles;
    if (m_all_titles)
        m_counts = read;
    model->set_all_titles(std::move(ids), std::move(groups));
}

bool display_menu::read_order_into(int rows, std::vector<qlonglong> &ids, std::vector<unsigned char> &groups, int &read)
{
    return list_reading::read_order_part(
        m_order_position, rows,
        [&](qlonglong id, unsigned char title_groups) {
            ids.push_back(id);
            groups.push_back(title_groups);
            m_order_counts.add(title_groups, 1);
        },
        read);
}

bool display_menu::read_more_order(int rows)
{
    std::vector<qlonglong> ids;
    std::vector<unsigned char> groups;
    int read = 0;
    if (!read_order_into(rows, ids, groups, read))
        return false;
    m_main_window->list_model()->add_read_titles(ids, groups);
    m_order_complete = read < rows;
    return true;
}

void display_menu::read_order_part()
{
    title_model *model = m_main_window->list_model();
    if (!model->reading()) {
        m_order_timer.stop();
        return;
    }
    bool damaged = false;
    if (!m_order_failed && !m_order_complete && !read_more_order(part_read_titles)) {
        m_order_failed = true;
        damaged = m_database->report_if_damaged(list_reading::last_error());
    }
    if (m_order_failed || m_order_complete)
        end_reading_order(!m_order_failed);
    if (damaged)
        show_no_titles();
}

void display_menu::finish_reading_order()
{
    if (!m_main_window->list_model()->reading())
        return;
    bool damaged = false;
    if (!m_order_failed && !m_order_complete && !read_more_order(INT_MAX)) {
        m_order_failed = true;
        damaged = m_database->report_if_damaged(list_reading::last_error());
    }
    end_reading_order(!m_order_failed && m_order_complete);
    if (damaged)
        show_no_titles();
}

void display_menu::show_no_titles()
{
    m_main_window->list_model()->set_all_titles({}, {});
}

void display_menu::end_reading_order(bool complete)
{
    m_order_timer.stop();
    m_main_window->list_model()->end_reading();
    m_order_complete = false;
    m_order_failed = false;
    // A list that could not be read whole is read again when next shown,
    // and its counts are asked for, as the statistics line always did.
    m_all_titles = complete;
    m_counts_known = complete;
    if (complete)
        m_counts = m_order_counts;
    if (m_statistics_waiting) {
        m_statistics_waiting = false;
        show_statistics();
    }
}

void display_menu::drop_reading_order()
{
    if (!m_main_window->list_model()->reading())
        return;
    m_order_failed = true;
    end_reading_order(false);
}

bool display_menu::read_fresh(request code, const QString &title, const QString &id,
                              std::map<qlonglong, fresh_title> &fresh)
{
    m_database->run_query(code, title, QString(), QString(), id);
    QSqlQuery &query = m_query_result->query;
    while (query.next()) {
        fresh_title row;
        row.groups = title_group::of(query.value(0).toString(), query.value(2), query.value(3));
        row.key = query.value(list_column::sort_title);
        fresh[query.value(list_column::id).toLongLong()] = row;
    }
    return m_query_result->succeeded && !query.lastError().isValid();
}

bool display_menu::patch_titles(const changed_titles &changes, bool read_across)
{
    // The changed titles as they are now, by Id.
    std::map<qlonglong, fresh_title> fresh;
    for (const QString &title : changes.titles) {
        if (!read_fresh(request::select_list_rows_of_title, title, QString(), fresh))
            return false;
    }
    for (const qlonglong id : changes.ids) {
        if (!read_fresh(request::select_list_row_with_id, QString(), QString::number(id), fresh))
            return false;
    }

    // Every title that may have changed: the noted ones, gone or not, and
    // the titles of the noted names.
    std::set<qlonglong> changed(changes.ids.begin(), changes.ids.end());
    for (const auto &entry : fresh)
        changed.insert(entry.first);
    title_model *model = m_main_window->list_model();
    // Every row of each of them: a title read twice across a change holds two.
    std::map<qlonglong, std::vector<int>> old_rows;
    if (changed.size() <= 4 && !read_across) {
        for (const qlonglong id : changed) {
            const int row = model->row_with_id(id);
            old_rows[id] = row >= 0 ? std::vector<int> {row} : std::vector<int> {};
        }
    } else {
        for (const qlonglong id : changed)
            old_rows[id] = {};
        for (int r = 0; r < model->titles(); ++r) {
            const auto found = old_rows.find(model->id_at(r));
            if (found != old_rows.end())
                found->second.push_back(r);
        }
    }

    std::vector<int> removed;
    std::vector<qlonglong> inserted;
    for (const auto &[id, rows] : old_rows) {
        const auto now = fresh.find(id);
        for (const int row : rows)
            m_counts.add(model->groups_at(row), -1);
        if (now != fresh.end())
            m_counts.add(now->second.groups, 1);
        if (rows.size() == 1 && now != fresh.end() && stays_in_place(rows.front(), id, now->second.key, changed)) {
            model->refresh_row(rows.front(), now->second.groups);
            continue;
        }
        removed.insert(removed.end(), rows.begin(), rows.end());
        if (now != fresh.end())
            inserted.push_back(id);
    }
    std::sort(removed.begin(), removed.end(), std::greater<int>());
    for (const int row : removed)
        model->remove_row(row);
    for (const qlonglong id : inserted) {
        const fresh_title &title = fresh[id];
        const int position = insert_position(id, title.key);
        if (position < 0)
            return false;
        model->insert_row(position, id, title.groups);
    }
    return true;
}

bool display_menu::stays_in_place(int row, qlonglong id, const QVariant &key, const std::set<qlonglong> &changed) const
{
    const title_model *model = m_main_window->list_model();
    std::vector<qlonglong> neighbours;
    if (row > 0)
        neighbours.push_back(model->id_at(row - 1));
    if (row + 1 < model->titles())
        neighbours.push_back(model->id_at(row + 1));
    for (const qlonglong neighbour : neighbours) {
        if (changed.count(neighbour) != 0)
            return false;
    }
    std::map<qlonglong, QVariant> keys;
    if (!list_reading::read_sort_keys(neighbours, [&keys](qlonglong found, const QVariant &k) { keys[found] = k; })
        || keys.size() != neighbours.size())
        return false;
    if (row > 0 && !sorts_before(model->id_at(row - 1), keys[model->id_at(row - 1)], id, key))
        return false;
    if (row + 1 < model->titles() && !sorts_before(id, key, model->id_at(row + 1), keys[model->id_at(row + 1)]))
        return false;
    return true;
}

int display_menu::insert_position(qlonglong id, const QVariant &key) const
{
    // A search with a few probes per read of the catalogue: each read
    // narrows the range to one of its gaps.
    constexpr int probes = 32;
    const title_model *model = m_main_window->list_model();
    int low = 0;
    int high = model->titles();
    while (low < high) {
        const int span = high - low;
        const int count = std::min(span, probes);
        std::vector<int> rows;
        std::vector<qlonglong> ids;
        for (int j = 0; j < count; ++j) {
            rows.push_back(low + static_cast<int>(static_cast<qint64>(span) * j / count));
            ids.push_back(model->id_at(rows.back()));
        }
        std::map<qlonglong, QVariant> keys;
        if (!list_reading::read_sort_keys(ids, [&keys](qlonglong found, const QVariant &k) { keys[found] = k; })
            || keys.size() != ids.size())
            return -1; // a title of the list is gone: the list is read again
        int next_low = low;
        int next_high = high;
        for (int j = 0; j < count; ++j) {
            if (!sorts_before(ids[static_cast<size_t>(j)], keys[ids[static_cast<size_t>(j)]], id, key)) {
                next_high = rows[static_cast<size_t>(j)];
                break;
            }
            next_low = rows[static_cast<size_t>(j)] + 1;
        }
        low = next_low;
        high = next_high;
    }
    return low;
}

void display_menu::counts::add(unsigned char groups, int sign)
{
    total += sign;
    dvd += (groups & title_group::dvd) != 0 ? sign : 0;
    bluray += (groups & title_group::bluray) != 0 ? sign : 0;
    combo += (groups & title_group::combo) != 0 ? sign : 0;
    lent += (groups & title_group::lent) != 0 ? sign : 0;
}

display_menu::lending_cells display_menu::lending_text(int dvd_lent, int bluray_lent, int is_combo,
                                                       const QString &dvd_borrower, const QString &bluray_borrower)
{
    const bool combo = is_combo == 1;
    if (dvd_lent == 1 && bluray_lent == 0)
        return {tr("YES"), combo ? dvd_borrower + QStringLiteral(" (DVD) ") : dvd_borrower};
    if (dvd_lent == 0 && bluray_lent == 1)
        return {tr("YES"), combo ? bluray_borrower + QStringLiteral(" (BLURAY) ") : bluray_borrower};
    if (dvd_lent == 1 && bluray_lent == 1) {
        if (dvd_borrower.compare(bluray_borrower, Qt::CaseInsensitive) == 0)
            return {tr("YES"), dvd_borrower + QStringLiteral(" (COMBO)")};
        return {tr("YES"), dvd_borrower + QStringLiteral(" (DVD) ") + bluray_borrower + QStringLiteral(" (BLURAY)")};
    }
    return {};
}

void display_menu::show_statistics()
{
    if (m_main_window->list_model()->reading()) {
        // Counted from the same read, when it ends.
        m_statistics_waiting = true;
        return;
    }
    if (m_counts_known) {
        m_statistics->total = QString::number(m_counts.total);
        m_statistics->dvd = QString::number(m_counts.dvd);
        m_statistics->bluray = QString::number(m_counts.bluray);
        m_statistics->combo = QString::number(m_counts.combo);
        m_statistics->lent = QString::number(m_counts.lent);
    } else {
        m_database->run_query(request::count_all_titles);
        const bool total_read = m_query_result->succeeded;
        m_database->run_query(request::count_by_category);
        m_counts_known = total_read && m_query_result->succeeded;
        m_counts = {as_number(m_statistics->total), as_number(m_statistics->dvd), as_number(m_statistics->bluray),
                    as_number(m_statistics->combo), as_number(m_statistics->lent)};
    }
    const QString separator = QStringLiteral("\t\t");
    const QString colon = QStringLiteral(" : ");
    m_main_window->set_status_text(tr("Total") + colon + m_statistics->total + separator + kino::type_dvd + colon
                                   + m_statistics->dvd + separator + kino::type_bluray + colon + m_statistics->bluray
                                   + separator + kino::type_combo + colon + m_statistics->combo + separator + tr("Lent")
                                   + colon + m_statistics->lent);
}

void display_menu::slot_display_search(const QString &filter_text)
{
    forget_if_changed();
    finish_reading_order();
    m_search_timer.stop();
    if (m_counts_known && m_counts.total > search_above_titles) {
        m_search_text = filter_text;
        m_search_position = {};
        m_search_found.clear();
        m_search_timer.start();
        return;
    }
    // The search of the search form, reading only the Ids of what it finds.
    m_database->run_query(request::select_found_order, filter_text);
    std::vector<qlonglong> ids;
    QSqlQuery &query = m_query_result->query;
    while (query.next())
        ids.push_back(query.value(0).toLongLong());
    if (!m_database->rows_read_whole())
        ids.clear(); // never a part of what was found as the whole
    show_search(std::move(ids));
}

void display_menu::search_part()
{
    if (!list_reading::search_part(m_search_position, m_search_text, part_searched_titles, m_search_found)) {
        // Searched whole instead, as a small catalogue is.
        m_search_timer.stop();
        m_database->run_query(request::select_found_order, m_search_text);
        m_search_found.clear();
        QSqlQuery &query = m_query_result->query;
        while (query.next())
            m_search_found.push_back(query.value(0).toLongLong());
        if (!m_database->rows_read_whole())
            m_search_found.clear();
        m_search_position.ended = true;
    }
    if (!m_search_position.ended)
        return;
    m_search_timer.stop();
    show_search(std::move(m_search_found));
    m_search_found = {};
}

void display_menu::show_search(std::vector<qlonglong> ids)
{
    m_main_window->list_model()->show_search_result(std::move(ids));
    m_main_window->select_row(0);
    m_main_window->highlight_mode(search_result_mode);
}

void display_menu::slot_reset_filter()
{
    m_main_window->set_filter_text(QString());
    refresh_list(0, true, 0);
}
