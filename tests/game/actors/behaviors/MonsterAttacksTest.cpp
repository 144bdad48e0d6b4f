// Monster attacks: the melee strike's distance windows, cool-down, delayed start, cone and interruption;
// the breaker's wait and its continuous or timed strikes; the swing's turning threshold; the charge's
// ranges, abort, launch, collisions and its stop at a wall; the sweep's shortest length; the beamer's
// reload matching.
#include <gtest/gtest.h>

#include <cmath>

#include "../BrainTestSupport.h"
#include "actors/behaviors/AIBehaviorChargeAttack.h"
#include "actors/behaviors/AIBehaviorMeleeAttack.h"
#include "actors/brains/ActorAIMonster.h"
#include "actors/types/ActorFlags.h"
#include "world/Geometry.h"

using namespace braintest;

namespace
{
// Turns degrees into radians in the expected values.
const float kPi = 3.14159265358979f;
} // namespace

// Checks monster attacks by building a behavior on the stack and feeding it clock time, Update
// calls and command words. The order of set-up matters: DeclareParameters creates the defaults, a
// test may then override entries in parameters, Reset follows and OnGameStart comes last. Later
// changes are written straight to the fields. Results are read from the actor's message queue, the
// stage's delayed commands, hit points and the camera shakes counted by the rules. The wall and
// contact tests use the monster's own brain instead.
class MonsterAttacksTest : public BrainFixture
{
  protected:
    // Counts what is queued on the actor right now. Commands still delayed on the stage are not
    // included, and old messages stay in the count until a test empties the queue.
    int Count(SOActor* actor, uint16_t word)
    {
        int n = 0;
        for (const StageMessage& m : actor->messages)
        {
            n += m.command == word ? 1 : 0;
        }
        return n;
    }
    // Steps of one millisecond let a test stop at an exact time, such as 3500 and then 3501. Only
    // the clock is advanced here, and a time already reached does nothing.
    void AdvanceTo(uint32_t ms)
    {
        while (stage.GetTime() < ms)
        {
            stage.AdvanceClock(0.001f);
        }
    }
};

TEST_F(MonsterAttacksTest, AMeleeAttackStartsWithinNinetyPercentOfItsRangeAtMostEvery1500Ms)
{
    SOActor* hero = Hero(200, 100);
    SOActor* monster = Monster(100, 100);
    Actors_SetTarget(monster, hero);
    AIBehaviorMeleeAttack melee;
    melee.DeclareParameters();
    melee.Reset();
    melee.OnGameStart(monster);
    // The parameter is given in degrees and kept in radians: 120 degrees becomes about 2.094.
    EXPECT_NEAR(melee.damage_angle, 120.0f * kPi / 180.0f, 1e-6f);
    float d = Actors_GetDistanceToActor(monster, hero);
    const uint16_t start = g_commandWords.melee_attack_start;

    melee.damage_range = d / 0.95f; // between 0.9 x range and range: nothing
    AdvanceTo(2000);
    melee.Update(monster, 0.0f);
    EXPECT_EQ(stage.FindDelayedCommand(monster, start), nullptr);

    // Now 0.9 x range is 1.125 x d, so the hero is close enough to start. With d / 0.95 it was
    // about 0.947 x d, just short.
    melee.damage_range = d / 0.8f;
    melee.Update(monster, 0.0f);
    StageDelayedMessage* pending = stage.FindDelayedCommand(monster, start);
    ASSERT_NE(pending, nullptr);
    EXPECT_LE(pending->dueTime - pending->startTime, 300u) << "0 to 0.3 s later";
    // Removed so that a command found later can only be a new one.
    stage.RemoveDelayedMessage(monster, start);
    // The last start was at 2000, so 3500 is exactly 1500 ms later and still too soon. The wait
    // must be exceeded, which happens at 3501.
    AdvanceTo(3500);
    melee.Update(monster, 0.0f);
    EXPECT_EQ(stage.FindDelayedCommand(monster, start), nullptr) << "1500 ms have not passed";
    AdvanceTo(3501);
    melee.Update(monster, 0.0f);
    EXPECT_NE(stage.FindDelayedCommand(monster, start), nullptr);

    // Beyond the full range only an attack in progress is called off.
    melee.damage_range = d / 1.2f;
    melee.Update(monster, 0.0f);
    // A start is still pending here, but the attack has not begun, so there is nothing to call
    // off.
    EXPECT_EQ(Count(monster, g_commandWords.melee_attack_end), 0);
    // Delivering the start command is what sets attacking; with the target still at 1.2 x range,
    // the next Update sends the end.
    melee.OnMessage(monster, Word(start));
    EXPECT_TRUE(melee.attacking);
    melee.Update(monster, 0.0f);
    EXPECT_EQ(Count(monster, g_commandWords.melee_attack_end), 1);
}

