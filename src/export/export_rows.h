#pragma once

#include <QString>
#include <QVector>

// One title as the exports read it from the full list, flags already read
// as integers (an empty flag is 0).
struct export_row
{
    QString type;
    QString title;
    int dvd_lent = 0;
    int bluray_lent = 0;
    QString dvd_lent_to;
    QString bluray_lent_to;
    int is_combo = 0;
};

// The translated words the exports write; the caller translates them.
struct export_labels
{
    QString statistics; // "Statistics : "
    QString titles;
    QString lent;
    QString type;
    QString title;
    QString borrower;
    QString yes;
    QString product;
};

// The five counts of the statistics line, as decimal texts.
struct export_counts
{
    QString total;
    QString dvd;
    QString bluray;
    QString combo;
    QString lent;
};

// Who holds the discs of a lent title, as both exports name it.
enum class borrower_cell {
    // lent, but no rule names a borrower
    none,
    // a single-disc title: its DVD or its Blu-ray borrower
    dvd,
    bluray,
    // a combo with only one disc out
    combo_dvd,
    combo_bluray,
    // a combo with both discs out, to one person or to two
    combo_same,
    combo_two,
};

bool is_lent(const export_row &row);
// Meaningful for a lent row only.
borrower_cell choose_borrower(const export_row &row);
