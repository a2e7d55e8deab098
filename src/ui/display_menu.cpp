#include "display_menu.h"

#include "app/constants.h"
#include "store/sql_functions.h"
#include "ui/main_window.h"
#include "ui/title_model.h"

#include <QItemSelectionModel>
#include <QTableView>

#include <algorithm>
#include <map>

namespace {

int as_number(const QString &text)
{
    return text.toInt(); // a text that is not a number counts as 0
}

// A lent flag as the counting request reads it: `dvd_lent=1` holds for the
// numbers 1 and 1.0 only, not for a text or NULL.
bool is_one(const QVariant &value)
{
    if (value.isNull())
        return false;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        return value.toLongLong() == 1;
    case QMetaType::Double:
        return value.toDouble() == 1.0;
    default:
        return false;
    }
}

// The groups each display mode shows, 0 to 4; 0 for every title.
unsigned char mode_groups(int mode)
{
    switch (mode) {
    case 1:
        return list_row::dvd;
    case 2:
        return list_row::bluray;
    case 3:
        return list_row::combo;
    case 4:
        return list_row::lent;
    default:
        return 0; // every title, of any type
    }
}

// Beyond this many changed titles a batch is read again whole: moving the
// rows of a large list one by one would take longer.
int most_patched_titles(int rows)
{
    return std::min(2000, 50 + rows / 50);
}

// Batches the changes of one refresh into a single reset of the view.
class list_update
{
public:
    explicit list_update(title_model *model)
        : m_model(model)
    {
        m_model->begin_update();
    }
    ~list_update() { m_model->end_update(); }
    list_update(const list_update &) = delete;
    list_update &operator=(const list_update &) = delete;

private:
    title_model *m_model;
};

} // namespace

display_menu::display_menu(sql_functions *database, MainWindow *main_window)
    : m_query_result(database->get_query_result())
    , m_statistics(database->get_statistics())
    , m_database(database)
    , m_main_window(main_window)
{ }

void display_menu::refresh_list(int mode, bool with_statistics, int row)
{
    forget_if_changed();
    title_model *model = m_main_window->list_model();
    if (mode == search_result_mode) {
        // The search left its rows, ordered by title, in the shared query.
        list_update update(model);
        // The list of every title waits aside for the list to come back.
        if (m_all_titles)
            model->keep_aside();
        clear_list();
        const int visible = visible_rows(mode);
        for (int r = as_number(m_statistics->total); r >= visible; --r)
            m_main_window->set_row_hidden(r, true);
        show_only_rows(fill_rows());
    } else {
        // Every mode shows the titles of its groups in key order: the list of
        // every title, with the others hidden. It is read only when it is
        // not held already.
        if (m_all_titles)
            model->bring_back();
        else
            load_all_titles();
        model->show_groups(mode_groups(mode));
        m_main_window->set_filter_text(QString());
    }
    if (with_statistics)
        show_statistics();
    m_main_window->select_row(row);
    m_main_window->highlight_mode(mode);
}

void display_menu::show_changes()
{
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
        if (!patch_titles(changes))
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
    m_all_titles = false;
    m_counts_known = false;
}

void display_menu::load_all_titles()
{
    title_model *model = m_main_window->list_model();
    m_database->run_query(request::select_all_titles);
    std::vector<std::unique_ptr<list_row>> rows;
    rows.reserve(static_cast<size_t>(qMax(0, as_number(m_statistics->total))));
    counts read;
    QSqlQuery &query = m_query_result->query;
    while (query.next()) {
        rows.push_back(std::make_unique<list_row>(keyed_row(query)));
        read.add(*rows.back(), 1);
    }
    // A list that could not be read is empty, and its counts are asked for
    // again, as the statistics line always did.
    m_all_titles = m_query_result->succeeded && !query.lastError().isValid();
    m_counts_known = m_all_titles;
    if (m_all_titles)
        m_counts = read;
    model->set_all_rows(std::move(rows));
}

