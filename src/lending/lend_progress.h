#pragma once

#include <QRect>
#include <QString>

#include <memory>

class progress_window;

// How far lending the titles has come, in the progress window when the
// list is long enough to show it; otherwise nothing is shown and every call
// costs nothing.
class lend_progress
{
public:
    // `shown`: whether the window appears at all; `caption` is its title and
    // `count` the number of titles.
    lend_progress(bool shown, const QRect &anchor, const QString &caption, int count);
    ~lend_progress();

    lend_progress(const lend_progress &) = delete;
    lend_progress &operator=(const lend_progress &) = delete;

    // The position of the title being handled.
    void set_value(int value);
    // The position of the title whose change is being written. Writing is
    // quick: the bar moves only as often as the window is painted.
    void set_written(int value);
    // Paints the window before a wait that cannot paint it (writing to disk).
    void paint_now();
    void close();

private:
    std::unique_ptr<progress_window> m_window; // none while not shown
};
