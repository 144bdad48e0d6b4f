// Engine services as the data layer uses them.
#include "DataIO.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cv/Core.h"
#include "cv/DataLog.h"
#include "cv/File.h"
#include "cv/FileSystem.h"
#include "cv/Threading.h"

namespace
{
std::atomic<cv_data_report_hook_t> s_hook{nullptr};
std::atomic<void*> s_hookUser{nullptr};
thread_local cv_data_report_hook_t t_hook = nullptr;
thread_local void* t_hookUser = nullptr;
thread_local bool t_hookTakesReports = false;

void Notify(int severity, const char* text)
{
    cv_data_report_hook_t hook = s_hook.load();
    if (hook != nullptr)
    {
        hook(severity, text, s_hookUser.load());
    }
    if (t_hook != nullptr)
    {
        t_hook(severity, text, t_hookUser);
    }
}
} // namespace

void CVI_Data_SetReportHook(cv_data_report_hook_t hook, void* user)
{
    s_hookUser.store(user);
    s_hook.store(hook);
}

void CVI_Data_SetThreadReportHook(cv_data_report_hook_t hook, void* user, bool takesReports)
{
    t_hook = hook;
    t_hookUser = user;
    t_hookTakesReports = hook != nullptr && takesReports;
}

void DataReport(int severity, const char* format, ...)
{
    char text[4096];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    Notify(severity, text);
    if (t_hookTakesReports)
    {
        CV_Core_Log(severity, "%s", text);
        return;
    }
    CV_Core_Report(severity, "%s", text);
}

void DataDeveloperPrint(const char* format, ...)
{
    char text[4096];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    Notify(-1, text);
    CV_Core_DeveloperPrint("%s", text);
}

uint32_t DataGetTime()
{
    using namespace std::chrono;
    return (uint32_t)duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

char* DataCopyText(const char* text)
{
    if (text == nullptr)
    {
        return nullptr;
    }
    size_t length = strlen(text);
    char* copy = (char*)malloc(length + 1);
    if (copy != nullptr)
    {
        memcpy(copy, text, length + 1);
    }
    return copy;
}

// The registry lock is the engine's named mutex, looked up by name on every call.
void DataLockManager()
{
    CV_Threading_LockMutex(CV_Threading_GetMutex("DATAMAN"));
}
void DataUnlockManager()
{
    CV_Threading_UnlockMutex(CV_Threading_GetMutex("DATAMAN"));
}

bool DataReadFile(const char* path, uint8_t** data, uint64_t* size)
{
    *data = nullptr;
    *size = 0;
    if (path == nullptr || path[0] == 0)
    {
        return false;
    }
    cv_file_t* file = CV_File_OpenFile(path, "rb");
    if (file == nullptr)
    {
        return false;
    }
    uint64_t length = file->size;
    // The size comes from the file system; the block is only made when it can be addressed and allocated.
    uint8_t* block = length < SIZE_MAX ? (uint8_t*)malloc((size_t)length + 1) : nullptr;
    bool ok = block != nullptr && (length == 0 || CV_File_ReadFile(block, length, file) == length);
    CV_File_CloseFile(file);
    if (!ok)
    {
        free(block);
        return false;
    }
    block[length] = 0;
    *data = block;
    *size = length;
    return true;
}

DataWriteResult DataWriteFileAtomic(const char* path, const void* data, uint64_t size)
{
    if (path == nullptr || path[0] == 0)
    {
        return DATA_WRITE_OPEN_FAILED;
    }
    // The file systems write whole files to a temporary sibling that replaces the file when it is closed.
    cv_file_t* file = CV_File_OpenFile(path, "wb");
    if (file == nullptr)
    {
        return DATA_WRITE_OPEN_FAILED;
    }
    uint64_t written = size > 0 ? CV_File_WriteFile(data, size, file) : 0;
    if (written != size)
    {
        if (file->file != nullptr)
        {
            file->file->Abandon();
        }
        CV_File_CloseFile(file);
        return DATA_WRITE_FAILED;
    }
    CV_File_FlushFile(file);
    CV_File_CloseFile(file);
    // Closing reports no result: a failed flush or replacement shows as a file of another size.
    cv_file_t* check = CV_File_OpenFile(path, "rb");
    bool complete = check != nullptr && check->size == size;
    CV_File_CloseFile(check);
    return complete ? DATA_WRITE_OK : DATA_WRITE_FAILED;
}

const char* DataCallExtension(const char* name, const char* parameter)
{
    cv_api_t* api = CVI_GetApi();
    if (api == nullptr || api->CallExtension == nullptr)
    {
        return nullptr;
    }
    return api->CallExtension(name, parameter);
}
