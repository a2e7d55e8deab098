/*
 * Gathers the titles and Ids that requests touched, each once, and marks everything as changed
 * when the file differs from its last remembered state.
 */
#include "title_changes.h"

void title_changes::note_title(const QString &title)
{
    if (!m_noted_titles.contains(title)) {
        m_noted_titles.insert(title);
        m_changes.titles.append(title);
    }
}

void title_changes::note_id(qlonglong id)
{
    if (!m_noted_ids.contains(id)) {
        m_noted_ids.insert(id);
        m_changes.ids.append(id);
    }
}

void title_changes::look_at_file(const file_identity &now)
{
    // Until remember_file() has run there is nothing to compare with, so everything counts as
    // changed.
    if (!m_known_set || now != m_known)
        m_changes.everything = true;
}

void title_changes::remember_file(const file_identity &now)
{
    m_known = now;
    m_known_set = true;
}

changed_titles title_changes::take(const file_identity &now)
{
    look_at_file(now);
    changed_titles taken = std::move(m_changes);
    m_changes = changed_titles();
    m_noted_titles.clear();
    m_noted_ids.clear();
    return taken;
}
