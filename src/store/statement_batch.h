#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

#include <map>

// The state of a batch of changes in progress on the program's connection:
// one transaction from begin() to end(), each statement prepared once, at
// its first use, and kept here while the shared query does not hold it.
class statement_batch
{
public:
    bool active() const { return m_active; }
    // A change of the batch failed: the rest is not run, and the end rolls back.
    bool failed() const { return m_failed; }
    void mark_failed() { m_failed = m_active; }
    // A change of the batch ran: its commit marks the database changed.
    void mark_changed() { m_changed = true; }

    // Opens the transaction; the driver's error, or an invalid one.
    QSqlError begin(QSqlDatabase database);

    struct ending
    {
        bool committed = false;
        bool changed = false; // committed, with a change in it
        QSqlError error; // why the commit failed
    };
    // Commits when asked and nothing failed, else rolls back. The shared
    // query goes back to empty first.
    ending end(QSqlDatabase database, bool commit, QSqlQuery &shared);

    // Makes the shared query the batch's prepared form of the statement,
    // preparing it at its first use in the batch. On failure the shared
    // query keeps the error.
    bool use(const QString &statement, QSqlQuery &shared, const QSqlDatabase &database);
    // Takes the batch's statement back from the shared query, which is then empty.
    void keep(QSqlQuery &shared);

private:
    bool m_active = false;
    bool m_failed = false;
    bool m_changed = false;
    std::map<QString, QSqlQuery> m_statements;
    QString m_in_use; // the statement the shared query holds now
};
