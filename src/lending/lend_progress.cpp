/*
 * Passes the progress of a lending run on to a progress window made only when one is asked for;
 * without it each call ends at a null check.
 */
#include "lend_progress.h"

#include "ui/progress_window.h"

#include <QCoreApplication>

lend_progress::lend_progress(bool shown, const QRect &anchor, const QString &caption, int count)
{
    if (!shown)
        return;
    m_window = std::make_unique<progress_window>(anchor, caption, false, count);
    m_window->set_bar_name(QCoreApplication::translate("lent_menu", "Titles lent so far"));
}

// Defaulted here because unique_ptr needs the complete progress_window to delete it.
lend_progress::~lend_progress() = default;

void lend_progress::set_value(int value)
{
    if (m_window)
        m_window->move_to(value);
}

void lend_progress::set_written(int value)
{
    if (m_window)
        m_window->move_when_due(value);
}

void lend_progress::paint_now()
{
    if (m_window)
        m_window->paint_now();
}

void lend_progress::close()
{
    if (m_window)
        m_window->close();
}
