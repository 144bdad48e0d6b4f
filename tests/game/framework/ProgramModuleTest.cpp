// The game's program module: its descriptor, and the callbacks' steps in their fixed order under the quit
// flag, the open console and the reconnect prompt.
#include <algorithm>
#include <map>

#include "FrameworkTestSupport.h"
#include "cv/FeatureManager.h"
#include "cv/Input.h"
#include "cv/Manager.h"
#include "framework/EmberlineCore.h"
#include "framework/screens/Screen.h"
#include "options/GameOptions.h"

using fwtest::Call;
using fwtest::Calls;
using fwtest::CountCalls;
using fwtest::FrameworkFixture;
using fwtest::IndexOf;

namespace
{
// What the installed hooks answer with. Tests change it between calls to put the program in
// another situation without installing the hooks again.
struct ScreenState
{
    bool preloaded = true;
    bool gameRunning = true;
    std::vector<std::string> stack; // bottom first
    // Keys are joined as array/node/key, for example "LEVEL_COMPLETED/LEVEL_0_0/completed". A
    // missing entry reads as null, not as an empty text.
    std::map<std::string, std::string> profile;
};

// One shared instance behind a function, so that hooks without captures can reach it. SetUp
// assigns a new ScreenState over it for each test.
ScreenState& State()
{
    static ScreenState state;
    return state;
}

// Looks through the whole stack, not just its top, so a stage covered by another screen still
// counts.
bool InStack(const char* name)
{
    for (const std::string& screen : State().stack)
    {
        if (screen == name)
        {
            return true;
        }
    }
    return false;
}

// Replaces the program's surroundings with hooks that write each call and its arguments as text
// into Calls(). Tests then compare order and values as a list of strings. Hooks that only answer a
// question record nothing, so they don't disturb those lists.
void InstallProgramHooks()
{
    EmberlineHooks& hooks = GetEmberlineHooks();
    hooks.screens.Update = [](float dt) { Call("Screens.Update " + fwtest::Format(dt)); };
    hooks.screens.Draw = [](float dt) { Call("Screens.Draw " + fwtest::Format(dt)); };
    hooks.screens.HandleInputEvent = [](cv_event_t* event)
    {
        Call("Screens.HandleInputEvent " + std::to_string(event->type));
        // Differs from the 1 the program returns when it answers a console command itself, so a
        // test can tell from the result whether the event reached the screens.
        return 7;
    };
    hooks.screens.IsIntervalElapsed = [](float) { return true; };
    hooks.screens.AreAllScreensPreloaded = [] { return State().preloaded; };
    hooks.screens.IsScreenInStack = [](const char* name) { return InStack(name); };
    // The pointer belongs to the string in the stack and holds only until a test changes the
    // stack. An empty stack gives null.
    hooks.screens.GetTopScreenName = []
    { return State().stack.empty() ? static_cast<const char*>(nullptr) : State().stack.back().c_str(); };
    hooks.screens.SendScreenMessage = [](const char* screen, const char* key, const char* value)
    { Call(std::string("Message ") + screen + " " + key + "=" + value); };
    hooks.screens.PushScreen = [](const char* name, int depth)
    { Call("Push " + std::string(name) + " " + std::to_string(depth)); };
    hooks.screens.SwitchScreen = [](const char* name) { Call(std::string("Switch ") + name); };
    hooks.screens.InstallSelector = [] { Call("InstallSelector"); };
    hooks.screens.UpdateCloseButtons = [](bool console)
    { Call(std::string("CloseButtons ") + (console ? "1" : "0")); };
    hooks.screens.DrawTintOverlay = [](const ScreenTintOverlay*) { Call("DrawTintOverlay"); };
    hooks.screens.UpdateHudLayout = [] { Call("UpdateHudLayout"); };
    hooks.services.IsGameRunning = [] { return State().gameRunning; };
    hooks.services.SelectPostProcessing = [] { Call("SelectPostProcessing"); };
    hooks.services.SetTopScreenIsStage = [](bool stage)
    { Call(std::string("TopIsStage ") + (stage ? "1" : "0")); };
    hooks.services.UpdateAccounts = [](float dt) { Call("Accounts.Update " + fwtest::Format(dt)); };
    hooks.services.DrawAccounts = [] { Call("Accounts.Draw"); };
    hooks.services.HandleAccountEvent = [](cv_event_t*) { return false; };
    hooks.services.UpdateVibration = [](float dt) { Call("Vibration " + fwtest::Format(dt)); };
    hooks.services.UpdateTaskQueue = [](float dt) { Call("Tasks " + fwtest::Format(dt)); };
    hooks.services.CountFrame = [] { Call("CountFrame"); };
    hooks.services.DrawStatisticsOverlay = [] { Call("StatisticsOverlay"); };
    hooks.services.ResetFrameCounters = [] { Call("ResetFrameCounters"); };
    hooks.services.StatisticsKeyDown = [](cv_event_t*) { Call("StatisticsKeyDown"); };
    hooks.services.SetupWelcomeText =
        [](cv_font_t*, const float*, const float* secondary, float, float seconds)
    { Call("WelcomeText " + fwtest::Format(secondary[3]) + " " + fwtest::Format(seconds)); };
    // The fourth component of the secondary colour and the image text are recorded, so the Init
    // test can check both.
    hooks.services.SetupReconnectPrompt =
        [](cv_font_t*, const float*, const float* secondary, float, const char* image)
    { Call("ReconnectPrompt " + fwtest::Format(secondary[3]) + " " + image); };
    hooks.services.InstallTimelineProcessor = [] { Call("InstallTimelineProcessor"); };
    hooks.services.CreateAutoPlayer = [] { Call("CreateAutoPlayer"); };
    hooks.rules.UpdateMusic = [](float dt) { Call("Music " + fwtest::Format(dt)); };
    hooks.rules.SetProfileChangeListener = [](ProfileChangeListener* listener)
    { Call(listener != nullptr ? "SetProfileChangeListener" : "SetProfileChangeListener null"); };
    // Returns a pointer into the map's own string, valid until that entry is changed or removed.
    Options_ProfileValueHooks().getProfileValue = [](const char* array, const char* node,
                                                     const char* key) -> const char*
    {
        auto found = State().profile.find(std::string(array) + "/" + node + "/" + key);
        return found != State().profile.end() ? found->second.c_str() : nullptr;
    };
    hooks.rules.ResetDirector = [] { Call("ResetDirector"); };
    hooks.rules.AddPlayer = [](const char* file) { Call(std::string("AddPlayer ") + file); };
    hooks.rules.GetHighestDifficulty = [] { return 0; };
    hooks.rules.SetActiveDifficulty = [](int d) { Call("SetActiveDifficulty " + std::to_string(d)); };
    hooks.rules.AcknowledgeProfileNode = [](const char* array, const char* node)
    { Call(std::string("Acknowledge ") + array + "/" + node); };
    hooks.rules.IsProfileNodeAcknowledged = [](const char*, const char*) { return false; };
    hooks.rules.IsAchievementUnlocked = [](const char*) { return false; };
    hooks.rules.SetDirectorFonts = [](cv_font_t*, cv_font_t*, cv_font_t*) { Call("SetDirectorFonts"); };
    hooks.content.ReloadAllParticleEffects = [] { Call("ReloadAllParticleEffects"); };
    // Knows a single constant. For other names it returns false and leaves the value untouched,
    // which lets the program try the functions and then the screens.
    hooks.scripts.FindConstant = [](const char* name, String* value)
    {
        if (strcmp(name, "SO_ACTOR") != 0)
        {
            return false;
        }
        value->Assign("4");
        return true;
    };
    // Fills three separate texts, from which the program builds the signature line and the help
    // line that the console test looks for in the log.
    hooks.scripts.FindFunction = [](const char* name, String* returns, String* parameters, String* help)
    {
        if (strcmp(name, "Stage_Pause") != 0)
        {
            return false;
        }
        returns->Assign("void");
        parameters->Assign("bool paused");
        help->Assign("Pauses the stage.");
        return true;
    };
}

class ProgramTest : public FrameworkFixture
{
  protected:
    // The base set-up comes first, and this one then adds the program's hooks and a known state:
    // no manager hooks, features not initialised and touch as the control interface.
    void SetUp() override
    {
        FrameworkFixture::SetUp();
        State() = ScreenState();
        InstallProgramHooks();
        CVI_SetGameManagerHooks(nullptr);
        GetFeatureManager().Reset();
        g_cvState.control_interfaces.Assign("TOUCH");
        program->api = &api;
    }

