// A profile slot's database and its typed accessors.
#include "rules/progress/Profile.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "RulesEngine.h"
#include "cv/DataManager.h"
#include "cv/File.h"
#include "cv/Memory.h"
#include "rules/progress/ProfileManager.h"

namespace
{
const int kQueryPartLimit = 127;

DataManager* Data()
{
    return DataManager::GetFrameworkInstance();
}

bool IsCloudAvailable(cv_api_t* api)
{
    return api != nullptr && api->cloud != nullptr && api->cloud->IsAvailable != nullptr &&
           api->cloud->IsAvailable();
}
// The size of a file as a reader sees it; false when it cannot be opened.
bool FileSize(cv_file_api_t* files, const char* path, uint64_t* size)
{
    cv_file_t* file = files->OpenFile(path, "rb");
    if (file == nullptr)
    {
        return false;
    }
    files->SeekFile(file, 0, 2);
    *size = files->GetFilePosition(file);
    files->CloseFile(file);
    return true;
}

// Copies an unreadable profile file beside itself as "<file>.damaged-<date>" and removes the original, so
// that the fresh profile made in its slot never writes over the only copy. False when the copy could not
// be made whole (the original then stays).
bool KeepDamagedFile(cv_api_t* api, const String& path, String* keptAs)
{
    cv_file_api_t* files = api != nullptr ? api->file : nullptr;
    if (files == nullptr || files->OpenFile == nullptr || files->ReadFile == nullptr ||
        files->WriteFile == nullptr || files->CloseFile == nullptr || files->DeleteFile == nullptr ||
        files->SeekFile == nullptr || files->GetFilePosition == nullptr)
    {
        return false;
    }
    uint64_t size = 0;
    if (!FileSize(files, path.CStr(), &size))
    {
        return false;
    }
    cv_file_t* in = files->OpenFile(path.CStr(), "rb");
    if (in == nullptr)
    {
        return false;
    }
    char* bytes = static_cast<char*>(malloc(size > 0 ? (size_t)size : 1));
    uint64_t read = bytes != nullptr && size > 0 ? files->ReadFile(bytes, size, in) : 0;
    files->CloseFile(in);
    if (bytes == nullptr || read != size)
    {
        free(bytes);
        return false;
    }
    int64_t seconds =
        api->GetTimeSecondsElapsedSinceEpoch != nullptr ? api->GetTimeSecondsElapsedSinceEpoch() : 0;
    time_t when = (time_t)seconds;
    struct tm date = {};
    gmtime_r(&when, &date);
    char stamp[32];
    strftime(stamp, sizeof(stamp), "%Y%m%d-%H%M%S", &date);
    String aside;
    for (int n = 1; n < 100; ++n)
    {
        aside = n == 1 ? String::Format("%s.damaged-%s", path.CStr(), stamp)
                       : String::Format("%s.damaged-%s-%d", path.CStr(), stamp, n);
        if (files->FileExists == nullptr || !files->FileExists(aside.CStr()))
        {
            break;
        }
    }
    bool written = false;
    if (cv_file_t* out = files->OpenFile(aside.CStr(), "wb"))
    {
        written = read == 0 || files->WriteFile(bytes, read, out) == read;
        files->CloseFile(out);
    }
    free(bytes);
    uint64_t copied = 0;
    if (!written || !FileSize(files, aside.CStr(), &copied) || copied != size)
    {
        return false;
    }
    files->DeleteFile(path.CStr());
    *keptAs = aside;
    return true;
}
} // namespace

Profile::Profile(int slotNumber) : slot(slotNumber)
{
    static uint32_t s_lastSerial = 0;
    serial = ++s_lastSerial;
    fileName.AssignFormat("%d.xml", slotNumber);
    path.AssignFormat("user://profiles/%s", fileName.CStr());
}

