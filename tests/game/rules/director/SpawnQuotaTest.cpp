// The spawn budget: reservations against the living-enemy and shooter caps, releases, spawning at markers
// and spawner actors, stopping the spawners once per level, and clearing an area.
#include <cmath>

#include "../RulesStageSupport.h"
#include "actors/types/ActorFlags.h"
#include "rules/director/SpawnQuota.h"
#include "actors/behaviors/BehaviorServices.h"
#include "rules/modes/WavesMode.h"

using namespace rulestest;

namespace
{
class SpawnQuotaTest : public LevelFixture
{
  protected:
    // The director owns the budget, and its caps and living counts sit in the director's
    // LevelState. Tests set them there and see the effect here.
    SpawnQuota& Quota() { return Director().GetSpawnQuota(); }
};
} // namespace

TEST_F(SpawnQuotaTest, ReserveGrantsWhatTheCapsLeave)
{
    // The grant is the smallest of what is asked, maxEnemies - living - reserved and, for
    // shooters, also maxShooters minus the living shooters, and never below 0. In the first row 60
    // - 58 - 1 leaves 1 of the 5 asked.
    struct Case
    {
        const char* name;
        int maxEnemies, living, reservedBefore;
        int maxShooters, livingShooters;
        int n;
        bool shooter;
        int granted;
    } cases[] = {
        {"room for one", 60, 58, 1, 20, 0, 5, false, 1},
        {"room for all", 60, 10, 0, 20, 0, 5, false, 5},
        {"exactly at the cap", 60, 60, 0, 20, 0, 1, false, 0},
        {"past the cap", 60, 70, 0, 20, 0, 3, false, 0},
        {"shooter cap full", 900, 0, 0, 20, 20, 3, true, 0},
        {"shooter cap leaves two", 900, 0, 0, 20, 18, 5, true, 2},
        {"shooter within the general cap", 60, 59, 0, 20, 0, 5, true, 1},
        {"nothing asked", 60, 0, 0, 20, 0, 0, false, 0},
        {"negative ask", 60, 0, 0, 20, 0, -4, false, 0},
    };
    for (const Case& c : cases)
    {
        // Drops the reservations of the row before, which would otherwise take places from this
        // one.
        Quota().ResetForLevel();
        LevelState& state = Director().GetLevelState();
        state.maxEnemies = c.maxEnemies;
        state.livingEnemies = c.living;
        state.maxShooters = c.maxShooters;
        state.livingShooters = c.livingShooters;
        if (c.reservedBefore > 0)
        {
            ASSERT_EQ(Quota().Reserve(c.reservedBefore, false), c.reservedBefore) << c.name;
        }
        EXPECT_EQ(Quota().Reserve(c.n, c.shooter), c.granted) << c.name;
        EXPECT_EQ(Quota().GetReserved(), c.reservedBefore + c.granted) << c.name;
        // A shooter takes a place in both counts; any other monster takes one only in the general
        // count.
        EXPECT_EQ(Quota().GetReservedShooters(), c.shooter ? c.granted : 0) << c.name;
    }
}

TEST_F(SpawnQuotaTest, ReleaseGivesPlacesBackButNeverBelowZero)
{
    LevelState& state = Director().GetLevelState();
    state.maxEnemies = 5;
    EXPECT_EQ(Quota().Reserve(5, true), 5);
    EXPECT_EQ(Quota().Reserve(1, false), 0);
    // The monsters die before they were counted: their places come back.
    Quota().Release(2, true);
    // Releasing shooters lowers both counts, 5 to 3 each, so the next request for 4 gets the 2
    // places left under the cap of 5.
    EXPECT_EQ(Quota().GetReserved(), 3);
    EXPECT_EQ(Quota().GetReservedShooters(), 3);
    EXPECT_EQ(Quota().Reserve(4, false), 2);
    // Returns five general places only; the three shooter places stay taken until the last
    // release.
    Quota().Release(5, false);
    // A second release of the same places must not open the cap beyond its size.
    Quota().Release(5, false);
    // The general count is already 0 and stays there, while the shooter count still falls from 3
    // to 0. Each count stops at zero by itself.
    Quota().Release(3, true);
    EXPECT_EQ(Quota().GetReserved(), 0);
    EXPECT_EQ(Quota().GetReservedShooters(), 0);
    // Had the double release gone down to -5, the cap of 5 would now grant all 9.
    EXPECT_EQ(Quota().Reserve(9, false), 5);
}

