#pragma once

#include <QCoreApplication>
#include <QDate>
#include <QLocale>
#include <QString>
#include <QVector>

#include <functional>

class QSqlQuery;
class sql_functions;

// The loan period and the day the program counts from. With no period a
// loan is due back only on a due date the user set; with one, a loan
// without such a date is due the lending day plus the period. Tests set
// the day.
struct loan_terms
{
    int weeks = 0; // no period
    std::function<QDate()> today = [] { return QDate::currentDate(); };

    // The same terms with today read once: for work over many loans, since
    // asking the clock costs more than the rest of a loan's sums.
    loan_terms fixed() const;

    // The period kept in settings.ini ("Conf/LoanWeeks"), 0 when none.
    static int stored_weeks();
    // Keeps the period; false when the settings file could not be written.
    static bool store_weeks(int weeks);
    static constexpr int longest_period_weeks = 104;
};

// One disc with a borrower now.
struct held_disc
{
    qlonglong film_id = 0;
    QString title;
    QString type; // of the title
    QString disc; // "DVD" or "BLURAY"
    QString borrower;
    QDate lent_on; // invalid: lent before loan dates were kept
    QString lent_at; // the loan's stored time, which orders loans of one day
    QDate due_set; // the due date the user set, if any

    // The due date that counts: the one set, else the lending day plus the
    // period; invalid when there is none.
    QDate due_on(const loan_terms &terms) const;
    // Days past the due date; 0 when not overdue.
    int overdue_days(const loan_terms &terms) const;
    // The disc as the overview names it: the disc of a combo, else nothing
    // (the title says it).
    QString disc_label() const;
};

// Everyone who has a disc now, and what.
struct borrower_loans
{
    QString name;
    QVector<held_disc> discs; // oldest loan first, those without a date before them

    int overdue_count(const loan_terms &terms) const;
};

// Who has what: every disc lent now grouped by borrower, the borrowers
// ordered by their oldest loan (one lent before dates were kept counts as
// the oldest), and the texts that say it, in the interface language.
class loan_overview
{
    Q_DECLARE_TR_FUNCTIONS(loan_overview)

public:
    // Reads the overview from the database; false when it could not be
    // read.
    static bool read(sql_functions &database, QVector<borrower_loans> &borrowers);
    // The same from the rows of loan_log::select_open_loans() left in a
    // query; borrowers are the same person whatever the case of their
    // letters, as for a combo's two discs.
    static QVector<borrower_loans> group(QSqlQuery &rows);

    // Only the overdue discs, and their borrowers.
    static QVector<borrower_loans> overdue_only(const QVector<borrower_loans> &borrowers, const loan_terms &terms);

    // "since 3 October 2026, 76 days", or "date unknown".
    static QString since_text(const held_disc &disc, const QDate &today, const QLocale &locale);
    // "4 weeks overdue", "1 day overdue"; empty when not overdue.
    static QString overdue_text(int days);
    // "3 discs", "1 disc".
    static QString disc_count(int count);
    // A date as the program writes it: "3 October 2026", "1er octobre 2026".
    static QString long_date(const QDate &date, const QLocale &locale);

    // Plain text, one borrower a block:
    //   Paul: 2 discs
    //     Alien (DVD): since 3 October 2026, 76 days, due 31 October 2026, 7 weeks overdue
    //     Heat: date unknown
    static QString plain_text(const QVector<borrower_loans> &borrowers, const loan_terms &terms, const QLocale &locale);
    // CSV, one disc a line, with a header line; dates as yyyy-MM-dd.
    static QString csv_text(const QVector<borrower_loans> &borrowers, const loan_terms &terms);
};
