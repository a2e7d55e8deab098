#pragma once

#include <QElapsedTimer>
#include <QRect>
#include <QString>

#include <memory>

class progress_window;

// A progress window for work that is often quick: it appears only once the
// work has run longer than a moment (a small catalogue is done before any
// window could be seen), then moves and paints while the work goes on.
class delayed_progress
{
public:
    // The longest a piece of work runs without showing that it is at work.
    static constexpr qint64 default_delay_ms = 100;

    struct texts
    {
        QString caption;
        QString label;
        QString bar_name; // what a screen reader calls the bar
    };

    delayed_progress(const QRect &anchor, texts words, qint64 shown_after_ms = default_delay_ms);
    ~delayed_progress();
    delayed_progress(const delayed_progress &) = delete;
    delayed_progress &operator=(const delayed_progress &) = delete;

    // `done` steps of about `expected` are done. More steps than expected
    // keep the bar just short of its end.
    void reached(int done, int expected);

    // One look at a long step that cannot say how far it has come (a copy
    // of the whole file), running beside the window (run_beside): the window
    // is shown with a busy bar once it is due, and kept painted.
    void still_at_work();

private:
    bool due() const { return m_since_start.elapsed() >= m_shown_after_ms; }
    void show(int maximum);

    QRect m_anchor;
    texts m_texts;
    qint64 m_shown_after_ms;
    QElapsedTimer m_since_start;
    std::unique_ptr<progress_window> m_window;
};