TEST_F(SpawnQuotaTest, MonstersAtAMarkerStandOnACircleAroundIt)
{
    StageObject* marker = AddMarker("spawn_point", 300.0f, 300.0f);
    ActorType* imp = Load("actors/rules/imp.xml");
    // At a marker the four actors exist as soon as the call returns, in spite of the 2 second
    // delay that a spawner actor would wait for.
    EXPECT_EQ(Quota().SpawnAt(marker, imp, 4, "", 2.0f), 4);
    ASSERT_EQ(stage.GetNumberOfActors(), 4);
    // Radius 30 at 0, 90, 180 and 270 degrees from the marker's up direction.
    const float expected[4][2] = {{300.0f, 330.0f}, {330.0f, 300.0f}, {300.0f, 270.0f}, {270.0f, 300.0f}};
    for (int i = 0; i < 4; ++i)
    {
        Vector3 p = stage.GetActorByIndex(i)->transform.position;
        EXPECT_NEAR(p.x, expected[i][0], 1e-3) << i;
        EXPECT_NEAR(p.y, expected[i][1], 1e-3) << i;
    }
    // The monsters are on the stage already, so no place may stay reserved or they would be
    // counted twice.
    EXPECT_EQ(Quota().GetReserved(), 0);

    EXPECT_EQ(Quota().SpawnAt(marker, nullptr, 4, "", 2.0f), 0) << "no actor type";
    EXPECT_EQ(Quota().SpawnAt(nullptr, imp, 4, "", 2.0f), 0) << "no spawner";
}

TEST_F(SpawnQuotaTest, NamedSpawnsAreCutToTenAndSpawnerActorsGetADelayedStart)
{
    g_commandWordIds.ids[CW_START_SPAWN_ENEMY] = 77;
    SOActor* spawner = AddActor("actors/rules/rock.xml", 200.0f, 200.0f);
    ActorType* imp = Load("actors/rules/imp.xml");
    // The text decides the cut: with "frenzied" 25 becomes 10, and with an empty one below all 25
    // are granted.
    EXPECT_EQ(Quota().SpawnAt(spawner, imp, 25, "frenzied", 2.0f), 10);
    EXPECT_EQ(Quota().GetReserved(), 10) << "the spawner's behaviour releases them once they exist";
    StageDelayedMessage* pending = stage.FindDelayedMessage(spawner, 77, 10);
    ASSERT_NE(pending, nullptr);
    EXPECT_TRUE(pending->message.text.Equals("frenzied"));
    // The message carries the type itself, so the spawner's behaviour knows what to make when it
    // arrives.
    EXPECT_EQ(pending->message.data, imp);
    // The delay is given in seconds and kept in milliseconds: 2.0 becomes 2000.
    EXPECT_EQ(pending->dueTime - pending->startTime, 2000u);
    EXPECT_EQ(Quota().SpawnAt(spawner, imp, 25, "", 0.0f), 25) << "unnamed spawns are not cut";
    g_commandWordIds = CommandWordIds();
}

TEST_F(SpawnQuotaTest, SpawnersRegisterInOrderAndStopOncePerLevel)
{
    g_commandWordIds.ids[CW_DISABLE] = 55;
    SOActor* a = AddActor("actors/rules/rock.xml", 100.0f, 100.0f);
    SOActor* b = AddActor("actors/rules/rock.xml", 200.0f, 100.0f);
    Quota().RegisterSpawner(a);
    Quota().RegisterSpawner(nullptr);
    Quota().RegisterSpawner(b);
    // The list takes the same spawner twice but leaves out null, hence three entries: a, b, a.
    Quota().RegisterSpawner(a);
    EXPECT_EQ(Quota().GetNumberOfSpawners(), 3);
    // Removes one of the two entries for a, so both spawners can still be picked below.
    Quota().UnregisterSpawner(a);
    EXPECT_EQ(Quota().GetNumberOfSpawners(), 2);
    for (int i = 0; i < 20; ++i)
    {
        StageObject* picked = Quota().GetRandomSpawner();
        EXPECT_TRUE(picked == a || picked == b);
    }

    // The actors may already have messages waiting, so only the growth is checked: one more for
    // each of the two spawners.
    int queued = a->GetNumberOfQueuedMessages() + b->GetNumberOfQueuedMessages();
    Quota().StopSpawners();
    EXPECT_TRUE(Quota().IsStopped());
    EXPECT_EQ(a->GetNumberOfQueuedMessages() + b->GetNumberOfQueuedMessages(), queued + 2);
    // The newest message is last in the queue, and it carries the disable command.
    EXPECT_EQ(a->messages[a->GetNumberOfQueuedMessages() - 1].command, 55);
    Quota().StopSpawners();
    EXPECT_EQ(a->GetNumberOfQueuedMessages() + b->GetNumberOfQueuedMessages(), queued + 2)
        << "once per level";
    Quota().ResetForLevel();
    EXPECT_FALSE(Quota().IsStopped());
    EXPECT_EQ(Quota().GetNumberOfSpawners(), 0);
    EXPECT_EQ(Quota().GetRandomSpawner(), nullptr);

    // A spawner that is gone answers null.
    Quota().RegisterSpawner(a);
    // The entry outlives its actor. The lookup has to notice that and must not hand out a pointer
    // to a deleted object.
    stage.DeleteStageObject(a);
    EXPECT_EQ(Quota().GetRandomSpawner(), nullptr);
    g_commandWordIds = CommandWordIds();
}

