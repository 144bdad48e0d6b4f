// Difficulty scaling: the position between the chapter's ratings, the plane bases, the creature modifier
// set, weighted picks of monsters and elites, and the plane factor of rewards.
#include "../RulesTestSupport.h"

#include "rules/progress/MetaGame.h"

using namespace rulestest;

namespace
{
// The hooks installed in SetUp read these file-level variables when they are called, so a test can
// change the player count or load a stage after the hooks are in place. SetUp resets all three,
// which keeps one test's values out of the next.
int s_players = 1;
bool s_stageLoaded = false;
int s_perkSetups = 0;

class DifficultyTest : public ProfileFixture
{
  protected:
    void SetUp() override
    {
        ProfileFixture::SetUp();
        s_players = 1;
        s_stageLoaded = false;
        s_perkSetups = 0;
        // MetaGame::Get() hands out one shared object. Clearing comes before the hooks are set and
        // before a test loads its own ratings, elites or monsters, because each test counts on
        // starting without those of the last.
        Meta().Clear();
        DifficultyDirectorHooks hooks = {};
        hooks.GetNumberOfPlayers = [] { return s_players; };
        hooks.IsStageLoaded = [] { return s_stageLoaded; };
        hooks.SetupDifficultyPerk = [] { ++s_perkSetups; };
        Meta().SetDirectorHooks(hooks);
    }

    void TearDown() override
    {
        Meta().Clear();
        ProfileFixture::TearDown();
    }

    static MetaGame& Meta() { return MetaGame::Get(); }

    // A chapter file's DIFFICULTY array from MINIMUM 1 (all 0) to MAXIMUM 5 (all 1), unless told otherwise.
    void LoadRatings(int minimum = 1, int maximum = 5)
    {
        // Dropping the array first means a second call in the same test, such as LoadRatings(3,
        // 3), starts without the earlier nodes.
        chapter.RemoveArray("DIFFICULTY");
        chapter.SetValueFormatted("DIFFICULTY", "MINIMUM", "rating", "%d", minimum);
        chapter.SetValueFormatted("DIFFICULTY", "MAXIMUM", "rating", "%d", maximum);
        Meta().LoadDifficultyRatings(chapter.GetArray("DIFFICULTY"));
    }

    float Modifier(int which) const { return Meta().GetCreatureModifier(which); }

    DMDatabase chapter;
};

TEST_F(DifficultyTest, ThePositionMovesBetweenTheRatings)
{
    struct Case
    {
        float position;
        float t;
    };
    // The expected t is (position - minimum) / (maximum - minimum), held between 0 and 1. With
    // ratings 1 to 5, position 2 gives (2 - 1) / 4 = 0.25, while 0 ends at 0 and 9 at 1.
    const Case cases[] = {{3.0f, 0.5f}, {0.0f, 0.0f}, {9.0f, 1.0f}, {1.0f, 0.0f}, {2.0f, 0.25f}};
    LoadRatings();
    // Once ratings are loaded, and before a test sets a position, the position reads as the
    // minimum rating.
    EXPECT_FLOAT_EQ(Meta().GetDifficultyPosition(), 1.0f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.position);
        Meta().SetDifficultyPosition(c.position);
        EXPECT_FLOAT_EQ(Modifier(CREATURE_SPEED), c.t);
        // Damage is the one modifier of these three with a base above zero on the lowest plane: at
        // position 3 it is 0.3 + 0.5 = 0.8.
        EXPECT_FLOAT_EQ(Modifier(CREATURE_DAMAGE), 0.3f + c.t);
        EXPECT_FLOAT_EQ(Modifier(CREATURE_PROJECTILE_DAMAGE), c.t);
    }
    // Equal ratings: all or nothing around the rating.
    LoadRatings(3, 3);
    // With minimum and maximum both 3 the range is zero and the usual division has no meaning. The
    // result is a step instead: 2.9 gives 0, and 3.0 itself already counts as the maximum.
    Meta().SetDifficultyPosition(2.9f);
    EXPECT_FLOAT_EQ(Modifier(CREATURE_HEALTH), 0.0f);
    Meta().SetDifficultyPosition(3.0f);
    EXPECT_FLOAT_EQ(Modifier(CREATURE_HEALTH), 1.0f);
}