TEST_F(MonsterAttacksTest, TheHitStrikesEveryHostileInRangeConeAndSight)
{
    SOActor* monster = Monster(200, 200); // facing +x
    SOActor* front = Hero(240, 200);
    SOActor* side = Hero(200, 240);
    SOActor* behind = Hero(160, 200);
    SOActor* friendInFront = Monster(240, 210);
    SOActor* far = Hero(400, 200);
    AIBehaviorMeleeAttack melee;
    melee.DeclareParameters();
    // Set between DeclareParameters and Reset, so that Reset works with the new angle.
    melee.parameters.SetFloat("damage_angle", 60.0f); // |angle off| below 120 degrees
    melee.Reset();
    melee.OnGameStart(monster);
    // Front, side and behind are all 40 units away, so this range reaches all three. The angle
    // decides: 0 and 90 degrees off are hit, 180 is not.
    melee.damage_range = Actors_GetDistanceToActor(monster, front) + 1.0f;

    melee.OnMessage(monster, Word(g_commandWords.melee_attack));
    EXPECT_EQ(front->GetHitPoints(), 100.0f) << "no hit while not attacking";
    melee.OnMessage(monster, Word(g_commandWords.melee_attack_start));
    // The same word did nothing before the start command; now each hostile in the cone loses 10
    // points.
    melee.OnMessage(monster, Word(g_commandWords.melee_attack));
    EXPECT_EQ(front->GetHitPoints(), 90.0f);
    EXPECT_EQ(front->lastDamage.type, DAMAGE_TYPE_MELEE);
    EXPECT_EQ(side->GetHitPoints(), 90.0f) << "not only the target";
    EXPECT_EQ(behind->GetHitPoints(), 100.0f) << "outside the cone";
    EXPECT_EQ(friendInFront->GetHitPoints(), 100.0f);
    EXPECT_EQ(far->GetHitPoints(), 100.0f);
}

TEST_F(MonsterAttacksTest, DamageInterruptsTheAttackAndCancelsThePendingHit)
{
    SOActor* monster = Monster(200, 200);
    AIBehaviorMeleeAttack melee;
    melee.DeclareParameters();
    melee.Reset();
    melee.OnGameStart(monster);
    melee.OnMessage(monster, Word(g_commandWords.melee_attack_start));
    // The hit that would land 0.2 s later is placed by hand, as no stage update runs in this test.
    stage.SendDelayedCommand(monster, monster, g_commandWords.melee_attack, 0.2f);
    melee.OnMessage(monster, Word(g_commandWords.dealt_damage));
    // The attack stops at once, before the queued end command has been handled.
    EXPECT_FALSE(melee.attacking);
    ASSERT_EQ(Count(monster, g_commandWords.melee_attack_end), 1);
    // The queued end is handed over by the test; after it, the pending hit must be gone so that an
    // interrupted monster cannot still strike.
    melee.OnMessage(monster, Word(g_commandWords.melee_attack_end));
    EXPECT_EQ(stage.FindDelayedCommand(monster, g_commandWords.melee_attack), nullptr);
    // Not attacking: damage sends nothing.
    monster->messages.Empty();
    melee.OnMessage(monster, Word(g_commandWords.dealt_damage));
    EXPECT_EQ(monster->GetNumberOfQueuedMessages(), 0);
}

