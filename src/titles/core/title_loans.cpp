/*
 * Turns the rows of a title list request into lending records, and picks the borrower a title
 * keeps when its type changes. Columns are read by position, so the request has to keep its order;
 * column 1 is skipped.
 */
#include "title_loans.h"

#include "common/constants.h"

#include <QSqlQuery>
#include <QVariant>

QString stored_loan::borrower_for(const QString &new_type) const
{
    if (type == kino::type_dvd)
        return dvd_borrower;
    if (type == kino::type_bluray)
        return bluray_borrower;
    if (dvd_lent && !bluray_lent)
        return dvd_borrower;
    if (bluray_lent && !dvd_lent)
        return bluray_borrower;
    if (dvd_borrower == bluray_borrower)
        return dvd_borrower;
    if (new_type == kino::type_dvd)
        return dvd_borrower;
    if (new_type == kino::type_bluray)
        return bluray_borrower;
    // Two different names, with both discs lent or neither, and a new type that is not a single
    // disc: no one name can stand for both.
    return QString();
}

stored_loan stored_loan::of_row(const QSqlQuery &query)
{
    stored_loan loan;
    loan.type = query.value(0).toString();
    // A flag counts only when it is 1; old rows hold empty texts too.
    loan.dvd_lent = query.value(2).toInt() == 1;
    loan.bluray_lent = query.value(3).toInt() == 1;
    loan.dvd_borrower = query.value(4).toString();
    loan.bluray_borrower = query.value(5).toString();
    return loan;
}

std::vector<stored_loan> read_stored_loans(QSqlQuery &query)
{
    std::vector<stored_loan> loans;
    while (query.next())
        loans.push_back(stored_loan::of_row(query));
    return loans;
}
