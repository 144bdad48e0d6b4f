// http:// files: downloaded once into cache:// and served from there afterwards.
#include "cv/Core.h"
#include "cv/FileSystem.h"
#include "cv/Memory.h"

namespace CVFileSystem
{

namespace
{
const int kMethodGet = 2;

bool IsCacheNameCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_';
}
} // namespace

String HTTPSystem::GetCachePath(const char* url)
{
    String name(url);
    String sanitized;
    for (int i = 0; i < name.Length(); ++i)
    {
        char c = IsCacheNameCharacter(name[i]) ? name[i] : '_';
        sanitized.Append(&c, 1);
    }
    return String::Format("%s/%s", CVI_GetBaseDirectory(1).CStr(), sanitized.CStr());
}

File* HTTPSystem::OpenFile(int index, const String& native, int32_t mode)
{
    (void)index;
    if (mode != 1 || wrapped == nullptr)
    {
        return nullptr;
    }
    String cachePath = GetCachePath(native.CStr());
    if (wrapped->FileExists(1, cachePath))
    {
        return wrapped->OpenFile(1, cachePath, 1);
    }

    CV_Core_DeveloperPrint("File System: downloading file '%s'...", native.CStr());
    cv_byte_buffer_t* response = nullptr;
    int status = -1;
    cv_api_t* api = CVI_GetApi();
    if (api != nullptr && api->SendHTTPRequest != nullptr)
    {
        status = api->SendHTTPRequest(kMethodGet, native.CStr(), "application/octet-stream", nullptr, 0,
                                      &response, nullptr);
    }
    File* result = nullptr;
    if (status == 200)
    {
        int32_t length = response != nullptr && response->data != nullptr ? response->size : 0;
        CV_Core_DeveloperPrint("File System: downloading file '%s' completed (%i bytes).", native.CStr(),
                               length);
        File* cache = wrapped->OpenFile(1, cachePath, 2);
        if (cache != nullptr)
        {
            uint64_t written = length > 0 ? cache->Write(response->data, (uint64_t)length) : 0;
            if (written != (uint64_t)(length > 0 ? length : 0))
            {
                // A partial body must not be served from the cache later.
                cache->Abandon();
                wrapped->CloseFile(cache);
            }
            else
            {
                wrapped->CloseFile(cache);
                result = wrapped->OpenFile(1, cachePath, 1);
            }
        }
    }
    else
    {
        CV_Core_DeveloperPrint("File System: failed to download file '%s' (status %i).", native.CStr(),
                               status);
    }
    if (response != nullptr)
    {
        CV_Core_FreeByteBuffer(response);
    }
    return result;
}

bool HTTPSystem::CloseFile(File* file)
{
    (void)file;
    return false; // its files carry the cache's index and close through the POSIX system
}

bool HTTPSystem::FileExists(int index, const String& native)
{
    File* file = OpenFile(index, native, 1);
    if (file == nullptr)
    {
        return false;
    }
    wrapped->CloseFile(file);
    return true;
}

void HTTPSystem::FindFiles(int index, const String& directory, const String& native_directory,
                           const StringArray& patterns, bool recursive, StringArray& results)
{
    (void)index;
    (void)directory;
    (void)native_directory;
    (void)patterns;
    (void)recursive;
    (void)results;
    CVI_ReportNotImplemented("FindFiles", "http", "HTTP");
}

bool HTTPSystem::GetFileInfo(int index, const String& native, cv_file_info_t* info)
{
    (void)index;
    (void)native;
    (void)info;
    CVI_ReportNotImplemented("GetFileInfo", "http", "HTTP");
    return false;
}

} // namespace CVFileSystem
