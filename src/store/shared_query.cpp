/*
 * Keeps a stack of queries in rising order of event depth: for_request() drops or adds entries
 * before a request runs, and rows() finds the innermost entry no deeper than its caller.
 */
#include "shared_query.h"

#include "store/work_events.h"

#include <QThread>

shared_query::shared_query()
{
    m_readers.push_back({0, QSqlQuery()});
}

int shared_query::events_depth()
{
    return QThread::currentThread()->loopLevel() + work_events::depth();
}

QSqlQuery &shared_query::rows()
{
    return const_cast<QSqlQuery &>(static_cast<const shared_query *>(this)->rows());
}

const QSqlQuery &shared_query::rows() const
{
    const int depth = events_depth();
    for (auto reader = m_readers.rbegin(); reader != m_readers.rend(); ++reader) {
        if (reader->depth <= depth)
            return reader->query;
    }
    return m_readers.front().query;
}

bool shared_query::unread(const QSqlQuery &query)
{
    return query.isActive() && query.isSelect() && query.at() != QSql::AfterLastRow;
}

QSqlQuery &shared_query::for_request(bool &kept)
{
    const int depth = events_depth();
    while (m_readers.size() > 1 && m_readers.back().depth >= depth)
        m_readers.pop_back();
    reader &last = m_readers.back();
    // A query that is inactive or read to the end is reused and takes this depth. With unread rows
    // at depth 0, a request at depth 1 gets an entry of its own.
    kept = last.depth < depth && unread(last.query);
    if (kept) {
        m_readers.push_back({depth, QSqlQuery()});
        return m_readers.back().query;
    }
    last.depth = depth;
    return last.query;
}
