#include "lent_menu.h"

#include "common/constants.h"
#include "lending/lend_progress.h"
#include "lending/lending_questions.h"
#include "lending/loans_window.h"
#include "store/borrower_functions.h"
#include "store/change_batch.h"
#include "store/sql_functions.h"
#include "titles/core/title_model.h"
#include "ui/catalogue_window.h"
#include "ui/dialog_helpers.h"
#include "ui/entry_form.h"

#include <QHash>
#include <QIcon>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QTableView>

#include <algorithm>
#include <utility>

namespace {

const QString entry_separator = QStringLiteral(" -> ");

// From six titles on, lending the gathered list shows its progress.
constexpr int titles_without_progress = 5;

// Titles lent by one statement: the bar moves between two.
constexpr size_t titles_per_statement = 250;

// Notes the discs that lending `disc` puts out.
void mark_lent(disc_loans &loans, const QString &disc)
{
    const bool both = kino::is_combo_type(disc);
    if (both || disc == kino::type_dvd)
        loans.dvd_lent = 1;
    if (both || disc == kino::type_bluray)
        loans.bluray_lent = 1;
}

} // namespace

lent_menu::lent_menu(catalogue_window *main_window, sql_functions *database, std::shared_ptr<loan_terms> terms)
    : m_main_window(main_window)
    , m_database(database)
    , m_query_result(database->get_query_result())
    , m_search(database, {tr("OK"), tr("Cancel"), tr("Movie title : ")})
    , m_statistics(database->get_statistics())
    , m_borrowers(std::make_unique<borrower_functions>(database))
    , m_questions(std::make_unique<lending_questions>(main_window, database, m_borrowers.get()))
    , m_terms(std::move(terms))
{ }

lent_menu::~lent_menu()
{
    // The window goes with the program's window, whose database it reads.
    delete m_loans_window.data();
}

QString lent_menu::lent_entry(const QString &title, int dvd_lent, int bluray_lent, const QString &dvd_borrower,
                              const QString &bluray_borrower)
{
    const QString head = title + entry_separator + tr("lent to : ");
    if (dvd_lent == 1 && bluray_lent == 1)
        return head + dvd_borrower + QStringLiteral(", ") + bluray_borrower;
    if (dvd_lent == 1)
        return head + dvd_borrower;
    if (bluray_lent == 1)
        return head + bluray_borrower;
    return QString();
}

QStringList lent_menu::chosen_titles(bool from_result_list, bool or_highlighted) const
{
    return from_result_list ? m_search.chosen_titles(or_highlighted) : m_main_window->selected_titles();
}

int lent_menu::last_selected_row() const
{
    const QModelIndexList cells = m_main_window->selected_indexes();
    return cells.isEmpty() ? 0 : cells.last().row();
}

void lent_menu::slot_lent_search()
{
    m_search.open_search_form(m_main_window->geometry(), tr("Kinoshelf - Lent title"), this,
                              &lent_menu::slot_lent_displaytitles);
}

void lent_menu::slot_lent_displaytitles()
{
    const QString fragment = m_search.searched_text();
    if (fragment.isEmpty()) {
        show_warning_on_carrier(m_main_window->geometry(), tr("Kinoshelf - Warning"),
                                tr("Search pattern is not valid (empty)"));
        return;
    }
    QStringList titles;
    if (!m_search.find_titles(fragment, titles)) {
        show_warning_on_carrier(m_main_window->geometry(), tr("Kinoshelf - Warning"),
                                tr("There is no title matching your request"));
        return;
    }
    m_search.open_result_form(m_main_window->geometry(), tr("Kinoshelf - Lent title"), titles, titles,
                              tr("Matching titles"), 2, this, &lent_menu::slot_lent_sql);
}

