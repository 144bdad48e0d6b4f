// The framework core: its fixed start and stop order, a quit on the way, the engine settings, command
// words, listeners and the developer entry points.
#include "FrameworkTestSupport.h"
#include "cv/Font.h"
#include "cv/KeyValue.h"
#include "framework/EmberlineCore.h"
#include "framework/EmberlineListener.h"

using fwtest::Call;
using fwtest::Calls;
using fwtest::CountCalls;
using fwtest::FrameworkFixture;
using fwtest::IndexOf;

namespace
{
// Runs EmberlineCore with its hooks replaced by functions that write their calls to a shared log,
// then compares that log with the expected order. InstallRecordingHooks fills the hook table
// before each test, RecordingListener logs what the core asks of a listener, and both go through
// Call or through Step, which can also raise the program's quit flag after a chosen call. Tests
// clear the log between phases so that each comparison sees only the calls of one phase. The quit
// trigger and the handles given to the core are file-level variables that outlive a single test.
void Step(const std::string& text);

// A listener that records every hook the core calls on it.
class RecordingListener : public EmberlineListener
{
  public:
    explicit RecordingListener(const char* name) : name(name) {}
    // The core deletes the listeners it is given, and this entry makes the moment visible in the
    // log.
    ~RecordingListener() override { Call(std::string(name) + " destroyed"); }
    const char* GetName() override { return name; }
    // This goes through Step where the other hooks use Call, so a test can raise the quit flag
    // while the core is inside a listener.
    void RegisterScriptFunctions() override { Step(std::string(name) + " RegisterScriptFunctions"); }
    void RegisterActorAIs() override { Call(std::string(name) + " RegisterActorAIs"); }
    void RegisterActorEvents() override { Call(std::string(name) + " RegisterActorEvents"); }
    void RegisterActorRenderers() override { Call(std::string(name) + " RegisterActorRenderers"); }
    void RegisterAnimationControllers() override
    {
        Call(std::string(name) + " RegisterAnimationControllers");
    }
    void OnFrameworkInitialized() override { Call(std::string(name) + " OnFrameworkInitialized"); }
    void PreloadResources() override { Call(std::string(name) + " PreloadResources"); }

