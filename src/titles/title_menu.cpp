#include "title_menu.h"

#include "common/constants.h"
#include "store/change_batch.h"
#include "store/sql_functions.h"
#include "store/title_keys.h"
#include "titles/core/title_loans.h"
#include "titles/core/title_model.h"
#include "ui/catalogue_restore.h"
#include "ui/catalogue_window.h"
#include "ui/delayed_progress.h"
#include "ui/dialog_helpers.h"
#include "ui/entry_form.h"

#include <QComboBox>
#include <QIcon>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <QSet>

#include <algorithm>
#include <utility>

namespace {

// The update form never holds more titles than this.
constexpr int max_update_rows = 6;

// Titles deleted by one statement: the progress window moves between two.
constexpr qsizetype titles_per_deletion = 250;

QIcon dialog_icon()
{
    return QIcon(kino::dialog_icon);
}

} // namespace

title_menu::title_menu(sql_functions *database, catalogue_window *main_window)
    : m_main_window(main_window)
    , m_database(database)
    , m_query_result(database->get_query_result())
    , m_search(database, {tr("OK"), tr("Cancel"), tr("Movie title : ")})
{ }

title_menu::~title_menu() = default;

entry_form *title_menu::new_form(const QString &title, int height_factor) const
{
    return m_search.new_form(m_main_window->geometry(), title, height_factor);
}

// ---- Adding ----------------------------------------------------------------

void title_menu::slot_add_1_titles()
{
    open_add_form(1);
}

void title_menu::slot_add_N_titles()
{
    open_add_form(5);
}

void title_menu::open_add_form(int row_count)
{
    entry_form *form = new_form(tr("Kinoshelf - Add title"), row_count - 1);
    connect(form->ok_button(), &QPushButton::clicked, this, &title_menu::slot_add_sql);
    const std::vector<entry_row_content> empty_rows(static_cast<size_t>(row_count),
                                                    entry_row_content {QString(), disc_types()});
    m_rows = show_title_rows(form, tr("Movie title  : "), empty_rows);
    m_search.keep(form);
}

void title_menu::slot_add_sql()
{
    const reentry_texts texts {tr("Kinoshelf - Add title"), QString(), QString(), tr("What is the title to add ? ")};
    // Taken out first: the boxes below run event loops of their own.
    const std::vector<entry_row> rows = std::exchange(m_rows, {});
    std::vector<std::pair<QString, QString>> additions; // title, type
    for (const entry_row &row : rows) {
        if (!row.title || !row.type)
            continue;
        QString text = row.title->text();
        bool kept = true;
        while (kept && !is_blank(text) && text.size() > max_title_length)
            kept = ask_for_shorter_title(text, texts);
        // A title of blanks only would be stored empty, and an empty title
        // can never be picked from the list again: such a row counts as empty.
        if (!kept || is_blank(text))
            continue;
        additions.emplace_back(normalise_entry(text, max_title_length, false), row.type->currentText());
    }
    if (!additions.empty()) {
        change_batch batch(m_database);
        if (batch.started()) {
            for (const auto &[title, type] : additions)
                m_database->run_query(request::insert_title, title, type);
            batch.commit();
        }
    }
    m_main_window->refresh_after_change(0);
}

bool title_menu::ask_for_shorter_title(QString &text, const reentry_texts &texts) const
{
    const QRect anchor = m_main_window->geometry();
    QWidget carrier;
    frame_dialog(&carrier, anchor, texts.carrier_title, dialog_icon(), 1, 1);
    const QString warning
        = tr("Length of title must be less than ") + QString::number(max_title_length) + tr(" characters.");
    if (texts.warning_title.isEmpty())
        QMessageBox::warning(&carrier, QString(), warning, QMessageBox::Ok, QMessageBox::NoButton);
    else
        show_titled_warning(&carrier, texts.warning_title, warning);

    return ask_text_showing_all(&carrier, texts.input_title, texts.input_label, text);
}

bool title_menu::is_blank(const QString &text)
{
    return text.trimmed().isEmpty();
}

// ---- Searching -------------------------------------------------------------

void title_menu::slot_search()
{
    open_search_form(tr("Kinoshelf - Search title"), &title_menu::slot_search_sql);
}