    // Puts back the global hooks, features and frame phases that a test may have changed, before
    // the base class does its own tear-down.
    void TearDown() override
    {
        Options_ProfileValueHooks() = ProfileValueHooks();
        GetFeatureManager().Reset();
        CVI_SetGameManagerHooks(nullptr);
        for (int phase : {FRAME_PHASE_UPDATE, FRAME_PHASE_DRAW})
        {
            GetFramePhase(phase) = FramePhase();
        }
        FrameworkFixture::TearDown();
    }

    // Sends a zeroed event through the program's callback and returns its result. The key is
    // written for key-down events only; for other types the argument is ignored.
    int Event(uint32_t type, int key = 0)
    {
        cv_event_t event;
        memset(&event, 0, sizeof(event));
        event.type = type;
        if (type == CV_EVENT_KEY_DOWN)
        {
            CV_EventSet<int32_t>(&event, CV_EVENT_AT_KEY_INDEX, key);
        }
        return program->Event(&event);
    }

    // Stores just the pointer, so the text stays the caller's. That suits console commands and
    // named messages given as literals, but not the quick play event, whose text the program
    // frees.
    int TextEvent(uint32_t type, const char* text)
    {
        cv_event_t event;
        memset(&event, 0, sizeof(event));
        event.type = type;
        CV_EventSet<const char*>(&event, CV_EVENT_AT_POINTER_1, text);
        return program->Event(&event);
    }
};
} // namespace

