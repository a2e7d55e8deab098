// The requests of the catalogue: one row of the table per request code,
// with the statements it runs.

#include "sql_functions.h"

#include "common/constants.h"
#include "store/list_reading.h"
#include "store/loan_log.h"
#include "store/sqlite_codes.h"
#include "store/title_groups.h"
#include "store/title_indexes.h"
#include "store/title_keys.h"
#include "store/title_search_index.h"

#include <QDateTime>

namespace {

// keyed_list_columns begins with these seven columns in the same order, so a reader by position
// finds type at 0 and is_combo at 6 with either. Neither text ends in a space: what is appended
// has to begin with one.
const QString list_columns
    = QStringLiteral("SELECT type,title,dvd_lent,bluray_lent,dvd_lent_to,bluray_lent_to,is_combo FROM films");

// The list's columns with the row's identity and sort key after them, which
// let the title list place a changed row without reading the others.
const QString keyed_list_columns = QStringLiteral(
    "SELECT type,title,dvd_lent,bluray_lent,dvd_lent_to,bluray_lent_to,is_combo,Id,sort_title FROM films");

// The title is not unique, so several rows may share one and the Id alone tells them apart.
// AUTOINCREMENT keeps the Id of a deleted row from being given to a new one while the table lives.
// SQLite does not enforce the VARCHAR lengths.
const QString films_create_statement
    = QStringLiteral("CREATE TABLE films (Id INTEGER PRIMARY KEY AUTOINCREMENT, type VARCHAR(15), title VARCHAR(100), "
                     "dvd_lent INTEGER, bluray_lent INTEGER, dvd_lent_to VARCHAR(20), bluray_lent_to VARCHAR(20), "
                     "is_combo INTEGER, sort_title VARCHAR(100));");

// These three statements run in two places, after a new films table is made and in
// ensure_title_index for a file that already has one.
const QString title_index_statement = title_indexes::by_title();
const QString list_order_index_statement = title_indexes::in_list_order();
const QString title_order_index_statement = title_indexes::by_title_nocase();

const QString borrowers_create_statement = QStringLiteral("CREATE TABLE borrowers ( names  VARCHAR(20) );");

// Titles of equal keys keep the order of their rows, so that a list read
// again, or patched after a change, shows them in the same order.
QString list_statement(const QString &where)
{
    // The condition is either empty or starts with a space, as group_where() returns it.
    // select_list_order repeats this ORDER BY, and the two have to change together.
    return keyed_list_columns + where + QStringLiteral(" ORDER BY sort_title COLLATE NOCASE, Id;");
}

// The titles of one group of the display modes and the statistics line.
QString group_where(unsigned char group)
{
    // search_lent_titles appends " AND ..." to this text. AND binds tighter than OR, so a
    // condition with an OR at its outer level needs parentheses of its own.
    return QStringLiteral(" WHERE ") + title_group::condition(group);
}

QString group_count(unsigned char group)
{
    return QStringLiteral("SELECT count(*) FROM films") + group_where(group) + QLatin1Char(';');
}

// The name is pasted into the statement, not bound, so it has to be a fixed name of the program:
// the callers pass "films" and "borrowers". The count is 0 when nothing in the schema has that
// name.
QString table_count(const QString &table)
{
    return QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE NAME IS '%1';").arg(table);
}

// When a loan began: the day given (at noon, so no time zone moves it to
// another day), else now.
QDateTime loan_start(const QString &day)
{
    // An empty text or an impossible day such as 30 February gives an invalid date, and the loan
    // then begins now.
    const QDate date = QDate::fromString(day, Qt::ISODate);
    return date.isValid() ? QDateTime(date, QTime(12, 0)) : QDateTime::currentDateTime();
}

} // namespace

