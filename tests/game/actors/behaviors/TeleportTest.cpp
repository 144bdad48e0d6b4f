// The hero's teleport with its charges, ready effect and path effects, and the monsters' blink around their
// player target.
#include <cmath>

#include "BehaviorTestSupport.h"
#include "actors/behaviors/AIBehaviorCollectible.h"
#include "actors/behaviors/AIBehaviorTeleport.h"
#include "content/ParticleEffect.h"
#include "world/Pathfinding.h"
#include "world/SOParticleEmitter.h"

namespace
{
using behaviortest::BehaviorFixture;

// Fixture for both teleport behaviours. The rule hooks it installs are lambdas that capture
// nothing, so what they answer from has to be static; the tests steer the rules by writing to
// those statics. The member teleport points at the behaviour of the hero made last by Jumper, and
// the monster tests look up their own behaviour instead.
class TeleportTest : public BehaviorFixture
{
  protected:
    void SetUp() override
    {
        BehaviorFixture::SetUp();
        // The map is static and outlives a test. Without this, a level set by an earlier test
        // would carry over, and the next hero would start with 5 charges where its test counts on
        // 3.
        s_metaLevels.clear();
        // Read after the base's SetUp and written back whole, so the hooks not replaced here keep
        // their values.
        ActorRulesHooks hooks = Actors_GetRulesHooks();
        hooks.getMetaPerkLevel = [](const char* id, void*)
        {
            auto it = s_metaLevels.find(id);
            return it != s_metaLevels.end() ? it->second : 0;
        };
        // Reads the static at the time of the call, so a test may name the enemy group after
        // SetUp.
        hooks.getEnemiesGroup = [](void*) -> const ActorFriendGroup* { return s_enemies; };
        Actors_SetRulesHooks(&hooks);
    }
    void TearDown() override
    {
        // The group belongs to an actor of the finished test. It is forgotten before the base
        // tears down, so the next test doesn't start with a pointer to a deleted actor's group.
        s_enemies = nullptr;
        BehaviorFixture::TearDown();
    }
    // Makes a hero ready to jump: the game start and a zero-length update are run by hand, since
    // no stage frame runs here. The tests set their meta perk levels before the call because they
    // check the charges right after it.
    SOActor* Jumper(float x, float y, actors::Player** record = nullptr)
    {
        SOActor* hero = Player(x, y, record, "actors/behaviors/jumper.xml");
        teleport = Find<AIBehaviorTeleport>(hero, "Teleport");
        EXPECT_NE(teleport, nullptr);
        teleport->OnGameStart(hero);
        teleport->Update(hero, 0.0f);
        return hero;
    }
    // The angle is in radians, 0 along +x, and reaches the behaviour through the actor's key
    // values; a negative one stands for no direction.
    void Aim(SOActor* hero, float angle) { hero->keyValues.SetFloat("teleport_angle", angle); }
    // Handed straight to the behaviour instead of being queued, so the outcome can be checked on
    // the next line. Start picks the destination and pays the charge; Jump carries the move out.
    void Start(SOActor* hero) { teleport->OnMessage(hero, Word(g_commandWords.teleport_start)); }
    void Jump(SOActor* hero) { teleport->OnMessage(hero, Word(g_commandWords.teleport)); }

