#pragma once

#include "store/database_connection.h"
#include "store/database_file_guard.h"
#include "store/file_identity.h"
#include "store/shared_query.h"
#include "store/statement_batch.h"
#include "store/title_changes.h"

#include <QCoreApplication>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class loan_log;
class store_reports;

// What the last request left for its caller. The query is forward-only:
// step through it once with next(), to the end, before the next request.
struct query_result
{
    shared_query query;
    int count = 0; // match count of the last search request
    bool table_exists = false; // answer of the last table check
    QString found_type; // type found by the last find_title_type
    bool succeeded = false; // every statement of the last request ran
};

// The five count texts of the statistics line, as the counting requests
// wrote them last.
struct statistics
{
    QString total;
    QString dvd;
    QString bluray;
    QString combo;
    QString lent;
};

// The requests of the catalogue, by their stable codes.
enum class request : int {
    select_all_titles = 0,
    select_dvd_titles = 1,
    select_bluray_titles = 2,
    select_combo_titles = 3,
    select_lent_titles = 4,
    select_title = 5,
    search_titles = 6,
    search_lent_titles = 7,
    select_title_with_id = 8,
    count_by_category = 10,
    count_all_titles = 11,
    insert_title = 12,
    delete_title = 13,
    update_title = 14,
    lend_title = 15,
    return_title = 16,
    recreate_films_table = 18,
    check_films_table = 19,
    find_title_type = 20,
    execute_sql = 21,
    select_all_films_raw = 22,
    select_borrower_names = 23,
    check_borrowers_table = 24,
    recreate_borrowers_table = 25,
    insert_borrower_name = 26,
    // At start: the index of the titles, and the loans of an earlier version
    // under the table name of this one.
    ensure_title_index = 27,
    // A batch of changes: one opening of the connection and one transaction
    // for every request up to its commit or rollback (see change_batch).
    begin_batch = 28,
    commit_batch = 29,
    rollback_batch = 30,
    // The rows of a title with the loans still open on them (see loan_log),
    // read for a tooltip: a failed opening is not reported.
    select_title_loans = 31,
    // As lend_title, for the one row whose Id is `id` (an imported title
    // that shares its name with other titles). `sql`, when not empty, is
    // the day the loan began (yyyy-MM-dd), as the imported list says it.
    lend_title_with_id = 32,
    // For the other tooltips, read the same way: every loan ever recorded on
    // a title, and the titles its borrowers have now (see loan_log).
    select_title_history = 33,
    select_borrower_loans = 34,
    // The list's own reading of changed titles: the rows of one title, or
    // the row with one Id, with the list's columns followed by Id and
    // sort_title.
    select_list_rows_of_title = 35,
    select_list_row_with_id = 36,
    // The list of every title in its order: Id and the groups it counts in
    // (title_group, title_groups.h), one row per title.
    select_list_order = 37,
    // The Ids of the titles search_titles finds, in its order.
    select_found_order = 38,
    // Every disc lent now with its loan (see loan_log::select_open_loans);
    // read for the marks of the list as well, so a failed opening is not
    // reported: the caller says it.
    select_open_loans = 39,
    // The due date of one lent disc: `id` the title's Id, `type` the disc,
    // `borrower` who has it, `title` the date (yyyy-MM-dd), empty to take
    // it away.
    set_loan_due = 40,
    // The rows of several titles read at once, `sql` naming them
    // (titles_argument()): the columns of select_title, the rows of each
    // title together and in the order select_title gives them.
    select_rows_of_titles = 41,
    // delete_title for every title `sql` names (titles_argument()), in a
    // few statements whatever their number.
    delete_titles = 42,
    // lend_title for every title `sql` names (titles_argument()), each named
    // once, in a few statements whatever their number.
    lend_titles = 43,
};

// The columns of the list requests (select_all_titles to
// select_lent_titles, search_titles, select_list_rows_of_title,
// select_list_row_with_id)
// after the seven that every list reader reads by position.
namespace list_column {
constexpr int id = 7;
constexpr int sort_title = 8;
} // namespace list_column

