// The automatic test player inside the screen manager: the rules of "ai-player.xml" (missing, malformed,
// unknown screens, probabilities), the toggle chord, clicks that reach components through the manager with
// the cursor moved there, key presses from the rules, the cursor drawing and the stage editor's switch-off.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "../../../game/framework/ScreenTestSupport.h"
#include "cv/DataManager.h"
#include "cv/Input.h"
#include "editors/diagnostics/AIPlayer.h"
#include "editors/diagnostics/PlayLogging.h"

using namespace sctest;

namespace
{
// A function-local static, because the random hook is a plain function and cannot reach the
// fixture's members. It outlives each test, so SetUp empties it.
std::deque<int>& Draws()
{
    static std::deque<int> draws;
    return draws;
}

// The queued values first, then 0 (every rule fires).
int NextDraw()
{
    // An empty queue never fails: it answers 0, which is below any probability above 0. A test
    // that needs a rule to miss must therefore queue a value for it.
    if (Draws().empty())
    {
        return 0;
    }
    int value = Draws().front();
    Draws().pop_front();
    return value;
}

std::vector<std::string>& Prints()
{
    static std::vector<std::string> prints;
    return prints;
}

// Counts whole lines that match exactly, so extra words in a message would make the count 0.
int CountPrints(const std::string& text)
{
    int n = 0;
    for (const std::string& line : Prints())
    {
        n += line == text ? 1 : 0;
    }
    return n;
}

// Takes the place of the API's developer print. The text is formatted before it is stored, so
// tests compare finished lines; beyond 511 characters it is cut.
int RecordPrint(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    Prints().push_back(text);
    return 0;
}

// Key states and drawn rectangles share one list in call order, which lets a test check that a
// press comes before its release. Mouse axis changes are not logged.
std::vector<std::string>& KeyLog()
{
    static std::vector<std::string> log;
    return log;
}

// The order of the rules fixes which queued draw each one takes. Navigation rules apply to the
// screen they name, the forward rule to any screen that has the component "Start". A missing
// probability counts as 100.
const char* kRules = R"(<?xml version="1.0"?>
<root>
  <array id="navigation">
    <node id="Options" forward="Never" probability="0" />
    <node id="Options" forward="Back" />
    <node id="Options" press_button_TOUCH="ESCAPE" probability="50" />
    <node id="Options" press_button_KEYBOARD="NO_SUCH_KEY" />
    <node id="Nowhere" forward="Ok" />
  </array>
  <array id="forward">
    <node id="Start" probability="30" />
  </array>
</root>)";

// A player whose choice the test sets.
class TestPlayer : public AIPlayer
{
  public:
    const char* ChooseComponent(Screen*) override { return choice; }
    void OnDisabled() override { ++disabled; }
    const char* choice = nullptr;
    // Counts the calls, so a test can tell one switch-off from a repeated one.
    int disabled = 0;
};
} // namespace

class AIPlayerTest : public ScreenFixture
{
  protected:
    // The base fixture comes first, as the API and graphics entries replaced below are laid over
    // its own. The manager is a singleton, so whatever an earlier test left in it is cleared
    // before the hooks are installed.
    void SetUp() override
    {
        ScreenFixture::SetUp();
        Draws().clear();
        KeyLog().clear();
        Prints().clear();
        AIPlayerManager::Get().Clear();
        AIPlayer_SetRandom(NextDraw);
        AIPlayer_Services() = AIPlayerServices();
        // The interface name completes the rule key: "TOUCH" makes the player look for
        // "press_button_TOUCH".
        AIPlayer_Services().primaryControllerInterface = [] { return "TOUCH"; };
        AIPlayer_Install();
        // Stores the state as well as logging it, so that code reading the keys sees the same
        // press that the log shows.
        api.SetKeyState = [](int index, uint32_t state)
        {
            Input().keys[index] = state;
            KeyLog().push_back("key " + std::to_string(index) + " " + std::to_string(state));
        };
        api.SetAxisValue = [](int index, float value) { Input().axes[index] = value; };
        api.DeveloperPrint = RecordPrint;
        graphics.DrawRect = [](const float* x, const float* y, const float* w, const float* h)
        {
            KeyLog().push_back("rect " + std::to_string((int)*x) + " " + std::to_string((int)*y) + " " +
                               std::to_string((int)*w) + " " + std::to_string((int)*h));
        };
        // Only loaded here; the manager has no rules until a test calls UseRules.
        database.LoadFromMemory(kRules, strlen(kRules));
    }

