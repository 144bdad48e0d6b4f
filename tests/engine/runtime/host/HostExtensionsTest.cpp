// Extension functions by name: the handlers asked first, then the names the engine answers; the static
// tables beside them.
#include "../HostTestSupport.h"
#include "cv/Memory.h"
#include "cv/ProgramConfig.h"
#include "cv/StaticTables.h"

using cvtest::HostFixture;
using cvtest::Record;

namespace
{
// Installs handlers that log the function name they are asked for and give the chosen answers,
// where null means "not mine, ask the next". Calling it again replaces both answers.
void InstallRecordingHandlers(const char* gameCenterAnswer, const char* platformAnswer)
{
    // Static so that the captureless lambdas below can read them. They are assigned separately
    // because a static's initialiser would run only on the first call.
    static const char* s_gameCenter;
    static const char* s_platform;
    s_gameCenter = gameCenterAnswer;
    s_platform = platformAnswer;
    cv_service_hooks_t services = {};
    services.CallGameCenter = [](const char* name, const char*)
    {
        Record().calls.push_back(std::string("GameCenter ") + name);
        return s_gameCenter;
    };
    // Gives no answer, so a call passes through here to the platform.
    services.CallLocalNotifications = [](const char* name, const char*)
    {
        Record().calls.push_back(std::string("Notifications ") + name);
        return static_cast<const char*>(nullptr);
    };
    // This handler returns nothing, so it can only record that it was called; the answer has to
    // come from the engine.
    services.CallTestExtension = [](const char* name, const char*)
    { Record().calls.push_back(std::string("Test ") + name); };
    CVI_SetServiceHooks(&services);
    cv_platform_services_t platform = {};
    platform.CallExtension = [](const char* name, const char*)
    {
        Record().calls.push_back(std::string("Platform ") + name);
        return s_platform;
    };
    CVI_SetPlatformServices(&platform);
}
} // namespace

TEST_F(HostFixture, HandlersAreAskedInOrderAndTheFirstAnswerWins)
{
    // With no handler answering, the call runs through the whole chain and the log shows its
    // order. The test handler is missing from it because its feature is off.
    InstallRecordingHandlers(nullptr, nullptr);
    EXPECT_EQ(CV_Core_CallExtension("NoSuchFunction", nullptr), nullptr);
    const std::vector<std::string> asked = {"GameCenter NoSuchFunction", "Notifications NoSuchFunction",
                                            "Platform NoSuchFunction"};
    EXPECT_EQ(Record().calls, asked);
    EXPECT_EQ(CV_Core_CallExtension(nullptr, "x"), nullptr);

    Record().calls.clear();
    // Both could answer, but the first one wins, and the single log entry proves that the platform
    // was not even asked.
    InstallRecordingHandlers("GC", "PLATFORM");
    EXPECT_STREQ(CV_Core_CallExtension("GetLanguage", nullptr), "GC");
    EXPECT_EQ(Record().calls.size(), 1u);
    InstallRecordingHandlers(nullptr, "pt-BR");
    // The function table handed to programs must give the same result as the direct call.
    EXPECT_STREQ(CVI_GetApi()->CallExtension("GetLanguage", nullptr), "pt-BR");
}

TEST_F(HostFixture, TestExtensionsAnswerOnlyWhenSwitchedOn)
{
    InstallRecordingHandlers(nullptr, nullptr);
    EXPECT_EQ(CV_Core_CallExtension("Twitter_IsAvailable", nullptr), nullptr);
    CVI_SetFeatureList(CV_FEATURE_LEVEL_VARIANT, "TEST_EXTENSIONS");
    EXPECT_STREQ(CV_Core_CallExtension("Twitter_IsAvailable", nullptr), "YES");
    // A name with a leading underscore is recognised too, and the handler receives it unchanged,
    // underscore included.
    EXPECT_STREQ(CV_Core_CallExtension("_SinaWeibo_IsAvailable", nullptr), "YES");
    EXPECT_EQ(Record().calls.back(), "Test _SinaWeibo_IsAvailable");
}

