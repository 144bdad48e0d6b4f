// The director's players and their spawning, the experience curve at its edges, experience gains with
// their level-up effects counted once per addition, the level rewards and the energy held on actors.
#include <cmath>
#include <string>
#include <vector>

#include "../RulesTestSupport.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorType.h"
#include "actors/collision/ActorPerks.h"
#include "actors/types/ActorFlags.h"
#include "rules/progress/Profile.h"
#include "framework/EmberlineCore.h"
#include "rules/director/DeviceTierSettings.h"
#include "rules/director/GameDirector.h"
#include "world/Stage.h"
#include "world/StageMessage.h"

using namespace rulestest;

namespace
{
// The service lambdas in SetUp capture nothing, so they all write to this one log. It is built on
// first use and outlives each test, which is why SetUp empties it.
std::vector<std::string>& Calls()
{
    static std::vector<std::string> calls;
    return calls;
}

// Compares whole strings, so "level 4" does not count "level 40". A call that never came gives 0,
// which lets tests prove silence as well.
int Count(const std::string& call)
{
    int n = 0;
    for (const std::string& c : Calls())
    {
        n += c == call ? 1 : 0;
    }
    return n;
}

// Points into the running fixture's actors. Each test has a fixture object of its own, so SetUp
// must fill these again before anything spawns.
SOActor* s_spawned[4] = {};
// What SetupMech hands to the director; null stands for a level without a mech. A test that wants
// one sets it before SpawnPlayers.
SOActor* s_mech = nullptr;
// Counts the draws and also numbers the perks, so a perk's name tells which draw it came from.
int s_perkDraws = 0;

// The director, its services and the screen hooks are shared by the whole process. Both SetUp and
// TearDown therefore put them back to a known state, so that no test depends on the one before it.
class PlayersExperienceTest : public ProfileFixture
{
  protected:
    void SetUp() override
    {
        ProfileFixture::SetUp();
        Manager().LoadAllProfiles();
        ASSERT_NE(Manager().GetActiveProfile(), nullptr);
        Calls().clear();
        s_perkDraws = 0;
        s_mech = nullptr;
        // Slot i belongs to the player with index i, and 50 hit points let each actor count as
        // living.
        for (int i = 0; i < 4; ++i)
        {
            actors[i].properties.hitPoints = 50.0f;
            s_spawned[i] = &actors[i];
        }
        DeviceTierSettings::Get().DetectFromModel(nullptr);
        Director().Clear();
        DirectorServices& s = Director().Services();
        // Starts from empty services, so a callback left by an earlier test cannot answer; only
        // those set below are present.
        s = DirectorServices();
        // The mask keeps the index within the four slots: 0 to 3 stay as they are, and 5 would
        // become 1.
        s.SpawnPlayerActor = [](Stage*, Player* player) { return s_spawned[player->GetIndex() & 3]; };
        s.GetStartPerkCount = [] { return 2; };
        s.DrawRandomPerk = [] { return String::Format("perk%d", s_perkDraws++); };
        s.SetupMech = [](Stage*, Player*) { return s_mech; };
        s.PlayActorAnimation = [](SOActor*, const char* name)
        { Calls().push_back(std::string("anim ") + name); };
        s.UpdateLevelUpDisplay = [] { Calls().push_back("hud"); };
        s.ShowLevelUpEffect = [](Stage*) { Calls().push_back("effect"); };
        s.OfferLevelUpChoice = [] { Calls().push_back("offer"); };
        s.MissionsCharacterLevel = [](int level) { Calls().push_back("level " + std::to_string(level)); };
        s.MissionsScore = [](float) { Calls().push_back("score"); };
        EmberlineScreenHooks& screens = GetEmberlineHooks().screens;
        screens.PushScreen = [](const char* name, int) { Calls().push_back(std::string("push ") + name); };
        // Accepts screen messages without logging them, so tests that count or expect no calls are
        // not disturbed.
        screens.SendScreenMessage = [](const char*, const char*, const char*) {};
        // At difficulty 2 a gain counts in full, so tests that add 500 can reckon with exactly
        // 500. DifficultyScalesTheGain shows the other factors.
        Director().GetLevelParameters().difficulty = 2;
    }