// Looks the code up in the table and returns its row, whose lambda does the work on the object and
// arguments handed to it. The lambdas capture nothing and reach the private members because they
// are written inside a member function. The flag after the code is true for the requests that
// change titles or loans, and false for the reads, the borrowers table, ensure_title_index and
// execute_sql.
const sql_functions::request_entry *sql_functions::find_request(request code)
{
    using db = sql_functions;
    using args = request_arguments;
    // Static, so that the pointer returned stays valid after the call.
    static const request_entry table[] = {
        {request::select_all_titles, false, [](db &d, const args &) { d.exec(list_statement(QString())); }},
        {request::select_dvd_titles, false,
         [](db &d, const args &) { d.exec(list_statement(group_where(title_group::dvd))); }},
        {request::select_bluray_titles, false,
         [](db &d, const args &) { d.exec(list_statement(group_where(title_group::bluray))); }},
        {request::select_combo_titles, false,
         [](db &d, const args &) { d.exec(list_statement(group_where(title_group::combo))); }},
        {request::select_lent_titles, false,
         [](db &d, const args &) { d.exec(list_statement(group_where(title_group::lent))); }},
        {request::select_title, false,
         [](db &d, const args &a) { d.exec(list_columns + QStringLiteral(" WHERE title IS ?;"), {a.title}); }},
        {request::search_titles, false,
         [](db &d, const args &a) {
             // The fragment is bound and joined to its wildcards by SQLite, so a quote in it
             // cannot end the literal: "lie" becomes '%lie%' and finds "Alien". LIKE ignores case
             // for ASCII letters only. The rows come in the order of the title itself, not of
             // sort_title as in the full lists.
             d.search(QStringLiteral("SELECT count(*) FROM films WHERE title LIKE '%' || ? || '%';"),
                      keyed_list_columns
                          + QStringLiteral(" WHERE title LIKE '%' || ? || '%' ORDER BY title COLLATE NOCASE, Id;"),
                      a.title);
         }},
        {request::search_lent_titles, false,
         [](db &d, const args &a) {
             // One condition serves both statements, so that the count and the rows speak of the
             // same titles.
             const QString lent_and_found
                 = group_where(title_group::lent) + QStringLiteral(" AND title LIKE '%' || ? || '%'");
             // These rows have six columns, without is_combo, Id and sort_title: a reader must not
             // ask for position 6 or beyond.
             d.search(QStringLiteral("SELECT count(*) FROM films") + lent_and_found + QLatin1Char(';'),
                      QStringLiteral("SELECT type,title,dvd_lent,bluray_lent,dvd_lent_to,bluray_lent_to FROM films")
                          + lent_and_found + QStringLiteral(" ORDER BY title COLLATE NOCASE;"),
                      a.title);
         }},
        // In the order of the index of the titles: each title's rows by Id.
        {request::select_rows_of_titles, false,
         [](db &d, const args &a) {
             // Here a.sql holds a JSON array of titles, not a statement. ["Alien","Heat"] is one
             // bound value however many titles it lists, so the limit on bound values does not
             // matter, and a title listed twice still gives its rows once.
             d.exec(list_columns
                        + QStringLiteral(" WHERE title IN (SELECT value FROM json_each(?)) ORDER BY title, Id;"),
                    {a.sql});
         }},
        {request::select_title_with_id, false,
         [](db &d, const args &a) {
             // The Id comes first and moves the other columns up by one against list_columns: type
             // is at 1, title at 2. Every row of the title is returned, in no stated order.
             d.exec(QStringLiteral("SELECT Id,type,title,dvd_lent,bluray_lent,dvd_lent_to,bluray_lent_to "
                                   "FROM films WHERE title IS ?;"),
                    {a.title});
         }},
        {request::count_by_category, false,
         [](db &d, const args &) {
             // read_count() returns nothing and each count has its own field, so one that cannot
             // be read does not stop those after it.
             statistics &s = *d.m_statistics;
             d.read_count(group_count(title_group::dvd), {}, s.dvd);
             d.read_count(group_count(title_group::bluray), {}, s.bluray);
             d.read_count(group_count(title_group::combo), {}, s.combo);
             d.read_count(group_count(title_group::lent), {}, s.lent);
         }},
        {request::count_all_titles, false,
         [](db &d, const args &) {
             d.read_count(QStringLiteral("SELECT count(*) FROM films;"), {}, d.m_statistics->total);
         }},
        {request::insert_title, true,
         [](db &d, const args &a) {
             // A new title has '' in both lent columns, which stays text even in an INTEGER
             // column, and NULL in both borrower columns, while a returned one has 0 and ''. A
             // test for "not lent" has to accept these forms. An existing row of the same title is
             // no obstacle: a second one is added.
             d.exec(QStringLiteral("INSERT INTO films (type,title,dvd_lent,bluray_lent,is_combo,sort_title) "
                                   "VALUES (?,?,'','',?,?);"),
                    {a.type, a.title, kino::is_combo_type(a.type) ? 1 : 0, make_sort_title(a.title)}, true);
         }},
        {request::delete_title, true,
         [](db &d, const args &a) {
             // The loans are recorded while the rows still exist, and the deletion follows in the
             // same transaction, so neither is kept without the other.
             d.write_with_loans([&] { return d.m_loans->record_delete(a.title, QDateTime::currentDateTime()); },
                                [&] {
                                    // Noted before the DELETE, since afterwards no row with this
                                    // title is left to be found.
                                    d.note_rows_of(a.title);
                                    // The = matches no row for a NULL value, where the IS of the
                                    // lending statements would match rows whose title is NULL.
                                    return d.exec(QStringLiteral("DELETE FROM films WHERE title = ?;"), {a.title},
                                                  true);
                                });
         }},
        {request::delete_titles, true,
         [](db &d, const args &a) {
             // a.sql is the JSON array of the titles to delete. The steps and their order are
             // those of delete_title, with one statement for all the titles.
             d.write_with_loans([&] { return d.m_loans->record_delete_titles(a.sql, QDateTime::currentDateTime()); },
                                [&] {
                                    // As for a single title, the rows have to be noted while they
                                    // are still there.
                                    d.note_rows_of_titles(a.sql);
                                    return d.exec(QStringLiteral("DELETE FROM films WHERE title IN "
                                                                 "(SELECT value FROM json_each(?));"),
                                                  {a.sql}, true);
                                });
         }},
        {request::update_title, true,
         [](db &d, const args &a) {
             // The row is found by its Id because the title may be what changes: a.title is the
             // new one, and other rows of the old title stay as they are.
             d.write_with_loans(
                 [&] {
                     // An id that is not a number becomes 0, which AUTOINCREMENT does not hand
                     // out, as it starts at 1. The UPDATE then matches no row, and SQLite does not
                     // count that as an error.
                     return d.m_loans->record_update(a.id.toLongLong(), a.type, a.borrower,
                                                     QDateTime::currentDateTime());
                 },
                 [&] { return d.write_update(a.title, a.type, a.borrower, a.id); });
         }},
        {request::lend_title, true,
         [](db &d, const args &a) {
             // Every row of the title is marked as lent, whatever type it is stored with.
             d.write_with_loans(
                 [&] { return d.m_loans->record_lend(a.title, a.type, a.borrower, QDateTime::currentDateTime()); },
                 [&] {
                     // The values follow the order of the question marks. For one disc these are
                     // borrower and title; for both discs the borrower comes twice, once for each
                     // column.
                     return d.write_lending(
                         QStringLiteral("UPDATE films SET dvd_lent=1,dvd_lent_to=? WHERE title IS ?;"),
                         QStringLiteral("UPDATE films SET bluray_lent=1,bluray_lent_to=? WHERE title IS ?;"),
                         QStringLiteral("UPDATE films SET dvd_lent=1,bluray_lent=1,dvd_lent_to=?,bluray_lent_to=? "
                                        "WHERE title IS ?;"),
                         a.type, {a.borrower, a.title}, {a.borrower, a.borrower, a.title});
                 });
         }},
        {request::lend_titles, true,
         [](db &d, const args &a) {
             // As lend_title, for all the titles in the JSON array that a.sql holds, with one
             // borrower and one type for all of them.
             d.write_with_loans(
                 [&] { return d.m_loans->record_lend_titles(a.sql, a.type, a.borrower, QDateTime::currentDateTime()); },
                 [&] {
                     return d.write_lending(
                         QStringLiteral("UPDATE films SET dvd_lent=1,dvd_lent_to=? WHERE title IN "
                                        "(SELECT value FROM json_each(?));"),
                         QStringLiteral("UPDATE films SET bluray_lent=1,bluray_lent_to=? WHERE title IN "
                                        "(SELECT value FROM json_each(?));"),
                         QStringLiteral("UPDATE films SET dvd_lent=1,bluray_lent=1,dvd_lent_to=?,bluray_lent_to=? "
                                        "WHERE title IN (SELECT value FROM json_each(?));"),
                         a.type, {a.borrower, a.sql}, {a.borrower, a.borrower, a.sql});
                 });
         }},
        // The one row of this Id: an imported title that shares its name with others.
        {request::lend_title_with_id, true,
         [](db &d, const args &a) {
             // In this request a.sql is neither a statement nor an array but the day the loan
             // began, which loan_start() reads.
             const qlonglong id = a.id.toLongLong();
             d.write_with_loans(
                 [&] { return d.m_loans->record_lend_row(id, a.type, a.borrower, loan_start(a.sql)); },
                 [&] {
                     // Selected by Id and not by title, so other rows that share the title are not
                     // marked as lent.
                     return d.write_lending(
                         QStringLiteral("UPDATE films SET dvd_lent=1,dvd_lent_to=? WHERE Id=?;"),
                         QStringLiteral("UPDATE films SET bluray_lent=1,bluray_lent_to=? WHERE Id=?;"),
                         QStringLiteral("UPDATE films SET dvd_lent=1,bluray_lent=1,dvd_lent_to=?,bluray_lent_to=? "
                                        "WHERE Id=?;"),
                         a.type, {a.borrower, id}, {a.borrower, a.borrower, id});
                 });
         }},
        {request::return_title, true,
         [](db &d, const args &a) {
             // The loan log is written first, while the films rows still hold the borrower that
             // the change empties.
             d.write_with_loans(
                 [&] { return d.m_loans->record_return(a.title, a.type, QDateTime::currentDateTime()); },
                 [&] {
                     // Nothing but the title is bound, as the new values stand in the statements,
                     // so the list of values is the same for one disc and for both.
                     return d.write_lending(
                         QStringLiteral("UPDATE films SET dvd_lent=0,dvd_lent_to='' WHERE title IS ?;"),
                         QStringLiteral("UPDATE films SET bluray_lent=0,bluray_lent_to='' WHERE title IS ?;"),
                         QStringLiteral("UPDATE films SET dvd_lent=0,bluray_lent=0,dvd_lent_to='',bluray_lent_to='' "
                                        "WHERE title IS ?;"),
                         a.type, {a.title}, {a.title});
                 });
         }},
        // The titles go: their open loans end, the history stays.
        {request::recreate_films_table, true,
         [](db &d, const args &) {
             // SQLite undoes DROP and CREATE like any other change. When a later step fails, the
             // rollback brings back the old table with its titles, and the loans as they were.
             d.write_with_loans([&] { return d.m_loans->reinitialise(QDateTime::currentDateTime()); },
                                [&] {
                                    d.exec(QStringLiteral("DROP TABLE films;")); // fails on a new file, silently
                                    d.m_result->succeeded = true; // the creation decides
                                    // The letters' index of the titles gone, which is not theirs.
                                    const auto new_search_index = [&d] {
                                        // Copies of a QSqlDatabase share one connection, so this
                                        // work belongs to the same transaction as the new table.
                                        QSqlDatabase database = d.connection();
                                        title_search_index::drop(database);
                                        title_search_index::ensure(database);
                                        return true; // the filter searches without it
                                    };
                                    // The table comes first because the indexes are built on it;
                                    // the old ones went with the dropped table. The chain stops at
                                    // the first failure, and its false makes write_with_loans()
                                    // undo everything.
                                    return d.exec(films_create_statement, {}, true)
                                        && d.exec(title_index_statement, {}, true)
                                        && d.exec(list_order_index_statement, {}, true)
                                        && d.exec(title_order_index_statement, {}, true)
                                        && d.m_loans->ensure_lent_index(true) && new_search_index();
                                });
         }},
        {request::check_films_table, false, [](db &d, const args &) { d.read_table_exists(QStringLiteral("films")); }},
        {request::find_title_type, false,
         [](db &d, const args &a) {
             // With several rows of the title the type of the last one read stays in found_type;
             // with no row it keeps what it held.
             if (d.exec(QStringLiteral("SELECT type FROM films WHERE title IS ?;"), {a.title})) {
                 while (d.m_result->query.next())
                     d.m_result->found_type = d.m_result->query.value(0).toString();
             }
         }},
        {request::execute_sql, false,
         [](db &d, const args &a) {
             if (d.m_batch.active())
                 d.m_result->query.rows() = QSqlQuery(d.connection());
             // The text runs as it stands, without bound values and without going through exec(),
             // so the outcome is stored by hand.
             d.m_result->succeeded = d.m_result->query.exec(a.sql);
         }},
        {request::select_all_films_raw, false,
         [](db &d, const args &) { d.exec(QStringLiteral("SELECT * FROM films;")); }},
        {request::select_borrower_names, false,
         [](db &d, const args &) { d.exec(QStringLiteral("SELECT * FROM borrowers ORDER BY names COLLATE NOCASE;")); }},
        {request::check_borrowers_table, false,
         [](db &d, const args &) { d.read_table_exists(QStringLiteral("borrowers")); }},
        {request::recreate_borrowers_table, false,
         [](db &d, const args &) {
             // The result of the DROP is ignored, since there may be no such table yet. It has to
             // come first, as CREATE fails while the name is taken.
             d.exec(QStringLiteral("DROP TABLE borrowers;"));
             d.exec(borrowers_create_statement, {}, true);
         }},
        {request::insert_borrower_name, false,
         [](db &d, const args &a) {
             // Stored with the loans of a batch, a name that cannot be kept (a
             // borrowers table of another shape) is let go: the loans still count.
             d.exec(QStringLiteral("INSERT INTO borrowers (names) VALUES (?);"), {a.borrower}, !d.m_batch.active());
         }},
        {request::ensure_title_index, false,
         [](db &d, const args &) {
             // An old file without films stays as it is.
             if (d.exec(title_index_statement) && d.exec(list_order_index_statement)
                 && d.exec(title_order_index_statement)) {
                 QSqlDatabase database = d.connection();
                 title_search_index::ensure(database);
             }
             // These two stand outside the condition, so the loans are looked after even when a
             // title index could not be made.
             d.m_loans->carry_old_table();
             d.m_loans->ensure_lent_index(false);
         }},
        {request::select_title_loans, false,
         [](db &d, const args &a) { d.m_result->succeeded = d.m_loans->select_title_loans(a.title); }},
        {request::select_title_history, false,
         [](db &d, const args &a) { d.m_result->succeeded = d.m_loans->select_title_history(a.title); }},
        {request::select_borrower_loans, false,
         [](db &d, const args &a) { d.m_result->succeeded = d.m_loans->select_borrower_loans(a.title); }},
        {request::select_open_loans, false,
         [](db &d, const args &) { d.m_result->succeeded = d.m_loans->select_open_loans(); }},
        {request::set_loan_due, true,
         [](db &d, const args &a) {
             // a.title carries the due day as ISO text here. A text that is no date gives an
             // invalid QDate, which is passed on as it is.
             const QDate due = QDate::fromString(a.title, Qt::ISODate);
             // The films table has no column for a due day, so the second step has nothing to
             // write and just reports success.
             d.write_with_loans([&] { return d.m_loans->set_due_date(a.id.toLongLong(), a.type, a.borrower, due); },
                                [] { return true; });
         }},
        {request::select_list_order, false,
         [](db &d, const args &) {
             // Two columns a row, the Id and its group, sorted exactly as list_statement() sorts,
             // so the Ids line up with the rows of the title list.
             d.exec(QStringLiteral("SELECT Id,") + title_group::expression()
                    + QStringLiteral(" FROM films ORDER BY sort_title COLLATE NOCASE, Id;"));
         }},
        {request::select_found_order, false,
         [](db &d, const args &a) {
             // A text of three letters or more between its wildcards is
             // looked for among the candidates of the titles' letter index.
             const QString match = title_search_index::match_text(a.title);
             // The index is a help, not a condition: with a shorter text, or a file without the
             // index, the LIKE below looks through the titles. It sorts as search_titles does, so
             // the Ids come in the order of that request's rows.
             if (!match.isEmpty() && title_search_index::in_place(d.connection()))
                 d.exec(title_search_index::found_statement(), {match, a.title});
             else
                 d.exec(QStringLiteral("SELECT Id FROM films WHERE title LIKE '%' || ? || '%' "
                                       "ORDER BY title COLLATE NOCASE, Id;"),
                        {a.title});
         }},
        {request::select_list_rows_of_title, false,
         [](db &d, const args &a) { d.exec(keyed_list_columns + QStringLiteral(" WHERE title IS ?;"), {a.title}); }},
        {request::select_list_row_with_id, false,
         [](db &d, const args &a) {
             // No row in the answer means that the title of this Id is gone.
             d.exec(keyed_list_columns + QStringLiteral(" WHERE Id = ?;"), {a.id.toLongLong()});
         }},
    };
    // The first row with the code wins, so a code should stand in the table once; a second entry
    // for it would not be reached.
    for (const request_entry &entry : table) {
        if (entry.code == code)
            return &entry;
    }
    return nullptr; // the batch's own codes: run_query handles them
}