TEST_F(HostFixture, ProgramAndPlatformInformation)
{
    // The empty application level must not leave a leading comma in the joined list, which runs
    // from the variant's features to the command line's.
    CVI_SetFeatureList(CV_FEATURE_LEVEL_APPLICATION, "");
    CVI_SetFeatureList(CV_FEATURE_LEVEL_VARIANT, "GAMEPADS");
    CVI_SetFeatureList(CV_FEATURE_LEVEL_COMMAND_LINE, "A,B");
    EXPECT_STREQ(CV_Core_CallExtension("ProgramInfo", "Features"), "GAMEPADS,A,B");
    snprintf(program->id, sizeof(program->id), "%s", "emberline");
    EXPECT_STREQ(CV_Core_CallExtension("ProgramInfo", "ProgramId"), "emberline");
    CVI_SetCurrentProgram(CVI_GetConfiguredProgram());
    // The answer is the four-letter text "null" and not a null pointer, unlike the unset control
    // interfaces below.
    EXPECT_STREQ(CV_Core_CallExtension("ProgramInfo", "ProgramId"), "null");
    // Puts the test's program back as the current one before the remaining queries.
    CVI_SetCurrentProgram(program);
    EXPECT_EQ(CV_Core_CallExtension("ProgramInfo", "ControlInterfaces"), nullptr);
    g_cvState.control_interfaces.Assign("TOUCH,GAMEPAD");
    EXPECT_STREQ(CV_Core_CallExtension("ProgramInfo", "ControlInterfaces"), "TOUCH,GAMEPAD");

    g_cvDevice.platform_id = 3;
    g_cvDevice.screen_size_class = 2;
    EXPECT_STREQ(CV_Core_CallExtension("PlatformInfo", "PlatformId"), "IOS");
    EXPECT_STREQ(CV_Core_CallExtension("PlatformInfo", "ScreenSizeId"), "LARGE");
    EXPECT_STREQ(CV_Core_CallExtension("PlatformInfo", "UniqueId"), "0000");
    EXPECT_EQ(CV_Core_CallExtension("PlatformInfo", nullptr), nullptr);
    EXPECT_EQ(CV_Core_CallExtension("PlatformInfo", "OSMajor"), nullptr);
    // A removed name is told apart from an unknown one by this log line; the caller gets null in
    // both cases.
    EXPECT_EQ(CountLines("PlatformInfo.OSMajor is removed."), 1);
    g_cvDisplay.screen.width = 1280;
    EXPECT_STREQ(CV_Core_CallExtension("PlatformInfo", "DesktopWidth"), "1280");
    // In a window smaller than the desktop the desktop's size is the display's.
    g_cvDisplay.screen.width = 1024;
    g_cvDisplay.screen.height = 576;
    g_cvDisplay.screen.desktop_width = 1920;
    g_cvDisplay.screen.desktop_height = 1080;
    EXPECT_STREQ(CV_Core_CallExtension("PlatformInfo", "DesktopWidth"), "1920");
    EXPECT_STREQ(CV_Core_CallExtension("PlatformInfo", "DesktopHeight"), "1080");
    // The mode in use is the window's, whatever size the program draws at before it is scaled.
    g_cvDisplay.validated.width = 1024;
    g_cvDisplay.validated.height = 576;
    // Deliberately different from the validated 1024, so an answer taken from the program's
    // drawing size would fail.
    program->parameters.width = 1280;
    EXPECT_STREQ(CV_Core_CallExtension("PlatformInfo", "DisplayModeWidth"), "1024");
    EXPECT_STREQ(CV_Core_CallExtension("PlatformInfo", "DisplayModeHeight"), "576");
    EXPECT_STREQ(CV_Core_CallExtension("Renderer", "EyeMode"), "Mono");
    EXPECT_EQ(CV_Core_CallExtension("Renderer", "Unknown"), nullptr);
}