TEST_F(ProgramTest, DescriptorHoldsOnlyTheVersionTheWindowedFlagAndTheCallbacks)
{
    cv_program_t* descriptor = GetProgramDescriptor();
    EXPECT_EQ(descriptor->interface_version, 63131657u);
    EXPECT_EQ(descriptor->parameters.windowed, 1);
    EXPECT_NE(descriptor->Init, nullptr);
    EXPECT_NE(descriptor->Shutdown, nullptr);
    EXPECT_NE(descriptor->Update, nullptr);
    EXPECT_NE(descriptor->Draw, nullptr);
    EXPECT_NE(descriptor->Event, nullptr);
    // The remaining checks make sure that fields the program does not fill stay zero, so that
    // nothing but the version, the windowed flag and the callbacks is preset.
    EXPECT_EQ(descriptor->Reserved, nullptr);
    EXPECT_EQ(descriptor->api, nullptr);
    EXPECT_EQ(descriptor->id[0], 0);
    EXPECT_EQ(descriptor->title[0], 0);
    EXPECT_EQ(descriptor->parameters.reference_width, 0);
    EXPECT_EQ(descriptor->parameters.width, 0);
    EXPECT_EQ(CanShowNews(), 1);
}

TEST_F(ProgramTest, InitRunsItsStepsInOrder)
{
    // With this profile value set, Init is expected to put the 2160p data folder first in the
    // search path, ahead of pushing the first screen.
    State().profile["!INFO/4k_textures/value"] = "1";
    cv_game_manager_hooks_t manager = {};
    manager.SetActiveTimeline = [](const char* name) { Call(std::string("Manager timeline ") + name); };
    CVI_SetGameManagerHooks(&manager);
    // Set before Init, because Init decides there whether saved profiles are scrambled.
    program->parameters.developer_mode = 1;
    EXPECT_EQ(program->Init(), 1);
    EXPECT_EQ(Framework_GetEngineApi(), &api);
    // Developer builds save profiles unscrambled.
    EXPECT_FALSE(GetFeatureManager().scrambleProfileSaves);
    // The whole list is compared, so an added, missing or moved step fails. The fonts must be
    // loaded before the director gets them, and the medium one is asked for again for the welcome
    // text and the prompt.
    EXPECT_EQ(
        Calls(),
        (std::vector<std::string>{
            "SetProfileChangeListener", "Manager timeline timeline.xml",
            // The game's fonts, also when no language is ever set; just loaded, they are not read again.
            "LoadFont fonts/quillon_small.qfn", "LoadFont fonts/quillon_medium.qfn",
            "LoadFont fonts/quillon_large.qfn", "SetDirectorFonts",
            "LoadFont fonts/quillon_medium.qfn", "WelcomeText 1 4",
            "ReconnectPrompt 0.8 scale=0.8 src='gamepad/gamepad_button_a.png'", "InstallTimelineProcessor",
            "AddSearchPath res://data-2160p first", "Push Loading 0", "InstallSelector", "CreateAutoPlayer",
            "LoadBitmap filters/filter-noise.png 4", "LoadBitmap filters/filter-edges.png 4"}));
    const ScreenTintOverlay& overlay = GetScreenTintOverlay();
    EXPECT_EQ(overlay.noiseBlendMode, 4);
    EXPECT_EQ(overlay.edgesBlendMode, 4);
    EXPECT_FLOAT_EQ(overlay.noiseTileScale, 1.25f);
    EXPECT_FLOAT_EQ(overlay.edgesFade.value, 0.0f);
}

