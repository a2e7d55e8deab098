#pragma once

class QComboBox;
class QLineEdit;

// What a screen reader needs to say the program's choosers and fields as
// they are seen. Orca reads a chooser's value from its text, and hears a
// new value only as new text; it calls a field reached with Tab by its
// label only when the field's focus comes before any news of its cursor.
namespace spoken_fields {

// A chooser that is not edited (the disc-type choosers): its value is
// said when the focus arrives on it and again at each change. Every
// chooser that offers disc types goes through here.
void speak_value(QComboBox *chooser);

// A text field that Tab may reach: it is announced with its label, then
// its text is selected as Tab selects it.
void announce_on_tab(QLineEdit *field);

} // namespace spoken_fields