TEST_F(HostFixture, DatesOverlayZoomAndHacks)
{
    const char* date = CV_Core_CallExtension("GetDate", nullptr);
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(strlen(date), 10u);
    const char* stamp = CV_Core_CallExtension("GetTimeStamp", nullptr);
    ASSERT_NE(stamp, nullptr);
    // Ten characters of date, the colon at index 10 and five more characters make the length of
    // 16.
    EXPECT_EQ(stamp[10], ':');
    EXPECT_EQ(strlen(stamp), 16u);

    program->parameters.reference_width = 1280;
    program->parameters.reference_height = 720;
    // A landscape program zoomed on a landscape screen in either landscape code, and on a portrait-native
    // screen: the offsets are in the program's orientation every time.
    const struct
    {
        // The same screen appears with orientation 4 and 8, and the third entry has its sides
        // exchanged, yet one pair of offsets must hold for all.
        cv_screen_record_t screen;
        int orientation;
    } zooms[] = {{{1280, 720, 1, 4, 0, 0}, 4}, {{1280, 720, 1, 4, 0, 0}, 8}, {{720, 1280, 1, 1, 0, 0}, 8}};
    for (const auto& zoom : zooms)
    {
        g_cvDisplay.screen = zoom.screen;
        g_cvDisplay.current_orientation = zoom.orientation;
        EXPECT_EQ(CV_Core_CallExtension("SetOverlayZoom", "2"), nullptr);
        EXPECT_STREQ(CV_Core_CallExtension("GetOverlayZoom", nullptr), "2");
        // Zooming about the centre moves the origin by half the growth: 1280 * (1 - 2) / 2 = -640
        // and 720 * (1 - 2) / 2 = -360.
        EXPECT_EQ(g_cvDisplay.zoom_offset_x, -640) << zoom.orientation;
        EXPECT_EQ(g_cvDisplay.zoom_offset_y, -360) << zoom.orientation;
    }
    // A missing factor means no zoom.
    CV_Core_CallExtension("SetOverlayZoom", nullptr);
    EXPECT_STREQ(CV_Core_CallExtension("GetOverlayZoom", nullptr), "1");
    // "nan" parses as a number, so it needs a check of its own; stored as a factor it would turn
    // the offsets into NaN too.
    CV_Core_CallExtension("SetOverlayZoom", "nan");
    EXPECT_STREQ(CV_Core_CallExtension("GetOverlayZoom", nullptr), "1");
    EXPECT_EQ(g_cvDisplay.zoom_offset_x, 0);

    EXPECT_EQ(g_cvState.allow_all_resolutions, 0);
    // The command returns null even though it works, so success shows only in the flag.
    EXPECT_EQ(CV_Core_CallExtension("Hacks", "AllowAllResolutions"), nullptr);
    EXPECT_EQ(g_cvState.allow_all_resolutions, 1);
}

TEST_F(HostFixture, ShowPopupMapsButtonsAndAnswers)
{
    g_cvState.developer_mode = 1;
    // Static so that the captureless message box handler can pass on what it received.
    static int s_buttons;
    static std::string s_text;
    CVI_SetMessageBoxHandler(
        [](int, int buttons, const char* text)
        {
            s_buttons = buttons;
            s_text = text;
            return (int)CV_POPUP_CANCEL;
        });
    // The argument splits at the comma: the part before it picks the buttons, the rest is the
    // text. The handler's result is then turned back into a word.
    EXPECT_STREQ(CV_Core_CallExtension("ShowPopup", "OK_CANCEL,Quit the game?"), "CANCEL");
    EXPECT_EQ(s_buttons, 2);
    EXPECT_EQ(s_text, "Quit the game?");
    // Without a comma the whole argument names the buttons and the text is empty, not null.
    EXPECT_STREQ(CV_Core_CallExtension("ShowPopup", "YES_NO_CANCEL"), "CANCEL");
    EXPECT_EQ(s_text, "");
    // An unknown button name yields null instead of falling back to some default box.
    EXPECT_EQ(CV_Core_CallExtension("ShowPopup", "X,short word"), nullptr);
    EXPECT_EQ(CV_Core_CallExtension("ShowPopup", nullptr), nullptr);
}

