#pragma once

#include "store/file_identity.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// What changed in the titles since the list last asked: the titles and rows
// the program's own requests touched, or everything when the file changed
// in another way (another program, a restore, a new table).
struct changed_titles
{
    bool everything = false;
    QStringList titles; // every row of these titles, as they are now
    QList<qlonglong> ids; // these rows, as they are now or gone

    bool none() const { return !everything && titles.isEmpty() && ids.isEmpty(); }
};

// Keeps the changes of the program's own requests, and tells a database
// file written by anything else from one written by them: the file as each
// request left it is compared with the file as the next one finds it.
class title_changes
{
public:
    void note_title(const QString &title);
    void note_id(qlonglong id);
    void note_everything() { m_changes.everything = true; }

    // Before a request: a file that is not as the last request left it
    // changed under the program.
    void look_at_file(const file_identity &now);
    // After a request: the file as the program left it.
    void remember_file(const file_identity &now);

    // The changes so far, looking at the file first; the log starts again.
    changed_titles take(const file_identity &now);

private:
    changed_titles m_changes;
    // What the lists hold, to find a title or row in them at once: an
    // import notes thousands.
    QSet<QString> m_noted_titles;
    QSet<qlonglong> m_noted_ids;
    file_identity m_known;
    bool m_known_set = false;
};
