/*
 * Provides the runtime's clocks: elapsed milliseconds from a replaceable wall clock, nanosecond
 * ticks from the steady clock, and local dates packed into integers. Elapsed time is built on a
 * reading that does not run backwards, less the offset stored by CVI_InitClocks, which makes that
 * moment zero. Ticks count from a base set by CVI_InitClocks or, without it, by the first query.
 */
#include "cv/Clock.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <time.h>

#include "cv/Core.h"

namespace
{

double SystemWallClock()
{
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

std::atomic<cv_wall_clock_t> g_wallClock{SystemWallClock};
std::once_flag g_startOnce;
double g_start = 0.0;
std::atomic<double> g_lastAccepted{0.0};
std::atomic<int64_t> g_offsetMilliseconds{0};
std::atomic<int64_t> g_ticksBase{0};
std::once_flag g_ticksOnce;

int64_t SteadyNow()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Reads the wall clock, holding it at the last accepted reading when the system clock was set back.
double AcceptedWallClock()
{
    std::call_once(g_startOnce,
                   []
                   {
                       g_start = g_wallClock.load()();
                       g_lastAccepted.store(g_start);
                   });
    double reading = g_wallClock.load()();
    double last = g_lastAccepted.load();
    // A failed exchange reloads last, so the loop ends once this reading is stored or another
    // thread has stored one at least as late. With last at 100.0, a reading of 99.0 stores nothing
    // and 100.0 is returned.
    while (reading > last && !g_lastAccepted.compare_exchange_weak(last, reading))
    {
    }
    return reading > last ? reading : last;
}

int64_t ElapsedMilliseconds()
{
    return static_cast<int64_t>((AcceptedWallClock() - g_start) * 1000.0);
}

} // namespace

void CVI_InitClocks()
{
    g_offsetMilliseconds.store(ElapsedMilliseconds());
    // Uses up the flag, so that a later CV_Core_GetTicks cannot replace the base stored below.
    std::call_once(g_ticksOnce, [] {});
    g_ticksBase.store(SteadyNow());
}

void CVI_SetWallClock(cv_wall_clock_t clock)
{
    g_wallClock.store(clock != nullptr ? clock : SystemWallClock);
}

// The 32-bit result wraps to zero after 2^32 milliseconds, about 49.7 days.
uint32_t CV_Core_GetTime()
{
    return static_cast<uint32_t>(ElapsedMilliseconds() - g_offsetMilliseconds.load());
}

int64_t CV_Core_GetTicks()
{
    std::call_once(g_ticksOnce, [] { g_ticksBase.store(SteadyNow()); });
    return SteadyNow() - g_ticksBase.load();
}

int64_t CV_Core_GetTimeSecondsElapsedSinceEpoch()
{
    return static_cast<int64_t>(time(nullptr));
}

// Shifts each field to its own bits, undoing the offsets of struct tm: 5 March 2024 has tm_year
// 124 and tm_mon 2, which gives 2024 | 3 << 16 | 5 << 24 before the time of day. The second word
// keeps the weekday (2) and the zero-based day of the year (64).
cv_local_date_time_t CVI_PackLocalDateTime(const struct tm& local)
{
    cv_local_date_time_t packed;
    packed.first = (static_cast<uint64_t>(local.tm_year + 1900) & 0xFFFFu) |
                   (static_cast<uint64_t>(local.tm_mon + 1) & 0xFFu) << 16 |
                   (static_cast<uint64_t>(local.tm_mday) & 0xFFu) << 24 |
                   (static_cast<uint64_t>(local.tm_hour) & 0xFFu) << 32 |
                   (static_cast<uint64_t>(local.tm_min) & 0xFFu) << 40 |
                   (static_cast<uint64_t>(local.tm_sec) & 0xFFu) << 48;
    packed.second = (static_cast<uint64_t>(local.tm_wday) & 0xFFFFFFFFu) |
                    (static_cast<uint64_t>(local.tm_yday) & 0xFFFFu) << 32;
    return packed;
}

cv_local_date_time_t CV_Core_GetLocalDateTime()
{
    time_t now = time(nullptr);
    struct tm local;
    if (localtime_r(&now, &local) == nullptr)
    {
        return cv_local_date_time_t{0, 0};
    }
    return CVI_PackLocalDateTime(local);
}

// Returns only the first packed word, without weekday and day of the year. Zero can only mean
// failure, because a converted date has a day of at least 1.
uint64_t CV_Core_ConvertTimestampToLocalDateTime(int64_t seconds)
{
    time_t moment = static_cast<time_t>(seconds);
    struct tm local;
    if (localtime_r(&moment, &local) == nullptr)
    {
        return 0;
    }
    return CVI_PackLocalDateTime(local).first;
}

void CV_Core_LogTiming(const char* what)
{
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    CV_Core_DeveloperPrint("Timing: %s at %lld.%03d (%u msecs after start).", what != nullptr ? what : "",
                           (long long)now.tv_sec, (int)(now.tv_nsec / 1000000), CV_Core_GetTime());
}