    // Only the pointer is kept, so the name has to outlive the listener; the tests pass string
    // literals.
    const char* name;
};

// Only the address is used, as a handle that the core passes back to the hooks. They never read
// through it as a Stage.
int s_stage = 0;
int s_vm = 0;
// The step after which the quit flag is raised; empty: never.
std::string s_quitAfter;

void Step(const std::string& text)
{
    Call(text);
    // The call is logged first, so the step that raises the flag is itself in the log. Searching
    // backwards from position 0 can only match at the start, so "LoadPhysicsMaterials" also fits
    // the entry that goes on with a file name.
    if (!s_quitAfter.empty() && text.rfind(s_quitAfter, 0) == 0)
    {
        Framework_GetProgram()->parameters.quit = 1;
    }
}

void InstallRecordingHooks()
{
    // This is a reference to the hook table the core reads, so the assignments take effect at
    // once. The functions capture nothing and share their state through file-level variables.
    EmberlineHooks& hooks = GetEmberlineHooks();
    hooks.world.InitializeStageObjectPools = [] { Step("InitializeStageObjectPools"); };
    hooks.world.ShutdownStageObjectPools = [] { Step("ShutdownStageObjectPools"); };
    hooks.world.CreateStage = []
    {
        Step("CreateStage");
        return reinterpret_cast<Stage*>(&s_stage);
    };
    hooks.world.SetCurrentStage = [](Stage* stage)
    { Step(stage != nullptr ? "SetCurrentStage" : "SetCurrentStage null"); };
    hooks.world.InitStage = [](Stage*, int w, int h, float size, int flags)
    {
        Step("InitStage " + std::to_string(w) + "x" + std::to_string(h) + " " + fwtest::Format(size) + " " +
             std::to_string(flags));
    };
    hooks.world.FreeStage = [](Stage*) { Step("FreeStage"); };
    hooks.world.DestroyStage = [](Stage*) { Step("DestroyStage"); };
    hooks.world.InternCommandWord = [](const char* word)
    {
        static uint16_t next = 0;
        // The counter is static and would run on from one test to the next. "null" is the first
        // word interned, so it is used to start the ids at 0 again.
        if (strcmp(word, "null") == 0)
        {
            next = 0;
        }
        Step(std::string("Intern ") + word);
        // The id is the word's position in the call order, which lets a test read the order back
        // from the stored ids.
        return next++;
    };
    hooks.world.LoadGroundTileTypes = [] { Step("LoadGroundTileTypes"); };
    hooks.world.LoadTilesets = [] { Step("LoadTilesets"); };
    hooks.scripts.CreateVM = []
    {
        Step("CreateVM");
        return static_cast<void*>(&s_vm);
    };
    hooks.scripts.RegisterStageScriptFunctions = [] { Step("RegisterStageScriptFunctions"); };
    hooks.scripts.ExecFile = [](void* vm, const char* path)
    {
        // A script run on any VM but the one CreateVM handed out gets a suffix, so a plain
        // "ExecFile" entry in an expected list also proves that the right VM was used.
        Step(std::string("ExecFile ") + path + (vm == &s_vm ? "" : " (other VM)"));
        return true;
    };
    hooks.services.InitializeFrameStatistics = [] { Step("InitializeFrameStatistics"); };
    hooks.services.InitializeTaskQueue = [] { Step("InitializeTaskQueue"); };
    hooks.services.UpdateTaskQueue = [](float) { Step("UpdateTaskQueue"); };
    hooks.services.ShutdownTaskQueue = [] { Step("ShutdownTaskQueue"); };
    hooks.content.InitializeParticleEffectManager = [] { Step("InitializeParticleEffectManager"); };
    hooks.content.SetParticleDetailLevel = [](int level) { Step("ParticleDetail " + std::to_string(level)); };
    hooks.actors.LoadPhysicsMaterials = [](const char* file)
    { Step(std::string("LoadPhysicsMaterials ") + file); };
    hooks.actors.LoadFriendGroups = [](const char* file) { Step(std::string("LoadFriendGroups ") + file); };
    hooks.actors.SetActorTypeRegistryMutex = [](cv_mutex_t* mutex)
    { Step(mutex != nullptr ? "SetActorTypeRegistryMutex" : "SetActorTypeRegistryMutex null"); };
    hooks.actors.RegisterFrameworkRenderers = [] { Step("RegisterFrameworkRenderers"); };
    hooks.actors.RegisterFrameworkAnimationControllers = []
    { Step("RegisterFrameworkAnimationControllers"); };
    hooks.actors.RegisterFrameworkActorAIs = [] { Step("RegisterFrameworkActorAIs"); };
    hooks.actors.ResetPrototypes = [] { Step("ResetPrototypes"); };
    hooks.actors.PreloadAIPrototypes = [] { Step("PreloadAIPrototypes"); };
    hooks.actors.PreloadRenderers = [] { Step("PreloadRenderers"); };
    hooks.actors.ClearActorAIRegistry = [] { Step("ClearActorAIRegistry"); };
    hooks.actors.ClearActorTypeRegistry = [] { Step("ClearActorTypeRegistry"); };
    hooks.actors.FindOrRegisterTag = [](const char* name)
    {
        Step(std::string("Tag ") + name);
        // The name's length serves as the tag id, so a test can tell which name a stored tag came
        // from: FOLIAGE gives 7.
        return (int)strlen(name);
    };
    hooks.rules.SetActiveGame = [](const char* name)
    {
        Step(std::string("SetActiveGame ") + name);
        return true;
    };
}

class CoreTest : public FrameworkFixture
{
  protected:
    void SetUp() override
    {
        FrameworkFixture::SetUp();
        // The quit test leaves its last step name behind in this variable. Without the reset, a
        // later test that starts the core would quit at that same step.
        s_quitAfter.clear();
        InstallRecordingHooks();
        // Three XML files are listed but only two are tile sets, one of them in a subfolder. The
        // start test expects a count of 2, so readme.xml has to be passed over.
        fwtest::ListedFiles() = {"tilesets/tileset-forest.xml", "tilesets/readme.xml",
                                 "tilesets/caves/tileset-caves.xml"};
    }

