#pragma once

class QAbstractButton;
class QWidget;

// The forms are plain windows rather than QDialogs; these give them what a
// dialog does on its own.

// Return or Enter presses the focused push button, or `ok` wherever else
// the focus is (a field, a list, a choice); Escape presses `cancel`. Keys a
// field uses itself (Enter in an open list of choices) stay with it.
void answer_dialog_keys(QWidget *form, QAbstractButton *ok, QAbstractButton *cancel);

// For a window of fixed size: when it shows, a size smaller than what its
// layout needs (large fonts, long translations, a small screen) grows to
// the layout's minimum, and stays fixed; a larger size is kept.
void keep_layout_minimum(QWidget *window);
