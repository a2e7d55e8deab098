#pragma once

#include <QString>

#include <vector>

class QSqlQuery;

// The lending state of one stored title, as the list requests give it.
struct stored_loan
{
    QString type;
    bool dvd_lent = false;
    bool bluray_lent = false;
    QString dvd_borrower;
    QString bluray_borrower;

    bool is_lent() const { return dvd_lent || bluray_lent; }

    // The borrower a title keeps when it becomes a title of `new_type`. A
    // combo lent to two people keeps the borrower of the disc it turns into;
    // as a combo again it keeps both loans as they are (no borrower).
    QString borrower_for(const QString &new_type) const;

    // The current row of a title list request.
    static stored_loan of_row(const QSqlQuery &query);
};

// Steps through the rows of a title list request (type, title, dvd_lent,
// bluray_lent, dvd_lent_to, bluray_lent_to, ...) to the end. Reading them all
// first keeps the shared query free while the user is asked about them.
std::vector<stored_loan> read_stored_loans(QSqlQuery &query);
