/*
 * Opens a batch on construction and ends it once, by commit() or by the destructor.
 */
#include "change_batch.h"

#include "store/sql_functions.h"

change_batch::change_batch(sql_functions *database)
    : m_database(database)
{
    m_database->run_query(request::begin_batch);
    m_open = m_database->get_query_result()->succeeded;
}

change_batch::~change_batch()
{
    if (m_open)
        m_database->run_query(request::rollback_batch);
}

bool change_batch::commit()
{
    if (!m_open)
        return false;
    // Cleared before the request, so the destructor sends no rollback even after a failed commit.
    m_open = false;
    m_database->run_query(request::commit_batch);
    return m_database->get_query_result()->succeeded;
}
