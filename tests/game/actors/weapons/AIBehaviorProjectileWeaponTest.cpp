// The projectile weapon: automatic fire and its timing with the fire rate, clips with zero size and the
// last-shot reload, reloads shortened by hits, the barrel test, the one-handed tag and the looping sound.
#include <gtest/gtest.h>

#include "../WeaponsTestSupport.h"
#include "actors/behaviors/AIBehaviorShooters.h"
#include "actors/behaviors/BehaviorTable.h"
#include "actors/brains/BrainTable.h"
#include "actors/collision/ActorRulesHooks.h"
#include "actors/types/ActorFlags.h"
#include "actors/weapons/AIBehaviorProjectileWeapon.h"
#include "actors/weapons/LoopingSoundList.h"
#include "cv/KeyValueStore.h"

using namespace weapontest;

namespace
{
const char* kBody = "actors/weapons/shooter.xml";
const char* kBolt = "actors/weapons/bolt.xml";
} // namespace

// Drives one weapon behavior by hand on a stage with two actors, the owner (root) and the weapon
// it owns. Messages go straight into the behavior, while what the behavior asks for is read from
// the root's queue, its delayed messages and the published key values.
class ProjectileWeaponTest : public WeaponStageFixture
{
  protected:
    void SetUp() override
    {
        WeaponStageFixture::SetUp();
        root = Spawn(kBody, Vector3{100, 100, 0});
        weapon = Spawn(kBody, Vector3{130, 100, -50});
        ASSERT_NE(root, nullptr);
        ASSERT_NE(weapon, nullptr);
        weapon->owner.Set(root);
        gun.DeclareParameters();
        gun.Reset();
        gun.parameters.SetActorType("projectile_actor", Load(kBolt));
        // Zero spread takes the random part out of the shot direction.
        gun.parameters.SetFloat("accuracy_spread", 0.0f);
    }
    void TearDown() override
    {
        LoopingSoundList::Global().StopAll();
        // A test may install hooks that live on its own stack, so the pointer must be cleared
        // before the next test runs.
        Actors_SetRulesHooks(nullptr);
        WeaponStageFixture::TearDown();
    }
    void Start() { gun.OnGameStart(weapon); }
    // Calls OnMessage directly, without the stage's queue. Requests that the weapon sends to the
    // root thus stay queued, where the tests can inspect them.
    void Send(uint16_t word, int32_t parameter = 0, float amount = 0.0f)
    {
        StageMessage message;
        message.command = word;
        message.parameter = parameter;
        message.amount = amount;
        gun.OnMessage(weapon, message);
    }
    // Counts every actor beyond the fixed ones as a projectile, so a test that spawns other actors
    // must raise fixedActors before it relies on this number.
    int ProjectileCount() { return stage.GetNumberOfActors() - fixedActors; }
    // Counts delayed messages that are not yet due. QueuedOnRoot below looks at the other list,
    // the messages waiting for immediate processing.
    int PendingOnRoot(uint16_t word)
    {
        int n = 0;
        for (StageDelayedMessage* record : root->delayedMessages)
        {
            n += record->message.command == word ? 1 : 0;
        }
        return n;
    }
    bool QueuedOnRoot(uint16_t word, int32_t parameter)
    {
        for (int i = 0; i < root->messages.Count(); ++i)
        {
            if (root->messages[i].command == word && root->messages[i].parameter == parameter)
            {
                return true;
            }
        }
        return false;
    }

    SOActor* root = nullptr;
    SOActor* weapon = nullptr;
    // The root and the weapon that SetUp spawns.
    int fixedActors = 2;
    AIBehaviorProjectileWeapon gun;
    const CommandWords& w = g_commandWords;
};

TEST_F(ProjectileWeaponTest, GameStartReadsTheParametersAndPublishesTheClip)
{
    gun.parameters.SetInteger("clip_size", 12);
    gun.parameters.SetInteger("projectiles_per_shot", 3);
    Start();
    EXPECT_EQ(gun.shot.projectileType, Load(kBolt));
    EXPECT_EQ(gun.shot.clipSize, 12);
    EXPECT_EQ(gun.shot.projectilesPerShot, 3);
    EXPECT_FLOAT_EQ(gun.shot.shotInterval, 0.2f);
    EXPECT_EQ(gun.shot.ammoCostPerShot, 1);
    EXPECT_STREQ(gun.shot.boneName.CStr(), "muzzle");
    EXPECT_EQ(gun.clipLeft, 12);
    EXPECT_EQ(root->keyValues.GetInteger("clip_left", -1), 12);
    EXPECT_EQ(root->keyValues.GetInteger("clip_size", -1), 12);
    // The weapon had no index before, and the fallback of -1 shows that starting the game wrote 0.
    EXPECT_EQ(weapon->keyValues.GetInteger("ranged_command_index", -1), 0);
}

