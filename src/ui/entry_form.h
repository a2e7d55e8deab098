#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QDialogButtonBox;
class QGridLayout;
class QLineEdit;
class QListView;
class QPushButton;
class QRect;

// Every form of the title and lending menus: a parentless,
// application-modal dialog framed over the main window (the anchor) with
// OK and Cancel in a button box. The caller connects OK's clicked() to its
// action and then shows the form, so the action runs before the form
// closes; Return presses OK (or the focused button), Escape cancels. A
// shown form deletes itself once closed.
class entry_form : public QDialog
{
    Q_OBJECT

public:
    entry_form(const QRect &anchor, const QString &title, int height_factor, const QString &ok_text,
               const QString &cancel_text);
    ~entry_form() override;

    QPushButton *ok_button() const { return m_ok; }
    QPushButton *cancel_button() const { return m_cancel; }

    // A label and a text field on one row, the buttons below; returns the
    // field, which has the focus.
    QLineEdit *show_with_field(const QString &label);
    // A list of texts the user picks one or more of, named for screen
    // readers after what it lists, the buttons on grid row `button_row`;
    // it opens with the focus and nothing chosen.
    QListView *show_with_list(const QStringList &texts, const QString &name, int button_row = 1);
    // The caller's own rows in the grid, the buttons at (row, column).
    void show_with_grid(QGridLayout *grid, int button_row, int button_column);
    // The caller's content above, the buttons below at the right keeping
    // their own size.
    void show_with_content(QWidget *content);

private:
    void add_buttons();
    void show_form();

    QPushButton *m_ok;
    QPushButton *m_cancel;
    QDialogButtonBox *m_buttons;
};
