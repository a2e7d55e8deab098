#include "progress_window.h"

#include "app/constants.h"
#include "store/upgrade_progress.h"
#include "ui/dialog_helpers.h"

#include <QCoreApplication>
#include <QIcon>
#include <QLabel>
#include <QProgressBar>

namespace {

// Half the time after which a window that does not answer looks stuck, so
// that a slow step between two paints still keeps the gap under it.
constexpr qint64 paint_interval_ms = 50;

class upgrade_window : public upgrade_progress
{
public:
    explicit upgrade_window(const QRect &anchor)
        // The toolkit's default range until the rows are counted.
        : m_window(anchor, QWidget::tr("Database update"), true, 100)
    { }

    void set_maximum(int maximum) override { m_window.set_maximum(maximum); }
    void set_label(const QString &text) override { m_window.set_label(text); }
    void set_value(int value) override { m_window.move_when_due(value); }

private:
    progress_window m_window;
};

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
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_since_paint.start();
}

bool progress_window::paint_due() const
{
    return m_since_paint.elapsed() >= paint_interval_ms;
}

std::function<std::unique_ptr<upgrade_progress>()> upgrade_progress_opener(const QRect &anchor)
{
    return [anchor]() -> std::unique_ptr<upgrade_progress> { return std::make_unique<upgrade_window>(anchor); };
}