TEST_F(HostFixture, DeveloperModeAndSystemInformation)
{
    EXPECT_FALSE(CVI_GetApi()->IsDeveloperModeEnabled());
    g_cvState.developer_mode = 1;
    EXPECT_TRUE(CVI_GetApi()->IsDeveloperModeEnabled());

    // Clearing the record empties the CPU, GPU and display texts, which must then read "Unknown"
    // instead of blank.
    memset(&g_cvDevice, 0, sizeof(g_cvDevice));
    snprintf(g_cvDevice.os, sizeof(g_cvDevice.os), "%s", "Linux 6.1");
    // One byte over 3 GB, counted as 1073741824 bytes each, must read as 4 GB: the size is rounded
    // up.
    g_cvDevice.memory_bytes = 3ull * 1073741824ull + 1;
    CVI_BuildSystemInfoString();
    EXPECT_STREQ(CV_Core_GetSystemInfoString(),
                 "CPU: Unknown\nGPU: Unknown\nMemory: 4 GB\nOS: Linux 6.1\nDisplays: Unknown");
}

// Uses no fixture, since these tables are constant data and need no running engine.
TEST(EngineStaticTables, ContentsOtherPartsRelyOn)
{
    EXPECT_EQ(CVI_StandardDisplayModes[0].width, 640);
    EXPECT_EQ(CVI_StandardDisplayModes[20].width, 1768);
    EXPECT_EQ(CVI_StandardDisplayModes[25].height, 1440);
    // The expected first line of each source, by index. The distance field table uses all ten and
    // the other table the first eight, so the order here is the order in both.
    const char* const targets[] = {"ESSL20,NONE,\n", "ESSL20,NONE,\n", "ESSL30,NONE,\n", "ESSL30,NONE,\n",
                                   "GLSL21,NONE,\n", "GLSL21,NONE,\n", "GLSL31,NONE,\n", "GLSL31,NONE,\n",
                                   "HLSL9,NONE,\n",  "HLSL9,NONE,\n"};
    for (int i = 0; i < 10; ++i)
    {
        // Stops the test at a null entry, which strncmp below must not be given.
        ASSERT_NE(CVI_BuiltinDistanceFieldShaderSources[i], nullptr);
        EXPECT_EQ(strncmp(CVI_BuiltinDistanceFieldShaderSources[i], targets[i], strlen(targets[i])), 0) << i;
        // The sources come in pairs: even entries use the transform constant and odd ones the
        // smoothing constant.
        EXPECT_NE(strstr(CVI_BuiltinDistanceFieldShaderSources[i],
                         i % 2 == 0 ? "_const_world_view_proj" : "_const_smoothing"),
                  nullptr)
            << i;
    }
    // A null entry ends the table, so a loop can stop without knowing the count.
    EXPECT_EQ(CVI_BuiltinDistanceFieldShaderSources[10], nullptr);
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(strncmp(CVI_BuiltinShaderSources[i], targets[i], strlen(targets[i])), 0) << i;
    }
    EXPECT_EQ(CVI_BuiltinShaderSources[8], nullptr);
    // GLSL ES 3.00 has no gl_FragColor, so a fragment source for it has to declare its own output.
    EXPECT_NE(strstr(CVI_BuiltinShaderSources[3], "layout(location = 0) out vec4 _out_color"), nullptr);

    // REPLACE: ONE, ZERO, FUNC_ADD for both; SUBTRACTIVE reverses the colour equation only.
    const uint32_t replace[6] = {1, 1, 0, 0, 0x8006, 0x8006};
    EXPECT_EQ(memcmp(CVI_BlendModeFactors[3], replace, sizeof(replace)), 0);
    // Element 5 is the colour equation and element 4 the alpha one. 0x800B is OpenGL's reverse
    // subtract and 0x8006 its add.
    EXPECT_EQ(CVI_BlendModeFactors[4][5], 0x800Bu);
    EXPECT_EQ(CVI_BlendModeFactors[4][4], 0x8006u);
    EXPECT_EQ(CVI_ShadingLanguageVersionFor(3).major, 3);
    // The mapping is not the identity: 2 gives major version 1, as OpenGL ES 2 uses GLSL ES 1.00.
    EXPECT_EQ(CVI_ShadingLanguageVersionFor(2).major, 1);
    EXPECT_STREQ(CVI_RayFlagConstants[8].name, "RAY_FLAGS_CULL_NO_OPAQUE");
    EXPECT_EQ(CVI_RayFlagConstants[8].value, 128);
}
