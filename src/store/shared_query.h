#pragma once

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <deque>

// The query whose rows a request leaves for its caller, shared by every
// request of the store. A caller reads it where it asked for it: in the
// work of the window, or in events run from inside that work (a modal box,
// a progress window that paints, a tooltip or a screen reader's question
// answered meanwhile). Rows asked for from deeper inside events than a
// reader who has not read its rows to the end go to a query of their own,
// and each caller reads the rows of its own depth: a reader never finds its
// rows replaced by what events asked for, whatever runs those events.
class shared_query
{
public:
    shared_query();

    // How deep the window's thread is in events run from inside work now:
    // event loops inside event loops (a modal box) and events run by work
    // (work_events).
    static int events_depth();

    // The rows of the caller at the depth of events running now.
    QSqlQuery &rows();
    const QSqlQuery &rows() const;
    operator QSqlQuery &() { return rows(); }
    operator const QSqlQuery &() const { return rows(); }

    bool next() { return rows().next(); }
    QVariant value(int column) const { return rows().value(column); }
    bool isNull(int column) const { return rows().isNull(column); }
    QSqlError lastError() const { return rows().lastError(); }
    QSqlRecord record() const { return rows().record(); }
    int numRowsAffected() const { return rows().numRowsAffected(); }
    QVariant lastInsertId() const { return rows().lastInsertId(); }
    int at() const { return rows().at(); }
    bool isActive() const { return rows().isActive(); }
    bool exec(const QString &statement) { return rows().exec(statement); }
    void clear() { rows().clear(); }

    // Before a request runs at the depth of events running now: the query
    // it runs on. The rows of readers as deep or deeper are let go (their
    // readers have returned); the rows of a reader less deep that are not
    // read to the end are kept for it, and `kept` tells so.
    QSqlQuery &for_request(bool &kept);

private:
    struct reader
    {
        int depth;
        QSqlQuery query;
    };
    static bool unread(const QSqlQuery &query);
    // Never empty; the first stays for the run, so that a caller that kept
    // a reference to the rows finds them there.
    std::deque<reader> m_readers;
};
