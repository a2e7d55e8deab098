#pragma once

#include "convert/upd_base.h"

#include <QRect>

#include <memory>

class progress_window;

// The small "Database update" window shown while an older database is
// converted: it opens when a conversion starts and closes when it ends,
// with a line naming the table being written above the bar.
class upgrade_progress : public upgrade_observer
{
public:
    // The window is centred on `anchor` (the main window, or the screen).
    explicit upgrade_progress(const QRect &anchor);
    ~upgrade_progress();

    void conversion_started() override;
    void set_maximum(int maximum) override;
    void set_label(const QString &text) override;
    void set_value(int value) override;
    void stage_reached(upgrade_stage stage) override;
    void conversion_ended() override;

private:
    QRect m_anchor;
    int m_maximum = 0; // the range the bar shows when it is not busy
    bool m_busy = false;
    std::unique_ptr<progress_window> m_window;
};
