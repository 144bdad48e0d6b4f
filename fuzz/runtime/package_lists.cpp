// Package lists and their conditions as prog.xml may write them: items, "@condition:name" forms, res and
// resolution comparisons, gfx package numbers and size texts. The first byte picks the window size.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cv/Core.h"
#include "cv/File.h"
#include "cv/ProgramConfig.h"
#include "cv/State.h"
#include "cv/Threading.h"

namespace
{
bool Start()
{
    CVI_InitThreading();
    CVI_CreateEngineMutexes();
    CVI_ResetState();
    CVI_InitializeApi(CVI_GetApi());
    CVI_SetBundleDirectory("/nonexistent-fuzz-bundle");
    CVI_InitializeFileSystems();
    CVI_SetCurrentProgram(CVI_GetConfiguredProgram());
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool started = Start();
    (void)started;
    if (size < 1 || size > 65536)
    {
        return 0;
    }
    cv_parameters_t& parameters = CVI_GetConfiguredProgram()->parameters;
    const int sizes[4][2] = {{1280, 720}, {720, 1280}, {0, 0}, {1024, 768}};
    parameters.width = sizes[data[0] & 3][0];
    parameters.height = sizes[data[0] & 3][1];
    parameters.reference_height = (data[0] >> 2) * 40;
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);

    CVI_AddPackages(text.c_str(), (data[0] & 0x80) != 0);
    CVI_RemovePackages(text.c_str());
    g_cvState.gfx_packages.Assign(text.c_str());
    g_cvState.base_package_height = data[0];
    CVI_SelectGfxPackage();
    CVI_EvaluatePackageCondition(text.c_str());
    int32_t width = 0;
    int32_t height = 0;
    CVI_ParseSize(text.c_str(), &width, &height);
    uint32_t limit = 0;
    CVI_FrameTimeLimitFromFps(text.c_str(), &limit);
    CVI_ParseLogLevel(text.c_str());
    CVI_FindPackageImage(text.c_str());
    // Start each input from an empty path list.
    CVI_ShutdownFileSystems();
    CVI_InitializeFileSystems();
    return 0;
}
