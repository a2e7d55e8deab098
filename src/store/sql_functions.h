#pragma once

#include "app/atomic_file.h"
#include "store/title_changes.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>

class MainWindow;
class loan_log;

// What the last request left for its caller. The query is forward-only:
// step through it once with next(), to the end, before the next request.
struct query_result
{
    QSqlQuery query;
    int count = 0; // match count of the last search request
    bool table_exists = false; // answer of the last table check
    QString found_type; // type found by the last find_title_type
    bool succeeded = false; // every statement of the last request ran
};

// What a look at a database file found, before the program's connection is
// opened on it.
struct database_file_check
{
    enum class state {
        missing, // nothing at the path
        empty, // a file of no bytes: a new database, or one that lost its content
        readable, // an SQLite database that reads whole
        damaged, // not an SQLite database, or one whose pages are broken
        folder, // a folder in the place of the file
        unknown, // it cannot be read now: another program holds it, or the system failed
    };
    state found = state::missing;
    bool writable = true; // false when SQLite cannot write it (a readable file only)
    QString reason; // the driver's words for what failed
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
    // that shares its name with other titles).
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
};

// The columns of the list requests (select_all_titles to
// select_lent_titles, select_list_rows_of_title, select_list_row_with_id)
// after the seven that every list reader reads by position.
namespace list_column {
constexpr int id = 7;
constexpr int sort_title = 8;
} // namespace list_column

// Owner of the program's one database connection and the only way to run
// SQL. Every caller value is a bound value; only execute_sql runs a
// statement as given (the upgrade's own dump lines).
class sql_functions : public QWidget
{
public:
    // main_window may be null (benchmarks, catalogue tests): then warnings
    // are placed on the primary screen and nothing is marked modified.
    sql_functions(MainWindow *main_window, const QString &database_path);
    ~sql_functions() override;

    query_result *get_query_result() const { return m_result.get(); }
    statistics *get_statistics() const { return m_statistics.get(); }

    void run_query(request code, const QString &title = QString(), const QString &type = QString(),
                   const QString &borrower = QString(), const QString &id = QString(), const QString &sql = QString());

    // One transaction over several requests: from begin to commit or
    // rollback, run_query keeps the connection open instead of re-opening it
    // for each request, so the requests in between change the file together
    // or not at all. Each step returns the driver's error, or an invalid
    // QSqlError when it succeeded.
    QSqlError begin_transaction();
    QSqlError commit_transaction();
    void rollback_transaction();

    // Looks at the file through a connection of its own, without waiting for
    // another program's lock: does SQLite read it whole, and can it write
    // it? Nothing of the file changes.
    static database_file_check check_database_file(const QString &path);

    // Replaces `target` with a copy of the database at `source` that SQLite
    // makes inside one read transaction, so that a program writing to the
    // source meanwhile cannot tear it. The copy replaces the target only
    // when it reads whole and holds the titles table; the one atomic write
    // puts it in place. Fails as source_failed when the source gave no good
    // copy, with the reason.
    static file_write write_database_copy(const QString &source, const QString &target);

    // What changed in the titles since the last call: what the requests
    // changed, or everything when the file changed in any other way.
    changed_titles take_changed_titles();

private:
    // The state of the batch of changes in progress, if any.
    struct batch_state
    {
        bool active = false;
        bool failed = false; // a change of the batch failed: the rest is not run
        bool changed = false; // a change of the batch ran
        // Each statement of the batch is prepared once, at its first use,
        // and kept here while the shared query does not hold it.
        std::map<QString, QSqlQuery> statements;
        QString in_use; // the statement the shared query holds now
    };

    void open_database_file(const QString &path);
    bool reopen_connection(bool report = true);
    bool restore_vanished_file();
    // The start's answer to a database file that is gone: said, then
    // brought back from its backup when there is one; false when it is not.
    bool restore_lost_database(const QString &path);
    void warn_database_lost();
    void warn_backup_unusable();
    void begin_batch();
    void end_batch(bool commit);
    static bool is_change(request code);
    void run_request(request code, const QString &title, const QString &type, const QString &borrower,
                     const QString &id, const QString &sql);
    void note_change(request code, const QString &title, const QString &id);
    // Notes the rows of a title before they go.
    void note_rows_of(const QString &title);
    void run_statements(request code, const QString &title, const QString &type, const QString &borrower,
                        const QString &id, const QString &sql);
    // Prepares and runs one statement on the shared query. A failed change of
    // the catalogue is shown to the user; a failed read stays silent.
    bool exec(const QString &statement, const QVariantList &values = {}, bool is_change = false);
    // Makes the shared query the batch's prepared form of the statement,
    // preparing it at its first use in the batch.
    bool use_batch_statement(const QString &statement);
    // Takes the batch's statement back from the shared query.
    void keep_batch_statement();
    // Runs a count statement; the last row's column 0 goes to `target`.
    template<typename Store> void read_count(const QString &statement, const QVariantList &values, Store store);
    void search(const QString &count_statement, const QString &select_statement, const QString &fragment);
    // Writes a change of the titles and the record of its loans together:
    // in the batch or transaction in progress, else in a savepoint of their
    // own, so that both or neither are written.
    bool write_with_loans(const std::function<bool()> &record, const std::function<bool()> &change);
    bool write_update(const QString &title, const QString &type, const QString &borrower, const QString &id);
    bool write_lending(const QString &statement_dvd, const QString &statement_bluray, const QString &statement_both,
                       const QString &type, const QVariantList &one_disc_values, const QVariantList &both_values);
    void warn(const QString &title, const QString &text) const;

    std::unique_ptr<query_result> m_result;
    std::unique_ptr<statistics> m_statistics;
    std::unique_ptr<loan_log> m_loans;
    MainWindow *m_main_window;
    bool m_in_transaction = false;
    bool m_vanished_said = false; // the loss of the file was said; its restore failed
    batch_state m_batch;
    title_changes m_changes;
};