    void TearDown() override
    {
        // The players hold pointers to this fixture's actors, so they go before the fixture and
        // its actors are destroyed.
        Director().Clear();
        Director().Services() = DirectorServices();
        GetEmberlineHooks().screens = EmberlineScreenHooks();
        ProfileFixture::TearDown();
    }

    static GameDirector& Director() { return GameDirector::Get(); }

    SOActor actors[4];
    Stage stage;
};

TEST_F(PlayersExperienceTest, FifthPlayerIsRefusedAndLookupsStayInRange)
{
    for (int i = 0; i < 4; ++i)
    {
        Player* player = Director().AddPlayer("characters/quillon.xml", GameDirector::kHeroColour);
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(player->GetIndex(), i);
    }
    EXPECT_EQ(Director().AddPlayer("characters/quillon.xml", GameDirector::kHeroColour), nullptr);
    EXPECT_EQ(Director().GetNumberOfPlayers(), 4);
    // With four players the valid indices are 0 to 3; -1 and 4 are the first values outside on
    // either side.
    EXPECT_EQ(Director().GetPlayer(-1), nullptr);
    EXPECT_EQ(Director().GetPlayer(4), nullptr);
    EXPECT_EQ(Director().GetPlayerActor(4, true), nullptr);
    // None of these players has spawned, so their own actors are null too. A plain pointer
    // comparison would match player 0 here; null has to be turned away first.
    EXPECT_EQ(Director().GetPlayerIndexOfActor(nullptr), -1);
}

TEST_F(PlayersExperienceTest, SpawningWithoutAStageDoesNothing)
{
    Director().AddPlayer("characters/quillon.xml", GameDirector::kHeroColour);
    // The missing stage is noticed before anything happens: no actor is set, no perk is drawn and
    // no service is called.
    EXPECT_FALSE(Director().SpawnPlayers(nullptr));
    EXPECT_EQ(Director().GetPlayer(0)->GetActor(), nullptr);
    EXPECT_EQ(s_perkDraws, 0);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(PlayersExperienceTest, SpawningGivesActorsStartPerksAndMountsTheMech)
{
    SOActor mech;
    mech.properties.hitPoints = 200.0f;
    // Must come before SpawnPlayers, as the SetupMech lambda reads the pointer when it is called.
    s_mech = &mech;
    Director().AddPlayer("characters/quillon.xml", GameDirector::kHeroColour);
    Director().AddPlayer("characters/quillon.xml", GameDirector::kHeroColour);
    ASSERT_TRUE(Director().SpawnPlayers(&stage));

    EXPECT_EQ(Director().GetPlayerActor(1, true), &actors[1]);
    // The start perks are drawn once and the same set goes to both players. Drawing for each
    // player would have given one of them perk2 and perk3.
    EXPECT_EQ(Director().GetPlayer(1)->GetPerksString(), String("perk0;perk1"));
    EXPECT_EQ(Director().GetPlayer(0)->GetPerksString(), String("perk0;perk1"));
    // Player 0 rides the mech: the mech answers for it where the mech is preferred.
    EXPECT_EQ(Director().GetPlayerActor(0, false), &actors[0]);
    EXPECT_EQ(Director().GetPlayerActor(0, true), &mech);
    // The index lookup knows a rider only by the mech, so his own actor gives -1, whereas
    // FindPlayerByActor still finds him by his own body.
    EXPECT_EQ(Director().GetPlayerIndexOfActor(&mech), 0);
    EXPECT_EQ(Director().GetPlayerIndexOfActor(&actors[0]), -1);
    EXPECT_EQ(Director().FindPlayerByActor(&actors[0]), Director().GetPlayer(0));
    // Two players spawned, yet the landing plays once and adds a single slowdown.
    EXPECT_EQ(Count("anim touchdown"), 1);
    ASSERT_EQ(Director().GetTimeDilations().Count(), 1);
    EXPECT_TRUE(Director().GetTimeDilations()[0].name.Equals("Touchdown"));
    EXPECT_FLOAT_EQ(Director().GetTimeDilations()[0].amount, 0.7f);

    // Player 0's own actor still has 50 hit points, but while he rides the mech's hit points
    // decide. Only player 1 is left.
    mech.properties.hitPoints = 0.0f;
    EXPECT_EQ(Director().CountLivingPlayers(), 1);
}

// The level's one mech may carry any player: the second player riding it, the mech answers for him.
TEST_F(PlayersExperienceTest, TheSecondPlayerInTheMechIsFoundByIt)
{
    SOActor mech;
    mech.properties.hitPoints = 200.0f;
    s_mech = &mech;
    Director().AddPlayer("characters/quillon.xml", GameDirector::kHeroColour);
    Director().AddPlayer("characters/quillon.xml", GameDirector::kHeroColour);
    ASSERT_TRUE(Director().SpawnPlayers(&stage));
    // Player 0 climbed out, player 1 in, as their logic reports it.
    Director().GetPlayer(0)->SetRidingMech(false);
    Director().GetPlayer(1)->SetRidingMech(true);

    EXPECT_EQ(Director().GetPlayerActor(1, true), &mech);
    EXPECT_EQ(Director().GetPlayerActor(1, false), &actors[1]);
    // The mech is preferred here too, but player 0 no longer rides it, so his own actor answers.
    EXPECT_EQ(Director().GetPlayerActor(0, true), &actors[0]);
    EXPECT_EQ(Director().FindPlayerByActor(&mech), Director().GetPlayer(1));
    EXPECT_EQ(Director().GetPlayerIndexOfActor(&mech), 1);
    mech.properties.hitPoints = 0.0f;
    EXPECT_EQ(Director().CountLivingPlayers(), 1) << "the second player's ride is his life";
}

TEST_F(PlayersExperienceTest, StartPerksAreDrawnEvenWithoutPlayers)
{
    // The draw does not hang on the number of players: with a stage given, the call succeeds and
    // both perks are drawn though nobody receives them.
    EXPECT_TRUE(Director().SpawnPlayers(&stage));
    EXPECT_EQ(s_perkDraws, 2);
}

TEST_F(PlayersExperienceTest, CurveAtItsEdges)
{
    struct Case
    {
        float xp;
        int shownLevel;
    };
    // The rows fit a curve of (xp / 1000) to the power 4/7, with the shown level one above its
    // whole part. 3363 gives just under 2 and shows level 2; 3365 gives just over 2 and shows
    // level 3.
    const Case cases[] = {
        {0.0f, 1},
        {999.0f, 1},
        {1000.0f, 2},
        {3363.0f, 2},
        {3365.0f, 3},
        {6841.0f, 4},
        // Negative and broken totals count as none.
        {-5000.0f, 1},
        {NAN, 1},
        {-INFINITY, 1},
    };
    for (const Case& c : cases)
    {
        Director().SetExperience(c.xp);
        EXPECT_EQ(Director().GetLevel(), c.shownLevel) << c.xp;
        EXPECT_EQ(Director().GetNextLevelNumber(), c.shownLevel) << c.xp;
        // Also fails for NaN, since no comparison with NaN is true. A negative base with a
        // fractional power would give just that.
        EXPECT_GE(Director().XPToLevel(c.xp), 0.0f) << c.xp;
    }
    // Huge totals give a large but valid level number.
    for (float xp : {3.0e38f, INFINITY})
    {
        // The plain power at 3.0e38 is about 1.9e20, far beyond a 32-bit int, so the level has to
        // be limited before it can become a whole number.
        float level = Director().XPToLevel(xp);
        EXPECT_TRUE(std::isfinite(level)) << xp;
        Director().SetExperience(xp);
        EXPECT_GT(Director().GetLevel(), 1000) << xp;
    }
}

TEST_F(PlayersExperienceTest, SurvivalCurveHasNoStepWherePiecesMeet)
{
    Director().GetLevelParameters().survival = true;
    for (float edge : {35000.0f, 60000.0f, 1000000.0f})
    {
        // nextafter gives the largest float below the edge, so the two calls fall on either side
        // of the joint. A step there would make a tiny gain jump or drop the level.
        float below = Director().XPToLevel(std::nextafter(edge, 0.0f));
        float at = Director().XPToLevel(edge);
        EXPECT_NEAR(below, at, 1e-3f) << edge;
    }
    Director().GetLevelParameters().survival = false;
    // Without survival the same total follows the single power curve, here about 10.4.
    EXPECT_NEAR(Director().XPToLevel(60000.0f), powf(60.0f, 0.5714286f), 1e-4f);
}

TEST_F(PlayersExperienceTest, DifficultyScalesTheGain)
{
    const struct
    {
        int difficulty;
        float gained;
    } cases[] = {{0, 80.0f}, {1, 85.7f}, {2, 100.0f}, {3, 100.0f}};
    for (const auto& c : cases)
    {
        // AddXP adds to the running total, so without this reset the second row would end at 165.7
        // instead of 85.7.
        Director().SetExperience(0.0f);
        Director().GetLevelParameters().difficulty = c.difficulty;
        Director().AddXP(100.0f);
        EXPECT_NEAR(Director().GetExperience(), c.gained, 1e-3f) << c.difficulty;
    }
}

TEST_F(PlayersExperienceTest, TutorialOrLostLevelGainsNothing)
{
    Director().GetLevelParameters().tutorialLevel = true;
    Director().AddXP(5000.0f);
    // The first flag is taken back before the second is set, so each has to stop the gain by
    // itself.
    Director().GetLevelParameters().tutorialLevel = false;
    Director().GetLevelState().lost = true;
    Director().AddXP(5000.0f);
    EXPECT_EQ(Director().GetExperience(), 0.0f);
    // A refused gain does not even refresh the display, unlike a gain too small for a level.
    EXPECT_TRUE(Calls().empty());
}

TEST_F(PlayersExperienceTest, SeveralLevelsInOneGainAreOnePassWithTheHighestLevel)
{
    // Sets the actor by hand instead of spawning, so the level-up animation has an actor to play
    // on and no landing calls enter the log.
    Director().AddPlayer("characters/quillon.xml", GameDirector::kHeroColour)->SetActor(&actors[0]);
    // 500 is about 0.67 on the curve: the display refreshes, but no whole level is crossed.
    Director().AddXP(500.0f);
    EXPECT_EQ(Count("hud"), 1);
    EXPECT_EQ(Count("effect"), 0);

    // 500 + 7000 crosses the first, second and third level-ups at once.
    Director().AddXP(7000.0f);
    // 7500 is about 3.16 on the curve, so three rewards wait and the shown level is 4.
    EXPECT_EQ(Director().GetPendingLevelUps(), 3);
    EXPECT_EQ(Count("level 4"), 1);
    EXPECT_EQ(Count("effect"), 1);
    EXPECT_EQ(Count("anim level_up"), 1);
    EXPECT_EQ(Count("push TutorialOverlay"), 1);
    EXPECT_EQ(Count("score"), 0);

    // The tutorial overlay shows only the first time.
    Director().AddXP(100000.0f);
    EXPECT_EQ(Count("effect"), 2);
    EXPECT_EQ(Count("push TutorialOverlay"), 1);
}

TEST_F(PlayersExperienceTest, RewardsAreTakenOncePerLevelAndCappedAtTheCurve)
{
    Director().SetExperience(1500.0f);
    float curve = Director().XPToLevel(1500.0f);
    EXPECT_EQ(Director().GetPendingLevelUps(), 1);

    StageMessage levelUp;
    // The director recognises a message by comparing its command with this table, so the id and
    // the message must carry the same number.
    g_commandWordIds.ids[CW_LEVEL_UP] = 31;
    levelUp.command = 31;
    Director().OnStageMessage(&levelUp);
    EXPECT_EQ(Count("offer"), 1);

    Director().AcknowledgeLevel();
    EXPECT_EQ(Director().GetAcknowledgedLevel(), 1.0f);
    EXPECT_EQ(Director().GetPendingLevelUps(), 0);
    // 1500 is about 1.26 on the curve. The first call went up a full step to 1; this one stops at
    // 1.26 instead of 2, so a reward not yet earned cannot be used up in advance.
    Director().AcknowledgeLevel();
    EXPECT_EQ(Director().GetAcknowledgedLevel(), curve);

    // No reward pending: no offer, the display still refreshes.
    Calls().clear();
    Director().OnStageMessage(&levelUp);
    EXPECT_EQ(Count("offer"), 0);
    EXPECT_EQ(Count("hud"), 1);
    // The table is global, so it is emptied again for the tests that follow.
    g_commandWordIds = CommandWordIds();
}

TEST_F(PlayersExperienceTest, EnergyLivesOnTheRootOwner)
{
    SOActor* actor = &actors[0];
    EXPECT_EQ(GameDirector::GetEnergy(actor), 0.0f);
    // An actor that was never given energy stays without it: the change neither counts nor creates
    // the key, as the null below shows.
    GameDirector::ChangeEnergy(actor, 5.0f, 0.0f, 10.0f);
    EXPECT_EQ(GameDirector::GetEnergy(actor), 0.0f);
    EXPECT_EQ(actor->keyValues.GetKeyValueFloat("energy"), nullptr);

    GameDirector::SetEnergy(actor, 4.0f);
    // 4 + 20 = 24 is cut to the upper limit 10; then 10 - 30 = -20 is raised to the lower limit 1.
    GameDirector::ChangeEnergy(actor, 20.0f, 0.0f, 10.0f);
    EXPECT_EQ(GameDirector::GetEnergy(actor), 10.0f);
    GameDirector::ChangeEnergy(actor, -30.0f, 1.0f, 10.0f);
    EXPECT_EQ(GameDirector::GetEnergy(actor), 1.0f);
    EXPECT_EQ(GameDirector::GetEnergy(nullptr), 0.0f);
}
TEST_F(PlayersExperienceTest, SupplyAndItemCountsGrow)
{
    ActorType crate("actors/pickups/ammo.xml");
    // The type's name is the key under which the profile keeps the count.
    crate.name = "actors/pickups/ammo.xml";
    actors[1].type = &crate;
    Director().CountSupplyCollected(&actors[1]);
    Director().CountSupplyCollected(&actors[1]);
    Director().CountSupplyCollected(nullptr);
    Profile* profile = Manager().GetActiveProfile();
    EXPECT_STREQ(profile->GetValue("SUPPLIES", "actors/pickups/ammo.xml", "collected"), "2");

    Director().AddPlayer("characters/quillon.xml", GameDirector::kHeroColour)->SetActor(&actors[0]);
    // One pickup counts as one item, whatever the 3 says. The next call counts nothing, as
    // actors[2] belongs to no player.
    Director().OnItemCollected(&actors[0], &actors[1], 3);
    Director().OnItemCollected(&actors[2], &actors[1], 3);
    EXPECT_EQ(Director().GetLevelState().playerStats[0].itemsCollected, 1);
    // The crate type is a local and dies with this test body, while the actor lives on through
    // TearDown.
    actors[1].type = nullptr;
}
// Lets the lookup below, which captures nothing, reach the perks that live in the test body.
ActorPerks* s_actorPerks[4] = {};

TEST_F(PlayersExperienceTest, PlayersXpBonusesAddUpAsOneMultiplier)
{
    PerkDefinition big, small;
    big.id = "big";
    big.modifiers.SetFloat("xp_increase", 0.5f);
    small.id = "small";
    small.modifiers.SetFloat("xp_increase", 0.2f);
    ActorPerks first, second;
    first.AddPerk(&big);
    second.AddPerk(&small);
    s_actorPerks[0] = &first;
    s_actorPerks[1] = &second;
    // Tells the actors apart by their hit points, 50 for the first and 51 for the second. Both are
    // exact as floats, so == holds. The loop further down has to set the same values.
    Actors_SetPerksLookup(
        [](SOActor* actor) -> ActorPerks*
        {
            for (int i = 0; i < 2; ++i)
            {
                if (actor != nullptr && actor->properties.hitPoints == 50.0f + i)
                {
                    return s_actorPerks[i];
                }
            }
            return nullptr;
        });
    for (int i = 0; i < 2; ++i)
    {
        actors[i].properties.hitPoints = 50.0f + i;
        actors[i].SetFlags(actors[i].GetFlags() | ACTOR_FLAG_FRIEND_OR_FOE);
        Director().AddPlayer("characters/quillon.xml", GameDirector::kHeroColour)->SetActor(&actors[i]);
    }
    Director().GetLevelParameters().difficulty = 0;
    // Difficulty 0 gives 0.8, so 100 becomes 136. Multiplying the two bonuses would have given
    // 144.
    Director().AddXP(100.0f);
    // 1 + 0.5 + 0.2, not 1.5 x 1.2.
    EXPECT_NEAR(Director().GetExperience(), 100.0f * 0.8f * 1.7f, 1e-3f);
    // The lookup hands out pointers to first and second, which end with this test, so it is
    // removed before they do.
    Actors_SetPerksLookup(nullptr);
}
} // namespace