TEST_F(SpawnQuotaTest, CanSpawnEnemiesFollowsTheCapAndTheSetting)
{
    LevelState& state = Director().GetLevelState();
    state.maxEnemies = 3;
    state.livingEnemies = 2;
    EXPECT_TRUE(Director().CanSpawnEnemies());
    // The cap itself is already full: 2 of 3 leaves room, 3 of 3 does not.
    state.livingEnemies = 3;
    EXPECT_FALSE(Director().CanSpawnEnemies());
    // With no enemy living, only the setting below can be the reason for the refusal.
    state.livingEnemies = 0;
    GetEmberlineCore().GetEngineSettings().SetBoolean("update_game_mode", false);
    EXPECT_FALSE(Director().CanSpawnEnemies());
}

TEST_F(SpawnQuotaTest, ClearAreaPushesActorsOutAndMovesCollectibles)
{
    SOActor* imp = AddActor("actors/rules/imp.xml", 340.0f, 300.0f);
    SOActor* heavy = AddActor("actors/rules/heavy.xml", 300.0f, 260.0f);
    SOActor* rock = AddActor("actors/rules/rock.xml", 310.0f, 300.0f);
    SOActor* centred = AddActor("actors/rules/imp.xml", 300.0f, 300.0f);
    SOActor* gem = AddActor("actors/rules/gem.xml", 305.0f, 300.0f);
    // The callback captures nothing, so it can only count in a static. A static keeps its value,
    // hence the assignment on the next line.
    static int tries = 0;
    tries = 0;
    Director().Services().FindRandomFreeStagePosition = [](Stage*, Vector3* position, float clearance)
    {
        EXPECT_EQ(clearance, 80.0f);
        // Two spots too close to the centre, then one far enough.
        ++tries;
        *position = tries < 3 ? Vector3{400.0f, 300.0f, 0.0f} : Vector3{900.0f, 900.0f, 0.0f};
        return true;
    };
    Director().ClearArea(300.0f, 300.0f, 100.0f);
    EXPECT_NEAR(imp->velocity.x, 600.0f, 1e-2) << "(100 - 40) x 10 away from the centre";
    EXPECT_NEAR(imp->velocity.y, 0.0f, 1e-3);
    // 40 from the centre leaves 100 - 40 = 60, and 60 x 2 = 120 points away from it, towards
    // smaller y.
    EXPECT_NEAR(heavy->velocity.y, -120.0f, 1e-2) << "immune to impulse: x 2";
    EXPECT_EQ(rock->velocity.x, 0.0f) << "static actors stay";
    // At distance 0 there is no direction to scale; dividing by the length would give NaN, which
    // would fail these checks.
    EXPECT_EQ(centred->velocity.x, 0.0f) << "no direction at the centre";
    EXPECT_EQ(centred->velocity.y, 0.0f);
    EXPECT_EQ(tries, 3);
    EXPECT_NEAR(gem->transform.position.x, 900.0f, 1e-3);

    // Thirty tries without a spot far enough leave the collectible where it is.
    tries = -1000;
    Director().Services().FindRandomFreeStagePosition = [](Stage*, Vector3* position, float)
    {
        ++tries;
        *position = Vector3{910.0f, 900.0f, 0.0f};
        return tries > 0;
    };
    Director().ClearArea(900.0f, 900.0f, 10.0f);
    EXPECT_NEAR(gem->transform.position.x, 900.0f, 1e-3);
    EXPECT_EQ(tries, -970);
}

