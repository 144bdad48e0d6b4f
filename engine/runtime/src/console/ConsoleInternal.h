// Shared by the console's input and drawing units.
#pragma once

#include "cv/Console.h"

// Holds the log's "CV_CONSOLE" (when the log has made it) and then the console's own state lock, always in
// this order. Both are recursive.
class ConsoleGuard
{
  public:
    explicit ConsoleGuard(cv_console_t* console);
    ~ConsoleGuard();
    ConsoleGuard(const ConsoleGuard&) = delete;
    ConsoleGuard& operator=(const ConsoleGuard&) = delete;

  private:
    cv_mutex_t* named;
};

// The installed draw hooks, or null while the graphics layer has not installed a complete set.
const cv_console_draw_hooks_t* CVI_GetConsoleDrawHooks();
