#pragma once

#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>

#include <vector>

class QComboBox;
class QGridLayout;
class QLineEdit;
class QListView;
class QPushButton;
class QWidget;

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

// The frame shared by every title form: a parentless, application-modal
// window over the main window with OK and Cancel. The caller connects OK to
// its action first and then shows the form, so the action runs before both
// buttons close it. A shown form deletes itself once closed; a form that is
// never shown (a carrier for a warning) goes with this object.
class title_form
{
public:
    title_form(const QRect &anchor, const QString &title, int height_factor);
    ~title_form();
    title_form(const title_form &) = delete;
    title_form &operator=(const title_form &) = delete;

    QWidget *widget() const { return m_form; }
    QPushButton *ok_button() const { return m_ok; }

    // A label and a text field on one row; returns the focused field.
    QLineEdit *show_with_field(const QString &label);
    // A list of texts the user picks one or more of, named for screen
    // readers after what it lists; it opens with the focus and nothing chosen.
    QListView *show_with_list(const QStringList &texts, const QString &name);
    // One row per content item: label, title field, type label, chooser.
    std::vector<entry_row> show_with_rows(const QString &title_label, const std::vector<entry_row_content> &rows);

private:
    void show();

    QWidget *m_form;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    bool m_shown = false;
};

// The four disc types in the order the add form offers them.
QStringList disc_types();
// The disc types with the stored one first, as the update form offers them;
// no choice at all for a type that is none of the four.
QStringList disc_types_starting_with(const QString &stored_type);