    // The calls between two marks, without the marks.
    std::vector<std::string> Between(const std::string& from, const std::string& to)
    {
        int first = IndexOf(from);
        int last = IndexOf(to);
        std::vector<std::string> part;
        // A first index of -1 would start the loop at 0, which the lower bound refuses. A missing
        // mark then gives an empty list and not the log from its beginning.
        for (int i = first + 1; i >= 1 && i < last; ++i)
        {
            part.push_back(Calls()[i]);
        }
        return part;
    }
};
} // namespace

TEST_F(CoreTest, StartsInItsFixedOrder)
{
    EmberlineCore core;
    // The core takes ownership of the listener, so the test does not delete it.
    core.AddListener(new RecordingListener("Game"));
    ASSERT_TRUE(core.Initialize());
    EXPECT_TRUE(core.IsInitialized());

    // The game's listener came first and stays the active one; the framework adds its own two.
    ASSERT_EQ(core.GetListenerCount(), 3);
    EXPECT_STREQ(core.GetActiveListener()->GetName(), "Game");
    EXPECT_STREQ(core.GetListener(1)->GetName(), "Editor");
    EXPECT_STREQ(core.GetListener(2)->GetName(), "PerformanceMeasurement");

    std::vector<std::string> expected = {"InitializeStageObjectPools",
                                         "CreateVM",
                                         "CreateStage",
                                         "SetCurrentStage",
                                         "InitializeFrameStatistics",
                                         "InitializeTaskQueue",
                                         "InitializeParticleEffectManager",
                                         "LoadPhysicsMaterials physics-materials.xml",
                                         "SetActorTypeRegistryMutex",
                                         "RegisterStageScriptFunctions",
                                         "Game RegisterScriptFunctions",
                                         "LoadFriendGroups friend-groups.xml"};
    // The first twelve calls are compared as one list, so an additional call anywhere among them
    // fails the test just as a swapped pair does.
    std::vector<std::string> start(Calls().begin(), Calls().begin() + (long)expected.size());
    EXPECT_EQ(start, expected);

    // Command words, then the listeners' actor events; the framework's renderers, controllers and AI kinds,
    // each followed by the listeners' own.
    EXPECT_LT(IndexOf("Intern weapon_lock_toggle"), IndexOf("Game RegisterActorEvents"));
    // Comparing all that lies between two marks shows that the framework registers its renderers
    // after the listeners' actor events and before their renderers, with nothing else in between.
    EXPECT_EQ(Between("Game RegisterActorEvents", "Game RegisterActorRenderers"),
              (std::vector<std::string>{"RegisterFrameworkRenderers"}));
    EXPECT_EQ(Between("Game RegisterActorRenderers", "Game RegisterAnimationControllers"),
              (std::vector<std::string>{"RegisterFrameworkAnimationControllers"}));
    EXPECT_EQ(Between("Game RegisterAnimationControllers", "Game RegisterActorAIs"),
              (std::vector<std::string>{"RegisterFrameworkActorAIs"}));
    EXPECT_EQ(Between("Game RegisterActorAIs", "Game OnFrameworkInitialized"),
              (std::vector<std::string>{"ResetPrototypes", "FindFiles tilesets/ *.xml recursive",
                                        "LoadTilesets", "InitStage 16x10 60 2", "SetActiveGame Stage"}));
    // The startup script runs last, when the stage and all registrations it may rely on are in
    // place.
    EXPECT_EQ(Calls().back(), "ExecFile autoexec.nut");
    EXPECT_EQ(core.GetTileSets().Count(), 2);

    // A second start does nothing.
    Calls().clear();
    EXPECT_TRUE(core.Initialize());
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(core.GetListenerCount(), 3);
}

