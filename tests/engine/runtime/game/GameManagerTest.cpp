// The game manager: the fixed order in which the game's subsystems start and stop, and the product
// features that switch some of them on.
#include "../HostTestSupport.h"
#include "cv/FeatureManager.h"
#include "cv/File.h"
#include "cv/Manager.h"

using cvtest::HostFixture;

namespace
{
// The hooks are plain function pointers, so their lambdas can't capture anything. They all reach
// this one function-local vector through the call instead, which also means it outlives a test and
// has to be cleared before the next one records.
std::vector<std::string>& Steps()
{
    static std::vector<std::string> steps;
    return steps;
}

// Expands to a captureless lambda, the only kind that converts to a function pointer. The name
// must therefore be a literal or something else that needs no capture.
#define STEP(name) [] { Steps().push_back(name); }

cv_game_manager_hooks_t AllHooks()
{
    // Starting from zero leaves any hook that is not assigned below null, which the manager treats
    // as a subsystem to skip.
    cv_game_manager_hooks_t hooks = {};
    hooks.InitializeLua = STEP("Lua");
    hooks.InitializeSquirrel = STEP("Squirrel");
    hooks.InitializeAudio = STEP("Audio");
    hooks.StartProfileSaving = STEP("ProfileSaving");
    hooks.InitializeLocalization = STEP("Localization");
    hooks.InitializeAccounts = STEP("Accounts");
    hooks.InitializeProfiles = STEP("Profiles");
    hooks.RegisterParticleLuaFunctions = STEP("ParticleLua");
    hooks.InitializeGames = STEP("Games");
    hooks.LoadLocalizationMapping = STEP("Mapping");
    hooks.InitializeAutoPlayer = STEP("AutoPlayer");
    // A null mutex records a different text, so finding plain "ModelMutex" in the expected list
    // also proves that a real mutex was handed over.
    hooks.SetModelManagerMutex = [](cv_mutex_t* mutex)
    { Steps().push_back(mutex != nullptr ? "ModelMutex" : "ModelMutex null"); };
    hooks.InitializeShaderEffects = STEP("ShaderEffects");
    hooks.MarkAutoPlayerProfile = STEP("MarkProfile");
    hooks.InitializeAchievements = STEP("Achievements");
    hooks.InitializeLeaderboards = STEP("Leaderboards");
    hooks.RegisterAnalystFunctions = STEP("AnalystFunctions");
    hooks.EnableAnalyst = STEP("AnalystOn");
    hooks.InitializeScreenManager = [](int width, int height)
    { Steps().push_back("Screens " + std::to_string(width) + "x" + std::to_string(height)); };
    // The odd sizes tell truncation from rounding: 96 % of 1001 is 960.96 and 80 % of 601 is
    // 480.8, so the news area is 960x480 when truncated but would be 961x481 when rounded.
    hooks.GetScreenManagerSize = [](float* width, float* height)
    {
        *width = 1001.0f;
        *height = 601.0f;
    };
    hooks.StartNews = [](int width, int height)
    { Steps().push_back("News " + std::to_string(width) + "x" + std::to_string(height)); };
    hooks.RegisterTimelineFunctions = STEP("TimelineFunctions");
    hooks.SetActiveTimeline = [](const char* name) { Steps().push_back(std::string("Timeline ") + name); };
    hooks.ShutdownLocalization = STEP("~Localization");
    hooks.ShutdownScreenManager = STEP("~Screens");
    hooks.UnloadTimeline = STEP("~Timeline");
    hooks.ShutdownLua = STEP("~Lua");
    hooks.ShutdownSquirrel = STEP("~Squirrel");
    hooks.DisableAnalyst = STEP("AnalystOff");
    hooks.StopProfileSaving = STEP("~ProfileSaving");
    hooks.FreeAllModels = STEP("~Models");
    hooks.ShutdownAccounts = STEP("~Accounts");
    return hooks;
}

// Gives each test a manager bound to the recording program, with every hook writing to the shared
// step list and the feature lists back at their start.
class GameManagerTest : public HostFixture
{
  protected:
    void SetUp() override
    {
        // The base comes first because the lines below already use its directory and program.
        HostFixture::SetUp();
        CVI_SetBundleDirectory(directory.c_str());
        CVI_SetUserBaseDirectory(directory.c_str());
        CVI_InitializeFileSystems();
        // The list is static, so steps recorded by an earlier test would otherwise lead this
        // test's sequence.
        Steps().clear();
        cv_game_manager_hooks_t hooks = AllHooks();
        CVI_SetGameManagerHooks(&hooks);
        GetFeatureManager().Reset();
        manager.SetProgram(program);
        // This size comes back through the screen manager hook as "Screens 1024x768".
        program->parameters.reference_width = 1024;
        program->parameters.reference_height = 768;
        g_cvState.control_interfaces.Assign("TOUCH");
    }

