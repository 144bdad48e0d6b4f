// prog.xml and developer.xml read through the data layer: variant choice, value forms, defaults, the command
// line and parameter lookup.
#include "EngineTestSupport.h"

#include "cv/Features.h"

using cvtest::CountLogLines;
using cvtest::Database;

namespace
{
int s_exitStatus = 0;
const char* s_platformLanguage = nullptr;

class ProgramConfigTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        CVI_InitThreading();
        CVI_CreateEngineMutexes();
        CVI_ResetState();
        CVI_InitializeApi(CVI_GetApi());
        ASSERT_FALSE(bundle.path.empty());
        CVI_SetBundleDirectory(bundle.path.c_str());
        CVI_InitializeFileSystems();
        CVI_PlatformInstallConfigDatabase();
        DataManager::GetEngineInstance()->ReleaseAll();
        cv_platform_services_t platform = {};
        platform.CallExtension = [](const char* name, const char*)
        { return strcmp(name, "GetLanguage") == 0 ? s_platformLanguage : nullptr; };
        CVI_SetPlatformServices(&platform);
        s_platformLanguage = nullptr;
        s_exitStatus = 0;
        CVI_SetExitFunction([](int status) { s_exitStatus = status; });

        program = CVI_GetConfiguredProgram();
        memset(program, 0, sizeof(*program));
        CVI_SetCurrentProgram(program);
        g_cvDevice.platform_id = CV_PLATFORM_IOS;
        g_cvDevice.screen_size_class = CV_SCREEN_SIZE_SMALL;
        // Reports land in the log history.
        g_cvState.console = 1;
        g_cvState.logging_verbose_level = 0;
        CVI_OpenLog(CVI_GetConsole());
        g_cvState.console = 0;
    }

    void TearDown() override
    {
        CVI_FreeLogHistory(CVI_GetConsole());
        CVI_DestroyRendererImplementation();
        DataManager::GetEngineInstance()->ReleaseAll();
        CVI_ShutdownFileSystems();
        CVI_SetBundleDirectory(nullptr);
        CVI_SetConfigDatabaseApi(nullptr);
        CVI_SetPlatformServices(nullptr);
        CVI_SetExitFunction(nullptr);
        CVI_ResetShownPopups();
        CVI_ResetState();
        CVI_SetCurrentProgram(nullptr);
        CVI_DestroyEngineMutexes();
        CVI_ShutdownThreading();
    }

    // Writes prog.xml and reads it with the state of a fresh start.
    bool Read(const std::string& text, const char* developerXml = nullptr)
    {
        DataManager::GetEngineInstance()->ReleaseAll();
        cvtest::WriteText(bundle.File("prog.xml"), text);
        if (developerXml != nullptr)
        {
            cvtest::WriteText(bundle.File("developer.xml"), developerXml);
        }
        return CVI_ReadProgramConfiguration();
    }

    TempDir bundle;
    cv_program_t* program = nullptr;
};

const char* const kApplication =
    "<node id=\"APPLICATION\" program_id=\"emberline\" name=\"Emberline\" "
    "developer=\"Vexlor\" version=\"1.0\" reference_resolution=\"1280x720\" />\n";
} // namespace

TEST_F(ProgramConfigTest, VariantForTheDeviceSizeWinsOverThePlatformName)
{
    const std::string all = "<node id=\"IOS\" name=\"Plain\" />\n<node id=\"IOS/LARGE\" name=\"Tablet\" />\n"
                            "<node id=\"IOS/SMALL\" name=\"Phone\" />\n";
    const struct
    {
        std::string variants;
        int sizeClass;
        const char* variantId;
    } cases[] = {
        {all, CV_SCREEN_SIZE_LARGE, "IOS/LARGE"},
        {all, CV_SCREEN_SIZE_SMALL, "IOS/SMALL"},
        {"<node id=\"IOS\" name=\"Plain\" />\n", CV_SCREEN_SIZE_LARGE, "IOS"},
        {"<node id=\"IOS\" name=\"Plain\" />\n", CV_SCREEN_SIZE_SMALL, "IOS"},
        {"<node id=\"IOS/LARGE\" name=\"Tablet\" />\n<node id=\"IOS\" name=\"Plain\" />\n",
         CV_SCREEN_SIZE_SMALL, "IOS"},
    };
    for (const auto& c : cases)
    {
        g_cvDevice.screen_size_class = c.sizeClass;
        ASSERT_TRUE(Read(Database(kApplication, c.variants)));
        EXPECT_STREQ(g_cvState.variant_id.CStr(), c.variantId);
        EXPECT_EQ(s_exitStatus, 0);
    }
    EXPECT_STREQ(program->title, "Plain");
}

