// The profiles index: the input split at the first NUL into "user://profiles/index.xml" and the file of slot
// 1 (none without a NUL) in a temporary user base, read by the profile manager's load of all profiles (the
// active slot and the sound, music and window settings it names), saved and loaded again.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>

#include "../TempContent.h"
#include "QuietRulesApi.h"
#include "cv/DataManager.h"
#include "rules/progress/Profile.h"
#include "rules/progress/ProfileManager.h"

namespace
{
std::string s_index;
std::string s_slot;
std::string s_folder;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tempcontent::Make("profiles");
    quietrules::Install();
    s_index = tempcontent::Native("user://profiles/index.xml");
    s_slot = tempcontent::Native("user://profiles/1.xml");
    s_folder = s_index.substr(0, s_index.rfind('/'));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
    {
        return 0;
    }
    // Each input starts from its own files only.
    std::error_code ignored;
    std::filesystem::remove_all(s_folder, ignored);
    std::filesystem::create_directories(s_folder, ignored);
    const uint8_t* split = static_cast<const uint8_t*>(memchr(data, 0, size));
    const size_t indexSize = split != nullptr ? (size_t)(split - data) : size;
    tempcontent::Write(s_index, data, indexSize);
    if (split != nullptr)
    {
        tempcontent::Write(s_slot, split + 1, size - indexSize - 1);
    }

    ProfileManager& manager = ProfileManager::Get();
    manager.LoadAllProfiles();
    // Loading always leaves an active profile (a fresh one when nothing could be read).
    if (manager.GetActiveProfile() == nullptr)
    {
        __builtin_trap();
    }
    manager.SetGlobalValue("fuzz", "1");
    manager.IsIndexChanged();
    manager.SaveAllProfiles();
    const int slot = manager.GetActiveProfile()->GetSlot();
    DataManager::GetFrameworkInstance()->ReleaseAll();
    manager.LoadAllProfiles();
    // What was saved names the same active slot when read again.
    if (manager.GetActiveProfile() == nullptr || manager.GetActiveProfile()->GetSlot() != slot)
    {
        __builtin_trap();
    }
    manager.Shutdown();
    DataManager::GetFrameworkInstance()->ReleaseAll();
    return 0;
}