// Runs a count and stores it as text in target. A count(*) gives exactly one row, so the loop at
// the end runs once. After a failure that does not mean a damaged file, a lock for instance,
// target keeps its earlier value: "12" stays "12".
void sql_functions::read_count(const QString &statement, const QVariantList &values, QString &target)
{
    if (!exec(statement, values)) {
        // A count that broken pages keep from being read shows none, not
        // the count of an earlier read.
        const int code = sqlite_code::primary(m_result->query.lastError());
        // The comparison is with the primary code, so extended ones are caught too: 267 & 0xff is
        // 11, which is corrupt.
        if (code == sqlite_code::corrupt || code == sqlite_code::notadb)
            target.clear();
        return;
    }
    while (m_result->query.next())
        target = m_result->query.value(0).toString();
}

// Sets m_result->table_exists from the schema. When the schema cannot be read, the field keeps the
// value it had before the call.
void sql_functions::read_table_exists(const QString &table)
{
    if (!exec(table_count(table)))
        return;
    while (m_result->query.next())
        m_result->table_exists = m_result->query.value(0).toInt() == 1;
}

// Counts first and fetches the rows only when there are some. Both statements take the fragment as
// their single bound value. A count that fails leaves m_result->count untouched.
void sql_functions::search(const QString &count_statement, const QString &select_statement, const QString &fragment)
{
    if (exec(count_statement, {fragment})) {
        while (m_result->query.next())
            m_result->count = m_result->query.value(0).toInt();
    }
    // The count had to be copied out by now, because the next exec() uses the same query and
    // replaces its rows. With nothing found, the query stays at the end of the count and gives no
    // further row.
    if (m_result->count < 1)
        return;
    exec(select_statement, {fragment});
}