TEST_F(ProgramTest, TheEdgesFadeInOverTheFirstSecondAndTheNoiseStaysInvisible)
{
    program->Init();
    // Four steps of 0.25 add up to exactly one second, the length of the fade, so the edges reach
    // their final 0.18.
    for (int i = 0; i < 4; ++i)
    {
        program->Update(0.25f);
    }
    const ScreenTintOverlay& overlay = GetScreenTintOverlay();
    EXPECT_FLOAT_EQ(overlay.edgesFade.value, 0.18f);
    EXPECT_GE(overlay.edgesFade.t, 1.0f);
    EXPECT_FLOAT_EQ(overlay.noiseFade.value, 0.0f);
    // A long step after the end must not carry the value past its target.
    program->Update(5.0f);
    EXPECT_FLOAT_EQ(overlay.edgesFade.value, 0.18f);
}

TEST_F(ProgramTest, UpdateAndDrawInOrder)
{
    State().stack = {"Loading"};
    // Only the loading screen is on the stack, so the close buttons are updated and the top screen
    // is no stage. No task queue call appears, since the framework core has not been started here.
    program->Update(0.5f);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"SelectPostProcessing", "Screens.Update 0.5",
                                                 "CloseButtons 0", "TopIsStage 0", "Accounts.Update 0.5",
                                                 "Music 0.5", "Vibration 0.5"}));
    Calls().clear();
    // The stage is now on top. Drawing takes the screens first, then the statistics, the tint over
    // both, and the accounts last, so that they lie above the tint.
    State().stack = {"Loading", "Stage"};
    program->Draw(0.5f);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Screens.Draw 0.5", "CountFrame", "StatisticsOverlay",
                                                 "ResetFrameCounters", "DrawTintOverlay", "Accounts.Draw"}));
    // No overlay over the UI editor or the stage editor.
    Calls().clear();
    GetEmberlineHooks().screens.IsEditorMode = [] { return true; };
    program->Draw(0.5f);
    EXPECT_EQ(CountCalls("DrawTintOverlay"), 0);
    // Editor mode is switched off again first, so that the open stage editor alone is the reason
    // for the missing overlay.
    GetEmberlineHooks().screens.IsEditorMode = [] { return false; };
    // Serves only as a non-null address for a stage. The hook that receives it ignores it, so
    // nothing reads it as a real Stage.
    static int s_stage = 0;
    GetEmberlineHooks().world.GetCurrentStage = [] { return reinterpret_cast<Stage*>(&s_stage); };
    GetEmberlineHooks().world.IsStageEditorOpen = [](Stage*) { return true; };
    program->Draw(0.5f);
    EXPECT_EQ(CountCalls("DrawTintOverlay"), 0);
    GetEmberlineHooks().world.IsStageEditorOpen = [](Stage*) { return false; };
    program->Draw(0.5f);
    EXPECT_EQ(CountCalls("DrawTintOverlay"), 1);
    // A stage on the stack keeps the close buttons alone; so does the world map on top.
    Calls().clear();
    // The stack still holds Loading and Stage from the draw part above.
    program->Update(0.5f);
    EXPECT_EQ(CountCalls("CloseButtons"), 0);
    EXPECT_EQ(CountCalls("TopIsStage 1"), 1);
    State().stack = {"Loading", "WorldMap"};
    program->Update(0.5f);
    EXPECT_EQ(CountCalls("CloseButtons"), 0);
    // The console controls change the rule the screens apply.
    CVI_SetFeatureList(CV_FEATURE_LEVEL_APPLICATION, "CONSOLE_CONTROLS");
    // The feature is listed before Initialize runs. The recorded argument then turns from the 0
    // seen at the start of this test into 1.
    GetFeatureManager().Initialize();
    State().stack = {"MainMenu"};
    program->Update(0.5f);
    EXPECT_EQ(CountCalls("CloseButtons 1"), 1);
}

TEST_F(ProgramTest, TheQuitFlagStopsEverything)
{
    // Neither callback may record a call or even start its frame timing, so the flag has to be
    // looked at before the phases begin.
    program->parameters.quit = 1;
    program->Update(0.5f);
    program->Draw(0.5f);
    EXPECT_TRUE(Calls().empty());
    EXPECT_FALSE(GetFramePhase(FRAME_PHASE_UPDATE).active);
    EXPECT_EQ(GetFramePhase(FRAME_PHASE_UPDATE).start, 0u);
    EXPECT_EQ(GetFramePhase(FRAME_PHASE_DRAW).start, 0u);
}

