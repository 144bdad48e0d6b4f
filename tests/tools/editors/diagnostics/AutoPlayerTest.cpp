// The game's automatic player: the button it chooses per screen (the world map's draws included), the
// fresh inputs at every stage load, the result cards moved on, the AI perk redrawn per level, and the
// controls released when it is switched off.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "../../../game/framework/ScreenTestSupport.h"
#include "cv/Input.h"
#include "editors/diagnostics/AIPlayer.h"
#include "editors/diagnostics/AutoPlayer.h"
#include "rules/director/GameDirector.h"
#include "rules/modes/PerkManager.h"
#include "ui/input/InputManager.h"

using namespace sctest;

namespace
{
// The queue is reached through a function because the random source handed to the player is a
// plain function that cannot carry state of its own. It is one static shared by all tests of this
// fixture, so SetUp empties it.
std::deque<int>& Draws()
{
    static std::deque<int> draws;
    return draws;
}

// Takes the queued values in order and gives 0 once the queue is empty. A draw too many therefore
// goes unnoticed here, while a draw too few leaves a value behind, which Choice checks for.
int NextDraw()
{
    if (Draws().empty())
    {
        return 0;
    }
    int value = Draws().front();
    Draws().pop_front();
    return value;
}

// The random value whose draw (value / 2147483647) is f.
int D(double f)
{
    // The product is cut to an int, so D(0.5) is 1073741823, a hair under half. Keep f between 0
    // and 1, since a larger value would not fit the int.
    return (int)(f * 2147483647.0);
}

// The level-ended screen: a click without a component is how a tap anywhere reaches it.
class CardsScreen : public LogScreen
{
  public:
    CardsScreen() : LogScreen("LevelEnded") {}
    bool OnClick(UIComp* comp) override
    {
        // The two kinds of click are logged under different words, so counting "cards on" leaves
        // out a click that names a component.
        Note(comp == nullptr ? "cards on" : std::string("click ") + comp->name.CStr());
        return false;
    }
};
} // namespace

// Tests run against a player made afresh for each one. Its randomness comes from the queue, and
// its key and axis writes land in the Input() arrays, where a test can set a control beforehand
// and read it back afterwards.
class AutoPlayerTest : public ScreenFixture
{
  protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        Draws().clear();
        AIPlayer_SetRandom(NextDraw);
        api.SetKeyState = [](int index, uint32_t state) { Input().keys[index] = state; };
        api.SetAxisValue = [](int index, float value) { Input().axes[index] = value; };
    }
    void TearDown() override
    {
        AIPlayer_SetRandom(nullptr);
        // The perk manager outlives the test, so a definition left registered would still be found
        // by later tests and shift their counts. Removing it hands the pointer back, and it is
        // deleted here.
        delete PerkManager::Get().RemovePerk("AUTOPLAYER_MODE", PERK_CATEGORY_PERKS);
        ScreenFixture::TearDown();
    }

    // The player's choice on a screen of that name with those components, for the queued draws.
    std::string Choice(const char* screenName, std::vector<const char*> comps, std::vector<int> draws)
    {
        LogScreen* screen = MakeScreen(screenName);
        for (const char* comp : comps)
        {
            screen->Add(comp, 10, 10);
        }
        Draws().assign(draws.begin(), draws.end());
        const char* chosen = player.ChooseComponent(screen);
        // Leftover draws mean the choice took a shorter path than the case describes, even if the
        // resulting name happens to match.
        EXPECT_TRUE(Draws().empty()) << screenName << ": every queued draw is used";
        return chosen != nullptr ? chosen : "(none)";
    }

    AutoPlayer player;
};

