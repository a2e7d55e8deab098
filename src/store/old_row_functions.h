#pragma once

#include <functional>

struct sqlite3;

// SQL functions that give, for a value of an old row, what its dump line
// would store: the conversion of an older database copies its rows with one
// INSERT ... SELECT through them instead of writing and replaying the dump,
// and gets the very same rows (same texts, same types, same sort keys).
//
//   kinoshelf_old_id(x)    the Id: an integer, or null when it is not a number
//   kinoshelf_old_flag(x)  a lent flag or the combo marker: an integer
//   kinoshelf_old_text(x)  a text
//   kinoshelf_sort_key(x)  the sort key of the title x
//
// A text that holds a NUL character is an error, as its dump line is one
// SQLite refuses: the statement fails and the conversion falls back to the
// dump, which keeps such a row apart.
//
// The functions live while the object does. Each call of kinoshelf_old_id
// (one per row) is counted to the given function, so that a long statement
// can show how far it has come.
class old_row_functions
{
public:
    old_row_functions(sqlite3 *handle, std::function<void()> row_read);
    ~old_row_functions();
    old_row_functions(const old_row_functions &) = delete;
    old_row_functions &operator=(const old_row_functions &) = delete;

    // False when SQLite refused to register one of them.
    bool registered() const { return m_registered; }

private:
    sqlite3 *m_handle;
    std::function<void()> m_row_read;
    bool m_registered = false;
};
