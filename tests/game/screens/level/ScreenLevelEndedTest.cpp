// The level-ended screen: result texts and buttons, the card sequence and its order, the profile written
// once, and the cards: trophies, quests, elder sign, unlocks, collectibles, perks and co-op statistics.
#include <gtest/gtest.h>

#include "../MenuTestSupport.h"
#include "actors/brains/PlayerServices.h"
#include "cv/Input.h"
#include "framework/FrameworkApi.h"
#include "screens/level/Hud.h"
#include "screens/level/LevelEndedCards.h"
#include "screens/level/ScreenLevelEnded.h"
#include "ui/UICompAligner.h"

using namespace menutest;

namespace
{
// Collects what the screen sends out through its services and its callback, so that tests can
// compare it afterwards. The one field that works the other way is quests: a test fills it and the
// GetQuest service reads from it.
struct LevelEndedState
{
    std::vector<std::string> words;
    std::vector<LevelEndedQuest> quests;
    std::vector<std::string> completed;
    std::vector<int> crystalChanges;
    std::vector<std::string> analytics;
    std::vector<std::string> playLog;
};

// The services are plain function pointers, so the lambdas set in SetUp cannot capture the fixture
// and reach their records through this function instead. The object is static and outlives a test,
// which is why SetUp assigns a fresh LevelEndedState before anything is recorded.
LevelEndedState& LE()
{
    static LevelEndedState state;
    return state;
}

// The callback the tests hand to Show; it records the word the screen gives when it is left. Null
// is turned into a text first, because building a std::string from a null pointer is undefined,
// and "(null)" stays distinct from the empty word of a screen left without a button.
void Close(const char* word)
{
    LE().words.push_back(word != nullptr ? word : "(null)");
}

// Counts by dynamic_cast, so the card list may hold mixed types and a card of another class adds
// 0. Tests use it before they static_cast an entry of cards, since a wrong static_cast would not
// be noticed.
template <typename T> int CountCards(ScreenLevelEnded* screen)
{
    int n = 0;
    for (BaseDisplay* card : screen->cards)
    {
        n += dynamic_cast<T*>(card) != nullptr ? 1 : 0;
    }
    return n;
}

// Sets up a registered level-ended screen with hand-made components, a small collectibles database
// and recording services. The director, the screen manager and the services are global, so SetUp
// resets what a test may have changed and TearDown puts it back. Tests drive the screen either
// through Show, by pushing it, or by calling its methods and single cards directly.
class LevelEndedTest : public MenuFixture
{
  protected:
    void SetUp() override
    {
        MenuFixture::SetUp();
        LE() = LevelEndedState();
        std::string bundle = directory + "/bundle";
        // mkdir fails when the directory exists or its parent does not, so this needs the bundle's
        // meta-game directory from the base fixture and a new bundle for each test. The ASSERT
        // ends SetUp here if it fails, before the screen is made.
        ASSERT_EQ(mkdir((bundle + "/meta-game/collectibles").c_str(), 0755), 0);
        std::ofstream collectibles(bundle + "/meta-game/collectibles/collectibles.xml");
        // Three nodes but two pieces: the collectible test expects a pieceCount of 2 for "mech",
        // so the "base" node is not counted as something to find. The title in the DESCRIPTIONS
        // array is the name that test reads back from the card.
        collectibles << "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root><array id=\"mech\"><node "
                        "id=\"base\" bitmap=\"ui/gfx/mech-base.png\"/>"
                        "<node id=\"Legs\" bitmap=\"ui/gfx/mech-legs.png\"/>"
                        "<node id=\"Arms\" bitmap=\"ui/gfx/mech-arms.png\"/></array>"
                        "<array id=\"DESCRIPTIONS\"><node id=\"mech\" title=\"The Mech\"/></array></root>";
        // Closing flushes the stream, so the database is complete on disk before any card reads
        // it.
        collectibles.close();

        // The director is shared by all tests. Old tallies would add trophy cards, and old
        // crystals or level numbers would change the profile keys and the amounts the tests
        // compare.
        GameDirector& director = GameDirector::Get();
        director.GetLevelState() = LevelState();
        director.GetLevelParameters() = LevelParameters();
        director.GetMonsterKillTally().Empty();
        director.SetExperience(0.0f);
        ScreenLevelEnded_Destroy();
        screen = ScreenLevelEnded_Register();
        screen->preloaded = true;
        screen->uiSet = new UISet("ui/LevelEnded.xml");
        screen->uiSet->screen = screen;
        screen->UpdateLocalizations();
        for (const char* name :
             {"title", "level_name", "title_xp", "title_level", "xp_gained", "level_reached",
              "crystal_amount", "crystals_collected_title", "title_high_score", "high_score", "time_elapsed"})
        {
            AddComp(screen, name, UICOMP_TEXTBOX);
        }
        for (const char* name : {"ok", "retry", "leaderboards"})
        {
            AddComp(screen, name, UICOMP_BUTTON);
        }
        for (const char* name : {"victory_marker", "lose_marker", "cthulhu", "stats_1", "unlock_parent",
                                 "item_parent", "trophy_parent", "quests_parent", "crystal_parent",
                                 "elder_sign_parent", "perks_marker", "stats_marker", "item_image"})
        {
            AddComp(screen, name, UICOMP_MARKER);
        }
        AddComp(screen, "aligner_2", UICOMP_ALIGNER);

        LevelEndedServices& services = LevelEnded_Services();
        // Keeps the real services for TearDown and then starts from a default set, so a service
        // that is not assigned below cannot reach the real game. FindUnlock is one of those; the
        // unlock test installs its own.
        savedServices = services;
        services = LevelEndedServices();
        // Packs both arguments into one number. A reported change is stored as it is, so 5 gives
        // 5; an unreported one is stored as -1000 minus the amount, so 5 gives -1005 and 0 gives
        // -1000. The expected lists in the tests below use this code.
        services.ChangeCrystals = [](int amount, bool report)
        { LE().crystalChanges.push_back(report ? amount : -1000 - amount); };
        // Flattens an event into one line, the name followed by " key=value" for each pair in the
        // order given, so tests compare the order of the parameters as well as their values.
        services.SendAnalyticsEvent =
            [](const char* name, const char* const* keys, const int* values, int count)
        {
            std::string text = name;
            for (int i = 0; i < count; ++i)
            {
                text += std::string(" ") + keys[i] + "=" + std::to_string(values[i]);
            }
            LE().analytics.push_back(text);
        };
        services.GetNumberOfQuests = [] { return (int)LE().quests.size(); };
        // Answers from the list the test filled. An index outside the list returns false and
        // leaves the caller's quest untouched; otherwise every field the tests use is copied over,
        // so later changes to the screen's quest do not reach the list.
        services.GetQuest = [](int index, LevelEndedQuest* quest)
        {
            if (index < 0 || index >= (int)LE().quests.size())
            {
                return false;
            }
            const LevelEndedQuest& source = LE().quests[index];
            quest->id = source.id;
            quest->target = source.target;
            quest->progress = source.progress;
            quest->progressAtStart = source.progressAtStart;
            quest->completed = source.completed;
            quest->textId = source.textId;
            quest->hasDefinition = source.hasDefinition;
            quest->name = source.name;
            quest->reward = source.reward;
            return true;
        };
        services.CompleteQuest = [](const char* id) { LE().completed.push_back(id); };
        services.LogPlayEvent = [](const char* text) { LE().playLog.push_back(text); };
        services.LogPlayEventI = [](const char* text, int value)
        { LE().playLog.push_back(std::string(text) + " " + std::to_string(value)); };
    }

