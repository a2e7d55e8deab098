#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantList>

#include <functional>
#include <optional>

class QSqlQuery;
class shared_query;

// Since when each disc is lent. The titles' own lending columns say who has
// a disc; the table `kinoshelf_loans` beside them keeps one row per disc
// lent:
//
//   kinoshelf_loans(film_id, title, disc, borrower, lent_on, returned_on, due_on)
//
// Its name is the program's own, so that a table `loans` another tool made
// in the same file is neither read nor written. Earlier versions named it
// `loans`: such a table, known by its columns, is carried over to the new
// name with its rows.
//
// `film_id` is the title's Id, `title` the title text when it was lent,
// `disc` "DVD" or "BLURAY", `lent_on` the local date and time of the loan
// and `returned_on` that of its end, empty while the disc is out (ISO 8601
// texts). `due_on` is the date the disc is due back when the user set one
// (yyyy-MM-dd), NULL otherwise; a table made before it existed gets the
// column when the first due date is set. The table is made by the first loan, so a file that never had
// one holds only the tables it always held, and nothing else of the file
// changes: programs that know only the titles read it as before.
//
// Each change of the titles that starts or ends loans records them through
// the statement runner it is given, on the connection and in the
// transaction of the change itself, before the change is written. A
// record that fails returns false: the caller writes neither.
class loan_log
{
public:
    // Runs one statement with bound values on the shared query; true when it
    // ran. With `is_change`, a failure is the failure of the change being
    // recorded and is reported as such; otherwise it stays silent.
    using statement_runner = std::function<bool(const QString &statement, const QVariantList &values, bool is_change)>;

    loan_log(statement_runner run, shared_query &query);

    // The discs of `disc_choice` ("DVD", "BLURAY", or both for a combo) of
    // every title stored as `title` go to `borrower`. A disc that already
    // has this borrower keeps its loan; one lent to someone else comes back
    // and goes out again.
    bool record_lend(const QString &title, const QString &disc_choice, const QString &borrower, const QDateTime &now);
    // The same for every title of a JSON array of titles, each named once:
    // the loans as record_lend() writes them title after title.
    bool record_lend_titles(const QString &titles, const QString &disc_choice, const QString &borrower,
                            const QDateTime &now);
    // The same for the one title of this Id.
    bool record_lend_row(qlonglong id, const QString &disc_choice, const QString &borrower, const QDateTime &now);
    // The discs of `disc_choice` of every title stored as `title` come back.
    bool record_return(const QString &title, const QString &disc_choice, const QDateTime &now);
    // The title of this Id becomes a title of `new_type` lent to `borrower`
    // (nothing changes when the borrower is empty). A borrower carried from
    // one disc to the other keeps the date of the loan; the discs the new
    // type no longer has lent come back.
    bool record_update(qlonglong id, const QString &new_type, const QString &borrower, const QDateTime &now);
    // Every title stored as `title` goes: its loans end.
    bool record_delete(const QString &title, const QDateTime &now);
    // The same for every title of a JSON array of titles.
    bool record_delete_titles(const QString &titles, const QDateTime &now);
    // Every title goes: every open loan ends. The rows stay as history.
    bool reinitialise(const QDateTime &now);

    // A title's own lending columns.
    struct film_discs
    {
        qlonglong id = 0;
        QString title;
        bool dvd_lent = false;
        bool bluray_lent = false;
        QString dvd_borrower;
        QString bluray_borrower;

        bool lent_to(const QString &disc, const QString &borrower) const;
        // Read from the current row of the reads of open loans below:
        // columns 0, 2 to 5 and 9.
        static film_discs of_row(const QSqlQuery &query);
    };