bool Profile::Load(const char* name)
{
    ReleaseDatabase();
    fileName.Assign(name);
    path.AssignFormat("user://profiles/%s", fileName.CStr());
    cv_api_t* api = RulesApi();
    if (ProfileManager::Get().GetSwitches().useCloud)
    {
        if (!IsCloudAvailable(api))
        {
            return false;
        }
        cv_byte_buffer_t* data =
            api->cloud->ReadData != nullptr ? api->cloud->ReadData(path.CStr()) : nullptr;
        database = Data()->CreateDatabase(path.CStr());
        database->RemoveAllArrays();
        if (data != nullptr)
        {
            if (data->data != nullptr && data->size > 0)
            {
                database->LoadFromMemory(data->data, (uint64_t)data->size);
            }
            api->FreeByteBuffer(data);
        }
    }
    else
    {
        bool exists = api != nullptr && api->file != nullptr && api->file->FileExists(path.CStr());
        database = exists ? Data()->GetDatabase(path.CStr()) : Data()->CreateDatabase(path.CStr());
        if (exists && database->GetNumberOfArrays() == 0)
        {
            // The slot's file is set aside before anything may be saved in its place.
            ReleaseDatabase();
            String keptAs;
            if (KeepDamagedFile(api, path, &keptAs))
            {
                RulesLog(CV_LOG_WARNING,
                         "Profile file '%s' is damaged; it is kept as '%s' and slot %d is left empty.",
                         path.CStr(), keptAs.CStr(), slot);
            }
            else
            {
                RulesLog(CV_LOG_WARNING,
                         "Profile file '%s' is damaged and could not be kept aside; slot %d is left empty.",
                         path.CStr(), slot);
            }
            return false;
        }
    }
    if (database->GetNumberOfArrays() == 0)
    {
        ReleaseDatabase();
        return false;
    }
    const char* time = database->GetValue("!INFO", "time_active", "value");
    timeActive = time != nullptr ? atoi(time) : 0;
    dirty = false;
    return true;
}

void Profile::CreateEmptyDatabase()
{
    ReleaseDatabase();
    database = Data()->CreateDatabase(path.CStr());
    database->RemoveAllArrays();
}

void Profile::ReleaseDatabase()
{
    if (database != nullptr)
    {
        Data()->ReleaseDatabase(database);
        database = nullptr;
    }
}

const char* Profile::GetValue(const char* array, const char* node, const char* key) const
{
    if (database == nullptr || array == nullptr || node == nullptr || key == nullptr)
    {
        return nullptr;
    }
    return database->GetValue(array, node, key);
}

void Profile::SetValue(const char* array, const char* node, const char* key, const char* text)
{
    if (database == nullptr || array == nullptr || node == nullptr || key == nullptr || text == nullptr)
    {
        return;
    }
    const char* stored = database->GetValue(array, node, key);
    if (stored != nullptr && strcmp(stored, text) == 0)
    {
        return;
    }
    database->SetValue(array, node, key, text);
    dirty = true;
}

void Profile::SetValueFormat(const char* array, const char* node, const char* key, const char* format, ...)
{
    if (format == nullptr || node == nullptr)
    {
        return;
    }
    char text[1025];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    SetValue(array, node, key, text);
}

void Profile::SetTag(const char* array, const char* node)
{
    SetValue(array, node, "tag", "1");
}

bool Profile::IsAcknowledged(const char* array, const char* node) const
{
    const char* ack = GetValue(array, node, "ack");
    return ack != nullptr && ack[0] == '1';
}

void Profile::SetAcknowledged(const char* array, const char* node, bool on)
{
    if (on)
    {
        SetValue(array, node, "ack", "1");
        return;
    }
    DMNode* found =
        database != nullptr && array != nullptr && node != nullptr ? database->GetNode(array, node) : nullptr;
    if (found != nullptr)
    {
        found->RemoveValue("ack");
        dirty = true;
    }
}

bool Profile::HasNode(const char* array, const char* node) const
{
    return database != nullptr && array != nullptr && node != nullptr &&
           database->GetNode(array, node) != nullptr;
}

