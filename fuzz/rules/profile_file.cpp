// Profile files: arbitrary bytes, plain and inside the save container, read as a slot from the cloud store
// (no disk), then every node and attribute visited through the profile's accessors, queried, changed and
// written to text that must read back as a profile again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cv/DataManager.h"
#include "cv/Memory.h"
#include "cv/ScrambledContainer.h"
#include "cv/Threading.h"
#include "framework/FrameworkApi.h"
#include "rules/progress/ProfileManager.h"

namespace
{
// The one file the cloud store holds. ReadAsProfile points these two at its bytes before each Load
// and ReadData copies from them, so the bytes must stay alive until Load returns.
const uint8_t* s_bytes = nullptr;
uint32_t s_size = 0;

bool Available()
{
    return true;
}

// Ignores the name: whatever is asked for gets the current bytes, as a heap copy that
// FreeByteBuffer releases with the matching free calls.
cv_byte_buffer_t* ReadData(const char*)
{
    cv_byte_buffer_t* buffer = static_cast<cv_byte_buffer_t*>(calloc(1, sizeof(cv_byte_buffer_t)));
    // malloc(0) may return null, so an empty file still gets one byte and a non-null data pointer
    // with size 0.
    buffer->data = static_cast<uint8_t*>(malloc(s_size > 0 ? s_size : 1));
    memcpy(buffer->data, s_bytes, s_size);
    buffer->size = (int32_t)s_size;
    buffer->capacity = (int32_t)s_size;
    return buffer;
}

void FreeByteBuffer(cv_byte_buffer_t* buffer)
{
    if (buffer != nullptr)
    {
        free(buffer->data);
        free(buffer);
    }
}

// The tables are static because the framework is handed a pointer to them that outlives this call.
// Threading is started on the first call only.
cv_api_t* Api()
{
    static cv_cloud_api_t cloud = {};
    static cv_api_t api = {};
    static bool made = false;
    if (!made)
    {
        CVI_InitThreading();
        cloud.IsAvailable = Available;
        cloud.ReadData = ReadData;
        api.cloud = &cloud;
        api.FreeByteBuffer = FreeByteBuffer;
        made = true;
    }
    return &api;
}

void Visit(Profile& profile)
{
    DMDatabase* database = profile.GetDatabase();
    // The caps of 64 arrays and 64 nodes bound the time a large file can take.
    for (int a = 0; database != nullptr && a < database->GetNumberOfArrays() && a < 64; ++a)
    {
        std::string array =
            database->GetArrayByIndex(a)->GetId() != nullptr ? database->GetArrayByIndex(a)->GetId() : "";
        int nodes = profile.GetNumberOfNodesInArray(array.c_str());
        for (int n = 0; n < nodes && n < 64; ++n)
        {
            const char* id = profile.GetArrayNodeIdByIndex(array.c_str(), n);
            std::string node = id != nullptr ? id : "";
            int values = profile.GetNumberOfValuesInArrayNode(array.c_str(), node.c_str());
            // Runs one index past both ends on purpose: with 2 values it asks for -1, 0, 1 and 2,
            // so the accessors must cope with indices out of range.
            for (int v = -1; v <= values; ++v)
            {
                profile.GetNodeKeyByIndex(array.c_str(), node.c_str(), v);
                profile.GetNodeValueByIndex(array.c_str(), node.c_str(), v);
            }
            profile.IsAcknowledged(array.c_str(), node.c_str());
            std::string query = "$profile." + array + "." + node + ".value";
            profile.QueryValue(query.c_str());
        }
    }
    // The changes come after the walk and before ReadAsProfile saves, so the text read back
    // includes them. The removals run whether or not the file has those entries.
    profile.AddStat("map_enters", 1);
    profile.SetAcknowledged("INTRO", "FirstEntry", false);
    profile.SetValueFormat("!INFO", "time_active", "value", "%d", profile.timeActive);
    profile.RemoveNode("KILLCOUNT", "zombie");
    profile.RemoveArray("LAST_LEVEL_MONSTER_TROPHIES");
}

// Input that does not load is simply dropped; only a profile that loaded and was saved must load a
// second time.
void ReadAsProfile(const uint8_t* data, uint32_t size)
{
    s_bytes = data;
    s_size = size;
    Profile profile(1);
    if (!profile.Load("1.xml"))
    {
        return;
    }
    Visit(profile);
    // What a loaded profile writes must load again.
    TextBuffer* text = profile.GetDatabase()->SaveToMemory();
    std::string written(text->CStr(), text->Length());
    delete text;
    profile.ReleaseDatabase();
    if (!written.empty())
    {
        // The string written must outlive the second Load, which reads straight from it through
        // s_bytes.
        s_bytes = reinterpret_cast<const uint8_t*>(written.data());
        s_size = (uint32_t)written.size();
        Profile again(1);
        if (!again.Load("1.xml"))
        {
            __builtin_trap();
        }
        again.ReleaseDatabase();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The limit of 1048576 bytes also keeps the casts of the size to 32 bits lossless.
    if (size > (1u << 20))
    {
        return 0;
    }
    Framework_SetEngineApi(Api());
    ProfileSwitches switches;
    switches.useCloud = true;
    switches.threadedWrites = false;
    ProfileManager::Get().SetSwitches(switches);
    ReadAsProfile(data, (uint32_t)size);
    uint8_t* container = ScrambleContainer(data, (uint32_t)size);
    if (container != nullptr)
    {
        // The container is the input plus its header, so its length grows by kScrambleHeaderSize.
        // The same bytes thus go through both the plain and the scrambled reading.
        ReadAsProfile(container, (uint32_t)size + kScrambleHeaderSize);
        free(container);
    }
    return 0;
}