    // For the tooltips: the rows stored as `title`, each with its open
    // loans, in the columns 0 Id, 1 type, 2 dvd_lent, 3 bluray_lent,
    // 4 dvd_lent_to, 5 bluray_lent_to, 6 disc, 7 borrower, 8 lent_on (these
    // three NULL where no loan is open), then further columns of the
    // program's own, 11 the loan's due date (NULL when none was set). Without
    // a loans table the rows come without loans. The rows are left in the
    // query.
    bool select_title_loans(const QString &title);
    // The rows stored as `title`, each with every loan ever recorded on it,
    // newest first: 0 Id, 1 type, 2 disc, 3 borrower, 4 lent_on,
    // 5 returned_on (empty while the disc is out; the last three NULL on a
    // row never lent), 6 due_on (NULL when none was set). False without a loans table: no history then.
    bool select_title_history(const QString &title);
    // The rows stored as `title` and the titles lent now to one of their
    // borrowers, each with its open loans: the columns of
    // select_title_loans(), then 9 the title and 10 whether the row is
    // stored as `title` (1) or is another title of a borrower (0). The
    // other titles are found by their open loans (11 the due date as
    // above), so a disc lent before
    // loans were kept is not among them; the caller checks each against the
    // title's own lending columns. Without a loans table the rows of
    // `title` come alone, without loans.
    bool select_borrower_loans(const QString &title);

    // Every title with a disc lent now, one row per open loan (a lent disc
    // without one still comes, once): 0 Id, 1 type, 2 title, 3 dvd_lent,
    // 4 bluray_lent, 5 dvd_lent_to, 6 bluray_lent_to, 7 disc, 8 borrower,
    // 9 lent_on, 10 due_on (the last four NULL where no loan is open).
    bool select_open_loans();
    // The disc of the title of this Id lent to `borrower` is due back on
    // `due`; an invalid date takes the due date away. A disc lent before
    // loan dates were kept gets a loan without a date for it. The record
    // of a change: a failure is reported.
    bool set_due_date(qlonglong film_id, const QString &disc, const QString &borrower, const QDate &due);

    // The index of the lent titles, which the overview of the loans reads
    // instead of the whole catalogue; it goes with the loans table, so a
    // file that never had a loan stays as it was. `is_change` as for the
    // statement runner.
    bool ensure_lent_index(bool is_change);

    // Gives the loans of an earlier version's `loans` table their own name,
    // in one savepoint; a table of another shape stays as it is. True when
    // a table was carried over; failures stay silent (the next change
    // carries it over then).
    bool carry_old_table();

    // The text a date is stored as.
    static QString stored_time(const QDateTime &time);

    // The table that keeps the loans.
    static const QString table;

    // Inside a batch the table's presence is read once: the batch's
    // transaction sees the file as it was when it first read it, changed by
    // nothing but its own statements. True when a batch begins, false when
    // it ends, committed or not.
    void set_in_batch(bool in_batch);

private:
    struct open_loan
    {
        qlonglong row = 0;
        qlonglong film_id = 0;
        QString disc;
        QString borrower;
        QString lent_on;
    };
    // Whether the table is there; false too when the file cannot be read,
    // which `ok` tells.
    bool table_exists(bool &ok);
    // The carrying over itself, inside the caller's transaction: true when
    // the table was carried; `ok` false when a statement failed.
    bool carry_old_table(bool is_change, bool &ok);
    // Makes the table at its first use by this change.
    bool need_table(bool &exists);
    // The titles that `where` picks (a condition on the table `films`,
    // named f), each with its open loans when the table is there.
    bool record_lend_where(const QString &where, const QVariant &key, const QString &disc_choice,
                           const QString &borrower, const QDateTime &now);
    bool read_films(const QString &where, const QVariant &key, bool with_loans, QVector<film_discs> &films,
                    QVector<open_loan> &loans);
    bool open(const film_discs &film, const QString &disc, const QString &borrower, const QString &lent_on);
    bool close(const open_loan &loan, const QString &returned_on);
    bool move(const open_loan &loan, const QString &disc);

    statement_runner m_run;
    shared_query &m_query;
    bool m_in_batch = false;
    std::optional<bool> m_table_known; // inside a batch, once read or made
};
