// Campaign progress: chapter files into level definitions (defaults, bad values, duplicates, missing files),
// which levels open and complete on which plane, level and survival starts, a won level's record in the
// profile, the move to the next plane, unlock counts and level crystals.
#include "../RulesTestSupport.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "rules/director/GameDirector.h"
#include "cv/Manager.h"
#include "framework/GameTexts.h"
#include "rules/progress/MetaGame.h"
#include "rules/progress/ProgressHooks.h"

using namespace rulestest;

namespace
{
// Plays the campaign through MetaGame with fake services and screens, and judges it by two traces:
// the text lines those fakes append to this one list, and the values left in the profile. The
// fixture writes chapter files into a bundle folder, installs the fakes and loads a profile; its
// helpers then set the planes and win a level by choosing the chapter, starting the level and
// reporting the win. Later tests write their own survival file, reload the profiles or go through
// the installed hooks. The list outlives a test, so SetUp empties it.
std::vector<std::string>& Events()
{
    static std::vector<std::string> events;
    return events;
}

void Event(const std::string& text)
{
    Events().push_back(text);
}

bool HasEvent(const std::string& text)
{
    return std::find(Events().begin(), Events().end(), text) != Events().end();
}

// At file level because the service lambdas capture nothing. SetUp puts all five back to their
// defaults.
bool s_crystalCollector = false;
bool s_allMetaPerks = false;
int s_collected = 0;
// -5 means no green crystal: the fake location service reports a place for chapters from -1
// upwards.
int s_greenChapter = -5;
int s_greenLevel = -5;

// Every test gets a new bundle folder, fake services and a loaded profile. The tests share
// MetaGame and GameDirector, which are singletons, so TearDown has to undo what a test set there
// before the base class clears up.
class CampaignProgressTest : public ProfileFixture
{
  protected:
    void SetUp() override
    {
        ProfileFixture::SetUp();
        Events().clear();
        s_crystalCollector = false;
        s_allMetaPerks = false;
        s_collected = 0;
        s_greenChapter = s_greenLevel = -5;
        std::string folder = directory + "/bundle/meta-game";
        // Fails if the folder is already there, so the files of an earlier run cannot mix in.
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
        // There is no chapter3.xml and no survival.xml among them; the tests of a missing file
        // rely on that.
        for (const char* name : {"tutorial.xml", "chapter1.xml", "chapter4.xml", "chapter-with-gap.xml",
                                 "chapter-with-duplicate.xml", "broken.xml"})
        {
            // A failed assertion inside CopyFixture returns from that helper alone, so SetUp goes
            // on, but the test body is then skipped.
            CopyFixture(name, folder + "/" + name);
        }
        CV_File_AddSearchPath("res://", false);
        Meta().Clear();
        CampaignServices services = {};
        services.IsMetaPerkActive = [](const char* name)
        { return s_allMetaPerks || (s_crystalCollector && strcmp(name, "crystal_collector") == 0); };
        services.GetCollectedCrystals = [](int, int) { return s_collected; };
        services.GetGreenCrystalLocation = [](int* chapter, int* level)
        {
            *chapter = s_greenChapter;
            *level = s_greenLevel;
            return s_greenChapter >= -1;
        };
        services.UnlockUpTo = [](int count) { Event("unlock " + std::to_string(count)); };
        services.ReloadKillCounts = [] { Event("kill counts"); };
        services.SetSupplyInterval = [](float seconds) { Event("supply " + fwFormat(seconds)); };
        services.SendAnalyticsEvent =
            [](const char* name, const char* const* keys, const int* values, int count)
        {
            std::string text = std::string("analytics ") + name;
            for (int i = 0; i < count; ++i)
            {
                text += std::string(" ") + keys[i] + "=" + std::to_string(values[i]);
            }
            Event(text);
        };
        services.LogPlayEventI = [](const char* event, int) { Event(std::string("play log ") + event); };
        services.UpdateRichPresence = [](const char* text) { Event(std::string("presence ") + text); };
        Meta().SetCampaignServices(services);
        EmberlineHooks& hooks = GetEmberlineHooks();
        hooks.screens.SwitchScreen = [](const char* name) { Event(std::string("switch ") + name); };
        hooks.screens.SendScreenMessage = [](const char* screen, const char* key, const char* value)
        { Event(std::string("message ") + screen + " " + key + "=" + value); };
        // Records the request and finds no type, so definitions are checked by their paths and not
        // by loaded actors.
        hooks.actors.GetActorType = [](const char* name, bool) -> ActorType*
        {
            Event(std::string("actor type ") + name);
            return nullptr;
        };
        // Comes after the services and hooks are in place, so that anything loading sets off
        // reaches the fakes.
        Manager().LoadAllProfiles();
        profile = Manager().GetActiveProfile();
        ASSERT_NE(profile, nullptr);
    }

