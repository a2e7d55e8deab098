#pragma once

#include <QElapsedTimer>
#include <QProgressDialog>

#include <functional>
#include <memory>

class QProgressBar;

// The window that shows how far a long piece of work has come: lending a
// gathered list, converting an older database. The work runs on the GUI
// thread, away from the event loop, so the window paints itself: as soon
// as it is shown, at every new text or range, and while the bar moves,
// often enough never to look frozen (the longest gap stays well under
// 100 ms) but not at every step of a large piece of work.
//
// QProgressDialog::setValue() is not used: for a modal window it runs
// every waiting event, the user's clicks and keys included, at each call.
// Here only paint and window-system events run while the work goes on; the
// user's input waits until it is over, so nothing else can start meanwhile.
class progress_window : public QProgressDialog
{
public:
    // Framed like a one-line dialog over the anchor (the main window's
    // rectangle) and shown at once, its bar ranging from 0 to `maximum`.
    // `with_label`: a line of text above the bar, empty until set_label().
    progress_window(const QRect &anchor, const QString &caption, bool with_label, int maximum);

    void set_label(const QString &text);
    void set_maximum(int maximum);
    // What a screen reader calls the bar.
    void set_bar_name(const QString &name);
    // Moves the bar, and paints the window when it is due.
    void move_to(int value);
    // Moves the bar only when the window is due for painting, and always to
    // the last step of the range: for quick steps, since every move of the
    // bar's own text repaints it at once.
    void move_when_due(int value);
    // Paints now: before a wait that cannot paint (writing to the disk).
    void paint_now();

private:
    bool paint_due() const;

    QProgressBar *m_bar;
    QElapsedTimer m_since_paint;
};
