#pragma once

#include <QElapsedTimer>
#include <QWidget>

class QProgressBar;

// The window that shows how far lending a long list has come. It is painted
// as soon as it is shown and kept painted while the titles are handled, so
// the program never looks frozen behind it. A window that is not shown
// (short lists) costs nothing.
class lend_progress
{
public:
    // `shown`: whether the window appears at all; `caption` is its title.
    lend_progress(bool shown, const QRect &anchor, const QString &caption, int count);

    lend_progress(const lend_progress &) = delete;
    lend_progress &operator=(const lend_progress &) = delete;

    // The position of the title being handled.
    void set_value(int value);
    // The position of the title whose change is being written. Writing is
    // quick: the bar moves only as often as the window is painted, since
    // every move of its own repaints it at once.
    void set_written(int value);
    // Paints the window before a wait that cannot paint it (writing to disk).
    void paint_now();
    void close();

private:
    // Lets the window paint itself when it has waited long enough.
    void keep_painted();

    QWidget m_window;
    QProgressBar *m_bar;
    bool m_shown;
    QElapsedTimer m_since_paint;
};
