// Shared by the targets whose loaders only read from a path: a temporary content folder (and user base
// inside it) made once for the run and removed at its end, and the input written to a file in it.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cv/Core.h"
#include "cv/File.h"
#include "cv/Threading.h"

namespace tempcontent
{
inline std::string s_root;

inline void RemoveRoot()
{
    const std::string command = "rm -rf '" + s_root + "'";
    (void)!system(command.c_str());
}

// The engine's file systems over a fresh folder named after the target; aborts when none can be made.
inline void Make(const char* tag)
{
    CVI_InitThreading();
    CVI_CreateEngineMutexes();
    CVI_InitializeApi(CVI_GetApi());
    const char* base = getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && base[0] != 0 ? base : "/tmp") + "/cv_fuzz_" + tag + "_XXXXXX";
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
    CVI_InitializeUserPaths("Fuzz", tag);
    // Plain content paths resolve in the folder, as the game's do in its content folder.
    CV_File_AddSearchPath("res://", false);
}

// The native path of an engine path ("res://..." for a content file), its folder made.
inline std::string Native(const char* path)
{
    std::string native = CV_ConvertStaticPathToNativeOSPath(path).CStr();
    const std::string folder = native.substr(0, native.rfind('/'));
    (void)!system(("mkdir -p '" + folder + "'").c_str());
    return native;
}

inline void Write(const std::string& native, const void* data, size_t size)
{
    if (FILE* file = fopen(native.c_str(), "wb"))
    {
        fwrite(data, 1, size, file);
        fclose(file);
    }
}
} // namespace tempcontent
