#pragma once

#include <functional>

// Runs `work` on a thread of its own while this thread, the window's, runs
// its own event loop: the windows paint as their time comes, while the
// user's input waits until the work is over. `look` is called on this
// thread every `look_interval_ms` and once more when the work has ended:
// it tells a progress window where the work stands. The events run as
// events of work (work_events), so a request they start cannot take the
// rows of a reader that let them run.
//
// The work touches no widget, and no connection that this thread may use
// meanwhile: SQLite opens the program's connection without a mutex. What
// the work wrote is this thread's to read once it returns.
void run_beside(const std::function<void()> &work, const std::function<void()> &look = {},
                int look_interval_ms = 20);
