#include "export_progress.h"

#include "ui/progress_window.h"

#include <QDir>

namespace {

// Titles written between two looks at the clock: one takes well under a
// microsecond to write.
constexpr int titles_between_looks = 256;

} // namespace

export_progress::export_progress(const QRect &anchor, const QString &path, qint64 shown_after_ms)
    : m_anchor(anchor)
    , m_path(path)
    , m_shown_after_ms(shown_after_ms)
{
    m_since_start.start();
}

export_progress::~export_progress() = default;

void export_progress::written(int titles, int expected)
{
    if (titles % titles_between_looks != 0)
        return;
    if (!m_window) {
        if (m_since_start.elapsed() < m_shown_after_ms)
            return;
        // A catalogue grown since its statistics were counted keeps the bar
        // just short of its end.
        m_window = std::make_unique<progress_window>(m_anchor, tr("Kinoshelf - Export file"), true,
                                                     qMax(expected, titles + 1));
        m_window->set_label(tr("Writing the titles to %1").arg(QDir::toNativeSeparators(m_path)));
        m_window->set_bar_name(tr("Titles written"));
    }
    m_window->move_when_due(qMin(titles, m_window->maximum() - 1));
}
