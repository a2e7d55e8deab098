#include "loan_log.h"

#include "common/constants.h"
#include "store/shared_query.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <algorithm>
#include <utility>

// Defined before the statements below, which are built with it once.
const QString loan_log::table = QStringLiteral("kinoshelf_loans");

namespace {

// A statement with the table's name at %1.
QString on_loans(const char *statement)
{
    return QString::fromLatin1(statement).arg(loan_log::table);
}

const QString create_statement
    = on_loans("CREATE TABLE IF NOT EXISTS %1 (film_id INTEGER, title VARCHAR(100), disc VARCHAR(15), "
               "borrower VARCHAR(20), lent_on VARCHAR(19), returned_on VARCHAR(19), due_on VARCHAR(10));");
// Every lookup of a title's loans goes by its Id.
const QString index_statement = on_loans("CREATE INDEX IF NOT EXISTS kinoshelf_loans_film_id ON %1(film_id);");
const QString lent_index_statement
    = QStringLiteral("CREATE INDEX IF NOT EXISTS films_lent ON films(Id) WHERE dvd_lent=1 OR bluray_lent=1;");
const QString table_count_statement = on_loans("SELECT count(*) FROM sqlite_master WHERE type='table' AND name='%1';");
const QString open_statement
    = on_loans("INSERT INTO %1 (film_id,title,disc,borrower,lent_on,returned_on) VALUES (?,?,?,?,?,'');");
const QString close_statement = on_loans("UPDATE %1 SET returned_on=? WHERE rowid=?;");
const QString move_statement = on_loans("UPDATE %1 SET disc=? WHERE rowid=?;");
// The open loans of one disc of the titles stored as a title.
const QString return_statement = on_loans("UPDATE %1 SET returned_on=? WHERE returned_on='' AND disc=? "
                                          "AND film_id IN (SELECT Id FROM films WHERE title IS ?);");
// The same rows as a deletion of the title, found the way it finds them.
const QString delete_statement = on_loans("UPDATE %1 SET returned_on=? WHERE returned_on='' "
                                          "AND film_id IN (SELECT Id FROM films WHERE title = ?);");
const QString delete_titles_statement
    = on_loans("UPDATE %1 SET returned_on=? WHERE returned_on='' "
               "AND film_id IN (SELECT Id FROM films WHERE title IN (SELECT value FROM json_each(?)));");
// The titles of a JSON array whose disc is not lent to the borrower
// already: those record_lend() gives a new loan. Bound: the disc, then the
// borrower twice.
const QString not_lent_to_borrower = QStringLiteral("NOT (CASE %1 WHEN 'DVD' THEN f.dvd_lent=1 AND f.dvd_lent_to IS ? "
                                                    "ELSE f.bluray_lent=1 AND f.bluray_lent_to IS ? END)");
// The discs of a JSON array, in the order a title's loans are written.
const QString discs_of_array = QStringLiteral(
    "JOIN (SELECT 1 AS n,'DVD' AS disc UNION ALL SELECT 2,'BLURAY') d ON d.disc IN (SELECT value FROM json_each(?))");

// The open loans of one disc of those titles end: the time, the disc, the
// titles, the disc, the borrower twice.
const QString return_before_lend_statement
    = on_loans("UPDATE %1 SET returned_on=? WHERE returned_on='' AND disc=? AND film_id IN "
               "(SELECT f.Id FROM films f WHERE f.title IN (SELECT value FROM json_each(?)) AND ")
    + not_lent_to_borrower.arg(QStringLiteral("?")) + QStringLiteral(");");
// A loan for each of their discs: title after title in the array's order,
// each title's rows by Id and the DVD before the Blu-ray, as they are
// written one title at a time. The borrower, the time, the titles, the
// discs, the borrower twice.
const QString lend_titles_statement
    = on_loans("INSERT INTO %1 (film_id,title,disc,borrower,lent_on,returned_on) "
               "SELECT f.Id,f.title,d.disc,?,?,'' FROM json_each(?) j JOIN films f ON f.title=j.value ")
    + discs_of_array + QStringLiteral(" WHERE ") + not_lent_to_borrower.arg(QStringLiteral("d.disc"))
    + QStringLiteral(" ORDER BY j.key,f.Id,d.n;");
// How many loans that would write: the titles, the discs, the borrower twice.
const QString loans_to_write_statement
    = QStringLiteral("SELECT count(*) FROM json_each(?) j JOIN films f ON f.title=j.value ") + discs_of_array
    + QStringLiteral(" WHERE ") + not_lent_to_borrower.arg(QStringLiteral("d.disc")) + QStringLiteral(";");
const QString reinitialise_statement = on_loans("UPDATE %1 SET returned_on=? WHERE returned_on='';");
const QString carry_statement = on_loans("ALTER TABLE loans RENAME TO %1;");
const QString history_statement
    = on_loans("SELECT f.Id,f.type,l.disc,l.borrower,l.lent_on,l.returned_on,%2 FROM films f "
               "LEFT JOIN %1 l ON l.film_id=f.Id WHERE f.title IS ? "
               "ORDER BY f.Id,l.lent_on DESC,l.rowid DESC;");

// A due date set by the user; a table made before due dates were kept gets
// the column the first time one is set. Adding a column rewrites nothing:
// the rows keep their bytes and other programs read the table as before.
const QString due_column_statement = on_loans("ALTER TABLE %1 ADD COLUMN due_on VARCHAR(10);");
const QString due_column_count = on_loans("SELECT count(*) FROM pragma_table_info('%1') WHERE name='due_on';");
const QString set_due_statement
    = on_loans("UPDATE %1 SET due_on=? WHERE film_id=? AND disc=? AND borrower=? AND returned_on='';");
// A disc lent before loan dates were kept gets a loan without a date to
// carry its due date.
const QString undated_loan_statement
    = on_loans("INSERT INTO %1 (film_id,title,disc,borrower,lent_on,returned_on,due_on) SELECT Id,title,?,?,'','',? "
               "FROM films WHERE Id=?;");

// Every disc lent now, with its open loan where there is one: 0 Id, 1 type,
// 2 title, 3 dvd_lent, 4 bluray_lent, 5 dvd_lent_to, 6 bluray_lent_to,
// 7 disc, 8 borrower, 9 lent_on, 10 due_on. %2 is the due date's column.
const QString open_loans_statement
    = on_loans("SELECT f.Id,f.type,f.title,f.dvd_lent,f.bluray_lent,f.dvd_lent_to,f.bluray_lent_to,l.disc,l.borrower,"
               "l.lent_on,%2 FROM films f LEFT JOIN %1 l ON l.film_id=f.Id AND l.returned_on='' "
               "WHERE f.dvd_lent=1 OR f.bluray_lent=1;");
const QString lent_films_statement
    = QStringLiteral("SELECT Id,type,title,dvd_lent,bluray_lent,dvd_lent_to,bluray_lent_to,NULL,NULL,NULL,NULL "
                     "FROM films WHERE dvd_lent=1 OR bluray_lent=1;");

// The columns of the table, in order, as the versions that named it `loans`
// made it too.
const QString own_columns = QStringLiteral("film_id,title,disc,borrower,lent_on,returned_on");

// Titles with their open loans, one row per loan: 0 Id, 1 type,
// 2 dvd_lent, 3 bluray_lent, 4 dvd_lent_to, 5 bluray_lent_to, then the loan's
// 6 disc, 7 borrower, 8 lent_on and 10 rowid (NULL where no loan is open),
// 9 the title. The condition on the table `films` (named f) follows.
const QString films_with_loans = on_loans("SELECT f.Id,f.type,f.dvd_lent,f.bluray_lent,f.dvd_lent_to,f.bluray_lent_to,"
                                          "l.disc,l.borrower,l.lent_on,f.title,l.rowid,%2 FROM films f "
                                          "LEFT JOIN %1 l ON l.film_id=f.Id AND l.returned_on='' WHERE ");
// The same columns from a file without loans yet.
const QString films_alone = QStringLiteral("SELECT f.Id,f.type,f.dvd_lent,f.bluray_lent,f.dvd_lent_to,"
                                           "f.bluray_lent_to,NULL,NULL,NULL,f.title,NULL,NULL FROM films f WHERE ");

// The rows of a title (`t`) and the titles lent now to one of the
// borrowers its rows name (`n`), found by their open loans (`o`): a look at
// the loans, never at every title. The title is bound at each placeholder.
const QString borrower_loans
    = on_loans("WITH t AS (SELECT dvd_lent,bluray_lent,dvd_lent_to,bluray_lent_to FROM films WHERE title IS ?), "
               "n AS (SELECT dvd_lent_to AS name FROM t WHERE dvd_lent=1 UNION SELECT bluray_lent_to FROM t WHERE "
               "bluray_lent=1), "
               "o AS (SELECT film_id FROM %1 WHERE returned_on='' AND borrower IN n) "
               "SELECT f.Id,f.type,f.dvd_lent,f.bluray_lent,f.dvd_lent_to,f.bluray_lent_to,l.disc,l.borrower,l.lent_on,"
               "f.title,f.title IS ?,%2 FROM films f LEFT JOIN %1 l ON l.film_id=f.Id AND l.returned_on='' "
               "WHERE f.title IS ? OR f.Id IN o;");

// The discs a disc choice (or a title type) stands for.
QStringList discs_of(const QString &choice)
{
    if (choice == kino::type_dvd || choice == kino::type_bluray)
        return {choice};
    if (kino::is_combo_type(choice))
        return {kino::type_dvd, kino::type_bluray};
    return {};
}

// A read of open loans with the due dates, from a table that keeps them,
// or without them.
QString with_due(const QString &statement, bool due_column)
{
    return QString(statement).replace(QStringLiteral("%2"),
                                      due_column ? QStringLiteral("l.due_on") : QStringLiteral("NULL"));
}

QString other_disc(const QString &disc)
{
    return disc == kino::type_dvd ? kino::type_bluray : kino::type_dvd;
}

} // namespace

