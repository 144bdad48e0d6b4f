// The monster brain: the chase -> attack -> chase cycle on a small stage against a stand-in player, the
// attack action's ends, a disabled monster, hit reactions with their cool-down and damage types, charges
// blocked in the same batch, turning with and without the line of sight, and staying on its level.
#include <gtest/gtest.h>

#include <cmath>

#include "../BrainTestSupport.h"
#include "actors/brains/ActorAIMonster.h"
#include "actors/collision/GameHelpers.h"
#include "actors/types/ActorFlags.h"
#include "world/Geometry.h"

using namespace braintest;

namespace
{
const float kPi = 3.14159265358979f;

// Looks for the first behaviour of that name. A name the actor doesn't have also reads as
// disabled, so a false result says something only next to a true one for the same name, as in the
// chase test.
bool IsEnabled(SOActor* actor, const char* name)
{
    for (AIBehavior* b : actor->GetBehaviors())
    {
        if (b->name.Equals(name))
        {
            return b->enabled;
        }
    }
    return false;
}
} // namespace

// Most tests here drive the brain by hand. OnMessage takes in the words, and the attack and chase
// actions act on them in the next update of the action stack, so a check made between the two
// still sees the old state.
class ActorAIMonsterTest : public BrainFixture
{
  protected:
    ActorAIMonster* BrainOf(SOActor* monster) { return static_cast<ActorAIMonster*>(monster->ai); }
    // Looks at the top of the stack only, which is the action in charge.
    bool Attacking(SOActor* monster)
    {
        return dynamic_cast<ActorAIMonster::AttackAction*>(BrainOf(monster)->actionStack.Top()) != nullptr;
    }
    // Carries nothing but the damage type, which is what the hit reaction is chosen by.
    StageMessage Damage(int32_t type)
    {
        StageMessage m = Word(g_commandWords.dealt_damage);
        m.parameter = type;
        return m;
    }
    // Moves the clock in steps of one millisecond, without a stage update, so it stops exactly on
    // the wanted time; tests compare reaction times for equality. A time already past returns at
    // once, as the clock doesn't run backwards.
    void AdvanceTo(uint32_t ms)
    {
        while (stage.GetTime() < ms)
        {
            stage.AdvanceClock(0.001f);
        }
    }
};

TEST_F(ActorAIMonsterTest, TheMonsterChasesAttacksAndChasesAgain)
{
    SOActor* hero = Hero(360, 240);
    SOActor* monster = Monster(60, 240);
    // The monster has to find its way over 300 units, so the path data is built before the game
    // starts.
    Stage_RebuildPathfinding(&stage);
    stage.StartGame();
    ActorAIMonster* brain = BrainOf(monster);
    // The game start has put the chase at the bottom of the stack, where it stays for the
    // monster's life in this test.
    ASSERT_EQ(brain->actionStack.Count(), 1);
    EXPECT_NE(dynamic_cast<ActorAIMonster::ChaseAction*>(brain->actionStack.Top()), nullptr);
    EXPECT_TRUE(IsEnabled(monster, "ChaseTarget"));
    EXPECT_TRUE(IsEnabled(monster, "Flanking"));

    // Chase until the first attack begins.
    int frame = 0;
    // 300 frames of 1/30 s are 10 s. The bound keeps a monster that never attacks from hanging the
    // test.
    while (!Attacking(monster) && frame++ < 300)
    {
        stage.Update(1.0f / 30.0f);
    }
    ASSERT_TRUE(Attacking(monster)) << "no attack after 10 s; x " << monster->transform.worldPosition.x;
    EXPECT_EQ(Actors_GetTarget(monster), hero);
    // An attack starts within 0.9 of the reach of 30, that is 27. The extra 1 allows for movement
    // within the frame.
    EXPECT_LT(Actors_GetDistanceToActor(monster, hero), 0.9f * 30.0f + 1.0f);
    EXPECT_EQ(brain->actionStack.Count(), 2) << "the attack on top of the chase";
    EXPECT_FALSE(IsEnabled(monster, "ChaseTarget"));
    EXPECT_FALSE(IsEnabled(monster, "Flanking"));

    // The attack plays out: the hit lands, the end word pops the attack and chasing resumes.
    frame = 0;
    while (Attacking(monster) && frame++ < 60)
    {
        stage.Update(1.0f / 30.0f);
        // Asked again after the update, because that update may have ended the attack, and a
        // chasing monster is allowed to move.
        if (Attacking(monster))
        {
            EXPECT_LT(V3Length(monster->velocity), 1.0f) << "the attacker stands still";
        }
    }
    EXPECT_FALSE(Attacking(monster));
    EXPECT_EQ(brain->actionStack.Count(), 1);
    EXPECT_TRUE(IsEnabled(monster, "ChaseTarget"));
    EXPECT_TRUE(IsEnabled(monster, "Flanking"));
    // The hero had 100 and one hit takes 10, so a second hit within the same attack would show as
    // 80.
    EXPECT_EQ(hero->GetHitPoints(), 90.0f) << "one melee hit";

    // At most one attack start per 1500 ms: the next attack follows.
    frame = 0;
    // 90 frames are 3 s, twice the least time between two attack starts.
    while (!Attacking(monster) && frame++ < 90)
    {
        stage.Update(1.0f / 30.0f);
    }
    EXPECT_TRUE(Attacking(monster)) << "a second attack";
}

