#include "work_beside.h"

#include "store/work_events.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <thread>

void run_beside(const std::function<void()> &work, const std::function<void()> &look, int look_interval_ms)
{
    QAbstractEventDispatcher *dispatcher
        = QCoreApplication::instance() ? QAbstractEventDispatcher::instance() : nullptr;
    std::atomic<bool> done {false};
    // A joined std::thread: whatever the work wrote happens before the join
    // returns, as the thread sanitizer sees it too. Nothing else crosses to
    // the window's thread: a queued call would hand it an object made here.
    std::thread runner([&] {
        work();
        done.store(true);
        if (dispatcher) // the window's thread stops waiting at once
            dispatcher->wakeUp();
    });
    if (dispatcher) {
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
