/*
 * Hands the rules code the engine's table and sends printf-style reports, log lines and developer
 * prints through it, dropping a message when the table or the entry needed is null.
 */
#include "RulesEngine.h"

#include <cstdarg>
#include <cstdio>

#include "framework/FrameworkApi.h"

cv_api_t* RulesApi()
{
    return Framework_GetEngineApi();
}

// The table's entries are variadic: the text is formatted here once and handed on whole.
void RulesReport(int severity, const char* format, ...)
{
    char text[4096];
    va_list args;
    va_start(args, format);
    // Text beyond 4095 characters is cut off, and the buffer still ends in a terminator.
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    cv_api_t* api = RulesApi();
    if (api != nullptr && api->Report != nullptr)
    {
        api->Report(severity, "%s", text);
    }
}

void RulesLog(int level, const char* format, ...)
{
    char text[4096];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    cv_api_t* api = RulesApi();
    if (api != nullptr && api->Log != nullptr)
    {
        // Passed as an argument, so a percent sign in a logged path isn't read as a conversion.
        api->Log(level, "%s", text);
    }
}

void RulesDeveloperPrint(const char* format, ...)
{
    char text[4096];
    va_list args;
    va_start(args, format);
    // Formatting comes before the null checks, so the arguments must match the format even when
    // nothing is printed.
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    cv_api_t* api = RulesApi();
    if (api != nullptr && api->DeveloperPrint != nullptr)
    {
        api->DeveloperPrint("%s", text);
    }
}