TEST_F(ActorAIMonsterTest, TheAttackActionEndsOnItsWordsOnHurtOrWhenTheTargetIsGone)
{
    SOActor* hero = Hero(200, 240);
    SOActor* monster = Monster(100, 240);
    stage.StartGame();
    ActorAIMonster* brain = BrainOf(monster);
    ActorInput input;
    const uint16_t ends[] = {g_commandWords.melee_attack_end, g_commandWords.ranged_attack_end,
                             g_commandWords.dealt_damage, g_commandWords.charge_end};
    for (uint16_t end : ends)
    {
        // Set anew in each round, so that every attack begins with a living target, whatever the
        // previous end word did.
        Actors_SetTarget(monster, hero);
        monster->velocity = Vector3{50, 0, 0};
        brain->OnMessage(monster, Word(g_commandWords.melee_attack_start));
        // Two starts in one batch must still make a single action.
        brain->OnMessage(monster, Word(g_commandWords.melee_attack_start));
        brain->actionStack.Update(monster, &input, 0.0f);
        ASSERT_TRUE(Attacking(monster)) << end;
        EXPECT_EQ(brain->actionStack.Count(), 2) << "exactly one attack action";
        EXPECT_EQ(V3Length(monster->velocity), 0.0f) << "stopped on entering";
        brain->OnMessage(monster, Word(g_commandWords.ranged_attack_start));
        brain->actionStack.Update(monster, &input, 0.0f);
        EXPECT_EQ(brain->actionStack.Count(), 2) << "the attack ignores a new start";
        // The attack had stopped the monster, so it gets speed again to show which end words stop
        // it once more.
        monster->velocity = Vector3{50, 0, 0};
        brain->OnMessage(monster, Word(end));
        brain->actionStack.Update(monster, &input, 0.0f);
        EXPECT_EQ(brain->actionStack.Count(), 1) << end;
        // The charge's end stops the monster; so does a hurt (a hit reaction), the other words do not.
        bool stops = end == g_commandWords.charge_end || end == g_commandWords.dealt_damage;
        EXPECT_EQ(monster->velocity.x, stops ? 0.0f : 50.0f) << end;
        // The chase is told too, but the attack had the word: the next start may come at once.
        brain->actionStack.Update(monster, &input, 0.0f);
    }

    // The target dies during the attack: the action pops at the next update.
    brain->OnMessage(monster, Word(g_commandWords.crouch));
    brain->actionStack.Update(monster, &input, 0.0f);
    // The crouch word opens the attack action just as the attack start words do.
    ASSERT_TRUE(Attacking(monster));
    // The target is still set and merely has no hit points left, which is enough to end the
    // attack.
    hero->properties.hitPoints = 0.0f;
    brain->actionStack.Update(monster, &input, 0.0f);
    EXPECT_FALSE(Attacking(monster));
    EXPECT_TRUE(IsEnabled(monster, "ChaseTarget")) << "resumed";
}

