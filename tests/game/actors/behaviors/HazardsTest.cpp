// Whirlwinds, explosions on contact, death and landing, damage areas and the tentacle's strike.
#include <cmath>

#include "BehaviorTestSupport.h"
#include "actors/behaviors/AIBehaviorHazards.h"
#include "actors/behaviors/ExplosionManager.h"
#include "actors/collision/ActorPerks.h"
#include "actors/types/ActorFlags.h"
#include "world/Pathfinding.h"

namespace
{
using behaviortest::BehaviorFixture;

// Drives the hazard behaviors directly through Update and OnMessage on a fixture stage, with a
// real ExplosionManager behind the service table to collect the blasts they ask for. Behaviors
// answer by queueing messages or delaying commands. The tests look those up and then pass the same
// command word to OnMessage themselves, so each stage of an attack can be checked alone. Waves
// wait in the manager until its Update runs, which is when their damage is looked at.
class HazardsTest : public BehaviorFixture
{
  protected:
    void SetUp() override
    {
        BehaviorFixture::SetUp();
        explosions.Init(&stage);
        // The table is read, changed in one entry and written back, so the other services keep the
        // values they had.
        ActorBehaviorServices s = Actors_GetBehaviorServices();
        // The service is a lambda without captures, which cannot reach this fixture, so the
        // manager goes through a static pointer. It is set before the new table is installed.
        s_manager = &explosions;
        s.getExplosionManager = [](void*) { return s_manager; };
        Actors_SetBehaviorServices(&s);
    }
    void TearDown() override
    {
        // The manager is a member and dies with the fixture, so the static pointer must not
        // outlive it.
        s_manager = nullptr;
        BehaviorFixture::TearDown();
    }
    // The value is a fraction added to one: 0.5 makes damage 1.5 times as large, 1.0 doubles it.
    // Recompute follows AddPerk so the actor's totals are brought up to date before a test deals
    // damage.
    void GiveModifier(SOActor* actor, const char* name, float value)
    {
        PerkDefinition* definition = rules.AddPerk(0, name, name, value);
        Actors_GetPerks(actor)->AddPerk(definition);
        Actors_GetPerks(actor)->Recompute();
    }
    // One step of the whirlwind 100 ms after its last; the whirlwind ages with the clock, as on a stage.
    void Step(SOActor* whirlwind)
    {
        // Clock and age both move on before Update, so the behavior sees them in agreement and 100
        // ms further on.
        stage.AdvanceClock(0.1f);
        whirlwind->age += 0.1f;
        Find<AIBehaviorWhirlwind>(whirlwind, "Whirlwind")->Update(whirlwind, 0.1f);
    }

