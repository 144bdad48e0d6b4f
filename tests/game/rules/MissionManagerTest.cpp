// Missions and the mission manager: each kind's counting and completion, saving and loading quests, the
// daily quests against the clock, replacements, rewards, removals, difficulty gates and bad files; the
// achievement manager's unlocks, banners and service answers.
#include "RulesTestSupport.h"

#include <cstdlib>
#include <cstring>

#include "actors/core/SOActor.h"
#include "actors/types/ActorType.h"
#include "cv/Bitmap.h"
#include "cv/Input.h"
#include "cv/KeyValueStore.h"
#include "framework/screens/ScreenManager.h"
#include "rules/director/GameDirector.h"
#include "rules/missions/AchievementManager.h"
#include "rules/missions/MissionManager.h"
#include "rules/progress/MetaGame.h"

using namespace rulestest;

namespace
{
// The clock the mission code sees through GetTime, in seconds. Tests move it by hand, so the day
// limits can be hit to the second.
int64_t s_now = 0;
// Answers whether the "quests" perk is active. While it is false, UpdateDailyQuests gives no
// quest.
bool s_questsActive = true;
std::vector<int> s_crystals;
std::vector<std::string> s_events;
std::vector<std::string> s_sent;
std::vector<std::string> s_messages;
int s_released = 0;
// The one bitmap LoadBitmap hands out for any name. Its height feeds the banner's bar height, and
// its address also serves as a font pointer in the banner test.
cv_bitmap_t s_bitmap = {};
std::vector<std::string> s_loaded;
std::vector<float> s_rects;

// Five quests here have no requirement. q_monster_gate joins them once the profile has a ghoul
// kill, and q_never stays out because its kind of requirement is unknown. Several tests count on
// exactly this number of candidates.
const char* const kQuests = R"(<?xml version="1.0"?>
<root>
  <array id="QUESTS">
    <node id="q_finish" type="FINISH_LEVEL" level_count="2" points="100" description="Finish %d levels" progress_descriptor="%d of %d"/>
    <node id="q_kill" type="KILL_ENEMIES" kill_count="3" monster_type="ghoul" points="50"/>
    <node id="q_mech" type="USE_MECH" activation_target="1" points="10"/>
    <node id="q_collect" type="COLLECT_ITEMS" item_type="CRYSTAL" item_count="20"/>
    <node id="q_reach" type="REACH" target_multikill_count="3"/>
    <node id="q_monster_gate" type="USE_MECH" requirement="monster,ghoul"/>
    <node id="q_never" type="USE_MECH" requirement="nonsense,x"/>
  </array>
</root>)";

// The order matters: with nothing unlocked, these become missions 0, 1 and 2, and tests fetch them
// by those positions.
const char* const kAchievements = R"(<?xml version="1.0"?>
<root>
  <array id="ACHIEVEMENTS">
    <node id="A_KILLS" type="KILL_ENEMIES" kill_count="5" monster_type="ghoul" name="Ghoul hunter" icon="icons/a.png" desc_pre="Kill %d ghouls"/>
    <node id="A_MECH" type="USE_MECH" activation_target="1" gc="com.game.mech" name="Pilot"/>
    <node id="A_HARD" type="USE_MECH" activation_target="1" required_level="2"/>
  </array>
</root>)";

// Routes the mission and achievement code's calls for time, perks, crystals, events, messages and
// bitmaps into the file's variables, then loads a profile and both databases. The managers are
// shared between tests, so SetUp and TearDown must reset whatever they hold.
class MissionTest : public ProfileFixture
{
  protected:
    void SetUp() override
    {
        ProfileFixture::SetUp();
        s_now = 1700000000;
        s_questsActive = true;
        s_crystals.clear();
        s_events.clear();
        s_sent.clear();
        s_messages.clear();
        s_released = 0;
        s_bitmap = {};
        s_bitmap.width = 32;
        s_bitmap.height = 16;
        MissionServices services = {};
        services.GetTime = [] { return s_now; };
        services.IsMetaPerkActive = [](const char* id)
        { return s_questsActive && strcmp(id, "quests") == 0; };
        // Records amounts instead of changing a balance, so a test can see both how often a reward
        // was paid and how much.
        services.ChangeCrystals = [](int amount, bool) { s_crystals.push_back(amount); };
        services.LogPlayEvent = [](const char* text) { s_events.push_back(text); };
        services.SendStatisticEvent = [](const char* name)
        { s_events.push_back(std::string("stat ") + name); };
        Missions().SetServices(services);
        GetEmberlineHooks().screens.SendScreenMessage = [](const char* screen, const char* key, const char*)
        { s_messages.push_back(std::string(screen) + " " + key); };

        achievementApi = {};
        achievementApi.UnlockAchievement = [](int, const char* id) { s_sent.push_back(id); };
        api.achievements = &achievementApi;
        // Starts from the table already installed, if there is one, and replaces two entries in
        // the fixture's own copy. The shared table itself stays as it was.
        if (api.graphics != nullptr)
        {
            graphics = *api.graphics;
        }
        s_loaded.clear();
        s_rects.clear();
        graphics.LoadBitmap = [](const char* name, int)
        {
            s_loaded.push_back(name);
            return &s_bitmap;
        };
        graphics.ReleaseBitmap = [](cv_bitmap_t*) { ++s_released; };
        api.graphics = &graphics;

        Manager().LoadAllProfiles();
        profile = Manager().GetActiveProfile();
        // A fatal check, because almost every test reads or writes through this pointer.
        ASSERT_NE(profile, nullptr);
        ASSERT_TRUE(questDb.LoadFromMemory(kQuests, strlen(kQuests)));
        ASSERT_TRUE(achievementDb.LoadFromMemory(kAchievements, strlen(kAchievements)));
    }

    void TearDown() override
    {
        // The managers outlive the fixture, while the databases and the service tables are its
        // members. They are emptied before the base class takes its own setup down.
        Missions().Clear();
        Missions().SetServices(MissionServices());
        AchievementManager::Get().Shutdown();
        MetaGame::Get().Clear();
        GameDirector::Get().Clear();
        GetEmberlineHooks().screens = EmberlineScreenHooks();
        ProfileFixture::TearDown();
    }