    static inline std::map<std::string, int32_t> s_metaLevels;
    static inline const ActorFriendGroup* s_enemies = nullptr;
    AIBehaviorTeleport* teleport = nullptr;
};

TEST_F(TeleportTest, MetaPerkChargesRefillInFullCooldowns)
{
    s_metaLevels["teleport_charges"] = 2;
    SOActor* hero = Jumper(100.0f, 240.0f);
    // Two perk levels add two charges to the usual three. The charge counts in milliseconds of
    // refill, 3000 for each full one, so 5 * 3000 = 15000.
    EXPECT_FLOAT_EQ(teleport->maxCharges, 5.0f);
    EXPECT_EQ(teleport->charge, 15000);
    EXPECT_FLOAT_EQ(hero->keyValues.GetFloat("teleport_max_charges", 0.0f), 5.0f);
    // This ratio counts charges and isn't limited to 1: 15000 / 3000 = 5.
    EXPECT_FLOAT_EQ(hero->keyValues.GetFloat("teleport_cooldown_ratio", 0.0f), 5.0f);
    teleport->charge = 0;
    // 14.9 s gives about 14900, just short of full. The 0.2 s that follow would make 15100, so the
    // second check also shows the cap at 15000.
    teleport->Update(hero, 14.9f);
    EXPECT_LT(teleport->charge, 15000);
    teleport->Update(hero, 0.2f);
    EXPECT_EQ(teleport->charge, 15000);

    // Below a quarter of its hit points the hero refills faster (k = 0.9).
    teleport->charge = 0;
    hero->properties.hitPoints = 20.0f;
    // 900 ms divided by 0.9 gives 1000. The tolerance of 2 allows for turning float seconds into a
    // whole number.
    teleport->Update(hero, 0.9f);
    EXPECT_NEAR((float)teleport->charge, 1000.0f, 2.0f);
}

TEST_F(TeleportTest, DamageRefillsUpToOneCharge)
{
    SOActor* hero = Jumper(100.0f, 240.0f);
    StageMessage hurt = Word(g_commandWords.dealt_damage);
    hurt.amount = 10.0f;
    teleport->charge = 0;
    teleport->OnMessage(hero, hurt);
    // 10 points of damage give 1200, which is 120 for each point.
    EXPECT_EQ(teleport->charge, 1200);
    // 2900 + 1200 would be 4100; the gain is cut at one full charge, 3000.
    teleport->charge = 2900;
    teleport->OnMessage(hero, hurt);
    EXPECT_EQ(teleport->charge, 3000);
    // At a charge or more nothing changes.
    teleport->charge = 4000;
    teleport->OnMessage(hero, hurt);
    EXPECT_EQ(teleport->charge, 4000);
}

TEST_F(TeleportTest, JumpsAsFarAsPossibleCollectingAndHurtingAlongTheWay)
{
    s_metaLevels["dimensional_teleport"] = 2;
    SOActor* hero = Jumper(100.0f, 240.0f);
    // The jump runs along y = 240 from x = 100 to 300. This monster stands 20 beside that line and
    // is hit, the one at y = 340 stands 100 beside it and is spared, and the crystal is 10 off and
    // gets collected.
    SOActor* monster = Make("actors/behaviors/imp.xml", 200.0f, 260.0f);
    SOActor* aside = Make("actors/behaviors/imp.xml", 200.0f, 340.0f);
    s_enemies = &monster->GetFriendGroup();
    SOActor* crystal = Make("actors/behaviors/pickup.xml", 180.0f, 230.0f);
    Actors_FindCollectible(crystal)->parameters.SetString("collectible_type", "CRYSTAL");
    // Reset follows the parameter change so that the pickup takes up its new type.
    Actors_FindCollectible(crystal)->Reset();
    // Rebuilt once the actors are in place and before the start, which works out the destination.
    Stage_RebuildPathfinding(&stage);
    Aim(hero, 0.0f);
    Start(hero);
    ASSERT_TRUE(teleport->busy);
    // The start pays at once, 9000 - 3000 = 6000, while the hero still stands at x = 100.
    EXPECT_EQ(teleport->charge, 6000);
    EXPECT_NEAR(teleport->destination.x, 300.0f, 0.01f);
    EXPECT_NEAR(teleport->destination.y, 240.0f, 0.01f);
    // A second start while busy is ignored.
    Start(hero);
    EXPECT_EQ(teleport->charge, 6000);

    Jump(hero);
    EXPECT_FALSE(teleport->busy);
    EXPECT_NEAR(hero->transform.worldPosition.x, 300.0f, 0.01f);
    EXPECT_EQ(services.crystals, 1);
    // With the perk at level 2 the monster loses 20 of its 100 hit points.
    EXPECT_FLOAT_EQ(monster->GetHitPoints(), 80.0f);
    EXPECT_FLOAT_EQ(aside->GetHitPoints(), 100.0f);
    // A "teleport" while idle does nothing.
    Jump(hero);
    EXPECT_NEAR(hero->transform.worldPosition.x, 300.0f, 0.01f);
}

TEST_F(TeleportTest, NoDirectionOrTooShortAJumpCostsNothing)
{
    SOActor* hero = Jumper(100.0f, 240.0f);
    Stage_RebuildPathfinding(&stage);
    Aim(hero, -1.0f);
    Start(hero);
    EXPECT_FALSE(teleport->busy);
    EXPECT_EQ(teleport->charge, 9000);

    Aim(hero, 0.0f);
    // The free way ahead allows a jump of 200. A minimum of 250 refuses it before any charge is
    // taken.
    teleport->minDistance = 250.0f;
    Start(hero);
    EXPECT_FALSE(teleport->busy);
    EXPECT_EQ(teleport->charge, 9000);

    // Without a full charge nothing starts either.
    teleport->minDistance = 60.0f;
    // One short of a full charge. The minimum distance is back below the possible 200, so the
    // charge is the one reason left to refuse.
    teleport->charge = 2999;
    Start(hero);
    EXPECT_FALSE(teleport->busy);
}

TEST_F(TeleportTest, OnTheMechTheTeleportIsADash)
{
    actors::Player* record = nullptr;
    SOActor* hero = Jumper(100.0f, 240.0f, &record);
    // Set after Jumper, so the hero mounts with its three charges already full.
    record->ridingMech = true;
    Aim(hero, 3.14159265f / 2.0f);
    Start(hero);
    EXPECT_TRUE(teleport->busy);
    EXPECT_EQ(teleport->charge, 6000);
    // On the mech the start itself queues the word that triggers the dash, exactly once. The test
    // then hands that word over directly instead of letting the queue run.
    EXPECT_EQ(Queued(hero, g_commandWords.teleport).size(), 1u);
    Jump(hero);
    // A quarter turn points along +y, so the whole dash speed of 3500 goes into y. The jump sets a
    // velocity and leaves the position to later movement, which is why x is still 100.
    EXPECT_NEAR(hero->velocity.y, 3500.0f, 0.01f);
    EXPECT_NEAR(hero->velocity.x, 0.0f, 0.01f);
    EXPECT_NEAR(hero->transform.worldPosition.x, 100.0f, 0.01f);
}

TEST_F(TeleportTest, TheReadyEffectFollowsTheChargesAndTheGameRules)
{
    ParticleEffect* effects[3];
    const char* names[] = {"ready-one", "ready-two", "ready-three"};
    SOActor* hero = Jumper(100.0f, 240.0f);
    for (int i = 0; i < 3; ++i)
    {
        effects[i] = ParticleEffectManager::GetInstance()->CreateEffect(names[i]);
        ASSERT_NE(effects[i], nullptr);
        // Filled in after Jumper has already run an update, so another update is needed before an
        // emitter can appear.
        teleport->readyEffects[i]->value = effects[i];
    }
    teleport->Update(hero, 0.0f);
    SOParticleEmitter* emitter = dynamic_cast<SOParticleEmitter*>(teleport->readyEmitter.Get());
    ASSERT_NE(emitter, nullptr);
    // The effect's index is the number of full charges less one: 9000 is three charges, so index
    // 2.
    EXPECT_EQ(emitter->GetCore().effect, effects[2]);
    // Evaluated from left to right: 6000 / 2 * 2 = 6000, two full charges, hence index 1.
    teleport->charge = 2000 * 3 / 2 * 2;
    teleport->Update(hero, 0.0f);
    // Read through the pointer taken earlier: a change in the number of charges swaps the effect
    // on the same emitter.
    EXPECT_EQ(emitter->GetCore().effect, effects[1]);
    teleport->charge = 2999;
    teleport->Update(hero, 0.0f);
    EXPECT_EQ(teleport->readyEmitter.Get(), nullptr);

    teleport->charge = 3000;
    teleport->Update(hero, 0.0f);
    ASSERT_NE(teleport->readyEmitter.Get(), nullptr);
    // The emitter was let go while no charge was full, so a new pointer is fetched here instead of
    // using the old one.
    EXPECT_EQ(dynamic_cast<SOParticleEmitter*>(teleport->readyEmitter.Get())->GetCore().effect, effects[0]);
    // A copy of the current services with one entry replaced. The charge stays at 3000, so the
    // game rule alone takes the effect away.
    PlayerServices off = Actors_GetPlayerServices();
    off.isTeleportDisabled = [](void*) { return true; };
    Actors_SetPlayerServices(&off);
    teleport->Update(hero, 0.0f);
    EXPECT_EQ(teleport->readyEmitter.Get(), nullptr);
    // The manager is a singleton that outlives the fixture. It is shut down last, when the emitter
    // using its effects is already gone.
    ParticleEffectManager::GetInstance()->Shutdown();
}

// ---------------------------------------------------------------------------------------------------------
// MonsterTeleport.

TEST_F(TeleportTest, MonstersTryAtTheirIntervalAndBlinkAroundTheirPlayerTarget)
{
    SOActor* hero = Player(240.0f, 240.0f);
    SOActor* monster = Make("actors/behaviors/blinker.xml", 60.0f, 240.0f);
    Stage_RebuildPathfinding(&stage);
    AIBehaviorMonsterTeleport* blink = Find<AIBehaviorMonsterTeleport>(monster, "MonsterTeleport");
    ASSERT_NE(blink, nullptr);
    // Counts the interval from time 0. The check is strict: at exactly 2 s nothing is queued, 10
    // ms later the start is.
    blink->lastTime = 0;
    stage.AdvanceClock(2.0f);
    blink->Update(monster, 0.0f);
    EXPECT_TRUE(Queued(monster, g_commandWords.teleport_start).empty());
    stage.AdvanceClock(0.01f);
    blink->Update(monster, 0.0f);
    EXPECT_EQ(Queued(monster, g_commandWords.teleport_start).size(), 1u);
    // An attempt sets the timer back by only part of the interval. With the clock at 2010 it
    // becomes 510, so a start that comes to nothing is tried again after about 500 ms instead of
    // 2000.
    EXPECT_EQ(blink->lastTime, (int32_t)stage.GetTime() - 1500);

    // Without a target nothing starts.
    blink->OnMessage(monster, Word(g_commandWords.teleport_start));
    EXPECT_FALSE(blink->busy);

    Actors_SetTarget(monster, hero);
    blink->OnMessage(monster, Word(g_commandWords.teleport_start));
    ASSERT_TRUE(blink->busy);
    // A blink that really starts sets the timer to now, so the full interval applies again.
    EXPECT_EQ(blink->lastTime, (int32_t)stage.GetTime());
    blink->OnMessage(monster, Word(g_commandWords.teleport));
    EXPECT_FALSE(blink->busy);
    const Vector3& p = monster->transform.worldPosition;
    float d = sqrtf((p.x - 240.0f) * (p.x - 240.0f) + (p.y - 240.0f) * (p.y - 240.0f));
    // The landing point isn't fixed, so the test checks the ring it must lie in, 100 to 250 around
    // the target.
    EXPECT_GE(d, 100.0f - 0.01f);
    EXPECT_LE(d, 250.0f + 0.01f);
    // Facing the target.
    float facing = monster->transform.GetWorldAngle();
    // (240 - p.x) / d is the cosine of the direction to the target. Comparing cosines avoids
    // trouble where angles jump between plus and minus pi.
    EXPECT_NEAR(cosf(facing), (240.0f - p.x) / d, 1e-3f);
}

TEST_F(TeleportTest, AMonsterWithoutIntervalOnlyBlinksWhenTold)
{
    SOActor* monster = Make("actors/behaviors/blinker.xml", 60.0f, 240.0f);
    AIBehaviorMonsterTeleport* blink = Find<AIBehaviorMonsterTeleport>(monster, "MonsterTeleport");
    // An interval of 0 switches the timer off: even 100 s later no start is queued, and the
    // behaviour waits for the word.
    blink->interval = 0.0f;
    stage.AdvanceClock(100.0f);
    blink->Update(monster, 0.0f);
    EXPECT_TRUE(Queued(monster, g_commandWords.teleport_start).empty());
    // A target that is no player's gives no destination.
    SOActor* other = Make("actors/behaviors/imp.xml", 300.0f, 240.0f);
    Actors_SetTarget(monster, other);
    blink->OnMessage(monster, Word(g_commandWords.teleport_start));
    EXPECT_FALSE(blink->busy);
}
} // namespace