TEST_F(MonsterAttacksTest, TheBreakerWaitsASecondAfterLosingItsPathThenStrikesTheWallInFront)
{
    // A hero serves as the breaker because it has no strike animation, which selects damage on
    // every Update.
    SOActor* brute = Hero(100, 100); // no "melee_attack" animation: continuous damage
    SOActor* wall = Make("actors/ai/breakable-wall.xml", 150, 100);
    SOActor* sturdy = Wall(100, 150); // indestructible and off to the side
    AIBehaviorBreaker breaker;
    breaker.DeclareParameters();
    breaker.Reset();
    breaker.OnGameStart(brute);
    // The breaker starts out assuming a real path, so it leaves the wall alone until told
    // otherwise.
    breaker.Update(brute, 0.5f);
    EXPECT_EQ(wall->GetHitPoints(), 100.0f) << "a real path: idle";
    breaker.OnMessage(brute, Word(g_commandWords.real_path, false));
    EXPECT_EQ(breaker.start_delay, 1.0f);
    // Two updates of 0.5 s use up the delay of 1.0 s without doing damage. The third, of 0.1 s,
    // strikes at 100 per second and takes 10 points.
    breaker.Update(brute, 0.5f);
    breaker.Update(brute, 0.5f);
    EXPECT_EQ(wall->GetHitPoints(), 100.0f) << "still waiting";
    breaker.Update(brute, 0.1f);
    EXPECT_NEAR(wall->GetHitPoints(), 90.0f, 1e-3f);
    EXPECT_EQ(sturdy->GetHitPoints(), 100.0f);
    // Getting a real path back stops the damage at once.
    breaker.OnMessage(brute, Word(g_commandWords.real_path, true));
    breaker.Update(brute, 0.1f);
    EXPECT_NEAR(wall->GetHitPoints(), 90.0f, 1e-3f);

    // With a strike animation the damage follows the time between strikes.
    SOActor* monster = Monster(300, 300);
    SOActor* wall2 = Make("actors/ai/breakable-wall.xml", 350, 300);
    AIBehaviorBreaker timed;
    timed.DeclareParameters();
    timed.Reset();
    timed.OnGameStart(monster);
    timed.OnMessage(monster, Word(g_commandWords.real_path, false));
    // The wait was covered above, so it is skipped here.
    timed.start_delay = 0.0f;
    // Continuous damage used the time passed to Update. Timed strikes go by the stage clock, so
    // the clock has to move here.
    AdvanceTo(1000);
    timed.Update(monster, 0.1f);
    EXPECT_EQ(wall2->GetHitPoints(), 100.0f) << "the animation plays; no damage yet";
    AdvanceTo(1200);
    // A restart at 1200 would also restart the time between strikes, and the hit would then do no
    // damage. Counted from 1000 it does 200 ms x 100 per second = 20.
    timed.Update(monster, 0.1f); // already playing: not restarted
    timed.OnMessage(monster, Word(g_commandWords.melee_attack));
    EXPECT_NEAR(wall2->GetHitPoints(), 80.0f, 1e-3f) << "200 ms x 100 per second";
}

TEST_F(MonsterAttacksTest, TheSwingHurtsOnlyWhileTurningFast)
{
    SOActor* monster = Monster(200, 200);
    SOActor* front = Hero(240, 200);
    AIBehaviorSwing swing;
    swing.DeclareParameters();
    swing.Reset();
    swing.OnGameStart(monster);
    // Health is a running total, and turn divided by dt is the speed. 1 and 4 radians per second
    // do nothing while 5 costs 10 points, in either direction. After the step without time, the
    // turn of -0.5 cancels the +0.5 before it, so the angle compared is unchanged and nothing is
    // lost.
    struct Step
    {
        float turn;
        float dt;
        float health;
    } steps[] = {{0.1f, 0.1f, 100.0f},
                 {0.5f, 0.1f, 90.0f},
                 // A step of no time is skipped altogether: the next one compares with the angle before it.
                 {0.5f, 0.0f, 90.0f},
                 {-0.5f, 0.1f, 90.0f},
                 {-0.5f, 0.1f, 80.0f},
                 {0.4f, 0.1f, 80.0f}};
    for (const Step& s : steps)
    {
        monster->transform.angles.z += s.turn;
        // The world matrix is rebuilt by hand, as no stage update does it after the angle is
        // changed.
        monster->transform.UpdateWorldMatrix();
        swing.Update(monster, s.dt);
        EXPECT_NEAR(front->GetHitPoints(), s.health, 1e-3f) << s.turn << " in " << s.dt;
    }
}

