/*
 * Time runs from construction, and the window is created by the first report that arrives once the
 * delay has passed. No timer runs here, so work that ends or stays silent before then shows
 * nothing.
 */
#include "delayed_progress.h"

#include "ui/progress_window.h"

delayed_progress::delayed_progress(const QRect &anchor, texts words, qint64 shown_after_ms)
    : m_anchor(anchor)
    , m_texts(std::move(words))
    , m_shown_after_ms(shown_after_ms)
{
    m_since_start.start();
}

delayed_progress::~delayed_progress() = default;

void delayed_progress::show(int maximum)
{
    m_window = std::make_unique<progress_window>(m_anchor, m_texts.caption, !m_texts.label.isEmpty(), maximum);
    if (!m_texts.label.isEmpty())
        m_window->set_label(m_texts.label);
    m_window->set_bar_name(m_texts.bar_name);
}

void delayed_progress::reached(int done, int expected)
{
    if (!m_window) {
        if (!due())
            return;
        show(qMax(expected, done + 1));
    } else if (m_window->maximum() == 0) {
        m_window->set_maximum(qMax(expected, done + 1)); // after a step that could not count
    }
    // With a maximum of 10, step 12 is shown as 9.
    m_window->move_when_due(qMin(done, m_window->maximum() - 1));
}

void delayed_progress::still_at_work()
{
    // A maximum of 0 stands for the busy bar, which reached() later turns into a counted one.
    if (!m_window && due())
        show(0);
    if (m_window)
        m_window->move_to(0);
}
