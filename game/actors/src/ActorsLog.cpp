/*
 * Formats reports and developer prints into one text, shows it to an optional hook, then passes it
 * to the core, with severity -1 marking developer output inside Emit.
 */
#include "actors/ActorsLog.h"

#include <cstdarg>
#include <cstdio>

#include "cv/Core.h"

namespace
{
cv_actors_report_hook_t g_hook = nullptr;
void* g_hookUser = nullptr;

void Emit(int severity, const char* format, va_list args)
{
    char text[4096];
    vsnprintf(text, sizeof(text), format, args);
    if (g_hook != nullptr)
    {
        g_hook(severity, text, g_hookUser);
    }
    if (severity >= 0)
    {
        // The text is already formatted, so it goes through "%s"; a percent sign in it would
        // otherwise be read as a conversion.
        CV_Core_Report(severity, "%s", text);
    }
    else
    {
        CV_Core_DeveloperPrint("%s", text);
    }
}
} // namespace

void Actors_SetReportHook(cv_actors_report_hook_t hook, void* user)
{
    g_hook = hook;
    g_hookUser = user;
}

void ActorsReport(int severity, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Emit(severity < 0 ? 0 : severity, format, args);
    va_end(args);
}

void ActorsDeveloperPrint(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Emit(-1, format, args);
    va_end(args);
}
