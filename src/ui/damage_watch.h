#pragma once

#include "store/full_check_beside.h"

#include <QObject>
#include <QString>

class catalogue_window;

// Reads the whole catalogue once the window shows, beside it, with SQLite's
// full check: damage that the start's quicker check misses (an index that
// lacks rows) is then said during the run instead of at Quit, with what can
// be done, once. The damaged file never replaces the backup copy at Quit;
// the user may instead have it kept aside at once and the backup brought
// back with what the damaged file still holds.
class damage_watch : public QObject
{
    Q_OBJECT

public:
    explicit damage_watch(catalogue_window *window);

    // Whether a check is running now (the tests wait for its end).
    bool running() const { return m_check.running(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void start();
    // Said once no box nor progress window of the program is in the way.
    void say(const QString &reason);
    // Keeps a copy of the damaged file aside, copies the backup over the
    // catalogue and brings back what the copy still holds; says the outcome.
    void bring_backup_back(const QString &backup);

    catalogue_window *m_window;
    full_check_beside m_check;
    bool m_started = false;
    bool m_quitting = false;
};
