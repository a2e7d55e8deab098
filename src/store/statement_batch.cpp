#include "statement_batch.h"

QSqlError statement_batch::begin(QSqlDatabase database)
{
    if (!database.transaction())
        return database.lastError();
    m_active = true;
    return QSqlError();
}

statement_batch::ending statement_batch::end(QSqlDatabase database, bool commit, QSqlQuery &shared)
{
    // The prepared statements go first: a statement still stepping through
    // rows would hold the transaction open.
    keep(shared);
    m_statements.clear();

    ending result;
    if (commit && !m_failed) {
        result.committed = database.commit();
        if (!result.committed)
            result.error = database.lastError();
    }
    if (!result.committed)
        database.rollback();
    result.changed = result.committed && m_changed;
    *this = statement_batch();
    return result;
}

bool statement_batch::use(const QString &statement, QSqlQuery &shared, const QSqlDatabase &database)
{
    keep(shared);
    const auto prepared = m_statements.find(statement);
    if (prepared != m_statements.end()) {
        shared = std::move(prepared->second);
        m_statements.erase(prepared);
    } else {
        QSqlQuery query(database);
        query.setForwardOnly(true);
        const bool ok = query.prepare(statement);
        shared = std::move(query); // on failure it keeps the error for the warning
        if (!ok)
            return false;
    }
    m_in_use = statement;
    return true;
}

void statement_batch::keep(QSqlQuery &shared)
{
    if (!m_in_use.isEmpty()) {
        shared.finish(); // rows not read to the end are let go
        m_statements[m_in_use] = std::move(shared);
        m_in_use.clear();
    }
    shared = QSqlQuery();
}
