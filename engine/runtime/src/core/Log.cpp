// Log and report: every message of the engine and the program ends here.
#include <cstdio>

#include "cv/Core.h"

namespace
{
bool s_shutdownSignalled = false;
}

int CV_Core_LogV(int level, const char* format, va_list args)
{
    char text[4096];
    int length = vsnprintf(text, sizeof(text), format, args);
    (void)level;
    return length < 0 ? 0 : length;
}

int CV_Core_Log(int level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int result = CV_Core_LogV(level, format, args);
    va_end(args);
    return result;
}

int CV_Core_Report(int severity, const char* format, ...)
{
    char text[4096];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    return CVI_ShowPopup(severity, 0, text, 0);
}

int CVI_ShowPopup(int severity, int buttons, const char* text, int flags)
{
    (void)severity;
    (void)buttons;
    (void)text;
    (void)flags;
    return CV_POPUP_CONTINUE;
}

int CV_Core_DeveloperPrint(const char* format, ...)
{
    (void)format;
    return 0;
}

void CV_Core_SignalShutdown() { s_shutdownSignalled = true; }
bool CV_Core_IsShutdownSignalled() { return s_shutdownSignalled; }
