#pragma once

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

#include <functional>
#include <memory>

struct loan_terms;
class QSqlQuery;
class sql_functions;

// What the title list's cells say of a title's loans when the mouse rests
// on them and to screen readers, in the interface language:
//  - TITLE: its history, newest first, e.g. "Lent 2 times: to Paul since
//    3 December 2026, to Anne from 1 to 9 November 2026";
//  - LENT: since when each of its discs is out and to whom, e.g. "Lent to
//    Paul on 3 December 2026 (12 days ago)";
//  - BORROWER: the same, and what else each borrower has now, e.g. "Paul
//    also has: Alien (DVD, since 2 December 2026)".
// A disc lent before loan dates were kept has no date and no history. With
// a loan period set, a disc past its due date says so in the LENT and
// BORROWER cells: "Lent to Paul on 3 October 2026 (76 days ago) — 6 weeks
// overdue". Each text is read from the file by one statement when it is
// asked for.
class loan_tooltip
{
    Q_DECLARE_TR_FUNCTIONS(loan_tooltip)

public:
    // `terms`: the loan period and today, shared with the window that sets them.
    loan_tooltip(sql_functions *database, const QString &language, std::shared_ptr<const loan_terms> terms);

    // The text of the title list's cell in `column` of the row showing this
    // title and type; empty when there is nothing to tell.
    QString describe(int column, const QString &title, const QString &type) const;

    // The line of one disc; an invalid `lent_on` means the date is unknown.
    static QString loan_line(const QString &borrower, const QDateTime &lent_on, const QDate &today,
                             const QLocale &locale);
    // A date as the tooltips write it: "3 December 2026", "1er décembre 2026".
    static QString long_date(const QDate &date, const QLocale &locale);

    // The describer the title list calls for its tooltips.
    static std::function<QString(int, const QString &, const QString &)>
    describer(sql_functions *database, const QString &language, std::shared_ptr<const loan_terms> terms);

private:
    QString describe_history(const QString &title, const QString &type) const;
    QString describe_loans(const QString &title, const QString &type, bool with_others) const;
    // When a loan ran: "from 3 to 17 October 2026", "since 2 December 2026".
    QString period(const QDate &lent_on, const QDate &returned_on, bool open) const;
    QString day_text(const QDate &date) const;

    sql_functions *m_database;
    QLocale m_locale;
    std::shared_ptr<const loan_terms> m_terms;
};