TEST_F(ProgramTest, TheReconnectPromptHoldsTheGameAtAStepOfZero)
{
    // A game that is not running stands for the shown reconnect prompt. The callbacks still run,
    // but pass on 0 in place of the 0.5 they were given.
    State().gameRunning = false;
    program->Update(0.5f);
    program->Draw(0.5f);
    for (const std::string& call : Calls())
    {
        // Takes the text after the last space as the time step if it starts with a digit. "Music
        // 0.5" would give "0.5" and fail. CloseButtons and TopIsStage are left out because their
        // digit is a flag, not a step.
        size_t space = call.rfind(' ');
        if (space != std::string::npos && isdigit((unsigned char)call[space + 1]) &&
            call.rfind("CloseButtons", 0) != 0 && call.rfind("TopIsStage", 0) != 0)
        {
            EXPECT_EQ(call.substr(space + 1), "0") << call;
        }
    }
    // The loop above would also pass on an empty list, so these counts prove that the calls were
    // made.
    EXPECT_EQ(CountCalls("Screens.Update 0"), 1);
    EXPECT_EQ(CountCalls("Music 0"), 1);
    EXPECT_EQ(CountCalls("Vibration 0"), 1);
}

TEST_F(ProgramTest, AnOpenConsoleHoldsTheScreensAndTheFadesOnly)
{
    program->Init();
    // Init records many calls of its own and also prepares the fade, so the list is emptied before
    // the part under test.
    Calls().clear();
    program->parameters.console_open = 1;
    program->Update(0.5f);
    EXPECT_EQ(CountCalls("Screens.Update"), 0);
    // The fade must not move while the console is open, though the accounts, music and vibration
    // go on with the full step.
    EXPECT_FLOAT_EQ(GetScreenTintOverlay().edgesFade.value, 0.0f);
    EXPECT_EQ(CountCalls("Accounts.Update 0.5"), 1);
    EXPECT_EQ(CountCalls("Music 0.5"), 1);
    EXPECT_EQ(CountCalls("Vibration 0.5"), 1);
    program->parameters.console_open = 0;
    program->Update(0.5f);
    // Only the half second after closing counts: 0.18 * 0.5 = 0.09. Had the first update counted
    // too, the fade would already be at 0.18.
    EXPECT_FLOAT_EQ(GetScreenTintOverlay().edgesFade.value, 0.09f);
}

TEST_F(ProgramTest, TheFrameworkCoreRunsOnlyOnceEveryScreenIsPreloaded)
{
    // A core that has started, so that its update reaches the task queue.
    EmberlineCore& core = GetEmberlineCore();
    ASSERT_TRUE(core.Initialize());
    // Starting the core may record calls too, so only those of the updates are counted.
    Calls().clear();
    State().preloaded = false;
    program->Update(0.5f);
    EXPECT_EQ(CountCalls("Tasks"), 0);
    State().preloaded = true;
    program->Update(0.5f);
    EXPECT_EQ(CountCalls("Tasks 0.5"), 1);
    // The core is shared through GetEmberlineCore, so the test stops what it started.
    core.Shutdown();
}

TEST_F(ProgramTest, StatisticsKeysAndConsoleHelpAfterPreloadingInDeveloperMode)
{
    program->parameters.developer_mode = 1;
    g_cvState.developer_mode = 1;
    State().preloaded = false;
    // The key still reaches the screens, as the 7 shows; just the statistics are held back until
    // everything is preloaded.
    EXPECT_EQ(Event(CV_EVENT_KEY_DOWN, 'O'), 7);
    EXPECT_EQ(CountCalls("StatisticsKeyDown"), 0);
    State().preloaded = true;
    Event(CV_EVENT_KEY_DOWN, 'O');
    EXPECT_EQ(CountCalls("StatisticsKeyDown"), 1);
    // Only the program's own parameter is cleared while the one in g_cvState stays 1, and the
    // count must not grow.
    program->parameters.developer_mode = 0;
    Event(CV_EVENT_KEY_DOWN, 'p');
    EXPECT_EQ(CountCalls("StatisticsKeyDown"), 1);

    program->parameters.developer_mode = 1;
    Calls().clear();
    // A result of 1 means the program answered the command itself, and the screens then never see
    // it. A constant is logged with its value, a function with its signature and help.
    EXPECT_EQ(TextEvent(CV_EVENT_CONSOLE_COMMAND, "SO_ACTOR"), 1);
    EXPECT_EQ(TextEvent(CV_EVENT_CONSOLE_COMMAND, "Stage_Pause"), 1);
    EXPECT_EQ(CountLines("SO_ACTOR, 4"), 1);
    EXPECT_EQ(CountLines("void Stage_Pause(bool paused)"), 1);
    EXPECT_EQ(CountLines("Pauses the stage."), 1);
    EXPECT_EQ(CountCalls("Screens.HandleInputEvent"), 0);
    // Other console text goes on to the screens.
    EXPECT_EQ(TextEvent(CV_EVENT_CONSOLE_COMMAND, "print(1)"), 7);
}

