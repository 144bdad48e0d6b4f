// Engine access shared by the script managers.
#pragma once

#include <cstdint>

#include "cv/cv_api.h"
#include "scripting/ScriptEngine.h"

// The engine's report and log entry points; a table without them drops the line.
#define SCRIPT_REPORT(severity, ...)                                                                         \
    do                                                                                                       \
    {                                                                                                        \
        cv_api_t* script_api_ = Scripting_GetEngineApi();                                                    \
        if (script_api_ != nullptr && script_api_->Report != nullptr)                                        \
        {                                                                                                    \
            script_api_->Report(severity, __VA_ARGS__);                                                      \
        }                                                                                                    \
    } while (0)

// The do/while wrapper makes the macro a single statement, so it can stand before an else without
// braces. The arguments are evaluated only when the table and its entry exist; an expression with
// a side effect, such as a counter increment, would be skipped along with the line. The trailing
// underscore in the local's name keeps it from hiding a caller's variable used in the arguments.
#define SCRIPT_LOG(level, ...)                                                                               \
    do                                                                                                       \
    {                                                                                                        \
        cv_api_t* script_api_ = Scripting_GetEngineApi();                                                    \
        if (script_api_ != nullptr && script_api_->Log != nullptr)                                           \
        {                                                                                                    \
            script_api_->Log(level, __VA_ARGS__);                                                            \
        }                                                                                                    \
    } while (0)

// Takes no severity or level: the first argument is already the first one handed to
// DeveloperPrint. As above, nothing in the argument list runs when the entry is absent.
#define SCRIPT_DEVELOPER_PRINT(...)                                                                          \
    do                                                                                                       \
    {                                                                                                        \
        cv_api_t* script_api_ = Scripting_GetEngineApi();                                                    \
        if (script_api_ != nullptr && script_api_->DeveloperPrint != nullptr)                                \
        {                                                                                                    \
            script_api_->DeveloperPrint(__VA_ARGS__);                                                        \
        }                                                                                                    \
    } while (0)

bool ScriptIsDeveloperMode();
void ScriptRegisterAutocompletion(const char* word, const char* help);
// Returns nothing to hold on to, so matching it with ScriptEndSynchronize is up to the caller on
// each way out, early returns included.
void ScriptBeginSynchronize();
void ScriptEndSynchronize();
bool ScriptIsMainThreadOrSynchronized();

// Success is the zero value, so a plain truth test on the result is true for a failure. Compare
// with SCRIPT_FILE_OK instead.
enum ScriptFileResult
{
    SCRIPT_FILE_OK,
    SCRIPT_FILE_NOT_FOUND,
    // Kept apart from the not-found result so that a caller can tell a file that exists but is
    // refused from one that is missing.
    SCRIPT_FILE_TOO_LARGE,
};

// Reads a whole file through the file sub-table into a NUL-terminated heap block (free with free()).
ScriptFileResult ScriptReadFile(const char* path, char** data, uint64_t* size);
