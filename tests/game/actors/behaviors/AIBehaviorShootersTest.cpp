// The spinner turret, the monster's ranged-attack decision and the timed spawner, and the weapon factory.
#include <gtest/gtest.h>

#include "../WeaponsTestSupport.h"
#include "actors/behaviors/AIBehaviorShooters.h"
#include "actors/render/ActorRendererProjectile.h"
#include "actors/weapons/AIBehaviorBeamWeapon.h"
#include "actors/weapons/AIBehaviorProjectileWeapon.h"
#include "actors/weapons/ActorAIBeam.h"
#include "actors/weapons/ActorAIProjectile.h"
#include "actors/behaviors/BehaviorTable.h"
#include "actors/brains/BrainTable.h"
#include "actors/render/RendererTable.h"

using namespace weapontest;

namespace
{
const char* kBody = "actors/weapons/shooter.xml";
const char* kBolt = "actors/weapons/bolt.xml";
const float kPi = 3.14159265f;
} // namespace

class ShootersTest : public WeaponStageFixture
{
  protected:
    // Counts what waits in the actor's queue. The tests below do not drain it, so the counts add
    // up over a test.
    int CountQueued(SOActor* actor, uint16_t word)
    {
        int n = 0;
        for (int i = 0; i < actor->messages.Count(); ++i)
        {
            n += actor->messages[i].command == word ? 1 : 0;
        }
        return n;
    }
    // Finds actors a behaviour has put on the stage by leaving out those the test knows. The
    // result is a list of its own, so actors can be deleted while walking through it.
    std::vector<SOActor*> Others(std::initializer_list<SOActor*> known)
    {
        std::vector<SOActor*> list;
        for (int i = 0; i < stage.GetNumberOfActors(); ++i)
        {
            SOActor* actor = SOActor_From(stage.GetActorByIndex(i));
            if (std::find(known.begin(), known.end(), actor) == known.end())
            {
                list.push_back(actor);
            }
        }
        return list;
    }
    const CommandWords& w = g_commandWords;
};

TEST_F(ShootersTest, TheSpinnerFiresPairsOppositeEachOtherTurningWithItsSpin)
{
    SOActor* turret = Spawn(kBody, Vector3{200, 200, 0});
    ASSERT_NE(turret, nullptr);
    // Changes the loaded type itself, so the shots see it only if the later Load of the same path
    // gives the same type. The speed limits below are 300 less and plus a tenth.
    Load(kBolt)->properties.maxMoveSpeed = 300.0f;
    AIBehaviorSpinnerProjectile spinner;
    spinner.DeclareParameters();
    spinner.Reset();
    spinner.parameters.SetActorType("projectile_type", Load(kBolt));
    // A quarter of a turn per second, so an Update with a step of 1.0 turns the spinner by kPi /
    // 2.
    spinner.parameters.SetFloat("rps", 0.25f);
    spinner.parameters.SetFloat("shooting_interval", 1.0f);
    spinner.OnGameStart(turret);
    // The default of -1 differs from the expected 2, so a key that was never written is noticed.
    EXPECT_EQ(turret->keyValues.GetInteger("ranged_command_index", -1), 2);

    std::vector<float> headings;
    for (int second = 1; second <= 2; ++second)
    {
        // The clock goes just past the interval of 1 second, while the step passed to Update is
        // exactly 1.0. Had the spin followed the clock, the extra 0.001 s would turn it by about
        // 0.0016, more than the 1e-4 allowed below.
        stage.AdvanceClock(1.001f);
        spinner.Update(turret, 1.0f);
        std::vector<SOActor*> shots = Others({turret});
        ASSERT_EQ(shots.size(), 2u) << second;
        for (SOActor* p : shots)
        {
            headings.push_back(Heading(p));
            EXPECT_GE(Speed(p), 270.0f - 0.01f);
            EXPECT_LE(Speed(p), 330.0f + 0.01f);
            EXPECT_NEAR(p->transform.position.z, -40.0f, 1e-4f) << "launched from the turret's own frame";
            // Removed so that the next round finds its own two shots and nothing else.
            stage.DeleteStageObject(p);
        }
    }
    // The turret's own +y plus the spin: a quarter turn after the first second.
    EXPECT_NEAR(AngleDiff(headings[0], kPi / 2.0f + kPi / 2.0f), 0.0f, 1e-4f);
    // Headings 0 and 1 are the pair of the first second, 2 and 3 that of the second. Within a pair
    // they are half a turn apart; from one pair to the next they move on by a quarter.
    EXPECT_NEAR(AngleDiff(headings[1], headings[0] + kPi), 0.0f, 1e-4f);
    EXPECT_NEAR(AngleDiff(headings[2], headings[0] + kPi / 2.0f), 0.0f, 1e-4f);

    // Has no projectile type, so Update must still add to the spin angle but launch nothing.
    AIBehaviorSpinnerProjectile empty;
    empty.Reset();
    empty.OnGameStart(turret);
    stage.AdvanceClock(1.0f);
    empty.Update(turret, 0.5f);
    EXPECT_TRUE(Others({turret}).empty()) << "a spinner without projectile type only turns";
    EXPECT_GT(empty.spinAngle, 0.0f);
}

