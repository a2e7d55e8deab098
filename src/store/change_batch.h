#pragma once

class sql_functions;

// A batch of changes made by one action on several titles: the requests run
// between its start and commit() share one opening of the connection and
// one transaction, each statement prepared once. A change that fails is
// shown to the user and the whole batch is undone at commit(); a batch that
// goes out of scope without commit() is rolled back.
class change_batch
{
public:
    explicit change_batch(sql_functions *database);
    ~change_batch();

    change_batch(const change_batch &) = delete;
    change_batch &operator=(const change_batch &) = delete;

    // False when the database could not be opened (already shown to the
    // user): the action has nothing to work on.
    bool started() const { return m_open; }

    // Writes the batch; false when anything of it failed and nothing was written.
    bool commit();

private:
    sql_functions *m_database;
    bool m_open = false;
};