TEST_F(ProgramConfigTest, MissingVariantEndsTheProcess)
{
    EXPECT_FALSE(Read(Database(kApplication, "<node id=\"ANDROID\" />\n")));
    EXPECT_EQ(s_exitStatus, -1);
    EXPECT_EQ(CountLogLines("No build variant found for current platform id 'IOS'."), 1);
}

TEST_F(ProgramConfigTest, MissingFileIsReportedAndReadingStops)
{
    EXPECT_FALSE(CVI_ReadProgramConfiguration());
    EXPECT_EQ(CountLogLines("Cannot find prog.xml. It should be located in res://."), 1);
    EXPECT_EQ(program->id[0], 0);
}

TEST_F(ProgramConfigTest, IdentityTextsAndTheirDefaults)
{
    // No user_dir_name: the application's title; the variant's name replaces both.
    ASSERT_TRUE(Read(Database(kApplication, "<node id=\"IOS\" version=\"2.0\" />\n")));
    EXPECT_STREQ(program->id, "emberline");
    EXPECT_STREQ(program->title, "Emberline");
    EXPECT_STREQ(program->user_dir_name, "Emberline");
    EXPECT_STREQ(program->developer_name, "Vexlor");
    EXPECT_STREQ(program->version, "2.0");

    ASSERT_TRUE(Read(Database(kApplication, "<node id=\"IOS\" name=\"Ember Phone\" />\n")));
    EXPECT_STREQ(program->title, "Ember Phone");
    EXPECT_STREQ(program->user_dir_name, "Ember Phone");

    // A value longer than its field is cut and stays terminated.
    std::string longId(100, 'a');
    ASSERT_TRUE(Read(
        Database("<node id=\"APPLICATION\" program_id=\"" + longId + "\" />\n", "<node id=\"IOS\" />\n")));
    EXPECT_EQ(strlen(program->id), sizeof(program->id) - 1);
}

TEST_F(ProgramConfigTest, ValueForms)
{
    const struct
    {
        const char* text;
        bool current;
        bool expected;
    } booleans[] = {{"true", false, true}, {"1", false, true}, {"false", true, false},
                    {"yes", true, false},  {"", true, true},   {nullptr, false, false}};
    for (const auto& c : booleans)
    {
        EXPECT_EQ(CVI_ParseConfigBoolean(c.text, c.current), c.expected) << (c.text ? c.text : "null");
    }
    EXPECT_EQ(CVI_ParseLogLevel("INFO"), 0);
    EXPECT_EQ(CVI_ParseLogLevel("SYSTEM|WARNING"), 1);
    EXPECT_EQ(CVI_ParseLogLevel("level ERROR"), 2);
    EXPECT_EQ(CVI_ParseLogLevel("VERBOSE"), 0);

    const struct
    {
        const char* text;
        int width;
        int height;
    } sizes[] = {{"1920", 1920, 0}, {"1280x720x5", 1280, 720}, {"640x480", 640, 480}, {"x", 0, 0}};
    for (const auto& c : sizes)
    {
        int32_t width = -1;
        int32_t height = -1;
        CVI_ParseSize(c.text, &width, &height);
        EXPECT_EQ(width, c.width) << c.text;
        EXPECT_EQ(height, c.height) << c.text;
    }

    const struct
    {
        const char* fps;
        uint32_t milliseconds;
    } limits[] = {{"58", 16}, {"60", 16}, {"0", 500}, {"-5", 77}, {"-2", 77}};
    for (const auto& c : limits)
    {
        program->parameters.frame_time_limit = 77;
        std::string application =
            std::string("<node id=\"APPLICATION\" name=\"E\" fps_limit=\"") + c.fps + "\" />\n";
        ASSERT_TRUE(Read(Database(application, "<node id=\"IOS\" />\n")));
        EXPECT_EQ(program->parameters.frame_time_limit, c.milliseconds) << c.fps;
    }
    // A rate below 0 is refused with a warning instead of dividing by zero or waiting for ages.
    EXPECT_EQ(CountLogLines("prog.xml: fps_limit '-5' is below 0 and is ignored."), 1);
    EXPECT_EQ(CountLogLines("prog.xml: fps_limit '-2' is below 0 and is ignored."), 1);
}