// Each row gives the screen's name, its components, the queued draws and the name expected back;
// "(none)" stands for a null choice. In the Planes row the first swap turns A, B, C into C, B, A,
// the other two change nothing, and the first entry, C, is chosen.
TEST_F(AutoPlayerTest, EachScreenGetsTheButtonThatSuitsIt)
{
    struct Case
    {
        const char* screen;
        std::vector<const char*> comps;
        std::vector<int> draws;
        const char* expected;
    } cases[] = {
        {"Loading", {}, {}, "MainMenu"},
        {"MainMenu", {}, {}, "Play"},
        {"Collection", {}, {}, "ok"},
        {"Quests", {}, {}, "Close"},
        {"SurvivalNote", {}, {}, "button_2"},
        {"WelcomeTester", {}, {}, "button_1"},
        {"LevelEnded", {}, {D(0.3)}, "ok"},
        {"LevelEnded", {}, {D(0.7)}, "retry"},
        {"ChooseGadget", {}, {5}, "SelectGadget_2"},
        {"Unlocks", {}, {D(0.12)}, "show_perks"},
        {"Unlocks", {}, {D(0.5)}, "(none)"},
        // The buttons shuffled: swap 0 with 2, 1 with 1, 2 with 2.
        {"Planes", {"A", "B", "C"}, {2, 1, 2}, "C"},
        {"Planes", {}, {}, "(none)"},
        {"TimelineTransition", {}, {}, "(none)"},
        {"LoadingStage", {}, {}, "(none)"},
        {"SomethingElse", {"Ok"}, {}, "(none)"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(Choice(c.screen, c.comps, c.draws), c.expected) << c.screen;
    }
    EXPECT_EQ(player.ChooseComponent(nullptr), nullptr);
}

// The first draw picks the branch and the components present decide how it ends. With all of them,
// 0.1 leads to further draws, the second of which can already settle on survival_shortcut; without
// survival_shortcut the same 0.1 gives monsterpedia with no further draw.
TEST_F(AutoPlayerTest, TheWorldMapChoosesByOneDrawAndFallsBackWithoutAVisibleButton1)
{
    std::vector<const char*> all = {"button_1", "play_shortcut", "survival_shortcut", "normal_level_3"};
    std::vector<const char*> noPlay = {"button_1"};
    struct Case
    {
        std::vector<const char*> comps;
        std::vector<int> draws;
        const char* expected;
    } cases[] = {
        {{"play_shortcut"}, {D(0.01)}, "(none)"}, // no button_1: the rules of ai-player.xml decide
        {all, {D(0.03)}, "button_1"},
        {noPlay, {D(0.4)}, "button_1"},
        {all, {D(0.1), D(0.1)}, "survival_shortcut"},
        {all, {D(0.1), D(0.5), D(0.2)}, "daily_quests"},
        {all, {D(0.1), D(0.5), D(0.5), D(0.5), D(0.6)}, "monsterpedia"},
        {all, {D(0.1), D(0.5), D(0.5), D(0.5), D(0.4)}, "collection"},
        {{"button_1", "play_shortcut"}, {D(0.1)}, "monsterpedia"},
        {all, {D(0.5)}, "play_shortcut"},
        {noPlay, {D(0.7)}, "(none)"}, // a level draw on a map without levels gives up
        // Levels drawn until a visible one: family 0 number 7 (missing), then family 0 number 3.
        {all, {D(0.95), 4, 7, 0, 3}, "normal_level_3"},
    };
    for (const Case& c : cases)
    {
        std::vector<int> draws = c.draws;
        // Only the 0.7 row meets all three conditions; the first row also expects "(none)" with
        // one component, but that one is play_shortcut.
        if (std::string(c.expected) == "(none)" && c.comps.size() == 1 &&
            std::string(c.comps[0]) == "button_1")
        {
            // Every level draw misses: two values per draw, each 0.
            draws.resize(1 + 2 * 1000, 0);
        }
        EXPECT_EQ(Choice("WorldMap", c.comps, draws), c.expected) << c.draws.size();
    }
    // A hidden button_1 counts as missing.
    LogScreen* map = MakeScreen("WorldMap");
    LogComp* button = map->Add("button_1", 10, 10);
    ScreenManager::SetCompVisible(button, false);
    // This draw gives button_1 in the table above, where the button is visible.
    Draws().assign({D(0.03)});
    EXPECT_EQ(player.ChooseComponent(map), nullptr);
}

TEST_F(AutoPlayerTest, EveryStageLoadResetsTheInputsAndTheLevelEndedCardsMoveOn)
{
    // Both fields are set to the opposite of what a reset leaves, so the checks after the update
    // can tell that one took place.
    player.inputs[1].skipped = true;
    player.perkPending = false;
    Shown("LoadingStage");
    player.OnUpdate(0.0f);
    EXPECT_FALSE(player.inputs[1].skipped);
    EXPECT_EQ(player.inputs[1].playerIndex, 1);
    EXPECT_TRUE(player.perkPending);
    // Marked again while the same screen stays up: a reset on every update, not just on arrival,
    // would clear the mark.
    player.inputs[1].skipped = true;
    player.OnUpdate(0.0f);
    EXPECT_TRUE(player.inputs[1].skipped) << "only the entry resets";

    CardsScreen* cards = new CardsScreen();
    owned.push_back(cards);
    cards->preloaded = true;
    Manager().PushScreen(cards, 0);
    Manager().Update(0.0f);
    Manager().Update(1.0f);
    // Whatever was logged while the screen was being pushed is dropped, so the counts below cover
    // only the player's own updates.
    Log().clear();
    // One draw for each of the two updates: 0.9 leaves the cards alone and 0.96 moves them on, so
    // the threshold lies between them.
    Draws().assign({D(0.9), D(0.96)});
    player.OnUpdate(0.0f);
    EXPECT_EQ(Count("cards on"), 0);
    player.OnUpdate(0.0f);
    EXPECT_EQ(Count("cards on"), 1);
    EXPECT_FALSE(player.IsInGame());
    Shown("Stage");
    EXPECT_TRUE(player.IsInGame());
}

TEST_F(AutoPlayerTest, TheHealthBonusIsRedrawnPerLevelOnOnePerkDefinition)
{
    PerkManager& perks = PerkManager::Get();
    int before = perks.GetCount(PERK_CATEGORY_PERKS);
    // The remainder keeps the bonus within 0 to 100: 140 gives 39, and the 100 queued later stays
    // 100. The -1 passed to GetFloat lies outside that range, so it cannot be mistaken for a drawn
    // bonus.
    Draws().assign({140}); // 140 % 101
    EXPECT_TRUE(player.UpdateGameplay(0.1f));
    PerkDefinition* definition = perks.FindPerk("AUTOPLAYER_MODE", PERK_CATEGORY_PERKS);
    ASSERT_NE(definition, nullptr);
    EXPECT_FLOAT_EQ(definition->modifiers.GetFloat("health_increase", -1.0f), 39.0f);
    EXPECT_FALSE(player.perkPending);
    // UpdateGameplay has just cleared perkPending; the reset makes it draw again, as a new level
    // would.
    player.ResetAll();
    Draws().assign({100});
    player.UpdateGameplay(0.1f);
    // The same pointer and a count only one higher after two levels show that the definition is
    // updated in place, not registered a second time.
    EXPECT_EQ(perks.FindPerk("AUTOPLAYER_MODE", PERK_CATEGORY_PERKS), definition);
    EXPECT_EQ(perks.GetCount(PERK_CATEGORY_PERKS), before + 1);
    EXPECT_FLOAT_EQ(definition->modifiers.GetFloat("health_increase", -1.0f), 100.0f);
}

TEST_F(AutoPlayerTest, SwitchingOffReleasesEverySimulatedControl)
{
    // Each pad's codes lie 64 after the previous pad's, so these are the third and fourth pads.
    // Together with a keyboard key they show that the release reaches beyond the first gamepad.
    Input().axes[CV_INPUT_GAMEPAD_LEFT_THUMB_X + 64 * 2] = 0.7f;
    Input().keys[CV_INPUT_GAMEPAD_RIGHT_TRIGGER + 64 * 3] = 1;
    Input().keys['W'] = 1;
    player.inputs[0].skipped = true;
    player.OnDisabled();
    EXPECT_EQ(Input().axes[CV_INPUT_GAMEPAD_LEFT_THUMB_X + 64 * 2], 0.0f);
    EXPECT_EQ(Input().keys[CV_INPUT_GAMEPAD_RIGHT_TRIGGER + 64 * 3], 0u);
    EXPECT_EQ(Input().keys['W'], 0u);
    EXPECT_FALSE(player.inputs[0].skipped);
    EXPECT_STREQ(player.GetName(), "QuillonGameAutoPlayer");
}

// A program that ran for ten minutes with the player off, then switched it on in a level: the level's time
// limit counts from the switch, so the level is played, not completed at once.
TEST_F(AutoPlayerTest, SwitchingOnInALevelCountsTheTimeLimitFromThen)
{
    AIPlayerManager& manager = AIPlayerManager::Get();
    AIPlayer* savedPlayer = manager.activePlayer;
    const bool savedEnabled = manager.enabled;
    // The flag is written directly so that the SetEnabled(true) below is a real change from off to
    // on, whatever state the manager was in.
    manager.enabled = false;
    manager.activePlayer = &player;
    const int64_t start = player.inputs[0].startTime;
    for (AutoPlayerInput& input : player.inputs)
    {
        // Start times are in seconds, so 600 back is past the 500 second limit; an input that kept
        // this value would complete the level on its first update.
        input.startTime = start - 600;
    }
    manager.SetEnabled(true);
    for (const AutoPlayerInput& input : player.inputs)
    {
        // Not an exact comparison, because the clock may have moved on since start was read.
        EXPECT_GE(input.startTime, start);
        EXPECT_FALSE(input.skipped);
    }
    manager.SetEnabled(false);
    // The manager outlives this test while player does not, so the earlier pointer has to be put
    // back before the fixture is destroyed.
    manager.activePlayer = savedPlayer;
    manager.enabled = savedEnabled;
}

TEST_F(AutoPlayerTest, TheCoopChordFiresOncePerPressAndWithShiftLeavesPlayerOneToTheKeyboard)
{
    GameDirector& director = GameDirector::Get();
    director.DeletePlayers();
    // Filling all four places means the chord has nobody to add, which leaves the reset of the
    // inputs as its visible effect.
    for (int k = 0; k < 4; ++k)
    {
        director.AddPlayer("characters/test.xml", director.GetPlayerColour(k));
    }
    GetInputManager().SetupPlayers(4);
    Shown("Stage");
    // This update comes before the mark is set, so nothing done on arriving at the screen can pass
    // for the work of the chord.
    player.OnUpdate(0.0f);
    player.inputs[2].skipped = true;
    Input().keys['0'] = 1;
    player.OnUpdate(0.0f);
    EXPECT_FALSE(player.inputs[2].skipped) << "four players already: only the inputs are reset";
    EXPECT_EQ(director.GetNumberOfPlayers(), 4);
    player.inputs[2].skipped = true;
    player.OnUpdate(0.0f);
    EXPECT_TRUE(player.inputs[2].skipped) << "held: the latch stops a repeat";
    Input().keys['0'] = 0;
    // The latch is released only by an update that sees the key up; without this one the next
    // press would look like the same hold.
    player.OnUpdate(0.0f);
    Input().keys['0'] = 1;
    // Key 16 is Shift, held together with the 0 key for the second form of the chord.
    Input().keys[16] = 1;
    player.OnUpdate(0.0f);
    EXPECT_FALSE(player.inputs[2].skipped);
    EXPECT_FALSE(player.inputs[0].active) << "the first player stays with the person at the keyboard";
    EXPECT_TRUE(player.inputs[1].active);
    // Player one gets the keyboard and mouse first and a gamepad second, while its automatic input
    // is inactive and so does not steer against the person.
    const std::vector<InputSource>& sources = GetInputManager().GetPlayerSources(0);
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(sources[0].kind, CONTROL_SCHEME_WASDMOUSE);
    EXPECT_EQ(sources[1].kind, CONTROL_SCHEME_GAMEPAD);
    director.DeletePlayers();
    GetInputManager().SetupPlayers(0);
}