bool loan_log::film_discs::lent_to(const QString &disc, const QString &borrower) const
{
    if (disc == kino::type_dvd)
        return dvd_lent && dvd_borrower == borrower;
    return bluray_lent && bluray_borrower == borrower;
}

loan_log::film_discs loan_log::film_discs::of_row(const QSqlQuery &query)
{
    film_discs film;
    film.id = query.value(0).toLongLong();
    film.title = query.value(9).toString();
    // A flag counts only when it is 1; empty texts and NULL read as 0.
    film.dvd_lent = query.value(2).toInt() == 1;
    film.bluray_lent = query.value(3).toInt() == 1;
    film.dvd_borrower = query.value(4).toString();
    film.bluray_borrower = query.value(5).toString();
    return film;
}

loan_log::loan_log(statement_runner run, shared_query &query)
    : m_run(std::move(run))
    , m_query(query)
{ }

QString loan_log::stored_time(const QDateTime &time)
{
    return time.toString(Qt::ISODate);
}

void loan_log::set_in_batch(bool in_batch)
{
    m_in_batch = in_batch;
    m_table_known.reset();
}

bool loan_log::table_exists(bool &ok)
{
    if (m_table_known) {
        ok = true;
        return *m_table_known;
    }
    ok = m_run(table_count_statement, {}, true);
    bool exists = false;
    while (ok && m_query.next())
        exists = m_query.value(0).toInt() == 1;
    // The loans of a file that kept them under the old name come along with
    // the change that needs them.
    if (ok && !exists)
        exists = carry_old_table(true, ok);
    if (ok && m_in_batch)
        m_table_known = exists;
    return exists;
}

