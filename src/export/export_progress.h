#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRect>
#include <QString>

#include <memory>

class progress_window;

// How far an export to a file has come, in a window that appears only once
// the export has taken longer than a moment: a small catalogue is written
// before any window could be seen.
class export_progress
{
    Q_DECLARE_TR_FUNCTIONS(database_menu)

public:
    // The longest an export runs without showing that it is at work.
    static constexpr qint64 default_delay_ms = 100;

    export_progress(const QRect &anchor, const QString &path, qint64 shown_after_ms = default_delay_ms);
    ~export_progress();

    // One more title written, of about `expected`.
    void written(int titles, int expected);

private:
    QRect m_anchor;
    QString m_path;
    qint64 m_shown_after_ms;
    QElapsedTimer m_since_start;
    std::unique_ptr<progress_window> m_window;
};