void title_menu::slot_search_sql()
{
    const QString fragment = m_search.searched_text();
    if (!fragment.isEmpty()) {
        m_database->run_query(request::search_titles, fragment);
        if (m_query_result->count < 1)
            show_warning_on_carrier(m_main_window->geometry(), tr("Kinoshelf - Warning"),
                                    tr("There is no title matching your request"));
        else
            m_main_window->show_search_result();
    }
    m_search.forget_search_form();
}

void title_menu::open_search_form(const QString &title, void (title_menu::*action)())
{
    m_search.open_search_form(m_main_window->geometry(), title, this, action);
}

void title_menu::open_result_form(const QString &title, const QString &no_match_text, void (title_menu::*action)())
{
    const QString fragment = m_search.searched_text();
    if (fragment.isEmpty())
        return;
    QStringList titles;
    if (!m_search.find_titles(fragment, titles)) {
        // Over the rectangle the result form would have had.
        show_form_warning(m_main_window->geometry(), title, 2, tr("Kinoshelf - Warning"), no_match_text);
        return;
    }
    m_search.open_result_form(m_main_window->geometry(), title, titles, titles, tr("Matching titles"), 1, this, action);
}

// ---- Choosing the titles of an action --------------------------------------

title_menu::chosen_titles title_menu::chosen_in_result_list(bool or_highlighted) const
{
    chosen_titles chosen;
    chosen.titles = m_search.chosen_titles(or_highlighted);
    return chosen;
}

title_menu::chosen_titles title_menu::chosen_in_main_list() const
{
    chosen_titles chosen;
    chosen.titles = m_main_window->selected_titles();
    const QModelIndexList indexes = m_main_window->selected_indexes();
    if (!indexes.isEmpty())
        chosen.row_to_select = indexes.last().row();
    return chosen;
}

void title_menu::forget_result_form()
{
    m_search.forget_result_form();
}

bool title_menu::ask_yes_no(const QString &carrier_title, const QString &question, bool default_yes) const
{
    QWidget carrier;
    frame_dialog(&carrier, m_main_window->geometry(), carrier_title, dialog_icon(), 1, 1);
    return ask_yes_no_box(&carrier, question, !default_yes);
}

// ---- Deleting --------------------------------------------------------------

void title_menu::slot_delete_init()
{
    open_search_form(tr("Kinoshelf - Delete title"), &title_menu::slot_delete_select);
}

void title_menu::slot_delete_select()
{
    open_result_form(tr("Kinoshelf - Delete title"), tr("There is no result matching your research"),
                     &title_menu::slot_delete_sql);
}

void title_menu::slot_delete_sql()
{
    const bool from_result_form = m_search.triggered_by_result_form(sender());
    const chosen_titles chosen = from_result_form ? chosen_in_result_list() : chosen_in_main_list();
    if (delete_titles(chosen.titles))
        m_main_window->refresh_after_change(chosen.row_to_select);
    if (from_result_form)
        forget_result_form();
}

