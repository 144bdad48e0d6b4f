// Shared by the targets that keep profiles: the engine's api for the rules without save threads (a profile
// job is done when it is queued, so that no input waits for the jobs' coalescing delay) and without log
// lines, and profiles written at once as plain XML.
#pragma once

#include "cv/Core.h"
#include "framework/FrameworkApi.h"
#include "rules/progress/ProfileManager.h"

namespace quietrules
{
inline uint32_t NoThread(const char*, cv_thread_entry_t, void*, int)
{
    return 0;
}

inline int Silent(int, const char*, ...)
{
    return 0;
}

inline int SilentPrint(const char*, ...)
{
    return 0;
}

// Call after the engine's api is set up (tempcontent::Make).
inline void Install()
{
    static cv_api_t api = *CVI_GetApi();
    static cv_threading_api_t threading = *api.threading;
    threading.CreateThread = NoThread;
    api.threading = &threading;
    api.Report = Silent;
    api.Log = Silent;
    api.DeveloperPrint = SilentPrint;
    Framework_SetEngineApi(&api);
    ProfileSwitches switches;
    switches.threadedWrites = false;
    switches.scramble = false;
    ProfileManager::Get().SetSwitches(switches);
}
} // namespace quietrules
