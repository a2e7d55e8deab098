#pragma once

#include <QElapsedTimer>
#include <QWidget>

class MainWindow;
class QLabel;
class QProgressBar;

// The small "Database update" window shown while an older database is
// converted. The conversion runs inside the main window's construction,
// away from the event loop, so the window paints itself: at every change of
// label or range, and while the bar moves, often enough to look alive but
// not for every row of a large catalogue.
class upgrade_progress : public QWidget
{
public:
    // Without a main window (benchmarks) the window is placed on the
    // primary screen.
    explicit upgrade_progress(MainWindow *main_window);

    void set_maximum(int maximum);
    void set_label(const QString &text);
    // Paints when the last paint is older than the repaint interval, and
    // always for the last value of the range.
    void set_value(int value);

private:
    void paint_now();

    QLabel *m_label;
    QProgressBar *m_bar;
    QElapsedTimer m_since_paint;
};