TEST_F(ProjectileWeaponTest, WithoutAClipShotsCostNothingAndNeverReload)
{
    Start();
    for (int i = 0; i < 5; ++i)
    {
        Send(w.ranged_attack);
    }
    EXPECT_EQ(ProjectileCount(), 5);
    EXPECT_EQ(gun.clipLeft, 0);
    // With a clip size of 0 there is nothing to refill, so a reload request leaves neither a
    // queued nor a delayed message.
    Send(w.reload);
    EXPECT_EQ(root->GetNumberOfQueuedMessages(), 0);
    EXPECT_EQ(PendingOnRoot(w.reload_start), 0);
}

TEST_F(ProjectileWeaponTest, TheLastShotOfAClipSchedulesTheReloadAndAnEmptyClipAsksAtOnce)
{
    gun.parameters.SetInteger("clip_size", 10);
    Start();
    for (int i = 0; i < 10; ++i)
    {
        Send(w.ranged_attack);
        // The automatic chain is rescheduled after each shot.
        EXPECT_EQ(PendingOnRoot(w.ranged_attack), 1);
    }
    EXPECT_EQ(ProjectileCount(), 10);
    EXPECT_EQ(gun.clipLeft, 0);
    EXPECT_EQ(root->keyValues.GetInteger("clip_left", -1), 0);
    StageDelayedMessage* reload = stage.FindDelayedMessage(root, w.reload_start, 0);
    ASSERT_NE(reload, nullptr);
    // The reload waits one shot interval after the last shot: 0.2 s gives 200 ms. The 0.5 in the
    // amount travels with the message and is separate from this delay.
    EXPECT_EQ(reload->dueTime - reload->startTime, 200u);
    EXPECT_FLOAT_EQ(reload->message.amount, 0.5f);

    // With the clip already empty the request goes into the immediate queue instead of being
    // delayed.
    Send(w.ranged_attack);
    EXPECT_EQ(ProjectileCount(), 10) << "nothing left to fire";
    EXPECT_TRUE(QueuedOnRoot(w.reload_start, 0));
}

TEST_F(ProjectileWeaponTest, AReloadStopsTheChainAndItsEndRefillsTheClip)
{
    gun.parameters.SetInteger("clip_size", 2);
    Start();
    Send(w.ranged_attack);
    Send(w.reload_start, 0, 0.5f);
    EXPECT_TRUE(gun.reloading);
    // Removes the attack that the first shot scheduled, so the zero count below proves that
    // neither message sent during the reload started a new chain.
    stage.RemoveDelayedMessage(root, w.ranged_attack);
    Send(w.ranged_attack);
    Send(w.ranged_attack_start);
    EXPECT_EQ(ProjectileCount(), 1);
    EXPECT_EQ(PendingOnRoot(w.ranged_attack), 0);
    Send(w.reload_end);
    EXPECT_FALSE(gun.reloading);
    EXPECT_EQ(gun.clipLeft, 2);
    EXPECT_EQ(root->keyValues.GetInteger("clip_left", -1), 2);
}

TEST_F(ProjectileWeaponTest, AutomaticFireWaitsForTheIntervalScaledByTheFireRate)
{
    Start();
    Send(w.ranged_attack);
    stage.AdvanceClock(0.05f);
    Send(w.ranged_attack_start);
    StageDelayedMessage* next = stage.FindDelayedMessage(root, w.ranged_attack, 0);
    ASSERT_NE(next, nullptr);
    // Of the 0.2 s interval 0.05 s has already passed, so 150 ms remain. Starting to fire again
    // cannot beat the fire rate.
    EXPECT_EQ(next->dueTime - next->startTime, 150u) << "0.2 s after the last shot, not at once";
    // A second start replaces the pending attack.
    Send(w.ranged_attack_start);
    EXPECT_EQ(PendingOnRoot(w.ranged_attack), 1);

    // The lambda below captures nothing, so it can name this set only because the set is static.
    static ModifierSet faster;
    faster.SetFloat("weapon_fire_rate_increase", 1.0f);
    ActorRulesHooks hooks;
    hooks.getGlobalModifiers = [](void*) -> const ModifierSet* { return &faster; };
    Actors_SetRulesHooks(&hooks);
    Send(w.ranged_attack);
    next = stage.FindDelayedMessage(root, w.ranged_attack, 0);
    ASSERT_NE(next, nullptr);
    // An increase of 1.0 doubles the rate: 0.2 s / (1 + 1) = 0.1 s, or 100 ms.
    EXPECT_EQ(next->dueTime - next->startTime, 100u);

    Send(w.ranged_attack_end);
    EXPECT_EQ(PendingOnRoot(w.ranged_attack), 0);
}