TEST_F(ActorAIMonsterTest, NoAttackBeginsInTheUpdateInWhichAnotherEnded)
{
    SOActor* monster = Monster(100, 240);
    stage.StartGame();
    ActorAIMonster* brain = BrainOf(monster);
    ActorInput input;
    // On the chase: hurt, then an attack start in the same batch.
    brain->OnMessage(monster, Damage(DAMAGE_TYPE_MELEE));
    brain->OnMessage(monster, Word(g_commandWords.melee_attack_start));
    // Both words are handled in this one update, and the hurt wins over the start.
    brain->actionStack.Update(monster, &input, 0.0f);
    EXPECT_FALSE(Attacking(monster));
    // An update without words lies between the two batches, so the block is over when the next
    // start arrives.
    brain->actionStack.Update(monster, &input, 0.0f);
    brain->OnMessage(monster, Word(g_commandWords.melee_attack_start));
    brain->actionStack.Update(monster, &input, 0.0f);
    EXPECT_TRUE(Attacking(monster));
}

TEST_F(ActorAIMonsterTest, ADisabledMonsterKeepsItsStackAndDoesNothing)
{
    SOActor* hero = Hero(300, 240);
    SOActor* monster = Monster(100, 240);
    stage.StartGame();
    ActorAIMonster* brain = BrainOf(monster);
    Actors_SetTarget(monster, hero);
    brain->OnMessage(monster, Word(g_commandWords.disable));
    EXPECT_FALSE(brain->enabled);
    brain->OnMessage(monster, Word(g_commandWords.melee_attack_start));
    // A marker: a think that ran the behaviours would first clear the input to zero.
    monster->input.movement = Vector3{0.5f, 0, 0};
    brain->OnThink(monster, &monster->input, 0.1f, 1.0f);
    EXPECT_EQ(monster->input.movement.x, 0.5f) << "no behaviours ran";
    EXPECT_EQ(brain->actionStack.Count(), 1) << "the stack was not updated";
    brain->OnMessage(monster, Word(g_commandWords.enable));
    brain->OnThink(monster, &monster->input, 0.1f, 1.0f);
    // No new start was sent after enabling. The one received while disabled was kept and takes
    // effect in the first think that updates the stack.
    EXPECT_TRUE(Attacking(monster));
}

// The cool-down of hit reactions is divided by "hit_speed_increase"; a modifier of 0 (or below) counts as
// no change instead of ending hit reactions for good.
TEST_F(ActorAIMonsterTest, HitSpeedModifiersOfZeroOrLessKeepTheDefaultCoolDown)
{
    // The default cool-down is 400 ms. A modifier of 2 halves it to 200, so a hit 300 ms after the
    // first plays again; with 0 or -2 it stays at 400, so 300 ms is too early and 401 is enough.
    // The times in the field names count from 1000, which stands for the first hit.
    const struct
    {
        float hitSpeed;
        bool playsAt1300;
        bool playsAt1401;
    } cases[] = {
        {0.0f, false, true},
        {-2.0f, false, true},
        {2.0f, true, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.hitSpeed);
        SOActor* monster = Monster(100, 240);
        stage.StartGame();
        ActorAIMonster* brain = BrainOf(monster);
        PerkDefinition modifier;
        modifier.id.Assign("hit_speed");
        modifier.modifiers.SetFloat("hit_speed_increase", c.hitSpeed);
        brain->perks.AddPerk(&modifier);
        // The stage clock runs on from case to case, so the times are taken relative to now. The
        // extra second puts the first hit clear of any cool-down.
        uint32_t base = (uint32_t)stage.GetTime() + 1000;
        AdvanceTo(base);
        brain->OnMessage(monster, Damage(DAMAGE_TYPE_PROJECTILE));
        ASSERT_EQ(brain->last_hit_reaction_time, (int32_t)base);
        AdvanceTo(base + 300);
        brain->OnMessage(monster, Damage(DAMAGE_TYPE_PROJECTILE));
        EXPECT_EQ(brain->last_hit_reaction_time == (int32_t)(base + 300), c.playsAt1300);
        AdvanceTo(base + 401);
        brain->OnMessage(monster, Damage(DAMAGE_TYPE_PROJECTILE));
        // Asks whether anything played since the first hit, not whether this hit did. With the
        // modifier of 2 the reaction came at 300 ms, and this hit, 101 ms later, falls into its
        // 200 ms cool-down.
        EXPECT_EQ(brain->last_hit_reaction_time != (int32_t)base, c.playsAt1401);
        // The perk definition is local to this round, so the brain lets go of it before it goes
        // out of scope.
        brain->perks.Reset();
        stage.DeleteStageObject(monster);
    }
}

