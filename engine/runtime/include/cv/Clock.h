// Engine clocks and the packed local date-time.
#pragma once

#include <cstdint>
#include <ctime>

#include "cv/cv_api.h"

// Milliseconds since the engine was initialised, from the wall clock; never runs backwards.
uint32_t CV_Core_GetTime();
// Steady-clock nanoseconds since the engine was initialised.
int64_t CV_Core_GetTicks();
// Seconds since 1970.
int64_t CV_Core_GetTimeSecondsElapsedSinceEpoch();
// Now as packed local date-time (both words).
cv_local_date_time_t CV_Core_GetLocalDateTime();
// The first word of the packed local date-time of a moment; 0 when the system cannot convert it.
uint64_t CV_Core_ConvertTimestampToLocalDateTime(int64_t seconds);

// Packs a broken-down local time (as localtime_r gives it).
cv_local_date_time_t CVI_PackLocalDateTime(const struct tm& local);

// Developer mode: logs "Timing: <what> at <seconds since 1970 with milliseconds> (<N> msecs after start).",
// which the start-up measurement reads (the log's own times have whole seconds).
void CV_Core_LogTiming(const char* what);

// Engine initialisation: the millisecond clock and the ticks count from here.
void CVI_InitClocks();

// Test seam: the wall clock in seconds (as a double); null restores the system clock.
typedef double (*cv_wall_clock_t)();
void CVI_SetWallClock(cv_wall_clock_t clock);
