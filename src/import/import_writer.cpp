#include "import_writer.h"

#include "common/constants.h"
#include "store/borrower_functions.h"
#include "store/change_batch.h"
#include "store/sql_functions.h"

#include <QSet>
#include <QVariant>

namespace {

// Lends the discs of the row just added, as the lending dialog would: both
// at once when one person has both.
bool lend_discs(sql_functions *database, const planned_title &title, const QString &id)
{
    const query_result *result = database->get_query_result();
    const auto lend = [&](const QString &disc_choice, const QString &borrower) {
        database->run_query(request::lend_title_with_id, title.title, disc_choice, borrower, id, title.lent_on);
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

// The borrowers of the list the remembered names lack, compared as the
// lending dialog compares them: without regard to case.
QStringList names_to_remember(borrower_functions &names, const QVector<planned_title> &titles)
{
    QSet<QString> known;
    for (const QString &name : names.borrower_names())
        known.insert(name.toCaseFolded());
    QStringList added;
    for (const planned_title &title : titles) {
        for (const QString *name : {&title.dvd_borrower, &title.bluray_borrower}) {
            if (name->isEmpty())
                continue;
            const QString key = name->toCaseFolded();
            if (!known.contains(key)) {
                known.insert(key);
                added << *name;
            }
        }
    }
    return added;
}

} // namespace

bool write_import(sql_functions *database, const QVector<planned_title> &titles, bool keep_names,
                  const std::function<void(int done, int total)> &progress)
{
    borrower_functions names(database);
    const QStringList new_names = keep_names ? names_to_remember(names, titles) : QStringList();
    change_batch batch(database);
    if (!batch.started())
        return false;
    query_result *result = database->get_query_result();
    const int total = int(titles.size());
    int done = 0;
    for (const planned_title &title : titles) {
        if (progress)
            progress(done++, total);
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
    for (const QString &name : new_names)
        names.add_borrower_name(name);
    return batch.commit();
}