    static MissionManager& Missions() { return MissionManager::Get(); }

    // Quests only, no achievements, and no daily quest given at Init.
    void InitQuestsOnly()
    {
        // The perk is off just for the duration of Init and is on when this returns. A test that
        // wants quests locked has to set the flag to false again afterwards.
        s_questsActive = false;
        Missions().InitWithDatabases(nullptr, &questDb);
        s_questsActive = true;
    }

    // A failed add is reported but does not stop the test, and the null goes back to the caller;
    // pass only ids that the loaded quests can make.
    Mission* Add(const char* id)
    {
        Mission* mission = Missions().AddMissionById(id);
        EXPECT_NE(mission, nullptr) << id;
        return mission;
    }

    // A value that is absent reads as 0, the same as a stored "0". Tests that care about the
    // difference must ask the profile itself.
    uint64_t Stored(const char* node) const
    {
        const char* text = profile->GetValue("QUESTS", node, "value");
        return text != nullptr ? strtoull(text, nullptr, 10) : 0;
    }

    // Writes the time as an unsigned decimal, so the value must not be negative. The times used
    // here are around 1.7 billion and fit even where unsigned long has 32 bits.
    void SetStored(const char* node, int64_t value)
    {
        profile->SetValueFormat("QUESTS", node, "value", "%lu", (unsigned long)value);
    }

    DMDatabase questDb;
    DMDatabase achievementDb;
    cv_achievements_api_t achievementApi = {};
    cv_graphics_api_t graphics = {};
    Profile* profile = nullptr;
};

// An actor whose type carries the monster type and whose own values say how it died.
struct Victim
{
    // The two facts live in different places: the monster type in the type's custom values, the
    // damage type and dealer in the actor's own. A null monster or dealer leaves its key out
    // altogether.
    explicit Victim(const char* monster, int damageType = 0, const char* dealer = nullptr) : type("victim")
    {
        type.properties.customKeyValues = new KeyValueStore();
        if (monster != nullptr)
        {
            type.properties.customKeyValues->SetString("monster_type", monster);
        }
        actor.SetActorType(&type);
        actor.keyValues.SetInteger("last_damage_type", damageType);
        if (dealer != nullptr)
        {
            actor.keyValues.SetString("last_damage_dealer_id", dealer);
        }
    }
    // Takes the type off the actor while both still exist. Since type is declared before actor, it
    // is also destroyed after it.
    ~Victim() { actor.SetActorType(nullptr); }
    ActorType type;
    SOActor actor;
};

// Fixed text sizes make the bar height in the banner test a plain product. The arguments are
// ignored, so the font pointer is never followed here.
float TextHeight(cv_font_t*, const char*, ...)
{
    return 10.0f;
}

float TextWidth(cv_font_t*, const char*, ...)
{
    return 50.0f;
}

// Builds a definition from one node of the array "M". The XML is loaded on the first call only, so
// later calls with the same database can share it. The definition points into the database, which
// must therefore outlive any mission made from it.
MissionDefinition Definition(DMDatabase& database, const char* xml, const char* id)
{
    if (database.GetNumberOfArrays() == 0)
    {
        EXPECT_TRUE(database.LoadFromMemory(xml, strlen(xml)));
    }
    MissionDefinition definition;
    definition.id = id;
    // The node is used without a null check, so the id must be one of those in the XML.
    definition.node = database.GetNode("M", id);
    definition.description = definition.node->GetValue("description");
    definition.progressDescriptor = definition.node->GetValue("progress");
    return definition;
}
} // namespace

// Sends the same four kills to five missions, each with a different filter, so one loop shows what
// every filter lets through.
TEST_F(MissionTest, KillEnemiesCountsByMonsterTypeDashExplosionAndAbility)
{
    const char* xml = R"(<?xml version="1.0"?>
<root><array id="M">
      <node id="any" kill_count="2"/>
      <node id="ghoul" monster_type="ghoul" kill_count="9"/>
      <node id="dash" kill_count="9" require_dash="1"/>
      <node id="blast" kill_count="9" require_explosion="true"/>
      <node id="ability" kill_count="9" ability="whirl"/>
    </array></root>)";
    DMDatabase database;
    KillEnemiesMission any(Definition(database, xml, "any"));
    KillEnemiesMission ghoul(Definition(database, xml, "ghoul"));
    KillEnemiesMission dash(Definition(database, xml, "dash"));
    KillEnemiesMission blast(Definition(database, xml, "blast"));
    KillEnemiesMission ability(Definition(database, xml, "ability"));
    // Three victims: one with no monster type, a ghoul killed with damage type 8, and an imp
    // killed with type 2 by "whirl". Each of the four filters matches exactly one of them.
    Victim plain(nullptr);
    Victim byDash("ghoul", 8);
    Victim byBlast("imp", 2, "whirl");
    for (KillEnemiesMission* m : {&any, &ghoul, &dash, &blast, &ability})
    {
        // A kill without an actor must not count. If it did, the unfiltered parts of the other
        // missions would end at 2 instead of 1.
        m->OnEnemyKilled(nullptr);
        m->OnEnemyKilled(&plain.actor);
        m->OnEnemyKilled(&byDash.actor);
        m->OnEnemyKilled(&byBlast.actor);
    }
    // Three victims pass this mission, yet progress stays at its kill_count of 2.
    EXPECT_EQ(any.progress, 2);
    EXPECT_TRUE(any.completed);
    EXPECT_EQ(ghoul.progress, 1);
    EXPECT_EQ(dash.progress, 1);
    EXPECT_EQ(blast.progress, 1);
    EXPECT_EQ(ability.progress, 1);
    EXPECT_FALSE(ghoul.completed);
}

