// Mod-info and active-mods files: the input split at the first NUL into the "mod-info.xml" of a mod in the
// mods folder of a temporary user base and the "active-mods.xml" beside it (none without a NUL). The mod info
// is read, validated and turned into a publish request; the mod manager loads the enable states, lists the
// mods, applies their search paths (saving the states) and is reset.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cv/Core.h"
#include "cv/File.h"
#include "cv/Threading.h"
#include "editors/mods/ModInfo.h"
#include "editors/mods/ModManager.h"

namespace
{
std::string s_root;
std::string s_native;
std::string s_activeNative;
const char kFolder[] = "docs://Emberline Mods/fuzz";

void RemoveRoot()
{
    const std::string command = "rm -rf '" + s_root + "'";
    (void)!system(command.c_str());
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    CVI_InitThreading();
    CVI_CreateEngineMutexes();
    CVI_InitializeApi(CVI_GetApi());
    const char* base = getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && base[0] != 0 ? base : "/tmp") + "/cv_fuzz_mod_XXXXXX";
    char* made = mkdtemp(pattern.data());
    if (made == nullptr)
    {
        abort();
    }
    s_root = made;
    atexit(RemoveRoot);
    CVI_SetBundleDirectory(s_root.c_str());
    CVI_SetUserBaseDirectory((s_root + "/user").c_str());
    CVI_InitializeFileSystems();
    CVI_InitializeUserPaths("Fuzz", "Mods");
    s_native = CV_ConvertStaticPathToNativeOSPath(kFolder).CStr();
    (void)!system(("mkdir -p '" + s_native + "'").c_str());
    s_native += "/mod-info.xml";
    s_activeNative = CV_ConvertStaticPathToNativeOSPath(kActiveModsFile).CStr();
    return 0;
}

namespace
{
void WriteFile(const std::string& path, const uint8_t* data, size_t size)
{
    if (FILE* file = fopen(path.c_str(), "wb"))
    {
        fwrite(data, 1, size, file);
        fclose(file);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const uint8_t* split = static_cast<const uint8_t*>(memchr(data, 0, size));
    size_t infoSize = split != nullptr ? (size_t)(split - data) : size;
    WriteFile(s_native, data, infoSize);
    if (split != nullptr)
    {
        WriteFile(s_activeNative, split + 1, size - infoSize - 1);
    }
    else
    {
        remove(s_activeNative.c_str());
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