    // The manager would otherwise keep pointers to the player and to the rule arrays, both of
    // which die with the fixture.
    void TearDown() override
    {
        AIPlayerManager::Get().Clear();
        AIPlayer_SetRandom(nullptr);
        AIPlayer_Services() = AIPlayerServices();
        ScreenFixture::TearDown();
    }

    // Screens named by the rules should be made first, since unknown names are reported as the
    // rules are set. The arrays still belong to the database, which has to outlive their use.
    void UseRules()
    {
        AIPlayerManager::Get().SetRules(database.GetArray("navigation"), database.GetArray("forward"));
    }

    // A registered player, switched on.
    TestPlayer* Run()
    {
        // Enabling does not need to choose the active player by itself; an update of the manager
        // does that.
        AIPlayerManager::Get().AddPlayer(&player);
        AIPlayerManager::Get().SetEnabled(true);
        return &player;
    }

    DMDatabase database;
    TestPlayer player;
};

// A rule fires when its draw is below its probability, and only rules that have the wanted key and
// fit the screen take a draw. With draws 0, 100 and 29, "Never" fails at 0 < 0, "Back" at 100 <
// 100, and "Start" fires at 29 < 30.
TEST_F(AIPlayerTest, RulesFireInFileOrderByTheirProbabilityOutOf101Draws)
{
    LogScreen* options = MakeScreen("Options");
    options->Add("Start", 10, 10);
    // No navigation rule names this screen, so only the forward rule can answer for it.
    LogScreen* other = MakeScreen("Other");
    other->Add("Start", 10, 10);
    UseRules();
    AIPlayerManager& manager = AIPlayerManager::Get();
    struct Case
    {
        Screen* screen;
        const char* key;
        std::vector<int> draws;
        const char* expected;
    } cases[] = {
        // "Never" (probability 0) takes a draw and never fires; "Back" (no probability) fires below 100.
        {options, "forward", {0, 99}, "Back"},
        {options, "forward", {0, 100, 29}, "Start"}, // the forward rule at 30
        {options, "forward", {0, 100, 30}, nullptr},
        {options, "press_button_TOUCH", {49}, "ESCAPE"},
        // A key lookup goes on to the forward rules too (a component name is no key and presses nothing).
        {options, "press_button_TOUCH", {50, 29}, "Start"},
        {options, "press_button_TOUCH", {50, 30}, nullptr},
        {other, "forward", {29}, "Start"}, // any screen with the component
        {other, "press_button_TOUCH", {30}, nullptr},
        {nullptr, "forward", {}, nullptr},
    };
    for (const Case& c : cases)
    {
        Draws().assign(c.draws.begin(), c.draws.end());
        const char* answer = manager.PickRule(c.screen, c.key);
        EXPECT_STREQ(answer, c.expected) << (c.screen ? c.screen->GetName() : "null") << " " << c.key;
        // A value left over would mean that a rule which should have drawn was passed over.
        EXPECT_TRUE(Draws().empty()) << "one draw per applying rule";
    }
    // Of 101 equally likely draws a rule without probability fires in 100, one at 50 in 50.
    int always = 0, half = 0;
    for (int draw = 0; draw <= 100; ++draw)
    {
        // The first 0 is used up by "Never". When draw is 100, "Back" misses and the emptied queue
        // then gives 0 to the forward rule, which answers "Start"; hence the comparison by name
        // and not just with null.
        Draws().assign({0, draw});
        const char* back = manager.PickRule(options, "forward");
        always += back != nullptr && std::string(back) == "Back" ? 1 : 0;
        // The 100 keeps the forward rule from answering when the key rule misses. If the key rule
        // fires, the value stays unused until the next assign replaces it.
        Draws().assign({draw, 100});
        const char* key = manager.PickRule(options, "press_button_TOUCH");
        half += key != nullptr && std::string(key) == "ESCAPE" ? 1 : 0;
    }
    EXPECT_EQ(always, 100);
    // Draws 0 to 49 fire, which makes 50 of the 101.
    EXPECT_EQ(half, 50);
}