bool title_menu::delete_titles(const QStringList &titles)
{
    // Every question first, with no transaction open (another window of
    // Kinoshelf can write while a box waits), then the deletions in one go.
    // A title chosen twice is asked about once.
    QStringList chosen;
    QSet<QString> asked;
    for (const QString &title : titles) {
        if (!asked.contains(title)) {
            asked.insert(title);
            chosen.append(title);
        }
    }
    QStringList agreed;
    QStringList vanished;
    bool read = false;
    QHash<QString, std::vector<stored_loan>> stored = read_rows_of(chosen, read);
    for (qsizetype i = 0; i < chosen.size(); ++i) {
        const QString &title = chosen.at(i);
        const auto found = stored.constFind(title);
        if (found == stored.cend()) {
            // A read that failed is no news of the title; a title the
            // table still holds was missed through damage, which is said.
            if (read && m_database->title_absence(title) == sql_functions::absence::gone)
                vanished.append(title);
            continue;
        }
        const std::vector<stored_loan> loans = found.value();
        if (agreed_to_delete(title, loans))
            agreed.append(title);
        // The titles after a box are read as they are once it is answered.
        if (std::any_of(loans.cbegin(), loans.cend(), [](const stored_loan &loan) { return loan.is_lent(); }))
            stored = read_rows_of(chosen.mid(i + 1), read);
    }
    // The first deletion of the run, and every one of several titles, can
    // be undone from the snapshot taken just before; declined, nothing goes.
    if (!agreed.isEmpty() && (!m_snapshot_taken || agreed.size() > 1)) {
        if (catalogue_restore(m_main_window).snapshot_before_change())
            m_snapshot_taken = true;
        else
            agreed.clear();
    }

    bool deleted = false;
    if (!agreed.isEmpty()) {
        // The window painted while the titles go runs the window's timers:
        // a list still being read is read whole first, not inside the batch.
        m_main_window->list_model()->read_whole();
        change_batch batch(m_database);
        if (batch.started()) {
            delayed_progress progress(
                m_main_window->geometry(),
                {tr("Kinoshelf - Deleting titles"), tr("Deleting the titles"), tr("Titles deleted")});
            // Read inside the batch: what it finds stays so until the batch
            // ends, for nothing else writes the file meanwhile.
            stored = read_rows_of(agreed, read);
            QStringList going;
            for (const QString &title : std::as_const(agreed)) {
                // A read that failed is no news of the title: the deletion
                // goes on and speaks for itself.
                if (!read || stored.contains(title)) {
                    going.append(title);
                    continue;
                }
                switch (m_database->title_absence(title)) {
                case sql_functions::absence::gone:
                    vanished.append(title);
                    break;
                case sql_functions::absence::damaged: // said, and not written
                    break;
                case sql_functions::absence::unknown:
                    going.append(title);
                    break;
                }
            }
            for (qsizetype done = 0; done < going.size(); done += titles_per_deletion) {
                progress.reached(static_cast<int>(done), static_cast<int>(going.size()));
                m_database->run_query(request::delete_titles, QString(), QString(), QString(), QString(),
                                      sql_functions::titles_argument(going.mid(done, titles_per_deletion)));
                deleted = true;
            }
            deleted = batch.commit() && deleted;
        }
    }
    menu_forms::say_vanished(m_main_window->geometry(), tr("Kinoshelf - Warning"), vanished);
    return deleted || !vanished.isEmpty();
}

QHash<QString, std::vector<stored_loan>> title_menu::read_rows_of(const QStringList &titles, bool &ok)
{
    QHash<QString, std::vector<stored_loan>> rows;
    ok = true;
    if (titles.isEmpty())
        return rows;
    m_database->run_query(request::select_rows_of_titles, QString(), QString(), QString(), QString(),
                          sql_functions::titles_argument(titles));
    QSqlQuery &query = m_query_result->query;
    while (query.next())
        rows[query.value(1).toString()].push_back(stored_loan::of_row(query));
    ok = m_query_result->succeeded;
    return rows;
}

bool title_menu::agreed_to_delete(const QString &title, const std::vector<stored_loan> &loans) const
{
    // The answer for the last stored row counts.
    bool agreed = false;
    for (const stored_loan &loan : loans) {
        agreed = !loan.is_lent()
            || ask_yes_no(tr("Kinoshelf - Delete title"),
                          tr("Title ") + title.toUpper() + tr(" is set as lent.\nDo you want to delete it?"), false);
    }
    return agreed;
}

// ---- Updating --------------------------------------------------------------

void title_menu::slot_update_search()
{
    open_search_form(tr("Kinoshelf - Update title"), &title_menu::slot_update_select);
}

void title_menu::slot_update_select()
{
    open_result_form(tr("Kinoshelf - Update title"), tr("There is no result matching your pattern"),
                     &title_menu::slot_update);
}

void title_menu::slot_update()
{
    // Enter on the result list updates the title it highlights.
    const chosen_titles chosen
        = m_search.triggered_by_result_form(sender()) ? chosen_in_result_list(true) : chosen_in_main_list();
    m_update_row_to_select = chosen.row_to_select;
    const QStringList titles = chosen.titles.mid(0, max_update_rows);
    if (titles.isEmpty())
        return;
    load_update_records(titles);
    // A title the list still shows but the catalogue no longer holds gets
    // no row: it is said, and the list is shown as it is.
    QStringList vanished;
    std::vector<update_record> found;
    for (size_t i = 0; i < m_update_records.size(); ++i) {
        if (m_update_records[i].vanished)
            vanished.append(titles.at(static_cast<int>(i)));
        else if (!m_update_records[i].unreadable)
            found.push_back(m_update_records[i]);
    }
    const bool unreadable = found.size() + vanished.size() < m_update_records.size();
    m_update_records = std::move(found);
    if (unreadable && m_update_records.empty() && vanished.isEmpty())
        return;
    if (!vanished.isEmpty()) {
        menu_forms::say_vanished(m_main_window->geometry(), tr("Kinoshelf - Warning"), vanished);
        m_main_window->refresh_after_change(m_update_row_to_select);
        if (m_update_records.empty())
            return;
    }

    entry_form *form = new_form(tr("Kinoshelf - Update title"), static_cast<int>(m_update_records.size()) - 1);
    connect(form->ok_button(), &QPushButton::clicked, this, &title_menu::slot_update_sql);
    std::vector<entry_row_content> rows;
    for (const update_record &record : m_update_records)
        rows.push_back({record.title, disc_types_starting_with(record.type)});
    m_rows = show_title_rows(form, tr("Movie Title  : "), rows);
    m_search.keep(form);
}

