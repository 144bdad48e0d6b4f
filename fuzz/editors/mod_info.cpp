// Mod-info and active-mods files: the input split at the first NUL into the "mod-info.xml" of a mod in the
// mods folder of a temporary user base and the "active-mods.xml" beside it (none without a NUL). The mod info
// is read, validated and turned into a publish request; the mod manager loads the enable states, lists the
// mods, applies their search paths (saving the states) and is reset.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "../TempContent.h"
#include "editors/mods/ModInfo.h"
#include "editors/mods/ModManager.h"

namespace
{
const char kFolder[] = "docs://Emberline Mods/fuzz";
std::string s_info;
std::string s_active;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tempcontent::Make("mods");
    s_info = tempcontent::Native((std::string(kFolder) + "/mod-info.xml").c_str());
    s_active = tempcontent::Native(kActiveModsFile);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const uint8_t* split = static_cast<const uint8_t*>(memchr(data, 0, size));
    size_t infoSize = split != nullptr ? (size_t)(split - data) : size;
    tempcontent::Write(s_info, data, infoSize);
    if (split != nullptr)
    {
        tempcontent::Write(s_active, split + 1, size - infoSize - 1);
    }
    else
    {
        remove(s_active.c_str());
    }

    ModInfo info;
    if (info.ReadFromFolder(kFolder))
    {
        info.Validate();
        cv_ugc_publish_desc_t* description = info.BuildPublishDescription();
        ModInfo::FreePublishDescription(description);
    }

    ModManager& mods = GetModManager();
    if (mods.Load())
    {
        mods.RefreshModList();
        for (int i = 0; i < mods.GetModCount(); ++i)
        {
            mods.IsModEnabled(mods.GetMod(i)->id.CStr());
        }
        mods.ApplySearchPaths();
        mods.HaveActiveModsChanged();
    }
    mods.Reset();
    return 0;
}