TEST_F(ProgramConfigTest, ResolutionsOnThisPlatform)
{
    const std::string portrait = "<node id=\"APPLICATION\" reference_resolution=\"640x1136\" />\n";
    ASSERT_TRUE(Read(Database(portrait, "<node id=\"IOS\" />\n")));
    EXPECT_STREQ(g_cvState.supported_resolutions,
                 "1242x2688,1125x2436,1242x2208,1125x2001,828x1792,750x1334,640x1136,640x960,320x480");

    g_cvDevice.screen_size_class = CV_SCREEN_SIZE_LARGE;
    ASSERT_TRUE(Read(Database(kApplication, "<node id=\"IOS\" resolutions=\"*\" />\n")));
    EXPECT_STREQ(g_cvState.supported_resolutions, "2732x2048,2388x1668,2224x1668,2048x1536,1024x768");

    // A single size stays as written, after a warning.
    ASSERT_TRUE(Read(Database(kApplication, "<node id=\"IOS\" resolutions=\"1024x768\" />\n")));
    EXPECT_STREQ(g_cvState.supported_resolutions, "1024x768");
    EXPECT_EQ(CountLogLines("Replace prog.xml VARIANT IOS/* resolutions parameter"), 1);
}

TEST_F(ProgramConfigTest, DeveloperFileReplacesTheDeveloperNodeAsAWhole)
{
    const std::string parameters = std::string(kApplication) +
                                   "<node id=\"DEVELOPER\" developer_mode=\"true\" console=\"true\" "
                                   "logging_verbose_level=\"WARNING\" console_toggle_key=\"ESCAPE\" />\n";
    ASSERT_TRUE(Read(Database(parameters, "<node id=\"IOS\" />\n")));
    EXPECT_EQ(g_cvState.developer_mode, 1);
    EXPECT_EQ(g_cvState.console, 1);
    EXPECT_EQ(g_cvState.logging_verbose_level, 1);
    EXPECT_EQ(g_cvState.console_toggle_key, 27);
    EXPECT_TRUE(CVI_HasFeature("DEVELOPER_MODE"));

    CVI_ResetState();
    ASSERT_TRUE(Read(Database(parameters, "<node id=\"IOS\" />\n"),
                     Database("<node id=\"DEVELOPER\" developer_mode=\"1\" />\n", "").c_str()));
    EXPECT_EQ(g_cvState.developer_mode, 1);
    EXPECT_EQ(g_cvState.console, 0);
    EXPECT_EQ(g_cvState.logging_verbose_level, 2);
}

// A developer.xml that cannot be used is named, with what is wrong, on stderr at once and in the log once it
// is open; prog.xml's DEVELOPER node stands.
TEST_F(ProgramConfigTest, ADeveloperFileThatCannotBeUsedIsNamedWithWhatIsWrong)
{
    const std::string parameters =
        std::string(kApplication) + "<node id=\"DEVELOPER\" developer_mode=\"false\" console=\"true\" />\n";
    struct Case
    {
        const char* name;
        std::string developerXml;
        const char* why;
    };
    const Case cases[] = {
        {"a tag without its '>'",
         "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n<array id=\"PARAMETERS\">\n"
         "<node id=\"DEVELOPER\" developer_mode=\"true\" \n</array>\n</root>\n",
         "it is not a valid XML database (Parsing error ("},
        {"no DEVELOPER node", Database("<node id=\"DEVELOPPER\" developer_mode=\"true\" />\n", ""),
         "it has no DEVELOPER node in a PARAMETERS array. prog.xml's DEVELOPER settings are used."},
    };
    for (const Case& item : cases)
    {
        SCOPED_TRACE(item.name);
        CVI_ResetState();
        testing::internal::CaptureStderr();
        ASSERT_TRUE(Read(Database(parameters, "<node id=\"IOS\" />\n"), item.developerXml.c_str()));
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(g_cvState.developer_mode, 0);
        EXPECT_EQ(g_cvState.console, 1);
        const std::string named = "developer.xml in the content folder '" + bundle.path + "' was not read: ";
        EXPECT_NE(said.find(named + item.why), std::string::npos) << said;
        g_cvState.console = 1;
        g_cvState.logging_verbose_level = 0;
        CVI_OpenLog(CVI_GetConsole());
        CVI_LogConfigurationNotices();
        CVI_LogConfigurationNotices(); // said once
        EXPECT_EQ(CountLogLines(named + item.why), 1);
        CVI_FreeLogHistory(CVI_GetConsole());
    }
}

