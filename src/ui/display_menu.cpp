#include "display_menu.h"

#include "common/constants.h"
#include "store/list_reading.h"
#include "store/sql_functions.h"
#include "ui/list_patching.h"
#include "titles/core/title_model.h"
#include "ui/catalogue_window.h"

#include <QItemSelectionModel>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>

namespace {

int as_number(const QString &text)
{
    return text.toInt(); // a text that is not a number counts as 0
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

} // namespace

display_menu::display_menu(sql_functions *database, catalogue_window *main_window)
    : m_query_result(database->get_query_result())
    , m_statistics(database->get_statistics())
    , m_database(database)
    , m_main_window(main_window)
    , m_order(
          database, main_window->list_model(), [main_window] { return main_window->geometry(); },
          [this](bool complete, const title_counts &read) { order_read_ended(complete, read); })
    , m_search(database, [this](std::vector<qlonglong> ids) { show_search(std::move(ids)); })
{ }

void display_menu::set_search_parts(int above_titles, int titles_per_part)
{
    sliced_search::set_parts(above_titles, titles_per_part);
}

void display_menu::set_order_parts(int first_titles, int titles_per_part)
{
    list_order_reading::set_parts(first_titles, titles_per_part);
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
    m_search.stop();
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
    m_search.stop();
    // Titles read while the list was still being read may have been read
    // before the change or after it: a changed title may be there twice.
    const bool read_across = m_main_window->list_model()->reading();
    finish_reading_order();
    const changed_titles changes = m_database->take_changed_titles();
    title_model *model = m_main_window->list_model();
    const int changed = static_cast<int>(changes.titles.size() + changes.ids.size());
    const bool patched = m_all_titles && m_counts_known && !changes.everything
        && changed <= list_patching::most_patched_titles(model->stored_rows());
    if (!patched)
        m_all_titles = false;
    if (changes.everything)
        m_counts_known = false;
    m_main_window->highlight_mode(0);
    if (patched) {
        model->bring_back();
        model->show_groups(mode_groups(0));
        if (!list_patching(m_database, model).patch_titles(changes, read_across, m_counts))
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
    m_order.drop();
    m_all_titles = false;
    m_counts_known = false;
    m_main_window->list_model()->forget_cells();
}

void display_menu::load_all_titles(bool at_once)
{
    m_order.drop();
    title_model *model = m_main_window->list_model();
    // The parts of the order are read on the store's connection directly,
    // not through requests: the file under it is made sure of first.
    if (m_database->ensure_open()) {
        title_counts read;
        switch (m_order.begin(read)) {
        case list_order_reading::begun::whole:
            m_all_titles = true;
            m_counts_known = true;
            m_counts = read;
            return;
        case list_order_reading::begun::reading:
            m_all_titles = true;
            m_counts_known = false;
            // Read whole now, with a progress window if that takes long.
            if (at_once)
                finish_reading_order();
            return;
        case list_order_reading::begun::not_read:
            break;
        }
    }
    m_database->run_query(request::select_list_order);
    std::vector<qlonglong> ids;
    std::vector<unsigned char> groups;
    if (m_counts_known) {
        ids.reserve(static_cast<size_t>(m_counts.total));
        groups.reserve(static_cast<size_t>(m_counts.total));
    }
    title_counts read;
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

void display_menu::finish_reading_order()
{
    m_order.finish();
}

void display_menu::order_read_ended(bool complete, const title_counts &read)
{
    // A list that could not be read whole is read again when next shown,
    // and its counts are asked for, as the statistics line always did.
    m_all_titles = complete;
    m_counts_known = complete;
    if (complete)
        m_counts = read;
    if (m_statistics_waiting) {
        m_statistics_waiting = false;
        show_statistics();
    }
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
    m_search.stop();
    if (m_counts_known && m_counts.total > sliced_search::above_titles()
        && !list_reading::search_index_serves(filter_text)) {
        m_search.start(filter_text);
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