TEST_F(MissionTest, ReachCollectMetaPerkAndChoosePerkRules)
{
    const char* xml = R"(<?xml version="1.0"?>
<root><array id="M">
      <node id="streak" target_multikill_count="3"/>
      <node id="level" target_character_level="5"/>
      <node id="score" target_survival_score="1000"/>
      <node id="crystals" item_type="CRYSTAL" item_count="10"/>
      <node id="bought" required_id="quests" must_be_purchased="1" description="never shown"/>
      <node id="chosen"/>
    </array></root>)";
    DMDatabase database;
    ReachMission streak(Definition(database, xml, "streak"));
    // Five calls with tiers 1, 2, 1, 4 and 1 end at the target of 3: progress neither goes above
    // it nor is pulled back by the last 1.
    for (int tier : {1, 2, 1, 4, 1})
    {
        streak.OnMultikill(tier);
    }
    EXPECT_EQ(streak.progress, 3);
    EXPECT_TRUE(streak.completed);

    ReachMission level(Definition(database, xml, "level"));
    // Level 7 is past the target of 5, and progress is held at 5.
    level.OnCharacterLevel(7);
    EXPECT_EQ(level.progress, 5);
    EXPECT_TRUE(level.completed);

    ReachMission score(Definition(database, xml, "score"));
    // The fraction is dropped, not rounded: 250.7 gives 250. The later 1200 is held at the target
    // of 1000.
    score.OnScore(250.7f);
    EXPECT_EQ(score.progress, 250);
    EXPECT_FALSE(score.completed);
    score.OnScore(1200.0f);
    EXPECT_EQ(score.progress, 1000);
    EXPECT_TRUE(score.completed);

    CollectItemsMission crystals(Definition(database, xml, "crystals"));
    EXPECT_EQ(crystals.itemType, 8);
    // An amount of 0, a negative amount and another item type all leave progress at 0.
    crystals.OnItemsAdded(8, 0);
    crystals.OnItemsAdded(8, -5);
    crystals.OnItemsAdded(1, 5);
    EXPECT_EQ(crystals.progress, 0);
    crystals.OnItemsAdded(8, 6);
    crystals.OnItemCollected(nullptr, 8);
    Victim pickup(nullptr);
    crystals.OnItemCollected(&pickup.actor, 8);
    // The batch of 6 counts in full, and just one of the two collected calls adds to it: 6 + 1 =
    // 7.
    EXPECT_EQ(crystals.progress, 7);

    ReceiveMetaPerkMission bought(Definition(database, xml, "bought"));
    // This kind of mission gives no description even though its node has one.
    EXPECT_TRUE(bought.GetDescription().IsEmpty());
    // The right id but not purchased, then purchased but the wrong id: must_be_purchased and
    // required_id both have to hold before it completes.
    bought.OnMetaPerkReceived("quests", false);
    EXPECT_FALSE(bought.completed);
    bought.OnMetaPerkReceived("other", true);
    EXPECT_FALSE(bought.completed);
    bought.OnMetaPerkReceived("quests", true);
    EXPECT_TRUE(bought.completed);

    ChoosePerkMission chosen(Definition(database, xml, "chosen"));
    // Without a perk named in the node, any id completes the mission, even one that is no real
    // perk.
    chosen.OnPerkChosen("not_a_perk");
    EXPECT_TRUE(chosen.completed);
}

// The texts come from data files but are used as formats for integers. A %s would take a number
// for a pointer and a third %d would read an argument that was never passed, so such a text is
// shown unformatted.
TEST_F(MissionTest, TextsFormatOnlyIntegerConversions)
{
    const char* xml = R"(<?xml version="1.0"?>
<root><array id="M">
      <node id="good" level_count="4" description="Finish %d levels" progress="%d/%d done"/>
      <node id="bad" level_count="4" description="Finish %s levels" progress="%d/%d/%d %n"/>
    </array></root>)";
    DMDatabase database;
    FinishLevelMission good(Definition(database, xml, "good"));
    good.OnLevelFinished(1, 1, 0);
    EXPECT_STREQ(good.GetDescription().CStr(), "Finish 4 levels");
    // 1 is the progress after a single finished level and 4 the level_count.
    EXPECT_STREQ(good.GetProgressText().CStr(), "1/4 done");
    FinishLevelMission bad(Definition(database, xml, "bad"));
    EXPECT_STREQ(bad.GetDescription().CStr(), "Finish %s levels");
    EXPECT_STREQ(bad.GetProgressText().CStr(), "%d/%d/%d %n");
}

TEST_F(MissionTest, FinishLevelFiltersAndPerkHolders)
{
    const char* xml = R"(<?xml version="1.0"?>
<root><array id="M">
      <node id="chapter2" required_chapter_num="2" level_count="2"/>
      <node id="perk" with_perk="vampire" level_count="5"/>
    </array></root>)";
    DMDatabase database;
    FinishLevelMission chapter(Definition(database, xml, "chapter2"));
    // The second argument is the one compared with required_chapter_num: the call with 1 is
    // ignored, the call with 2 counts.
    chapter.OnLevelFinished(3, 1, 0);
    chapter.OnLevelFinished(3, 2, 0);
    EXPECT_EQ(chapter.progress, 1);

    FinishLevelMission perk(Definition(database, xml, "perk"));
    GameDirector& director = GameDirector::Get();
    // The director is shared, so players left over are removed first. With no players there is
    // nobody to hold the perk, and the level does not count.
    director.DeletePlayers();
    perk.OnLevelFinished(1, 1, 0);
    EXPECT_EQ(perk.progress, 0);
    director.AddPlayer("a", GameDirector::kHeroColour);
    director.AddPlayer("b", GameDirector::kHeroColour);
    director.GetPlayer(0)->AddPerk("vampire_lord");
    director.GetPlayer(1)->AddPerk("speed");
    director.GetPlayer(1)->AddPerk("vampire");
    director.GetPlayer(0)->AddPerk("vampire");
    // Both players hold "vampire" by now, but one finished level still adds 1, not 2.
    perk.OnLevelFinished(1, 1, 0);
    EXPECT_EQ(perk.progress, 1);
    director.DeletePlayers();
}