bool display_menu::patch_titles(const changed_titles &changes)
{
    // The changed rows as they are now, by Id.
    std::map<qlonglong, list_row> fresh;
    const auto read_rows = [&](request code, const QString &title, const QString &id) {
        m_database->run_query(code, title, QString(), QString(), id);
        QSqlQuery &query = m_query_result->query;
        while (query.next()) {
            list_row row = keyed_row(query);
            const qlonglong row_id = row.id;
            fresh[row_id] = std::move(row);
        }
        return m_query_result->succeeded && !query.lastError().isValid();
    };
    for (const QString &title : changes.titles) {
        if (!read_rows(request::select_list_rows_of_title, title, QString()))
            return false;
    }
    for (const qlonglong id : changes.ids) {
        if (!read_rows(request::select_list_row_with_id, QString(), QString::number(id)))
            return false;
    }

    // Every row that may have changed: the noted ones, gone or not, and the
    // rows of the noted titles.
    std::vector<qlonglong> ids(changes.ids.begin(), changes.ids.end());
    for (const auto &[id, row] : fresh) {
        if (std::find(ids.begin(), ids.end(), id) == ids.end())
            ids.push_back(id);
    }
    title_model *model = m_main_window->list_model();
    const std::vector<int> stored = model->rows_with_ids(ids);

    std::vector<int> removed;
    std::vector<list_row> inserted;
    for (size_t i = 0; i < ids.size(); ++i) {
        const auto now = fresh.find(ids[i]);
        const int old_row = stored[i];
        if (old_row >= 0) {
            const list_row &old = model->stored_row(old_row);
            m_counts.add(old, -1);
            if (now != fresh.end()) {
                m_counts.add(now->second, 1);
                if (same_key(old, now->second)) {
                    model->replace_row(old_row, std::move(now->second));
                    continue;
                }
                inserted.push_back(std::move(now->second));
            }
            removed.push_back(old_row);
        } else if (now != fresh.end()) {
            m_counts.add(now->second, 1);
            inserted.push_back(std::move(now->second));
        }
    }
    std::sort(removed.begin(), removed.end(), std::greater<int>());
    for (const int row : removed)
        model->remove_row(row);
    for (list_row &row : inserted) {
        const int position = model->insert_position(row);
        model->insert_row(position, std::move(row));
    }
    return true;
}

list_row display_menu::keyed_row(const QSqlQuery &query)
{
    list_row row;
    const QString type = query.value(0).toString();
    row.cells[title_model::type_column] = type;
    row.cells[title_model::title_column] = query.value(1).toString();
    const QVariant dvd_lent = query.value(2);
    const QVariant bluray_lent = query.value(3);
    const lending_cells cells = lending_text(dvd_lent.toInt(), bluray_lent.toInt(), query.value(6).toInt(),
                                             query.value(4).toString(), query.value(5).toString());
    row.cells[title_model::lent_column] = cells.lent;
    row.cells[title_model::borrower_column] = cells.borrower;
    row.id = query.value(list_column::id).toLongLong();
    row.set_key(query.value(list_column::sort_title));
    if (type == kino::type_dvd)
        row.groups |= list_row::dvd;
    else if (type == kino::type_bluray)
        row.groups |= list_row::bluray;
    else if (kino::is_combo_type(type))
        row.groups |= list_row::combo;
    if (is_one(dvd_lent) || is_one(bluray_lent))
        row.groups |= list_row::lent;
    return row;
}

void display_menu::counts::add(const list_row &row, int sign)
{
    total += sign;
    dvd += row.in(list_row::dvd) ? sign : 0;
    bluray += row.in(list_row::bluray) ? sign : 0;
    combo += row.in(list_row::combo) ? sign : 0;
    lent += row.in(list_row::lent) ? sign : 0;
}

int display_menu::visible_rows(int mode) const
{
    switch (mode) {
    case 1:
        return as_number(m_statistics->dvd);
    case 2:
        return as_number(m_statistics->bluray);
    case 3:
        return as_number(m_statistics->combo);
    case 4:
        return as_number(m_statistics->lent);
    case search_result_mode:
        return m_query_result->count;
    default:
        return 0;
    }
}

int display_menu::fill_rows()
{
    QSqlQuery &query = m_query_result->query;
    int r = 0;
    for (; query.next(); ++r) {
        m_main_window->set_cell(r, title_model::type_column, query.value(0).toString());
        m_main_window->set_cell(r, title_model::title_column, query.value(1).toString());
        const lending_cells cells = lending_text(query.value(2).toInt(), query.value(3).toInt(), query.value(6).toInt(),
                                                 query.value(4).toString(), query.value(5).toString());
        if (!cells.lent.isEmpty()) {
            m_main_window->set_cell(r, title_model::lent_column, cells.lent);
            m_main_window->set_cell(r, title_model::borrower_column, cells.borrower);
        }
    }
    return r;
}

void display_menu::show_only_rows(int count)
{
    const int stored = m_main_window->list_model()->stored_rows();
    for (int r = 0; r < stored; ++r)
        m_main_window->set_row_hidden(r, r >= count);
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

void display_menu::clear_list()
{
    m_main_window->list_model()->clear_rows(as_number(m_statistics->total));
}

void display_menu::show_statistics()
{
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
    m_database->run_query(request::search_titles, filter_text);
    refresh_list(search_result_mode, false, 0);
}

void display_menu::slot_reset_filter()
{
    m_main_window->set_filter_text(QString());
    refresh_list(0, true, 0);
}
