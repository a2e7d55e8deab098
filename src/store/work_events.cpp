#include "work_events.h"

#include <utility>
#include <vector>

namespace {

struct pending
{
    int depth; // run when the depth falls below this
    std::function<void()> done;
};

std::vector<pending> &waiting()
{
    static std::vector<pending> list;
    return list;
}

// Events run on the window's thread only.
int &current_depth()
{
    static int depth = 0;
    return depth;
}

} // namespace

namespace work_events {

int depth()
{
    return current_depth();
}

running::running()
{
    ++current_depth();
}

void when_over(std::function<void()> done)
{
    if (current_depth() == 0) {
        done();
        return;
    }
    waiting().push_back({current_depth(), std::move(done)});
}

running::~running()
{
    --current_depth();
    // The latest first: each puts back what was there before it.
    while (!waiting().empty() && waiting().back().depth > current_depth()) {
        const std::function<void()> done = std::move(waiting().back().done);
        waiting().pop_back();
        done();
    }
}

} // namespace work_events