bool loan_log::need_table(bool &exists)
{
    if (exists)
        return true;
    exists = m_run(create_statement, {}, true) && m_run(index_statement, {}, true)
        && m_run(lent_index_statement, {}, true);
    if (exists && m_in_batch)
        m_table_known = true;
    return exists;
}

bool loan_log::read_films(const QString &where, const QVariant &key, bool with_loans, QVector<film_discs> &films,
                          QVector<open_loan> &loans)
{
    if (!m_run((with_loans ? with_due(films_with_loans, false) : films_alone) + where, {key}, true))
        return false;
    while (m_query.next()) {
        const qlonglong id = m_query.value(0).toLongLong();
        // A title with several open loans comes on as many rows.
        const bool known
            = std::any_of(films.cbegin(), films.cend(), [id](const film_discs &film) { return film.id == id; });
        if (!known)
            films.append(film_discs::of_row(m_query));
        if (!m_query.isNull(10))
            loans.append({m_query.value(10).toLongLong(), id, m_query.value(6).toString(), m_query.value(7).toString(),
                          m_query.value(8).toString()});
    }
    return true;
}

bool loan_log::open(const film_discs &film, const QString &disc, const QString &borrower, const QString &lent_on)
{
    return m_run(open_statement, {film.id, film.title, disc, borrower, lent_on}, true);
}