TEST_F(ProjectileWeaponTest, AMuzzleInsideAWallFiresNothingButTheChainGoesOn)
{
    // The wall stands at x 115, between the owner at 100 and the weapon at 130. It is an actor
    // too, so fixedActors grows with it.
    Spawn("actors/weapons/wall.xml", Vector3{115, 100, 0});
    ++fixedActors;
    Start();
    Send(w.ranged_attack);
    EXPECT_EQ(ProjectileCount(), 0);
    EXPECT_EQ(PendingOnRoot(w.ranged_attack), 1);
}

TEST_F(ProjectileWeaponTest, HitsShortenAPlayersReloadByATenthButNeverBeforeItsStart)
{
    // The shortening is tested for an owner with the PLAYER tag, so the tag must be set before the
    // hits arrive.
    root->tags.Set(TagRegistry::Global().FindOrRegister("PLAYER"));
    Start();
    Send(w.reload_start, 0, 2.0f);
    StageMessage end;
    end.command = w.reload_end;
    // Send calls the behavior alone, so the test schedules the end of the reload itself; this is
    // the message whose due time the hits move.
    StageDelayedMessage* pending = stage.SendDelayedMessage(root, root, end, 2.0f);
    uint32_t start = pending->startTime;
    stage.AdvanceClock(1.0f);
    Send(w.dealt_damage);
    // One hit takes a tenth of the 2 s reload: 2000 - 200 = 1800 ms after the start.
    EXPECT_EQ(pending->dueTime, start + 1800);
    // Thirty more hits of 200 ms would add up to 6000 ms, far more than is left. The due time must
    // stop near the current time, at start + 1000, and not run back past the start.
    for (int i = 0; i < 30; ++i)
    {
        Send(w.dealt_damage);
    }
    EXPECT_GE(pending->dueTime, start);
    EXPECT_LE(pending->dueTime, stage.GetTime() + 1);
}

TEST_F(ProjectileWeaponTest, ReloadAsksTheRootWithWeaponIndexZero)
{
    // Set before Start, which keeps an index that is already there. From then on the weapon
    // answers reload messages whose parameter is 1.
    weapon->keyValues.SetInteger("ranged_command_index", 1);
    gun.parameters.SetInteger("clip_size", 5);
    Start();
    gun.clipLeft = 5;
    Send(w.reload, 1);
    EXPECT_EQ(root->GetNumberOfQueuedMessages(), 0) << "a full clip needs no reload";
    gun.clipLeft = 3;
    Send(w.reload, 0);
    EXPECT_EQ(root->GetNumberOfQueuedMessages(), 0) << "not this weapon's index";
    Send(w.reload, 1);
    // The parameter 1 selects this weapon, but the request it passes to the root carries 0.
    EXPECT_TRUE(QueuedOnRoot(w.reload_start, 0));
    Send(w.reload_start, 0);
    EXPECT_FALSE(gun.reloading) << "index 0 is another weapon's";
}

TEST_F(ProjectileWeaponTest, TheOwnerTakesTheOneHandedTagOfItsWeapon)
{
    uint32_t oneHanded = TagRegistry::Global().FindOrRegister("ONE_HANDED");
    // OnGameStart reads the weapon's tag, so it must be set before Start.
    weapon->tags.Set(oneHanded);
    Start();
    EXPECT_TRUE(root->tags.Test(oneHanded));
    // The rifle has no such tag, and starting it takes the tag off the shared owner: the last
    // weapon started decides.
    SOActor* rifle = Spawn(kBody, Vector3{90, 100, -50});
    rifle->owner.Set(root);
    AIBehaviorProjectileWeapon twoHanded;
    twoHanded.DeclareParameters();
    twoHanded.Reset();
    twoHanded.OnGameStart(rifle);
    EXPECT_FALSE(root->tags.Test(oneHanded));
}

TEST_F(ProjectileWeaponTest, FiringLoopsItsSoundUntilTheEndAndDisableSilencesIt)
{
    FakeSound loop("sfx/gun-loop");
    FakeSound end("sfx/gun-end");
    gun.parameters.SetSound("loop_snd", &loop);
    gun.parameters.SetSound("end_snd", &end);
    Start();
    Send(w.ranged_attack_start);
    EXPECT_NE(gun.loopSoundId, 0);
    // The loop is already playing, so a second start must keep its id and not play the sound
    // again.
    Send(w.ranged_attack_start);
    EXPECT_EQ(sounds.PlaysOf(&loop), 1) << "one loop at a time";
    Send(w.ranged_attack_end);
    EXPECT_EQ(gun.loopSoundId, 0);
    EXPECT_EQ(sounds.PlaysOf(&end), 1);
    // The parameters 7 here and 3 below do not match the weapon's index 0, yet both messages take
    // effect: disable and enable are not filtered by index.
    Send(w.disable, 7);
    Send(w.ranged_attack_start);
    EXPECT_EQ(gun.loopSoundId, 0);
    Send(w.enable, 3);
    Send(w.ranged_attack_start);
    EXPECT_NE(gun.loopSoundId, 0);
}