TEST_F(MissionTest, QuestsSaveAndLoadBack)
{
    InitQuestsOnly();
    Mission* finish = Add("q_finish");
    Mission* reach = Add("q_reach");
    finish->OnLevelFinished(1, 1, 0);
    reach->OnMultikill(1);
    // The quest stands at 1 of 2 levels. Asking to complete it anyway pays nothing, and below it
    // is saved without a reward mark.
    Missions().CompleteMission(finish);
    EXPECT_TRUE(s_crystals.empty());
    Missions().SaveQuests();
    // Saved quests are stored under their position in the list, "0", "1" and so on, with the
    // quest's own id as a value inside.
    EXPECT_STREQ(profile->GetValue("CURRENT_QUESTS", "0", "mission_id"), "q_finish");
    EXPECT_STREQ(profile->GetValue("CURRENT_QUESTS", "1", "val_progress"), "1");
    EXPECT_EQ(profile->GetValue("CURRENT_QUESTS", "0", "reward_given"), nullptr);

    // A saved quest with an unknown id is dropped; "0" reads as unpaid; a quest of target 0 loads done.
    profile->SetValue("CURRENT_QUESTS", "2", "mission_id", "gone");
    profile->SetValue("CURRENT_QUESTS", "3", "mission_id", "q_collect");
    profile->SetValue("CURRENT_QUESTS", "3", "val_progress", "25");
    profile->SetValue("CURRENT_QUESTS", "3", "reward_given", "0");
    InitQuestsOnly();
    // Four entries are stored, but the unknown id at "2" is skipped without leaving a gap, so the
    // one saved at "3" becomes quest 2.
    ASSERT_EQ(Missions().GetNumberOfQuests(), 3);
    EXPECT_STREQ(Missions().GetQuestByIndex(0)->GetId(), "q_finish");
    EXPECT_EQ(Missions().GetQuestByIndex(0)->progress, 1);
    EXPECT_EQ(Missions().GetQuestByIndex(1)->progress, 1);
    Mission* collect = Missions().GetQuestByIndex(2);
    // The stored progress of 25 is past the item_count of 20, and completion is worked out again
    // from it while loading.
    EXPECT_TRUE(collect->completed);
    EXPECT_FALSE(collect->rewardGiven);
    // An index past the end or below zero gives null, so callers can walk the list until they get
    // one.
    EXPECT_EQ(Missions().GetQuestByIndex(3), nullptr);
    EXPECT_EQ(Missions().GetQuestByIndex(-1), nullptr);
}

TEST_F(MissionTest, FinishedQuestIsPaidOnceThenRemoved)
{
    InitQuestsOnly();
    Mission* mech = Add("q_mech");
    Missions().OnMechUsed();
    ASSERT_TRUE(mech->completed);
    // A finished but unpaid quest survives the update, even after a whole second. Removing it here
    // would lose the reward.
    Missions().Update(1.0f);
    EXPECT_EQ(Missions().GetNumberOfQuests(), 1) << "waits for the level-ended card";
    Missions().CompleteMission(mech);
    // The second call finds the reward already given. Without that mark the crystals would be paid
    // twice.
    Missions().CompleteMission(mech);
    // Fatal, because the next line reads the first element.
    ASSERT_EQ(s_crystals.size(), 1u);
    EXPECT_EQ(s_crystals[0], 2) << "10 points at the first plane's factor";
    EXPECT_STREQ(profile->GetValue("CURRENT_QUESTS", "0", "reward_given"), "1");
    // Once paid, the quest goes at the next update, and its saved entry goes with it. Otherwise it
    // would be back after the next load.
    Missions().Update(0.1f);
    EXPECT_EQ(Missions().GetNumberOfQuests(), 0);
    EXPECT_EQ(profile->GetNumberOfNodesInArray("CURRENT_QUESTS"), 0);
}

// The log names a finished quest as the Quests screen does, its count filled in; one without a text of its
// own by its id.
TEST_F(MissionTest, TheLogNamesAFinishedQuestWithItsCount)
{
    InitQuestsOnly();
    Mission* finish = Add("q_finish");
    Mission* mech = Add("q_mech");
    // Two finished levels meet q_finish's level_count of 2, and that number is what the log line
    // has to show.
    Missions().OnLevelFinished(1, 1, 0);
    Missions().OnLevelFinished(2, 1, 0);
    Missions().OnMechUsed();
    ASSERT_TRUE(finish->completed);
    ASSERT_TRUE(mech->completed);
    Missions().CompleteMission(finish);
    Missions().CompleteMission(mech);
    std::vector<std::string> lines;
    for (const cv_log_line_t& line : CVI_GetConsole()->history)
    {
        // A history line may have no text, and building a std::string from null is undefined.
        const std::string text = line.text != nullptr ? line.text : "";
        if (text.find("Mission completed") != std::string::npos)
        {
            lines.push_back(text);
        }
    }
    // Searches the console's whole history, so completion lines from anything but these two quests
    // would fail this count.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("Mission completed (Finish 2 levels)"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("Mission completed (q_mech)"), std::string::npos) << lines[1];
}

TEST_F(MissionTest, DailyQuestsFollowTheClock)
{
    InitQuestsOnly();
    // Locked: the clock is parked one second over a day back, so unlocking gives exactly one.
    s_questsActive = false;
    Missions().UpdateDailyQuests();
    EXPECT_EQ(Stored("last_time_quest_given"), (uint64_t)(s_now - 86401));
    EXPECT_EQ(Missions().GetNumberOfQuests(), 0);
    s_questsActive = true;
    Missions().UpdateDailyQuests();
    EXPECT_EQ(Missions().GetNumberOfQuests(), 1);
    // One step adds a whole day to the stored time instead of setting it to now: -86401 + 86400 =
    // -1. That keeps the rest of a day from being lost.
    EXPECT_EQ(Stored("last_time_quest_given"), (uint64_t)(s_now - 1));
    EXPECT_STREQ(profile->GetValue("UI_HINTS", "daily_quests", "show"), "1");
    ASSERT_EQ(s_messages.size(), 1u);
    EXPECT_EQ(s_messages[0], "Quests UpdateScreen");
    // rfind with position 0 tests whether the text starts with this prefix. The id after it is
    // left open because the quest is drawn at random.
    EXPECT_EQ(s_events[0].rfind("Quest:Started:q_", 0), 0u);

    // The next step is due a whole day after the stored time: not at 86400 s, one second later.
    EXPECT_EQ(Missions().GetSecondsUntilNextQuest(), 86399);
    s_now += 86399;
    Missions().UpdateDailyQuests();
    EXPECT_EQ(Missions().GetNumberOfQuests(), 1);
    s_now += 1;
    Missions().UpdateDailyQuests();
    EXPECT_EQ(Missions().GetNumberOfQuests(), 2);
}

