#include "import_writer.h"

#include "app/constants.h"
#include "store/change_batch.h"
#include "store/sql_functions.h"

#include <QVariant>

namespace {

// Lends the discs of the row just added, as the lending dialog would: both
// at once when one person has both.
bool lend_discs(sql_functions *database, const planned_title &title, const QString &id)
{
    const query_result *result = database->get_query_result();
    const auto lend = [&](const QString &disc_choice, const QString &borrower) {
        database->run_query(request::lend_title_with_id, title.title, disc_choice, borrower, id);
        return result->succeeded;
    };
    if (title.dvd_lent && title.bluray_lent && title.dvd_borrower == title.bluray_borrower)
        return lend(kino::type_combo, title.dvd_borrower);
    if (title.dvd_lent && !lend(kino::type_dvd, title.dvd_borrower))
        return false;
    if (title.bluray_lent && !lend(kino::type_bluray, title.bluray_borrower))
        return false;
    return true;
}

} // namespace

bool write_import(sql_functions *database, const QVector<planned_title> &titles)
{
    change_batch batch(database);
    if (!batch.started())
        return false;
    query_result *result = database->get_query_result();
    for (const planned_title &title : titles) {
        database->run_query(request::insert_title, title.title, title.type);
        if (!result->succeeded)
            return false; // the batch goes back at its end
        if (!title.lent())
            continue;
        // The new row is named by its Id: other titles may share its name.
        const QString id = result->query.lastInsertId().toString();
        if (id.isEmpty() || !lend_discs(database, title, id))
            return false;
    }
    return batch.commit();
}