bool Profile::RemoveNode(const char* array, const char* node)
{
    DMArray* found = database != nullptr && array != nullptr ? database->GetArray(array) : nullptr;
    if (found == nullptr || node == nullptr)
    {
        return false;
    }
    dirty = true;
    return found->RemoveNode(node);
}

bool Profile::RemoveValue(const char* array, const char* node, const char* key)
{
    DMNode* found =
        database != nullptr && array != nullptr && node != nullptr ? database->GetNode(array, node) : nullptr;
    if (found == nullptr || key == nullptr)
    {
        return false;
    }
    dirty = true;
    return found->RemoveValue(key);
}

bool Profile::RemoveArray(const char* array)
{
    if (database == nullptr || array == nullptr || database->GetArray(array) == nullptr)
    {
        return false;
    }
    dirty = true;
    return database->RemoveArray(array);
}

int Profile::GetNumberOfNodesInArray(const char* array) const
{
    return database != nullptr && array != nullptr ? database->GetArrayNumberOfNodes(array) : 0;
}

int Profile::GetNumberOfValuesInArrayNode(const char* array, const char* node) const
{
    DMNode* found =
        database != nullptr && array != nullptr && node != nullptr ? database->GetNode(array, node) : nullptr;
    return found != nullptr ? found->GetNumberOfValues() : 0;
}

const char* Profile::GetArrayNodeValueByIndex(const char* array, int index, const char* key) const
{
    if (database == nullptr || array == nullptr || key == nullptr)
    {
        return nullptr;
    }
    return database->GetArrayNodeValueByIndex(array, index, key);
}

const char* Profile::GetArrayNodeIdByIndex(const char* array, int index) const
{
    return GetArrayNodeValueByIndex(array, index, "id");
}

const char* Profile::GetNodeKeyByIndex(const char* array, const char* node, int index) const
{
    DMNode* found =
        database != nullptr && array != nullptr && node != nullptr ? database->GetNode(array, node) : nullptr;
    return found != nullptr ? found->GetValueKeyByIndex(index) : nullptr;
}

const char* Profile::GetNodeValueByIndex(const char* array, const char* node, int index) const
{
    DMNode* found =
        database != nullptr && array != nullptr && node != nullptr ? database->GetNode(array, node) : nullptr;
    return found != nullptr ? found->GetValueByIndex(index) : nullptr;
}

int Profile::AddStat(const char* name, int amount)
{
    int value = GetStat(name);
    if (amount != 0 && database != nullptr && name != nullptr)
    {
        // Wraps like the stored 32-bit counter rather than overflowing.
        value = (int)((unsigned)value + (unsigned)amount);
        SetValueFormat("STATS", name, "int", "%d", value);
    }
    return value;
}

int Profile::GetStat(const char* name) const
{
    const char* text = GetValue("STATS", name, "int");
    return text != nullptr ? atoi(text) : 0;
}

const char* Profile::QueryValue(const char* query) const
{
    if (query == nullptr || query[0] != '$')
    {
        return nullptr;
    }
    char parts[4][kQueryPartLimit + 1];
    const char* at = query;
    for (int i = 0; i < 4; ++i)
    {
        // The last part runs to the end of the query; the others end at a dot.
        const char* end = i < 3 ? strchr(at, '.') : at + strlen(at);
        if (end == nullptr || end - at >= kQueryPartLimit)
        {
            RulesReport(CV_LOG_WARNING,
                        "Profile::QueryValue '%s' is not properly formatted ($profile.cat.node.value)",
                        query);
            return nullptr;
        }
        memcpy(parts[i], at, (size_t)(end - at));
        parts[i][end - at] = 0;
        at = end + (i < 3 ? 1 : 0);
    }
    if (strcmp(parts[0], "$profile") != 0)
    {
        RulesReport(CV_LOG_WARNING, "Profile::QueryValue '%s' first part '%s' is not '$profile'.", query,
                    parts[0]);
        return nullptr;
    }
    return GetValue(parts[1], parts[2], parts[3]);
}

void Profile::SaveDatabase(DMDatabase* target)
{
    ProfileManager::Get().SaveDatabase(target);
}
