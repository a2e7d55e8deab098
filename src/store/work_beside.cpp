#include "work_beside.h"

#include "store/work_events.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <thread>

void run_beside(const std::function<void()> &work, const std::function<void()> &look, int look_interval_ms)
{
    QCoreApplication *application = QCoreApplication::instance();
    std::atomic<bool> done {false};
    // A joined std::thread: whatever the work wrote happens before the join
    // returns, as the thread sanitizer sees it too.
    std::thread runner([&] {
        work();
        done.store(true);
        if (application) // wakes the window's thread at once
            QMetaObject::invokeMethod(application, [] { }, Qt::QueuedConnection);
    });
    if (application) {
        const work_events::running events;
        QTimer ticks;
        ticks.setInterval(look_interval_ms);
        QObject::connect(&ticks, &QTimer::timeout, [&look] {
            if (look)
                look();
        });
        ticks.start();
        // The loop of an event loop, run also when the program is quitting,
        // which no longer lets a QEventLoop start.
        while (!done.load())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    }
    runner.join();
    if (look)
        look();
}
