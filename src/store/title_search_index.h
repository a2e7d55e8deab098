#pragma once

#include <QString>

class QSqlDatabase;

// An index of the letter triples of every title (SQLite's full-text table
// with its trigram tokenizer), which narrows the filter's substring search
// to a few candidates. It only picks candidates: the search keeps its own
// LIKE over the titles table, so what it finds is what LIKE finds (ASCII
// letters without regard to case, `%` and `_` as wildcards), whatever the
// index folds. Triggers on the titles table keep it in step with every
// write, this program's or another's; a file whose triggers are gone (the
// table made again by an older version) has its index built again.
namespace title_search_index {

// What the index is searched with for a filter text: every run of three
// characters or more between its wildcards, as a phrase. Empty when the
// text has no such run: the index cannot narrow it.
QString match_text(const QString &typed);

// The index and its three triggers are all in the file.
bool in_place(const QSqlDatabase &database);

// Builds the index and its triggers unless they are in place, in one
// transaction; false when it could not (no titles table, an SQLite without
// full-text tables, a file that cannot be written).
bool ensure(QSqlDatabase &database);

// Drops the index and its triggers, if any: for a titles table made again.
void drop(QSqlDatabase &database);

// The Ids of the titles that hold the text, in the filter's order (title
// COLLATE NOCASE, Id): the candidates of match_text() bound first, then
// the text itself.
QString found_statement();

} // namespace title_search_index
