#pragma once

#include <QString>

// What the database object tells the program, which decides what the user
// sees: the main window marks its database modified and shows the warning
// over its own window.
class store_reports
{
public:
    // A change of the titles reached the file; the end of the run backs it up.
    virtual void database_changed() = 0;
    // A request failed in a way the user must hear of, with the box's title
    // and text.
    virtual void request_failed(const QString &title, const QString &text) = 0;
    // The database is lost and its backup cannot bring it back: the newest
    // sound snapshot may, once the user agrees. True when it took its place.
    virtual bool offer_newest_snapshot() { return false; }

protected:
    ~store_reports() = default;
};
