#pragma once

#include "ui/delayed_progress.h"

#include <QCoreApplication>
#include <QRect>
#include <QString>

// How far an export to a file has come, in a window that appears only once
// the export has taken longer than a moment: a small catalogue is written
// before any window could be seen.
class export_progress
{
    Q_DECLARE_TR_FUNCTIONS(database_menu)

public:
    // The longest an export runs without showing that it is at work.
    static constexpr qint64 default_delay_ms = delayed_progress::default_delay_ms;

    export_progress(const QRect &anchor, const QString &path, qint64 shown_after_ms = default_delay_ms);

    // One more title written, of about `expected`.
    void written(int titles, int expected);

private:
    delayed_progress m_progress;
};
