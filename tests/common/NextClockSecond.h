// For tests that a draw does not seed the random generator again from the wall clock: waits until the clock's
// whole second has changed, so that a second run starts in a later second than the first.
#pragma once

#include <unistd.h>

#include <ctime>

namespace testclock
{
inline void WaitForTheNextSecond()
{
    const time_t start = time(nullptr);
    while (time(nullptr) == start)
    {
        usleep(10000);
    }
}
} // namespace testclock