    void TearDown() override
    {
        Meta().Clear();
        Meta().SetCampaignServices(CampaignServices());
        GameDirector::Get().GetLevelParameters() = LevelParameters();
        ProfileFixture::TearDown();
    }

    // %g drops trailing zeros, so 12.0 is logged as "supply 12".
    static std::string fwFormat(float value)
    {
        char text[32];
        snprintf(text, sizeof(text), "%g", (double)value);
        return text;
    }

    static void CopyFixture(const std::string& name, const std::string& to)
    {
        std::ifstream in(std::string(CV_TEST_DATA_DIR) + "/campaign/" + name, std::ios::binary);
        ASSERT_TRUE(in.good()) << name;
        std::ofstream out(to, std::ios::binary);
        out << in.rdbuf();
    }

    static MetaGame& Meta() { return MetaGame::Get(); }

    // Plays the level of the chapter on the active plane to its win.
    void Win(int chapter, int level, bool tutorialLevel = false)
    {
        Meta().SetChapter(chapter);
        Meta().StartLevel(level);
        // Set between the two calls: StartLevel fills these parameters, so an earlier value would
        // be lost, and OnLevelWon is what needs it.
        GameDirector::Get().GetLevelParameters().tutorialLevel = tutorialLevel;
        Meta().OnLevelWon();
    }

    void SetPlanes(int active, int highest)
    {
        // The highest plane goes straight into the profile, and before the active one is set, so a
        // test can also put the active plane above it.
        profile->SetValueFormat("INFO", "highest_difficulty", "value", "%d", highest);
        Meta().SetActiveDifficulty(active);
    }

    std::string Value(const char* array, const char* node, const char* key) const
    {
        // A std::string must not be built from null, and "(none)" tells an absent value from an
        // empty one.
        const char* text = profile->GetValue(array, node, key);
        return text != nullptr ? text : "(none)";
    }