namespace
{
// Tells whether an animation of this name sits on one of the actor's layers. Layers without an
// entry are skipped, since their name cannot be read.
bool Plays(SOActor* actor, const char* name)
{
    for (const ActorAnimationPlayback& layer : actor->animations)
    {
        if (layer.entry != nullptr && layer.entry->name.Equals(name))
        {
            return true;
        }
    }
    return false;
}
} // namespace

TEST_F(ProjectileWeaponTest, ShotsRecoilTheOwnerByTheWeaponsGrip)
{
    SOActor* gunner = Spawn("actors/weapons/gunner.xml", Vector3{100, 100, 0});
    SOActor* pistol = Spawn("actors/weapons/gunner.xml", Vector3{100, 100, -50});
    ASSERT_NE(pistol, nullptr);
    fixedActors += 2;
    pistol->owner.Set(gunner);
    gun.OnGameStart(pistol);
    gun.Fire(pistol);
    EXPECT_TRUE(Plays(pistol, "weapon_fired"));
    EXPECT_TRUE(Plays(gunner, "primary_recoil_2handed"));
    // Must be checked before the second shot, which starts the one-handed animation on the same
    // owner.
    EXPECT_FALSE(Plays(gunner, "primary_recoil_1handed"));
    // OnGameStart is not run again, so the second shot shows that the grip is read from the
    // weapon's tags at the time of firing.
    pistol->tags.Set(TagRegistry::Global().FindOrRegister("ONE_HANDED"));
    gun.Fire(pistol);
    EXPECT_TRUE(Plays(gunner, "primary_recoil_1handed"));
}

// A monster with a shooter decision and a two-shot clip that reloads at once, run by the stage.
class TurretOnStageTest : public WeaponStageFixture
{
  protected:
    void SetUp() override
    {
        WeaponStageFixture::SetUp();
        ActorAIRegistry::Global().Register(Actors_CreateBrain("Behavioral"));
        Actors_RegisterBehaviors(&AIBehaviorRegistry::Global());
        // The registered behaviors serve as prototypes. Their parameters are declared and reset
        // here, before the test spawns the turret that uses them.
        for (int i = 0; i < AIBehaviorRegistry::Global().GetCount(); ++i)
        {
            AIBehavior* prototype = AIBehaviorRegistry::Global().GetByIndex(i);
            prototype->DeclareParameters();
            prototype->Reset();
        }
    }
};

TEST_F(TurretOnStageTest, TheTurretFiresBurstsOfItsClipWithReloadsBetween)
{
    SOActor* target = Spawn("actors/weapons/gunner.xml", Vector3{300, 100, 0});
    SOActor* turret = Spawn("actors/weapons/turret.xml", Vector3{100, 100, 0}, -1.5707963f);
    ASSERT_NE(turret, nullptr);
    ASSERT_EQ(turret->GetBehaviors().Count(), 2);
    // The target stands 200 units along x at the same height, and aim angle 0 points along x, so
    // the turret is already on target.
    turret->properties.target.Set(target);
    turret->properties.aimAngle = 0.0f;
    turret->OnGameStart();
    StageMessage sight;
    sight.command = g_commandWords.line_of_sight_to_target;
    sight.flag = true;
    // The turret is told that it sees its target, so the test does not depend on a sight check of
    // its own.
    stage.SendMessage(turret, sight);

    // Relies on the weapon being the second of the turret's two behaviors; the cast gives null if
    // that order changes.
    AIBehaviorProjectileWeapon* weapon = dynamic_cast<AIBehaviorProjectileWeapon*>(turret->GetBehaviors()[1]);
    ASSERT_NE(weapon, nullptr);
    EXPECT_EQ(weapon->shot.clipSize, 2);
    EXPECT_EQ(weapon->shot.reloadTime, 0.0f);
    int reloads = 0;
    bool wasReloading = false;
    int before = stage.GetNumberOfActors();
    // Sixty frames of 1/30 s make two seconds of play.
    for (int frame = 0; frame < 60; ++frame)
    {
        stage.Update(1.0f / 30.0f);
        // Counts the change from not reloading to reloading, so a reload that spans several frames
        // counts once.
        if (weapon->reloading && !wasReloading)
        {
            ++reloads;
        }
        wasReloading = weapon->reloading;
        EXPECT_GE(weapon->clipLeft, 0);
    }
    int shots = stage.GetNumberOfActors() - before;
    // The clip holds two shots, so four shots cannot come from one clip and prove that firing
    // resumes after a reload.
    EXPECT_GE(shots, 4);
    EXPECT_GE(reloads, 2);
    EXPECT_EQ(turret->keyValues.GetInteger("clip_size", -1), 2);
}
