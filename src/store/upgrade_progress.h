#pragma once

#include <QWidget>

class MainWindow;
class QLabel;
class QProgressBar;

// The small "Database update" window shown while an older database is
// converted. The conversion runs inside the main window's construction,
// away from the event loop, so every change is painted at once.
class upgrade_progress : public QWidget
{
public:
    explicit upgrade_progress(MainWindow *main_window);

    void set_maximum(int maximum);
    void set_label(const QString &text);
    void set_value(int value);

private:
    void paint_now();

    QLabel *m_label;
    QProgressBar *m_bar;
};
