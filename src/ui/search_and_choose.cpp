/*
 * Carries a pick of titles through two forms: the text of the search form feeds a query, and the
 * result form lists entries that stand for the titles found. An entry is tied to its title by row
 * number alone, so the entry list and the stored title list must run in step. Queries share one
 * result object of the database, so rows have to be read out before the next query runs.
 */
#include "search_and_choose.h"

#include "store/sql_functions.h"

#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>

#include <utility>

search_and_choose::search_and_choose(sql_functions *database, texts texts)
    : m_database(database)
    , m_query_result(database->get_query_result())
    , m_texts(std::move(texts))
{ }

entry_form *search_and_choose::new_form(const QRect &anchor, const QString &title, int height_factor) const
{
    return new entry_form(anchor, title, height_factor, m_texts.ok, m_texts.cancel);
}

void search_and_choose::keep(entry_form *form)
{
    m_forms.keep(form);
}

void search_and_choose::show_search_form(entry_form *form)
{
    m_search_field = form->show_with_field(m_texts.search_label);
    m_forms.keep(form);
}

QString search_and_choose::searched_text() const
{
    // The QPointer turns null when the field is destroyed with its form, so a late call gets an
    // empty text and not a dangling pointer.
    return m_search_field ? m_search_field->text() : QString();
}

void search_and_choose::forget_search_form()
{
    m_search_field.clear();
}

bool search_and_choose::find_titles(const QString &fragment, QStringList &titles)
{
    m_database->run_query(request::search_titles, fragment);
    // With nothing counted, `titles` is left as it came; otherwise the finds are added after
    // whatever it already holds.
    if (m_query_result->count < 1)
        return false;
    while (m_query_result->query.next())
        titles.append(m_query_result->query.value(1).toString());
    return true;
}

void search_and_choose::show_result_form(entry_form *form, const QStringList &entries, const QStringList &titles,
                                         const QString &list_name, int button_row)
{
    // Row 2 of `entries` must belong to titles[2], since chosen_titles() looks titles up by the
    // row of the chosen entry.
    m_result_titles = titles;
    m_forms.keep_result_form(form, form->show_with_list(entries, list_name, button_row));
}

bool search_and_choose::triggered_by_result_form(const QObject *sender) const
{
    return m_forms.triggered_by_result_form(sender);
}

QStringList search_and_choose::chosen_titles(bool or_highlighted) const
{
    // An entry is looked up by its row rather than cut at the " -> " of a
    // lending entry, which a title may contain itself.
    QStringList titles;
    const QListView *list = m_forms.result_list();
    if (!list)
        return titles;
    const QModelIndexList chosen
        = or_highlighted ? m_forms.chosen_or_highlighted() : list->selectionModel()->selectedIndexes();
    for (const QModelIndex &index : chosen) {
        // Blank entries are skipped; value() yields an empty string, not a failure, for a row
        // beyond the stored titles.
        if (!index.data().toString().isEmpty())
            titles.append(m_result_titles.value(index.row()));
    }
    return titles;
}

void search_and_choose::forget_result_form()
{
    m_search_field.clear();
    m_forms.forget_result_form();
    m_result_titles.clear();
}

bool search_and_choose::still_stored(const QString &title, const QString &id, QStringList &vanished)
{
    m_database->run_query(request::select_title_with_id, title);
    QSqlQuery &query = m_query_result->query;
    bool found = false;
    // Without an id one row of that title is enough; with one, the first column of some row must
    // equal it.
    while (query.next())
        found = found || id.isEmpty() || query.value(0).toString() == id;
    if (found)
        return true;
    // A read that failed is no news of the title: the write goes on and
    // speaks for itself. A damaged file was said, and is not written.
    switch (m_database->title_absence(title)) {
    // Only a title known to be gone is reported in `vanished`; a damaged one also answers false,
    // but is not added.
    case sql_functions::absence::gone:
        vanished.append(title);
        return false;
    case sql_functions::absence::damaged:
        return false;
    case sql_functions::absence::unknown:
        break;
    }
    return true;
}
