#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Damage written into a database file's pages the way a failing disk or a
// stray write leaves it, with the file closed. SQLite's own reading of the
// file finds it (or, for a changed key, only its full integrity check does).

// Changes `key` to `replacement` (as long) wherever it stands in a leaf page
// of an index: the index then lacks the row that key named, while every
// page keeps a sound structure. The number of places changed, -1 when the
// file cannot be read or written.
int change_index_key(const QString &path, const QByteArray &key, const QByteArray &replacement);

// The numbers of the leaf pages under the root of the named index or table,
// read from the file's pages themselves; empty when it cannot be read.
QList<int> leaf_pages_of(const QString &path, const QString &name);

// Overwrites the page with bytes that make no b-tree page. False when the
// file cannot be written.
bool break_page(const QString &path, int page);