// The clock says when a quest is due, not which: the pick comes from the game's generator as it stands, so a
// seeded play gets the same quest, and goes on drawing the same numbers, whatever the time of day.
TEST_F(MissionTest, ADailyQuestIsDrawnFromTheSeededGeneratorWhateverTheClock)
{
    const int64_t base = s_now;
    std::string picked[2];
    int next[2] = {0, 0};
    for (int run = 0; run < 2; ++run)
    {
        // The second run takes place 12345 seconds later. If the time were mixed into the pick,
        // the two runs could differ.
        s_now = base + run * 12345;
        // Both arrays go, the held quests and the stored times, so that each run picks from the
        // same candidates.
        profile->RemoveArray("CURRENT_QUESTS");
        profile->RemoveArray("QUESTS");
        InitQuestsOnly();
        // Exactly one step is due. Any more would draw further numbers and spoil the comparison.
        SetStored("last_time_quest_given", s_now - 86401);
        srand(4242u);
        Missions().UpdateDailyQuests();
        // The number drawn next shows where the generator stands. It would differ if the update
        // had seeded it anew or drawn a different count of numbers.
        next[run] = rand();
        ASSERT_EQ(Missions().GetNumberOfQuests(), 1);
        picked[run] = Missions().GetQuestByIndex(0)->GetId();
    }
    EXPECT_EQ(picked[0], picked[1]);
    EXPECT_EQ(next[0], next[1]) << "the daily quests seeded the generator again";
}

TEST_F(MissionTest, DailyQuestsStopAtSix)
{
    // The gated and never-met quests are out: five candidates; then a sixth, unused, mission by hand.
    profile->SetValue("KILLCOUNT", "ghoul", "kills", "2");
    InitQuestsOnly();
    for (const char* id : {"q_finish", "q_kill", "q_mech", "q_collect"})
    {
        Add(id);
    }
    // A completed quest that has not been removed still takes up a place in the list.
    Add("q_reach")->completed = true;
    // Three steps are due, but the list is full after one. The clock moves by that single step,
    // from 3 days and 10 seconds back to 2 days and 10 seconds back.
    SetStored("last_time_quest_given", s_now - 3 * 86400 - 10);
    Missions().UpdateDailyQuests();
    EXPECT_EQ(Missions().GetNumberOfQuests(), 6);
    EXPECT_STREQ(Missions().GetQuestByIndex(5)->GetId(), "q_monster_gate");
    EXPECT_EQ(Stored("last_time_quest_given"), (uint64_t)(s_now - 2 * 86400 - 10));

    // A full list parks the clock at now.
    Missions().UpdateDailyQuests();
    // The two days still owed are dropped, so emptying the list later does not bring several
    // quests at once.
    EXPECT_EQ(Stored("last_time_quest_given"), (uint64_t)s_now);
}

TEST_F(MissionTest, NoCandidateStillPassesTheDay)
{
    InitQuestsOnly();
    // These are all the quests open to a profile without a ghoul kill, so the draw has nothing to
    // choose from.
    for (const char* id : {"q_finish", "q_kill", "q_mech", "q_collect", "q_reach"})
    {
        Add(id);
    }
    // Nothing left to pick: the step passes, logged with an empty id.
    SetStored("last_time_quest_given", s_now - 86401);
    Missions().UpdateDailyQuests();
    EXPECT_EQ(Missions().GetNumberOfQuests(), 5);
    // The clock moves on by a day although no quest was added. Otherwise the same step would be
    // due again at each update.
    EXPECT_EQ(Stored("last_time_quest_given"), (uint64_t)(s_now - 1));
    ASSERT_FALSE(s_events.empty());
    EXPECT_EQ(s_events.back(), "Quest:Started:");
}

// A profile that never had a quest, or one last seen long ago, starts from today: at most a full list of
// steps is taken, never one per day since 1970.
TEST_F(MissionTest, DailyQuestsStartTodayAndCatchUpAtMostAFullList)
{
    // Each row gives the stored time, then the quests held, the messages sent to the Quests screen
    // and the stored time after one update.
    struct Case
    {
        const char* name;
        int64_t stored; // -1: no value
        int given;
        int screenMessages;
        int64_t lastAfter;
    };
    // Old times are cut to six steps: seven days back is treated as six days and one second, and
    // six steps then end at one second ago. Two days and five seconds back is within the limit,
    // takes two steps and keeps its five seconds.
    const Case cases[] = {
        {"no value", -1, 1, 1, s_now - 1},
        {"zero", 0, 1, 1, s_now - 1},
        {"ten years back", s_now - 3650 * 86400LL, 5, 6, s_now - 1},
        {"seven days back", s_now - 7 * 86400LL, 5, 6, s_now - 1},
        {"two days back", s_now - 2 * 86400LL - 5, 2, 2, s_now - 5},
        // The clock set back (or a profile from a clock running ahead): the day starts again now.
        {"three days ahead", s_now + 3 * 86400LL, 0, 0, s_now},
        {"an hour ahead", s_now + 3600, 0, 0, s_now},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // All cases share one profile, so the quests and times of the case before must be removed
        // first.
        profile->RemoveArray("CURRENT_QUESTS");
        profile->RemoveArray("QUESTS");
        InitQuestsOnly();
        s_messages.clear();
        // For -1 nothing is written, which is how a profile that never had a quest looks.
        if (c.stored >= 0)
        {
            SetStored("last_time_quest_given", c.stored);
        }
        Missions().UpdateDailyQuests();
        // Five quests can be picked: a catch-up of six steps gives five and passes the sixth empty.
        EXPECT_EQ(Missions().GetNumberOfQuests(), c.given);
        // One message goes out per step, not per quest. A catch-up of six steps sends six,
        // although the last one finds no quest.
        EXPECT_EQ((int)s_messages.size(), c.screenMessages);
        EXPECT_EQ(Stored("last_time_quest_given"), (uint64_t)c.lastAfter);
        // The next quest is never more than a day off.
        EXPECT_GT(Missions().GetSecondsUntilNextQuest(), 0);
        EXPECT_LE(Missions().GetSecondsUntilNextQuest(), 86400);
    }
}