    // Owned by the manager; a test that shuts the manager down has to fetch it again.
    Profile* profile = nullptr;
};

TEST_F(CampaignProgressTest, AChapterFileBecomesLevelDefinitionsWithTheirDefaults)
{
    Meta().SetChapter(1);
    EXPECT_EQ(Meta().GetCurrentChapter(), 1);
    ASSERT_EQ(Meta().GetLevelCount(), 10);
    const LevelDefinition& first = Meta().GetLevel(0);
    EXPECT_FLOAT_EQ(first.difficulty, 2.5f);
    EXPECT_STREQ(first.gameMode.CStr(), "Waves");
    EXPECT_STREQ(first.title.CStr(), "The Harbour");
    EXPECT_STREQ(first.stage.CStr(), "stages/harbour.xml");
    EXPECT_STREQ(first.intro.CStr(), "intro-harbour.xml");
    EXPECT_STREQ(first.outroAether.CStr(), "outro-aether.xml");
    EXPECT_STREQ(first.outroEldritch.CStr(), "");
    EXPECT_STREQ(first.collectionCategory.CStr(), "relics");
    EXPECT_STREQ(first.collectionPiece.CStr(), "lantern");
    EXPECT_STREQ(first.colorGrading.CStr(), "color-grading/harbour.png");
    // monster_4 is missing: monster_5 is not read.
    ASSERT_EQ(first.monsters.Count(), 3);
    EXPECT_STREQ(first.monsters[0].actorType.CStr(), "actors/monsters/imp.xml");
    EXPECT_EQ(first.monsters[0].probability, 3);
    EXPECT_EQ(first.monsters[0].power, 2);
    EXPECT_STREQ(first.monsters[0].imagePath.CStr(), "actors/monsters/imp.png");
    EXPECT_EQ(first.monsters[1].probability, 1);
    EXPECT_EQ(first.monsters[1].power, 1);
    EXPECT_TRUE(HasEvent("actor type actors/monsters/cultist.xml"));
    // A monster past the gap is not even requested as an actor type.
    EXPECT_FALSE(HasEvent("actor type actors/monsters/after-a-gap.xml"));
    ASSERT_EQ(first.elites.Count(), 1);
    EXPECT_STREQ(first.elites[0].upgrade.CStr(), "elite-monsters/armored.nut");
    // The fallback given to each getter differs from the expected value, so a pass shows that the
    // loader stored the key. The same holds for the defaults of the plain level further down.
    EXPECT_FLOAT_EQ(first.rules.GetFloat("wave_timer", 0), 5.5f);
    EXPECT_FLOAT_EQ(first.rules.GetFloat("supply_timer", 0), 12.0f);
    EXPECT_EQ(first.rules.GetInteger("spawner_count", 0), 6);
    EXPECT_TRUE(first.rules.GetBoolean("disable_mech", false));
    EXPECT_EQ(first.rules.GetInteger("supply_size", 0), 4);
    ASSERT_NE(first.monsterMods, nullptr);

    // Defaults of a level with few nodes.
    const LevelDefinition& plain = Meta().GetLevel(4);
    EXPECT_FLOAT_EQ(plain.difficulty, 1.0f);
    EXPECT_STREQ(plain.intro.CStr(), "");
    EXPECT_EQ(plain.monsters.Count(), 0);
    EXPECT_FLOAT_EQ(plain.rules.GetFloat("wave_timer", 0), 8.0f);
    EXPECT_FLOAT_EQ(plain.rules.GetFloat("supply_timer", 0), 10.0f);
    EXPECT_EQ(plain.rules.GetInteger("spawner_count", 0), 4);
    EXPECT_FALSE(plain.rules.GetBoolean("tutorial_level", true));
    EXPECT_EQ(plain.monsterMods, nullptr);

    // Out of range: the empty default; negative: the first level.
    EXPECT_STREQ(Meta().GetLevel(99).stage.CStr(), "");
    EXPECT_FLOAT_EQ(Meta().GetLevel(99).difficulty, 1.0f);
    // Addresses are compared: a negative index returns the very entry of level 0, not an equal
    // copy.
    EXPECT_EQ(&Meta().GetLevel(-1), &first);
}

TEST_F(CampaignProgressTest, BadValuesAndDuplicateIdsDoNotBreakTheChapter)
{
    Meta().SetChapter(1);
    const LevelDefinition& second = Meta().GetLevel(1);
    // A difficulty that is no number reads as 0; the first of two monster_1 nodes counts.
    EXPECT_FLOAT_EQ(second.difficulty, 0.0f);
    ASSERT_EQ(second.monsters.Count(), 1);
    EXPECT_STREQ(second.monsters[0].actorType.CStr(), "actors/monsters/first.xml");
    EXPECT_EQ(second.monsters[0].probability, 5);
    // The unknown value type is skipped with a report; the boss flag is kept for the world map.
    EXPECT_GE(CountLines("Invalid key value type"), 1);
    EXPECT_TRUE(second.rules.GetBoolean("boss_level", false));
    EXPECT_EQ(second.rules.GetInteger("spawner_count", 0), 4);
    // A second array of an id already read is never reached.
    Meta().LoadChapterFile("meta-game/chapter-with-duplicate.xml");
    // The file was loaded by path, without a chapter number, and its two levels replace the ten of
    // chapter 1.
    ASSERT_EQ(Meta().GetLevelCount(), 2);
    EXPECT_STREQ(Meta().GetLevel(0).title.CStr(), "First");
}

TEST_F(CampaignProgressTest, MissingBrokenAndGappedFilesGiveWhatTheyHold)
{
    struct Case
    {
        const char* path;
        int levels;
    };
    const Case cases[] = {
        {"meta-game/chapter3.xml", 0}, {"meta-game/broken.xml", 0}, {"meta-game/chapter-with-gap.xml", 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        // A missing file and a broken one both show up as zero levels, while the file with a gap
        // still gives two.
        Meta().LoadChapterFile(c.path);
        EXPECT_EQ(Meta().GetLevelCount(), c.levels);
    }
    // A missing chapter still starts its level: with the default definition and an empty stage path.
    Meta().SetChapter(3);
    EXPECT_EQ(Meta().GetLevelCount(), 0);
    // StartLevel limits the index to 0..9 and not to the levels loaded, so index 0 goes through
    // with an empty chapter.
    Meta().StartLevel(0);
    EXPECT_TRUE(HasEvent("message LoadingStage Stage="));
    EXPECT_EQ(GameDirector::Get().GetLevelParameters().chapter, 3);
    // Below -1 nothing is loaded.
    Meta().SetChapter(1);
    // -1 is the chapter number survival runs under; this lower one is ignored, and the ten levels
    // loaded just before stay.
    Meta().SetChapter(-2);
    EXPECT_EQ(Meta().GetLevelCount(), 10);
}

TEST_F(CampaignProgressTest, LevelsOpenInOrderOnAFreshProfile)
{
    Meta().SetActiveDifficulty(0);
    EXPECT_TRUE(Meta().IsLevelAvailable(0, 0));
    EXPECT_FALSE(Meta().IsLevelAvailable(0, 1));
    EXPECT_FALSE(Meta().IsLevelAvailable(1, 0));
    EXPECT_FALSE(Meta().IsLevelCompleted(0, 0));

    // The third argument marks a tutorial level. With it the win of level 2 closes the chapter,
    // which sets the chapter hint to 1 and opens chapter 1.
    Win(0, 0, true);
    EXPECT_TRUE(Meta().IsLevelCompleted(0, 0));
    EXPECT_TRUE(Meta().IsLevelAvailable(0, 1));
    EXPECT_FALSE(Meta().IsLevelAvailable(0, 2));
    Win(0, 1, true);
    EXPECT_FALSE(Meta().IsChapterCompleted(0));
    EXPECT_FALSE(Meta().IsLevelAvailable(1, 0));
    Win(0, 2, true);
    EXPECT_TRUE(Meta().IsChapterCompleted(0));
    EXPECT_EQ(Value("UI_HINTS", "chapter", "show"), "1");
    EXPECT_TRUE(Meta().IsLevelAvailable(1, 0));
    EXPECT_FALSE(Meta().IsLevelAvailable(1, 1));
    // A chapter level 2 is no chapter end without the tutorial flag.
    Win(1, 0);
    Win(1, 1);
    Win(1, 2);
    EXPECT_FALSE(Meta().IsChapterCompleted(1));
    EXPECT_TRUE(Meta().IsLevelAvailable(1, 3));
}

TEST_F(CampaignProgressTest, PlanesBelowAndAboveTheHighest)
{
    struct Case
    {
        int active;
        int highest;
        bool tutorialDone;
        bool tutorialLevel1Open;
        bool chapter1Open;
        bool chapter1Level5Done;
    };
    // The profile holds no completion flags here, so every answer comes from the two plane
    // numbers.
    const Case cases[] = {
        // Plane 1 reached: the tutorial is done, chapter 1 opens through it, the rest follows the flags.
        {1, 1, true, true, true, false},
        // Playing below the highest plane: everything is done and open.
        {0, 2, true, true, true, true},
        // Above the highest: nothing is open or done, but the tutorial counts as done on every higher plane.
        {3, 2, true, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.active);
        SetPlanes(c.active, c.highest);
        // Completed and available are separate answers: in the last case tutorial level 1 counts
        // as done but cannot be opened.
        EXPECT_EQ(Meta().IsLevelCompleted(0, 1), c.tutorialDone);
        EXPECT_EQ(Meta().IsLevelAvailable(0, 1), c.tutorialLevel1Open);
        EXPECT_EQ(Meta().IsLevelAvailable(1, 0), c.chapter1Open);
        EXPECT_EQ(Meta().IsLevelCompleted(1, 5), c.chapter1Level5Done);
    }
}

TEST_F(CampaignProgressTest, TheLastLevelOfAChapterCompletesIt)
{
    SetPlanes(0, 0);
    // There is no chapter file for 3, so the win does not depend on loaded definitions: level
    // index 9 is enough to end the chapter.
    Win(3, 9);
    EXPECT_EQ(Value("CHAPTER_COMPLETED", "chapter_3", "completed"), "1");
    EXPECT_EQ(Value("LEVEL_COMPLETED", "LEVEL_3_9", "completed"), "1");
    EXPECT_EQ(Value("UI_HINTS", "chapter", "show"), "4");
    // 3 tutorial levels + 2 x 10 for chapters 1 and 2 + 10 up to this one = 33.
    EXPECT_TRUE(HasEvent("unlock 33"));
    EXPECT_TRUE(HasEvent("play log LevelCompleted:difficulty_0:chapter_3:Level_9"));
    EXPECT_TRUE(HasEvent("play log FirstPass:difficulty_0:chapter_3:Level_9"));
}

TEST_F(CampaignProgressTest, TheFinalLevelRaisesThePlaneAndClearsTheFlags)
{
    struct Case
    {
        int plane;
        const char* hint;
    };
    const Case cases[] = {{0, "1"}, {1, "(none)"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.plane);
        // The hint is stored under INFO. Without this the "1" of the first round would still be
        // there in the second, which expects none.
        profile->RemoveArray("INFO");
        SetPlanes(c.plane, c.plane);
        // A flag that has to vanish, so the zero counts below show a clearing and not just an
        // empty profile.
        profile->SetValue("LEVEL_COMPLETED", "LEVEL_1_3", "completed", "1");
        // Chapter 4 has a single level, so index 0 is the end of the campaign.
        Win(4, 0);
        EXPECT_EQ(Meta().GetHighestDifficulty(), c.plane + 1);
        EXPECT_EQ(Meta().GetActiveDifficulty(), c.plane + 1);
        EXPECT_EQ(Value("INFO", "active_difficulty", "value"), std::to_string(c.plane + 1));
        EXPECT_EQ(profile->GetNumberOfNodesInArray("LEVEL_COMPLETED"), 0);
        EXPECT_EQ(profile->GetNumberOfNodesInArray("CHAPTER_COMPLETED"), 0);
        EXPECT_EQ(Value("INFO", "UI_HINTS", "difficulty_levels"), c.hint);
        // The new plane starts with the tutorial done and chapter 1 closed past its first level.
        EXPECT_TRUE(Meta().IsLevelAvailable(1, 0));
        EXPECT_FALSE(Meta().IsLevelAvailable(1, 1));
    }
}

TEST_F(CampaignProgressTest, ReplayingBelowTheHighestPlaneStillPaysItsRewards)
{
    SetPlanes(1, 2);
    // Starts from no flags, so a count of 0 after the win means nothing was recorded.
    profile->RemoveArray("LEVEL_COMPLETED");
    Win(1, 0);
    EXPECT_EQ(profile->GetNumberOfNodesInArray("LEVEL_COMPLETED"), 0);
    EXPECT_EQ(Meta().GetHighestDifficulty(), 2);
    EXPECT_TRUE(HasEvent("unlock 38"));
    EXPECT_FALSE(HasEvent("play log FirstPass:difficulty_1:chapter_1:Level_0"));
    // The collection reward: once, with the message to the level-ended screen.
    EXPECT_EQ(Value("COLLECTIBLES", "relics", "lantern"), "1");
    EXPECT_TRUE(HasEvent("message LevelEnded ITEM="));
    // HasEvent searches the whole list, so the first win's message has to go before its absence
    // can be checked.
    Events().clear();
    Win(1, 0);
    EXPECT_FALSE(HasEvent("message LevelEnded ITEM="));
}

TEST_F(CampaignProgressTest, UnlockCountsFollowThePlaceInTheCampaign)
{
    struct Case
    {
        int chapter;
        int level;
        int plane;
        int count;
    };
    // On plane 0 the count is the level's place in the campaign, counted from 1: chapter 1 starts
    // at 4, after the 3 tutorial levels, and each full chapter adds 10, so chapter 3 level 9 is 3
    // + 20 + 10 = 33 and chapter 4 level 0 is 34. Plane 1 goes on from there: 34 + 4 = 38. Planes
    // 2 and 3 do not keep rising: the same level gives 35 and 4.
    const Case cases[] = {{0, 2, 0, 3},  {1, 0, 0, 4}, {4, 0, 0, 34}, {1, 0, 1, 38},
                          {1, 0, 2, 35}, {1, 0, 3, 4}, {3, 9, 0, 33}, {0, 0, 0, 1}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(MetaGame::GetUnlockCount(c.chapter, c.level, c.plane), c.count)
            << c.chapter << " " << c.level << " " << c.plane;
    }
}

TEST_F(CampaignProgressTest, StartingALevelFillsTheDirectorAndLoadsTheStage)
{
    SetPlanes(2, 2);
    s_collected = 2;
    s_greenChapter = 1;
    s_greenLevel = 0;
    Meta().SetChapter(1);
    // A leftover from an earlier level; StartLevel has to bring it back to 0.
    GameDirector::Get().GetLevelState().crystals = 9;
    Meta().StartLevel(0);
    // A reference into the director, so the checks after the second StartLevel see the new values
    // without fetching it again.
    LevelParameters& p = GameDirector::Get().GetLevelParameters();
    EXPECT_EQ(p.levelCrystalCount, 4);
    EXPECT_TRUE(p.greenCrystalHere);
    EXPECT_EQ(p.gameType, 0);
    EXPECT_EQ(p.spawnerCount, 6);
    EXPECT_FLOAT_EQ(p.waveTimer, 5.5f);
    EXPECT_TRUE(p.abilityLocked);
    EXPECT_TRUE(p.teleportLocked);
    EXPECT_TRUE(p.mechDisabled);
    EXPECT_FALSE(p.survival);
    EXPECT_EQ(p.level, 0);
    EXPECT_EQ(p.chapter, 1);
    EXPECT_EQ(p.difficulty, 2);
    EXPECT_STREQ(p.colorGrading.CStr(), "color-grading/harbour.png");
    EXPECT_EQ(GameDirector::Get().GetLevelState().crystals, 0);
    EXPECT_EQ(Meta().GetCurrentLevel(), 0);
    EXPECT_EQ(Meta().GetLevelMonsters().Count(), 3);
    EXPECT_FLOAT_EQ(Meta().GetDifficultyPosition(), 2.5f);
    EXPECT_FLOAT_EQ(Meta().GetMonsterModifierSet().GetFloat("health_increase", 0), 0.5f);
    EXPECT_TRUE(HasEvent("supply 12"));
    EXPECT_TRUE(HasEvent("presence Story"));
    EXPECT_TRUE(HasEvent("actor type actors/props/altar.xml"));
    EXPECT_TRUE(HasEvent("analytics LevelStart LevelNumber=0 LevelDifficulty=2 PlayerNum=0"));
    EXPECT_TRUE(HasEvent("switch LoadingStage"));
    EXPECT_TRUE(HasEvent("message LoadingStage Stage=stages/harbour.xml"));

    // Meta perks lift the locks; the level's rule still takes the mech away.
    s_allMetaPerks = true;
    Meta().StartLevel(4);
    EXPECT_FALSE(p.abilityLocked);
    EXPECT_FALSE(p.teleportLocked);
    EXPECT_FALSE(p.mechDisabled);
    // The fake still places the green crystal at chapter 1, level 0, and this is level 4.
    EXPECT_FALSE(p.greenCrystalHere);

    // Outside 0..9 nothing happens.
    Events().clear();
    // With the list emptied first, a single call to a recording fake would show. The current level
    // stays the 4 of the last start that went through.
    Meta().StartLevel(10);
    Meta().StartLevel(-1);
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(Meta().GetCurrentLevel(), 4);
}

TEST_F(CampaignProgressTest, LevelCrystalsByPlane)
{
    struct Case
    {
        int plane;
        bool collector;
        int collected;
        int crystals;
    };
    // Plane 0 gives none without the collector perk and one with it. Plane 2 gives 6 less those
    // collected: 6 - 2 = 4, with no extra for the perk. Three collected on plane 1 leave 0.
    const Case cases[] = {
        {0, false, 0, 0}, {0, true, 0, 1}, {2, false, 0, 6}, {2, true, 2, 4}, {1, false, 3, 0}};
    Meta().SetChapter(1);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.plane);
        SetPlanes(c.plane, c.plane);
        s_crystalCollector = c.collector;
        s_collected = c.collected;
        Meta().StartLevel(1);
        EXPECT_EQ(GameDirector::Get().GetLevelParameters().levelCrystalCount, c.crystals);
    }
}

