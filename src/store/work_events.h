#pragma once

// Events run from inside a piece of work: a progress window that paints
// while the work goes on. Whatever those events start (a tooltip, a screen
// reader's question) runs in the middle of the work, between two of its
// steps; the store keeps the rows of a reader that has not finished with
// them apart from what such a request asks for (shared_query).

namespace work_events {

// How deep the program is in events run from inside work now.
int depth();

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