TEST_F(MonsterAttacksTest, AChargeCrouchesInItsRangeAndAbortsOnlyBeforeTheLaunch)
{
    SOActor* hero = Hero(400, 100);
    SOActor* monster = Monster(100, 100);
    Actors_SetTarget(monster, hero);
    AIBehaviorChargeAttack charge;
    charge.DeclareParameters();
    charge.Reset();
    charge.OnGameStart(monster);
    // The first charge comes at a random time between 500 and 2000 ms, so the clock is moved to
    // 2001 to be past it whatever was drawn.
    EXPECT_GE(charge.next_charge_time, 500);
    EXPECT_LE(charge.next_charge_time, 2000);
    float d = Actors_GetDistanceToActor(monster, hero);
    AdvanceTo(2001);
    struct Case
    {
        // The target is too near, then exactly at the maximum, then inside the range. The second
        // case shows that the maximum itself does not count.
        float minimum, maximum;
        bool crouches;
    } cases[] = {{d + 1, 600, false}, {0, d, false}, {d - 1, d + 1, true}};
    for (const Case& c : cases)
    {
        monster->messages.Empty();
        charge.charge_minimum_range = c.minimum;
        charge.charge_maximum_range = c.maximum;
        // Cleared for each case, so that only the range decides and not an earlier crouch.
        charge.next_charge_time = 0;
        charge.Update(monster, 0.0f);
        EXPECT_EQ(Count(monster, g_commandWords.crouch), c.crouches ? 1 : 0)
            << c.minimum << ".." << c.maximum;
    }
    // The crouch at 2001 put the next charge 2000 ms later.
    EXPECT_EQ(charge.next_charge_time, 4001);

    charge.OnMessage(monster, Word(g_commandWords.crouch));
    EXPECT_TRUE(charge.busy);
    // busy covers the whole charge up to its end. armed covers only the part that can still be
    // aborted, from the crouch to the launch.
    EXPECT_TRUE(charge.armed);
    StageDelayedMessage* pending = stage.FindDelayedCommand(monster, g_commandWords.charge_start);
    ASSERT_NE(pending, nullptr);
    EXPECT_EQ(pending->dueTime - pending->startTime, 200u) << "half the crouch";
    monster->messages.Empty();
    // Before the launch a hit frees the monster, removes the pending charge_start and queues one
    // charge_end.
    charge.OnMessage(monster, Word(g_commandWords.dealt_damage));
    EXPECT_FALSE(charge.busy);
    EXPECT_EQ(stage.FindDelayedCommand(monster, g_commandWords.charge_start), nullptr);
    EXPECT_EQ(Count(monster, g_commandWords.charge_end), 1);

    // Launched: damage no longer aborts; the rush runs along the facing.
    charge.OnMessage(monster, Word(g_commandWords.crouch));
    charge.OnMessage(monster, Word(g_commandWords.charge_start));
    // The end is scheduled as soon as the charge starts, so the rush stops even if it meets
    // nothing.
    EXPECT_NE(stage.FindDelayedCommand(monster, g_commandWords.charge_end), nullptr);
    // This is the launch: armed drops, the speed becomes 800 along the facing, here +x, and the
    // momentum factor goes to 1.
    charge.OnMessage(monster, Word(g_commandWords.charge));
    EXPECT_FALSE(charge.armed);
    EXPECT_NEAR(monster->velocity.x, 800.0f, 1e-3f);
    EXPECT_EQ(monster->collisionMomentumFactor, 1.0f);
    monster->messages.Empty();
    // Losing sight of the target is ignored after the launch, just like damage.
    charge.OnMessage(monster, Word(g_commandWords.line_of_sight_to_target, false));
    charge.OnMessage(monster, Word(g_commandWords.dealt_damage));
    EXPECT_TRUE(charge.busy);
    EXPECT_EQ(Count(monster, g_commandWords.charge_end), 0);
    charge.OnMessage(monster, Word(g_commandWords.charge_end));
    EXPECT_FALSE(charge.busy);
    // The end must put the momentum factor back, or later collisions would still be handled as in
    // a charge.
    EXPECT_EQ(monster->collisionMomentumFactor, 0.0f);
}

TEST_F(MonsterAttacksTest, ChargeCollisionsHurtPlayersOnlyAndShakeTheCamera)
{
    SOActor* hero = Hero(400, 100);
    SOActor* other = Monster(300, 300);
    SOActor* monster = Monster(100, 100);
    AIBehaviorChargeAttack charge;
    charge.DeclareParameters();
    charge.Reset();
    charge.OnGameStart(monster);
    // The creature that was hit travels in the message's handle.
    StageMessage hit = Word(g_commandWords.charge_collision);
    hit.handle.Set(other);
    charge.OnMessage(monster, hit);
    // Another monster is neither hurt nor does it shake the camera; only the hero does both.
    EXPECT_EQ(other->GetHitPoints(), 100.0f);
    EXPECT_EQ(rules.shakes, 0);
    hit.handle.Set(hero);
    charge.OnMessage(monster, hit);
    EXPECT_EQ(hero->GetHitPoints(), 90.0f);
    EXPECT_EQ(rules.shakes, 1);
    EXPECT_EQ(rules.lastShake, 5.0f) << "10 x 0.1 clamped to at least 5";
}

