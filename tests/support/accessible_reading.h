#pragma once

// What a screen reader reads of a widget through the accessibility tree.
// (Accessibility events are not sent on the offscreen platform: what a
// screen reader hears of a change is checked with the screen reader.)

#include <QAccessible>
#include <QObject>
#include <QString>

namespace accessible_reading {

inline QAccessibleInterface *interface_of(QObject *object)
{
    return QAccessible::queryAccessibleInterface(object);
}

inline QString name_of(QObject *object)
{
    QAccessibleInterface *accessible = interface_of(object);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

inline QAccessible::Role role_of(QObject *object)
{
    QAccessibleInterface *accessible = interface_of(object);
    return accessible ? accessible->role() : QAccessible::NoRole;
}

// The text a screen reader reads as the object's value when it has no
// editable field: Orca reads a chooser's value from there.
inline QString text_of(QObject *object)
{
    QAccessibleInterface *accessible = interface_of(object);
    QAccessibleTextInterface *text = accessible ? accessible->textInterface() : nullptr;
    return text ? text->text(0, text->characterCount()) : QStringLiteral("(no text)");
}

// The part of that text shown selected; Orca says a new value when the
// text that comes in is the selected text.
inline QString selected_text_of(QObject *object)
{
    QAccessibleInterface *accessible = interface_of(object);
    QAccessibleTextInterface *text = accessible ? accessible->textInterface() : nullptr;
    if (!text || text->selectionCount() < 1)
        return QString();
    int start = 0;
    int end = 0;
    text->selection(0, &start, &end);
    return text->text(start, end);
}

} // namespace accessible_reading
