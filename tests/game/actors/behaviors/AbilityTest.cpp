// Abilities with activations, cooldowns and energy, and the summoning protection of fresh monsters.
#include <cmath>

#include "BehaviorTestSupport.h"
#include "actors/behaviors/AIBehaviorAbility.h"
#include "actors/behaviors/AIBehaviorSummoningProtection.h"
#include "actors/collision/ActorPerks.h"
#include "actors/types/ActorFlags.h"

namespace
{
using behaviortest::BehaviorFixture;

// Drives the ability behaviour by hand: the fixture builds a hero with one scripted ability, sends
// it command messages and Update calls, and reads the outcome from the hero's key values, the
// behaviour's running instances and the records the test services keep of each started script.
// Order matters, because the first Update binds the counters and a press before it is not limited
// by them. The summoning tests at the end check a flag and a tag that are set at game start and
// dropped once the actor is old enough.
class AbilityTest : public BehaviorFixture
{
  protected:
    // The definition is filled in before the hero exists, so nothing sees half-set costs. One use
    // costs 1 energy, running is free, and a single use starts the 5 second cooldown. A failed
    // ASSERT here makes GoogleTest skip the test body, so the tests use ability unchecked.
    void SetUp() override
    {
        BehaviorFixture::SetUp();
        BehaviorAbilityDefinition& dash = services.AddAbility("dash").definition;
        dash.activationCost = 1.0f;
        dash.costPerSecond = 0.0f;
        dash.activationsBeforeCooldown = 1;
        dash.cooldownTime = 5.0f;
        hero = Player(100.0f, 240.0f);
        ability = Find<AIBehaviorAbility>(hero, "Ability");
        ASSERT_NE(ability, nullptr);
        ability->OnGameStart(hero);
    }
    StageMessage Trigger(uint16_t command, int index, const char* id = "dash")
    {
        StageMessage message = Word(command, false, id);
        message.parameter = index;
        return message;
    }
    // Index 1 is the hero's ranged_command_index, so a plain Press() reaches the dash. No Update
    // runs as part of it.
    void Press(int index = 1, const char* id = "dash")
    {
        ability->OnMessage(hero, Trigger(g_commandWords.ranged_attack_start, index, id));
    }
    // Timer() and Left() look the key up by name, so tests run an Update, which binds the keys,
    // before they dereference the result.
    KeyValueFloat* Timer() { return hero->keyValues.GetKeyValueFloat("ability_cooldown_timer_dash"); }
    KeyValueInteger* Left() { return hero->keyValues.GetKeyValueInteger("ability_activations_left_dash"); }
    void GiveModifier(const char* name, float value)
    {
        PerkDefinition* definition = rules.AddPerk(0, name, name, value);
        Actors_GetPerks(hero)->AddPerk(definition);
        Actors_GetPerks(hero)->Recompute();
    }