TEST_F(AIPlayerTest, MissingMalformedAndUnknownRulesLeaveOnlyThePlayersOwnChoice)
{
    LogScreen* options = MakeScreen("Options");
    // Gives the forward rule a component to match, so a null answer cannot come from its absence.
    options->Add("Start", 10, 10);
    AIPlayerManager& manager = AIPlayerManager::Get();
    // No file: no rules at all.
    manager.Initialize();
    EXPECT_EQ(manager.navigationRules, nullptr);
    EXPECT_EQ(manager.forwardRules, nullptr);
    EXPECT_EQ(manager.PickRule(options, "forward"), nullptr);
    // A file cut short or without the arrays gives none either.
    for (const char* text :
         {"<root><array id=\"navigation\"><node id=\"Options\" forward=", "<root></root>", "not xml at all"})
    {
        DMDatabase broken;
        broken.LoadFromMemory(text, strlen(text));
        manager.SetRules(broken.GetArray("navigation"), broken.GetArray("forward"));
        // The draw queue is empty and answers 0, so any rule with a probability above 0 that
        // survived the bad text would fire here.
        EXPECT_EQ(manager.PickRule(options, "forward"), nullptr) << text;
        // Lets go of the arrays before the database that holds them is destroyed at the end of the
        // pass.
        manager.SetRules(nullptr, nullptr);
    }
    // A rule naming a screen the game does not have is reported and never fires elsewhere.
    UseRules();
    EXPECT_EQ(CountLines("navigation rule for unknown screen 'Nowhere'"), 1);
    EXPECT_EQ(CountLines("unknown screen 'Options'"), 0);
    LogScreen* bare = MakeScreen("Bare");
    // This screen has neither a navigation rule nor a "Start" component, so nothing applies, even
    // with draws of 0.
    EXPECT_EQ(manager.PickRule(bare, "forward"), nullptr);
}

TEST_F(AIPlayerTest, TheChordTogglesOnlyInDeveloperModeAndOnlyOnKeyDown)
{
    AIPlayerManager& manager = AIPlayerManager::Get();
    manager.AddPlayer(&player);
    manager.Update(0.1f); // off: no active player yet
    EXPECT_EQ(manager.activePlayer, nullptr);
    // Key 17 is Ctrl and 65 is A. Ctrl stays held through the next few events, so only developer
    // mode and the kind of event vary.
    Key(17, true);
    Send(KeyEvent(CV_EVENT_KEY_DOWN, 65));
    EXPECT_FALSE(manager.IsEnabled()) << "Ctrl+A outside developer mode does nothing";
    program->parameters.developer_mode = 1;
    Send(KeyEvent(CV_EVENT_KEY_UP, 65));
    EXPECT_FALSE(manager.IsEnabled());
    Send(KeyEvent(CV_EVENT_KEY_DOWN, 65));
    EXPECT_TRUE(manager.IsEnabled());
    EXPECT_EQ(CountPrints("AI Player is now ENABLED"), 1);
    // The active player is taken up by the update that follows the switch-on.
    manager.Update(0.1f);
    EXPECT_EQ(manager.activePlayer, &player);
    Key(17, false);
    Send(KeyEvent(CV_EVENT_KEY_DOWN, 65));
    EXPECT_TRUE(manager.IsEnabled()) << "A without CONTROL";
    // The gamepad chord: Back while Y is held.
    Key(CV_INPUT_GAMEPAD_Y, true);
    Send(KeyEvent(CV_EVENT_KEY_DOWN, CV_INPUT_GAMEPAD_BACK));
    EXPECT_FALSE(manager.IsEnabled());
    EXPECT_EQ(player.disabled, 1);
    EXPECT_EQ(CountPrints("AI Player is now DISABLED"), 1);
    // Setting the same value again changes and prints nothing.
    manager.SetEnabled(false);
    EXPECT_EQ(player.disabled, 1);
    manager.SetEnabled(true);
    // No update runs between the two switches, so the active player must have been kept while the
    // manager was off.
    EXPECT_EQ(manager.activePlayer, &player) << "enabling again resumes the same player";
}