void title_menu::load_update_records(const QStringList &titles)
{
    m_update_records.clear();
    for (const QString &title : titles) {
        update_record record;
        m_database->run_query(request::select_title_with_id, title);
        QSqlQuery &query = m_query_result->query;
        while (query.next()) { // with several stored rows, the last one is updated
            record.id = query.value(0).toString();
            record.type = query.value(1).toString();
            record.title = query.value(2).toString();
        }
        // Only a read that succeeded and found no row says the title is gone.
        if (record.id.isEmpty()) {
            const sql_functions::absence absent = m_database->title_absence(title);
            record.vanished = absent == sql_functions::absence::gone;
            record.unreadable = absent == sql_functions::absence::damaged;
        }
        m_update_records.push_back(record);
    }
}

void title_menu::slot_update_sql()
{
    const std::vector<entry_row> rows = std::exchange(m_rows, {});
    std::vector<update_record> records = std::exchange(m_update_records, {});
    // Every question first, with no transaction open, then the updates in
    // one go.
    std::vector<std::pair<update_record, update_record>> agreed; // as loaded, as it becomes
    for (size_t i = 0; i < rows.size() && i < records.size(); ++i) {
        QString new_title;
        if (update_row(rows[i], records[i], new_title))
            agreed.push_back(
                {records[i], {records[i].id, new_title, rows[i].type->currentText(), records[i].borrower}});
    }
    QStringList vanished;
    if (!agreed.empty()) {
        change_batch batch(m_database);
        if (batch.started()) {
            for (const auto &[loaded, update] : agreed) {
                if (m_search.still_stored(loaded.title, loaded.id, vanished))
                    m_database->run_query(request::update_title, update.title, update.type, update.borrower, update.id);
            }
            batch.commit();
        }
    }
    menu_forms::say_vanished(m_main_window->geometry(), tr("Kinoshelf - Warning"), vanished);
    m_main_window->refresh_after_change(m_update_row_to_select);
}

bool title_menu::update_row(const entry_row &row, update_record &record, QString &new_title)
{
    if (!row.title || !row.type)
        return false;
    const reentry_texts texts {tr("Kinoshelf - Update title"), tr("Kinoshelf - Warning"),
                               tr("Kinoshelf - Update title"), tr("What is the new movie title :")};
    QString title = row.title->text();
    const QString type = row.type->currentText();
    bool edited = row.title->isModified();
    while (title.size() > max_title_length) {
        if (!ask_for_shorter_title(title, texts))
            return false;
        // A title typed into the box is the user's change as much as one
        // typed into the form.
        edited = true;
    }
    if (edited) {
        // Emptied titles could never be picked again: the row stays as it is.
        if (is_blank(title))
            return false;
        title = normalise_entry(title, max_title_length, false);
    } else if (type == record.type) {
        return false; // nothing changed
    }
    if (!agreed_to_update(record, type))
        return false;
    new_title = title;
    return true;
}

bool title_menu::agreed_to_update(update_record &record, const QString &new_type)
{
    // Asked about the title as it was loaded, whatever it is renamed to.
    m_database->run_query(request::select_title, record.title);
    const std::vector<stored_loan> loans = read_stored_loans(m_query_result->query);
    bool agreed = true;
    bool lent = false;
    for (const stored_loan &loan : loans) {
        lent = lent || loan.is_lent();
        if (!lent)
            continue;
        if (ask_yes_no(tr("Kinoshelf - Update title"),
                       tr("Title is lent. Do you want to update it anyway?\n(Borrower name will be keep)")))
            record.borrower = loan.borrower_for(new_type);
        else
            agreed = false;
    }
    return agreed;
}