TEST_F(ShootersTest, TheShooterAttacksATargetWithin45DegreesAtMostEveryInterval)
{
    SOActor* monster = Spawn(kBody, Vector3{0, 0, 0});
    // Straight along +x from the monster, so the direction to the target is angle 0 and the aim
    // angle set below is itself the error: 46 degrees is refused and -44 accepted.
    SOActor* target = Spawn(kBody, Vector3{150, 0, 0});
    ASSERT_NE(target, nullptr);
    monster->properties.target.Set(target);
    AIBehaviorShooterAttack shooter;
    shooter.DeclareParameters();
    shooter.Reset();
    shooter.parameters.SetInteger("attack_interval", 1000);
    shooter.OnGameStart(monster);
    // The first attack time may fall anywhere from 0 to 1000. Moving the clock by 2.5 s leaves at
    // least 1.5 s after it, more than the interval, whichever value came up.
    EXPECT_GE(shooter.lastAttackTime, 0);
    EXPECT_LE(shooter.lastAttackTime, 1000);
    StageMessage sight;
    sight.command = w.line_of_sight_to_target;
    sight.flag = true;
    // Tells the shooter that it can see the target before the first Update is made.
    shooter.OnMessage(monster, sight);

    stage.AdvanceClock(2.5f);
    monster->properties.aimAngle = 46.0f * kPi / 180.0f;
    shooter.Update(monster, 0.1f);
    EXPECT_EQ(CountQueued(monster, w.ranged_attack), 0);
    monster->properties.aimAngle = -44.0f * kPi / 180.0f;
    shooter.Update(monster, 0.1f);
    // The clock has not moved since the last Update, so this one must not queue a second attack.
    shooter.Update(monster, 0.1f);
    EXPECT_EQ(CountQueued(monster, w.ranged_attack), 1) << "once per interval";
    EXPECT_TRUE(shooter.attacking);
    // Just over the interval of 1000 ms since the last attack, so the next Update may attack
    // again.
    stage.AdvanceClock(1.01f);
    shooter.Update(monster, 0.1f);
    EXPECT_EQ(CountQueued(monster, w.ranged_attack), 2);

    // A hit ends the attack; the next one waits a full interval from the last.
    StageMessage hit;
    hit.command = w.dealt_damage;
    shooter.OnMessage(monster, hit);
    EXPECT_FALSE(shooter.attacking);
    EXPECT_EQ(CountQueued(monster, w.ranged_attack_end), 1);
    // The hit ended the attack but did not reset the interval: the clock stands where the second
    // attack was made, so the count stays at 2.
    shooter.Update(monster, 0.1f);
    EXPECT_EQ(CountQueued(monster, w.ranged_attack), 2);

    // Out of range: the chance is gone.
    shooter.attacking = true;
    stage.SetObjectPosition(target, Vector3{1000, 0, 0});
    shooter.Update(monster, 0.1f);
    EXPECT_EQ(CountQueued(monster, w.ranged_attack_end), 2);
}

// The second request arrives while the first reload is still running and must not queue another
// delayed message. The amount is in seconds and the due time in milliseconds, so 1.5 becomes 1500.
TEST_F(ShootersTest, TheShooterTimesItsReloadOnceForTwoRequests)
{
    SOActor* monster = Spawn(kBody, Vector3{0, 0, 0});
    AIBehaviorShooterAttack shooter;
    shooter.Reset();
    StageMessage start;
    start.command = w.reload_start;
    start.amount = 1.5f;
    shooter.OnMessage(monster, start);
    shooter.OnMessage(monster, start);
    EXPECT_TRUE(shooter.reloading);
    // Fatal on purpose, as the next line reads the first element.
    ASSERT_EQ(monster->delayedMessages.Count(), 1);
    EXPECT_EQ(monster->delayedMessages[0]->dueTime - monster->delayedMessages[0]->startTime, 1500u);
    StageMessage end;
    end.command = w.reload_end;
    shooter.OnMessage(monster, end);
    EXPECT_FALSE(shooter.reloading);
}

