/*
 * Builds a dialog in two stages: the constructor frames an empty window and makes its buttons,
 * then one of the show_with_ functions adds the content, lays it out and shows it. Between the two
 * the caller can already connect the buttons. Each form takes one such call, because each installs
 * the form's layout.
 */
#include "entry_form.h"

#include "common/constants.h"
#include "ui/dialog_helpers.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRect>
#include <QStringListModel>
#include <QVBoxLayout>

// The buttons join the form only with its content, after it, so that the
// keyboard reaches them last.
entry_form::entry_form(const QRect &anchor, const QString &title, int height_factor, const QString &ok_text,
                       const QString &cancel_text)
    : m_ok(new QPushButton(ok_text))
    , m_cancel(new QPushButton(cancel_text))
    , m_buttons(new QDialogButtonBox(this))
{
    frame_dialog(this, anchor, title, QIcon(kino::dialog_icon), height_factor, 1);
}

entry_form::~entry_form()
{
    // A form that never showed never took its buttons.
    for (QPushButton *button : {m_ok, m_cancel}) {
        // A button with a parent is deleted by that parent; one without has no other owner and
        // would leak.
        if (!button->parent())
            delete button;
    }
}

QLineEdit *entry_form::show_with_field(const QString &label)
{
    auto *text = new QLabel(label, this);
    auto *field = new QLineEdit(this);
    name_after_label(text, field);
    add_buttons();
    layout_dialog(this, new QGridLayout, m_buttons, text, field);
    field->setFocus(Qt::OtherFocusReason);
    show_form();
    return field;
}

QListView *entry_form::show_with_list(const QStringList &texts, const QString &name, int button_row)
{
    auto *view = new QListView(this);
    view->setAccessibleName(name);
    // setModel() takes no ownership, so the view is made the model's parent and frees it.
    view->setModel(new QStringListModel(texts, view));
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The entries name stored titles; they are chosen, not edited.
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    add_buttons();
    auto *grid = new QGridLayout;
    // With button_row 2, say, the list spans columns 0 to 3 of row 0 and the buttons sit in row 2,
    // column 3.
    if (button_row == 1) {
        layout_dialog(this, grid, m_buttons, view);
    } else {
        grid->addWidget(view, 0, 0, 1, 4);
        grid->addWidget(m_buttons, button_row, 3);
        setLayout(grid);
    }
    // Arrows and Space choose at once; nothing is chosen yet.
    view->setFocus(Qt::OtherFocusReason);
    show_form();
    return view;
}

void entry_form::show_with_grid(QGridLayout *grid, int button_row, int button_column)
{
    add_buttons();
    grid->addWidget(m_buttons, button_row, button_column);
    // The form takes over the caller's grid and becomes the parent of the widgets in it.
    setLayout(grid);
    show_form();
}

void entry_form::show_with_content(QWidget *content)
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(content);
    add_buttons();
    layout->addWidget(m_buttons);
    show_form();
}

void entry_form::add_buttons()
{
    add_close_buttons(this, m_buttons, m_ok, m_cancel);
}

void entry_form::show_form()
{
    // Set only on showing: until then the form is its creator's to delete, and after closing,
    // pointers to its widgets dangle.
    setAttribute(Qt::WA_DeleteOnClose);
    show();
}
