#pragma once

#include <QString>

// How far a conversion of an older database has come, told to whoever
// shows it (the windows give a progress window). This one shows nothing.
class upgrade_progress
{
public:
    virtual ~upgrade_progress() = default;

    // The number of rows the bar goes through.
    virtual void set_maximum(int maximum) { Q_UNUSED(maximum); }
    // The table being written.
    virtual void set_label(const QString &text) { Q_UNUSED(text); }
    // The position of the row at hand, counted from 0; called for every row.
    virtual void set_value(int value) { Q_UNUSED(value); }
};
