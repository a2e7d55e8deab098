#pragma once

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

#include <functional>

class sql_functions;

// The tooltip of a lent title's LENT and BORROWER cells: since when each of
// its discs is out and to whom, in the interface language, e.g.
// "Lent to Paul on 3 December 2026 (12 days ago)". A disc lent before loan
// dates were kept has no date.
class loan_tooltip
{
    Q_DECLARE_TR_FUNCTIONS(loan_tooltip)

public:
    loan_tooltip(sql_functions *database, const QString &language);

    // Looks the title up (one indexed read of the file) and describes the
    // discs lent of its stored row of this type.
    QString describe(const QString &title, const QString &type) const;

    // The line of one disc; an invalid `lent_on` means the date is unknown.
    static QString loan_line(const QString &borrower, const QDateTime &lent_on, const QDate &today,
                             const QLocale &locale);

    // The describer the title list calls for its tooltips.
    static std::function<QString(const QString &, const QString &)> describer(sql_functions *database,
                                                                              const QString &language);

private:
    sql_functions *m_database;
    QLocale m_locale;
};
