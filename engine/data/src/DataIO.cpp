// Engine services as the data layer uses them.
#include "DataIO.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unistd.h>

#include "cv/Core.h"
#include "cv/DataLog.h"

namespace
{
std::atomic<cv_data_report_hook_t> s_hook{nullptr};
std::atomic<void*> s_hookUser{nullptr};
std::recursive_mutex s_managerLock;

void Notify(int severity, const char* text)
{
    cv_data_report_hook_t hook = s_hook.load();
    if (hook != nullptr)
    {
        hook(severity, text, s_hookUser.load());
    }
}
} // namespace

void CVI_Data_SetReportHook(cv_data_report_hook_t hook, void* user)
{
    s_hookUser.store(user);
    s_hook.store(hook);
}

void DataReport(int severity, const char* format, ...)
{
    char text[4096];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    Notify(severity, text);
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

void DataLockManager() { s_managerLock.lock(); }
void DataUnlockManager() { s_managerLock.unlock(); }

bool DataReadFile(const char* path, uint8_t** data, uint64_t* size)
{
    *data = nullptr;
    *size = 0;
    if (path == nullptr || path[0] == 0)
    {
        return false;
    }
    FILE* file = fopen(path, "rb");
    if (file == nullptr)
    {
        return false;
    }
    bool ok = fseek(file, 0, SEEK_END) == 0;
    long length = ok ? ftell(file) : -1;
    ok = ok && length >= 0 && fseek(file, 0, SEEK_SET) == 0;
    uint8_t* block = ok ? (uint8_t*)malloc((size_t)length + 1) : nullptr;
    if (block != nullptr && fread(block, 1, (size_t)length, file) == (size_t)length)
    {
        block[length] = 0;
        *data = block;
        *size = (uint64_t)length;
    }
    else
    {
        free(block);
        ok = false;
    }
    fclose(file);
    return ok;
}

DataWriteResult DataWriteFileAtomic(const char* path, const void* data, uint64_t size)
{
    if (path == nullptr || path[0] == 0)
    {
        return DATA_WRITE_OPEN_FAILED;
    }
    std::string temporary = std::string(path) + ".tmp";
    FILE* file = fopen(temporary.c_str(), "wb");
    if (file == nullptr)
    {
        return DATA_WRITE_OPEN_FAILED;
    }
    bool ok = size == 0 || fwrite(data, 1, (size_t)size, file) == size;
    ok = fflush(file) == 0 && ok;
    ok = fsync(fileno(file)) == 0 && ok;
    ok = fclose(file) == 0 && ok;
    if (ok && rename(temporary.c_str(), path) == 0)
    {
        return DATA_WRITE_OK;
    }
    remove(temporary.c_str());
    return DATA_WRITE_FAILED;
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
