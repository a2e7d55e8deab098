#pragma once

#include <QString>

// Stored form and sort key of titles, made for French titles.

// Removes the accents of à â ç é è ê ë î ï ô ö ù (and their capitals),
// always giving the small base letter. Other letters are left alone.
QString fold_accents(const QString &text);

// The sort_title key: accents folded, then all upper case.
QString make_sort_title(const QString &title);

// The stored form of a typed title (is_name false) or borrower name:
// trimmed, a leading French article moved to the end (titles only), first
// letter capitalised without accent. A null result means the input was
// null or longer than max_length (counted before trimming).
QString normalise_entry(const QString &text, int max_length, bool is_name);

// How many characters the leading-article rule of normalise_entry added to
// a stored title that ends with a moved article ("Grand bleu (Le)" was typed
// "Le grand bleu", two characters shorter); 0 for any other title.
int moved_article_growth(const QString &stored_title);
