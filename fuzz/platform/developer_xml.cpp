// developer.xml: arbitrary bytes as the developer file beside a fixed prog.xml in a temporary content folder,
// read by the program configuration (its DEVELOPER node replacing prog.xml's: developer mode, logging,
// console, feature words, the console key and developer packages), and the parameters looked up afterwards.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "../TempContent.h"
#include "cv/Core.h"
#include "cv/DataManager.h"
#include "cv/Engine.h"
#include "cv/Features.h"
#include "cv/PlatformEngine.h"
#include "cv/ProgramConfig.h"
#include "cv/State.h"

namespace
{
const char kProgXml[] =
    "<?xml version=\"1.0\"?>\n<root>\n<array id=\"PARAMETERS\">\n"
    "<node id=\"APPLICATION\" program_id=\"emberline\" name=\"Emberline\" developer=\"Vexlor\" "
    "version=\"1.0\" "
    "reference_resolution=\"1280x720\" features=\"LEADERBOARDS\" />\n"
    "<node id=\"DEVELOPER\" developer_mode=\"0\" />\n</array>\n<array id=\"VARIANTS\">\n"
    "<node id=\"LINUX\" name=\"Emberline\" packages=\"base\" />\n<node id=\"IOS\" name=\"Phone\" />\n"
    "</array>\n</root>\n";
std::string s_developer;

void NoExit(int) {}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tempcontent::Make("developer");
    CVI_PlatformInstallConfigDatabase();
    static cv_platform_services_t platform = {};
    CVI_SetPlatformServices(&platform);
    CVI_SetExitFunction(NoExit);
    CVI_SetCurrentProgram(CVI_GetConfiguredProgram());
    g_cvDevice.platform_id = CV_PLATFORM_IOS;
    g_cvDevice.screen_size_class = CV_SCREEN_SIZE_SMALL;
    tempcontent::Write(tempcontent::Native("res://prog.xml"), kProgXml, sizeof(kProgXml) - 1);
    s_developer = tempcontent::Native("res://developer.xml");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    tempcontent::Write(s_developer, data, size);
    DataManager::GetEngineInstance()->ReleaseAll();
    g_cvState.developer_mode = 0;
    g_cvState.developer_packages.Assign("");
    // A configuration that was readable before stays readable with any developer file.
    if (!CVI_ReadProgramConfiguration())
    {
        __builtin_trap();
    }
    CVI_GetProgramParameter("name");
    CVI_GetProgramParameter("packages");
    CV_Core_IsDeveloperModeEnabled();
    CVI_HasFeature("DEVELOPER_MODE");
    CVI_ClearStartUpError();
    return 0;
}
