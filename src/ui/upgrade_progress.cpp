#include "upgrade_progress.h"

#include "ui/progress_window.h"

#include <QWidget>

upgrade_progress::upgrade_progress(const QRect &anchor)
    : m_anchor(anchor)
{ }

upgrade_progress::~upgrade_progress() = default;

void upgrade_progress::conversion_started()
{
    m_busy = false;
    // The toolkit's default range until the rows are counted.
    m_window = std::make_unique<progress_window>(m_anchor, QWidget::tr("Database update"), true, 100);
    m_window->setObjectName(QStringLiteral("upgrade_progress"));
}

void upgrade_progress::set_maximum(int maximum)
{
    m_maximum = maximum;
    if (m_window && !m_busy)
        m_window->set_maximum(maximum);
}

void upgrade_progress::set_label(const QString &text)
{
    if (m_window)
        m_window->set_label(text);
}

void upgrade_progress::set_value(int value)
{
    if (m_window)
        m_window->move_when_due(value);
}

void upgrade_progress::stage_reached(upgrade_stage stage)
{
    // Dropping the old table and building the title index take a time no
    // count foretells (seconds at a million titles): meanwhile the bar shows
    // that the work goes on instead of standing still at its end.
    switch (stage) {
    case upgrade_stage::films_dumped:
    case upgrade_stage::films_filled:
        m_busy = true;
        break;
    case upgrade_stage::films_recreated:
    case upgrade_stage::copy_refused:
        m_busy = false;
        break;
    default:
        return;
    }
    if (m_window)
        m_window->set_maximum(m_busy ? 0 : m_maximum);
}

void upgrade_progress::conversion_ended()
{
    m_window.reset();
}