TEST_F(ActorAIMonsterTest, HitReactionsKeepTheirCoolDownAndDependOnTheDamageType)
{
    SOActor* monster = Monster(100, 240);
    stage.StartGame();
    ActorAIMonster* brain = BrainOf(monster);
    AdvanceTo(1000);
    // Playing and stopping are decided separately. The second hit comes too early to play but
    // still stops the monster, and the explosion plays without stopping it.
    struct Step
    {
        uint32_t now;
        int32_t type;
        bool plays;
        bool stops;
    } steps[] = {
        {1000, DAMAGE_TYPE_PROJECTILE, true, true},  // first reaction
        {1300, DAMAGE_TYPE_PROJECTILE, false, true}, // within 400 ms of it
        {1401, DAMAGE_TYPE_EXPLOSION, true, false},  // plays, pushes without stopping
        {2000, DAMAGE_TYPE_FIRE, false, false},      // fire neither plays nor stops
    };
    for (const Step& s : steps)
    {
        AdvanceTo(s.now);
        monster->velocity = Vector3{100, 0, 0};
        String before = brain->last_hit_animation;
        // The reaction time tells whether an animation played. The name alone can't, since the
        // same one may be picked twice in a row.
        int32_t reacted = brain->last_hit_reaction_time;
        brain->OnMessage(monster, Damage(s.type));
        EXPECT_EQ(brain->last_hit_reaction_time != reacted, s.plays) << s.now;
        if (s.plays)
        {
            EXPECT_TRUE(brain->last_hit_animation.Equals("hit_a") ||
                        brain->last_hit_animation.Equals("hit_b"));
        }
        else
        {
            EXPECT_TRUE(brain->last_hit_animation.Equals(before.CStr()));
        }
        EXPECT_EQ(monster->velocity.x == 0.0f, s.stops) << s.now;
    }
    // While charging the hit ends the charge but does not stop the monster.
    AdvanceTo(3000);
    // The hits above have blocked charging until the next think, so one is run before the charge
    // is started.
    brain->OnThink(monster, &monster->input, 0.0f, 1.0f);
    brain->OnMessage(monster, Word(g_commandWords.charge_start));
    ASSERT_TRUE(brain->charging);
    monster->velocity = Vector3{800, 0, 0};
    brain->OnMessage(monster, Damage(DAMAGE_TYPE_PROJECTILE));
    EXPECT_FALSE(brain->charging);
    // A projectile hit stopped the walking monster in the steps above; here the charge's speed
    // stays.
    EXPECT_EQ(monster->velocity.x, 800.0f);
    brain->OnMessage(monster, Word(g_commandWords.charge_start));
    EXPECT_FALSE(brain->charging) << "blocked until the next think";
    brain->OnThink(monster, &monster->input, 0.0f, 1.0f);
    brain->OnMessage(monster, Word(g_commandWords.charge_start));
    EXPECT_TRUE(brain->charging);
}

TEST_F(ActorAIMonsterTest, TurningFollowsTheTargetOrTheWayItGoes)
{
    SOActor* hero = Hero(100, 400); // straight up (+y) from the monster
    SOActor* monster = Monster(100, 100);
    stage.StartGame();
    ActorAIMonster* brain = BrainOf(monster);
    Actors_SetTarget(monster, hero);
    // The way it goes is -x, an angle of pi, and the target lies at pi / 2, so the final angle
    // tells which of the two was followed.
    monster->input.movement = Vector3{-1, 0, 0};
    struct Case
    {
        bool requiresSight;
        bool sight;
        bool startingPath;
        float goal;
    } cases[] = {
        {false, false, false, kPi / 2}, // the target, seen or not
        {true, true, false, kPi / 2},   // the target, seen
        {true, false, false, kPi},      // the way it goes
        {false, true, true, kPi},       // a starting path: the way it goes
    };
    for (const Case& c : cases)
    {
        monster->transform.angles.z = 0.0f;
        monster->transform.UpdateWorldMatrix();
        brain->requires_line_of_sight_to_turn = c.requiresSight;
        brain->has_line_of_sight = c.sight;
        brain->follows_starting_path = c.startingPath;
        // Ten seconds are enough to finish any turn in one call, so the goal itself is checked and
        // not the turning speed.
        brain->UpdateFacing(monster, &monster->input, 10.0f);
        // The absolute value is compared because pi and -pi are the same heading.
        EXPECT_NEAR(fabsf(WrapAngle(monster->transform.angles.z)), c.goal, 1e-3f)
            << c.requiresSight << c.sight << c.startingPath;
        EXPECT_FLOAT_EQ(monster->properties.aimAngle, monster->transform.GetWorldAngle());
    }
    // While charging the body keeps its angle and the aim follows it.
    brain->follows_starting_path = false;
    brain->OnThink(monster, &monster->input, 0.0f, 1.0f);
    brain->OnMessage(monster, Word(g_commandWords.charge_start));
    monster->transform.angles.z = 0.3f;
    monster->transform.UpdateWorldMatrix();
    // Different from the body's 0.3, so the check shows that the aim was really brought back to
    // the body.
    monster->properties.aimAngle = 2.0f;
    brain->UpdateFacing(monster, &monster->input, 10.0f);
    EXPECT_FLOAT_EQ(monster->transform.angles.z, 0.3f);
    EXPECT_FLOAT_EQ(monster->properties.aimAngle, 0.3f);
    // During a charge the input doesn't accelerate the monster, although it still asks for -x.
    EXPECT_EQ(V3Length(brain->ComputeAcceleration(monster, &monster->input)), 0.0f);
}

