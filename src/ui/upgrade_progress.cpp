#include "upgrade_progress.h"

#include "app/constants.h"
#include "ui/dialog_helpers.h"

#include <QCoreApplication>
#include <QIcon>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QWidget>

namespace {
// Well under the 200 ms after which a window looks stuck; painting far more
// often would cost the conversion more than the paint itself is worth.
constexpr qint64 repaint_interval_ms = 50;
} // namespace

upgrade_progress::upgrade_progress(const QRect &anchor)
    : m_anchor(anchor)
{ }

upgrade_progress::~upgrade_progress() = default;

void upgrade_progress::conversion_started()
{
    m_window = std::make_unique<QWidget>();
    m_window->setObjectName(QStringLiteral("upgrade_progress"));
    frame_dialog(m_window.get(), m_anchor, QWidget::tr("Database update"), QIcon(kino::dialog_icon), 1, 1);
    m_label = new QLabel(m_window.get());
    m_bar = new QProgressBar(m_window.get());
    auto *layout = new QVBoxLayout(m_window.get());
    layout->addWidget(m_label);
    layout->addWidget(m_bar);
    m_window->show();
    paint_now();
}

void upgrade_progress::set_maximum(int maximum)
{
    if (!m_window)
        return;
    m_bar->setMaximum(maximum);
    paint_now();
}

void upgrade_progress::set_label(const QString &text)
{
    if (!m_window)
        return;
    m_label->setText(text);
    paint_now();
}

void upgrade_progress::set_value(int value)
{
    if (!m_window || (m_since_paint.elapsed() < repaint_interval_ms && value < m_bar->maximum() - 1))
        return;
    m_bar->setValue(value);
    paint_now();
}

void upgrade_progress::conversion_ended()
{
    m_window.reset();
    m_label = nullptr;
    m_bar = nullptr;
}

void upgrade_progress::paint_now()
{
    // Paints and lets the window system map the window; the user's input
    // waits until the conversion is over.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_since_paint.start();
}
