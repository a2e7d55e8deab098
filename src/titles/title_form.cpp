/*
 * Builds the windows in which titles are typed, picked or edited, and supplies the disc types
 * their choosers offer. The constructor makes the window and its two buttons, but places neither
 * button; one of the show_with_ methods then adds the fields, lays everything out and calls
 * show(). That call also settles who frees the window: until then the destructor does, afterwards
 * the window itself on closing. The fields returned are children of the window and go with it.
 */
#include "title_form.h"

#include "app/constants.h"
#include "titles/title_menu.h"
#include "ui/dialog_helpers.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>
#include <QWidget>

title_form::title_form(const QRect &anchor, const QString &title, int height_factor)
    : m_form(new QWidget)
{
    frame_dialog(m_form, anchor, title, QIcon(kino::dialog_icon), height_factor, 1);
    m_ok = new QPushButton(title_menu::tr("OK"), m_form);
    m_cancel = new QPushButton(title_menu::tr("Cancel"), m_form);
}

title_form::~title_form()
{
    // Once shown, the window outlives this object or may already have deleted itself, so deleting
    // it here could close it under the user or free it twice.
    if (!m_shown)
        delete m_form;
}

QLineEdit *title_form::show_with_field(const QString &label)
{
    auto *grid = new QGridLayout;
    auto *buttons = new QHBoxLayout;
    auto *text = new QLabel(label, m_form);
    auto *field = new QLineEdit(m_form);
    name_after_label(text, field);
    add_close_buttons(m_form, buttons, m_ok, m_cancel);
    layout_dialog(m_form, grid, buttons, text, field);
    field->setFocus(Qt::OtherFocusReason);
    show();
    return field;
}

QListView *title_form::show_with_list(const QStringList &texts, const QString &name)
{
    auto *grid = new QGridLayout;
    auto *buttons = new QHBoxLayout;
    auto *view = new QListView(m_form);
    view->setAccessibleName(name);
    // A view does not take ownership of its model; the parent given here frees the model with the
    // view.
    view->setModel(new QStringListModel(texts, view));
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The list names stored titles; editing one would act on another.
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    add_close_buttons(m_form, buttons, m_ok, m_cancel);
    layout_dialog(m_form, grid, buttons, view);
    // Arrows and Space choose at once; nothing is chosen yet.
    view->setFocus(Qt::OtherFocusReason);
    show();
    return view;
}

std::vector<entry_row> title_form::show_with_rows(const QString &title_label,
                                                  const std::vector<entry_row_content> &rows)
{
    auto *grid = new QGridLayout;
    std::vector<entry_row> entries;
    int r = 0;
    const bool several = rows.size() > 1;
    for (const entry_row_content &content : rows) {
        entry_row entry {new QLineEdit(content.title, m_form), new QComboBox(m_form)};
        // The first item added to an empty chooser becomes current, so the order of the types
        // decides the preselection.
        entry.type->addItems(content.types);
        auto *title_text = new QLabel(title_label, m_form);
        auto *type_text = new QLabel(title_menu::tr("Type of disc : "), m_form);
        name_after_label(title_text, entry.title);
        name_after_label(type_text, entry.type);
        if (several) {
            // Every row says the same: the row number tells them apart.
            for (QWidget *field : {static_cast<QWidget *>(entry.title), static_cast<QWidget *>(entry.type)})
                field->setAccessibleName(title_menu::tr("%1, row %2").arg(field->accessibleName()).arg(r + 1));
        }
        grid->addWidget(title_text, r, 0);
        grid->addWidget(entry.title, r, 1, 1, 5);
        grid->addWidget(type_text, r, 6);
        grid->addWidget(entry.type, r, 7);
        entries.push_back(entry);
        // After the loop r equals the number of entries: with 5 of them, in rows 0 to 4, row 5
        // stays empty and the buttons go into row 6.
        ++r;
    }
    auto *buttons = new QHBoxLayout;
    add_close_buttons(m_form, buttons, m_ok, m_cancel);
    // One grid row stays empty between the entries and the buttons.
    grid->addLayout(buttons, r + 1, 7);
    m_form->setLayout(grid);
    show();
    // Without rows there is no front element to take.
    if (!entries.empty())
        entries.front().title->setFocus(Qt::OtherFocusReason);
    return entries;
}

void title_form::show()
{
    m_form->setAttribute(Qt::WA_DeleteOnClose);
    m_form->show();
    m_shown = true;
}

QStringList disc_types()
{
    return {kino::type_dvd, kino::type_bluray, kino::type_combo, kino::type_combo_digital};
}

// The types after the stored one keep a fixed order, Blu-ray, DVD, combo, digital combo, less the
// stored one: a stored combo gives combo, Blu-ray, DVD, digital combo.
QStringList disc_types_starting_with(const QString &stored_type)
{
    if (stored_type == kino::type_dvd)
        return disc_types();
    if (stored_type == kino::type_bluray)
        return {kino::type_bluray, kino::type_dvd, kino::type_combo, kino::type_combo_digital};
    if (stored_type == kino::type_combo)
        return {kino::type_combo, kino::type_bluray, kino::type_dvd, kino::type_combo_digital};
    if (stored_type == kino::type_combo_digital)
        return {kino::type_combo_digital, kino::type_bluray, kino::type_dvd, kino::type_combo};
    return {};
}