TEST_F(AIPlayerTest, AClickReachesTheComponentThroughTheManagerAndMovesTheCursorThere)
{
    LogScreen* options = Shown("Options");
    LogComp* ok = options->Add("Ok", 0.25f, 0.2f, 100, 40); // positions are fractions of the area
    // Drops what showing the screen logged, so the counts below cover the click alone.
    Log().clear();
    Run()->choice = "Ok";
    // The screen is left alone for three seconds.
    Manager().Update(2.0f);
    EXPECT_EQ(Count("comp click Ok"), 0);
    // The waits add up: 2.0 seconds is short of three, 3.5 is past it.
    Manager().Update(1.5f);
    EXPECT_EQ(Count("comp click Ok"), 1);
    EXPECT_EQ(Count("click Ok"), 1) << "the screen's click hook ran too";
    UIPoint topLeft = ok->GetTopLeft();
    // The cursor goes to the middle of the 100 by 40 component, 50 across and 20 down.
    EXPECT_FLOAT_EQ(Input().axes[CV_INPUT_MOUSE_X], topLeft.x + 50.0f);
    EXPECT_FLOAT_EQ(Input().axes[CV_INPUT_MOUSE_Y], topLeft.y + 20.0f);
    // A click starts the wait again, so the next one is at least three seconds away.
    EXPECT_FLOAT_EQ(player.actionTimer, 0.0f);
    EXPECT_EQ(CountPrints("AI clicked Ok"), 1);
    // The cursor cross is drawn there after the screens.
    KeyLog().clear();
    Manager().Draw(0.0f);
    int x = (int)(topLeft.x + 50.0f), y = (int)(topLeft.y + 20.0f);
    // Two bars cross at the cursor: 3 by 20 starting at (x - 1, y - 10), and 20 by 3 starting at
    // (x - 10, y - 1).
    EXPECT_EQ(KeyLog(), (std::vector<std::string>{
                            "rect " + std::to_string(x - 1) + " " + std::to_string(y - 10) + " 3 20",
                            "rect " + std::to_string(x - 10) + " " + std::to_string(y - 1) + " 20 3"}));
}

TEST_F(AIPlayerTest, AComponentPartlyOnScreenIsClickedOneWhollyOffScreenGivesTheRulesKeyPress)
{
    LogScreen* options = Shown("Options");
    // On an area 800 wide, say, the left edge would be at -60: the middle falls at -10, still
    // outside, and the 75 % point at 15, inside.
    options->Add("Edge", -0.075f, 0.2f, 100, 40); // only the probe at 75 % across lies inside
    options->Add("Gone", -0.375f, 0.2f, 100, 40);
    Log().clear();
    UseRules();
    TestPlayer* p = Run();
    p->choice = "Edge";
    Manager().Update(3.5f);
    EXPECT_EQ(Count("comp click Edge"), 1);

    p->choice = "Gone";
    // 10 is below 50, so the rule fires and its key, ESCAPE, is index 27.
    Draws().assign({10}); // the ESCAPE rule at 50
    Manager().Update(3.5f);
    EXPECT_EQ(Count("comp click Gone"), 0);
    // Press and release come in the same update. The log has not been cleared since SetUp, so this
    // also shows that the earlier click set no key state.
    EXPECT_EQ(KeyLog(), (std::vector<std::string>{"key 27 1", "key 27 0"}));
    EXPECT_GT(p->actionTimer, 3.0f) << "a key press does not restart the wait";
    // The next frame acts again at once.
    KeyLog().clear();
    Draws().assign({10});
    // No time passes, yet the timer is still above three seconds, which is enough to act again.
    Manager().Update(0.0f);
    EXPECT_EQ(KeyLog().size(), 2u);
}