// Owner of the program's one database connection and the only way to run
// SQL. Every caller value is a bound value; only execute_sql runs a
// statement as given (the upgrade's own dump lines). It shows nothing: what
// the user must hear, and every change that reached the file, goes to the
// reports it is given (the main window).
class sql_functions
{
    Q_DECLARE_TR_FUNCTIONS(sql_functions)

public:
    // Whether the toolkit has the SQLite driver; the program cannot run without it.
    static bool driver_available();
    // What the user is told when the driver is missing.
    static QString driver_missing_title();
    static QString driver_missing_text();

    // How the program uses its database. The window reads and writes it: it
    // makes a new one, brings a lost one back from its backup and sets a
    // damaged one aside. A reader (the exports run from the command line)
    // only reads it: a file that is no sound catalogue is reported and left
    // exactly as it is, and no request can change it.
    enum class use { read_write, read_only };

    // Without reports (benchmarks, tests of the store) nothing is said and
    // nothing is marked.
    sql_functions(store_reports *reports, const QString &database_path, use mode = use::read_write);
    ~sql_functions();
    sql_functions(const sql_functions &) = delete;
    sql_functions &operator=(const sql_functions &) = delete;

    // The `sql` argument of the requests on several titles.
    static QString titles_argument(const QStringList &titles);

    query_result *get_query_result() const { return m_result.get(); }
    statistics *get_statistics() const { return m_statistics.get(); }

    void run_query(request code, const QString &title = QString(), const QString &type = QString(),
                   const QString &borrower = QString(), const QString &id = QString(), const QString &sql = QString());

    // One transaction over several requests: from begin to commit or
    // rollback, run_query leaves the file's identity alone instead of
    // checking it before each request, so the requests in between change
    // the file together or not at all. Each step returns the driver's
    // error, or an invalid QSqlError when it succeeded.
    QSqlError begin_transaction();
    QSqlError commit_transaction();
    void rollback_transaction();
    // The transaction was committed on the connection's SQLite handle
    // itself (on another thread, while the window painted): it is over.
    void transaction_committed_on_handle() { m_in_transaction = false; }

    // Held by work that runs the connection's own SQLite handle on a thread
    // beside the window (the conversion of an older database). SQLite opened
    // that handle without a mutex, and the window's events may run meanwhile
    // (painting, a tooltip, the list reading on): while this lives, a request
    // that such events start is refused, loudly, and finds a failed result;
    // the holder's own requests run as ever.
    class held_by_work
    {
    public:
        held_by_work();
        ~held_by_work();
        held_by_work(const held_by_work &) = delete;
        held_by_work &operator=(const held_by_work &) = delete;

    private:
        int m_before;
    };
    // True, said loudly, when work holds the connection and events of that
    // work ask for it (`what` names the asker): for the readers that use
    // the connection without a request (the list's own reading).
    static bool held_against_events(const QString &what);

    // What changed in the titles since the last call: what the requests
    // changed, or everything when the file changed in any other way.
    changed_titles take_changed_titles();

    // Before the list reads the catalogue on its own: the connection made
    // sure of, as by any request (a file gone comes back from its backup, a
    // file replaced is opened anew). False when there is no connection.
    bool ensure_open();
    // The database file the connection works on.
    QString database_path() const;
    // The program's one connection and its SQLite handle.
    database_connection &connection_owner() { return *m_connection; }

    // A read that met broken pages of the file: said once per run, with
    // what the user can do, and the file marked so that the next start
    // reads it whole. True when the error is such damage. What the user
    // asked for and cannot have (a title looked up, a file exported) says
    // it again.
    bool report_if_damaged(const QSqlError &error, bool even_if_said = false);

    // After its caller stepped through the rows of the last request: true
    // when they were all read. Rows cut short by broken pages are said as
    // damage (once): the caller shows none of them rather than a part.
    bool rows_read_whole();

