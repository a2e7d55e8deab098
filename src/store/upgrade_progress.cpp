#include "upgrade_progress.h"

#include "app/constants.h"
#include "ui/dialog_helpers.h"
#include "ui/main_window.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

namespace {
// Well under the 200 ms after which a window looks stuck; painting far more
// often would cost the conversion more than the paint itself is worth.
constexpr qint64 repaint_interval_ms = 50;
} // namespace

upgrade_progress::upgrade_progress(MainWindow *main_window)
    : m_label(new QLabel(this))
    , m_bar(new QProgressBar(this))
{
    setObjectName(QStringLiteral("upgrade_progress"));
    const QRect anchor = main_window ? main_window->geometry() : QGuiApplication::primaryScreen()->availableGeometry();
    frame_dialog(this, anchor, QWidget::tr("Database update"), QIcon(kino::dialog_icon), 1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_bar);
    show();
    paint_now();
}

void upgrade_progress::set_maximum(int maximum)
{
    m_bar->setMaximum(maximum);
    paint_now();
}

void upgrade_progress::set_label(const QString &text)
{
    m_label->setText(text);
    paint_now();
}

void upgrade_progress::set_value(int value)
{
    if (m_since_paint.elapsed() < repaint_interval_ms && value < m_bar->maximum() - 1)
        return;
    m_bar->setValue(value);
    paint_now();
}

void upgrade_progress::paint_now()
{
    // Paints and lets the window system map the window; the user's input
    // waits until the conversion is over.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_since_paint.start();
}
