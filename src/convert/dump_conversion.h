#pragma once

#include <QString>

namespace layout_conversion {

struct conversion;

// The slow way, row by row through dump files next to the program, for a
// file with rows SQLite refuses to copy in place: the rows are written as
// SQL statements, the tables made anew, and the lines replayed in one
// transaction, skipping the lines SQLite refuses, which the dumps keep.
// Empty when every row was carried over, else the message: nothing
// changed, or the rows left behind.
QString convert_through_dumps(conversion &work, bool with_names, const QString &films_dump, const QString &names_dump,
                              const QString &safety_copy);

// The dumps of a conversion, gone: the names' dump only where it is written.
void remove_dumps(const QString &films_dump, const QString &names_dump, bool with_names);

} // namespace layout_conversion