    SOActor* hero = nullptr;
    AIBehaviorAbility* ability = nullptr;
};

TEST_F(AbilityTest, ActivationsLeftGateActivationOnlyOnceTheyAreBound)
{
    EXPECT_EQ(hero->keyValues.GetInteger("ranged_command_index", -1), 1);
    // Before the first update nothing is bound: activations count as unlimited.
    Press();
    EXPECT_EQ(ability->instances.Count(), 1);

    ability->Update(hero, 0.0f);
    ASSERT_NE(Left(), nullptr);
    ASSERT_NE(Timer(), nullptr);
    ASSERT_NE(hero->keyValues.GetKeyValueInteger("ability_activations_max_dash"), nullptr);
    EXPECT_EQ(Left()->value, 0);
    Press();
    EXPECT_EQ(ability->instances.Count(), 1);

    Left()->value = 2;
    Press();
    EXPECT_EQ(ability->instances.Count(), 2);
    EXPECT_EQ(Left()->value, 1);
    EXPECT_FLOAT_EQ(Timer()->value, 5.0f);
    // Every running instance hears every trigger, refused ones and the new instance's own included.
    EXPECT_EQ(services.instances[0]->triggersDown, 3);
    // The three above are the press that started instance 0, the refused one and the one that
    // started instance 1.
    EXPECT_EQ(services.instances[1]->triggersDown, 1);
}

TEST_F(AbilityTest, OtherSlotsAndUnknownIdsAreIgnored)
{
    ability->Update(hero, 0.0f);
    Left()->value = 3;
    // With 3 activations left and no cooldown running, the slot alone explains this refusal, and
    // the id alone the next one.
    Press(0);
    EXPECT_EQ(ability->instances.Count(), 0);
    Press(1, "unknown");
    EXPECT_EQ(ability->instances.Count(), 0);
    Press(1);
    ASSERT_EQ(ability->instances.Count(), 1);
    ability->OnMessage(hero, Trigger(g_commandWords.ranged_attack_end, 0));
    EXPECT_EQ(services.instances[0]->triggersUp, 0);
    ability->OnMessage(hero, Trigger(g_commandWords.ranged_attack_end, 1));
    EXPECT_EQ(services.instances[0]->triggersUp, 1);
}

TEST_F(AbilityTest, TheCooldownStartsAfterEnoughActivationsAndRunsFasterWithTheModifier)
{
    services.abilities[0].definition.activationsBeforeCooldown = 2;
    ability->Update(hero, 0.0f);
    Left()->value = 10;
    Press();
    EXPECT_FLOAT_EQ(Timer()->value, 0.0f);
    EXPECT_EQ(ability->GetActivationCounter("dash"), 1);
    Press();
    EXPECT_FLOAT_EQ(Timer()->value, 5.0f);
    EXPECT_EQ(ability->GetActivationCounter("dash"), 0);
    // Left is still 8 here, so it is the running timer that refuses the third press.
    Press();
    EXPECT_EQ(ability->instances.Count(), 2);

    GiveModifier("special_ability_cooldown_decrease", 0.5f);
    ability->Update(hero, 1.0f);
    // The modifier speeds up the clock: 1 s * (1 + 0.5) takes 1.5 off 5.0. The 10 s step after it
    // would take 15 off 3.5, and the timer stops at zero instead.
    EXPECT_NEAR(Timer()->value, 3.5f, 1e-5f);
    ability->Update(hero, 10.0f);
    EXPECT_FLOAT_EQ(Timer()->value, 0.0f);
    Press();
    EXPECT_EQ(ability->instances.Count(), 3);
}

TEST_F(AbilityTest, InfiniteUsesKeepTheActivationsLeft)
{
    GiveModifier("infinite_special_ability_uses", 0.5f);
    ability->Update(hero, 0.0f);
    // One is the smallest count that lets a press through, so a charged use would show as 0.
    Left()->value = 1;
    Press();
    EXPECT_EQ(ability->instances.Count(), 1);
    EXPECT_EQ(Left()->value, 1);
}

TEST_F(AbilityTest, RunningInstancesDrainEnergyAndEndWhenItRunsOut)
{
    services.abilities[0].definition.costPerSecond = 10.0f;
    services.abilities[0].definition.activationCost = 0.5f;
    hero->keyValues.SetFloat("energy", 1.5f);
    Press();
    EXPECT_FLOAT_EQ(hero->keyValues.GetFloat("energy", -1.0f), 1.0f);
    ASSERT_EQ(ability->instances.Count(), 1);
    ability->Update(hero, 1.0f / 30.0f);
    EXPECT_NEAR(hero->keyValues.GetFloat("energy", -1.0f), 0.6667f, 0.001f);
    EXPECT_EQ(ability->instances.Count(), 1);
    EXPECT_NEAR(services.instances[0]->updated, 1.0f / 30.0f, 1e-6f);

    hero->keyValues.SetFloat("energy", 0.2f);
    // A step of 1/30 s costs 10 / 30 = 0.333, more than the 0.2 that is left. The energy ends at
    // zero, not below, and the instance is destroyed within the same Update.
    ability->Update(hero, 1.0f / 30.0f);
    EXPECT_EQ(ability->instances.Count(), 0);
    EXPECT_TRUE(services.instances[0]->destroyed);
    EXPECT_FLOAT_EQ(hero->keyValues.GetFloat("energy", -1.0f), 0.0f);
}

TEST_F(AbilityTest, FinishedInstancesLeaveAndDisablingStopsUpdates)
{
    // Both presses come before the first Update, so neither the count nor the one-use cooldown
    // stops the second.
    Press();
    Press();
    ASSERT_EQ(ability->instances.Count(), 2);
    services.instances[0]->finished = true;
    ability->Update(hero, 0.1f);
    ASSERT_EQ(ability->instances.Count(), 1);
    EXPECT_TRUE(services.instances[0]->destroyed);

    ability->OnMessage(hero, Word(g_commandWords.disable));
    ability->Update(hero, 0.1f);
    EXPECT_NEAR(services.instances[1]->updated, 0.1f, 1e-6f);
    // Activation still answers while disabled.
    Left()->value = 5;
    Press();
    EXPECT_EQ(ability->instances.Count(), 2);
    ability->OnMessage(hero, Word(g_commandWords.enable));
    ability->Update(hero, 0.1f);
    EXPECT_NEAR(services.instances[1]->updated, 0.2f, 1e-6f);

    // Reset removes every running instance.
    ability->Reset();
    EXPECT_EQ(ability->instances.Count(), 0);
    // Index 2 is the third script started: services.instances keeps ended scripts in starting
    // order, while ability->instances shrinks.
    EXPECT_TRUE(services.instances[2]->destroyed);
}

TEST_F(AbilityTest, AFailedScriptStartChangesNoCounts)
{
    ability->Update(hero, 0.0f);
    Left()->value = 2;
    // Everything else allows this press, so it gets as far as creating the script. Uses and
    // cooldown are charged for a successful start, not for the attempt.
    services.failCreate = true;
    Press();
    EXPECT_EQ(ability->instances.Count(), 0);
    EXPECT_EQ(Left()->value, 2);
    EXPECT_FLOAT_EQ(Timer()->value, 0.0f);
}

// ---------------------------------------------------------------------------------------------------------
// Summoning protection.

class SummoningProtectionTest : public BehaviorFixture
{
};

// The limit is inclusive: at a length of 0.75 an age of 0.75 is still protected and 0.76 is not,
// and a length of zero still covers age zero. Update gets a step of 0, so the decision rests on
// the actor's age, not on time summed in the behaviour.
TEST_F(SummoningProtectionTest, ProtectsUntilTheActorsAgePassesTheLength)
{
    struct Case
    {
        float length;
        bool indestructibleType;
        float age;
        bool protectedAfter;
    };
    const Case cases[] = {
        {0.75f, false, 0.5f, true}, {0.75f, false, 0.75f, true}, {0.75f, false, 0.76f, false},
        {0.75f, true, 1.0f, false}, {0.0f, false, 0.0f, true},   {0.0f, false, 0.001f, false},
    };
    uint32_t tag = Actors_TagIndex("SUMMONING_PROTECTION");
    for (const Case& c : cases)
    {
        SOActor* monster = Make("actors/behaviors/summoned.xml", 240.0f, 240.0f);
        AIBehaviorSummoningProtection* protection =
            Find<AIBehaviorSummoningProtection>(monster, "SummoningProtection");
        ASSERT_NE(protection, nullptr);
        protection->parameters.SetFloat("protection_length", c.length);
        protection->Reset();
        // The flag is set before protection starts, yet the case expects it gone afterwards:
        // ending the protection clears it without restoring an earlier state.
        if (c.indestructibleType)
        {
            monster->SetFlags(monster->GetFlags() | ACTOR_FLAG_INDESTRUCTIBLE);
        }
        protection->OnGameStart(monster);
        EXPECT_TRUE(monster->HasFlags(ACTOR_FLAG_INDESTRUCTIBLE));
        EXPECT_TRUE(monster->tags.Test(tag));
        monster->age = c.age;
        protection->Update(monster, 0.0f);
        EXPECT_EQ(monster->HasFlags(ACTOR_FLAG_INDESTRUCTIBLE), c.protectedAfter) << c.length << " " << c.age;
        EXPECT_EQ(monster->tags.Test(tag), c.protectedAfter);
        EXPECT_EQ(protection->enabled, c.protectedAfter);
        stage.DeleteStageObject(monster);
    }
}

TEST_F(SummoningProtectionTest, AFreshSummonTakesNoDamageUntilItsProtectionEnds)
{
    SOActor* monster = Make("actors/behaviors/summoned.xml", 240.0f, 240.0f);
    stage.StartGame();
    stage.DealDamage(nullptr, monster, DAMAGE_TYPE_PROJECTILE, 30.0f);
    EXPECT_FLOAT_EQ(monster->GetHitPoints(), 100.0f);
    monster->WakeUpFor(10.0f);
    Run(1.0f);
    EXPECT_FALSE(monster->HasFlags(ACTOR_FLAG_INDESTRUCTIBLE));
    stage.DealDamage(nullptr, monster, DAMAGE_TYPE_PROJECTILE, 30.0f);
    EXPECT_FLOAT_EQ(monster->GetHitPoints(), 70.0f);
}
} // namespace