bool loan_log::close(const open_loan &loan, const QString &returned_on)
{
    return m_run(close_statement, {returned_on, loan.row}, true);
}

bool loan_log::move(const open_loan &loan, const QString &disc)
{
    return m_run(move_statement, {disc, loan.row}, true);
}

bool loan_log::record_lend(const QString &title, const QString &disc_choice, const QString &borrower,
                           const QDateTime &now)
{
    return record_lend_where(QStringLiteral("f.title IS ?;"), title, disc_choice, borrower, now);
}

bool loan_log::record_lend_row(qlonglong id, const QString &disc_choice, const QString &borrower, const QDateTime &now)
{
    return record_lend_where(QStringLiteral("f.Id=?;"), id, disc_choice, borrower, now);
}

bool loan_log::record_lend_where(const QString &where, const QVariant &key, const QString &disc_choice,
                                 const QString &borrower, const QDateTime &now)
{
    const QStringList discs = discs_of(disc_choice);
    if (discs.isEmpty())
        return true; // the change writes nothing either
    bool ok = false;
    bool exists = table_exists(ok);
    QVector<film_discs> films;
    QVector<open_loan> loans;
    if (!ok || !read_films(where, key, exists, films, loans))
        return false;

    const QString time = stored_time(now);
    for (const film_discs &film : std::as_const(films)) {
        for (const QString &disc : discs) {
            // Lent again to the one who has it: the disc never came back.
            // A disc lent before loans were kept stays without a date.
            if (film.lent_to(disc, borrower))
                continue;
            for (const open_loan &loan : std::as_const(loans)) {
                if (loan.film_id == film.id && loan.disc == disc && !close(loan, time))
                    return false;
            }
            if (!need_table(exists) || !open(film, disc, borrower, time))
                return false;
        }
    }
    return true;
}

bool loan_log::record_lend_titles(const QString &titles, const QString &disc_choice, const QString &borrower,
                                  const QDateTime &now)
{
    const QStringList discs = discs_of(disc_choice);
    if (discs.isEmpty())
        return true; // the change writes nothing either
    bool ok = false;
    bool exists = table_exists(ok);
    if (!ok)
        return false;
    const QString time = stored_time(now);
    for (const QString &disc : discs) {
        if (exists && !m_run(return_before_lend_statement, {time, disc, titles, disc, borrower, borrower}, true))
            return false;
    }
    const QString disc_array = QStringLiteral("[\"") + discs.join(QStringLiteral("\",\"")) + QStringLiteral("\"]");
    if (!exists) {
        // The table comes with the first loan it keeps.
        if (!m_run(loans_to_write_statement, {titles, disc_array, borrower, borrower}, true))
            return false;
        int count = 0;
        while (m_query.next())
            count = m_query.value(0).toInt();
        if (count == 0)
            return true;
        if (!need_table(exists))
            return false;
    }
    return m_run(lend_titles_statement, {borrower, time, titles, disc_array, borrower, borrower}, true);
}