TEST_F(CampaignProgressTest, SurvivalAndTheCoopReset)
{
    Meta().SetChapter(1);
    Meta().StartLevel(0);
    // Makes the 0 below meaningful: there was a roster to lose.
    ASSERT_GT(Meta().GetLevelMonsters().Count(), 0);
    Meta().PlaySurvival();
    // Without a survival file there is no roster; the campaign level's monsters do not carry over.
    EXPECT_EQ(Meta().GetLevelMonsters().Count(), 0);
    LevelParameters& p = GameDirector::Get().GetLevelParameters();
    EXPECT_EQ(p.gameType, 1);
    EXPECT_TRUE(p.survival);
    EXPECT_FLOAT_EQ(p.waveTimer, 6.0f);
    EXPECT_FALSE(p.mechDisabled);
    EXPECT_EQ(Meta().GetCurrentChapter(), -1);
    EXPECT_EQ(Meta().GetCurrentLevel(), -1);
    EXPECT_TRUE(HasEvent("supply 20"));
    EXPECT_TRUE(HasEvent("presence Survival"));
    EXPECT_TRUE(HasEvent("message LoadingStage Stage=stages/eldritch-land.xml"));
    // No level: winning records nothing.
    Events().clear();
    // Survival runs as chapter -1, level -1, and with those OnLevelWon returns without a log line,
    // an unlock or an analytics event.
    Meta().OnLevelWon();
    EXPECT_TRUE(Events().empty());

    SetPlanes(2, 2);
    // Marked unchanged so that the last check shows Reset works in memory: the active plane goes
    // to 0 and the tutorial's three levels are loaded, but the profile is not marked for saving.
    profile->SetDirty(false);
    Meta().Reset();
    EXPECT_EQ(Meta().GetActiveDifficulty(), 0);
    EXPECT_EQ(Meta().GetCurrentChapter(), 0);
    EXPECT_EQ(Meta().GetLevelCount(), 3);
    EXPECT_FALSE(profile->IsDirty());
}