TEST_F(MonsterAttacksTest, AChargingMonsterIsStoppedByAWall)
{
    SOActor* monster = Monster(100, 240);
    Wall(300, 240);
    stage.StartGame();
    ActorAIMonster* brain = static_cast<ActorAIMonster*>(monster->ai);
    // With the brain disabled the velocity set below is not steered or braked by it, though it
    // still takes messages.
    brain->enabled = false; // only the charge moves it
    brain->OnMessage(monster, Word(g_commandWords.charge_start));
    ASSERT_TRUE(brain->charging);
    monster->velocity = Vector3{800, 0, 0};
    monster->collisionMomentumFactor = 1.0f;
    // Any braking here would shorten the run, and the monster might never reach the wall.
    EXPECT_EQ(V3Length(brain->ComputeAcceleration(monster, &monster->input)), 0.0f)
        << "no dampening while charging";
    float furthest = 0.0f;
    // Thirty frames are half a second. At 800 the monster covers about 13.3 units a frame, so the
    // 200 units to the wall's centre would take 15 frames if nothing stopped it.
    for (int i = 0; i < 30; ++i)
    {
        stage.Update(1.0f / 60.0f);
        // The monster is thrown back after the impact, so the greatest x is kept instead of the
        // last one.
        furthest = fmaxf(furthest, monster->transform.worldPosition.x);
        // Checked in every frame, so that passing through the wall for a moment would be noticed.
        EXPECT_LT(monster->transform.worldPosition.x, 300.0f - 30.0f) << "frame " << i;
    }
    EXPECT_GT(furthest, 260.0f) << "it ran up to the wall";
    EXPECT_LT(monster->GetHitPoints(), 100.0f) << "running into the wall at 800 hurts";
    EXPECT_FALSE(brain->charging) << "and the hurt ends the charge";
    // It is moving away from the wall after the hit.
    EXPECT_LT(monster->velocity.x, 0.0f);
}

TEST_F(MonsterAttacksTest, AChargeReportsEachCreatureOnce)
{
    SOActor* monster = Monster(100, 240);
    SOActor* hero = Hero(140, 240);
    SOActor* wall = Wall(300, 240);
    ActorAIMonster* brain = static_cast<ActorAIMonster*>(monster->ai);
    ActorContact contact;
    contact.actor = monster;
    contact.other = hero;
    brain->OnCollision(monster, &contact);
    EXPECT_EQ(Count(monster, g_commandWords.charge_collision), 0) << "not charging";
    brain->OnMessage(monster, Word(g_commandWords.charge_start));
    brain->OnCollision(monster, &contact);
    // The same contact twice in one charge gives one report; otherwise a creature touched for
    // several frames would be hurt in each of them. The wall that follows gives none.
    brain->OnCollision(monster, &contact);
    contact.other = wall;
    brain->OnCollision(monster, &contact);
    ASSERT_EQ(Count(monster, g_commandWords.charge_collision), 1);
    for (const StageMessage& m : monster->messages)
    {
        if (m.command == g_commandWords.charge_collision)
        {
            EXPECT_EQ(m.handle.Get(), hero);
        }
    }
    // A new charge starts a new list; one blocked by a charge end in the same batch starts nothing.
    brain->OnMessage(monster, Word(g_commandWords.charge_end));
    brain->OnMessage(monster, Word(g_commandWords.charge_start));
    EXPECT_FALSE(brain->charging);
}

