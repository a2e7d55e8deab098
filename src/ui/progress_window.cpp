#include "progress_window.h"

#include "app/constants.h"
#include "store/work_events.h"
#include "ui/dialog_helpers.h"

#include <QCoreApplication>
#include <QIcon>
#include <QLabel>
#include <QProgressBar>

namespace {

// Half the time after which a window that does not answer looks stuck, so
// that a slow step between two paints still keeps the gap under it.
constexpr qint64 paint_interval_ms = 50;

} // namespace

progress_window::progress_window(const QRect &anchor, const QString &caption, bool with_label, int maximum)
    : m_bar(new QProgressBar)
{
    setCancelButton(nullptr); // the work cannot be stopped halfway
    if (!with_label)
        setLabel(nullptr);
    setBar(m_bar);
    m_bar->setOrientation(Qt::Horizontal);
    m_bar->setRange(0, maximum);
    // The window closes when the work says so, not when the bar is full.
    setAutoReset(false);
    setAutoClose(false);
    frame_dialog(this, anchor, caption, QIcon(kino::dialog_icon), 1, 1);
    show();
    paint_now();
}

void progress_window::set_label(const QString &text)
{
    setLabelText(text);
    paint_now();
}

void progress_window::set_maximum(int maximum)
{
    setMaximum(maximum);
    paint_now();
}

void progress_window::set_bar_name(const QString &name)
{
    m_bar->setAccessibleName(name);
}

void progress_window::move_to(int value)
{
    m_bar->setValue(value);
    if (paint_due())
        paint_now();
}

void progress_window::move_when_due(int value)
{
    if (!paint_due() && value < m_bar->maximum() - 1)
        return;
    m_bar->setValue(value);
    paint_now();
}

void progress_window::paint_now()
{
    // The work stands still between two of its steps meanwhile.
    const work_events::running events;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_since_paint.start();
}

bool progress_window::paint_due() const
{
    return m_since_paint.elapsed() >= paint_interval_ms;
}