// Survival plays one of the stages its level names ("stage", then "stage_2", "stage_3", ... up to the first gap),
// at random, never the one it played last time when it names more than one.
TEST_F(CampaignProgressTest, SurvivalPlaysAnotherOfItsStagesEachTime)
{
    struct Case
    {
        const char* nodes;
        std::set<std::string> stages;
    };
    // There is no stage_4, so stage_5 in the first case lies behind the gap and must not be
    // played.
    const Case cases[] = {
        {"<node id=\"stage\" value=\"stages/a.xml\"/><node id=\"stage_2\" value=\"stages/b.xml\"/>"
         "<node id=\"stage_3\" value=\"stages/c.xml\"/><node id=\"stage_5\" value=\"stages/gap.xml\"/>",
         {"stages/a.xml", "stages/b.xml", "stages/c.xml"}},
        {"<node id=\"stage\" value=\"stages/a.xml\"/>", {"stages/a.xml"}},
        // None named: the first arena.
        {"<node id=\"title\" value=\"Survival\"/>", {"stages/eldritch-land.xml"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nodes);
        Meta().Clear();
        {
            // The end of the block closes the stream, which writes the file out before
            // PlaySurvival reads it.
            std::ofstream out(directory + "/bundle/meta-game/survival.xml", std::ios::binary);
            out << "<?xml version=\"1.0\"?><root><array id=\"LEVEL_1\">" << c.nodes << "</array></root>";
        }
        // The path is the same in each case, so the database of the previous round is released;
        // otherwise it could be served again.
        DataManager::GetFrameworkInstance()->ReleaseDatabaseByName("meta-game/survival.xml");
        std::vector<std::string> played;
        // With three stages and even picks between the two others, the chance that 30 runs leave
        // one out is about 1 in 270 million.
        for (int run = 0; run < 30; ++run)
        {
            Events().clear();
            Meta().PlaySurvival();
            for (const std::string& event : Events())
            {
                if (event.rfind("message LoadingStage Stage=", 0) == 0)
                {
                    played.push_back(event.substr(strlen("message LoadingStage Stage=")));
                }
            }
        }
        ASSERT_EQ(played.size(), 30u);
        EXPECT_EQ(std::set<std::string>(played.begin(), played.end()), c.stages) << "every stage is played";
        // A file with a single stage repeats it by necessity, so the comparison applies to the
        // longer lists.
        for (size_t i = 1; i < played.size() && c.stages.size() > 1; ++i)
        {
            EXPECT_NE(played[i], played[i - 1]) << "the same stage twice in a row";
        }
    }
}

// The survival file's rules size survival's waves: its creature count multiplier and spawner count; a file
// without them keeps 1.0 and 4 spawners.
TEST_F(CampaignProgressTest, SurvivalTakesItsFilesCreatureCountMultiplierAndSpawners)
{
    struct Case
    {
        const char* rules;
        float multiplier;
        int spawners;
    };
    const Case cases[] = {
        {"<node id=\"node_rules\" key_FLOAT_creature_count_multiplier=\"0.25\" key_INTEGER_spawner_count=\"2\"/>",
         0.25f, 2},
        {"", 1.0f, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rules);
        Meta().Clear();
        {
            std::ofstream out(directory + "/bundle/meta-game/survival.xml", std::ios::binary);
            out << "<?xml version=\"1.0\"?><root><array id=\"LEVEL_1\"><node id=\"stage\" value=\"stages/a.xml\"/>"
                << c.rules << "</array></root>";
        }
        DataManager::GetFrameworkInstance()->ReleaseDatabaseByName("meta-game/survival.xml");
        // A value that neither case expects, so 1.0 in the second case proves that PlaySurvival
        // writes the default and does not keep what an earlier level left.
        GameDirector::Get().GetLevelParameters().creatureCountMultiplier = 3.0f;
        Meta().PlaySurvival();
        const LevelParameters& p = GameDirector::Get().GetLevelParameters();
        EXPECT_FLOAT_EQ(p.creatureCountMultiplier, c.multiplier);
        EXPECT_EQ(p.spawnerCount, c.spawners);
        EXPECT_FLOAT_EQ(p.waveTimer, 6.0f);
    }
}

TEST_F(CampaignProgressTest, ProgressOutlivesTheProgram)
{
    Meta().SetActiveDifficulty(0);
    Win(0, 0, true);
    // Saving may still be running; the reload further down must find the finished profile.
    Manager().WaitForSaving();
    Manager().Shutdown();
    // Drops what MetaGame holds in memory, so the checks below are answered from the reloaded
    // profile.
    Meta().Clear();
    Manager().LoadAllProfiles();
    // Fetched again because the pointer from SetUp dates from before the Shutdown.
    profile = Manager().GetActiveProfile();
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(Value("LEVEL_COMPLETED", "LEVEL_0_0", "completed"), "1");
    EXPECT_TRUE(Meta().IsLevelCompleted(0, 0));
    EXPECT_TRUE(Meta().IsLevelAvailable(0, 1));
    EXPECT_EQ(Meta().GetPlaneName(), std::string("Normal Plane"));
}

TEST_F(CampaignProgressTest, TheDirectorAndTheFrameworkReachTheCampaignThroughTheInstalledHooks)
{
    // Copies, since installing the hooks changes the live tables; they go back at the end of the
    // test.
    cv_game_manager_hooks_t savedManager = *CVI_GetGameManagerHooks();
    DirectorServices savedServices = GameDirector::Get().Services();
    Rules_InstallProgressHooks();
    DirectorServices& services = GameDirector::Get().Services();
    EmberlineRulesHooks& rules = GetEmberlineHooks().rules;
    ASSERT_NE(services.StartCampaignLevel, nullptr);
    ASSERT_NE(rules.SetActiveDifficulty, nullptr);

    profile->SetValue("INFO", "highest_difficulty", "value", "1");
    EXPECT_EQ(rules.GetHighestDifficulty(), 1);
    rules.SetActiveDifficulty(1);
    EXPECT_EQ(Meta().GetActiveDifficulty(), 1);
    Meta().SetChapter(4);
    services.StartCampaignLevel(0);
    EXPECT_TRUE(HasEvent("message LoadingStage Stage=stages/level-1.xml"));
    EXPECT_EQ(services.GetCurrentLevelIndex(), 0);
    EXPECT_EQ(services.GetLevelCount(), 1);
    EXPECT_TRUE(services.IsBatteryLevel());
    EXPECT_STREQ(services.GetOutroFile(1), "");
    services.OnCampaignLevelWon();
    // The final level on the highest plane opens the next one, where only the tutorial counts as done.
    EXPECT_EQ(Meta().GetHighestDifficulty(), 2);
    EXPECT_FALSE(services.IsLevelCompleted(1, 9));
    EXPECT_TRUE(services.IsLevelCompleted(0, 1));

    GameDirector::Get().Services() = savedServices;
    CVI_SetGameManagerHooks(&savedManager);
}

TEST_F(CampaignProgressTest, PlaneNamesComeFromTheGameTexts)
{
    GameTexts& texts = GetGameTexts();
    // The plane names have to come out even before Localize has built the table.
    texts.Clear();
    struct Case
    {
        int plane;
        const char* name;
    } cases[] = {{0, "Normal Plane"}, {1, "Aether Plane"}, {2, "Eldritch Plane"},
                 {3, "Dreamlands"},   {7, "Dreamlands"},   {-1, ""}};
    for (const Case& c : cases)
    {
        // Planes 3 and 7 share the last name, and a negative one has none.
        Meta().SetActiveDifficulty(c.plane);
        EXPECT_STREQ(Meta().GetPlaneName(), c.name) << c.plane;
    }
    // Built: copies of the translations (here the sources, no language is loaded), in the table's order.
    texts.Localize();
    EXPECT_STREQ(texts.Get(GAME_TEXT_WEAPON_TOOLTIP), "Weapon");
    EXPECT_STREQ(texts.Get(GAME_TEXT_QUALITY_LOW), "Low");
    EXPECT_STREQ(texts.Get(GAME_TEXT_SURVIVAL), "Survival");
    // GAME_TEXT_COUNT and -1 lie outside the table at either end; both give an empty text instead
    // of reading past it.
    EXPECT_STREQ(texts.Get(GAME_TEXT_COUNT), "");
    EXPECT_STREQ(texts.Get(-1), "");
    texts.Clear();
}
} // namespace