bool loan_log::record_return(const QString &title, const QString &disc_choice, const QDateTime &now)
{
    const QStringList discs = discs_of(disc_choice);
    bool ok = false;
    if (discs.isEmpty() || !table_exists(ok))
        return ok || discs.isEmpty();
    for (const QString &disc : discs) {
        if (!m_run(return_statement, {stored_time(now), disc, title}, true))
            return false;
    }
    return true;
}

bool loan_log::record_update(qlonglong id, const QString &new_type, const QString &borrower, const QDateTime &now)
{
    // Without a borrower the update keeps the lending columns as they are.
    const QStringList targets = discs_of(new_type);
    if (borrower.isEmpty() || targets.isEmpty())
        return true;
    bool ok = false;
    bool exists = table_exists(ok);
    QVector<film_discs> films;
    QVector<open_loan> loans;
    if (!ok || !read_films(QStringLiteral("f.Id=?;"), id, exists, films, loans))
        return false;
    if (films.isEmpty())
        return true;

    const film_discs &before = films.first();
    const QString time = stored_time(now);
    QVector<qlonglong> done; // loans closed or moved by this update
    const auto open_loan_of = [&](const QString &disc, const QString *with_borrower) -> const open_loan * {
        for (const open_loan &loan : std::as_const(loans)) {
            if (loan.disc == disc && !done.contains(loan.row) && (!with_borrower || loan.borrower == *with_borrower))
                return &loan;
        }
        return nullptr;
    };

    // The discs the new type lends to the borrower.
    for (const QString &disc : targets) {
        if (before.lent_to(disc, borrower))
            continue; // the loan goes on
        while (const open_loan *other = open_loan_of(disc, nullptr)) {
            if (!close(*other, time))
                return false;
            done.append(other->row);
        }
        const QString from = other_disc(disc);
        if (!before.lent_to(from, borrower)) {
            if (!need_table(exists) || !open(before, disc, borrower, time))
                return false;
            continue;
        }
        // The borrower had the other disc: the loan is the same one, with
        // its date, or without one when it was lent before dates were kept.
        const open_loan *carried = open_loan_of(from, &borrower);
        if (!carried)
            continue;
        if (targets.contains(from)) {
            if (!open(before, disc, borrower, carried->lent_on))
                return false;
        } else {
            if (!move(*carried, disc))
                return false;
            done.append(carried->row);
        }
    }
    // The discs the new type no longer has lent come back.
    for (const QString &disc : {kino::type_dvd, kino::type_bluray}) {
        if (targets.contains(disc))
            continue;
        while (const open_loan *left = open_loan_of(disc, nullptr)) {
            if (!close(*left, time))
                return false;
            done.append(left->row);
        }
    }
    return true;
}

bool loan_log::record_delete(const QString &title, const QDateTime &now)
{
    bool ok = false;
    if (!table_exists(ok))
        return ok;
    return m_run(delete_statement, {stored_time(now), title}, true);
}

bool loan_log::record_delete_titles(const QString &titles, const QDateTime &now)
{
    bool ok = false;
    if (!table_exists(ok))
        return ok;
    return m_run(delete_titles_statement, {stored_time(now), titles}, true);
}

bool loan_log::reinitialise(const QDateTime &now)
{
    bool ok = false;
    if (!table_exists(ok))
        return ok;
    return m_run(reinitialise_statement, {stored_time(now)}, true);
}