TEST_F(ActorAIMonsterTest, AMonsterStaysOnItsLevelAndShowsFrost)
{
    SOActor* monster = Monster(100, 100);
    stage.StartGame();
    ActorAIMonster* brain = BrainOf(monster);
    // Moves the monster sideways and 70 below its level. The think puts z back to 0 and leaves x
    // at 150, so only the height is corrected.
    stage.SetObjectPosition(monster, Vector3{150, 100, -70});
    brain->OnThink(monster, &monster->input, 0.1f, 1.0f);
    EXPECT_EQ(monster->transform.worldPosition.z, 0.0f);
    EXPECT_EQ(monster->transform.worldPosition.x, 150.0f);
    // A frost value of 1 is neutral and adds no blue; half as much again adds 2.
    EXPECT_EQ(ActorAIMonster::ComputeFrostTint(1.0f).b, 0.0f);
    EXPECT_EQ(ActorAIMonster::ComputeFrostTint(1.5f).b, 2.0f);
    ActorAIMonster* clone = static_cast<ActorAIMonster*>(brain->Clone());
    EXPECT_STREQ(clone->name.CStr(), "Monster");
    // The clone carries the settings of its original, not just its name. It belongs to no actor,
    // so the test deletes it.
    EXPECT_EQ(clone->requires_line_of_sight_to_turn, brain->requires_line_of_sight_to_turn);
    delete clone;
}

TEST_F(ActorAIMonsterTest, TheFrostTintFollowsTheFrostItsPerksHold)
{
    SOActor* monster = Monster(100, 100);
    stage.StartGame();
    ActorAIMonster* brain = BrainOf(monster);
    PerkDefinition frost;
    frost.id.Assign("frost");
    frost.modifiers.SetFloat("color_frost", 0.5f);
    // Runs a think before reading the colour, because the tint is brought up to date there and not
    // when a perk is added or removed.
    auto blueAfterThink = [&]()
    {
        brain->OnThink(monster, &monster->input, 0.1f, 1.0f);
        return monster->modelInstance.additiveColor.b;
    };
    // The perk's 0.5 is added to the neutral 1, so the tint to expect is that of 1.5.
    const float frozen = ActorAIMonster::ComputeFrostTint(1.5f).b;
    EXPECT_EQ(blueAfterThink(), 0.0f);
    brain->perks.AddPerk(&frost);
    EXPECT_EQ(blueAfterThink(), frozen);
    EXPECT_EQ(blueAfterThink(), frozen) << "a think without a change";
    brain->perks.RemovePerk(monster, "frost");
    EXPECT_EQ(blueAfterThink(), 0.0f);
    // The same definition again, now as a powerup lasting 10 s. The tint has to follow both kinds,
    // and Reset ends this one long before its time.
    brain->perks.AddPowerup(&frost, (int32_t)stage.GetTime(), 10.0f);
    EXPECT_EQ(blueAfterThink(), frozen);
    brain->perks.Reset();
    EXPECT_EQ(blueAfterThink(), 0.0f);
    // The monster goes while the local perk definition still exists.
    stage.DeleteStageObject(monster);
}
