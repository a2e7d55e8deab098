/*
 * Decides from a row's flags whether a title is out and which borrower wording fits it.
 */
#include "export_rows.h"

bool is_lent(const export_row &row)
{
    return row.dvd_lent == 1 || row.bluray_lent == 1;
}

borrower_cell choose_borrower(const export_row &row)
{
    // The DVD is tested first: with both flags at 1, only its borrower is named.
    if (row.is_combo != 1) {
        if (row.dvd_lent == 1)
            return borrower_cell::dvd;
        if (row.bluray_lent == 1)
            return borrower_cell::bluray;
        return borrower_cell::none;
    }
    if (row.dvd_lent == 1 && row.bluray_lent == 0)
        return borrower_cell::combo_dvd;
    if (row.dvd_lent == 0 && row.bluray_lent == 1)
        return borrower_cell::combo_bluray;
    if (row.dvd_lent == 1 && row.bluray_lent == 1) {
        // One person under two spellings of case is still one person.
        return row.dvd_lent_to.compare(row.bluray_lent_to, Qt::CaseInsensitive) == 0 ? borrower_cell::combo_same
                                                                                     : borrower_cell::combo_two;
    }
    // A lent combo can end here too: flags 1 and 2 match no case above.
    return borrower_cell::none;
}
