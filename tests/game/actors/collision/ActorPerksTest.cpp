/*
 * Checks how lasting perks and timed powerups add their modifiers into one sum, how groups and the
 * stage clock decide which powerups count, and how that sum becomes an actor's stats. The fixture
 * installs rules hooks whose user pointer is a recorder: tests put the answers to the hooks'
 * questions into it and read back which perks were deactivated and which script functions were
 * called. A typical test defines perks, adds them to an ActorPerks, moves the clock and updates
 * with the same step, then reads the sum. Update marks the perks dirty when a powerup runs out,
 * and Think, called after it, turns that mark into a queued message.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../ActorTypeTestSupport.h"
#include "actors/collision/ActorPerks.h"
#include "actors/collision/ActorRulesHooks.h"
#include "actors/collision/GameHelpers.h"
#include "actors/types/TagRegistry.h"

using namespace actortest;

namespace
{
// What reached the rules and the scripts through the hooks.
struct RulesRecorder
{
    // One script call as the hook saw it. The arguments are copied into a vector, so a test can
    // read them after the call has returned.
    struct Call
    {
        void* machine;
        std::string function;
        std::vector<ActorScriptArgument> arguments;
    };
    std::vector<std::string> deactivated;
    std::vector<Call> calls;
    // Functions each machine defines, as "machine-index:function".
    std::vector<std::string> defined;
    // A machine's position here is its index in the "defined" entries and the machineIndex given
    // to Define, so entries are only appended.
    std::vector<void*> machines;
    // From here down are the answers the hooks give. The hooks read them at the time of the call,
    // so a test may change them at any point.
    ModifierSet global;
    ActorFriendGroup enemies;
    SOActor* player = nullptr;
    int32_t healthBoost = 0;
    float mechBonus = 0.0f;

    // Turns a machine pointer into the form used by "defined": the second machine with OnHit gives
    // "1:OnHit". A machine that was not registered gives "?", which equals no entry of that form,
    // so its functions count as not defined.
    std::string Key(void* machine, const char* name) const
    {
        for (size_t i = 0; i < machines.size(); ++i)
        {
            if (machines[i] == machine)
            {
                return std::to_string(i) + ":" + name;
            }
        }
        return "?";
    }
};

RulesRecorder* Rec(void* user)
{
    return (RulesRecorder*)user;
}
} // namespace

class ActorPerksTest : public ActorStageFixture
{
  protected:
    // The base SetUp comes first because the stage is needed to create the actor. The hooks hold
    // the address of the recorder and not a copy, so the enemies group can be filled in after they
    // are installed.
    void SetUp() override
    {
        ActorStageFixture::SetUp();
        ActorRulesHooks hooks;
        hooks.getGlobalModifiers = [](void* u) -> const ModifierSet* { return &Rec(u)->global; };
        hooks.getPlayerActor = [](int index, void* u) { return index == 0 ? Rec(u)->player : nullptr; };
        // Only "health_boost" has a level. Every other id answers 0, as if it had never been
        // bought.
        hooks.getMetaPerkLevel = [](const char* id, void* u)
        { return std::string(id) == "health_boost" ? Rec(u)->healthBoost : 0; };
        hooks.getEnemiesGroup = [](void* u) -> const ActorFriendGroup* { return &Rec(u)->enemies; };
        hooks.getMechSpeedBonus = [](void* u) { return Rec(u)->mechBonus; };
        hooks.deactivatePerk = [](PerkDefinition* definition, SOActor*, void* u)
        { Rec(u)->deactivated.push_back(definition->id.CStr()); };
        hooks.scriptFunctionExists = [](void* machine, const char* name, void* u)
        {
            std::string key = Rec(u)->Key(machine, name);
            for (const std::string& d : Rec(u)->defined)
            {
                if (d == key)
                {
                    return true;
                }
            }
            return false;
        };
        hooks.callScriptFunction = [](void* machine, const char* name, const ActorScriptArgument* arguments,
                                      int count, void* u) {
            Rec(u)->calls.push_back(
                {machine, name, std::vector<ActorScriptArgument>(arguments, arguments + count)});
        };
        hooks.user = &rec;
        Actors_SetRulesHooks(&hooks);
        rec.enemies.Set(FindFriendGroup("ENEMIES"));
        actor = Create(Load("actors/test/big-spider.xml"), Vector3{0, 0, 0}, true);
        ASSERT_NE(actor, nullptr);
    }
    // The hooks point at a member of this fixture, so they are removed before the stage is taken
    // down and nothing reaches the recorder after that.
    void TearDown() override
    {
        Actors_SetRulesHooks(nullptr);
        ActorStageFixture::TearDown();
    }

    // A definition with one float modifier; a script machine when machineIndex >= 0.
    void Define(PerkDefinition* definition, const char* id, const char* modifier, float value,
                const char* group = "", int machineIndex = -1)
    {
        definition->id.Assign(id);
        definition->modifiers.SetFloat(modifier, value);
        definition->powerupGroup.Assign(group);
        if (machineIndex >= 0)
        {
            // Fills the list up to the index asked for: index 2 on an empty list adds slots 0, 1
            // and 2. Only the address of a slot matters, as the machine's identity, and the same
            // index gives the same machine again. There are eight slots, so the index must stay
            // below 8.
            while ((int)rec.machines.size() <= machineIndex)
            {
                rec.machines.push_back(&machineSlots[rec.machines.size()]);
            }
            definition->hasVirtualMachine = true;
            definition->virtualMachine = rec.machines[machineIndex];
        }
    }

    // One frame: the stage clock moves, then the perks update with the same step.
    void Frame(ActorPerks& perks, float dt)
    {
        // The clock has to move first, because the windows are compared with the stage time.
        // Updating before it would judge expiry by the previous frame.
        stage.AdvanceClock(dt);
        perks.Update(actor, dt);
    }

    int32_t Now() const { return (int32_t)stage.GetTime(); }

    RulesRecorder rec;
    int machineSlots[8] = {};
    SOActor* actor = nullptr;
};

TEST_F(ActorPerksTest, PerksAndPowerupsAddUpInOrder)
{
    // The definitions are declared before the perks that are given their addresses, so they are
    // destroyed after them.
    PerkDefinition tough, swift, label, burn;
    Define(&tough, "tough", "health_increase", 0.5f, "", 0);
    Define(&swift, "swift", "speed_increase", 0.2f);
    Define(&label, "label", "unused", 0.0f);
    // Strings and booleans combine differently from numbers. The texts "a" and "b" are joined with
    // a comma in order, and the flag is true once any entry sets it, even though the first one
    // says false.
    label.modifiers.SetString("on_hit_perk", "a");
    label.modifiers.SetBoolean("fire", false);
    Define(&burn, "burn", "unused", 0.0f);
    burn.modifiers.SetString("on_hit_perk", "b");
    burn.modifiers.SetBoolean("fire", true);

    ActorPerks perks;
    perks.AddPerk(&tough);
    perks.AddPerk(&tough);
    perks.AddPerk(&label);
    perks.AddPowerup(&swift, Now(), 10.0f);
    perks.AddPowerup(&burn, Now(), 10.0f);
    perks.AddPerk(nullptr);
    // The pointer is taken once and read again after every change below, so the sum must be
    // updated in place and not replaced by a new object.
    const ModifierSet* sum = perks.GetModifiers();
    EXPECT_FLOAT_EQ(sum->GetFloat("health_increase", 0.0f), 1.0f) << "a perk added twice counts twice";
    EXPECT_FLOAT_EQ(sum->GetFloat("speed_increase", 0.0f), 0.2f);
    EXPECT_STREQ(sum->GetString("on_hit_perk", ""), "a,b");
    EXPECT_TRUE(sum->GetBoolean("fire", false));
    // Only "tough" has a machine, and it was added twice, so there are two scripted entries.
    EXPECT_EQ(perks.GetNumberOfScripted(), 2);
    EXPECT_TRUE(perks.HasPerk("tough"));
    // Perks and powerups are looked up separately: "swift" was added as a powerup and is not found
    // as a perk.
    EXPECT_FALSE(perks.HasPerk("swift"));
    EXPECT_TRUE(perks.HasPowerup("swift"));
    EXPECT_FALSE(perks.HasPerk(nullptr));
    EXPECT_FALSE(perks.HasPowerup(nullptr));

    // One of each goes.
    perks.RemovePerk(actor, "tough");
    EXPECT_EQ(rec.deactivated, std::vector<std::string>{"tough"});
    // There were three perks, "tough" twice and "label". One "tough" goes, along with one scripted
    // entry and its 0.5, and the other keeps counting.
    EXPECT_EQ(perks.GetNumberOfPerks(), 2);
    EXPECT_EQ(perks.GetNumberOfScripted(), 1);
    EXPECT_FLOAT_EQ(sum->GetFloat("health_increase", 0.0f), 0.5f);
    perks.RemovePerk(actor, "nobody");
    perks.RemovePerk(actor, nullptr);
    EXPECT_EQ(perks.GetNumberOfPerks(), 2);

    perks.RemovePowerup(actor, "swift");
    EXPECT_FALSE(perks.HasPowerup("swift"));
    EXPECT_FLOAT_EQ(sum->GetFloat("speed_increase", 0.0f), 0.0f);

    // Reset empties the lists, the sum and the scripted list: no script of a perk gone hears events.
    ASSERT_EQ(perks.GetNumberOfScripted(), 1);
    perks.Reset();
    EXPECT_EQ(perks.GetNumberOfPerks(), 0);
    EXPECT_EQ(perks.GetNumberOfPowerups(), 0);
    EXPECT_EQ(sum->GetNumberOfKeyValues(), 0);
    EXPECT_EQ(perks.GetNumberOfScripted(), 0);
    // An index past the end gives null.
    EXPECT_EQ(perks.GetScripted(0), nullptr);

    // A definition built from key values keeps its own copy.
    ModifierSet source;
    source.SetFloat("health_increase", 0.25f);
    PerkDefinition built;
    built.InitFromKeyValues("built", &source);
    // The source is changed after the copy was made; a definition that kept only a pointer to it
    // would now read 9.
    source.SetFloat("health_increase", 9.0f);
    EXPECT_STREQ(built.id.CStr(), "built");
    EXPECT_FLOAT_EQ(built.modifiers.GetFloat("health_increase", 0.0f), 0.25f);
    // A second call replaces the old content, so a null source leaves no modifiers and the earlier
    // 0.25 is gone.
    built.InitFromKeyValues("again", nullptr);
    EXPECT_EQ(built.modifiers.GetNumberOfKeyValues(), 0);
}

TEST_F(ActorPerksTest, AGroupHoldsItsLaterPowerupsBackWithTheirFullTime)
{
    PerkDefinition first, second;
    Define(&first, "rage_a", "damage_increase", 1.0f, "rage");
    Define(&second, "rage_b", "damage_increase", 2.0f, "rage");
    ActorPerks perks;
    perks.AddPowerup(&first, Now(), 10.0f);
    for (int i = 0; i < 10; ++i)
    {
        Frame(perks, 0.1f);
    }
    // The times expected below build on this value, so the test stops here if ten steps of 0.1 s
    // do not add up to exactly 1000 ms.
    ASSERT_EQ(Now(), 1000);
    perks.AddPowerup(&second, Now(), 10.0f);
    // The first one runs until 10000 ms and holds the group, so the second is in the list but
    // inactive and adds nothing to the sum.
    EXPECT_FALSE(perks.GetPowerup(1)->active);
    EXPECT_FLOAT_EQ(perks.GetModifiers()->GetFloat("damage_increase", 0.0f), 1.0f)
        << "only the earliest counts";

    int32_t firstGone = -1;
    int32_t secondGone = -1;
    // The limit of 300 frames, thirty seconds, ends the loop even if a powerup never expires.
    // About twenty seconds are needed.
    for (int i = 0; i < 300 && secondGone < 0; ++i)
    {
        Frame(perks, 0.1f);
        if (firstGone < 0 && !perks.HasPowerup("rage_a"))
        {
            firstGone = Now();
            // All this happens within the one update that removes the first: the waiting entry
            // moves to index 0, becomes active, and the sum changes from 1 to 2.
            EXPECT_TRUE(perks.IsDirty());
            EXPECT_TRUE(perks.GetPowerup(0)->active);
            EXPECT_FLOAT_EQ(perks.GetModifiers()->GetFloat("damage_increase", 0.0f), 2.0f);
        }
        if (firstGone >= 0 && !perks.HasPowerup("rage_b"))
        {
            secondGone = Now();
        }
    }
    // The window ends at 10000 ms and that moment still belongs to it, so the first frame that
    // sees it over is the one at 10100. The tolerance for the second is one frame of 100 ms for
    // the same reason.
    EXPECT_EQ(firstGone, 10100) << "it stays while now <= end";
    EXPECT_NEAR(secondGone - firstGone, 10000, 100) << "the waiting one still had its full ten seconds";
    EXPECT_EQ(rec.deactivated, (std::vector<std::string>{"rage_a", "rage_b"}));
}

TEST_F(ActorPerksTest, PowerupWindowsAtFrameTimeEdges)
{
    PerkDefinition boost;
    Define(&boost, "boost", "speed_increase", 1.0f);

    // Zero duration adds nothing.
    ActorPerks perks;
    perks.AddPowerup(&boost, Now(), 0.0f);
    EXPECT_EQ(perks.GetNumberOfPowerups(), 0);

    // A one-second window: still there at its end, gone one millisecond later.
    perks.AddPowerup(&boost, Now(), 1.0f);
    EXPECT_EQ(perks.GetPowerup(0)->end_ms, Now() + 1000);
    // This step lands exactly on the end of the window. Nothing is removed, so the perks are not
    // dirty either.
    Frame(perks, 1.0f);
    EXPECT_TRUE(perks.HasPowerup("boost"));
    EXPECT_FALSE(perks.IsDirty());
    Frame(perks, 0.001f);
    EXPECT_FALSE(perks.HasPowerup("boost"));
    EXPECT_TRUE(perks.IsDirty());
    perks.Update(actor, 0.0f);
    EXPECT_FALSE(perks.IsDirty()) << "each update starts clean";

    // A paused stage keeps its clock, so updates without steps keep the window.
    perks.AddPowerup(&boost, Now(), 0.5f);
    stage.SetPaused(true);
    for (int i = 0; i < 100; ++i)
    {
        // Only Update is called, with a step of 0 and no clock movement. The number of updates
        // must not use up any of the window.
        perks.Update(actor, 0.0f);
    }
    EXPECT_TRUE(perks.HasPowerup("boost"));
    stage.SetPaused(false);

    // A huge step ends it; a huge duration saturates instead of wrapping.
    Frame(perks, 3600.0f);
    EXPECT_FALSE(perks.HasPowerup("boost"));
    // The duration in milliseconds is far beyond a 32-bit integer. Clamping the end to INT32_MAX
    // keeps the powerup alive; a wrapped value could be negative and end it at once.
    perks.AddPowerup(&boost, Now(), 1e30f);
    EXPECT_EQ(perks.GetPowerup(0)->end_ms, INT32_MAX);
    Frame(perks, 3600.0f);
    EXPECT_TRUE(perks.HasPowerup("boost"));

    // A window that opens in the future (the clock went back below it) or a negative duration ends at once.
    perks.ClearPowerups(actor);
    perks.AddPowerup(&boost, Now() + 5000, 10.0f);
    perks.AddPowerup(&boost, Now(), -1.0f);
    // Only a duration of zero is refused when adding. These two get in, one starting 5000 ms ahead
    // and one ending 1000 ms ago, and the next update removes both.
    EXPECT_EQ(perks.GetNumberOfPowerups(), 2);
    perks.Update(actor, 0.0f);
    EXPECT_EQ(perks.GetNumberOfPowerups(), 0);
    EXPECT_EQ(perks.GetModifiers()->GetNumberOfKeyValues(), 0);

    // Without an actor nothing moves.
    perks.AddPowerup(&boost, -100000, 1.0f);
    // This window ended at -99000 ms, long before now, so only the missing actor keeps the entry
    // from being removed.
    perks.Update(nullptr, 1.0f);
    EXPECT_EQ(perks.GetNumberOfPowerups(), 1);
}

// Windows are whole milliseconds kept as integers: late in a long stage and over many short frames of waiting
// they keep every millisecond.
TEST_F(ActorPerksTest, PowerupWindowsKeepEveryMillisecond)
{
    PerkDefinition boost;
    Define(&boost, "boost", "speed_increase", 1.0f);
    // 16777217 is 2^24 + 1, the first whole number a float cannot hold, so an end worked out in
    // single precision would miss. The largest start plus 1000 still fits in 32 bits.
    const int32_t starts[] = {0, 16777217, 100000001, 2000000000};
    for (int32_t start : starts)
    {
        ActorPerks perks;
        perks.AddPowerup(&boost, start, 1.0f);
        EXPECT_EQ(perks.GetPowerup(0)->end_ms, start + 1000) << start;
    }

    PerkDefinition first, second;
    Define(&first, "rage_a", "damage_increase", 1.0f, "rage");
    Define(&second, "rage_b", "damage_increase", 2.0f, "rage");
    ActorPerks perks;
    perks.AddPowerup(&first, Now(), 60.0f);
    // The first runs for sixty seconds, so this one stays blocked for the ten seconds simulated
    // below.
    perks.AddPowerup(&second, Now(), 10.0f);
    ASSERT_FALSE(perks.GetPowerup(1)->active);
    // One update without a step comes before the baseline is read, so whatever the first update
    // settles is not mistaken for drift.
    perks.Update(actor, 0.0f);
    int32_t startBefore = perks.GetPowerup(1)->start_ms;
    int32_t endBefore = perks.GetPowerup(1)->end_ms;
    int32_t clockBefore = Now();
    // Ten seconds of frames at 60 a second: the waiting window moves with the clock, every millisecond.
    for (int i = 0; i < 600; ++i)
    {
        // A step is about 16.67 ms and not a whole number, so a window moved by its own rounded
        // steps would drift away from the clock over 600 frames.
        Frame(perks, 1.0f / 60.0f);
    }
    ASSERT_NE(perks.GetPowerup(1), nullptr);
    ASSERT_FALSE(perks.GetPowerup(1)->active);
    // The bound is loose because each step may lose its fraction of a millisecond: 600 steps of 16
    // ms are only 9600. It shows that the clock really moved, while the exact comparison is made
    // below.
    EXPECT_GE(Now() - clockBefore, 9000);
    // Start and end both move by exactly what the clock did, so the window keeps its full length
    // while it waits.
    EXPECT_EQ(perks.GetPowerup(1)->start_ms - startBefore, Now() - clockBefore);
    EXPECT_EQ(perks.GetPowerup(1)->end_ms - endBefore, Now() - clockBefore);
}

TEST_F(ActorPerksTest, TheSamePowerupStacksUnlessItHasAGroup)
{
    PerkDefinition loose, grouped;
    Define(&loose, "loose", "speed_increase", 0.5f, "", 0);
    Define(&grouped, "grouped", "damage_increase", 1.0f, "g");
    ActorPerks perks;
    perks.AddPowerup(&loose, Now(), 5.0f);
    perks.AddPowerup(&loose, Now(), 5.0f);
    EXPECT_FLOAT_EQ(perks.GetModifiers()->GetFloat("speed_increase", 0.0f), 1.0f) << "no group: both count";
    EXPECT_EQ(perks.GetNumberOfScripted(), 2);
    perks.AddPowerup(&grouped, Now(), 5.0f);
    perks.AddPowerup(&grouped, Now(), 5.0f);
    // Both grouped entries are in the list, but the second waits behind the first even though they
    // share one definition, so the increase counts once.
    EXPECT_FLOAT_EQ(perks.GetModifiers()->GetFloat("damage_increase", 0.0f), 1.0f) << "a group: one counts";

    // Removing one takes the first entry and one scripted entry.
    perks.RemovePowerup(actor, "loose");
    EXPECT_EQ(perks.GetNumberOfPowerups(), 3);
    EXPECT_EQ(perks.GetNumberOfScripted(), 1);
    EXPECT_FLOAT_EQ(perks.GetModifiers()->GetFloat("speed_increase", 0.0f), 0.5f);

    // Clearing deactivates each in order and leaves the perks' sum alone.
    PerkDefinition permanent;
    Define(&permanent, "permanent", "size_increase", 0.1f);
    perks.AddPerk(&permanent);
    // Emptied so that the list compared below holds only what ClearPowerups reports.
    rec.deactivated.clear();
    perks.ClearPowerups(actor);
    // The second "grouped" was still waiting and never counted, yet it is deactivated like the
    // rest.
    EXPECT_EQ(rec.deactivated, (std::vector<std::string>{"loose", "grouped", "grouped"}));
    EXPECT_EQ(perks.GetNumberOfScripted(), 0);
    // The one key left is the perk's own. The keys of the removed powerups are gone from the sum
    // and do not stay behind as zeros.
    EXPECT_EQ(perks.GetModifiers()->GetNumberOfKeyValues(), 1);
    EXPECT_FLOAT_EQ(perks.GetModifiers()->GetFloat("size_increase", 0.0f), 0.1f);
}

TEST_F(ActorPerksTest, ModifierSumsBecomeStats)
{
    ActorType* type = actor->GetActorType();
    ASSERT_EQ(type->properties.maxHitPoints, 250.0f);
    // The base values are set on the type, because stats are worked out from there and not from
    // what the actor holds. The actor's own turn speed of 9 is there to be replaced by the type's
    // 2.
    type->properties.damage = 10.0f;
    type->properties.maxMoveSpeed = 200.0f;
    type->properties.turnSpeed = 2.0f;
    actor->properties.dampeningFactor = 3.0f;
    actor->properties.turnSpeed = 9.0f;
    ASSERT_EQ(actor->properties.hitPoints, 250.0f);

    ModifierSet set;
    set.SetFloat("health_increase", 0.5f);
    set.SetFloat("damage_increase", 1.0f);
    // This makes the factor 1 - 2 = -1 and the speed -200, which is held at 0. The acceleration
    // follows from the speed and is 0 as well.
    set.SetFloat("speed_increase", -2.0f);
    set.SetFloat("size_increase", 0.3f);
    // The factor 1 - 1 would stop time altogether, so it is held at 0.05 before the game-wide
    // factor of 1 + 1 doubles it to 0.1.
    set.SetFloat("timer_multiplier_increase", -1.0f);
    rec.global.SetFloat("monster_speed_increase", 1.0f);
    ModifierSet_ApplyToActor(&set, actor);
    EXPECT_FLOAT_EQ(actor->properties.maxHitPoints, 375.0f);
    EXPECT_FLOAT_EQ(actor->properties.hitPoints, 375.0f) << "a full actor rises with its maximum";
    EXPECT_FLOAT_EQ(actor->properties.damage, 20.0f);
    EXPECT_EQ(actor->properties.maxMoveSpeed, 0.0f) << "never a negative speed";
    EXPECT_EQ(actor->properties.moveAcceleration, 0.0f);
    EXPECT_EQ(actor->properties.turnSpeed, 2.0f);
    EXPECT_FLOAT_EQ(actor->transform.scale, 1.3f);
    EXPECT_FLOAT_EQ(actor->timeScale, 0.1f) << "0.05 x the game-wide monster speed multiplier 2";

    // Lowering the increase caps the hit points again; the speed comes back with its acceleration.
    set.SetFloat("health_increase", 0.0f);
    set.SetFloat("speed_increase", 0.5f);
    set.SetFloat("timer_multiplier_increase", 0.0f);
    // Applying again starts from the type's values and does not build on the last result: speed
    // 200 x 1.5 = 300, and acceleration 300 x the dampening factor 3 = 900.
    ModifierSet_ApplyToActor(&set, actor);
    EXPECT_FLOAT_EQ(actor->properties.maxHitPoints, 250.0f);
    EXPECT_FLOAT_EQ(actor->properties.hitPoints, 250.0f);
    EXPECT_FLOAT_EQ(actor->properties.maxMoveSpeed, 300.0f);
    EXPECT_FLOAT_EQ(actor->properties.moveAcceleration, 900.0f);
    EXPECT_FLOAT_EQ(actor->timeScale, 2.0f);

    // A wounded actor keeps its wound; negative hit points become 0.
    actor->properties.hitPoints = 100.0f;
    // The maximum rises from 250 to 500 and the hit points rise by the same 250, from 100 to 350,
    // so the actor still lacks 150.
    set.SetFloat("health_increase", 1.0f);
    ModifierSet_ApplyToActor(&set, actor);
    EXPECT_FLOAT_EQ(actor->properties.hitPoints, 350.0f);
    actor->properties.hitPoints = -5.0f;
    ModifierSet_ApplyToActor(&set, actor);
    EXPECT_EQ(actor->properties.hitPoints, 0.0f);

    // A player with meta level 2 of "health_boost" and no increase: 1.1 x; not an enemy, so its time
    // scale stays. A MECH adds the player's bonus x 100 to its speed.
    actor->properties.hitPoints = 250.0f;
    actor->properties.maxHitPoints = 250.0f;
    actor->tags.Set(TagRegistry::Global().FindOrRegister("PLAYER"));
    actor->tags.Set(TagRegistry::Global().FindOrRegister("MECH"));
    // An arbitrary value that must survive. The game-wide monster speed increase is still set, so
    // an actor treated as an enemy would have it overwritten.
    actor->timeScale = 0.7f;
    rec.enemies.tolerance = -1;
    // Each level adds 5 percent, so two give 250 x 1.1 = 275. The bonus below adds 0.5 x 100 = 50
    // to the speed of 200.
    rec.healthBoost = 2;
    rec.mechBonus = 0.5f;
    // A null set stands for no increases. The base stats, the meta perk and the mech bonus still
    // apply.
    ModifierSet_ApplyToActor(nullptr, actor);
    EXPECT_FLOAT_EQ(actor->properties.maxHitPoints, 275.0f);
    EXPECT_FLOAT_EQ(actor->properties.hitPoints, 275.0f);
    EXPECT_FLOAT_EQ(actor->timeScale, 0.7f);
    EXPECT_FLOAT_EQ(actor->properties.maxMoveSpeed, 250.0f);
    EXPECT_FLOAT_EQ(actor->transform.scale, 1.0f) << "no size increase: the initial scale";

    // A null actor is accepted and nothing is done.
    ModifierSet_ApplyToActor(&set, nullptr);
}

TEST_F(ActorPerksTest, ScriptedPerksReceiveTheActorEventsInOrder)
{
    PerkDefinition a, b, plain, silent;
    Define(&a, "a", "x", 1.0f, "", 0);
    Define(&b, "b", "x", 1.0f, "", 1);
    Define(&plain, "plain", "x", 1.0f);
    Define(&silent, "silent", "x", 1.0f, "", 2);
    // The number is the machine's index. Machine 2 belongs to "silent" and defines nothing, while
    // "plain" has no machine at all, so neither should appear in the calls.
    rec.defined = {"0:OnDeath",       "1:OnDeath", "0:OnThink",         "0:OnTeleport",
                   "0:OnDealtDamage", "1:OnHit",   "0:OnReloadStarted", "0:OnMultikill"};
    ActorPerks perks;
    perks.AddPerk(&a);
    perks.AddPerk(&plain);
    perks.AddPowerup(&b, Now(), 10.0f);
    perks.AddPerk(&silent);
    perks.AddPerk(&a);

    perks.OnDeath(actor);
    ASSERT_EQ(rec.calls.size(), 3u);
    EXPECT_EQ(rec.calls[0].machine, rec.machines[0]);
    // The powerup is called between the two entries of "a", so scripts run in the order they were
    // added and not perks before powerups.
    EXPECT_EQ(rec.calls[1].machine, rec.machines[1]);
    EXPECT_EQ(rec.calls[2].machine, rec.machines[0]) << "a perk added twice is called twice";
    EXPECT_EQ(rec.calls[0].arguments[0].integer, (int32_t)actor->GetHandle());

    rec.calls.clear();
    perks.OnTeleport(actor, Vector3{1, 2, 3}, Vector3{4, 5, 6});
    // Only machine 0 defines this function. The two calls are the two entries of "a".
    ASSERT_EQ(rec.calls.size(), 2u);
    ASSERT_EQ(rec.calls[0].arguments.size(), 3u) << "two arrays, not six numbers";
    EXPECT_EQ(rec.calls[0].arguments[1].kind, ActorScriptArgument::VECTOR);
    EXPECT_EQ(rec.calls[0].arguments[2].vector[2], 6.0f);

    // A removed source is passed as 0.
    SOActor* shooter = Create(Load("actors/test/big-spider.xml"), Vector3{100, 0, 0}, true);
    ActorDamage damage;
    damage.target = ActorHandle(actor);
    // The handle is taken while the shooter exists. Once the shooter is deleted the handle leads
    // to no actor, and the script is given 0 in its place.
    damage.source = ActorHandle(shooter);
    damage.amount = 12.5f;
    damage.type = 4;
    stage.DeleteStageObject(shooter);
    rec.calls.clear();
    perks.OnDealtDamage(&damage);
    ASSERT_EQ(rec.calls.size(), 2u);
    // This refers into the recorded calls and is valid only until they are cleared further down.
    const std::vector<ActorScriptArgument>& args = rec.calls[0].arguments;
    ASSERT_EQ(args.size(), 4u);
    EXPECT_EQ(args[0].integer, (int32_t)actor->GetHandle());
    EXPECT_EQ(args[1].integer, 0);
    EXPECT_EQ(args[2].kind, ActorScriptArgument::FLOAT);
    EXPECT_EQ(args[2].number, 12.5f);
    EXPECT_EQ(args[3].integer, 4);

    rec.calls.clear();
    perks.OnHit(nullptr, actor);
    perks.OnReloadStarted(actor, nullptr, 1.5f);
    perks.OnMultikill(nullptr, 2);
    perks.OnStartDying(actor);
    perks.OnReloadEnded(actor, actor);
    // OnHit reaches "b" once, OnReloadStarted and OnMultikill reach "a" twice each, and no script
    // defines the other two. So index 0 is the hit, 1 and 2 the reloads, 3 and 4 the multikills.
    ASSERT_EQ(rec.calls.size(), 5u) << "only the functions a script defines are called";
    EXPECT_EQ(rec.calls[0].function, "OnHit");
    EXPECT_EQ(rec.calls[0].arguments[0].integer, 0);
    EXPECT_EQ(rec.calls[0].arguments[1].integer, (int32_t)actor->GetHandle());
    EXPECT_EQ(rec.calls[2].function, "OnReloadStarted");
    EXPECT_EQ(rec.calls[2].arguments[1].integer, 0);
    EXPECT_EQ(rec.calls[2].arguments[2].number, 1.5f);
    EXPECT_EQ(rec.calls[4].function, "OnMultikill");
    EXPECT_EQ(rec.calls[4].arguments[1].integer, 2);
}

TEST_F(ActorPerksTest, ThinkQueuesApplyModifiersAfterAnExpiry)
{
    PerkDefinition boost;
    Define(&boost, "boost", "speed_increase", 1.0f);
    ActorPerks perks;
    perks.AddPowerup(&boost, Now(), 0.1f);
    // No update has removed anything yet, so there is no mark to act on and nothing is queued.
    perks.Think(actor, 0.1f);
    EXPECT_EQ(actor->GetNumberOfQueuedMessages(), 0);

    // The window ended at 100 ms and the clock now stands at 200, so this update removes the
    // powerup and marks the perks dirty.
    Frame(perks, 0.2f);
    ASSERT_TRUE(perks.IsDirty());
    perks.Think(actor, 0.2f);
    ASSERT_EQ(actor->GetNumberOfQueuedMessages(), 1) << "queued although no script listens";
    EXPECT_EQ(actor->messages[0].command, g_commandWords.apply_modifiers);
    EXPECT_TRUE(rec.calls.empty());

    // The next update clears the mark. The queue is not emptied in between, so a count still at 1
    // means this Think added nothing.
    Frame(perks, 0.1f);
    perks.Think(actor, 0.1f);
    EXPECT_EQ(actor->GetNumberOfQueuedMessages(), 1) << "only after the update that removed it";
}