bool lent_menu::lend_titles(const QStringList &titles, lend_progress &progress, bool remember_name)
{
    // Every question first, with no transaction open: another window of
    // Kinoshelf can write while a box waits for its answer.
    std::vector<planned_change> plan;
    QStringList vanished;
    // A title met again in the same action counts as lent already, as if
    // its first loan were written.
    QHash<QString, disc_loans> planned;
    bool read = false;
    QHash<QString, stored_title> stored_titles = m_questions->read_titles(titles, read);
    for (int i = 0; i < titles.size(); ++i) {
        progress.set_value(i);
        m_current_title = titles.at(i);
        const int asked_before = m_questions->questions_asked();
        const stored_title stored = stored_titles.value(m_current_title);
        if (stored.rows.isEmpty()) {
            // A read that failed is no news of the title; a title the
            // table still holds was missed through damage, which is said.
            if (read && m_database->title_absence(m_current_title) == sql_functions::absence::gone)
                vanished.append(m_current_title);
            continue;
        }
        if (m_questions->choose_lend_disc(m_current_title, stored, m_disc_choice)
            && !m_questions->skip_already_lent(m_current_title, stored, m_disc_choice,
                                               planned.value(m_current_title))) {
            plan.push_back({m_current_title, m_disc_choice, i});
            mark_lent(planned[m_current_title], m_disc_choice);
        }
        // The titles after a box are read as they are once it is answered.
        if (m_questions->questions_asked() != asked_before)
            stored_titles = m_questions->read_titles(titles.mid(i + 1), read);
    }

    bool lent = false;
    if (!plan.empty()) {
        change_batch batch(m_database);
        if (batch.started()) {
            const std::vector<planned_change> written = still_stored(plan, vanished);
            // The bar goes through the titles again as their loans are written.
            for (size_t first = 0; first < written.size();) {
                const size_t end = end_of_slice(written, first);
                progress.set_written(written[first].position);
                QStringList slice;
                for (size_t i = first; i < end; ++i)
                    slice.append(written[i].title);
                m_database->run_query(request::lend_titles, QString(), written[first].disc, m_borrower_name, QString(),
                                      sql_functions::titles_argument(slice));
                lent = true;
                first = end;
            }
            // The name is remembered with its loans, or not at all.
            if (lent && remember_name)
                m_borrowers->add_borrower_name(m_borrower_name);
            progress.paint_now();
            lent = batch.commit() && lent;
        }
    }
    menu_forms::say_vanished(m_main_window->geometry(), tr("Kinoshelf - Warning"), vanished);
    return lent || !vanished.isEmpty();
}

std::vector<lent_menu::planned_change> lent_menu::still_stored(const std::vector<planned_change> &plan,
                                                               QStringList &vanished)
{
    // Read inside the batch: what it finds stays so until the batch ends,
    // for nothing else writes the file meanwhile, and loans remove no title.
    QStringList titles;
    for (const planned_change &change : plan)
        titles.append(change.title);
    bool read = false;
    const QHash<QString, stored_title> stored = m_questions->read_titles(titles, read);
    std::vector<planned_change> kept;
    for (const planned_change &change : plan) {
        if (vanished.contains(change.title))
            continue;
        // A read that failed is no news of the title: the write goes on and
        // speaks for itself.
        if (read && !stored.contains(change.title)) {
            const sql_functions::absence absent = m_database->title_absence(change.title);
            if (absent == sql_functions::absence::gone)
                vanished.append(change.title);
            if (absent != sql_functions::absence::unknown)
                continue;
        }
        kept.push_back(change);
    }
    return kept;
}

size_t lent_menu::end_of_slice(const std::vector<planned_change> &changes, size_t first)
{
    // One statement lends the titles of a slice: the same disc, each title
    // once, so that a title lent twice sees its first loan written.
    QSet<QString> titles;
    size_t end = first;
    while (end < changes.size() && end - first < titles_per_statement && changes[end].disc == changes[first].disc
           && !titles.contains(changes[end].title)) {
        titles.insert(changes[end].title);
        ++end;
    }
    return end;
}

