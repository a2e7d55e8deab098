#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

// The lines of the dump files that the upgrade of an older database writes
// and then replays: each line is one complete SQL statement. Texts become
// string literals in double quotes with their double quotes doubled; a line
// break inside a text is spliced in with char() so that the statement never
// spans two lines of the file.
namespace dump_lines {

QString text_literal(const QString &text);

// The decimal form of an old flag or marker: 0 when it is empty or not a
// whole number.
QString integer_value(const QVariant &value);

// The values a dump line stores, as SQLite gets them back from the line:
// the old Id as a number, null when it is not one (SQLite then assigns a
// new one); an old flag or marker as the number integer_value() writes; a
// text as the UTF-8 file gives it back, where a lone surrogate does not
// survive. The registered functions of the fast conversion use the same.
QVariant stored_id(const QString &id);
qlonglong stored_integer(const QVariant &value);
QString stored_text(const QString &text);

// The INSERT of one old `films` row, read by position (Id, type, title,
// dvd_lent, bluray_lent, dvd_lent_to, bluray_lent_to, is_combo); positions
// the row lacks read as empty. The statement also fills `sort_title` with
// the title's sort key, whichever old layout the row comes from, so that the
// converted rows sort as the ones the program adds.
QString films_line(const QVariantList &old_row);

// The INSERT of one remembered borrower name.
QString names_line(const QString &name);

// A line in the form the two functions above write, taken apart again: the
// same INSERT with a placeholder for each value, and the values it gives,
// in order (an integer, a text, or null). Run with the values bound, the
// statement stores what the line stores. False for any other line, and for
// a text that holds a NUL character, which SQLite does not read past in a
// statement: such a line can only be run as it is written.
struct split_line
{
    QString statement;
    QVariantList values;
};
bool split(const QString &line, split_line &parts);

} // namespace dump_lines
