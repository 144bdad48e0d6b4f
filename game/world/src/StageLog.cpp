// Stage messages with a hook for tests and editors.
#include "world/StageLog.h"

#include <cstdarg>
#include <cstdio>

#include "cv/Core.h"
#include "framework/EmberlineCore.h"

namespace
{
cv_stage_report_hook_t s_hook = nullptr;
void* s_hookUser = nullptr;

void Emit(int code, const char* format, va_list args)
{
    char text[4096];
    vsnprintf(text, sizeof(text), format, args);
    if (code >= 0)
    {
        CV_Core_Report(code, "%s", text);
    }
    else if (code == -1)
    {
        CV_Core_DeveloperPrint("%s", text);
    }
    else if (code == -10)
    {
        GetEmberlineCore().DeveloperPrint("%s", text);
    }
    else
    {
        CV_Core_Log(-2 - code, "%s", text);
    }
    if (s_hook != nullptr)
    {
        s_hook(code, text, s_hookUser);
    }
}
} // namespace

void Stage_SetReportHook(cv_stage_report_hook_t hook, void* user)
{
    s_hook = hook;
    s_hookUser = user;
}

void StageReport(int severity, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Emit(severity < 0 ? 0 : severity, format, args);
    va_end(args);
}

void StageLog(int level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Emit(-2 - (level < 0 ? 0 : (level > 7 ? 7 : level)), format, args);
    va_end(args);
}

void StageDeveloperPrint(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Emit(-1, format, args);
    va_end(args);
}

void StageConsolePrint(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    Emit(-10, format, args);
    va_end(args);
}