    void TearDown() override
    {
        // Copies removed when the screen was left wait for the manager's next frame.
        for (UIComp* comp : Manager().deleteQueue)
        {
            delete comp;
        }
        // The components above are deleted by hand, so the queue must be emptied too; otherwise
        // the manager would still hold pointers to freed components when it is reset.
        Manager().deleteQueue.count = 0;
        // Some tests end with the screen still on the stack. The manager is therefore reset while
        // the screen exists, and the screen is destroyed after that; the other way round the stack
        // would point to a deleted screen.
        GetScreenManager().ResetState();
        ScreenLevelEnded_Destroy();
        LevelEnded_Services() = savedServices;
        GameDirector::Get().GetMonsterKillTally().Empty();
        GameDirector::Get().GetLevelState() = LevelState();
        MenuFixture::TearDown();
    }

    // Reads the whole file as bytes, without newline conversion, so two reads can be compared
    // exactly. A file that cannot be opened gives an empty string.
    static std::string ReadNative(const char* path)
    {
        std::ifstream in(CV_ConvertStaticPathToNativeOSPath(path).CStr(), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    // Pops the screen and has the manager remove it at once instead of in a later frame. Tests
    // look at the callback's word, the deleted cards and the removed component copies after this
    // call.
    void Leave()
    {
        Manager().PopScreen(screen, false);
        Manager().RemoveLeftScreens();
    }

    std::string Text(const char* name) const
    {
        return ScreenManager::GetCompText(screen->GetComp(name)).CStr();
    }

    // A component that does not exist counts as not visible, so a false result alone does not
    // prove that the component is there and hidden.
    bool Visible(const char* name) const
    {
        UIComp* comp = screen->GetComp(name);
        return comp != nullptr && comp->visible;
    }

    void AddPlayers(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            GameDirector::Get().AddPlayer("characters/hero.xml", Color{1.0f, 0.5f, 0.0f, 1.0f});
        }
    }

    // Runs the running card until it is shown (or the cards are done).
    void RunFrames(int frames, float dt = 0.05f)
    {
        for (int i = 0; i < frames; ++i)
        {
            // Updates the screen directly, past the manager, so other screens and the manager's
            // own queues do not move. At the default step 20 frames are one second.
            screen->Update(dt);
        }
    }

    UIComp* Prototype(const char* name, int type) { return AddComp(screen, name, type); }

    // The trophy card copies these components for each monster and appends the entry's number, as
    // in trophy_slider_1. They are not part of SetUp because the card must also work without them:
    // the test that leaves in mid-step has none and still pays and stores.
    void AddTrophyPrototypes()
    {
        Prototype("trophy_marker", UICOMP_MARKER);
        Prototype("trophy_aligner", UICOMP_ALIGNER);
        Prototype("trophy_image", UICOMP_IMAGE);
        Prototype("trophy_desc", UICOMP_TEXTBOX);
        Prototype("trophy_name", UICOMP_TEXTBOX);
        Prototype("trophy_slider", UICOMP_SLIDER);
        Prototype("trophy_slider_text", UICOMP_TEXTBOX);
        Prototype("trophy_reward", UICOMP_TEXTBOX);
    }

    // The same scheme for quests: quests_slider_0 belongs to the first quest on the card, which
    // need not be the first quest of the service, as quests without progress are left out.
    void AddQuestPrototypes()
    {
        Prototype("quests_marker", UICOMP_MARKER);
        Prototype("quests_aligner", UICOMP_ALIGNER);
        Prototype("quests_image", UICOMP_IMAGE);
        Prototype("quests_name", UICOMP_TEXTBOX);
        Prototype("quests_slider", UICOMP_SLIDER);
        Prototype("quests_slider_text", UICOMP_TEXTBOX);
        Prototype("quests_reward", UICOMP_TEXTBOX);
    }

    // The two figures are separate: the total stored in the end is their sum, so 90 before and 5
    // now become 95 in the profile.
    static void AddTally(const char* monster, int before, int now)
    {
        MonsterKillTally tally;
        tally.monsterType = monster;
        tally.killsBefore = before;
        tally.killsThisLevel = now;
        GameDirector::Get().GetMonsterKillTally().Add(tally);
    }

    ScreenLevelEnded* screen = nullptr;
    LevelEndedServices savedServices = {};
};

TEST_F(LevelEndedTest, ResultTextsAndButtonsByKind)
{
    struct Case
    {
        int kind;
        const char* title;
        const char* word;
        const char* xpTitle;
        bool retry;
        bool leaderboards;
        bool highScoreTitle;
        float scale;
        const char* leaveCaption;
    };
    const Case cases[] = {
        {0, "Victory!", "win", "XP", false, false, false, 1.0f, "Continue"},
        {1, "Defeat!", "lose", "XP", true, false, false, 1.0f, "Leave"},
        {2, "The End", "survival", "Score", true, true, true, 0.9f, "Leave"},
    };
    // The level's elder sign was earned before.
    profile->SetValue("ELDER_SIGNS", "LEVEL_0_0_0", "elder_sign", "1");
    // Because the sign is already in the profile, the win in the first case adds no elder sign
    // card. That keeps the card list empty for all three kinds, which the checks on the buttons
    // below depend on.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        screen->SetResult(c.kind);
        EXPECT_EQ(Text("title"), c.title);
        EXPECT_EQ(Text("title_xp"), c.xpTitle);
        EXPECT_EQ(Visible("retry"), c.retry);
        EXPECT_EQ(Visible("leaderboards"), c.leaderboards);
        EXPECT_EQ(Visible("title_high_score"), c.highScoreTitle);
        EXPECT_EQ(Visible("victory_marker"), c.kind == 0);
        EXPECT_EQ(Visible("cthulhu"), c.kind != 0);
        EXPECT_FLOAT_EQ(screen->GetComp("ok")->scale, c.scale);
        EXPECT_FLOAT_EQ(screen->GetComp("leaderboards")->scale, c.scale);
        EXPECT_EQ(Value(profile, "LastLevelResult", "status", "value"), c.word);

        // No cards at all: the buttons come on the first update after the cards were made.
        // Entering runs the first update, which makes the cards.
        Manager().PushScreen(screen, 0);
        EXPECT_TRUE(screen->cardsCreated);
        EXPECT_EQ(screen->cards.Count(), 0);
        EXPECT_FALSE(screen->buttonsEnabled);
        screen->Update(0.05f);
        EXPECT_TRUE(screen->buttonsEnabled);
        EXPECT_EQ(Text("ok"), c.leaveCaption);
        EXPECT_TRUE(Visible("aligner_2"));
        Leave();
    }
}

TEST_F(LevelEndedTest, ButtonsGiveTheirWordOnceWhenLeft)
{
    const char* const buttons[] = {"ok", "retry", "leaderboards"};
    const char* const words[] = {"Close", "Restart", "Leaderboards"};
    for (int i = 0; i < 3; ++i)
    {
        LE().words.clear();
        // The survival result is used because it is the kind that shows all three buttons. The
        // level has no players, tallies or quests, so there are no cards to wait for and a second
        // update is enough to enable the buttons.
        screen->Show(ScreenLevelEnded::RESULT_SURVIVAL, Close);
        ASSERT_TRUE(Manager().IsScreenInStack(screen));
        // Before the buttons are enabled a click leaves nothing.
        screen->OnClick(screen->GetComp(buttons[i]));
        EXPECT_FALSE(screen->leaving);
        RunFrames(2);
        EXPECT_TRUE(screen->OnClick(screen->GetComp(buttons[i])));
        EXPECT_TRUE(screen->leaving);
        Leave();
        // The click stores the word and marks the screen as leaving; the callback gets it when the
        // screen is removed. Exactly one entry shows that the early click, made before the buttons
        // were enabled, left nothing behind.
        ASSERT_EQ(LE().words.size(), 1u);
        EXPECT_EQ(LE().words[0], words[i]);
    }
    ASSERT_FALSE(LE().analytics.empty());
    // Every parameter is 0 here: SetUp reset the level parameters, no player was added, and a
    // survival result is reported with Completed=0.
    EXPECT_EQ(LE().analytics.back(),
              "LevelEnd LevelNumber=0 Difficulty=0 GameMode=0 PlayerNum=0 Completed=0");
}

TEST_F(LevelEndedTest, TheDirectorShowsItThroughItsService)
{
    DirectorServices& services = GameDirector::Get().Services();
    // An ASSERT, because the next line calls through this pointer and a null one would crash the
    // whole test program.
    ASSERT_NE(services.ShowLevelEnded, nullptr);
    services.ShowLevelEnded(ScreenLevelEnded::RESULT_LOST, Close);
    EXPECT_TRUE(Manager().IsScreenInStack(screen));
    EXPECT_EQ(Value(profile, "LastLevelResult", "status", "value"), "lose");
    RunFrames(2);
    screen->OnClick(screen->GetComp("ok"));
    Leave();
    EXPECT_EQ(LE().words, std::vector<std::string>{"Close"});
}

TEST_F(LevelEndedTest, GamepadButtonsActAsATapAndTheBackKeyShowsTheWayOut)
{
    cv_event_t event = {};
    event.type = CV_EVENT_KEY_DOWN;
    CV_EventSet<int32_t>(&event, CV_EVENT_AT_KEY_INDEX, 864 + 26);
    // Two cards are needed: the last card waits for a button, so the first one has to have a
    // successor for a tap to advance it.
    screen->AddCard(new PerkDisplay("a"));
    screen->AddCard(new PerkDisplay("b"));
    // Marks the cards as made, so that the updates below do not add the screen's own cards to
    // these two.
    screen->cardsCreated = true;
    RunFrames(10);
    ASSERT_TRUE(screen->cards[0]->IsShown());
    EXPECT_TRUE(screen->OnInputEvent(&event));
    EXPECT_TRUE(screen->cards[0]->closing);
    // An offset outside the triggers and face buttons is no tap.
    CV_EventSet<int32_t>(&event, CV_EVENT_AT_KEY_INDEX, 800 + 30);
    RunFrames(10);
    // The event still counts as handled although it is no tap; what shows the difference is that
    // the card does not start to close.
    EXPECT_TRUE(screen->OnInputEvent(&event));
    EXPECT_FALSE(screen->cards[1]->closing);
    // Esc while the cards still play: Retry / Leave show at once; again, it leaves as Leave does.
    screen->buttonsEnabled = false;
    screen->OnBackAction();
    EXPECT_TRUE(screen->buttonsEnabled);
    EXPECT_TRUE(screen->returnWord.IsEmpty());
    screen->OnBackAction();
    EXPECT_EQ(screen->returnWord, "Close");
}

TEST_F(LevelEndedTest, CardsPlayInPriorityOrderAndEmptyCardsAreSkipped)
{
    // Sources for four cards: kills in the tally, a piece with the value 1, a perk, and a second
    // player for the co-op statistics. The Cultist entry has earlier kills but none in this level.
    AddPlayers(2);
    GameDirector::Get().GetPlayer(0)->AddPerk("ricochet");
    AddTally("Imp", 0, 5);
    AddTally("Cultist", 10, 0);
    profile->SetValue("COLLECTIBLES", "mech", "Legs", "1");
    // Before the showing an unlock or a piece is none of this level's (the world map recounts the unlocks
    // of the levels won before): no card for it.
    Manager().SendScreenMessage(screen, "UNLOCKED", "mech");
    Manager().SendScreenMessage(screen, "ITEM", "");
    EXPECT_TRUE(screen->unlockIds.IsEmpty());
    EXPECT_EQ(screen->cards.Count(), 0);
    screen->Show(ScreenLevelEnded::RESULT_LOST, Close);
    ASSERT_TRUE(screen->cardsCreated);
    // While shown: the last unlock list stays, a final ';' names one more (empty) id.
    Manager().SendScreenMessage(screen, "UNLOCKED", "radiator");
    Manager().SendScreenMessage(screen, "UNLOCKED", "shotgun;flamer;");
    Manager().SendScreenMessage(screen, "ITEM", "");
    Manager().SendScreenMessage(screen, "SOMETHING", "else");
    // The second list replaced the first instead of being added to it, so "radiator" is gone, and
    // the message with an unknown key changed nothing.
    EXPECT_EQ(screen->unlockIds, "shotgun;flamer;");

    // No quest moved and the level was lost: no quest card and no elder sign.
    std::vector<int> priorities;
    for (BaseDisplay* card : screen->cards)
    {
        priorities.push_back(card->priority);
    }
    // The catalogue knows none of the unlocks here: no card for them, as a card with only the padlock on it
    // is an empty page.
    EXPECT_EQ(priorities, (std::vector<int>{10, 15, 25, 35}));
    EXPECT_EQ(CountCards<ElderSignDisplay>(screen), 0);
    EXPECT_EQ(CountCards<QuestsDisplay>(screen), 0);
    EXPECT_EQ(CountCards<UnlockDisplay>(screen), 0);
    // The cast relies on the order just checked: the perk card has priority 25 and stands third.
    // The second player has no perks and adds nothing to the list.
    EXPECT_EQ(static_cast<PerkDisplay*>(screen->cards[2])->perkList, "ricochet");

    // Only the running card moves; a tap on a shown card that has others after it advances it.
    screen->Update(0.05f);
    EXPECT_GT(screen->cards[0]->alpha, 0.0f);
    EXPECT_EQ(screen->cards[1]->alpha, 0.0f);
    EXPECT_FALSE(screen->buttonsEnabled);
    // Leaving deletes the cards; the dynamic copies go with them.
    Leave();
    EXPECT_EQ(screen->cards.Count(), 0);
    // No button was clicked, so the callback still runs but gets an empty word, not null.
    EXPECT_EQ(LE().words, std::vector<std::string>{""});
    EXPECT_TRUE(screen->unlockIds.IsEmpty());
}

TEST_F(LevelEndedTest, ALevelsResultIsWrittenOnceAndNotAgainOnReentry)
{
    AddPlayers(1);
    GameDirector& director = GameDirector::Get();
    director.GetLevelParameters().chapter = 1;
    director.GetLevelParameters().level = 3;
    director.GetLevelState().crystals = 5;
    director.GetLevelState().playerStats[0].kills = 12;
    // The fraction is cut off, not rounded: 345.6 is stored as "345" below.
    director.GetLevelState().playerStats[0].damageDealt = 345.6f;
    director.GetLevelState().playerStats[0].killerType = "Imp";
    director.GetPlayer(0)->AddPerk("ricochet");
    director.GetPlayer(0)->AddPerk("regeneration");
    // Keys here have the form difficulty, chapter, level, so this marks the level being played.
    // Without it the win would add an elder sign card, whose payment would also appear in the
    // crystal changes.
    profile->SetValue("ELDER_SIGNS", "LEVEL_0_1_3", "elder_sign", "1");
    screen->Show(ScreenLevelEnded::RESULT_WON, Close);
    EXPECT_EQ(Value(profile, "CRYSTALS_COLLECTED", "LEVEL_1_3", "crystals_collected"), "5");
    EXPECT_NE(Value(profile, "CRYSTALS_COLLECTED", "LEVEL_1_3", "time_collected"), "(none)");
    EXPECT_EQ(LE().crystalChanges, std::vector<int>{-1005});
    // The level's crystals are taken out of the level state once they are credited. This makes a
    // repeated write harmless, as the change of 0 further down shows.
    EXPECT_EQ(director.GetLevelState().crystals, 0);
    EXPECT_EQ(screen->crystalCounter, 5);
    EXPECT_EQ(Value(profile, "LastLevelResult", "goto", "value"), "next_level");
    EXPECT_EQ(Value(profile, "LastLevelResult", "perk_list_0", "value"), "ricochet;regeneration");
    EXPECT_EQ(Value(profile, "LastLevelResult", "num_kills_0", "value"), "12");
    EXPECT_EQ(Value(profile, "LastLevelResult", "damage_dealt_0", "value"), "345");
    EXPECT_EQ(Value(profile, "LastLevelResult", "killed_by_0", "value"), "Imp");
    // A missing player is still written, so no figures of an earlier level remain: the killer
    // becomes "0" and the perk list empty.
    EXPECT_EQ(Value(profile, "LastLevelResult", "killed_by_1", "value"), "0");
    EXPECT_EQ(Value(profile, "LastLevelResult", "perk_list_3", "value"), "");
    EXPECT_EQ(Text("crystal_amount"), "+5|img scale=0.5 src='ui/gfx/crystal_shard.png'|");
    // Without a stage the play time is 0 and the stage name empty; the level has no title here.
    EXPECT_EQ(LE().playLog, (std::vector<std::string>{"Stage::Levelwin:Playtime 0", "Crystal: 5"}));

    RunFrames(30);
    screen->OnClick(screen->GetComp("ok"));
    Leave();
    // Entering and leaving again writes nothing twice; only a new showing calls the callback again.
    Manager().PushScreen(screen, 0);
    RunFrames(5);
    Leave();
    screen->SetResult(ScreenLevelEnded::RESULT_WON);
    EXPECT_EQ(Value(profile, "CRYSTALS_COLLECTED", "LEVEL_1_3", "crystals_collected"), "5");
    // The second SetResult goes through the same steps with 0 crystals left in the level state,
    // which is recorded as -1000. The 5 already stored for the level is not overwritten by that 0.
    EXPECT_EQ(LE().crystalChanges, (std::vector<int>{-1005, -1000}));
    EXPECT_EQ(LE().words.size(), 2u);
}

TEST_F(LevelEndedTest, SamplePreviewKeepsTheStatisticsAndCallsNoCallback)
{
    cv_program_t* program = Framework_GetProgram();
    ASSERT_NE(program, nullptr);
    uint8_t savedDeveloper = program->parameters.developer_mode;
    program->parameters.developer_mode = 1;
    AddPlayers(1);
    profile->SetAcknowledged("UNLOCKS", "radiator", true);
    // Saves first, so that the file holds the state before the preview and the later byte
    // comparison starts from the same point.
    ProfileManager::Get().SaveAllProfiles();
    std::string fileBefore = ReadNative(profile->GetPath());
    // Set by hand, because this path opens the screen by message and not through Show. With a
    // callback in place, the empty word list at the end shows that sample mode suppresses the
    // call.
    screen->callback = Close;
    Manager().SendScreenMessage(screen, "SHOW_ALL", "win");
    Manager().PushScreen(screen, 0);
    EXPECT_TRUE(screen->sampleMode);
    EXPECT_EQ(screen->resultKind, ScreenLevelEnded::RESULT_WON);
    // While the preview is open its figures are really in the profile, where the cards read them;
    // leaving has to take them out again.
    EXPECT_EQ(Value(profile, "LastLevelResult", "damage_dealt_0", "value"), "3200");
    EXPECT_EQ(Value(profile, "LastLevelResult", "xp_collected_1", "value"), "12000");
    EXPECT_EQ(PerkDisplay::CountIds(Value(profile, "LastLevelResult", "perk_list_0", "value").c_str()), 27);
    EXPECT_EQ(CountCards<CoopStatsDisplay>(screen), 1);
    // The sample's unlock has no catalogue entry here: no card with only the padlock on it.
    EXPECT_EQ(CountCards<UnlockDisplay>(screen), 0);
    EXPECT_EQ(CountCards<CollectibleDisplay>(screen), 1);
    Leave();
    EXPECT_TRUE(LE().words.empty());

    // The preview wrote nothing and took nothing away: the profile is as it was, in memory and on disk.
    EXPECT_TRUE(profile->IsAcknowledged("UNLOCKS", "radiator"));
    EXPECT_EQ(profile->GetValue("COLLECTIBLES", "mech", "Legs"), nullptr);
    EXPECT_EQ(profile->GetValue("LastLevelResult", "perk_list_0", "value"), nullptr);
    EXPECT_EQ(profile->GetValue("LastLevelResult", "damage_dealt_0", "value"), nullptr);
    // Saved once more, so that anything the preview left in memory would now reach the file and
    // show up in the comparison.
    ProfileManager::Get().SaveAllProfiles();
    EXPECT_EQ(ReadNative(profile->GetPath()), fileBefore);
    program->parameters.developer_mode = savedDeveloper;
}

TEST_F(LevelEndedTest, SamplePreviewExistsOnlyInDeveloperMode)
{
    cv_program_t* program = Framework_GetProgram();
    ASSERT_NE(program, nullptr);
    uint8_t savedDeveloper = program->parameters.developer_mode;
    program->parameters.developer_mode = 0;
    profile->SetAcknowledged("UNLOCKS", "radiator", true);
    Manager().SendScreenMessage(screen, "SHOW_ALL", "win");
    EXPECT_FALSE(screen->sampleMode);
    EXPECT_TRUE(profile->IsAcknowledged("UNLOCKS", "radiator"));
    EXPECT_EQ(profile->GetValue("COLLECTIBLES", "mech", "Legs"), nullptr);
    program->parameters.developer_mode = savedDeveloper;
}

TEST_F(LevelEndedTest, TrophiesForFirstKillsPayTheLevelReachedAndStoreTheTotals)
{
    AddTrophyPrototypes();
    AddTally("Imp", 0, 150);    // level 1 at 100 kills
    AddTally("Cultist", 90, 5); // no new level
    AddTally("Tentacle", 0, 0); // not shown
    screen->Show(ScreenLevelEnded::RESULT_LOST, Close);
    ASSERT_EQ(CountCards<TrophyDisplay>(screen), 1);
    TrophyDisplay* card = static_cast<TrophyDisplay*>(screen->cards[0]);
    // Two entries although three monsters were added, since one without kills before or now is
    // left out. The Cultist stays on the card even though 95 kills reach no level.
    EXPECT_EQ(card->entries.Count(), 2);
    EXPECT_EQ(card->stepCount, 2);
    screen->Update(0.05f);
    EXPECT_NE(screen->GetComp("group_0"), nullptr);
    EXPECT_NE(screen->GetComp("trophy_slider_1"), nullptr);
    EXPECT_EQ(screen->GetComp("trophy_slider_2"), nullptr);
    EXPECT_EQ(ScreenManager::GetCompText(screen->GetComp("trophy_slider_text_0")), "0/100");

    // The bars fill; the first automatic step pays level 1 for the imp only.
    RunFrames(40);
    EXPECT_EQ(card->step, 2);
    EXPECT_EQ(screen->crystalCounter, 1);
    EXPECT_EQ(LE().crystalChanges, (std::vector<int>{-1000, 1}));
    // Paying a level moves its kills into the earlier count: 0 and 150 become 100 and 50. The sum
    // is still 150, so the total written at the end does not depend on how many steps were played.
    EXPECT_EQ(card->entries[0].killsBefore, 100);
    EXPECT_EQ(card->entries[0].killsThisLevel, 50);
    EXPECT_EQ(ScreenManager::GetCompText(screen->GetComp("trophy_slider_text_1")), "95/100");
    EXPECT_EQ(ScreenManager::GetCompText(screen->GetComp("trophy_reward_0")),
              "+1|img scale=0.5 src='ui/gfx/crystal_shard.png'|");
    EXPECT_EQ(LE().analytics.back(), "MonsterTrophy Level=1 MonsterType=0");
    EXPECT_EQ(LE().playLog.back(), "MonsterTrophy:Imp:level_1");
    EXPECT_EQ(Value(profile, "KILLCOUNT", "Imp", "kills"), "(none)");

    // The last card waits for a button, which writes the totals.
    EXPECT_TRUE(screen->buttonsEnabled);
    screen->OnClick(screen->GetComp("ok"));
    EXPECT_EQ(Value(profile, "KILLCOUNT", "Imp", "kills"), "150");
    EXPECT_EQ(Value(profile, "KILLCOUNT", "Imp", "kill_level"), "1");
    EXPECT_EQ(Value(profile, "KILLCOUNT", "Cultist", "kills"), "95");
    EXPECT_EQ(Value(profile, "KILLCOUNT", "Cultist", "kill_level"), "0");
    Leave();
    EXPECT_EQ(screen->GetComp("group_0"), nullptr);
}

TEST_F(LevelEndedTest, LeavingWhileTheTrophyCardStepsKeepsTheKillTotals)
{
    AddTally("Imp", 0, 450); // level 2 at 400 kills: three steps
    screen->Show(ScreenLevelEnded::RESULT_LOST, Close);
    // A quarter of a second: enough for the card to be shown, too short for its first automatic
    // step. As the single card it is also the last one, so the buttons are already enabled.
    RunFrames(5);
    TrophyDisplay* card = static_cast<TrophyDisplay*>(screen->cards[0]);
    ASSERT_TRUE(card->IsShown());
    EXPECT_EQ(card->step, 0);
    ASSERT_TRUE(screen->buttonsEnabled);
    // The button advances the last card by one step (paying level 2) and leaves.
    screen->OnClick(screen->GetComp("retry"));
    EXPECT_EQ(card->step, 1);
    EXPECT_EQ(screen->crystalCounter, 2);
    Leave();
    EXPECT_EQ(LE().words, std::vector<std::string>{"Restart"});
    // Two of the three steps were never played, yet the full 450 kills and the level 2 are stored,
    // so leaving early costs the player nothing.
    EXPECT_EQ(Value(profile, "KILLCOUNT", "Imp", "kills"), "450");
    EXPECT_EQ(Value(profile, "KILLCOUNT", "Imp", "kill_level"), "2");
}

TEST_F(LevelEndedTest, QuestProgressAtNonePartialAndComplete)
{
    AddQuestPrototypes();
    LevelEndedQuest none;
    none.id = "none";
    none.target = 5;
    none.textId = "Kill %d of %d";
    LevelEndedQuest partial;
    partial.id = "partial";
    partial.target = 10;
    partial.progress = 4;
    partial.textId = "Kill %d of %d";
    LevelEndedQuest complete;
    complete.id = "complete";
    complete.target = 5;
    // Goes from 3 to 7 with a target of 5, which takes the progress past the target; the bar must
    // stop at 1.0 instead of showing 7/5.
    complete.progressAtStart = 3;
    complete.progress = 7;
    complete.completed = true;
    complete.hasDefinition = true;
    complete.reward = 4;
    // The texts are used as formats for two integers. With %s an integer would be read as a
    // pointer, so the card has to check the format and show this text unformatted.
    complete.textId = "Bad %s %d";
    LE().quests = {none, partial, complete};
    screen->Show(ScreenLevelEnded::RESULT_LOST, Close);
    ASSERT_EQ(CountCards<QuestsDisplay>(screen), 1);
    QuestsDisplay* card = static_cast<QuestsDisplay*>(screen->cards[0]);
    ASSERT_EQ(card->quests.Count(), 2);
    EXPECT_EQ(card->quests[0].id, "partial");

    // A tap before the bars are full does nothing.
    RunFrames(5);
    ASSERT_TRUE(card->IsShown());
    card->Advance();
    EXPECT_FALSE(card->rewarded);
    EXPECT_FALSE(card->closing);
    RunFrames(20);
    EXPECT_TRUE(card->rewarded);
    EXPECT_EQ(ScreenManager::GetCompText(screen->GetComp("quests_slider_text_0")), "Kill 4 of 10");
    EXPECT_NEAR(ScreenManager::GetSliderValue(screen->GetComp("quests_slider_0")), 0.4f, 0.001f);
    // A translated format asking for a text is not used.
    EXPECT_EQ(ScreenManager::GetCompText(screen->GetComp("quests_slider_text_1")), "Bad %s %d");
    EXPECT_NEAR(ScreenManager::GetSliderValue(screen->GetComp("quests_slider_1")), 1.0f, 0.001f);
    // Only the finished quest is paid and completed.
    EXPECT_EQ(LE().completed, std::vector<std::string>{"complete"});
    EXPECT_EQ(LE().playLog.back(), "Quest:Completed:complete");
    // The quest's reward of 4 is not paid as it stands but goes through MetaGame first. The test
    // asks the same method, so it does not depend on the current difficulty.
    int reward = MetaGame::Get().GetMissionRewardForDifficulty(4);
    EXPECT_EQ(screen->crystalCounter, reward);
    // The first Advance came too early and was ignored; this one, after the payment, closes the
    // card. The list of completed quests still has one entry afterwards, so closing does not pay
    // again.
    card->Advance();
    EXPECT_TRUE(card->closing);
    EXPECT_EQ(LE().completed.size(), 1u);
}

TEST_F(LevelEndedTest, ElderSignOnlyForAWonFlawlessLevelAndPaidOnce)
{
    GameDirector& director = GameDirector::Get();
    director.GetLevelParameters().difficulty = 2;
    director.GetLevelParameters().chapter = 1;
    director.GetLevelParameters().level = 4;
    struct Case
    {
        int kind;
        bool survival;
        bool alreadyEarned;
        bool card;
    };
    // One condition changes at a time: won, lost, won in survival, and won with the sign already
    // earned. Only the first gives a card.
    const Case cases[] = {
        {0, false, false, true}, {1, false, false, false}, {0, true, false, false}, {0, false, true, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(&c - cases);
        profile->RemoveArray("ELDER_SIGNS");
        if (c.alreadyEarned)
        {
            // The profile uses "TRUE" here and "1" elsewhere; both must count as earned.
            profile->SetValue("ELDER_SIGNS", "LEVEL_2_1_4", "elder_sign", "TRUE");
        }
        director.GetLevelParameters().survival = c.survival;
        screen->resultKind = c.kind;
        screen->AddElderSignCard();
        EXPECT_EQ(CountCards<ElderSignDisplay>(screen), c.card ? 1 : 0);
        // The screen was never pushed in this loop, so leaving it cannot delete the cards. They
        // are deleted here and the list emptied, or the next case would count the old card as
        // well.
        for (BaseDisplay* card : screen->cards)
        {
            delete card;
        }
        screen->cards.Empty();
    }

    director.GetLevelParameters().survival = false;
    profile->RemoveArray("ELDER_SIGNS");
    screen->Show(ScreenLevelEnded::RESULT_WON, Close);
    ASSERT_EQ(CountCards<ElderSignDisplay>(screen), 1);
    RunFrames(5);
    // A tap and then a button while the card fades out: paid once.
    screen->buttonsEnabled = true;
    // A click on no component is a tap: it advances the card, which pays 5 and begins to fade. The
    // button that follows reaches the same card again and must not pay a second time.
    screen->OnClick(nullptr);
    screen->OnClick(screen->GetComp("retry"));
    EXPECT_EQ(screen->crystalCounter, 5);
    EXPECT_EQ(LE().crystalChanges, (std::vector<int>{-1000, 5}));
    EXPECT_EQ(Value(profile, "ELDER_SIGNS", "LEVEL_2_1_4", "elder_sign"), "1");
}

TEST_F(LevelEndedTest, UnlockCardsWithNothingToShowStillFade)
{
    for (const char* id : {"", "nothing"})
    {
        // The card lives on the stack and is not added to the screen, so it is updated by hand.
        // With nothing to show it must still reach its shown state, otherwise a sequence would
        // wait on it for ever.
        UnlockDisplay card(id);
        EXPECT_FALSE(card.hasEntry);
        for (int i = 0; i < 5; ++i)
        {
            card.Update(0.05f);
            card.UpdateScreenComponents(screen);
        }
        EXPECT_TRUE(card.IsShown());
        EXPECT_TRUE(Visible("unlock_parent"));
        EXPECT_FALSE(card.built);
    }
    // An id the catalogue knows fills the texts.
    LevelEnded_Services().FindUnlock = [](const char* id, LevelEndedUnlock* entry)
    {
        entry->type = 1;
        entry->id = id;
        entry->title = "Ricochet";
        entry->description = "Bounces";
        return strcmp(id, "ricochet") == 0;
    };
    for (const char* name : {"feature_name", "feature_desc", "feature_title"})
    {
        AddComp(screen, name, UICOMP_TEXTBOX);
    }
    UIComp* model = AddComp(screen, "feature_model", UICOMP_MARKER);
    UnlockDisplay perk("ricochet");
    perk.UpdateScreenComponents(screen);
    EXPECT_EQ(Text("feature_title"), "Perk Unlocked!");
    EXPECT_EQ(Text("feature_name"), "Ricochet");
    EXPECT_FALSE(model->visible);
}

TEST_F(LevelEndedTest, CollectibleCardShowsTheNewPieceOnceAndMarksItShown)
{
    // The value 1 is a piece found but not yet presented, 2 one already presented. Both count as
    // found, which makes 2 of 2 and completes the item; Advance later raises the 1 to 2.
    profile->SetValue("COLLECTIBLES", "mech", "Legs", "1");
    profile->SetValue("COLLECTIBLES", "mech", "Arms", "2");
    for (const char* name : {"item_desc", "item_name", "item_title"})
    {
        AddComp(screen, name, UICOMP_TEXTBOX);
    }
    CollectibleDisplay card("mech");
    ASSERT_TRUE(card.hasItem);
    EXPECT_EQ(card.pieceCount, 2);
    EXPECT_EQ(card.foundCount, 2);
    EXPECT_TRUE(card.complete);
    for (int i = 0; i < 6; ++i)
    {
        card.Update(0.05f);
        card.UpdateScreenComponents(screen);
    }
    EXPECT_EQ(Text("item_desc"), "2/2 parts found");
    EXPECT_EQ(Text("item_title"), "Item Completed");
    EXPECT_EQ(Text("item_name"), "The Mech");
    EXPECT_TRUE(profile->IsAcknowledged("META_PERKS", "mech"));
    EXPECT_FLOAT_EQ(card.pieces[1].scale, 1.0f);
    // The card was updated six times, so a count of 1 shows that the sound is tied to the piece's
    // appearance and not to each frame.
    EXPECT_EQ(CountEvents("sound sfx/mech-piece-get"), 1);
    card.Advance();
    EXPECT_EQ(Value(profile, "COLLECTIBLES", "mech", "Legs"), "2");

    // An item the database does not know gives an empty card.
    CollectibleDisplay missing("nothing");
    EXPECT_FALSE(missing.hasItem);
    missing.UpdateScreenComponents(screen);
    EXPECT_FALSE(missing.built);
}

TEST_F(LevelEndedTest, PerkIconScaleAndIdCount)
{
    struct Case
    {
        const char* list;
        int count;
        float scale;
    };
    // Ids are counted by their separators, so "a;" is two, the second one empty, while an empty
    // list is 0. The scale stays at 0.8 up to four icons and then falls in steps as the list
    // grows.
    const Case cases[] = {{"", 0, 0.8f},
                          {"a;b;c;d", 4, 0.8f},
                          {"a;b;c;d;e", 5, 0.7f},
                          {"a;", 2, 0.8f},
                          {"a;b;c;d;e;f;g;h;i;j;k", 11, 0.5f}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(PerkDisplay::CountIds(c.list), c.count) << c.list;
        EXPECT_FLOAT_EQ(PerkDisplay::IconScale(c.count), c.scale) << c.list;
    }
    EXPECT_FLOAT_EQ(PerkDisplay::IconScale(28), 0.3f);
    EXPECT_FLOAT_EQ(PerkDisplay::IconScale(21), 0.37f);
}

TEST_F(LevelEndedTest, PerkIconsFillRowsCentredInTheMarker)
{
    // Static, because the lambda below must convert to a plain function pointer and so cannot
    // capture a local variable.
    static cv_bitmap_t icon = {};
    PlayerServices saved = Actors_GetPlayerServices();
    PlayerServices services = saved;
    // Sets the icon even for "missing" and returns false for it, so the card has to go by the
    // return value and not by the icon.
    services.findPerk = [](const char* id, int32_t, PlayerPerkInfo* info, void*)
    {
        info->icon = &icon;
        return strcmp(id, "missing") != 0;
    };
    Actors_SetPlayerServices(&services);
    UIComp* marker = screen->GetComp("perks_marker");
    marker->width = marker->width_before_scaling = 300;
    marker->height = marker->height_before_scaling = 200;
    // Five ids at scale 0.7: cells of 100.8, two fit a row, so three rows of two, two and one.
    PerkDisplay card("a;b;missing;d;e");
    Events().clear();
    card.Draw(screen);
    // Restored right after drawing and before the checks, so no failing check can leave the test's
    // function in the shared services.
    Actors_SetPlayerServices(&saved);
    // The id without a perk keeps its cell empty.
    EXPECT_EQ(Events(), (std::vector<std::string>{"draw rs 99,0 0.7", "draw rs 200,0 0.7",
                                                  "draw rs 200,100 0.7", "draw rs 150,200 0.7"}));
}

TEST_F(LevelEndedTest, CoopStatisticsDrawOneBarPerPlayerAndCategoryWithAValue)
{
    for (int players = 1; players <= 4; ++players)
    {
        SCOPED_TRACE(players);
        GameDirector::Get().DeletePlayers();
        AddPlayers(players);
        profile->RemoveArray("LastLevelResult");
        for (int p = 0; p < 4; ++p)
        {
            // Player 1 made no kills; player 3 has figures but no player in a smaller game.
            profile->SetValueFormat("LastLevelResult", String::Format("damage_dealt_%d", p).CStr(), "value",
                                    "%d", 100 * (p + 1));
            profile->SetValueFormat("LastLevelResult", String::Format("num_kills_%d", p).CStr(), "value",
                                    "%d", p == 1 ? 0 : 10);
        }
        CoopStatsDisplay card;
        // Fractions are relative to the largest stored figure: 200 of 400. That 400 belongs to
        // player 3 and counts even when fewer players are in the game. The experience has no
        // figures at all, so its largest value is 0 and the fraction must be 0 instead of a
        // division by zero.
        EXPECT_FLOAT_EQ(card.GetFraction(CoopStatsDisplay::CATEGORY_DAMAGE, 1), 0.5f);
        EXPECT_FLOAT_EQ(card.GetFraction(CoopStatsDisplay::CATEGORY_KILLS, 1), 0.0f);
        EXPECT_FLOAT_EQ(card.GetFraction(CoopStatsDisplay::CATEGORY_XP, 0), 0.0f);
        card.UpdateScreenComponents(screen);
        EXPECT_EQ(card.labels[CoopStatsDisplay::CATEGORY_POWERUPS], "Powerups");
        Events().clear();
        card.Draw(screen);
        int bars = 0;
        for (const std::string& event : Events())
        {
            bars += event.rfind("quad ", 0) == 0 ? 1 : 0;
        }
        // Every player present has a damage bar, and all but player 1 have a kill bar. One player
        // gives 1 + 1 = 2 bars, four players give 4 + 3 = 7.
        int killBars = players - (players > 1 ? 1 : 0);
        EXPECT_EQ(bars, players + killBars);
    }
}

int32_t g_textAlign = 0;

// Takes the place of the text drawing and notes the alignment in force at the moment of the call,
// which is what the banner test is about. The font and the text are ignored, and positions are cut
// to whole numbers.
float RecordText(cv_font_t*, const float* x, const float* y, const char*, ...)
{
    Event("text " + std::to_string((int)*x) + "," + std::to_string((int)*y) + " align " +
          std::to_string(g_textAlign));
    return 0.0f;
}

// The banner of a level won by command stands centred across and whole on the screen, whatever alignment the
// components drawn before it left behind.
TEST_F(LevelEndedTest, SkippedLevelBannerIsCentredAcrossWithItsTopOnTheGivenLine)
{
    struct FontGame : HudGame
    {
        // Any non-null pointer will do as a font, since RecordText never looks at it. It is not a
        // real cv_font_t and must not be dereferenced.
        cv_font_t* GetFont(int) override { return reinterpret_cast<cv_font_t*>(this); }
    } game;
    graphics.SetTextAlign = [](const int32_t* flags) { g_textAlign = *flags; };
    graphics.DrawText = &RecordText;
    Hud::Get().SetGame(&game);
    GameDirector::Get().GetLevelState().completedByCommand = true;
    for (int32_t leftOver : {0, 12, 5})
    {
        SCOPED_TRACE(leftOver);
        g_textAlign = leftOver;
        Events().clear();
        screen->Draw();
        std::string expected = "text " + std::to_string(GetScreenManager().width / 2) + ",10 align 8";
        EXPECT_EQ(CountEvents(expected), 1);
        // The banner sets its own alignment of 8 for the text and leaves 0 behind, whatever value
        // it found, so what is drawn next does not inherit the 8.
        EXPECT_EQ(g_textAlign, 0);
    }
    // The game object is a local of this test, so the Hud must let go of it before it goes out of
    // scope.
    Hud::Get().SetGame(nullptr);
}
} // namespace