TEST_F(ProgramTest, KeysPointerPressesAndLanguageChanges)
{
    g_cvState.developer_mode = 1;
    program->parameters.developer_mode = 1;
    // 'E' reloads the effects only while key 17 is held, so the two presses give one reload. The
    // key is released in between because its state is kept by the core, not by the event.
    CV_Core_SetKeyState(17, 1);
    Event(CV_EVENT_KEY_DOWN, 'E');
    CV_Core_SetKeyState(17, 0);
    Event(CV_EVENT_KEY_DOWN, 'E');
    EXPECT_EQ(CountCalls("ReloadAllParticleEffects"), 1);
    // This key frees the cursor, which gives the first of the two "ClipCursor 0" calls counted
    // below.
    Event(CV_EVENT_KEY_DOWN, 27);
    EXPECT_EQ(CountCalls("CallExtension ClipCursor 0"), 1);

    // A press locks the cursor only over the stage with the input setting on.
    GetEmberlineHooks().services.GetLockCursorToWindow = [] { return true; };
    State().stack = {"Stage"};
    Event(CV_EVENT_POINTER_PRESSED);
    EXPECT_EQ(CountCalls("CallExtension ClipCursor 1"), 1);
    // In editor mode the same press frees the cursor instead of locking it: the lock count stays
    // at 1 and the release count rises to 2.
    GetEmberlineHooks().screens.IsEditorMode = [] { return true; };
    Event(CV_EVENT_POINTER_PRESSED);
    EXPECT_EQ(CountCalls("CallExtension ClipCursor 1"), 1);
    EXPECT_EQ(CountCalls("CallExtension ClipCursor 0"), 2);

    Calls().clear();
    // Each font is loaded and then refreshed, a step Init does not take. The director gets the
    // fonts once all three are done, and the message still goes on to the screens at the end.
    TextEvent(CV_EVENT_NAMED_MESSAGE, "ChangeLanguage");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"LoadFont fonts/quillon_small.qfn", "RefreshFont",
                                                 "LoadFont fonts/quillon_medium.qfn", "RefreshFont",
                                                 "LoadFont fonts/quillon_large.qfn", "RefreshFont",
                                                 "SetDirectorFonts", "Screens.HandleInputEvent 63"}));
    Calls().clear();
    // A named message may come without a text, so the comparison of names has to cope with null.
    TextEvent(CV_EVENT_NAMED_MESSAGE, nullptr);
    TextEvent(CV_EVENT_NAMED_MESSAGE, "SUSPENDED");
    EXPECT_EQ(CountCalls("LoadFont"), 0);
}