    static inline ExplosionManager* s_manager = nullptr;
    ExplosionManager explosions;
};

TEST_F(HazardsTest, TheWhirlwindDragsByDistanceAndHurtsAtItsCentre)
{
    SOActor* whirlwind = Make("actors/props/whirlwind.xml", 240.0f, 240.0f);
    SOActor* near = Hero(340.0f, 240.0f);
    // This puts y at 640, 400 units from the centre and out of reach of the pull.
    SOActor* far = Hero(240.0f, 240.0f + 400.0f * 0.5f + 200.0f);
    SOActor* centre = Hero(240.5f, 240.0f);
    // Both get a y speed of their own, so a pull that overwrote it would show.
    centre->velocity = Vector3{0.0f, 5.0f, 0.0f};
    far->velocity = Vector3{0.0f, 3.0f, 0.0f};
    AIBehaviorWhirlwind* wind = Find<AIBehaviorWhirlwind>(whirlwind, "Whirlwind");
    Step(whirlwind);
    // t = 100 / 300: the rim pull 1000 t^2 towards the centre.
    EXPECT_NEAR(near->velocity.x, -1000.0f / 9.0f, 0.01f);
    EXPECT_FLOAT_EQ(far->velocity.y, 3.0f);
    // Within one unit: released, velocity left alone, but hurt: 30 per second for 0.1 s.
    EXPECT_FLOAT_EQ(centre->velocity.y, 5.0f);
    EXPECT_NEAR(centre->GetHitPoints(), 97.0f, 1e-3f);
    EXPECT_FLOAT_EQ(near->GetHitPoints(), 100.0f);
    // Only the dragged hero is held: the far one was not caught and the one at the centre has been
    // let go.
    ASSERT_EQ(wind->pulled.Count(), 1);
    EXPECT_EQ(wind->pulled[0].Get(), near);

    // A slow result leaves the victim's own motion alone.
    stage.SetObjectPosition(near, Vector3{245.0f, 240.0f, 0.0f});
    // Five units from the centre, 1000 x (5 / 300)^2 gives only about 0.28, too slow to replace
    // this y speed.
    near->velocity = Vector3{0.0f, 2.0f, 0.0f};
    Step(whirlwind);
    EXPECT_FLOAT_EQ(near->velocity.y, 2.0f);
    EXPECT_FLOAT_EQ(near->velocity.x, 0.0f);

    // Death lets everything go.
    wind->OnMessage(whirlwind, Word(g_commandWords.death_start));
    EXPECT_EQ(wind->pulled.Count(), 0);
    // The age is set by hand instead of stepping a hundred times; Step then makes it 10.6 before
    // Update reads it.
    whirlwind->age = 10.5f;
    Step(whirlwind);
    EXPECT_EQ(Queued(whirlwind, g_commandWords.self_destruct).size(), 1u);
}

// A whirlwind conjured late in a level hurts for the time it has stood, not for the whole level clock.
TEST_F(HazardsTest, ALateWhirlwindsFirstStepHurtsOnlyForItsOwnTime)
{
    // Damage taken over the whole clock would be 30 x 60 = 1800 points, against the 3 points due
    // for one step of 0.1 s.
    stage.AdvanceClock(60.0f);
    SOActor* whirlwind = Make("actors/props/whirlwind.xml", 240.0f, 240.0f);
    SOActor* centre = Hero(240.5f, 240.0f);
    Step(whirlwind);
    EXPECT_NEAR(centre->GetHitPoints(), 97.0f, 1e-3f);
    Step(whirlwind);
    // The second step costs another 3 points, so each step is charged from the one before it and
    // not again from the start.
    EXPECT_NEAR(centre->GetHitPoints(), 94.0f, 1e-3f);
}

TEST_F(HazardsTest, TheWhirlwindAppearsWhereTheTargetIsWhenTheWindUpEnds)
{
    SOActor* twister = Make("actors/behaviors/twister.xml", 100.0f, 100.0f);
    SOActor* hero = Hero(300.0f, 300.0f);
    Actors_SetTarget(twister, hero);
    AIBehaviorWhirlwindAttack* attack = Find<AIBehaviorWhirlwindAttack>(twister, "WhirlwindAttack");
    attack->OnGameStart(twister);
    EXPECT_FLOAT_EQ(attack->attackInterval, 1000.0f);
    // The first start time is random, up to 300 ms.
    EXPECT_GE(attack->lastStart, 0);
    EXPECT_LE(attack->lastStart, 300);
    // Zero removes the random offset, so the interval of 1000 ms can be tested to the millisecond:
    // 999 is too early and 1000 is enough.
    attack->lastStart = 0;
    stage.AdvanceClock(0.999f);
    attack->Update(twister, 0.0f);
    EXPECT_FALSE(attack->attacking);
    stage.AdvanceClock(0.001f);
    attack->Update(twister, 0.0f);
    EXPECT_TRUE(attack->attacking);
    ASSERT_NE(stage.FindDelayedCommand(twister, g_commandWords.whirlwind_attack_start), nullptr);
    // The start command only begins the wind-up; it schedules whirlwind_attack, which creates the
    // whirlwind.
    attack->OnMessage(twister, Word(g_commandWords.whirlwind_attack_start));
    StageDelayedMessage* windUp = stage.FindDelayedCommand(twister, g_commandWords.whirlwind_attack);
    ASSERT_NE(windUp, nullptr);
    EXPECT_EQ(windUp->dueTime - windUp->startTime, 500u);

    // The target moves from x = 300 to x = 350 during the wind-up, so the spawn point below tells
    // which of the two positions was used.
    stage.SetObjectPosition(hero, Vector3{350.0f, 200.0f, 0.0f});
    attack->OnMessage(twister, Word(g_commandWords.whirlwind_attack));
    EXPECT_FALSE(attack->attacking);
    // The newest actor is looked up as the last index on the stage.
    SOActor* whirlwind = SOActor_From(stage.GetActorByIndex(stage.GetNumberOfActors() - 1));
    ASSERT_NE(whirlwind, nullptr);
    EXPECT_STREQ(whirlwind->GetActorType()->GetName(), "actors/props/whirlwind.xml");
    EXPECT_NEAR(whirlwind->transform.worldPosition.x, 350.0f, 0.01f);
    EXPECT_EQ(whirlwind->owner.Get(), twister);

    // Without a target nothing appears.
    Actors_SetTarget(twister, nullptr);
    int before = stage.GetNumberOfActors();
    attack->OnMessage(twister, Word(g_commandWords.whirlwind_attack));
    EXPECT_EQ(stage.GetNumberOfActors(), before);
}

TEST_F(HazardsTest, AMineTriggersOnceOnlyForHostileFighters)
{
    SOActor* mine = Make("actors/behaviors/mine.xml", 200.0f, 200.0f);
    AIBehaviorExplodeOnContact* contact = Find<AIBehaviorExplodeOnContact>(mine, "ExplodeOnContact");
    // A friend, a dead enemy and the mine's own root owner do not set it off.
    Make("actors/behaviors/imp.xml", 230.0f, 200.0f);
    // The friend, the dead hero, the owner and the later enemy all stand 30 units from the mine,
    // each on another side. Distance therefore cannot explain why only the last one sets it off.
    SOActor* dead = Hero(200.0f, 230.0f);
    dead->properties.hitPoints = 0.0f;
    SOActor* owner = Hero(170.0f, 200.0f);
    mine->owner = StageObjectHandle(owner);
    contact->Update(mine, 0.0f);
    EXPECT_FALSE(contact->triggered);

    SOActor* enemy = Hero(200.0f, 170.0f);
    contact->Update(mine, 0.0f);
    EXPECT_TRUE(contact->triggered);
    // The animation count shows the trigger at work: the first Update adds one, and the next adds
    // none because triggered is already set.
    ASSERT_EQ(mine->animations.Count(), 1);
    contact->Update(mine, 0.0f);
    EXPECT_EQ(mine->animations.Count(), 1);

    // "self_destruct" sets the wave off; it spares players, the owner and the mine's friends.
    contact->OnMessage(mine, Word(g_commandWords.self_destruct));
    EXPECT_EQ(explosions.GetNumberOfPendingWaves(), 1);
    SOActor* friendly = Make("actors/behaviors/gunner.xml", 200.0f, 260.0f);
    // The wave was only pending until now; this update carries it out, and nobody in the list
    // below may lose hit points.
    explosions.Update(0.016f);
    EXPECT_FLOAT_EQ(enemy->GetHitPoints(), 100.0f);
    EXPECT_FLOAT_EQ(owner->GetHitPoints(), 100.0f);
    EXPECT_FLOAT_EQ(friendly->GetHitPoints(), 100.0f);
}

TEST_F(HazardsTest, DeathExplosionsMultiplyTheirModifiers)
{
    SOActor* hero = Hero(60.0f, 60.0f);
    GiveModifier(hero, "weapon_damage_increase", 0.5f);
    GiveModifier(hero, "special_ability_damage_increase", 1.0f);
    SOActor* bomb = Make("actors/behaviors/bomb.xml", 300.0f, 300.0f);
    // The two perks belong to the hero, so they reach the blast only through the bomb's owner. The
    // factor below is stored on the bomb itself.
    bomb->owner = StageObjectHandle(hero);
    bomb->keyValues.SetFloat("damage_multiplier", 2.0f);
    SOActor* victim = Make("actors/behaviors/imp.xml", 330.0f, 300.0f);
    Find<AIBehaviorExplodeOnDeath>(bomb, "ExplodeOnDeath")->OnMessage(bomb, Word(g_commandWords.death_start));
    ASSERT_EQ(explosions.GetNumberOfPendingWaves(), 1);
    explosions.Update(0.016f);
    // 10 x 2 (ability) x 1.5 (weapon) x 2 (own multiplier).
    EXPECT_NEAR(victim->GetHitPoints(), 100.0f - 60.0f, 0.01f);
    EXPECT_FLOAT_EQ(hero->GetHitPoints(), 100.0f);
}

TEST_F(HazardsTest, AWeightExplodesWhenItReachesTheGroundAndThenBlocks)
{
    SOActor* weight = Make("actors/behaviors/weight.xml", 200.0f, 200.0f);
    AIBehaviorWeight* behavior = Find<AIBehaviorWeight>(weight, "Weight");
    // Height is negative upwards: z = -50 is still in the air and z = 0 is the ground.
    stage.SetObjectPosition(weight, Vector3{200.0f, 200.0f, -50.0f});
    behavior->Update(weight, 0.0f);
    EXPECT_FALSE(behavior->landed);
    stage.SetObjectPosition(weight, Vector3{200.0f, 200.0f, 0.0f});
    behavior->Update(weight, 0.0f);
    EXPECT_TRUE(behavior->landed);
    EXPECT_EQ(explosions.GetNumberOfPendingWaves(), 1);
    ASSERT_NE(stage.FindDelayedCommand(weight, g_commandWords.disable), nullptr);
    // A second Update on the ground must not queue another wave; landed makes the explosion happen
    // once.
    behavior->Update(weight, 0.0f);
    EXPECT_EQ(explosions.GetNumberOfPendingWaves(), 1);
    // Landing alone does not make the weight block. It turns solid when the delayed disable
    // command arrives.
    EXPECT_FALSE(weight->HasFlags(ACTOR_FLAG_SOLID));
    behavior->OnMessage(weight, Word(g_commandWords.disable));
    EXPECT_TRUE(weight->HasFlags(ACTOR_FLAG_SOLID));

    // Without "range" it lands quietly.
    SOActor* quiet = Make("actors/behaviors/weight.xml", 300.0f, 300.0f);
    AIBehaviorWeight* silent = Find<AIBehaviorWeight>(quiet, "Weight");
    silent->parameters.Remove("range");
    // This weight starts on the ground, so one Update lands it. The count stays at 1 because the
    // first weight's wave is still pending.
    silent->Update(quiet, 0.0f);
    EXPECT_TRUE(silent->landed);
    EXPECT_EQ(explosions.GetNumberOfPendingWaves(), 1);
}

TEST_F(HazardsTest, AreaDamageHurtsHostilesInsideItsCircleWithTheWeaponModifierOnly)
{
    SOActor* hero = Hero(60.0f, 60.0f);
    GiveModifier(hero, "weapon_damage_increase", 1.0f);
    // If this modifier counted too, the damage would be multiplied by a further 5, giving 50
    // instead of 10.
    GiveModifier(hero, "special_ability_damage_increase", 4.0f);
    SOActor* field = Make("actors/behaviors/field.xml", 240.0f, 240.0f);
    field->owner = StageObjectHandle(hero);
    AIBehaviorAreaDamage* area = Find<AIBehaviorAreaDamage>(field, "AreaDamage");
    area->OnGameStart(field);
    SOActor* inside = Make("actors/behaviors/imp.xml", 280.0f, 240.0f);
    SOActor* outside = Make("actors/behaviors/imp.xml", 240.0f, 420.0f);
    // Only 10 units from the centre, well inside the circle, but on the side of the field's owner.
    SOActor* friendly = Hero(250.0f, 240.0f);
    area->Update(field, 0.5f);
    // 10 per second x 0.5 s x 2 (weapon only).
    EXPECT_NEAR(inside->GetHitPoints(), 90.0f, 1e-3f);
    EXPECT_EQ(inside->lastDamage.type, DAMAGE_TYPE_FIRE);
    EXPECT_FLOAT_EQ(outside->GetHitPoints(), 100.0f);
    EXPECT_FLOAT_EQ(friendly->GetHitPoints(), 100.0f);

    // The rectangle applies only without a circle; an unknown type deals NONE.
    area->circleRadius = 0.0f;
    // Half the width is 150, which takes in the actor moved to 120 units from the centre along x.
    area->rectangleWidth = 300.0f;
    area->rectangleHeight = 20.0f;
    area->damageType = "BURNING";
    stage.SetObjectPosition(outside, Vector3{360.0f, 240.0f, 0.0f});
    area->Update(field, 0.5f);
    // The lost hit points show that an unknown type still does damage; only its type falls back.
    EXPECT_NEAR(outside->GetHitPoints(), 90.0f, 1e-3f);
    EXPECT_EQ(outside->lastDamage.type, DAMAGE_TYPE_NONE);
}

TEST_F(HazardsTest, TheTentacleStrikesOnlyAheadAndPushesSideways)
{
    SOActor* tentacle = Make("actors/behaviors/tentacle.xml", 200.0f, 240.0f, 0.0f);
    AIBehaviorTentacleAttack* attack = Find<AIBehaviorTentacleAttack>(tentacle, "TentacleAttack");
    attack->OnGameStart(tentacle);
    EXPECT_EQ(Queued(tentacle, g_commandWords.destroy_obstacles).size(), 1u);
    // 30 degrees off the facing: no attack.
    SOActor* hero = Hero(200.0f + 50.0f * cosf(0.52f), 240.0f + 50.0f * sinf(0.52f));
    Actors_SetTarget(tentacle, hero);
    // After 2.6 s the attack is no longer waiting: at the same clock time the next Update attacks
    // as soon as the hero is straight ahead. Only the angle held it back here.
    stage.AdvanceClock(2.6f);
    attack->Update(tentacle, 0.0f);
    EXPECT_FALSE(attack->attacking);
    stage.SetObjectPosition(hero, Vector3{245.0f, 240.0f, 0.0f});
    attack->Update(tentacle, 0.0f);
    ASSERT_TRUE(attack->attacking);
    // The aim lock is a point on the stage clock in milliseconds, one second ahead, not a
    // duration.
    EXPECT_EQ(attack->aimLock, (int32_t)stage.GetTime() + 1000);

    SOActor* aside = Hero(245.0f, 270.0f);
    // Cleared so that the speed read after the strike is the push alone.
    hero->velocity = Vector3();
    attack->OnMessage(tentacle, Word(g_commandWords.tentacle_attack));
    EXPECT_FLOAT_EQ(hero->GetHitPoints(), 90.0f);
    // On the strike line: the full 480 to a random side.
    EXPECT_NEAR(fabsf(hero->velocity.y), 480.0f, 0.01f);
    // 30 units to the left: pushed on to the left by (60 - 30) x 8.
    EXPECT_NEAR(aside->velocity.y, -240.0f, 0.01f);
    // Two heroes were hit, yet the camera shakes once per strike and not once per victim.
    EXPECT_EQ(rules.shakes, 1);

    // A strike that hits nobody still shakes.
    stage.SetObjectPosition(hero, Vector3{100.0f, 240.0f, 0.0f});
    stage.SetObjectPosition(aside, Vector3{100.0f, 100.0f, 0.0f});
    attack->OnMessage(tentacle, Word(g_commandWords.tentacle_attack));
    EXPECT_EQ(rules.shakes, 2);
    attack->OnMessage(tentacle, Word(g_commandWords.tentacle_attack_end));
    EXPECT_FALSE(attack->attacking);
}

TEST_F(HazardsTest, ARelocatedTentacleLandsNearAPlayer)
{
    SOActor* hero = Hero(240.0f, 240.0f);
    Stage_RebuildPathfinding(&stage);
    SOActor* tentacle = Make("actors/behaviors/tentacle.xml", 60.0f, 60.0f);
    AIBehaviorTentacleAttack* attack = Find<AIBehaviorTentacleAttack>(tentacle, "TentacleAttack");
    attack->relocating = true;
    bool moved = false;
    // A single call may find no place and return false, so up to 20 are made. The loop stops at
    // the first success.
    for (int i = 0; i < 20 && !moved; ++i)
    {
        moved = attack->Relocate(tentacle);
    }
    EXPECT_FALSE(attack->relocating);
    // The old spot is already about 255 units from the hero, so the distance checks below would
    // pass without a move. This line proves there was one.
    ASSERT_TRUE(moved);
    const Vector3& p = tentacle->transform.worldPosition;
    float d = sqrtf((p.x - 240.0f) * (p.x - 240.0f) + (p.y - 240.0f) * (p.y - 240.0f));
    EXPECT_GE(d, 60.0f - 0.01f);
    EXPECT_LE(d, 600.0f + 0.01f);
    (void)hero;
}
} // namespace