TEST_F(DifficultyTest, PlaneZeroAtTheMinimumAndTheExtraHealthOfCoop)
{
    LoadRatings();
    Meta().SetActiveDifficulty(0);
    Meta().SetDifficultyPosition(0.0f);
    EXPECT_FLOAT_EQ(Modifier(CREATURE_DAMAGE), 0.3f);
    for (int which : {CREATURE_SPEED, CREATURE_MELEE_ATTACK_SPEED, CREATURE_HEALTH, CREATURE_FIRE_RATE,
                      CREATURE_PROJECTILE_DAMAGE})
    {
        EXPECT_FLOAT_EQ(Modifier(which), 0.0f) << which;
    }
    // Each player beyond the first adds 0.5 health here: two players give 0.5, four give 3 * 0.5 =
    // 1.5. The position is set again after each change of the count, so the test does not rely on
    // a new count being noticed by itself.
    s_players = 2;
    Meta().SetDifficultyPosition(0.0f);
    EXPECT_FLOAT_EQ(Modifier(CREATURE_HEALTH), 0.5f);
    s_players = 4;
    Meta().SetDifficultyPosition(0.0f);
    EXPECT_FLOAT_EQ(Modifier(CREATURE_HEALTH), 1.5f);
}

TEST_F(DifficultyTest, PlaneBasesAndTheirCap)
{
    LoadRatings();
    Meta().SetDifficultyPosition(0.0f);
    // At the minimum position t is 0, so the values below are the bare plane bases. Together with
    // the plane 2 values in the next test they fit a fixed step per plane: damage 0.3 + 7 * 0.5 =
    // 3.8, health 7 * 0.5 = 3.5. Speed and fire rate stop early: steps of 0.06 and 0.2 would reach
    // 0.42 and 1.4, but the expected values are 0.3 and 1.0.
    Meta().SetActiveDifficulty(7);
    EXPECT_FLOAT_EQ(Modifier(CREATURE_SPEED), 0.3f);
    EXPECT_FLOAT_EQ(Modifier(CREATURE_FIRE_RATE), 1.0f);
    EXPECT_FLOAT_EQ(Modifier(CREATURE_DAMAGE), 3.8f);
    EXPECT_FLOAT_EQ(Modifier(CREATURE_PROJECTILE_DAMAGE), 7.0f);
    EXPECT_FLOAT_EQ(Modifier(CREATURE_MELEE_ATTACK_SPEED), 0.7f);
    EXPECT_FLOAT_EQ(Modifier(CREATURE_HEALTH), 3.5f);
}

TEST_F(DifficultyTest, ChangingThePlaneKeepsThePositionAndFillsTheSetOnlyWithAStage)
{
    Manager().LoadAllProfiles();
    LoadRatings();
    Meta().SetDifficultyPosition(3.0f);
    // The default of -1 comes back because the set holds no value yet: a position was set, but the
    // stage hook still answers false.
    EXPECT_EQ(Meta().GetCreatureModifierSet().GetFloat("health_increase", -1.0f), -1.0f);
    s_stageLoaded = true;
    // The perk setup is checked as a difference, since calls made earlier in the test may already
    // have raised the counter.
    int setups = s_perkSetups;
    Meta().SetActiveDifficulty(2);
    EXPECT_EQ(s_perkSetups, setups + 1);
    EXPECT_FLOAT_EQ(Meta().GetDifficultyPosition(), 3.0f);
    EXPECT_STREQ(Manager().GetActiveProfile()->GetValue("INFO", "active_difficulty", "value"), "2");
    // The set is held by reference, so the last check sees the change made by
    // IncreaseDifficultyPosition without fetching it again.
    ModifierSet& set = Meta().GetCreatureModifierSet();
    // Each sum below is the base of plane 2 plus t, which is 0.5 for the kept position 3 between
    // ratings 1 and 5.
    EXPECT_FLOAT_EQ(set.GetFloat("speed_increase", -1.0f), 0.12f + 0.5f);
    EXPECT_FLOAT_EQ(set.GetFloat("melee_damage_increase", -1.0f), 1.3f + 0.5f);
    EXPECT_FLOAT_EQ(set.GetFloat("melee_attack_speed_increase", -1.0f), 0.2f + 0.5f);
    EXPECT_FLOAT_EQ(set.GetFloat("health_increase", -1.0f), 1.0f + 0.5f);
    EXPECT_FLOAT_EQ(set.GetFloat("weapon_fire_rate_increase", -1.0f), 0.4f + 0.5f);
    EXPECT_FLOAT_EQ(set.GetFloat("weapon_damage_increase", -1.0f), 2.0f + 0.5f);
    // One increase moves t from 0.5 to 0.75, the same as going from position 3 to 4. The plane
    // base of 1.0 stays as it was.
    Meta().IncreaseDifficultyPosition();
    EXPECT_FLOAT_EQ(set.GetFloat("health_increase", -1.0f), 1.0f + 0.75f);
}