TEST_F(ProgramTest, QuickPlay)
{
    // Each row gives the situation and the calls it must lead to. Preloading passes the wish on to
    // the loading screen, a stage in play ignores it, and otherwise the first level's completion
    // decides between the world map and the intro.
    struct Case
    {
        const char* name;
        bool preloaded;
        std::vector<std::string> stack;
        const char* completed;
        std::vector<std::string> calls;
    } cases[] = {
        {"while preloading", false, {"Loading"}, nullptr, {"Message Loading QuickPlay="}},
        {"over a stage", true, {"Stage"}, nullptr, {}},
        {"a returning player",
         true,
         {"MainMenu"},
         "1",
         {"ResetDirector", "AddPlayer characters/quillon.xml", "Switch WorldMap"}},
        {"a new player",
         true,
         {"MainMenu"},
         nullptr,
         {"ResetDirector", "AddPlayer characters/quillon.xml", "SetActiveDifficulty 0",
          "Acknowledge INTRO/FirstEntry", "Message QuillonGameIntro IntroSourceFile=tutorial-intro.xml",
          "Message QuillonGameIntro ReturnTarget=PLAY_LEVEL_0_0", "Switch QuillonGameIntro"}},
    };
    for (const Case& c : cases)
    {
        Calls().clear();
        State().preloaded = c.preloaded;
        State().stack = c.stack;
        State().profile.clear();
        // A null leaves the entry out of the profile, so the program reads null as it would for a
        // new player.
        if (c.completed != nullptr)
        {
            State().profile["LEVEL_COMPLETED/LEVEL_0_0/completed"] = c.completed;
        }
        cv_event_t event;
        memset(&event, 0, sizeof(event));
        event.type = 44;
        // Allocated with the engine's allocator because the program frees the text; a literal or a
        // local array would break there. Eight bytes hold "play" and its terminator.
        char* text = static_cast<char*>(CV_Core_Allocate(8));
        strcpy(text, "play");
        CV_EventSet<char*>(&event, CV_EVENT_AT_POINTER_1, text);
        program->Event(&event);
        // The text is the event's and is freed by the program.
        EXPECT_EQ(CV_EventGet<char*>(&event, CV_EVENT_AT_POINTER_1), nullptr) << c.name;
        std::vector<std::string> calls = Calls();
        // Relies on the screens' entry being the last one in all four cases, including the one
        // where quick play does nothing.
        calls.pop_back(); // the screens' input entry
        EXPECT_EQ(calls, c.calls) << c.name;
    }
}

TEST_F(ProgramTest, PreInitialisationEventRunsTheGameManagerAndChoosesTheDisplay)
{
    cv_game_manager_hooks_t manager = {};
    manager.InitializeLua = [] { Call("Manager Lua"); };
    CVI_SetGameManagerHooks(&manager);
    cv_parameters_t parameters = {};
    parameters.width = 640;
    parameters.height = 480;
    // A copy has the same contents at another address, so the check below can tell that the
    // program switched to the interface in the event.
    cv_api_t other = api;
    cv_event_t event;
    memset(&event, 0, sizeof(event));
    event.type = CV_EVENT_INTERFACE_RENEWED;
    CV_EventSet<cv_api_t*>(&event, CV_EVENT_AT_POINTER_1, &other);
    CV_EventSet<cv_parameters_t*>(&event, CV_EVENT_AT_POINTER_2, &parameters);
    // The saved size is present from the start, so the first half shows that it is ignored without
    // the feature, not that it is missing.
    State().profile["!SETTINGS/DISPLAY_WIDTH/value"] = "1920";
    State().profile["!SETTINGS/DISPLAY_HEIGHT/value"] = "1080";
    program->Event(&event);
    EXPECT_EQ(Framework_GetEngineApi(), &other);
    EXPECT_EQ(CountCalls("Manager Lua"), 1);
    EXPECT_TRUE(GetFeatureManager().IsInitialized());
    // Without FREE_RESOLUTION the engine's size stays; the windowed flag is the program's.
    EXPECT_EQ(parameters.width, 640);
    EXPECT_EQ(parameters.windowed, 1);

    // The features were initialised by the first event, so they are reset before the new list is
    // set; the second event then reads them again. The same event still points at the same
    // parameters, which now take the saved size and lose the windowed flag.
    GetFeatureManager().Reset();
    CVI_SetFeatureList(CV_FEATURE_LEVEL_APPLICATION, "FREE_RESOLUTION,START_FULLSCREEN");
    program->Event(&event);
    EXPECT_EQ(parameters.width, 1920);
    EXPECT_EQ(parameters.height, 1080);
    EXPECT_EQ(parameters.windowed, 0);
}

TEST_F(ProgramTest, ShutdownStopsTheScreensTheFrameworkAndThenTheManager)
{
    cv_game_manager_hooks_t manager = {};
    manager.ShutdownLua = [] { Call("Manager ~Lua"); };
    CVI_SetGameManagerHooks(&manager);
    GetEmberlineHooks().services.ShutdownTaskQueue = [] { Call("ShutdownTaskQueue"); };
    GetEmberlineHooks().screens.RemoveAllScreens = [] { Call("RemoveAllScreens"); };
    program->Shutdown();
    // The screens go before the task queue, and the manager's Lua state goes last, after
    // everything that might still use it.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"RemoveAllScreens", "ShutdownTaskQueue", "Manager ~Lua"}));
    EXPECT_EQ(CountLines("Manager::Shutdown."), 1);

    // Screens still preloading: the framework never started and is left alone.
    Calls().clear();
    // With preloading unfinished neither the screens nor the task queue is shut down, but the
    // manager always is.
    State().preloaded = false;
    program->Shutdown();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Manager ~Lua"}));
}