namespace
{
TEST_F(TeleportTest, AReadyEffectStillShownWhenTheStageGoesAway)
{
    SOActor* hero = Jumper(100.0f, 240.0f);
    // One effect fills all three slots, so the emitter shows whatever the number of full charges
    // is.
    ParticleEffect* effect = ParticleEffectManager::GetInstance()->CreateEffect("ready-any");
    for (int i = 0; i < 3; ++i)
    {
        teleport->readyEffects[i]->value = effect;
    }
    teleport->Update(hero, 0.0f);
    ASSERT_NE(teleport->readyEmitter.Get(), nullptr);
    // Releasing the hero deletes its emitter from the stage.
    stage.DeleteStageObject(hero);
    EXPECT_EQ(stage.GetNumberOfObjectsOfKind(SO_KIND_PARTICLE_EMITTER), 0);
    // Jumper points teleport at the new hero's behaviour; the former one went with its actor. That
    // is why the slots are filled a second time.
    SOActor* other = Jumper(100.0f, 240.0f);
    for (int i = 0; i < 3; ++i)
    {
        teleport->readyEffects[i]->value = effect;
    }
    teleport->Update(other, 0.0f);
    ASSERT_NE(teleport->readyEmitter.Get(), nullptr);
    // Left for the stage's own teardown.
}
} // namespace
