#pragma once

#include <QSqlError>

namespace layout_conversion {

struct conversion;

// How the copy of the rows in place ended.
enum class in_place {
    copied, // the new layout is committed
    refused, // SQLite refused a row: rolled back, the rows go through the dumps
    failed, // rolled back for another reason (`error`): the conversion is given up
    unavailable, // the driver gives no SQLite handle to copy on: the rows go through the dumps
};

// The fast way: in one transaction the old titles table is set aside, the
// new one made, and the rows copied over with one statement each.
in_place copy_rows_in_place(conversion &work, bool with_names, QSqlError &error);

} // namespace layout_conversion