    // A title its lookup did not find. It is gone only when the titles
    // table itself holds no row of it: an index that lacks it, or a read
    // that failed on broken pages, is damage, which is said; another
    // failure tells nothing of the title.
    enum class absence { gone, unknown, damaged };
    absence title_absence(const QString &title);

private:
    // The values a request is given, by their names in run_query.
    struct request_arguments
    {
        const QString &title;
        const QString &type;
        const QString &borrower;
        const QString &id;
        const QString &sql;
    };
    // One row of the catalogue of requests (sql_requests.cpp).
    struct request_entry
    {
        request code;
        bool is_change; // a change of the titles: it marks the database changed
        void (*run)(sql_functions &database, const request_arguments &arguments);
    };
    static const request_entry *find_request(request code);
    // The program's one connection (invalid when the driver is missing).
    QSqlDatabase connection() const;
    // The bracket of every request: one look at the file, which the list
    // asks about (did anything else write it?) and the connection uses (is
    // it open on the file the path names now?), then `run`, then the file
    // as the program left it.
    template<typename Run> auto around_request(Run run);

    // The file as the request found it before it ran.
    void run_request(const file_identity &file, request code, const QString &title, const QString &type,
                     const QString &borrower, const QString &id, const QString &sql);
    void note_change(request code, const QString &title, const QString &id, const QString &sql);
    // Notes the rows of a title before they go.
    void note_rows_of(const QString &title);
    // The same for the titles of a titles_argument().
    void note_rows_of_titles(const QString &titles);
    bool open_read_only(const QString &path);
    // Why the open file is not a catalogue of this version; empty when it is.
    QString layout_problem() const;
    // The connection stays open for the run, on the file it was opened on.
    // When the path no longer names that file (deleted, or another renamed
    // or copied into its place), as `file` found it, it is opened again,
    // after a vanished file came back from its backup. False when there is
    // no connection now.
    bool ensure_connection(const file_identity &file, bool report = true);
    bool open_connection(bool report);
    bool restore_vanished_file();
    void begin_batch(const file_identity &file);
    void end_batch(bool commit);
    // Prepares and runs one statement on the shared query. A failed change of
    // the catalogue is reported; a failed read stays silent.
    bool exec(const QString &statement, const QVariantList &values = {}, bool is_change = false);
    // Runs a count statement; the last row's column 0 goes to `target`.
    void read_count(const QString &statement, const QVariantList &values, QString &target);
    void read_table_exists(const QString &table);
    void search(const QString &count_statement, const QString &select_statement, const QString &fragment);
    // Writes a change of the titles and the record of its loans together:
    // in the batch or transaction in progress, else in a savepoint of their
    // own, so that both or neither are written.
    bool write_with_loans(const std::function<bool()> &record, const std::function<bool()> &change);
    bool write_update(const QString &title, const QString &type, const QString &borrower, const QString &id);
    bool write_lending(const QString &statement_dvd, const QString &statement_bluray, const QString &statement_both,
                       const QString &type, const QVariantList &one_disc_values, const QVariantList &both_values);
    // A request started by events while a reader outside them has rows
    // left: said loudly, since the reader let events run in the middle of
    // its rows.
    static void say_reader_interrupted(request code);
    // Damage met where no box may open (a paint, a tooltip): said once the
    // events running now are over.
    void report_damage_later(const QSqlError &error);
    void warn(const QString &title, const QString &text) const;
    void warn_cannot_modify(const QSqlError &error) const;
    void report_change() const;

    // Goes last: every query on it must go first.
    std::unique_ptr<database_connection> m_connection;
    std::unique_ptr<query_result> m_result;
    std::unique_ptr<statistics> m_statistics;
    std::unique_ptr<loan_log> m_loans;
    store_reports *m_reports;
    bool m_damage_said = false;
    bool m_damage_waiting = false; // to be said once the events running now are over
    QObject m_later; // the damage said later goes with the store
    database_file_guard m_guard;
    file_identity m_opened; // the file the open connection works on
    statement_batch m_batch;
    bool m_in_transaction = false;
    bool m_vanished_said = false; // the loss of the file was said; its restore failed
    bool m_refused = false; // the path is no catalogue: no request runs
    title_changes m_changes;
    use m_use = use::read_write;
};