TEST_F(ShootersTest, TheTimedSpawnerSpawnsThroughItsMessageEveryInterval)
{
    SOActor* nest = Spawn(kBody, Vector3{50, 60, 0}, 0.5f);
    AIBehaviorSpawnOnTimer spawner;
    spawner.DeclareParameters();
    spawner.parameters.SetActorType("actor_type", Load(kBody));
    spawner.parameters.SetFloat("spawn_interval", 5.0f);
    // Reset comes after the parameters are set and must leave them in place, since the spawn below
    // needs the actor type.
    spawner.Reset();
    // One millisecond short of the 5 second interval; the next step of 0.002 takes the clock to
    // 5.001, past it.
    stage.AdvanceClock(4.999f);
    spawner.Update(nest, 0.1f);
    EXPECT_EQ(CountQueued(nest, w.start_spawn_enemy), 0);
    stage.AdvanceClock(0.002f);
    spawner.Update(nest, 0.1f);
    ASSERT_EQ(CountQueued(nest, w.start_spawn_enemy), 1);
    EXPECT_FALSE(nest->messages[0].text.IsEmpty());
    // Update only queues the message; the actor appears when the spawner receives it. The test
    // delivers it by hand.
    spawner.OnMessage(nest, nest->messages[0]);
    std::vector<SOActor*> born = Others({nest});
    ASSERT_EQ(born.size(), 1u);
    // The new actor takes the nest's position and angle but gets no owner.
    EXPECT_EQ(born[0]->transform.position.x, 50.0f);
    EXPECT_FLOAT_EQ(born[0]->transform.angles.z, 0.5f);
    EXPECT_FALSE(born[0]->owner.IsSet());

    AIBehaviorSpawnOnTimer empty;
    empty.Reset();
    stage.AdvanceClock(10.0f);
    empty.Update(nest, 0.1f);
    // Still the one message from the first spawner, as the queue was never emptied.
    EXPECT_EQ(CountQueued(nest, w.start_spawn_enemy), 1) << "nothing to spawn, no message";
}

// Goes through the lookup by name and then checks the traits of what was made, so a name tied to
// the wrong class can be noticed.
TEST(WeaponClassesTest, EveryWeaponNameMakesItsClass)
{
    const char* brains[] = {"Projectile", "Beam"};
    for (const char* name : brains)
    {
        ActorAI* brain = Actors_CreateBrain(name);
        ASSERT_NE(brain, nullptr) << name;
        EXPECT_STREQ(brain->name.CStr(), name);
        EXPECT_FALSE(brain->IsShareable());
        delete brain;
    }
    // Longer than a real name by one letter, so a lookup that compared just the beginning would
    // fail here.
    EXPECT_EQ(Actors_CreateBrain("Projectiles"), nullptr);
    const char* behaviors[] = {"ProjectileWeapon", "BeamWeapon", "SpinnerProjectile", "ShooterAttack",
                               "SpawnOnTimer"};
    for (const char* name : behaviors)
    {
        AIBehavior* behavior = Actors_CreateBehavior(name);
        ASSERT_NE(behavior, nullptr) << name;
        EXPECT_STREQ(behavior->name.CStr(), name);
        EXPECT_TRUE(behavior->ReceivesMessages());
        EXPECT_FALSE(behavior->Steers());
        // Such objects keep state for one actor, such as the shooter's lastAttackTime and the
        // spinner's spinAngle, so actors cannot share them.
        EXPECT_FALSE(behavior->IsShareable());
        delete behavior;
    }
    ActorRendererRegistry registry;
    // The registry starts empty and takes the game stage alone, so index 0 is the first game
    // renderer and not the framework's "Default".
    Actors_RegisterRenderers(&registry, ActorClassStage::Game);
    // Fatal on purpose, as the lines below read indices 0 to 2.
    ASSERT_GE(registry.GetCount(), 3);
    EXPECT_STREQ(registry.GetByIndex(0)->name.CStr(), "BitmapPlasmaProjectile");
    EXPECT_STREQ(registry.GetByIndex(2)->name.CStr(), "Beam");
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(registry.GetByIndex(i)->kind, ACTOR_RENDERER_KIND_BITMAP);
    }
    // The name alone does not prove the class, so the cast checks the object itself.
    EXPECT_NE(dynamic_cast<ActorRendererBitmapPlasmaProjectile*>(registry.GetByIndex(0)), nullptr);
    EXPECT_NE(dynamic_cast<ActorRendererBeam*>(registry.GetByIndex(2)), nullptr);
    ActorRenderer* bitmap = ActorRenderer_CreateFrameworkRenderer("Bitmap", 3);
    // A name the table lacks would come back as the plain base renderer, not as null. The cast
    // tells the two apart.
    EXPECT_NE(dynamic_cast<ActorRendererBitmap*>(bitmap), nullptr);
    delete bitmap;
}
