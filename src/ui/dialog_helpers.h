#pragma once

#include <QRect>
#include <QString>

class QGridLayout;
class QHBoxLayout;
class QIcon;
class QLabel;
class QMessageBox;
class QPushButton;
class QWidget;

// Every dialog is a parentless, application-modal window sized and placed
// from the main window's rectangle (the anchor). A height factor of 0 lets
// the layout choose the height; a size smaller than the layout needs grows
// to the layout's minimum when the dialog shows.
void frame_dialog(QWidget *dialog, const QRect &anchor, const QString &title, const QIcon &icon, int height_factor,
                  int width_divisor);

// Puts the two buttons side by side; both close the dialog after whatever
// the caller connected to the first one has run. Return presses the first
// (or the focused button), Escape the second.
void add_close_buttons(QWidget *dialog, QHBoxLayout *row, QPushButton *first, QPushButton *second);

// Label and field on one row, buttons below; or one wide widget and buttons.
void layout_dialog(QWidget *dialog, QGridLayout *grid, QHBoxLayout *row, QWidget *first, QWidget *second = nullptr);

// Frames the carrier (a parentless window that is never shown) and shows a
// warning box over it. Returns when the user has closed the box.
void show_warning(QWidget *carrier, const QRect &anchor, const QIcon &icon, const QString &title, const QString &text);

// A warning box with a caption of its own over a carrier that is already
// framed (a form that is never shown, or a carrier window).
void show_titled_warning(QWidget *carrier, const QString &title, const QString &text);

// The same over a fresh carrier framed like the form the warning belongs to.
void show_form_warning(const QRect &anchor, const QString &form_title, int height_factor, const QString &title,
                       const QString &text);

// show_warning on a fresh carrier with the dialogs' usual icon.
void show_warning_on_carrier(const QRect &anchor, const QString &title, const QString &text);

// A text input box over the carrier, wide enough to show the whole text it
// starts with (as far as the screen allows). True when the user confirmed;
// `text` then holds the answer.
bool ask_text_showing_all(QWidget *carrier, const QString &title, const QString &label, QString &text);

// Gives the field the text of the label beside it: the label's buddy for
// the keyboard, and the field's name (the label's words without their
// colon) for screen readers.
void name_after_label(QLabel *label, QWidget *field);

// The words of a text that may be rich text, as a screen reader reads them.
QString plain_words(const QString &text);

// A Yes/No question over the carrier; true for Yes. A question in rich
// text is named for screen readers in plain words.
bool ask_yes_no_box(QWidget *carrier, const QString &question, bool no_by_default = false);