// The one who starts the program may ask for developer mode (the executable's --developer): it is on whatever
// the DEVELOPER node says, and the node's other switches still apply.
TEST_F(ProgramConfigTest, DeveloperModeAskedForAtStartOverridesAPlayersConfiguration)
{
    const std::string player = std::string(kApplication) +
                               "<node id=\"DEVELOPER\" developer_mode=\"false\" console=\"true\" "
                               "console_toggle_key=\"BACKQUOTE\" />\n";
    ASSERT_TRUE(Read(Database(player, "<node id=\"IOS\" />\n")));
    EXPECT_EQ(g_cvState.developer_mode, 0);
    EXPECT_FALSE(CVI_HasFeature("DEVELOPER_MODE"));

    CVI_ResetState();
    CVI_SetDeveloperModeRequested(true);
    const bool read = Read(Database(player, "<node id=\"IOS\" />\n"));
    CVI_SetDeveloperModeRequested(false);
    ASSERT_TRUE(read);
    EXPECT_EQ(g_cvState.developer_mode, 1);
    EXPECT_TRUE(CVI_HasFeature("DEVELOPER_MODE"));
    EXPECT_EQ(g_cvState.console, 1);
    EXPECT_EQ(g_cvState.console_toggle_key, 192);
}

TEST_F(ProgramConfigTest, FeatureListsFromEveryLevel)
{
    CVI_SetStateText(&g_cvState.command_line,
                     "--headless --features CLI_A,CLI_B --launch-uri emberline://play/7");
    const std::string parameters =
        "<node id=\"APPLICATION\" name=\"E\" features=\"APP_WORD,ANALYST\" />\n"
        "<node id=\"DEVELOPER\" developer_mode=\"true\" features=\"DEV_WORD\" />\n";
    ASSERT_TRUE(Read(Database(parameters, "<node id=\"IOS\" features=\"VARIANT_WORD,ANALYST\" />\n")));
    for (const char* word :
         {"CLI_A", "CLI_B", "APP_WORD", "DEV_WORD", "VARIANT_WORD", "DEVELOPER_MODE", "ANALYST"})
    {
        EXPECT_TRUE(CVI_HasFeature(word)) << word;
    }
    EXPECT_STREQ(g_cvState.application_features, "DEVELOPER_MODE,APP_WORD,ANALYST,DEV_WORD");
    EXPECT_STREQ(g_cvState.launch_uri.CStr(), "emberline://play/7");
    // ANALYST belongs at variant level: reported once, for the application's list only.
    EXPECT_EQ(CountLogLines("Feature 'ANALYST' is forbidden at application level"), 1);
}

TEST_F(ProgramConfigTest, TheDevicesFeatureWordsJoinTheVariantsList)
{
    CVI_SetDeviceFeatureWords("VIRTUAL_CONTROLS");
    ASSERT_TRUE(Read(Database(kApplication, "<node id=\"IOS\" features=\"VARIANT_WORD\" />\n")));
    EXPECT_STREQ(g_cvState.variant_features, "VARIANT_WORD,VIRTUAL_CONTROLS");
    EXPECT_TRUE(CVI_HasFeature("VIRTUAL_CONTROLS"));
    CVI_SetDeviceFeatureWords(nullptr);
    ASSERT_TRUE(Read(Database(kApplication, "<node id=\"IOS\" features=\"VARIANT_WORD\" />\n")));
    EXPECT_FALSE(CVI_HasFeature("VIRTUAL_CONTROLS"));
}

