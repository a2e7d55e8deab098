#pragma once

#include "store/upd_base.h"

#include <QElapsedTimer>
#include <QRect>

#include <memory>

class QLabel;
class QProgressBar;
class QWidget;

// The small "Database update" window shown while an older database is
// converted: it opens when a conversion starts and closes when it ends. The
// conversion runs inside the main window's construction, away from the
// event loop, so the window paints itself: at every change of label or
// range, and while the bar moves, often enough to look alive but not for
// every row of a large catalogue.
class upgrade_progress : public upgrade_observer
{
public:
    // The window is centred on `anchor` (the main window, or the screen).
    explicit upgrade_progress(const QRect &anchor);
    ~upgrade_progress();

    void conversion_started() override;
    void set_maximum(int maximum) override;
    void set_label(const QString &text) override;
    // Paints when the last paint is older than the repaint interval, and
    // always for the last value of the range.
    void set_value(int value) override;
    void conversion_ended() override;

private:
    void paint_now();

    QRect m_anchor;
    std::unique_ptr<QWidget> m_window;
    QLabel *m_label = nullptr;
    QProgressBar *m_bar = nullptr;
    QElapsedTimer m_since_paint;
};
