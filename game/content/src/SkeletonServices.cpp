/*
 * Formats messages for the skeleton code and passes them first to an optional hook, then to the
 * engine core; the remaining functions are thin queries to the engine. One hook and its user
 * pointer serve the whole process.
 */
#include "SkeletonServices.h"

#include <cstdarg>
#include <cstdio>

#include "cv/Clock.h"
#include "cv/Core.h"
#include "cv/File.h"
#include "content/Skeleton.h"

namespace
{
cv_skeleton_report_hook_t g_hook = nullptr;
void* g_hookUser = nullptr;
} // namespace

void Skeleton_SetReportHook(cv_skeleton_report_hook_t hook, void* user)
{
    g_hook = hook;
    g_hookUser = user;
}

namespace skeleton_services
{
void Report(const char* format, ...)
{
    char text[4096];
    va_list args;
    va_start(args, format);
    // Longer messages are cut to 4095 characters plus the terminator.
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    if (g_hook != nullptr)
    {
        // The text lives on this stack frame, so a hook must copy what it wants to keep.
        g_hook(1, text, g_hookUser);
    }
    CV_Core_Report(1, "%s", text);
}

void DeveloperPrint(const char* format, ...)
{
    char text[4096];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    if (g_hook != nullptr)
    {
        // Level -1 lets the hook tell developer prints from reports, which pass 1.
        g_hook(-1, text, g_hookUser);
    }
    CV_Core_DeveloperPrint("%s", text);
}

// The program descriptor's flag: edited files are then read afresh on every load.
bool IsDeveloperMode()
{
    const cv_program_t* program = CVI_GetCurrentProgram();
    return program != nullptr && program->parameters.developer_mode != 0;
}

uint32_t GetTime()
{
    return CV_Core_GetTime();
}

bool FileExists(const char* path)
{
    return CV_File_FileExists(path);
}
} // namespace skeleton_services
