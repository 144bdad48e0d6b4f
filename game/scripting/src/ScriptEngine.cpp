// The engine table of the script managers and the file and thread services they share.
#include <cstdlib>

#include "ScriptSupport.h"
#include "cv/Core.h"
#include "cv/File.h"

namespace
{
// Gives the script managers their engine table and, through it, developer mode, autocompletion,
// thread synchronization and file reading. Each service fetches the table anew and checks the
// entries it needs, so a table with gaps leads to a default answer or to no action. The table set
// here takes precedence over the engine's own.
cv_api_t* s_api = nullptr;

// Script sources are text: anything larger than this is refused before it is read.
const uint64_t kMaxScriptFileSize = 64ull * 1024 * 1024;
} // namespace

void Scripting_SetEngineApi(cv_api_t* api)
{
    s_api = api;
}

cv_api_t* Scripting_GetEngineApi()
{
    // Setting a null table brings back the engine's own.
    return s_api != nullptr ? s_api : CVI_GetApi();
}

bool ScriptIsDeveloperMode()
{
    cv_api_t* api = Scripting_GetEngineApi();
    return api != nullptr && api->IsDeveloperModeEnabled != nullptr && api->IsDeveloperModeEnabled();
}

void ScriptRegisterAutocompletion(const char* word, const char* help)
{
    cv_api_t* api = Scripting_GetEngineApi();
    if (word != nullptr && api != nullptr && api->RegisterAutocompletion != nullptr)
    {
        api->RegisterAutocompletion(word, help);
    }
}

// Must be paired with ScriptEndSynchronize; both do nothing when the table has no such entry.
void ScriptBeginSynchronize()
{
    cv_api_t* api = Scripting_GetEngineApi();
    if (api != nullptr && api->threading != nullptr && api->threading->BeginSynchronize != nullptr)
    {
        api->threading->BeginSynchronize();
    }
}

void ScriptEndSynchronize()
{
    cv_api_t* api = Scripting_GetEngineApi();
    if (api != nullptr && api->threading != nullptr && api->threading->EndSynchronize != nullptr)
    {
        api->threading->EndSynchronize();
    }
}

bool ScriptIsMainThreadOrSynchronized()
{
    cv_api_t* api = Scripting_GetEngineApi();
    if (api == nullptr || api->threading == nullptr || api->threading->IsMainThreadOrSynchronized == nullptr)
    {
        // Without a threading service there is nothing to ask, so the caller counts as
        // synchronized.
        return true;
    }
    return api->threading->IsMainThreadOrSynchronized();
}

// On success the caller owns the data and releases it with free. On failure data is null and size
// 0.
ScriptFileResult ScriptReadFile(const char* path, char** data, uint64_t* size)
{
    *data = nullptr;
    *size = 0;
    cv_api_t* api = Scripting_GetEngineApi();
    if (path == nullptr || api == nullptr || api->file == nullptr || api->file->OpenFile == nullptr)
    {
        return SCRIPT_FILE_NOT_FOUND;
    }
    cv_file_t* file = api->file->OpenFile(path, "rb");
    if (file == nullptr)
    {
        return SCRIPT_FILE_NOT_FOUND;
    }
    // Tested before the allocation, which also keeps the extra byte below from overflowing the
    // size.
    if (file->size > kMaxScriptFileSize)
    {
        SCRIPT_LOG(CV_LOG_WARNING, "Script file '%s' is too large (%llu bytes).", path,
                   (unsigned long long)file->size);
        api->file->CloseFile(file);
        return SCRIPT_FILE_TOO_LARGE;
    }
    // One byte more than the file for the closing zero: 10 bytes of text need 11.
    char* buffer = (char*)malloc((size_t)file->size + 1);
    if (buffer == nullptr)
    {
        api->file->CloseFile(file);
        // A failed allocation gives the same result as an oversized file, but without the warning.
        return SCRIPT_FILE_TOO_LARGE;
    }
    uint64_t read = api->file->ReadFile(buffer, file->size, file);
    // The count is capped so that the closing zero stays inside the buffer. A short read is
    // accepted: 7 bytes of 10 give size 7 and a zero at index 7.
    if (read > file->size)
    {
        read = file->size;
    }
    buffer[read] = 0;
    api->file->CloseFile(file);
    *data = buffer;
    *size = read;
    return SCRIPT_FILE_OK;
}
