#include "title_changes.h"

#include <QFileInfo>

void title_changes::note_title(const QString &title)
{
    if (!m_changes.titles.contains(title))
        m_changes.titles.append(title);
}

void title_changes::note_id(qlonglong id)
{
    if (!m_changes.ids.contains(id))
        m_changes.ids.append(id);
}

void title_changes::look_at_file(const QString &path)
{
    if (!m_known_set || identity_of(path) != m_known)
        m_changes.everything = true;
}

void title_changes::remember_file(const QString &path)
{
    m_known = identity_of(path);
    m_known_set = true;
}

changed_titles title_changes::take(const QString &path)
{
    look_at_file(path);
    changed_titles taken = std::move(m_changes);
    m_changes = changed_titles();
    return taken;
}

bool title_changes::file_identity::operator==(const file_identity &other) const
{
    return exists == other.exists && size == other.size && modified == other.modified && changed == other.changed
        && journal_size == other.journal_size && journal_modified == other.journal_modified;
}

title_changes::file_identity title_changes::identity_of(const QString &path)
{
    file_identity identity;
    const QFileInfo file(path);
    identity.exists = file.exists();
    if (identity.exists) {
        identity.size = file.size();
        identity.modified = file.fileTime(QFileDevice::FileModificationTime);
        identity.changed = file.fileTime(QFileDevice::FileMetadataChangeTime);
    }
    const QFileInfo journal(path + QStringLiteral("-wal"));
    if (journal.exists()) {
        identity.journal_size = journal.size();
        identity.journal_modified = journal.fileTime(QFileDevice::FileModificationTime);
    }
    return identity;
}