TEST_F(CoreTest, AQuitOnTheWayLeavesTheCoreUninitialised)
{
    // These steps lie in the part of the start that comes before the command words,
    // LoadFriendGroups being the last of them. That is why the same two zero counts below hold for
    // every step.
    const char* steps[] = {"CreateStage", "InitializeTaskQueue", "LoadPhysicsMaterials",
                           "Game RegisterScriptFunctions", "LoadFriendGroups"};
    for (const char* step : steps)
    {
        Calls().clear();
        // The flag is part of the shared program state and was raised by the pass before, so it is
        // lowered before the next core starts.
        program->parameters.quit = 0;
        s_quitAfter = step;
        // A new core for each step begins uninitialised, so no pass depends on how far the one
        // before it came.
        EmberlineCore core;
        core.AddListener(new RecordingListener("Game"));
        EXPECT_FALSE(core.Initialize()) << step;
        EXPECT_FALSE(core.IsInitialized()) << step;
        EXPECT_EQ(CountCalls("Intern"), 0) << step;
        EXPECT_EQ(CountCalls("ExecFile"), 0) << step;
        // Neither updated nor drawn.
        Calls().clear();
        core.Update(0.1f);
        core.Draw();
        EXPECT_TRUE(Calls().empty()) << step;
        program->parameters.quit = 0;
    }
}

TEST_F(CoreTest, EngineSettingsStartValues)
{
    // Both modes go through the same checks, and only the frame-rate display is expected to follow
    // the developer flag.
    for (bool developer : {false, true})
    {
        program->parameters.developer_mode = developer ? 1 : 0;
        EmberlineCore core;
        core.DeclareEngineSettings();
        EXPECT_EQ(core.GetEngineSettings().GetNumberOfKeyValues(), ENGINE_SETTING_COUNT);
        EXPECT_EQ(core.GetSettingBool(SETTING_SHOW_FPS), developer);
        EXPECT_TRUE(core.GetSettingBool(SETTING_RENDERING_ENABLED));
        EXPECT_FALSE(core.GetSettingBool(SETTING_DRAW_POST_PROCESSING));
        EXPECT_TRUE(core.GetSettingBool(SETTING_DRAW_POST_PROCESSING_COLOR_GRADING));
        // Declared on, switched off at the end; and the view distance declared 1 and set to 0.7.
        EXPECT_FALSE(core.GetSettingBool(SETTING_DRAW_REFLECTIONS));
        EXPECT_FALSE(core.GetSettingBool(SETTING_DRAW_BLOOM_FILTER));
        EXPECT_FLOAT_EQ(core.GetSettingFloat(SETTING_CAMERA_VIEW_DISTANCE_MULTIPLIER), 0.7f);
        EXPECT_FLOAT_EQ(core.GetSettingFloat(SETTING_RESOLUTION_DETAIL), 1.0f);
        EXPECT_EQ(core.GetSettingInteger(SETTING_MAX_LIGHTS_PER_DYNAMIC_ACTOR), 4);
        EXPECT_FALSE(core.GetSettingBool(SETTING_ENABLED_THREADS));
        EXPECT_FALSE(core.GetSettingBool(SETTING_RUN_PERFORMANCE_MEASUREMENT));
        // Declared in order, each under its name.
        for (int i = 0; i < ENGINE_SETTING_COUNT; ++i)
        {
            // A setting's number is also its position in the key values, so the enumeration, the
            // name table and the order of declaration have to change together. One entry out of
            // place shifts the settings after it.
            EXPECT_STREQ(core.GetEngineSettings().GetKeyValueByIndex(i)->GetName(), GetEngineSettingName(i));
            // Both ways of asking lead to the same object, so a value changed through one is seen
            // through the other.
            EXPECT_EQ(core.GetSetting(i), core.GetEngineSettings().GetKeyValueByIndex(i));
        }
        // Readers of undeclared names find nothing.
        EXPECT_EQ(core.GetEngineSettings().GetKeyValue("third_person_mode"), nullptr);
    }
}