bool lent_menu::still_stored(const QString &title, QStringList &vanished)
{
    return !vanished.contains(title) && m_search.still_stored(title, QString(), vanished);
}

bool lent_menu::note_if_vanished(const QString &title, QStringList &vanished) const
{
    // Only a read that succeeded and found no row says the title is gone;
    // a damaged file was said, and is not written.
    switch (m_database->title_absence(title)) {
    case sql_functions::absence::gone:
        vanished.append(title);
        return true;
    case sql_functions::absence::damaged:
        return true;
    case sql_functions::absence::unknown:
        break;
    }
    return false;
}

void lent_menu::slot_lent_sql()
{
    const bool from_result_list = m_search.triggered_by_result_form(sender());
    bool remember_name = false;
    if (m_questions->ask_borrower_name(m_borrower_name, remember_name)) {
        const QStringList titles = chosen_titles(from_result_list);
        const int row = from_result_list ? 0 : last_selected_row();
        lend_progress no_window(false, QRect(), QString(), 0);
        if (lend_titles(titles, no_window, remember_name))
            m_main_window->refresh_after_change(row);
    }
    if (from_result_list)
        m_search.forget_result_form();
}

void lent_menu::slot_lentlist_add()
{
    m_lent_list.append(chosen_titles(false));
}

void lent_menu::slot_lentlist_lent()
{
    if (m_lent_list.isEmpty())
        return;
    // The list is emptied whatever happens to its titles.
    const QStringList titles = std::exchange(m_lent_list, QStringList());
    bool remember_name = false;
    if (!m_questions->ask_borrower_name(m_borrower_name, remember_name))
        return;

    lend_progress progress(titles.size() > titles_without_progress, m_main_window->geometry(),
                           tr("Kinoshelf - Lent titles"), static_cast<int>(titles.size()));
    const bool lent = lend_titles(titles, progress, remember_name);
    // The list is shown again while the window still says the work goes on.
    if (lent) {
        progress.paint_now();
        m_main_window->refresh_after_change(0);
    }
    progress.close();
}

void lent_menu::slot_back_search()
{
    // The count of the last statistics refresh; text that is no number is 0.
    if (m_statistics->lent.toInt() < 1) {
        // Over the rectangle the search form would have had.
        QWidget carrier;
        frame_dialog(&carrier, m_main_window->geometry(), tr("Kinoshelf - Title back"), QIcon(kino::dialog_icon), 1, 1);
        QMessageBox::about(&carrier, QString(), tr("There is no lent titles"));
        return;
    }
    m_search.open_search_form(m_main_window->geometry(), tr("Kinoshelf - Title back"), this,
                              &lent_menu::slot_back_displaytitles);
}

void lent_menu::slot_back_displaytitles()
{
    // An empty fragment lists every lent title.
    const QString fragment = m_search.searched_text();
    m_database->run_query(request::search_lent_titles, fragment);
    if (m_query_result->count <= 0) {
        // Over the rectangle the result form would have had.
        show_form_warning(m_main_window->geometry(), tr("Kinoshelf - Title back"), 2, tr("Kinoshelf - Warning"),
                          tr("There is not such title among lent titles"));
        return;
    }
    QStringList entries;
    QStringList titles;
    QSqlQuery &query = m_query_result->query;
    while (query.next()) {
        const QString title = query.value(1).toString();
        const QString entry = lent_entry(title, query.value(2).toInt(), query.value(3).toInt(),
                                         query.value(4).toString(), query.value(5).toString());
        if (!entry.isEmpty()) {
            entries.append(entry);
            titles.append(title);
        }
    }
    m_search.open_result_form(m_main_window->geometry(), tr("Kinoshelf - Title back"), entries, titles,
                              tr("Matching lent titles"), 1, this, &lent_menu::slot_back_sql);
}

