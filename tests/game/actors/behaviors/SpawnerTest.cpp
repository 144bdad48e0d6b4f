// Spawners serving the waves' requests, actors that spawn others on death, and the summoning statue.
#include <cmath>
#include <cstring>

#include "BehaviorTestSupport.h"
#include "actors/behaviors/AIBehaviorSpawner.h"
#include "actors/behaviors/AIBehaviorStatue.h"
#include "actors/collision/ActorPerks.h"

namespace
{
using behaviortest::BehaviorFixture;

// Records what reaches the game listener.
struct ListenerLog : public StageListener
{
    // Copies kept in order of arrival, so a test can check a message after the call that sent it
    // has returned.
    std::vector<StageMessage> messages;
    void OnStageMessage(const StageMessage& message) override { messages.push_back(message); }
};

// Most tests here call OnMessage on the behaviour directly instead of going through the stage's
// queue, so the effects can be checked as soon as the call returns. The helpers build the messages
// and read the results back from the stage.
class SpawnerTest : public BehaviorFixture
{
  protected:
    // Packs a wave's request the way the behaviours read it: the actor type in data, the number of
    // actors in parameter and the elite upgrades as one comma-separated text. An empty text asks
    // for no upgrades.
    StageMessage Request(ActorType* type, int count, const char* elite = "")
    {
        StageMessage message;
        message.command = g_commandWords.start_spawn_enemy;
        message.data = type;
        message.parameter = count;
        message.text = elite;
        return message;
    }
    // Collects the actors whose type name equals the path exactly. The result is a separate list,
    // so callers can delete the found actors from the stage while looping over it.
    std::vector<SOActor*> ActorsOf(const char* path)
    {
        std::vector<SOActor*> found;
        for (int i = 0; i < stage.GetNumberOfActors(); ++i)
        {
            SOActor* actor = SOActor_From(stage.GetActorByIndex(i));
            if (actor != nullptr && strcmp(actor->GetActorType()->GetName(), path) == 0)
            {
                found.push_back(actor);
            }
        }
        return found;
    }
    // Gives the speed of the named animation on the actor, or -1 when it is not playing, which no
    // expected speed equals. There is no early exit, so with several playbacks of that name the
    // last one in the list counts.
    float SpeedOf(SOActor* actor, const char* name)
    {
        float speed = -1.0f;
        for (const ActorAnimationPlayback& playback : actor->animations)
        {
            if (playback.entry != nullptr && playback.entry->name == name)
            {
                speed = playback.speed;
            }
        }
        return speed;
    }
};

TEST_F(SpawnerTest, ServesTheNewestRequestFirstInARingAndGivesTheReservationBack)
{
    SOActor* spawner = Make("actors/behaviors/spawner.xml", 240.0f, 240.0f, 0.5f);
    stage.StartGame();
    // Registration happens at the start of the game through the services hook, so the spawner has
    // to be on the stage before StartGame.
    ASSERT_EQ(services.spawners.size(), 1u);
    EXPECT_EQ(services.spawners[0], spawner);
    AIBehaviorSpawner* behavior = Find<AIBehaviorSpawner>(spawner, "Spawner");
    ASSERT_NE(behavior, nullptr);
    ActorType* imp = Load("actors/behaviors/imp.xml");
    ActorType* gunner = Load("actors/behaviors/gunner.xml");

    // The three requests have different counts, so each release recorded below shows which request
    // was served.
    behavior->OnMessage(spawner, Request(imp, 1));
    behavior->OnMessage(spawner, Request(gunner, 2));
    behavior->OnMessage(spawner, Request(imp, 3, "TOUGH,FAST"));
    ASSERT_EQ(behavior->requests.Count(), 3);

    StageMessage spawn;
    spawn.command = g_commandWords.spawn_enemy;
    behavior->OnMessage(spawner, spawn);
    std::vector<SOActor*> imps = ActorsOf("actors/behaviors/imp.xml");
    ASSERT_EQ(imps.size(), 3u);
    for (size_t i = 0; i < imps.size(); ++i)
    {
        // The imps stand evenly on a circle of radius 20 around the spawner, the first one along
        // +x. For i = 1 the angle is a third of a turn, which gives about x = 240 - 10 = 230 and y
        // = 240 + 17.3 = 257.3.
        float a = 2.0f * 3.14159265f * (float)i / 3.0f;
        EXPECT_NEAR(imps[i]->transform.worldPosition.x, 240.0f + 20.0f * cosf(a), 0.01f);
        EXPECT_NEAR(imps[i]->transform.worldPosition.y, 240.0f + 20.0f * sinf(a), 0.01f);
        EXPECT_NEAR(imps[i]->transform.GetWorldAngle(), 0.5f, 1e-5f);
        // The spawner passes the whole list on as a single message. The statue further down splits
        // it into one message per name.
        std::vector<StageMessage> upgrades = Queued(imps[i], g_commandWords.add_elite_upgrade);
        ASSERT_EQ(upgrades.size(), 1u);
        EXPECT_STREQ(upgrades[0].text.CStr(), "TOUGH,FAST");
        EXPECT_TRUE(upgrades[0].flag);
    }
    ASSERT_EQ(services.releases.size(), 1u);
    // A release pairs the request's count with a flag. The flag is false for the imps and true for
    // the gunners served next.
    EXPECT_EQ(services.releases[0], std::make_pair(3, false));

    // Each spawn_enemy serves one whole request, so this one takes the two gunners, now the newest
    // left in the queue.
    behavior->OnMessage(spawner, spawn);
    EXPECT_EQ(ActorsOf("actors/behaviors/gunner.xml").size(), 2u);
    EXPECT_TRUE(Queued(ActorsOf("actors/behaviors/gunner.xml")[0], g_commandWords.add_elite_upgrade).empty());
    ASSERT_EQ(services.releases.size(), 2u);
    EXPECT_EQ(services.releases[1], std::make_pair(2, true));

    behavior->OnMessage(spawner, spawn);
    // Three imps from the first serving plus the one from the oldest request.
    EXPECT_EQ(ActorsOf("actors/behaviors/imp.xml").size(), 4u);
    EXPECT_EQ(behavior->requests.Count(), 0);
    // An empty queue does nothing.
    behavior->OnMessage(spawner, spawn);
    EXPECT_EQ(services.releases.size(), 3u);
}

TEST_F(SpawnerTest, TheSpawnAnimationSendsTheSpawnThroughTheStageFrame)
{
    SOActor* spawner = Make("actors/behaviors/spawner.xml", 240.0f, 240.0f);
    stage.StartGame();
    // Here the request goes through the stage, and no spawn_enemy is sent by hand: it has to come
    // from the spawn animation while the frames run.
    stage.SendMessage(spawner, Request(Load("actors/behaviors/imp.xml"), 2));
    Run(0.3f);
    // The request alone creates nothing. The imps appear somewhere between 0.3 and 0.8 seconds
    // after it.
    EXPECT_EQ(CountActorsOfType("actors/behaviors/imp.xml"), 0);
    Run(0.5f);
    EXPECT_EQ(CountActorsOfType("actors/behaviors/imp.xml"), 2);
    EXPECT_EQ(services.releases.size(), 1u);
}

TEST_F(SpawnerTest, SpawnAnimationSpeedFollowsTheMechPerkAndTheDifficulty)
{
    struct Case
    {
        bool mech;
        int difficulty;
        // Expected animation speeds for the first, second and third request. The perk multiplies
        // the first two by 5; difficulty 1 gives a factor of 1.2, difficulty 2 gives 1.5, and 0
        // and 3 leave the speed alone. With the perk at difficulty 2 that makes 5 x 1.5 = 7.5
        // twice, then 1.5.
        float speeds[3];
    };
    const Case cases[] = {
        {false, 0, {1.0f, 1.0f, 1.0f}}, {false, 1, {1.2f, 1.2f, 1.2f}}, {true, 0, {5.0f, 5.0f, 1.0f}},
        {true, 2, {7.5f, 7.5f, 1.5f}},  {true, 3, {5.0f, 5.0f, 1.0f}},
    };
    ActorType* imp = Load("actors/behaviors/imp.xml");
    for (const Case& c : cases)
    {
        players.mechUnlocked = c.mech;
        services.difficulty = c.difficulty;
        SOActor* spawner = Make("actors/behaviors/spawner.xml", 240.0f, 240.0f);
        AIBehaviorSpawner* behavior = Find<AIBehaviorSpawner>(spawner, "Spawner");
        // The stage is not started in this test, so the start hook is called by hand, after the
        // perk and the difficulty of the case are set.
        behavior->OnGameStart(spawner);
        for (float expected : c.speeds)
        {
            // The requests are never served, so the speed depends on how many have come in and not
            // on how many were spawned.
            behavior->OnMessage(spawner, Request(imp, 1));
            EXPECT_NEAR(SpeedOf(spawner, "spawn"), expected, 1e-5f) << c.mech << " " << c.difficulty;
        }
        stage.DeleteStageObject(spawner);
    }
}

TEST_F(SpawnerTest, DisableGivesTheQueuedPlacesBackAndIgnoresLaterMessages)
{
    SOActor* spawner = Make("actors/behaviors/spawner.xml", 240.0f, 240.0f);
    AIBehaviorSpawner* behavior = Find<AIBehaviorSpawner>(spawner, "Spawner");
    ActorType* imp = Load("actors/behaviors/imp.xml");
    behavior->OnMessage(spawner, Request(imp, 2));
    behavior->OnMessage(spawner, Request(imp, 3));
    behavior->OnMessage(spawner, Word(g_commandWords.disable));
    // Every dropped request's booking goes back, once.
    ASSERT_EQ(services.releases.size(), 2u);
    // Only the sum is checked, 2 + 3 = 5, so the test does not depend on the order in which the
    // queue is dropped.
    EXPECT_EQ(services.releases[0].first + services.releases[1].first, 5);
    // Cleared so that the last check sees only what the messages after "disable" cause.
    services.releases.clear();
    EXPECT_FALSE(behavior->spawningEnabled);
    EXPECT_EQ(behavior->requests.Count(), 0);
    // A request arriving now is neither queued nor released, and the spawn event after it finds
    // nothing to serve.
    behavior->OnMessage(spawner, Request(imp, 2));
    behavior->OnMessage(spawner, Word(g_commandWords.spawn_enemy));
    EXPECT_EQ(behavior->requests.Count(), 0);
    EXPECT_EQ(CountActorsOfType("actors/behaviors/imp.xml"), 0);
    EXPECT_TRUE(services.releases.empty());
}

// The places were booked when the request was made: a request naming no type spawns nothing but still gives
// them back, whether it is served or dropped by "disable".
TEST_F(SpawnerTest, ARequestWithoutATypeSpawnsNothingAndGivesItsPlacesBack)
{
    SOActor* spawner = Make("actors/behaviors/spawner.xml", 240.0f, 240.0f);
    AIBehaviorSpawner* behavior = Find<AIBehaviorSpawner>(spawner, "Spawner");
    behavior->OnMessage(spawner, Request(nullptr, 4));
    behavior->OnMessage(spawner, Word(g_commandWords.spawn_enemy));
    // The spawner itself is the one actor left on the stage.
    EXPECT_EQ(stage.GetNumberOfActors(), 1);
    ASSERT_EQ(services.releases.size(), 1u);
    EXPECT_EQ(services.releases[0].first, 4);
    EXPECT_FALSE(services.releases[0].second);

    // Serving the empty request left the spawner enabled, so this one is queued and its places
    // come back through the other route, the drop.
    behavior->OnMessage(spawner, Request(nullptr, 3));
    behavior->OnMessage(spawner, Word(g_commandWords.disable));
    ASSERT_EQ(services.releases.size(), 2u);
    EXPECT_EQ(services.releases[1].first, 3);
}

TEST_F(SpawnerTest, WithoutTheDirectHookTheSpawnerAsksTheGameListener)
{
    ActorBehaviorServices neutral;
    // The plain services replace the recording ones of the fixture. Their hook does not take the
    // registration, so the behaviour falls back to a message that names the spawner as its sender.
    Actors_SetBehaviorServices(&neutral);
    ListenerLog listener;
    SetActiveStageListener(&listener);
    SOActor* spawner = Make("actors/behaviors/spawner.xml", 240.0f, 240.0f);
    Find<AIBehaviorSpawner>(spawner, "Spawner")->OnGameStart(spawner);
    ASSERT_EQ(listener.messages.size(), 1u);
    EXPECT_EQ(listener.messages[0].command, g_commandWords.register_spawner);
    EXPECT_EQ(listener.messages[0].sender.Get(), spawner);
    // The listener is a local of this test, so the global pointer to it has to be cleared before
    // it goes out of scope.
    SetActiveStageListener(nullptr);
}

// ---------------------------------------------------------------------------------------------------------
// SpawnOnDeath.

TEST_F(SpawnerTest, SpawnOnDeathHonoursTheDamageTypeThatPreventsIt)
{
    struct Case
    {
        int lastDamage;
        int expected;
    };
    // -1: no last damage recorded.
    const Case cases[] = {{DAMAGE_TYPE_FIRE, 0}, {DAMAGE_TYPE_MELEE, 3}, {-1, 3}};
    for (const Case& c : cases)
    {
        SOActor* egg = Make("actors/behaviors/egg.xml", 240.0f, 240.0f, 1.0f);
        // For -1 the key stays absent altogether, which covers an egg that dies without any
        // recorded damage.
        if (c.lastDamage >= 0)
        {
            egg->keyValues.SetInteger("last_damage_type", c.lastDamage);
        }
        AIBehaviorSpawnOnDeath* behavior = Find<AIBehaviorSpawnOnDeath>(egg, "SpawnOnDeath");
        ASSERT_NE(behavior, nullptr);
        // Shared by the type: no clone per actor.
        EXPECT_EQ(behavior, egg->GetActorType()->properties.behaviors[0]);
        // Sending the word directly runs only the behaviour. The egg stays on the stage until it
        // is deleted below.
        behavior->OnMessage(egg, Word(g_commandWords.death_start));
        std::vector<SOActor*> imps = ActorsOf("actors/behaviors/imp.xml");
        EXPECT_EQ((int)imps.size(), c.expected) << c.lastDamage;
        for (SOActor* imp : imps)
        {
            EXPECT_NEAR(imp->transform.GetWorldAngle(), 1.0f, 1e-5f);
            EXPECT_EQ(Queued(imp, g_commandWords.apply_modifiers).size(), 1u);
            // Without this the next case would count these imps too and find 6 instead of 3.
            stage.DeleteStageObject(imp);
        }
        stage.DeleteStageObject(egg);
    }
}

TEST_F(SpawnerTest, SpawnOnDeathChanceSpawnsAllOrNone)
{
    SOActor* egg = Make("actors/behaviors/egg.xml", 240.0f, 240.0f);
    AIBehaviorSpawnOnDeath* behavior = Find<AIBehaviorSpawnOnDeath>(egg, "SpawnOnDeath");
    // The behaviour looks the chance up at each death, so changing the parameter on the loaded
    // behaviour is enough.
    behavior->parameters.SetFloat("chance", 0.25f);
    // A fixed seed gives the same sequence of random numbers on each run with the same C library.
    srand(99);
    int deaths = 400;
    int spawning = 0;
    for (int i = 0; i < deaths; ++i)
    {
        behavior->OnMessage(egg, Word(g_commandWords.death_start));
        std::vector<SOActor*> imps = ActorsOf("actors/behaviors/imp.xml");
        // One roll decides for the whole group: a death gives no imps or all three, never a part
        // of them.
        ASSERT_TRUE(imps.empty() || imps.size() == 3u);
        spawning += imps.empty() ? 0 : 1;
        for (SOActor* imp : imps)
        {
            stage.DeleteStageObject(imp);
        }
    }
    // About 100 of the 400 deaths should spawn. The tolerance lets roughly 76 to 124 pass, a
    // little under three standard deviations (about 8.7 each) to either side.
    EXPECT_NEAR((float)spawning / (float)deaths, 0.25f, 0.06f);
    // The behaviour is shared by the type, so the parameter is set back to 1 instead of leaving
    // 0.25 to later eggs of the same loaded type.
    behavior->parameters.SetFloat("chance", 1.0f);
}

TEST_F(SpawnerTest, SpawnOnDeathPassesEliteUpgradesToFriendOrFoeOffspring)
{
    // The perk added with 2 is handed on to the imps, the one added with 0 is not.
    PerkDefinition* tough = rules.AddPerk(2, "TOUGH", "health_increase", 2.0f);
    PerkDefinition* normal = rules.AddPerk(0, "FAST", "move_speed_increase", 1.5f);
    SOActor* egg = Make("actors/behaviors/egg.xml", 240.0f, 240.0f);
    ActorPerks* perks = Actors_GetPerks(egg);
    ASSERT_NE(perks, nullptr);
    perks->AddPerk(tough);
    perks->AddPerk(normal);
    Find<AIBehaviorSpawnOnDeath>(egg, "SpawnOnDeath")->OnMessage(egg, Word(g_commandWords.death_start));
    std::vector<SOActor*> imps = ActorsOf("actors/behaviors/imp.xml");
    ASSERT_EQ(imps.size(), 3u);
    for (SOActor* imp : imps)
    {
        // The imps hold the perk as soon as the death message returns; no frame has to run and no
        // queued message has to be delivered first.
        ASSERT_NE(Actors_GetPerks(imp), nullptr);
        EXPECT_TRUE(Actors_GetPerks(imp)->HasPerk("TOUGH"));
        EXPECT_FALSE(Actors_GetPerks(imp)->HasPerk("FAST"));
    }
}

// ---------------------------------------------------------------------------------------------------------
// Statue.

class StatueTest : public SpawnerTest
{
  protected:
    // Makes a statue and points the behavior field at its behaviour, so it has to be called before
    // a test uses that field. The check is an EXPECT because the ASSERT macros can only be used in
    // functions returning void.
    SOActor* Statue()
    {
        SOActor* statue = Make("actors/behaviors/statue.xml", 240.0f, 240.0f);
        behavior = Find<AIBehaviorStatue>(statue, "Statue");
        EXPECT_NE(behavior, nullptr);
        return statue;
    }
    // Null until Statue() is called, and replaced by each further call.
    AIBehaviorStatue* behavior = nullptr;
};

TEST_F(StatueTest, SpawnsOnWholeSecondsThroughTheFivePrefabsThenTheFinalStage)
{
    SOActor* statue = Statue();
    EXPECT_EQ(behavior->spawnInterval, 5);
    behavior->lastSpawnTime = (int32_t)stage.GetTime();
    // The interval has to be exceeded, not just reached: at 5000 ms nothing is sent, 2 ms later
    // the request goes out.
    stage.AdvanceClock(5.0f);
    behavior->Update(statue, 0.0f);
    EXPECT_TRUE(Queued(statue, g_commandWords.start_spawn_enemy).empty());
    stage.AdvanceClock(0.002f);
    behavior->Update(statue, 0.0f);
    ASSERT_EQ(Queued(statue, g_commandWords.start_spawn_enemy).size(), 1u);

    const char* expected[] = {"3-dagons", "5-dagons", "7-dagons", "bullfish-4-dagons", "3-bullfish"};
    // Each prefab is used for three spawns in a row, chosen by counter / 3 in whole numbers.
    // Counter 7 gives index 2, "7-dagons", and 14 gives index 4, the last one. The counter is set
    // by hand because no spawn is served in this loop.
    for (int counter = 0; counter < 15; ++counter)
    {
        statue->messages.Empty();
        behavior->spawnCounter = counter;
        // 6000 ms back is more than the 5 second interval, so each pass is due without moving the
        // clock. The time is signed because this goes below zero early in the game.
        behavior->lastSpawnTime = (int32_t)stage.GetTime() - 6000;
        behavior->Update(statue, 0.0f);
        std::vector<StageMessage> sent = Queued(statue, g_commandWords.start_spawn_enemy);
        ASSERT_EQ(sent.size(), 1u) << counter;
        EXPECT_EQ(std::string(sent[0].text.CStr()),
                  std::string("stages/prefabs/") + expected[counter / 3] + ".xml");
        EXPECT_EQ(sent[0].parameter, 1);
        // A prefab request carries only its path and names no actor type.
        EXPECT_EQ(sent[0].data, nullptr);
    }
    EXPECT_TRUE(services.finalStages.empty());

    // A refused spawn keeps the timer waiting.
    statue->messages.Empty();
    // 15 / 3 = 5 lies past the five prefabs, so the next due spawn is the final stage.
    behavior->spawnCounter = 15;
    behavior->lastSpawnTime = (int32_t)stage.GetTime() - 6000;
    services.canSpawn = false;
    behavior->Update(statue, 0.0f);
    EXPECT_TRUE(statue->messages.Count() == 0);
    services.canSpawn = true;
    // The clock has not moved since the refusal, so this works only because the refused update
    // left lastSpawnTime as it was.
    behavior->Update(statue, 0.0f);
    EXPECT_TRUE(behavior->finalStageReached);
    EXPECT_EQ(statue->keyValues.GetInteger("last_damage_type", -1), DAMAGE_TYPE_SELF_DESTRUCT);
    EXPECT_EQ(Queued(statue, g_commandWords.self_destruct).size(), 1u);
    ASSERT_EQ(services.pulseWaves.size(), 1u);
    EXPECT_FLOAT_EQ(services.pulseWaves[0].first, 400.0f);
    EXPECT_EQ(services.finalStages.size(), 1u);
    EXPECT_EQ(rules.shakes, 1);
    EXPECT_FLOAT_EQ(rules.lastShake, 5.0f);
}

TEST_F(StatueTest, SurvivalModeAddsNoPulseWaveAtTheFinalStage)
{
    players.gameMode = 1;
    SOActor* statue = Statue();
    behavior->spawnCounter = 16;
    // The clock is still near zero, and a negative time makes the spawn due at once.
    behavior->lastSpawnTime = -10000;
    behavior->Update(statue, 0.0f);
    EXPECT_TRUE(behavior->finalStageReached);
    EXPECT_TRUE(services.pulseWaves.empty());
}

TEST_F(StatueTest, ServesFiveOfALargeRequestAndReplaysTheRestLater)
{
    SOActor* statue = Statue();
    ActorType* imp = Load("actors/behaviors/imp.xml");
    behavior->OnMessage(statue, Request(imp, 7, "TOUGH,FAST"));
    behavior->OnMessage(statue, Word(g_commandWords.spawn_enemy));
    std::vector<SOActor*> imps = ActorsOf("actors/behaviors/imp.xml");
    // One serving makes at most five actors, so 7 splits into 5 now and 2 that stay queued.
    ASSERT_EQ(imps.size(), 5u);
    std::vector<StageMessage> upgrades = Queued(imps[0], g_commandWords.add_elite_upgrade);
    ASSERT_EQ(upgrades.size(), 2u);
    EXPECT_STREQ(upgrades[0].text.CStr(), "TOUGH");
    EXPECT_STREQ(upgrades[1].text.CStr(), "FAST");
    EXPECT_EQ(Queued(imps[0], g_commandWords.apply_modifiers).size(), 1u);
    // The counter rises by one per serving, not per actor.
    EXPECT_EQ(behavior->spawnCounter, 1);
    ASSERT_EQ(behavior->requests.Count(), 1);
    EXPECT_EQ(behavior->requests[0].count, 2);
    StageDelayedMessage* replay = stage.FindDelayedCommand(statue, g_commandWords.start_spawn_enemy);
    ASSERT_NE(replay, nullptr);
    // The rest follows after a delay of half a second to one second.
    uint32_t delay = replay->dueTime - replay->startTime;
    EXPECT_GE(delay, 500u);
    EXPECT_LE(delay, 1000u);
    // Statues give nothing back to the spawn budget.
    EXPECT_TRUE(services.releases.empty());

    // The replayed command queues nothing new; its "spawn" event serves the rest.
    behavior->OnMessage(statue, Word(g_commandWords.start_spawn_enemy));
    EXPECT_EQ(behavior->requests.Count(), 1);
    behavior->OnMessage(statue, Word(g_commandWords.spawn_enemy));
    EXPECT_EQ(ActorsOf("actors/behaviors/imp.xml").size(), 7u);
    EXPECT_EQ(behavior->requests.Count(), 0);
}

TEST_F(StatueTest, ARefusedSpawnRequeuesTheWholeRequestWithTheLongerDelay)
{
    SOActor* statue = Statue();
    behavior->OnMessage(statue, Request(Load("actors/behaviors/imp.xml"), 3));
    // Refused only after the request is queued: permission is asked when the spawn is served, not
    // when the request comes in.
    services.canSpawn = false;
    behavior->OnMessage(statue, Word(g_commandWords.spawn_enemy));
    ASSERT_EQ(behavior->requests.Count(), 1);
    EXPECT_EQ(behavior->requests[0].count, 3);
    StageDelayedMessage* replay = stage.FindDelayedCommand(statue, g_commandWords.start_spawn_enemy);
    ASSERT_NE(replay, nullptr);
    // A refusal waits 1.5 to 2 seconds, longer than the 0.5 to 1 second after a partly served
    // request.
    EXPECT_GE(replay->dueTime - replay->startTime, 1500u);
    EXPECT_LE(replay->dueTime - replay->startTime, 2000u);
}

TEST_F(StatueTest, DeathDropsAPerkBeforeTheFinalStageAndCountsACompletedStatueAfter)
{
    ListenerLog listener;
    SetActiveStageListener(&listener);
    SOActor* statue = Statue();
    StageObject* marker = stage.CreateMarker(Vector3{10.0f, 10.0f, 0.0f}, 20.0f);
    ASSERT_NE(marker, nullptr);
    // The statue and its marker refer to each other. On death the statue finds the marker through
    // "anchor_marker" and removes the marker's "statue" key.
    marker->keyValues.SetStageObjectReference("statue", statue);
    statue->keyValues.SetStageObjectReference("anchor_marker", marker);
    behavior->OnMessage(statue, Word(g_commandWords.death_start));
    ASSERT_EQ(services.perkDrops.size(), 1u);
    EXPECT_FLOAT_EQ(services.perkDrops[0].x, 240.0f);
    EXPECT_EQ(services.completedStatues, 0);
    EXPECT_EQ(marker->keyValues.GetKeyValue("statue"), nullptr);
    ASSERT_EQ(listener.messages.size(), 1u);
    EXPECT_EQ(listener.messages[0].command, g_commandWords.unregister_spawner);
    // Here the statue travels in the message's handle, whereas register_spawner identifies the
    // spawner by its sender.
    EXPECT_EQ(listener.messages[0].handle.Get(), statue);

    behavior->finalStageReached = true;
    // The same statue dies a second time, now past the final stage. The drop count stays at 1, and
    // the completed statue and the difficulty step are counted instead.
    behavior->OnMessage(statue, Word(g_commandWords.death_start));
    EXPECT_EQ(services.perkDrops.size(), 1u);
    EXPECT_EQ(services.completedStatues, 1);
    EXPECT_EQ(services.difficultySteps, 1);

    // After the level has ended nothing drops.
    behavior->finalStageReached = false;
    // With finalStageReached back to false a perk would drop again, so the ended level is the one
    // thing holding it back here.
    players.levelEnded = true;
    behavior->OnMessage(statue, Word(g_commandWords.death_start));
    EXPECT_EQ(services.perkDrops.size(), 1u);
    SetActiveStageListener(nullptr);
}

TEST_F(StatueTest, APrefabRequestQueuesOnePasteAndTheSpawnAnimationPlaysForEveryRequest)
{
    SOActor* statue = Statue();
    // The word names no actor type, only a prefab path, and that is enough to queue a request with
    // a count of 1.
    behavior->OnMessage(statue, Word(g_commandWords.start_spawn_enemy, false, "stages/prefabs/none.xml"));
    ASSERT_EQ(behavior->requests.Count(), 1);
    EXPECT_STREQ(behavior->requests[0].prefabPath.CStr(), "stages/prefabs/none.xml");
    EXPECT_EQ(behavior->requests[0].count, 1);
    // SpeedOf gives -1 for an animation that is not playing, so a positive speed shows that it was
    // started.
    EXPECT_GT(SpeedOf(statue, "spawn"), 0.0f);
    // A missing prefab file still counts as the spawn.
    behavior->OnMessage(statue, Word(g_commandWords.spawn_enemy));
    EXPECT_EQ(behavior->requests.Count(), 0);
    EXPECT_EQ(behavior->spawnCounter, 1);
}
} // namespace

namespace
{
TEST_F(StatueTest, CultistsAtGameStartFollowHalfTheDifficulty)
{
    Hero(60.0f, 60.0f);
    Stage_RebuildPathfinding(&stage);
    // Pairs of difficulty and expected cultists: half the difficulty rounded up, at most 3.
    // Difficulty 3 gives (3 + 1) / 2 = 2, and 8 would give 4 but is held at 3.
    const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {8, 3}};
    for (const auto& c : cases)
    {
        services.difficulty = c.first;
        SOActor* statue = Statue();
        behavior->OnGameStart(statue);
        std::vector<SOActor*> cultists = ActorsOf("actors/monsters/cultist.xml");
        EXPECT_EQ((int)cultists.size(), c.second) << c.first;
        for (SOActor* cultist : cultists)
        {
            EXPECT_EQ(Queued(cultist, g_commandWords.apply_modifiers).size(), 1u);
            // Removed so that the next difficulty counts only its own cultists.
            stage.DeleteStageObject(cultist);
        }
        // Queued once at each difficulty, even at 0 where no cultist appears.
        EXPECT_EQ(Queued(statue, g_commandWords.destroy_obstacles).size(), 1u);
        stage.DeleteStageObject(statue);
    }
}
} // namespace
