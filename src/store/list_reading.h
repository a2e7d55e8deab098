#pragma once

#include "store/title_groups.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

class QSqlError;
class QSqlQuery;

// Reads of the title list on the connection as it stands, while the view
// paints: they neither re-open the connection nor touch the shared query,
// whose rows a caller may be stepping through meanwhile. Nothing is read
// while the connection is closed (a file that could not be opened).
namespace list_reading {

// Why the last read of this namespace that failed did: the driver's error,
// invalid when none failed yet.
QSqlError last_error();

// The rows of these Ids in the columns of the list requests (list_column),
// in no particular order; a row gone is left out.
bool read_rows(const std::vector<qlonglong> &ids, const std::function<void(const QSqlQuery &row)> &each);

// The stored sort keys of these Ids (NULL for a row without one).
bool read_sort_keys(const std::vector<qlonglong> &ids,
                    const std::function<void(qlonglong id, const QVariant &key)> &each);

// Where a read of the list's order stopped: after the title with this key
// and Id, in the order of sort_title COLLATE NOCASE, then Id.
struct order_position
{
    bool started = false;
    QVariant key; // as stored: NULL keys come first
    qlonglong id = 0;
};

// The next titles of the list's order after `after`, at most `rows` of
// them, given in order to `each`; `after` moves past them. Each part is a
// request of its own, read from the list's index from where the last one
// stopped, so that nothing stays open between parts.
bool read_order_part(order_position &after, int rows,
                     const std::function<void(qlonglong id, unsigned char groups)> &each, int &read);

// The largest Id of the titles, about their number: 0 when none could be read.
qlonglong highest_id();

// Whether the titles' letter index finds the titles that hold this text,
// at once, whatever the catalogue's size.
bool search_index_serves(const QString &text);

// Where a search of the titles stopped, in the order of title COLLATE
// NOCASE, then Id, which is the order of what it finds.
struct search_position
{
    bool started = false;
    QVariant title;
    qlonglong id = 0;
    bool ended = false; // every title searched
};

// Searches the next `titles` titles of that order for those whose title
// holds the text (LIKE, as the whole search does), adding their Ids in
// order to `found`; `after` moves past them.
bool search_part(search_position &after, const QString &text, int titles, std::vector<qlonglong> &found);

} // namespace list_reading