TEST_F(CoreTest, DeveloperModeKeepsTheSettingsOutOfTheEditorsSuggestions)
{
    // The flag exists both in the program's parameters and in the engine state, and the test sets
    // the two together.
    program->parameters.developer_mode = 1;
    g_cvState.developer_mode = 1;
    EmberlineCore core;
    core.DeclareEngineSettings();
    // The used names are asked of the KeyValue class and not of one object, so settings declared
    // by any core could turn up in this list.
    for (const String& name : KeyValue::GetUsedKeyNames(KEY_VALUE_TYPE_BOOLEAN))
    {
        EXPECT_FALSE(name == "draw_shadows");
        EXPECT_FALSE(name == "show_fps");
    }
}

TEST_F(CoreTest, QualityPresets)
{
    EmberlineCore core;
    core.DeclareEngineSettings();
    // MEDIUM differs from HIGH in its reflections and particle level alone. The particle number
    // rises as the quality falls, from 0 to 2.
    struct Case
    {
        const char* name;
        float detail;
        bool bloom;
        bool reflections;
        bool shadows;
        bool decals;
        int particles;
    } cases[] = {
        {"HIGH", 1.0f, true, true, true, true, 0},
        {"MEDIUM", 1.0f, true, false, true, true, 1},
        {"LOW", 0.5f, false, false, false, false, 2},
    };
    // All presets are applied to one core in turn, so each has to switch things off as well as on:
    // MEDIUM must clear the reflections that HIGH has just enabled.
    for (const Case& c : cases)
    {
        Calls().clear();
        core.SetQualityLevel(c.name);
        EXPECT_FLOAT_EQ(core.GetSettingFloat(SETTING_RESOLUTION_DETAIL), c.detail) << c.name;
        EXPECT_EQ(core.GetSettingBool(SETTING_DRAW_BLOOM_FILTER), c.bloom) << c.name;
        EXPECT_EQ(core.GetSettingBool(SETTING_DRAW_REFLECTIONS), c.reflections) << c.name;
        EXPECT_EQ(core.GetSettingBool(SETTING_DRAW_SHADOWS), c.shadows) << c.name;
        EXPECT_EQ(core.GetSettingBool(SETTING_LEAVE_ACTOR_DECALS), c.decals) << c.name;
        EXPECT_EQ(Calls(), (std::vector<std::string>{"ParticleDetail " + std::to_string(c.particles)}))
            << c.name;
    }
    // Another name, or none, changes nothing.
    Calls().clear();
    core.SetQualityLevel("ULTRA");
    core.SetQualityLevel(nullptr);
    EXPECT_TRUE(Calls().empty());
    // The 0.5 is still there from LOW, the last preset that was recognised.
    EXPECT_FLOAT_EQ(core.GetSettingFloat(SETTING_RESOLUTION_DETAIL), 0.5f);
}