TEST_F(ProgramConfigTest, OptionsGivenWithAnEqualsSignReachTheEngine)
{
    const char* const arguments[] = {"emberline", "--features=CLI_EQ", "--headless",
                                     "--launch-uri=ember://eq"};
    cv_platform_options_t options;
    String error;
    ASSERT_TRUE(CVI_PlatformParseOptions(4, arguments, &options, &error)) << error.CStr();
    CVI_SetStateText(&g_cvState.command_line, options.commandLine.CStr());
    ASSERT_TRUE(Read(Database(kApplication, "<node id=\"IOS\" />\n")));
    EXPECT_TRUE(CVI_HasFeature("CLI_EQ"));
    EXPECT_STREQ(g_cvState.launch_uri.CStr(), "ember://eq");
}

// A value of several words reaches the engine quoted: the words are the features, not the quotes.
TEST_F(ProgramConfigTest, AQuotedFeatureListOfSeveralWordsTurnsEachWordOn)
{
    const char* const arguments[] = {"emberline", "--features", "SMALL_UI HIDE_COOP", "--launch-uri",
                                     "ember://a b"};
    cv_platform_options_t options;
    String error;
    ASSERT_TRUE(CVI_PlatformParseOptions(5, arguments, &options, &error)) << error.CStr();
    CVI_SetStateText(&g_cvState.command_line, options.commandLine.CStr());
    ASSERT_TRUE(Read(Database(kApplication, "<node id=\"IOS\" />\n")));
    EXPECT_TRUE(CVI_HasFeature("SMALL_UI"));
    EXPECT_TRUE(CVI_HasFeature("HIDE_COOP"));
    EXPECT_EQ(strchr(g_cvState.command_line_features, '"'), nullptr) << g_cvState.command_line_features;
    EXPECT_STREQ(g_cvState.launch_uri.CStr(), "ember://a b");
}

TEST_F(ProgramConfigTest, AutoLocaleAsksThePlatformAndLowerCases)
{
    s_platformLanguage = "pt-BR";
    ASSERT_TRUE(Read(Database(kApplication, "<node id=\"IOS\" locale=\"auto\" />\n")));
    EXPECT_STREQ(g_cvState.locale, "pt-br");
    EXPECT_EQ(program->parameters.locale, g_cvState.locale);
}

TEST_F(ProgramConfigTest, ParametersOfTheVariantBeforeTheApplication)
{
    const std::string parameters =
        "<node id=\"APPLICATION\" name=\"E\" score_struct_version=\"1\" shared=\"app\" />\n";
    ASSERT_TRUE(Read(Database(parameters, "<node id=\"IOS\" shared=\"variant\" />\n")));
    EXPECT_STREQ(CVI_GetApi()->GetProgramParameter("shared"), "variant");
    EXPECT_STREQ(CV_Core_GetProgramParameter("score_struct_version"), "1");
    EXPECT_STREQ(CV_Core_CallExtension("GetProductValue", "score_struct_version"), "1");
    EXPECT_EQ(CV_Core_GetProgramParameter("absent"), nullptr);
    EXPECT_EQ(CV_Core_GetProgramParameter(nullptr), nullptr);
}

TEST_F(ProgramConfigTest, DuplicateIdsAndParametersAreReported)
{
    ASSERT_TRUE(Read(Database("<node id=\"APPLICATION\" name=\"E\" />\n<node id=\"APPLICATION\" />\n",
                              "<node id=\"IOS\" a=\"1\" a=\"2\" />\n")));
    const cv_config_database_api_t* db = CVI_GetConfigDatabaseApi();
    void* database = db->Load("res://prog.xml");
    for (int i = 0; i < db->GetArrayCount(database); ++i)
    {
        CVI_CheckDuplicateIds(db->GetArrayByIndex(database, i));
    }
    EXPECT_EQ(CountLogLines("Array 'PARAMETERS' contains two nodes with id 'APPLICATION'."), 1);
    EXPECT_EQ(CountLogLines("Node 'IOS' contains duplicate parameters with id 'a'."), 1);
}

