#include "export_progress.h"

#include <QDir>

namespace {

// Titles written between two looks at the clock: one takes well under a
// microsecond to write.
constexpr int titles_between_looks = 256;

} // namespace

export_progress::export_progress(const QRect &anchor, const QString &path, qint64 shown_after_ms)
    : m_progress(anchor,
                 {tr("Kinoshelf - Export file"), tr("Writing the titles to %1").arg(QDir::toNativeSeparators(path)),
                  tr("Titles written")},
                 shown_after_ms)
{ }

void export_progress::written(int titles, int expected)
{
    if (titles % titles_between_looks == 0)
        m_progress.reached(titles, expected);
}