TEST_F(CoreTest, CommandWordsAreInternedInCallOrderIntoTheirSlots)
{
    EmberlineCore::InternCommandWords();
    // The log entry is "Intern" followed by the word, so this counts one call for each command
    // word.
    ASSERT_EQ(CountCalls("Intern "), COMMAND_WORD_COUNT);
    EXPECT_EQ(Calls()[0], "Intern null");
    // Sixteen words after "null" the position is 16, and the next, 17, is the slot of
    // CW_USE_SPELL. For words like these the call position, the id and the slot are one number.
    EXPECT_EQ(Calls()[16], "Intern death_slide_body_underground");
    EXPECT_EQ(Calls()[17], "Intern use_spell");
    EXPECT_EQ(g_commandWordIds.ids[CW_NULL], 0);
    EXPECT_EQ(g_commandWordIds.ids[CW_USE_SPELL], 17);
    // Interned as whirlwind_attack, then whirlwind_attack_start, but kept the other way round.
    EXPECT_EQ(Calls()[CW_WHIRLWIND_ATTACK_START], "Intern whirlwind_attack");
    // Ids follow the call order but these two slots are reversed, so each holds the other's
    // number. Code that takes the slot number for the id would mix up the two attacks; the id has
    // to be read from the table.
    EXPECT_EQ(g_commandWordIds.ids[CW_WHIRLWIND_ATTACK], CW_WHIRLWIND_ATTACK_START);
    EXPECT_EQ(g_commandWordIds.ids[CW_WHIRLWIND_ATTACK_START], CW_WHIRLWIND_ATTACK);
    // The last word has the highest id, so no word was interned twice or left out on the way.
    EXPECT_EQ(g_commandWordIds.ids[CW_WEAPON_LOCK_TOGGLE], COMMAND_WORD_COUNT - 1);
}

TEST_F(CoreTest, ListenersByName)
{
    EmberlineCore core;
    core.AddListener(new RecordingListener("Game"));
    core.AddListener(new RecordingListener("Mod"));
    // The first listener added becomes the active one, and adding "Mod" after it does not change
    // that.
    EXPECT_STREQ(core.GetActiveListener()->GetName(), "Game");
    core.SetActiveListener("Mod");
    EXPECT_STREQ(core.GetActiveListener()->GetName(), "Mod");
    core.SetActiveListener("Missing");
    // An unknown name is reported and the earlier choice stays, so the core is not left without an
    // active listener.
    EXPECT_STREQ(core.GetActiveListener()->GetName(), "Mod");
    EXPECT_EQ(core.FindListener(nullptr), nullptr);
    EXPECT_EQ(CountLines("Unknown listener 'Missing'."), 1);
    // A null name is treated as an unknown one: it is reported with '(null)' in place of the name
    // and finds nothing.
    EXPECT_EQ(CountLines("Unknown listener '(null)'."), 1);
}

TEST_F(CoreTest, LoadsEngineAssetsAndStopsInOrder)
{
    EmberlineCore core;
    core.AddListener(new RecordingListener("Game"));
    ASSERT_TRUE(core.Initialize());
    // Clearing here removes the entries of the start, so the next comparison holds the calls of
    // LoadEngineAssets alone.
    Calls().clear();
    core.LoadEngineAssets();
    EXPECT_TRUE(core.IsLoadingAssets());
    // The listener preloads last, after the prototypes, the renderers, the shared bitmap and font
    // and the tags are ready for it.
    EXPECT_EQ(Calls(),
              (std::vector<std::string>{"LoadGroundTileTypes", "PreloadAIPrototypes", "PreloadRenderers",
                                        "LoadBitmap lights/light-white.png 4",
                                        "GetFont editor/ui/fonts/small.qfn", "Tag GROUND_TEXTURE",
                                        "Tag FOLIAGE", "Tag POINT_NORMALS_UP", "Game PreloadResources"}));
    // Tags are kept in the order they were asked for, so index 1 is FOLIAGE, whose recorded id is
    // its length, 7.
    EXPECT_EQ(core.GetTag(1), (int)strlen("FOLIAGE"));

    Calls().clear();
    core.Update(0.1f);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"UpdateTaskQueue"}));

    Calls().clear();
    core.Shutdown();
    // The task queue stops first, before the stage it might work on is freed. The stage is freed,
    // then destroyed, and only then cleared as the current one; the registries and pools follow.
    // The listener goes last, so it is still there while everything else is taken down.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"ShutdownTaskQueue", "FreeStage", "DestroyStage",
                                                 "SetCurrentStage null", "ClearActorAIRegistry",
                                                 "ClearActorTypeRegistry", "ShutdownStageObjectPools",
                                                 "Game destroyed"}));
    EXPECT_EQ(core.GetListenerCount(), 0);
    EXPECT_EQ(core.GetStage(), nullptr);
}

