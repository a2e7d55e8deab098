#include "display_menu.h"

#include "app/constants.h"
#include "store/sql_functions.h"
#include "ui/main_window.h"
#include "ui/title_model.h"

namespace {

int as_number(const QString &text)
{
    return text.toInt(); // a text that is not a number counts as 0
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
    {
        list_update update(m_main_window->list_model());
        clear_list();

        static constexpr request mode_requests[]
            = {request::select_all_titles, request::select_dvd_titles, request::select_bluray_titles,
               request::select_combo_titles, request::select_lent_titles};
        if (mode != search_result_mode) {
            if (mode >= 0 && mode < search_result_mode)
                m_database->run_query(mode_requests[mode]);
            m_main_window->set_filter_text(QString());
        }

        if (mode != 0) {
            const int visible = visible_rows(mode);
            for (int r = as_number(m_statistics->total); r >= visible; --r)
                m_main_window->set_row_hidden(r, true);
        }
        // The list keeps the rows of titles deleted since it was built, and
        // the counts above are those of the previous refresh: exactly the
        // rows just filled show, so no blank row is left after a deletion
        // and no filled row stays hidden after an addition.
        show_only_rows(fill_rows());
    }
    if (with_statistics)
        show_statistics();
    m_main_window->select_row(row);
    m_main_window->highlight_mode(mode);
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
    m_database->run_query(request::count_all_titles);
    m_database->run_query(request::count_by_category);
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
