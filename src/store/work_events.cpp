#include "work_events.h"

namespace {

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

running::~running()
{
    --current_depth();
}

} // namespace work_events