TEST_F(MissionTest, ReplacementOncePerDayAtTheShownPosition)
{
    s_questsActive = false;
    Missions().InitWithDatabases(&achievementDb, &questDb);
    s_questsActive = true;
    ASSERT_EQ(Missions().GetNumberOfMissions(), 3) << "three locked achievements head the list";
    Add("q_finish");
    Add("q_kill");
    Mission* third = Add("q_mech");
    Add("q_collect");
    // Positions outside the four quests are refused. They do not use up the day's replacement
    // either, since the next valid call still works.
    EXPECT_EQ(Missions().ReplaceQuest(7), nullptr);
    EXPECT_EQ(Missions().ReplaceQuest(-1), nullptr);

    Mission* made = Missions().ReplaceQuest(2);
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->GetId(), "q_reach") << "the only one not taken";
    EXPECT_EQ(Missions().GetQuestByIndex(2), made);
    // Quest positions leave out the achievements at the head of the list: quest 2 is mission 3 + 2
    // = 5. The new quest has to take the old one's place, not go to the end.
    EXPECT_EQ(Missions().GetMission(5), made);
    EXPECT_NE(Missions().GetQuestByIndex(2), third);
    EXPECT_EQ(Stored("last_time_quest_replaced"), (uint64_t)s_now);

    s_now += 86400;
    // Exactly 86400 seconds after the last replacement is still too early; one second more is
    // enough, the same limit as for the daily quests.
    EXPECT_EQ(Missions().ReplaceQuest(0), nullptr);
    s_now += 1;
    // q_mech is free again.
    Mission* again = Missions().ReplaceQuest(0);
    ASSERT_NE(again, nullptr);
    // q_finish is still in the list while its successor is picked, so it cannot be chosen again.
    // That leaves q_mech, which the first replacement set free.
    EXPECT_STREQ(again->GetId(), "q_mech");
}

TEST_F(MissionTest, RequirementKinds)
{
    MissionDefinition definition;
    struct Case
    {
        const char* requirement;
        bool met;
    };
    profile->SetValue("KILLCOUNT", "ghoul", "kills", "4");
    // An entry with 0 kills must not count as having met the monster, so "monster,imp" is not met
    // although the entry exists.
    profile->SetValue("KILLCOUNT", "imp", "kills", "0");
    // A kind of 1023 characters with no comma has to be read as an unknown kind, without trouble
    // from its length. It is kept in a variable because the case below holds just a pointer to its
    // text.
    std::string longKind(1023, 'k');
    // No requirement is met at once, while an unknown kind or a kind without a value is not. A
    // third part is ignored: "monster,ghoul,extra" reads as "monster,ghoul". "meta,quests" is met
    // because the perk service says yes to that one id.
    for (const Case& c : std::vector<Case>{{"", true},
                                           {"monster,ghoul", true},
                                           {"monster,imp", false},
                                           {"monster", false},
                                           {"meta,quests", true},
                                           {"meta,other", false},
                                           {"perk,x", false},
                                           {",ghoul", false},
                                           {"dance,ghoul", false},
                                           {"monster,ghoul,extra", true},
                                           {longKind.c_str(), false}})
    {
        definition.requirement = c.requirement;
        EXPECT_EQ(Missions().IsRequirementMet(&definition), c.met) << c.requirement;
    }
}

TEST_F(MissionTest, RequiredLevelGatesEvents)
{
    AchievementManager::Get().InitWithDatabase(&achievementDb);
    s_questsActive = false;
    Missions().InitWithDatabases(&achievementDb, nullptr);
    Mission* hard = Missions().GetMission(2);
    ASSERT_STREQ(hard->GetId(), "A_HARD");
    MetaGame::Get().SetActiveDifficulty(1);
    Missions().OnMechUsed();
    EXPECT_FALSE(hard->completed);
    // The same event completes A_MECH, which has no required_level, so it was the gate that held
    // A_HARD back and not a lost event.
    EXPECT_TRUE(Missions().GetMission(1)->completed);
    // A_HARD asks for level 2, and being exactly at that level is enough.
    MetaGame::Get().SetActiveDifficulty(2);
    Missions().OnMechUsed();
    EXPECT_TRUE(hard->completed);
}