TEST_F(CoreTest, DeveloperPrintAddsTimedConsoleLines)
{
    // The clock is static because a function without captures can only reach such variables. It
    // counts milliseconds, while Update takes seconds.
    static uint32_t now = 1000;
    api.GetTime = []() { return now; };
    EmberlineCore core;
    core.GetConsole().Initialize();
    core.DeveloperPrint("hidden %d", 1);
    // Outside developer mode the text is dropped at the call and not kept for later, so switching
    // the mode on afterwards leaves only the second text.
    EXPECT_EQ(core.GetConsole().GetLineCount(), 0);
    program->parameters.developer_mode = 1;
    core.DeveloperPrint("shown %d", 2);
    ASSERT_EQ(core.GetConsole().GetLineCount(), 1);
    EXPECT_STREQ(core.GetConsole().GetLineText(0).CStr(), "shown 2");
    // A developer print is a level 1 line for 2 seconds of the engine clock.
    OnScreenConsoleLine line;
    ASSERT_TRUE(core.GetConsole().GetLine(0, &line));
    EXPECT_EQ(line.level, 1);
    // 1500 ms is short of the 2000 ms a line lasts, so it stays. The next 600 ms make 2100 and it
    // goes.
    now += 1500;
    core.GetConsole().Update(1.5f);
    EXPECT_EQ(core.GetConsole().GetLineCount(), 1);
    now += 600;
    core.GetConsole().Update(0.6f);
    EXPECT_EQ(core.GetConsole().GetLineCount(), 0);
    // Long texts are cut, not overrun.
    std::string longText(5000, 'x');
    core.DeveloperPrint("%s", longText.c_str());
    // The line before has run out, so the long text is at index 0. Of its 5000 characters 4096
    // remain.
    EXPECT_EQ(strlen(core.GetConsole().GetLineText(0).CStr()), 4096u);
}

TEST_F(CoreTest, StageEditorAndFilePicker)
{
    EmberlineHooks& hooks = GetEmberlineHooks();
    hooks.screens.SendScreenMessage = [](const char* screen, const char* key, const char* value)
    { Call(std::string(screen) + " " + key + "=" + value); };
    hooks.screens.PushScreen = [](const char* name, int depth)
    { Call("Push " + std::string(name) + " " + std::to_string(depth)); };
    hooks.services.StartTimelineEvent = [](const char* name, bool resume, int request, bool store)
    {
        // The three arguments are written as digits without separators, so "000" means no resume,
        // request 0 and no store.
        Call("Timeline " + std::string(name) + " " + std::to_string(resume) + std::to_string(request) +
             std::to_string(store));
    };
    EmberlineCore core;
    // Only modes 1 and 2 are known, and the numbers on either side of them, 0 and 3, do nothing at
    // all.
    core.OpenStageEditor(3);
    core.OpenStageEditor(0);
    EXPECT_TRUE(Calls().empty());
    core.OpenStageEditor(1);
    core.OpenStageEditor(2);
    // The mode is sent before the editor is opened, so the screen finds it on entry. Restarting
    // goes through a timeline event, while editing the current stage pushes the screen directly.
    EXPECT_EQ(Calls(),
              (std::vector<std::string>{"StageEditor EnterMode=RESTART_STAGE", "Timeline StageEditor 000",
                                        "StageEditor EnterMode=EDIT_CURRENT_STAGE", "Push StageEditor 0"}));
    Calls().clear();
    core.OpenFilePicker("PICKED", "models/", "*.model", true, false);
    // All settings reach the picker before it is pushed. Nothing is sent about selecting none,
    // because that message is only sent when the option is on, whereas the recursion setting is
    // sent as 1 or 0.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"FilePicker ReturnMessageKey=PICKED",
                                                 "FilePicker SearchFolder=models/",
                                                 "FilePicker SearchWildcard=*.model",
                                                 "FilePicker RecurseSubdirectories=1", "Push FilePicker 0"}));
    Calls().clear();
    core.OpenFilePicker("PICKED", "models/", "*.model", false, true);
    EXPECT_EQ(fwtest::CountCalls("FilePicker EnableSelectNone=1"), 1);
    EXPECT_EQ(fwtest::CountCalls("FilePicker RecurseSubdirectories=0"), 1);
}

