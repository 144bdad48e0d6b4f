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
#include "cv/UserFiles.h"
#include "rules/progress/ProfileManager.h"

namespace
{
// Holds one slot's save data as a database of arrays, nodes and values, and gives typed access to
// it. Load or CreateEmptyDatabase supplies the database; until then, and after ReleaseDatabase,
// the getters return null, 0 or false and the setters do nothing. New values go through SetValue,
// which marks the profile dirty only on a real change, while the remove methods mark it
// themselves. ProfileManager looks at the dirty flag to decide which profiles to write, so code
// that changes the database directly has to set it too.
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
} // namespace

// Slot 2 gets the file name "2.xml". Serials start at 1 and grow with each Profile made, so a
// profile made again in the same slot has a different number from the one it replaces.
Profile::Profile(int slotNumber) : slot(slotNumber)
{
    static uint32_t s_lastSerial = 0;
    serial = ++s_lastSerial;
    fileName.AssignFormat("%d.xml", slotNumber);
    path.AssignFormat("user://profiles/%s", fileName.CStr());
}

// Opens the slot's data from the cloud or from the user folder. On each false return the database
// is null again, so the caller can simply delete the profile.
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
        // Starting from no arrays, a failed or empty cloud read ends in the array check further
        // down and counts as an empty slot.
        database->RemoveAllArrays();
        if (data != nullptr)
        {
            if (data->data != nullptr && data->size > 0)
            {
                database->LoadFromMemory(data->data, (uint64_t)data->size);
            }
            // The buffer is freed here even when it held no bytes.
            api->FreeByteBuffer(data);
        }
    }
    else
    {
        int64_t now = api != nullptr && api->GetTimeSecondsElapsedSinceEpoch != nullptr
                          ? api->GetTimeSecondsElapsedSinceEpoch()
                          : -1;
        String then = String::Format(" and slot %d is left empty", slot);
        // A folder in the slot's place or a file the game may not read leaves the slot empty; neither is
        // ever written over.
        int state = CV_File_CheckUserFile(path.CStr(), "Profile file", then.CStr(), now);
        if (state == CV_USER_FILE_UNUSABLE)
        {
            return false;
        }
        bool exists = state == CV_USER_FILE_READABLE;
        database = exists ? Data()->GetDatabase(path.CStr()) : Data()->CreateDatabase(path.CStr());
        // Only a file that was there can count as damaged. An absent one has no arrays either, but
        // it goes on to the later check and returns false with nothing set aside.
        if (exists && database->GetNumberOfArrays() == 0)
        {
            // The slot's file is set aside before anything may be saved in its place.
            ReleaseDatabase();
            CV_File_SetUserFileAside(path.CStr(), "Profile file", "is damaged", then.CStr(), nullptr, now);
            return false;
        }
    }
    if (database->GetNumberOfArrays() == 0)
    {
        ReleaseDatabase();
        return false;
    }
    // Data without a stored time starts at 0, which SetReadyToLogInProfiles takes as never played.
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
    // Writing the same text again leaves the dirty flag alone, which spares a save.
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
    // Holds 1024 characters and the terminator; vsnprintf cuts longer text short.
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
    // Only the first character counts, so a missing value and "0" both read as not acknowledged.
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
    // Off removes the value instead of storing "0". The profile is marked dirty whenever the node
    // exists, even if it had no ack value.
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

// A missing array or a null node returns false and leaves the dirty flag alone. Otherwise the
// profile is marked dirty before it is known whether the node was there, and the result comes from
// the array.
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

// Returns the new total. An amount of 0 writes nothing, so a stat that does not exist yet is not
// created by it.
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

// Reads a value by a dotted path: "$profile.STATS.KILLS.int" is split into four parts and becomes
// GetValue("STATS", "KILLS", "int"). Text that does not start with '$' returns null without a
// warning, while a badly formed query is logged first.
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
        // A part may be at most 126 characters long, so it and its terminator fit in the 128-byte
        // row.
        if (end == nullptr || end - at >= kQueryPartLimit)
        {
            RulesReport(CV_LOG_WARNING,
                        "Profile::QueryValue '%s' is not properly formatted ($profile.cat.node.value)",
                        query);
            return nullptr;
        }
        memcpy(parts[i], at, (size_t)(end - at));
        parts[i][end - at] = 0;
        // Steps over the dot, while the last part stops on the terminator. A dot inside the last
        // part stays in it, so "$profile.A.B.c.d" asks for the key "c.d".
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

// Writes the given database by the manager's rules for threads and cloud. It does not touch this
// profile's dirty flag or stored time, which ProfileManager::WriteProfile handles.
void Profile::SaveDatabase(DMDatabase* target)
{
    ProfileManager::Get().SaveDatabase(target);
}
