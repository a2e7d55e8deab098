#pragma once

#include <QString>
#include <QStringList>

class QSqlDatabase;

// The indexes this version keeps on the titles table. A file written
// before them gets them at its first start, built on a connection of their
// own while the window shows that it is at work.
namespace title_indexes {

// Every lookup, change and deletion of a title finds its rows by title.
QString by_title();
// The list of every title is read in this order, with what its display
// modes and statistics need: from the index alone, without sorting the
// catalogue or reading its rows.
QString in_list_order();
// The filter reads the titles it finds in its order from this index alone.
QString by_title_nocase();

// The three above and the filter's letter index are all in the file.
bool complete(const QSqlDatabase &database);

// Builds those that are missing, if any, on a connection of its own to the
// file: for a thread beside the window. False when any could not be built.
bool build_missing(const QString &database_path);

} // namespace title_indexes
