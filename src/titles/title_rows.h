#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>

#include <vector>

class QComboBox;
class QLineEdit;
class entry_form;

// One row of the add and update forms: a title and its disc type. The
// widgets belong to their form; the pointers turn null once it is gone.
struct entry_row
{
    QPointer<QLineEdit> title;
    QPointer<QComboBox> type;
};

// What one row of the add or update form starts with.
struct entry_row_content
{
    QString title;
    QStringList types; // the first is current
};

// Shows the form with one row per content item: label, title field, type
// label, chooser; the first title field has the focus.
std::vector<entry_row> show_title_rows(entry_form *form, const QString &title_label,
                                       const std::vector<entry_row_content> &rows);

// The four disc types in the order the add form offers them.
QStringList disc_types();
// The disc types with the stored one first, as the update form offers them;
// no choice at all for a type that is none of the four.
QStringList disc_types_starting_with(const QString &stored_type);