TEST_F(CoreTest, ResavingActorTypesSkipsAnimationSets)
{
    // The animation set stands between two actor types, so the test shows that it is skipped and
    // that the files after it are still handled.
    fwtest::ListedFiles() = {"actors/monsters/imp.xml", "actors/animation-sets/imp-walk.xml",
                             "actors/props/crate.xml"};
    EmberlineActorHooks& actors = GetEmberlineHooks().actors;
    actors.GetActorType = [](const char* name, bool load)
    {
        Call(std::string("GetActorType ") + name + (load ? " load" : ""));
        return reinterpret_cast<ActorType*>(&s_stage);
    };
    actors.SaveActorType = [](ActorType*) { Call("Save"); };
    EmberlineCore core;
    core.LoadAndSaveAllActorTypes();
    // Each type is loaded and saved before the next one is loaded, and the path from the file
    // search is passed on unchanged as the type's name.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"FindFiles actors *.xml recursive",
                                                 "GetActorType actors/monsters/imp.xml load", "Save",
                                                 "GetActorType actors/props/crate.xml load", "Save"}));
}

namespace
{
float RecordDrawText(cv_font_t*, const float*, const float* y, const char*, ...)
{
    // Only the y position is logged, so an entry stands for one drawn line whatever its text.
    Call("DrawText " + fwtest::Format(*y));
    return 0.0f;
}

float LineTextHeight(cv_font_t*, const char*, ...)
{
    return 16.0f;
}
} // namespace

TEST_F(CoreTest, ConsoleDrawsItsLinesAndAsksForItsFontOnce)
{
    graphics.DrawText = RecordDrawText;
    graphics.GetTextHeight = LineTextHeight;
    graphics.GetFont = [](const char* name) -> cv_font_t*
    {
        Call(std::string("GetFont ") + name);
        return nullptr; // missing
    };
    OnScreenConsole console;
    console.Initialize();
    // With no lines there is nothing to draw, and the font is not asked for either.
    console.Draw();
    EXPECT_TRUE(Calls().empty());
    console.AddLine("first");
    console.Draw();
    console.Draw();
    // Two draws lead to a single request although the answer was null, so the console has to
    // remember that it asked and not just whether it has a font. Without a font no text is drawn.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"GetFont editor/ui/fonts/small.qfn"}));

    static cv_font_t font = {};
    font.line_height = 20;
    graphics.GetFont = [](const char*) { return &font; };
    static uint32_t now = 1000;
    api.GetTime = []() { return now; };
    // The first console has already recorded its font as missing, so a new one is needed to pick
    // up the font that can now be found.
    OnScreenConsole shown;
    shown.Initialize();
    shown.AddLine("first");
    shown.AddLine("second", 5.0f);
    Calls().clear();
    shown.Draw();
    // One draw call is made for each of the two lines. The replaced GetFont writes nothing to the
    // log, so it does not add to the count.
    EXPECT_EQ(Calls().size(), 2u);
    // After 3000 ms the line with the default duration has run out, while the one given 5 seconds
    // remains and moves up to index 0.
    now += 3000;
    shown.Update(3.0f);
    ASSERT_EQ(shown.GetLineCount(), 1);
    EXPECT_STREQ(shown.GetLineText(0).CStr(), "second");
}
