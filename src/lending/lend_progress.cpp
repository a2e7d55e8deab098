#include "lend_progress.h"

#include "app/constants.h"
#include "ui/dialog_helpers.h"

#include <QCoreApplication>
#include <QIcon>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

// Well under the moment a person takes a window for frozen.
constexpr qint64 paint_interval_ms = 50;

} // namespace

lend_progress::lend_progress(bool shown, const QRect &anchor, const QString &caption, int count)
    : m_bar(new QProgressBar(&m_window))
    , m_shown(shown)
{
    m_bar->setOrientation(Qt::Horizontal);
    m_bar->setAccessibleName(QCoreApplication::translate("lent_menu", "Titles lent so far"));
    if (!m_shown)
        return;
    frame_dialog(&m_window, anchor, caption, QIcon(kino::dialog_icon), 1, 1);
    auto *layout = new QVBoxLayout(&m_window);
    layout->addWidget(m_bar);
    m_bar->setRange(0, count);
    m_window.show();
    paint_now();
}

void lend_progress::set_value(int value)
{
    if (!m_shown)
        return;
    m_bar->setValue(value);
    keep_painted();
}

void lend_progress::set_written(int value)
{
    if (!m_shown || m_since_paint.elapsed() < paint_interval_ms)
        return;
    m_bar->setValue(value);
    paint_now();
}

void lend_progress::keep_painted()
{
    if (m_shown && m_since_paint.elapsed() >= paint_interval_ms)
        paint_now();
}

void lend_progress::paint_now()
{
    if (!m_shown)
        return;
    // Paint and window-system events only: a click or a key waits until
    // the titles are lent, so nothing else can start in the meantime.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_since_paint.start();
}

void lend_progress::close()
{
    m_window.close();
}