TEST_F(MonsterAttacksTest, ASweepLastsAtLeastHalfASecond)
{
    SOActor* hero = Hero(300, 100);
    SOActor* monster = Monster(100, 100);
    Actors_SetTarget(monster, hero);
    AIBehaviorSweepAttack sweep;
    sweep.DeclareParameters();
    // Shorter than the least length allowed, so the sweep has to run for 500 ms instead of 100.
    sweep.parameters.SetFloat("max_duration", 0.1f);
    sweep.Reset();
    sweep.OnGameStart(monster);
    // At 2000 the attack is due: the sweep engages at this same time once sight is reported. Sight
    // alone is missing in the first Update.
    AdvanceTo(2000);
    sweep.Update(monster, 0.1f);
    EXPECT_FALSE(sweep.engaged) << "no sight";
    sweep.OnMessage(monster, Word(g_commandWords.line_of_sight_to_target, true));
    sweep.Update(monster, 0.1f);
    ASSERT_TRUE(sweep.engaged);
    // Engaging only announces the sweep. Firing starts later, when the monster has turned far
    // enough and sweeping becomes true.
    EXPECT_EQ(Count(monster, g_commandWords.sweep_start), 1);
    // Turning away until the target is 45 degrees off on the sweep's side.
    int frames = 0;
    // The limit of 100 frames, 5 seconds of stage time, keeps a monster that never gets there from
    // hanging the test.
    while (!sweep.sweeping && frames++ < 100)
    {
        stage.AdvanceClock(0.05f);
        sweep.Update(monster, 0.05f);
    }
    ASSERT_TRUE(sweep.sweeping);
    EXPECT_EQ(Count(monster, g_commandWords.ranged_attack_start), 1);
    uint32_t started = stage.GetTime();
    // The two-second limit again prevents an endless loop.
    while (sweep.sweeping && stage.GetTime() < started + 2000)
    {
        stage.AdvanceClock(0.05f);
        sweep.Update(monster, 0.05f);
    }
    EXPECT_FALSE(sweep.engaged);
    // In steps of 50 ms the sweep is still running at 500 and ends on the next step, at about 550,
    // so 560 leaves a little room for rounding.
    EXPECT_GT(stage.GetTime(), started + 500);
    EXPECT_LE(stage.GetTime(), started + 560);
    EXPECT_EQ(Count(monster, g_commandWords.ranged_attack_end), 1);
    EXPECT_EQ(Count(monster, g_commandWords.sweep_end), 1);
}

TEST_F(MonsterAttacksTest, TheBeamerKeepsItsRhythmAndOneReloadTimerPerId)
{
    SOActor* monster = Monster(100, 100);
    AIBehaviorBeamerAttack beamer;
    beamer.DeclareParameters();
    beamer.Reset();
    beamer.OnGameStart(monster);
    beamer.Update(monster, 0.1f);
    // The second Update must not schedule another start while one is pending; the removal below
    // would leave it behind.
    beamer.Update(monster, 0.1f);
    StageDelayedMessage* start = stage.FindDelayedCommand(monster, g_commandWords.ranged_attack_start);
    ASSERT_NE(start, nullptr);
    // One cycle waits 2000 ms, then fires for 800 ms, and each command schedules or allows the
    // next.
    EXPECT_EQ(start->dueTime - start->startTime, 2000u);
    stage.RemoveDelayedMessage(monster, g_commandWords.ranged_attack_start);
    EXPECT_EQ(stage.FindDelayedCommand(monster, g_commandWords.ranged_attack_start), nullptr)
        << "one cycle at a time";
    beamer.OnMessage(monster, Word(g_commandWords.ranged_attack_start));
    StageDelayedMessage* end = stage.FindDelayedCommand(monster, g_commandWords.ranged_attack_end);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->dueTime - end->startTime, 800u);
    beamer.OnMessage(monster, Word(g_commandWords.ranged_attack_end));
    // The end command allows a new cycle, and the next Update schedules its start.
    beamer.Update(monster, 0.1f);
    EXPECT_NE(stage.FindDelayedCommand(monster, g_commandWords.ranged_attack_start), nullptr);

    StageMessage reload = Word(g_commandWords.reload_start);
    // parameter holds the id that pairs a reload with its timer, and amount holds the time in
    // seconds: 1.5 becomes 1500 ms.
    reload.parameter = 7;
    reload.amount = 1.5f;
    beamer.OnMessage(monster, reload);
    // The same id is reported twice, but only one reload_end may be waiting for it.
    beamer.OnMessage(monster, reload);
    StageDelayedMessage* first = stage.FindDelayedMessage(monster, g_commandWords.reload_end, 7);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->dueTime - first->startTime, 1500u);
    stage.RemoveDelayedMessageWithValue(monster, g_commandWords.reload_end, 7);
    EXPECT_EQ(stage.FindDelayedMessage(monster, g_commandWords.reload_end, 7), nullptr) << "only one timer";
}