TEST_F(AIPlayerTest, AScreenNotAtRestIsLeftAloneAndAnUnknownKeyNameIsNotPressed)
{
    LogScreen* options = Shown("Options");
    UseRules();
    TestPlayer* p = Run();
    options->alpha = 0.5f;
    // Set by hand because the player is updated directly, without the manager's update that would
    // choose it.
    AIPlayerManager::Get().activePlayer = p;
    // Well past the wait, so that only the half-faded screen can be what holds the player back.
    p->actionTimer = 10.0f;
    p->Update(0.0f);
    EXPECT_TRUE(KeyLog().empty());
    options->alpha = 1.0f;
    AIPlayer_Services().primaryControllerInterface = [] { return "KEYBOARD"; };
    // The values fit a forward lookup followed by a key lookup: "Never" fails at 0, "Back" misses
    // at 100, and the last 0 fires the NO_SUCH_KEY rule. This screen has no "Start", so the
    // forward rule takes no draw.
    Draws().assign({0, 100, 0});
    p->Update(0.0f);
    EXPECT_TRUE(KeyLog().empty()) << "NO_SUCH_KEY has no input index";
}

TEST_F(AIPlayerTest, WithTheStageEditorOpenThePlayerSwitchesItselfOffAndStaysOff)
{
    Shown("Options");
    TestPlayer* p = Run();
    Manager().Update(0.1f);
    LogScreen* editor = Shown("StageEditor");
    // Checked before any further explicit update, and the count below shows that the player was
    // told once.
    EXPECT_FALSE(AIPlayerManager::Get().IsEnabled());
    EXPECT_EQ(p->disabled, 1);
    Manager().PopScreen(editor, false);
    for (int i = 0; i < 4; ++i)
    {
        // Four seconds in all, longer than the wait, so a player that came back after the editor
        // closed would have shown itself.
        Manager().Update(1.0f);
    }
    EXPECT_FALSE(AIPlayerManager::Get().IsEnabled());
}

TEST_F(AIPlayerTest, WithoutARegisteredPlayerAPlainOnePressesOk)
{
    LogScreen* options = Shown("Options");
    options->Add("Ok", 0.25f, 0.2f);
    Log().clear();
    AIPlayerManager::Get().SetEnabled(true);
    // A single update both supplies the missing player and carries it past the three-second wait
    // to its first click.
    Manager().Update(3.5f);
    ASSERT_NE(AIPlayerManager::Get().activePlayer, nullptr);
    EXPECT_STREQ(AIPlayerManager::Get().activePlayer->GetName(), "Generic");
    EXPECT_EQ(Count("comp click Ok"), 1);
}

TEST_F(AIPlayerTest, AutoTestingModeSwitchesThePlayerOnAtStartAndThePlayLogsHearOfIt)
{
    // Answers yes to this one feature word only, so no other feature can be what switches the
    // player on.
    AIPlayer_Services().productFeatureExists = [](const char* word)
    { return std::string(word) == "AUTO_TESTING_MODE"; };
    AIPlayerManager::Get().Initialize();
    EXPECT_TRUE(AIPlayerManager::Get().IsEnabled());
    ASSERT_NE(PlayLog_Services().isAIPlayerEnabled, nullptr);
    EXPECT_TRUE(PlayLog_Services().isAIPlayerEnabled());
    // The screen manager and the play logs each ask through a callback of their own, and both must
    // agree with the manager's state.
    EXPECT_TRUE(ScreenManager_Services().isAutoPlayerActive());
    AIPlayer_Services().productFeatureExists = [](const char*) { return false; };
    // Initialize sets the state both ways: run again without the feature, it switches the player
    // off, and the callback reports the change because it reads the current state.
    AIPlayerManager::Get().Initialize();
    EXPECT_FALSE(PlayLog_Services().isAIPlayerEnabled());
}
