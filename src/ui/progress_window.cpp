#include "progress_window.h"

#include "common/constants.h"
#include "store/work_events.h"
#include "ui/dialog_helpers.h"

#include <QApplication>
#include <QCoreApplication>
#include <QIcon>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QScreen>
#include <QStyle>

namespace {

// Half the time after which a window that does not answer looks stuck, so
// that a slow step between two paints still keeps the gap under it.
constexpr qint64 paint_interval_ms = 50;

// The forms still open while the work runs (the result form whose OK
// started it) stay in sight: the window goes below them, or above them
// when the screen has no room below, rather than over their list and
// buttons, where it would look like a part of them.
void keep_clear_of_open_forms(QWidget *window)
{
    QRect forms;
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *other : windows) {
        if (other == window || !other->isVisible() || qobject_cast<QMainWindow *>(other))
            continue;
        forms |= other->frameGeometry();
    }
    QRect placed = window->geometry();
    if (forms.isNull() || !forms.intersects(placed))
        return;
    const QScreen *screen = window->screen();
    const QRect room = screen ? screen->availableGeometry() : QRect();
    // Room for the window's own title bar, which is not drawn yet.
    const int gap = 2 * window->style()->pixelMetric(QStyle::PM_TitleBarHeight);
    const int below = forms.bottom() + 1 + gap;
    const int above = forms.top() - gap - placed.height();
    if (room.isNull() || below + placed.height() <= room.bottom())
        placed.moveTop(below);
    else if (above >= room.top() + gap)
        placed.moveTop(above);
    else
        return; // no room: over them rather than off the screen
    window->move(placed.topLeft());
}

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
    keep_clear_of_open_forms(this);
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