TEST_F(MissionTest, FinishedAchievementsAreUnlockedAndRemovedHalfASecondApart)
{
    ASSERT_TRUE(AchievementManager::Get().InitWithDatabase(&achievementDb));
    // As many kills as A_KILLS asks for. They are in the profile before the missions are built,
    // which then start with them counted.
    profile->SetValue("KILLCOUNT", "ghoul", "kills", "5");
    s_questsActive = false;
    Missions().InitWithDatabases(&achievementDb, &questDb);
    ASSERT_EQ(Missions().GetNumberOfMissions(), 3);
    EXPECT_TRUE(Missions().GetMission(0)->completed) << "lifetime kills count for achievements";
    Missions().OnMechUsed();

    // Even with no time passed, the first update unlocks one finished achievement. The search runs
    // from the end of the list, so A_MECH at position 1 comes before A_KILLS at 0.
    Missions().Update(0.0f);
    EXPECT_TRUE(AchievementManager::Get().IsAchievementUnlocked("A_HARD") == false);
    EXPECT_TRUE(AchievementManager::Get().IsAchievementUnlocked("A_MECH")) << "the later one first";
    EXPECT_FALSE(AchievementManager::Get().IsAchievementUnlocked("A_KILLS"));
    // 0.3 seconds are short of the half second between two unlocks; the next update brings the sum
    // to 0.6, and A_KILLS follows.
    Missions().Update(0.3f);
    EXPECT_FALSE(AchievementManager::Get().IsAchievementUnlocked("A_KILLS"));
    Missions().Update(0.3f);
    EXPECT_TRUE(AchievementManager::Get().IsAchievementUnlocked("A_KILLS"));
    // A_HARD stays, because the mech was used at a difficulty below its required level.
    EXPECT_EQ(Missions().GetNumberOfMissions(), 1);

    // A rebuilt list leaves unlocked achievements out.
    Missions().InitWithDatabases(&achievementDb, &questDb);
    EXPECT_EQ(Missions().GetNumberOfMissions(), 1);
}

TEST_F(MissionTest, MissingAndBadFiles)
{
    const char* bad = R"(<?xml version="1.0"?>
<root><array id="QUESTS">
      <node id="odd" type="KILL_ENEMIES" kill_count="many" points="lots" required_level="x"/>
      <node type="USE_MECH"/>
      <node id="q_bad_type" type="FLY_TO_MOON"/>
    </array></root>)";
    DMDatabase database;
    // The XML itself is well formed, so loading succeeds. The bad numbers and the unknown type
    // show up later, when missions are made from it.
    ASSERT_TRUE(database.LoadFromMemory(bad, strlen(bad)));
    InitQuestsOnly();
    Missions().InitWithDatabases(nullptr, nullptr);
    EXPECT_EQ(Missions().GetNumberOfMissions(), 0);
    // The quest was known after the Init just before. Null databases must drop the old definitions
    // as well as the missions.
    EXPECT_EQ(Missions().AddMissionById("q_finish"), nullptr);
    EXPECT_EQ(Missions().AddMissionById(nullptr), nullptr);

    s_questsActive = false;
    Missions().InitWithDatabases(nullptr, &database);
    Mission* odd = Missions().AddMissionById("odd");
    ASSERT_NE(odd, nullptr);
    // Text that is no number reads as 0, for the target here and for the reward below.
    EXPECT_EQ(odd->GetTarget(), 0);
    EXPECT_EQ(Missions().GetMissionReward(Missions().FindDefinition("odd")), 0);
    // A null actor is not an event, so even a target of 0 stays open until a real kill comes.
    Missions().OnEnemyKilled(nullptr);
    EXPECT_FALSE(odd->completed);
    Victim victim(nullptr);
    Missions().OnEnemyKilled(&victim.actor);
    EXPECT_TRUE(odd->completed) << "a target of 0 completes at its first event";
    EXPECT_NE(Missions().FindDefinition(""), nullptr);
    // The node has a definition, but its type matches no mission class, so the add gives null and
    // the list is unchanged.
    EXPECT_EQ(Missions().AddMissionById("q_bad_type"), nullptr);

    // A type that makes no mission still uses up its daily step.
    const char* onlyBad = "<?xml version=\"1.0\"?>\n<root><array id=\"QUESTS\"><node id=\"q_bad_type\" "
                          "type=\"FLY_TO_MOON\"/></array></root>";
    DMDatabase badOnly;
    ASSERT_TRUE(badOnly.LoadFromMemory(onlyBad, strlen(onlyBad)));
    Missions().InitWithDatabases(nullptr, &badOnly);
    s_questsActive = true;
    SetStored("last_time_quest_given", s_now - 86401);
    Missions().UpdateDailyQuests();
    EXPECT_EQ(Missions().GetNumberOfMissions(), 0);
    // The one candidate could not be made into a mission, yet the clock moved on by a day. If it
    // stayed, the update would try the same bad quest over and over.
    EXPECT_EQ(Stored("last_time_quest_given"), (uint64_t)(s_now - 1));
}

TEST_F(MissionTest, LevelStartCopiesQuestProgress)
{
    InitQuestsOnly();
    Mission* finish = Add("q_finish");
    Missions().OnLevelFinished(1, 1, 0);
    // Takes a copy of the progress. What is gained in the level is the difference: 2 - 1 = 1 after
    // the next finish, and the copy itself must stay at 1 until another level starts.
    Missions().OnLevelStarted();
    EXPECT_EQ(finish->progressAtLevelStart, 1);
    Missions().OnLevelFinished(2, 1, 0);
    EXPECT_EQ(finish->progress, 2);
    EXPECT_EQ(finish->progressAtLevelStart, 1);
}

TEST_F(MissionTest, AchievementUnlocksOnceWithBannerAndReachesTheService)
{
    AchievementManager& achievements = AchievementManager::Get();
    // Before Init the manager knows no achievements, so the call must pass without sending
    // anything.
    achievements.UnlockAchievement("A_KILLS");
    EXPECT_TRUE(s_sent.empty()) << "uninitialised";
    ASSERT_TRUE(achievements.InitWithDatabase(&achievementDb));
    profile->timeActive = 1234;
    achievements.UnlockAchievement("A_KILLS");
    // Neither the repeat nor the unknown id below sends anything or adds a banner; the counts that
    // follow stay at one.
    achievements.UnlockAchievement("A_KILLS");
    achievements.UnlockAchievement("UNKNOWN");
    ASSERT_EQ(s_sent.size(), 1u);
    EXPECT_EQ(s_sent[0], "A_KILLS");
    EXPECT_EQ(achievements.GetNumberOfBanners(), 1);
    EXPECT_STREQ(achievements.GetBanner(0)->name.CStr(), "Ghoul hunter");
    // The unlock time is the profile's own timeActive, written as text, not the clock from
    // GetTime.
    EXPECT_STREQ(profile->GetValue("ACHIEVEMENTS", "A_KILLS", "time_unlocked"), "1234");
    // "0" means the service has not confirmed the unlock yet. A later sign-in uses this to decide
    // what to send again.
    EXPECT_STREQ(profile->GetValue("ACHIEVEMENTS", "A_KILLS", "game_center_ack"), "0");

    achievements.UnlockAchievement("A_MECH");
    EXPECT_EQ(achievements.GetNumberOfBanners(), 2);
    // After 2.7 seconds the first banner is still up, and at 2.8 it is gone, so its life ends
    // between the two. Its bitmap must be released at that point.
    achievements.UpdateBanners(2.7f);
    EXPECT_EQ(achievements.GetNumberOfBanners(), 2);
    achievements.UpdateBanners(0.1f);
    EXPECT_EQ(achievements.GetNumberOfBanners(), 1);
    EXPECT_EQ(s_released, 1);
    EXPECT_FLOAT_EQ(achievements.GetBanner(0)->time, 0.0f) << "only the first one ages";
}