// Runs the loan log's step and the change of the titles as one unit. Standing alone, it opens a
// savepoint, releases it when both return true and rolls back otherwise. Within a batch or an open
// transaction it just runs the two and returns the outcome, leaving commit or rollback to whoever
// opened it.
bool sql_functions::write_with_loans(const std::function<bool()> &record, const std::function<bool()> &change)
{
    // With a transaction already open, the ROLLBACK below would also undo the changes made in it
    // before this one, so then no savepoint is made here.
    const bool own = !m_batch.active() && !m_in_transaction;
    if (own && !exec(QStringLiteral("SAVEPOINT title_change;"), {}, true))
        return false;
    // The order matters: the log is written while the titles are as they were before the change.
    // If it fails, the change is not run.
    const bool written = record() && change();
    if (!own)
        return written;
    // Releasing a savepoint that began the transaction is a commit. It can fail like one, and then
    // the changes are rolled back too.
    if (written && exec(QStringLiteral("RELEASE title_change;"), {}, true))
        return true;
    // The savepoint began the transaction: all of it goes.
    exec(QStringLiteral("ROLLBACK;"));
    // Set after the ROLLBACK, so that the caller sees the failed change whatever became of the
    // ROLLBACK itself.
    m_result->succeeded = false;
    return false;
}