TEST_F(SpawnQuotaTest, TheBehavioursReachTheBudgetTheModeAndTheCounters)
{
    Rules_InstallBehaviorServices();
    const ActorBehaviorServices& s = Actors_GetBehaviorServices();
    Director().GetLevelState().maxEnemies = 3;
    EXPECT_EQ(s.reserveSpawns(5, false, s.user), 3);
    // With the cap of 3 fully reserved, either answer will do: spawning is refused outright, or
    // the extra request gets 0 places.
    EXPECT_FALSE(s.canSpawnEnemies(s.user) && Quota().Reserve(1, false) > 0);
    s.releaseSpawns(3, false, s.user);
    // Three were reserved and three come back, so 0 also shows that the line before took nothing.
    EXPECT_EQ(Quota().GetReserved(), 0);

    Director().AddPlayer("characters/quillon.xml", GameDirector::kHeroColour);
    // The director builds its mode through this service, so it has to be set before CreateGameMode
    // is called.
    Director().Services().CreateGameMode = Rules_CreateGameMode;
    Director().CreateGameMode(&stage);
    // The mode may bring waves of its own, so the count is read first and only the one added wave
    // is checked.
    int waves = Director().GetGameMode() != nullptr
                    ? dynamic_cast<WavesMode*>(Director().GetGameMode())->GetNumberOfWaves()
                    : -1;
    s.addPulseSummoningWave(400.0f, 0.1f, s.user);
    EXPECT_EQ(dynamic_cast<WavesMode*>(Director().GetGameMode())->GetNumberOfWaves(), waves + 1);

    s.countCompletedStatue(s.user);
    s.recordStatueFinalStage(1234u, s.user);
    s.setLevelCompleted(s.user);
    s.addCrystal(s.user);
    s.addEnergyPoint(s.user);
    LevelState& state = Director().GetLevelState();
    EXPECT_EQ(state.statuesActivated, 1);
    EXPECT_EQ(state.statueAwakeningTime, 1234);
    EXPECT_TRUE(state.objectiveTaken);
    EXPECT_TRUE(state.tutorialGoalDone);
    EXPECT_EQ(state.crystals, 1);
    EXPECT_EQ(state.batteries, 1);
    // MetaGame is shared by the process and may start anywhere, so the step is measured against
    // the value before it.
    float before = MetaGame::Get().GetDifficultyPosition();
    s.raiseDifficultyStep(s.user);
    EXPECT_FLOAT_EQ(MetaGame::Get().GetDifficultyPosition(), before + 1.0f);
    // Takes the installed services away again, so later tests do not reach the director through
    // them.
    Actors_SetBehaviorServices(nullptr);
}

TEST_F(SpawnQuotaTest, AnImpactPushesOnlyHostileMovableActors)
{
    SOActor* hero = AddActor("actors/rules/hero.xml", 300.0f, 300.0f);
    SOActor* imp = AddActor("actors/rules/imp.xml", 300.0f, 350.0f);
    SOActor* heavy = AddActor("actors/rules/heavy.xml", 250.0f, 300.0f);
    SOActor* friendOfHero = AddActor("actors/rules/hero.xml", 330.0f, 300.0f);
    SOActor* crate = AddActor("actors/rules/crate.xml", 300.0f, 260.0f);
    SOActor* shield = AddActor("actors/rules/imp.xml", 340.0f, 340.0f);
    // The flag is added to an ordinary imp about 57 from the hero, well inside the radius. Without
    // it this actor would be pushed like the other imp.
    shield->SetFlags(shield->GetFlags() | ACTOR_FLAG_INDESTRUCTIBLE);
    // All the others stand within 100 of the hero, so those that stay still are spared by their
    // flags or their side, not by distance.
    Director().AddImpactToEnemies(hero, 100.0f);
    EXPECT_NEAR(imp->velocity.y, 500.0f, 1e-2) << "(100 - 50) x 10";
    EXPECT_NEAR(heavy->velocity.x, -100.0f, 1e-2) << "(100 - 50) x 2";
    EXPECT_EQ(friendOfHero->velocity.x, 0.0f) << "a friend";
    EXPECT_EQ(crate->velocity.y, 0.0f) << "no FRIEND_OR_FOE";
    EXPECT_EQ(shield->velocity.x, 0.0f) << "indestructible";
    EXPECT_EQ(hero->velocity.x, 0.0f);
}