TEST_F(MissionTest, ServiceAnswersAndSignIn)
{
    AchievementManager& achievements = AchievementManager::Get();
    ASSERT_TRUE(achievements.InitWithDatabase(&achievementDb));
    achievements.UnlockAchievement("A_KILLS");
    achievements.UnlockAchievement("A_MECH");
    // Forgets the two sends made by the unlocks, so that what is counted below comes from the
    // sign-in.
    s_sent.clear();

    cv_event_t answer = {};
    answer.type = CV_EVENT_SERVICE_RESULT;
    // In an answer the flag says whether the service accepted, and the first pointer carries the
    // achievement's id.
    CV_EventSet<uint8_t>(&answer, CV_EVENT_AT_FLAG, 1);
    CV_EventSet<const char*>(&answer, CV_EVENT_AT_POINTER_1, "A_KILLS");
    EXPECT_TRUE(achievements.HandleEvent(&answer));
    EXPECT_STREQ(profile->GetValue("ACHIEVEMENTS", "A_KILLS", "game_center_ack"), "1");

    // An unlock made on another device arrives as an answer too.
    CV_EventSet<const char*>(&answer, CV_EVENT_AT_POINTER_1, "A_HARD");
    EXPECT_TRUE(achievements.HandleEvent(&answer));
    // A_HARD was never unlocked in this test. The answer alone unlocks it, and as confirmed, since
    // the sign-in below does not send it.
    EXPECT_TRUE(achievements.IsAchievementUnlocked("A_HARD"));

    cv_event_t signIn = {};
    signIn.type = CV_EVENT_GAME_CENTER_SIGN_IN;
    CV_EventSet<const char*>(&signIn, CV_EVENT_AT_POINTER_1, "player-7");
    // True means that the event was one for this manager, not that the sign-in worked: the flag is
    // still 0 here.
    EXPECT_TRUE(achievements.HandleEvent(&signIn));
    EXPECT_TRUE(s_sent.empty()) << "a failed sign-in changes nothing";
    CV_EventSet<uint8_t>(&signIn, CV_EVENT_AT_FLAG, 1);
    EXPECT_TRUE(achievements.HandleEvent(&signIn));
    EXPECT_STREQ(profile->GetValue("GAME_CENTER", "profile", "uid"), "player-7");
    ASSERT_EQ(s_sent.size(), 1u) << "only the unconfirmed one";
    // A_KILLS and A_HARD were confirmed by answers, so A_MECH alone is sent again. It goes out
    // under its node id, not under the text in its gc value.
    EXPECT_EQ(s_sent[0], "A_MECH");

    cv_event_t other = {};
    other.type = CV_EVENT_NAMED_MESSAGE;
    EXPECT_FALSE(achievements.HandleEvent(&other));
}

TEST_F(MissionTest, BannerWithoutIconAndBarHeightFromTheFont)
{
    AchievementManager& achievements = AchievementManager::Get();
    ASSERT_TRUE(achievements.InitWithDatabase(&achievementDb));
    achievements.UnlockAchievement("A_MECH");
    ASSERT_EQ(s_loaded.size(), 1u);
    // A_MECH has no icon, and the loader is asked for this name instead of being skipped, so the
    // banner still gets a bitmap.
    EXPECT_EQ(s_loaded[0], "!NONE");

    // Only what the banner needs: the renderer itself is not there.
    graphics = {};
    graphics.ReleaseBitmap = [](cv_bitmap_t*) { ++s_released; };
    // Only the fourth value, the height, is recorded, one entry for each bar drawn.
    graphics.DrawRect = [](const float*, const float*, const float*, const float* h)
    { s_rects.push_back(*h); };
    graphics.GetTextHeight = TextHeight;
    graphics.GetTextWidth = TextWidth;
    ScreenManager& manager = GetScreenManager();
    cv_font_t* savedFont = manager.defaultTextFont;
    float savedScale = manager.uiScale;
    // Any address other than null will do as a font, because the two measuring functions never
    // look at it.
    manager.defaultTextFont = reinterpret_cast<cv_font_t*>(&s_bitmap);
    manager.uiScale = 2.0f;
    achievements.UpdateBanners(1.0f);
    achievements.DrawBanners();
    // The bitmap the banner holds is this same object, so the second draw sees an icon without a
    // height and has to take the bar's height from the font.
    s_bitmap.height = 0;
    achievements.DrawBanners();
    // Put back before the fatal check below, which would leave the function early and hand the
    // changed font and scale to later tests.
    manager.defaultTextFont = savedFont;
    manager.uiScale = savedScale;
    ASSERT_EQ(s_rects.size(), 2u);
    // With an icon the bar is 0.8 of its height, scaled: 0.8 * 16 * 2 = 25.6. Without one it is
    // twice the text height, scaled: 2 * 10 * 2 = 40.
    EXPECT_FLOAT_EQ(s_rects[0], 0.8f * 16.0f * 2.0f);
    EXPECT_FLOAT_EQ(s_rects[1], 2.0f * 10.0f * 2.0f);
}