TEST_F(DifficultyTest, AFileWithoutTheArraysLeavesRatingsAndElites)
{
    LoadRatings();
    // Node "a" carries nothing but an upgrade, so it shows the defaults for the other fields:
    // probability 1, minimum difficulty 1 and power 1.
    chapter.SetValue("ELITES", "a", "upgrade", "elite_fast");
    chapter.SetValue("ELITES", "b", "upgrade", "elite_big");
    chapter.SetValue("ELITES", "b", "probability", "4");
    chapter.SetValue("ELITES", "b", "power", "2.5");
    chapter.SetValue("ELITES", "b", "min_difficulty", "3");
    Meta().LoadElites(chapter.GetArray("ELITES"));
    ASSERT_EQ(Meta().GetElites().Count(), 2);
    EXPECT_STREQ(Meta().GetElites()[0].upgrade.CStr(), "elite_fast");
    EXPECT_EQ(Meta().GetElites()[0].probability, 1);
    EXPECT_EQ(Meta().GetElites()[0].minDifficulty, 1);
    EXPECT_FLOAT_EQ(Meta().GetElites()[0].power, 1.0f);
    EXPECT_EQ(Meta().GetElites()[1].probability, 4);
    EXPECT_EQ(Meta().GetElites()[1].minDifficulty, 3);
    EXPECT_FLOAT_EQ(Meta().GetElites()[1].power, 2.5f);

    // A null array stands for a chapter file without that section. It must not empty what was
    // loaded before: both elites remain, and position 3 still gives 0.5 from ratings 1 to 5.
    Meta().LoadElites(nullptr);
    Meta().LoadDifficultyRatings(nullptr);
    EXPECT_EQ(Meta().GetElites().Count(), 2);
    Meta().SetDifficultyPosition(3.0f);
    EXPECT_FLOAT_EQ(Modifier(CREATURE_SPEED), 0.5f);
}

TEST_F(DifficultyTest, PicksFollowTheProbabilities)
{
    // With nothing to choose from, a pick returns an entry whose name is empty, so a caller can
    // test for that.
    EXPECT_TRUE(Meta().PickRandomMonster().actorType.IsEmpty());
    EXPECT_TRUE(Meta().PickRandomElite().upgrade.IsEmpty());
    MonsterEntry rare;
    rare.actorType.Assign("actors/monsters/rare.xml");
    MonsterEntry common;
    common.actorType.Assign("actors/monsters/common.xml");
    common.probability = 3;
    MonsterEntry never;
    never.actorType.Assign("actors/monsters/never.xml");
    never.probability = 0;
    Meta().GetLevelMonsters().Add(rare);
    // The entry with weight 0 sits between the other two, so a pick that mishandles the border
    // between neighbouring weights would show up in the counts.
    Meta().GetLevelMonsters().Add(never);
    Meta().GetLevelMonsters().Add(common);
    srand(5);
    int rareCount = 0;
    int commonCount = 0;
    // The weights are 1, 0 and 3, so about 2000 of the 8000 picks should be rare and 6000 common.
    // The sum check below proves that the zero entry was never picked.
    for (int i = 0; i < 8000; ++i)
    {
        std::string picked = Meta().PickRandomMonster().actorType.CStr();
        rareCount += picked == "actors/monsters/rare.xml" ? 1 : 0;
        commonCount += picked == "actors/monsters/common.xml" ? 1 : 0;
    }
    EXPECT_EQ(rareCount + commonCount, 8000);
    EXPECT_NEAR((double)commonCount / rareCount, 3.0, 0.3);
}

TEST_F(DifficultyTest, RewardsFollowTheHighestPlaneReached)
{
    EXPECT_FLOAT_EQ(MetaGame::GetQuestRewardMultiplier(4), 1.4f);
    Manager().LoadAllProfiles();
    Profile* profile = Manager().GetActiveProfile();
    // The active plane stays at 4 for the whole test, so the changes in reward come from
    // highest_difficulty alone. Before that value is written the reward equals the one for "0":
    // 100 becomes 20.
    Meta().SetActiveDifficulty(4);
    EXPECT_EQ(Meta().GetMissionRewardForDifficulty(100), 20);
    const std::pair<const char*, int> cases[] = {{"0", 20}, {"1", 40}, {"2", 100}, {"3", 120}};
    for (const auto& c : cases)
    {
        profile->SetValue("INFO", "highest_difficulty", "value", c.first);
        EXPECT_EQ(Meta().GetMissionRewardForDifficulty(100), c.second) << c.first;
    }
}
} // namespace