TEST_F(ProgramConfigTest, DeprecatedKeysAreReportedAndTheAudioPackagesNamed)
{
    const std::string developer = std::string(kApplication) +
                                  "<node id=\"DEVELOPER\" developer_mode=\"true\" "
                                  "developer_packages=\"tools\" />\n";
    const std::string variants =
        "<node id=\"IOS\" music_format=\"MP3_44100\" sound_fx_format=\"@open:WAV_44100\" "
        "renderer_implementation=\"gl\" sound_implementation=\"al\" input_implementation=\"pad\" "
        "program_library=\"game\" manifest=\"images,\" />\n"
        "<node id=\"IOS\" />\n<node id=\"METRO\" />\n";
    ASSERT_TRUE(Read(Database(developer, variants)));
    EXPECT_EQ(CountLogLines("There are multiple VARIANTS with id 'IOS' in prog.xml. There can be only one."),
              2);
    EXPECT_EQ(CountLogLines("Deprecated variant id METRO found in prog.xml. Replace it with WINDOWS_RT."), 1);
    for (const char* key : {"program_library", "music_format", "sound_fx_format"})
    {
        EXPECT_EQ(CountLogLines(std::string("Deprecated parm '") + key + "' in prog.xml. Remove it."), 1)
            << key;
    }
    EXPECT_EQ(CountLogLines("Deprecated 'renderer_implementation' definition in prog.xml. Remove it."), 1);
    EXPECT_EQ(CountLogLines("Deprecated 'sound_implementation' definition in prog.xml. Remove it."), 1);
    EXPECT_EQ(CountLogLines("In prog.xml parameter input_implementation is not in use: use "
                            "input_implementations instead (note the s)."),
              1);
    // The platform's own music format, and a sound-effect format that differs from it (the log keeps a
    // message's lines apart).
    for (const char* line :
         {"prog.xml:IOS defines deprecated 'music_format' parameter 'MP3_44100'. Just remove it.",
          "This platform always uses music format 'MP3_44100'.",
          "prog.xml:IOS defines deprecated 'sound_fx_format' parameter '@open:WAV_44100' but the value "
          "differs from platform standard ('WAV_22050'). To fix the issue:",
          "1) Remove 'sound_fx_format' from prog.xml for this variant, and",
          "2) Add data-sfx-@open:WAV_44100 to addon_packages."})
    {
        EXPECT_EQ(CountLogLines(line), 1) << line;
    }
    EXPECT_EQ(CountLogLines("See CORVID/docs/audio-formats-per-platform.txt for more info."), 2);
    EXPECT_STREQ(g_cvState.music_package.CStr(), "data-music-MP3_44100");
    EXPECT_STREQ(g_cvState.sfx_package.CStr(), "data-sfx-WAV_44100");
    EXPECT_STREQ(g_cvState.developer_packages.CStr(), "tools");

    // Without the keys: the standard package when its archive exists, else none; an input implementation
    // library gains its extension.
    cvtest::WriteText(bundle.File("data-music-MP3_44100.pak"), "");
    CVI_ResetState();
    ASSERT_TRUE(Read(Database(kApplication, "<node id=\"IOS\" input_implementations=\"pads\" />\n")));
    EXPECT_STREQ(g_cvState.music_package.CStr(), "data-music-MP3_44100");
    EXPECT_STREQ(g_cvState.sfx_package.CStr(), "");
    EXPECT_STREQ(g_cvState.input_implementations, "pads.dll");
    EXPECT_STREQ(g_cvState.developer_packages.CStr(), "");
}

TEST(PlatformNames, PrefixesAndFormats)
{
    const struct
    {
        const char* name;
        int id;
    } cases[] = {{"IOS/LARGE", 3}, {"ANDROID_TV", 19}, {"ANDROID", 5}, {"WINDOWS_PHONE", 14},
                 {"WINDOWS", 1},   {"XBOX_ONE", 17},   {"PS5", 24},    {"XBOX_ONE_GAME_CORE", 22},
                 {"AMIGA", 0},     {nullptr, 0}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(CVI_PlatformIdFromName(c.name), c.id) << (c.name ? c.name : "null");
    }
    EXPECT_STREQ(CVI_GetPlatformName(3), "IOS");
    EXPECT_STREQ(CVI_GetPlatformName(4), "UNKNOWN");
    EXPECT_STREQ(CVI_GetPlatformName(25), "UNKNOWN");
    EXPECT_STREQ(CVI_GetPlatformMusicFormat(3), "MP3_44100");
    EXPECT_STREQ(CVI_GetPlatformSoundEffectFormat(5), "WAV_22050_MONO");
}
