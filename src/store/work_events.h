#pragma once

// Events run from inside a piece of work: a progress window that paints
// while the work goes on. Whatever those events start (a tooltip, a screen
// reader's question) runs in the middle of the work, between two of its
// steps; the store refuses to let such a request take the shared query from
// a reader that has not finished with it.
#include <functional>

namespace work_events {

// How deep the program is in events run from inside work now.
int depth();

// Runs `done` once the events running now are over, back in the work
// (at once when no events of work are running).
void when_over(std::function<void()> done);

// Held while work lets events run.
class running
{
public:
    running();
    ~running();
    running(const running &) = delete;
    running &operator=(const running &) = delete;
};

} // namespace work_events