// Writes title, type and sort key of one row and, given a borrower, its lending. For a DVD and
// "Ann" the values are 1 and '' for the flags, "Ann" and '' for the borrowers; a combo gets 1 and
// "Ann" twice. Without a borrower all four are NULL, and coalesce(NULL, dvd_lent) is the old
// dvd_lent.
bool sql_functions::write_update(const QString &title, const QString &type, const QString &borrower, const QString &id)
{
    const bool combo = kino::is_combo_type(type);
    if (!combo && type != kino::type_dvd && type != kino::type_bluray)
        return true; // another type writes nothing
    // A disc the new type has goes to the borrower; the other one is emptied.
    // Without a borrower the lending columns keep what they hold (NULL binds
    // keep the column).
    const bool lent = !borrower.isEmpty();
    const bool dvd = combo || type == kino::type_dvd;
    const bool bluray = combo || type == kino::type_bluray;
    // QString("") is empty but not null and is stored as ''. A null QString() would be bound as
    // NULL, and coalesce would then keep the old lending instead of emptying it.
    const auto flag = [lent](bool has) { return lent ? (has ? QVariant(1) : QVariant(QString(""))) : QVariant(); };
    const auto to = [lent, &borrower](bool has) { return lent ? QVariant(has ? borrower : QString("")) : QVariant(); };
    // sort_title is made again from the new title, as the lists sort by it and a stale key would
    // leave the row at its old place.
    return exec(QStringLiteral("UPDATE films SET type=?,title=?,dvd_lent=coalesce(?,dvd_lent),"
                               "bluray_lent=coalesce(?,bluray_lent),dvd_lent_to=coalesce(?,dvd_lent_to),"
                               "bluray_lent_to=coalesce(?,bluray_lent_to),is_combo=?,sort_title=? WHERE Id=?;"),
                {type, title, flag(dvd), flag(bluray), to(dvd), to(bluray), combo ? 1 : 0, make_sort_title(title),
                 id.toLongLong()},
                true);
}

// Picks one of three statements by the type and runs it. The DVD and Blu-ray statements share one
// list of values, so their question marks have to stand in the same order.
bool sql_functions::write_lending(const QString &statement_dvd, const QString &statement_bluray,
                                  const QString &statement_both, const QString &type,
                                  const QVariantList &one_disc_values, const QVariantList &both_values)
{
    // The type argument decides which discs change, not the stored type.
    if (type == kino::type_dvd)
        return exec(statement_dvd, one_disc_values, true);
    if (type == kino::type_bluray)
        return exec(statement_bluray, one_disc_values, true);
    if (kino::is_combo_type(type))
        return exec(statement_both, both_values, true);
    // An unknown type touches no title and is not a failure: with true, write_with_loans() goes on
    // to keep what the log wrote.
    return true;
}