void lent_menu::slot_back_sql()
{
    const bool from_result_list = m_search.triggered_by_result_form(sender());
    // Enter on the result list takes back the title it highlights.
    const QStringList titles = chosen_titles(from_result_list, true);
    const int row = from_result_list ? 0 : last_selected_row();
    if (return_titles(titles, from_result_list))
        m_main_window->refresh_after_change(row);
    if (from_result_list)
        m_search.forget_result_form();
}

bool lent_menu::return_titles(const QStringList &titles, bool known_lent)
{
    // Every question first, with no transaction open, then the returns in
    // one go.
    std::vector<planned_change> plan;
    QStringList vanished;
    for (const QString &title : titles) {
        m_current_title = title;
        const stored_title stored = m_questions->read_title(m_current_title);
        if (stored.rows.isEmpty()) {
            note_if_vanished(m_current_title, vanished);
            continue;
        }
        if (m_questions->decide_return_disc(m_current_title, stored, known_lent, m_disc_choice)) {
            plan.push_back({m_current_title, m_disc_choice});
        } else if (!m_disc_choice.isEmpty()) {
            show_form_warning(m_main_window->geometry(), tr("Kinoshelf - Title back"), 2, tr("Kinoshelf - Warning"),
                              tr("Title (or disc) is not lent."));
        }
    }

    return write_returns(plan, vanished);
}

bool lent_menu::write_returns(const std::vector<planned_change> &plan, QStringList &vanished)
{
    bool returned = false;
    if (!plan.empty()) {
        change_batch batch(m_database);
        if (batch.started()) {
            for (const planned_change &back : plan) {
                if (!still_stored(back.title, vanished))
                    continue;
                m_database->run_query(request::return_title, back.title, back.disc);
                returned = true;
            }
            returned = batch.commit() && returned;
        }
    }
    menu_forms::say_vanished(m_main_window->geometry(), tr("Kinoshelf - Warning"), vanished);
    return returned || !vanished.isEmpty();
}

void lent_menu::return_discs(const QVector<disc_to_return> &discs)
{
    // The disc is known: no combo question. A disc that came back meanwhile
    // gets the warning of the lending menu.
    std::vector<planned_change> plan;
    QStringList vanished;
    for (const disc_to_return &disc : discs) {
        m_current_title = disc.title;
        m_disc_choice = disc.disc;
        const stored_title stored = m_questions->read_title(m_current_title);
        if (stored.rows.isEmpty()) {
            note_if_vanished(m_current_title, vanished);
            continue;
        }
        const bool lent = std::any_of(stored.rows.cbegin(), stored.rows.cend(), [&disc](const disc_loans &row) {
            return disc.disc == kino::type_dvd ? row.dvd_lent == 1 : row.bluray_lent == 1;
        });
        if (lent) {
            plan.push_back({m_current_title, m_disc_choice});
        } else {
            show_form_warning(m_main_window->geometry(), tr("Kinoshelf - Title back"), 2, tr("Kinoshelf - Warning"),
                              tr("Title (or disc) is not lent."));
        }
    }
    if (write_returns(plan, vanished))
        m_main_window->refresh_after_change(0);
}

loans_window *lent_menu::open_loans_window() const
{
    return m_loans_window.data();
}

void lent_menu::slot_loans_by_borrower()
{
    if (m_loans_window) {
        m_loans_window->reload();
        m_loans_window->show();
        m_loans_window->raise();
        m_loans_window->activateWindow();
        return;
    }
    loans_window::hooks hooks;
    hooks.return_discs = [this](const QVector<disc_to_return> &discs) { return_discs(discs); };
    hooks.terms_changed = [this] {
        m_main_window->list_model()->forget_overdue();
        m_main_window->title_table()->viewport()->update();
    };
    m_loans_window
        = new loans_window(m_database, m_terms, m_main_window->language(), m_main_window->geometry(), std::move(hooks));
    m_loans_window->show();
}