    // Undoes SetUp in reverse: the file systems stop while their directories are still set, and
    // the base goes last. The features and hooks are global and would leak into the next test if
    // left.
    void TearDown() override
    {
        GetFeatureManager().Reset();
        CVI_SetGameManagerHooks(nullptr);
        CVI_ShutdownFileSystems();
        CVI_SetUserBaseDirectory(nullptr);
        CVI_SetBundleDirectory(nullptr);
        HostFixture::TearDown();
    }

    bool HasSearchPath(const char* path) { return CV_File_HasSearchPath(path); }

    Manager manager;
};
} // namespace

TEST_F(GameManagerTest, StartsAndStopsInTheFixedOrder)
{
    // The features are spread over two levels, so the full sequence below appears only if the
    // manager sees the application's and the variant's lists together.
    CVI_SetFeatureList(CV_FEATURE_LEVEL_APPLICATION, "AUTO_TESTING_MODE,ACHIEVEMENTS,LEADERBOARDS,NEWS");
    CVI_SetFeatureList(CV_FEATURE_LEVEL_VARIANT, "ANALYST");
    EXPECT_EQ(manager.PreInitialize(), 1);
    EXPECT_TRUE(GetFeatureManager().IsInitialized());
    GameSettings settings;
    EXPECT_EQ(manager.Initialize(&settings), 1);
    manager.Shutdown();
    // Comparing the whole vector makes a missing, extra, repeated or swapped step fail, not just
    // an absent one.
    EXPECT_EQ(Steps(), (std::vector<std::string>{
                           "Lua", "Squirrel", "Audio", "ProfileSaving",
                           // initialisation
                           // the automatic player's profile before the games read the active one
                           "Localization", "Accounts", "Profiles", "AutoPlayer", "MarkProfile", "ParticleLua",
                           "Games", "Mapping", "ModelMutex", "ShaderEffects", "Achievements", "Leaderboards", "AnalystFunctions", "AnalystOn", "Screens 1024x768",
                           // 96 % and 80 % of the screen manager's area, truncated
                           "News 960x480", "TimelineFunctions", "Timeline timeline.xml",
                           // shutdown
                           "~Localization", "~Screens", "~Timeline", "~Lua", "~Squirrel", "AnalystOff",
                           "~ProfileSaving", "~Models", "~Accounts"}));
    EXPECT_EQ(CountLines("Manager::Shutdown."), 1);
    // The settings carry a whole copy of the program's parameters.
    EXPECT_EQ(settings.parameters.reference_width, 1024);
    // A byte comparison covers each parameter, including ones added later, without naming them
    // here.
    EXPECT_EQ(memcmp(&settings.parameters, &program->parameters, sizeof(cv_parameters_t)), 0);
}