TEST_F(ProgramTest, ProfileChangesReportWhetherPlayStartsOrResumes)
{
    GameProfileChangeListener listener;
    // Nothing is acknowledged yet, so this first change reports a start.
    listener.OnActiveProfileChanged();
    GetEmberlineHooks().rules.IsProfileNodeAcknowledged = [](const char* array, const char* node)
    { return strcmp(array, "INTRO") == 0 && strcmp(node, "FirstEntry") == 0; };
    // With the intro's first entry acknowledged, the same change reports a resume. Creating a
    // profile reports nothing, so three calls give two events.
    listener.OnActiveProfileChanged();
    listener.OnProfileCreated();
    EXPECT_EQ(Calls(),
              (std::vector<std::string>{"SendEvent GameProgressStart", "SendEvent GameProgressResume"}));

    // Once the normal difficulty is done, nothing more is reported.
    Calls().clear();
    GetEmberlineHooks().rules.IsAchievementUnlocked = [](const char* id)
    { return strcmp(id, "DIFFICULTY_NORMAL") == 0; };
    listener.OnActiveProfileChanged();
    EXPECT_TRUE(Calls().empty());
}

// The one sender of the game's statistic events: the name alone, for player 0 with no flags; nothing without
// a name, and nothing (no crash) where the engine has no statistic table or no send slot in it.
TEST_F(ProgramTest, AStatisticEventGoesToTheEnginesTableByNameOnly)
{
    // Replaces the simpler recorder for this test, so that the player, the flags and the absence
    // of parameters show in the text.
    statistic.SendEvent = [](int player, int flags, const String* name, const AnalyticsEventParameters* list)
    {
        Call("SendEvent " + std::to_string(player) + " " + std::to_string(flags) + " " + name->CStr() +
             (list == nullptr ? " no parameters" : " parameters"));
    };
    Framework_SendStatisticEvent("LevelStart");
    Framework_SendStatisticEvent(nullptr);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"SendEvent 0 0 LevelStart no parameters"}));

    Calls().clear();
    // First the slot alone is emptied, then the whole table, because each needs its own check
    // before the call.
    statistic.SendEvent = nullptr;
    Framework_SendStatisticEvent("LevelEnd");
    api.statistic = nullptr;
    Framework_SendStatisticEvent("LevelEnd");
    EXPECT_TRUE(Calls().empty());
}

TEST_F(ProgramTest, CloseButtonRule)
{
    // A pointer shows the button whatever the console controls say. Without one, the button needs
    // the accessible flag and no console controls: the third row shows it, the fourth does not.
    struct Case
    {
        bool pointer;
        bool consoleControls;
        bool accessible;
        bool shown;
    } cases[] = {
        {true, false, false, true}, {true, true, false, true},    {false, false, true, true},
        {false, true, true, false}, {false, false, false, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Emberline_ShouldShowCloseButton(c.pointer, c.consoleControls, c.accessible), c.shown)
            << c.pointer << c.consoleControls << c.accessible;
    }
}

// The first screen is preloaded before its push, so that the push has nothing to warn about.
TEST_F(ProgramTest, InitPreloadsTheLoadingScreenBeforeItsPush)
{
    // A screen that records its own preloading. Nothing hands it to the program; Init finds it by
    // the name set in the constructor, so it has to exist before Init runs.
    class LoadingScreen : public Screen
    {
      public:
        LoadingScreen() { SetName("Loading"); }
        bool Preload() override
        {
            Call("Preload Loading");
            return true;
        }
    };
    LoadingScreen loading;
    EXPECT_EQ(program->Init(), 1);
    std::vector<std::string> calls = Calls();
    auto preload = std::find(calls.begin(), calls.end(), "Preload Loading");
    auto push = std::find(calls.begin(), calls.end(), "Push Loading 0");
    // Both entries must be found before their order is compared. A missing push would be end(),
    // and the comparison below would pass without proof.
    ASSERT_NE(preload, calls.end());
    ASSERT_NE(push, calls.end());
    EXPECT_LT(preload, push);
    // The override only returns true and sets no flag itself, so this shows that its result was
    // stored by the caller.
    EXPECT_TRUE(loading.preloaded);
}