bool loan_log::ensure_lent_index(bool is_change)
{
    if (!m_run(table_count_statement, {}, is_change))
        return false;
    bool exists = false;
    while (m_query.next())
        exists = m_query.value(0).toInt() == 1;
    return !exists || m_run(lent_index_statement, {}, is_change);
}

bool loan_log::carry_old_table(bool is_change, bool &ok)
{
    ok = m_run(QStringLiteral("SELECT group_concat(name, ',') FROM "
                              "(SELECT name FROM pragma_table_info('loans') ORDER BY cid);"),
               {}, is_change);
    QString columns;
    while (ok && m_query.next())
        columns = m_query.value(0).toString();
    // A table of these columns with due dates after them is one of this
    // program's too.
    if (!ok || (columns != own_columns && columns != own_columns + QStringLiteral(",due_on")))
        return false; // no such table, or another tool's: it stays as it is
    // The old index goes with the table under its old name; the table's own
    // index replaces it.
    ok = m_run(carry_statement, {}, is_change)
        && m_run(QStringLiteral("DROP INDEX IF EXISTS loans_film_id;"), {}, is_change)
        && m_run(index_statement, {}, is_change);
    return ok;
}

bool loan_log::carry_old_table()
{
    if (!m_run(QStringLiteral("SAVEPOINT carry_loans;"), {}, false))
        return false;
    bool ok = false;
    const bool carried = carry_old_table(false, ok);
    if (!ok)
        m_run(QStringLiteral("ROLLBACK TO carry_loans;"), {}, false);
    return m_run(QStringLiteral("RELEASE carry_loans;"), {}, false) && carried;
}

bool loan_log::select_title_history(const QString &title)
{
    return m_run(with_due(history_statement, true), {title}, false)
        || m_run(with_due(history_statement, false), {title}, false);
}

bool loan_log::select_borrower_loans(const QString &title)
{
    // Tried first without looking for the table, as select_title_loans().
    // Without it no loan is known by its borrower: the title's rows alone.
    return m_run(with_due(borrower_loans, true), {title, title, title}, false)
        || m_run(with_due(borrower_loans, false), {title, title, title}, false)
        || m_run(QStringLiteral("SELECT f.Id,f.type,f.dvd_lent,f.bluray_lent,f.dvd_lent_to,f.bluray_lent_to,"
                                "NULL,NULL,NULL,f.title,1,NULL FROM films f WHERE f.title IS ?;"),
                 {title}, false);
}

bool loan_log::select_title_loans(const QString &title)
{
    const QString where = QStringLiteral("f.title IS ?;");
    // Tried first without looking for the table: a tooltip is asked for often.
    return m_run(with_due(films_with_loans, true) + where, {title}, false)
        || m_run(with_due(films_with_loans, false) + where, {title}, false)
        || m_run(films_alone + where, {title}, false);
}

bool loan_log::select_open_loans()
{
    return m_run(with_due(open_loans_statement, true), {}, false)
        || m_run(with_due(open_loans_statement, false), {}, false) || m_run(lent_films_statement, {}, false);
}

bool loan_log::set_due_date(qlonglong film_id, const QString &disc, const QString &borrower, const QDate &due)
{
    bool ok = false;
    bool exists = table_exists(ok);
    if (!ok || !need_table(exists))
        return false;
    if (!m_run(due_column_count, {}, true))
        return false;
    bool has_column = false;
    while (m_query.next())
        has_column = m_query.value(0).toInt() == 1;
    if (!has_column && !m_run(due_column_statement, {}, true))
        return false;
    const QVariant due_text = due.isValid() ? QVariant(due.toString(Qt::ISODate)) : QVariant();
    if (!m_run(set_due_statement, {due_text, film_id, disc, borrower}, true))
        return false;
    if (m_query.numRowsAffected() > 0 || !due.isValid())
        return true;
    return m_run(undated_loan_statement, {disc, borrower, due_text, film_id}, true);
}