TEST_F(GameManagerTest, ProductFeaturesSwitchTheOptionalSubsystems)
{
    // The texts in present and absent are prefixes of recorded steps, so "News" matches "News
    // 960x480" without repeating the size.
    struct Case
    {
        const char* features;
        std::vector<std::string> present;
        std::vector<std::string> absent;
    } cases[] = {
        {"", {"AnalystFunctions"}, {"MarkProfile", "Achievements", "Leaderboards", "AnalystOn", "News"}},
        {"NEWS,NO_EXTERNAL_LINKS", {}, {"News"}},
        {"NEWS", {"News"}, {}},
        {"ACHIEVEMENTS", {"Achievements"}, {"Leaderboards"}},
    };
    for (const Case& c : cases)
    {
        Steps().clear();
        // Without the reset, a case could still see the features of the one before it.
        GetFeatureManager().Reset();
        CVI_SetFeatureList(CV_FEATURE_LEVEL_APPLICATION, c.features);
        manager.PreInitialize();
        GameSettings settings;
        manager.Initialize(&settings);
        for (const std::string& step : c.present)
        {
            bool found = false;
            for (const std::string& s : Steps())
            {
                // Searching backwards from position 0 can only match at the very start, so this is
                // a prefix test. "AnalystOn" is therefore not confused with "AnalystFunctions",
                // which is recorded even with no feature set.
                found |= s.rfind(step, 0) == 0;
            }
            EXPECT_TRUE(found) << c.features << ": " << step;
        }
        for (const std::string& step : c.absent)
        {
            for (const std::string& s : Steps())
            {
                EXPECT_NE(s.rfind(step, 0), 0u) << c.features << ": " << step;
            }
        }
    }
}

TEST_F(GameManagerTest, FullScreenOnlyWithTheProductFeature)
{
    // The program asks for full screen itself, and without the feature PreInitialize overrides
    // that with a window.
    program->parameters.windowed = 0;
    manager.PreInitialize();
    EXPECT_EQ(program->parameters.windowed, 1);

    // The parameter is still 1 from the first half, so the 0 below shows that the feature actively
    // selects full screen rather than leaving the program's value alone.
    GetFeatureManager().Reset();
    CVI_SetFeatureList(CV_FEATURE_LEVEL_APPLICATION, "START_FULLSCREEN");
    manager.PreInitialize();
    EXPECT_EQ(program->parameters.windowed, 0);
}

TEST_F(GameManagerTest, DataSourceFolderOnlyInDeveloperMode)
{
    // The negative check has to run first, since the second PreInitialize adds the path it looks
    // for.
    manager.PreInitialize();
    EXPECT_FALSE(HasSearchPath("res://data-src"));
    program->parameters.developer_mode = 1;
    manager.PreInitialize();
    EXPECT_TRUE(HasSearchPath("res://data-src"));
}

TEST_F(GameManagerTest, SubsystemsThisBuildLacksAreSkipped)
{
    // Only a few subsystems exist; the others' steps are skipped and the order of the rest holds.
    cv_game_manager_hooks_t hooks = {};
    hooks.InitializeSquirrel = STEP("Squirrel");
    hooks.InitializeScreenManager = [](int, int) { Steps().push_back("Screens"); };
    // Records the bare name without the "Timeline " prefix of the full hook set, hence plain
    // "timeline.xml" in the expected list.
    hooks.SetActiveTimeline = [](const char* name) { Steps().push_back(name); };
    hooks.ShutdownSquirrel = STEP("~Squirrel");
    CVI_SetGameManagerHooks(&hooks);
    // Both features are on while their hooks are null, so a feature alone must not lead to a call
    // through an empty pointer.
    CVI_SetFeatureList(CV_FEATURE_LEVEL_APPLICATION, "NEWS,ACHIEVEMENTS");
    EXPECT_EQ(manager.PreInitialize(), 1);
    // A null settings pointer is accepted and initialisation still reports success.
    EXPECT_EQ(manager.Initialize(nullptr), 1);
    manager.Shutdown();
    EXPECT_EQ(Steps(), (std::vector<std::string>{"Squirrel", "Screens", "timeline.xml", "~Squirrel"}));
}
