/*
 * Tests helper functions for angles, aiming, random numbers, numerals, line distances, owner
 * chains, key values and perk modifiers. The first group calls them directly, with a bare actor
 * where one is needed. The second group uses a fixture that spawns actors on a stage and supplies
 * their perks and the game-wide modifiers through two global hooks, which are installed in SetUp
 * and withdrawn in TearDown. Owner-based helpers first walk to the root owner and then read or
 * write the key values there.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>

#include "../ActorTypeTestSupport.h"
#include "actors/collision/ActorPerks.h"
#include "actors/collision/ActorRulesHooks.h"
#include "actors/collision/GameHelpers.h"
#include "actors/types/ActorFlags.h"
#include "cv/LocalizationManager.h"

using namespace actortest;

namespace
{
const float kPi = 3.14159265358979323846f;
// One angle unit, 2 pi / 65536. WrapAngle returns multiples of it, which is why comparisons below
// allow an error of two units.
const float kUnit = 9.587379924285257e-05f;
} // namespace

TEST(GameHelpersTest, WrapAngleKeepsSixteenBitUnitsInMinusPiToPi)
{
    // Half a turn is 32768 units, which as a signed 16-bit number is -32768. The range therefore
    // includes -pi and excludes pi.
    EXPECT_EQ(WrapAngle(kPi), -3.1415927f) << "half a turn becomes -pi";
    EXPECT_EQ(WrapAngle(-kPi), -3.1415927f);
    EXPECT_EQ(WrapAngle(0.0f), 0.0f);
    // 7 rad = 73012 units; the low 16 bits are 7476.
    EXPECT_EQ(WrapAngle(7.0f), (float)(7476 * 9.587379924285257e-05));
    // The fraction of a unit is cut off: 7 / unit is about 73012.7, so the result lies slightly
    // under the exact 7 - 2 pi.
    EXPECT_LE(WrapAngle(7.0f), 7.0f - 2.0f * kPi);
    for (float angle = -40.0f; angle <= 40.0f; angle += 0.37f)
    {
        float wrapped = WrapAngle(angle);
        ASSERT_GE(wrapped, -kPi) << angle;
        ASSERT_LT(wrapped, kPi) << angle;
        // Wrapping may change an angle by whole turns alone, so this quotient must be close to an
        // integer. The loop covers about six turns in both directions.
        float turns = (angle - wrapped) / (2.0f * kPi);
        EXPECT_NEAR(turns, std::round(turns), 0.001f) << angle;
        EXPECT_NEAR(wrapped, angle - std::round(turns) * 2.0f * kPi, 2.0f * kUnit) << angle;
    }
    for (float odd : {1e30f, -1e30f, INFINITY, -INFINITY, NAN})
    {
        float wrapped = WrapAngle(odd);
        // For infinite, NaN or huge input no particular value is expected, just one inside the
        // range. Both comparisons are false for NaN, so a NaN result fails too.
        EXPECT_TRUE(wrapped >= -kPi && wrapped < kPi) << odd;
    }
}

TEST(GameHelpersTest, TurnAngleTowardsTakesTheShortWayAndStopsAtTheTarget)
{
    struct Case
    {
        float current, target, step, expected;
    };
    // In the first row the raw difference is -6.2, but the wrapped one is 0.083, so a step of 0.05
    // goes up to 3.15. That is above pi: the step is added to the current angle and the sum isn't
    // wrapped.
    const Case cases[] = {
        {3.1f, -3.1f, 0.05f, 3.15f},          // across the pi boundary, not the long way
        {-3.1f, 3.1f, 0.05f, -3.15f},         // and back
        {0.0f, 1.0f, 0.25f, 0.25f},           // a plain step
        {0.0f, -1.0f, 0.25f, -0.25f},         // a step downward
        {0.0f, 0.5f, 2.0f, WrapAngle(0.5f)},  // a long step lands on the target
        {1.0f, 1.0f, 0.3f, 1.0f},             // already there
        {0.0f, 1.0f, 0.0f, 0.0f},             // a zero step stays
        {0.0f, 7.0f, 10.0f, WrapAngle(7.0f)}, // the target is taken wrapped
        {6.0f, 6.1f, 1.0f, 6.0f + WrapAngle(WrapAngle(6.1f) - WrapAngle(6.0f))}, // not wrapped again
    };
    for (const Case& c : cases)
    {
        EXPECT_NEAR(TurnAngleTowards(c.current, c.target, c.step), c.expected, 2.0f * kUnit)
            << c.current << " -> " << c.target << " by " << c.step;
    }
    EXPECT_GT(TurnAngleTowards(6.0f, 6.1f, 1.0f), kPi) << "the result keeps the caller's range";
    // This angle is counted from +x toward +y, and half a turn stays pi instead of being wrapped
    // to -pi.
    EXPECT_FLOAT_EQ(VectorToAngle(0.0f, 1.0f), kPi / 2.0f);
    EXPECT_FLOAT_EQ(VectorToAngle(-1.0f, 0.0f), kPi);
}

TEST(GameHelpersTest, AimTurnsByTurnSpeedAndRateAndSlowsNearTheTarget)
{
    SOActor actor;
    actor.properties.turnSpeed = 1.0f;

    // Raw angles 6.2 apart give full speed although the real gap is 0.083: one 0.1 step reaches it.
    actor.properties.aimAngle = 3.1f;
    // Slowing down goes by the raw difference of 6.2. Judged by the real gap of 0.083 the step
    // would shrink to about 0.04 and stop short of the target.
    TurnAimTowardsAngle(&actor, -3.1f, 0.1f);
    EXPECT_NEAR(WrapAngle(actor.properties.aimAngle), WrapAngle(-3.1f), 1e-3f);
    EXPECT_GT(actor.properties.aimAngle, 3.1f) << "it went across pi, not back round";

    // Within the last 0.2 rad: 0.1 away gives half the step.
    actor.properties.aimAngle = 0.0f;
    TurnAimTowardsAngle(&actor, 0.1f, 0.05f);
    // 0.1 left out of 0.2 halves the step, 0.05 * 0.5 = 0.025.
    EXPECT_NEAR(actor.properties.aimAngle, 0.025f, 2.0f * kUnit);

    // Turn speed scales the step.
    actor.properties.aimAngle = 0.0f;
    actor.properties.turnSpeed = 4.0f;
    TurnAimTowardsAngle(&actor, 2.0f, 0.1f);
    // Turn speed 4 times rate 0.1. The target is 2 rad away, well outside the slowing range.
    EXPECT_NEAR(actor.properties.aimAngle, 0.4f, 2.0f * kUnit);

    // A zero rate leaves the aim where it is.
    actor.properties.aimAngle = 0.0f;
    TurnAimTowardsAngle(&actor, 1.0f, 0.0f);
    EXPECT_EQ(actor.properties.aimAngle, 0.0f);

    // Toward a point: a point within 0.0316 of the actor changes nothing.
    actor.transform.worldPosition = Vector3{10.0f, 10.0f, 0.0f};
    actor.properties.aimAngle = 1.0f;
    // The point is 0.03 away, too close to give a usable direction, so the aim of 1 set above must
    // survive even with this large rate.
    TurnAimTowardsPoint(&actor, 10.03f, 10.0f, 100.0f);
    EXPECT_EQ(actor.properties.aimAngle, 1.0f);
    // A rate of 100 reaches the target in one call, so the result shows the direction itself:
    // straight along +y, or pi/2.
    TurnAimTowardsPoint(&actor, 10.0f, 20.0f, 100.0f);
    EXPECT_NEAR(actor.properties.aimAngle, kPi / 2.0f, 1e-3f);

    // A null actor is ignored, so callers needn't test for one.
    TurnAimTowardsAngle(nullptr, 1.0f, 1.0f);
    TurnAimTowardsPoint(nullptr, 1.0f, 1.0f, 1.0f);

    // Turned on past the point's direction.
    actor.properties.aimAngle = 0.0f;
    // The last argument is added to the direction of the point before turning, giving pi/2 - 0.25.
    TurnAimTowardsPoint(&actor, 10.0f, 20.0f, 100.0f, -0.25f);
    EXPECT_NEAR(actor.properties.aimAngle, kPi / 2.0f - 0.25f, 1e-3f);
}

// A gun held beside the actor, turned with its aim: the line of its shots goes through the point, in front.
TEST(GameHelpersTest, AimAngleThroughPointPutsTheMuzzleLineOnThePoint)
{
    struct Case
    {
        float x, y, lateral, headingOffset;
    };
    const Case cases[] = {
        {28.0f, 0.0f, -11.0f, 0.0f},     {0.0f, -28.0f, -11.0f, 0.0f}, {-20.0f, 20.0f, 11.0f, 0.02f},
        {300.0f, 40.0f, -11.0f, -0.02f}, {-5.0f, 900.0f, 60.0f, 0.0f}, {30.0f, 30.0f, 0.0f, 0.0f},
    };
    const float fromX = 100.0f, fromY = -50.0f;
    for (const Case& c : cases)
    {
        // The wanted heading is the point's direction minus asin(lateral / distance), less the
        // heading offset. For (28, 0) with lateral -11 this is asin(11 / 28), about 0.40 rad.
        float aim = AimAngleThroughPoint(fromX, fromY, fromX + c.x, fromY + c.y, c.lateral, c.headingOffset);
        float heading = aim + c.headingOffset;
        // Square to the shots' heading the point lies as far aside as the muzzle, so on their line.
        EXPECT_NEAR(-c.x * sinf(heading) + c.y * cosf(heading), c.lateral, 1e-3f)
            << "point (" << c.x << ", " << c.y << ") lateral " << c.lateral;
        // The opposite solution of the same equation would also put the line through the point,
        // but with the point behind the muzzle. The positive forward distance rules it out.
        EXPECT_GT(c.x * cosf(heading) + c.y * sinf(heading), 0.0f) << "in front, not behind";
    }
    // Closer than the muzzle's side offset: a quarter turn, never a NaN.
    float aim = AimAngleThroughPoint(0.0f, 0.0f, 5.0f, 0.0f, 11.0f, 0.0f);
    // lateral / distance is 11 / 5, outside the domain of asin. Limited to 1 it gives pi/2,
    // subtracted from the direction 0.
    EXPECT_NEAR(aim, -kPi / 2.0f, 1e-4f);
    // A point right on the actor has no direction, and the result is 0 instead of the quarter
    // turn.
    EXPECT_NEAR(AimAngleThroughPoint(0.0f, 0.0f, 0.0f, 0.0f, 11.0f, 0.0f), 0.0f, 1e-6f);
}

TEST(GameHelpersTest, RandomCenteredIsSeededBoundedAndCentred)
{
    srand(1234);
    double sum = 0.0;
    double squares = 0.0;
    const int n = 20000;
    float first[8];
    for (int i = 0; i < n; ++i)
    {
        float r = RandomCentered();
        ASSERT_GE(r, -1.0f);
        ASSERT_LE(r, 1.0f);
        sum += r;
        squares += (double)r * r;
        // The first eight numbers are kept to compare with a second run from the same seed.
        if (i < 8)
        {
            first[i] = r;
        }
    }
    double mean = sum / n;
    // With 20000 draws the mean strays by about 0.236 / 141 = 0.0017, so 0.01 leaves ample room.
    EXPECT_NEAR(mean, 0.0, 0.01);
    // Numbers spread evenly over -1..1 would deviate by 0.577. The smaller 0.236 means that they
    // gather around zero.
    EXPECT_NEAR(std::sqrt(squares / n - mean * mean), 0.236, 0.01);
    // Seeding again restarts the rand sequence. Any other use of rand between here and the loop
    // would shift the numbers.
    srand(1234);
    for (float expected : first)
    {
        EXPECT_EQ(RandomCentered(), expected) << "the same seed gives the same numbers";
    }
}

TEST(GameHelpersTest, RomanNumeralsAndTheirLanguages)
{
    struct Case
    {
        uint32_t number;
        const char* language;
        const char* expected;
    };
    // Roman output covers 1 to 3999, for example 1994 = M + CM + XC + IV. Zero gives an empty
    // text, and larger numbers fall back to digits. The languages ja, ko and zh-CN get digits for
    // any number here, zero included, and the code must match exactly.
    const Case cases[] = {
        {0, "en", ""},
        {1, "en", "I"},
        {4, "en", "IV"},
        {9, "en", "IX"},
        {40, "en", "XL"},
        {1994, "en", "MCMXCIV"},
        {3999, "en", "MMMCMXCIX"},
        {4000, "en", "4000"},
        {4294967295u, "en", "-1"}, // printed as a signed 32-bit number
        {12, "ja", "12"},
        {12, "ko", "12"},
        {12, "zh-CN", "12"},
        {0, "ja", "0"},
        {12, "zh", "XII"}, // whole codes only
        {12, "JA", "XII"}, // case-sensitive
        {12, "ja,ko", "XII"},
        {12, "", "XII"},
        {12, nullptr, "XII"},
    };
    for (const Case& c : cases)
    {
        EXPECT_STREQ(FormatRomanNumeralForLanguage(c.number, c.language).CStr(), c.expected)
            << c.number << " in " << (c.language ? c.language : "(null)");
    }
    // Without a language argument the current one from the LocalizationManager applies, so the
    // expected text is built from that and not fixed here.
    EXPECT_STREQ(FormatRomanNumeral(12).CStr(),
                 FormatRomanNumeralForLanguage(12, LocalizationManager::GetInstance()->GetLanguage()).CStr());
}

TEST(GameHelpersTest, LineDistancesAreSignedByTheClockwiseSide)
{
    float length = 0.0f;
    // Looking along +x, the point at y = 3 is on the left, the counter-clockwise side, and so gets
    // a negative distance. The line's length comes back through the last argument, which may be
    // null.
    EXPECT_FLOAT_EQ(SignedDistanceToLine(0, 0, 10, 0, 5, 3, &length), -3.0f);
    EXPECT_FLOAT_EQ(length, 10.0f);
    EXPECT_FLOAT_EQ(SignedDistanceToLine(0, 0, 10, 0, 5, -3, nullptr), 3.0f);
    EXPECT_FLOAT_EQ(PointToLineDistance(0, 0, 10, 0, 5, 3, &length), 3.0f);
    // The point is the line's second end, so the distance is 0, while the length is that of a
    // 3-4-5 triangle.
    EXPECT_FLOAT_EQ(PointToLineDistance(1, 1, 4, 5, 4, 5, &length), 0.0f);
    EXPECT_FLOAT_EQ(length, 5.0f);
    // The point lies 40 units past the end at y = 10. Measured to the segment the distance would
    // be over 40, to the whole line it is 7.
    EXPECT_FLOAT_EQ(PointToLineDistance(0, 0, 0, 10, -7, 50, nullptr), 7.0f)
        << "the whole line, not the segment";
}

// Actors on a stage with owners, key values and perks looked up through the test's own table.
class GameHelpersStageTest : public ActorStageFixture
{
  protected:
    void SetUp() override
    {
        ActorStageFixture::SetUp();
        // The table is static and outlives each test, so leftovers from an earlier one are removed
        // first.
        s_perks.clear();
        Actors_SetPerksLookup(&GameHelpersStageTest::Lookup);
        ActorRulesHooks hooks;
        // The user pointer carries the address of this fixture's modifier set, so a test can
        // change global and the hook sees it at the next call.
        hooks.getGlobalModifiers = [](void* user) -> const ModifierSet* { return (ModifierSet*)user; };
        hooks.user = &global;
        Actors_SetRulesHooks(&hooks);
    }
    void TearDown() override
    {
        // Perks entered in the table are locals of the test body and are gone by now. The lookup
        // and hooks are therefore withdrawn before the stage is torn down.
        Actors_SetPerksLookup(nullptr);
        Actors_SetRulesHooks(nullptr);
        s_perks.clear();
        ActorStageFixture::TearDown();
    }
    static ActorPerks* Lookup(SOActor* actor)
    {
        // Uses find, because operator[] would insert a null entry for each unknown actor.
        auto found = s_perks.find(actor);
        return found != s_perks.end() ? found->second : nullptr;
    }
    SOActor* Spawn(float x = 0.0f)
    {
        SOActor* actor = Create(Load("actors/test/big-spider.xml"), Vector3{x, 0, 0}, true);
        // EXPECT is needed here, as ASSERT can be used just in functions returning void.
        EXPECT_NE(actor, nullptr);
        return actor;
    }
    static void SetOwner(SOActor* actor, SOActor* owner) { actor->owner.Set(owner); }

    ModifierSet global;
    static inline std::map<SOActor*, ActorPerks*> s_perks;
};

TEST_F(GameHelpersStageTest, RootOwnerFollowsLiveOwnersAndEndsOnLoops)
{
    SOActor* player = Spawn(0);
    SOActor* turret = Spawn(50);
    SOActor* projectile = Spawn(100);
    SetOwner(turret, player);
    SetOwner(projectile, turret);
    // Two steps up: projectile to turret to player.
    EXPECT_EQ(SOActor_GetRootOwner(projectile), player);
    EXPECT_EQ(SOActor_GetRootOwner(player), player) << "no owner: the actor itself";
    EXPECT_EQ(SOActor_GetRootOwner(nullptr), nullptr);

    // A removed shooter ends the chain at the one it left behind, even when its slot is taken again.
    stage.DeleteStageObject(turret);
    // The projectile's handle no longer finds a live owner, so the projectile is its own root.
    EXPECT_EQ(SOActor_GetRootOwner(projectile), projectile);
    SOActor* newcomer = Spawn(150);
    // The newcomer gets the player as owner, so a stale handle that wrongly matched it would lead
    // to the player and fail the next check.
    SetOwner(newcomer, player);
    EXPECT_EQ(SOActor_GetRootOwner(projectile), projectile)
        << "a stale handle does not follow the new serial";

    // Loops from scripts: the walk stops before it comes round again.
    SOActor* a = Spawn(200);
    SOActor* b = Spawn(250);
    SetOwner(a, b);
    SetOwner(b, a);
    // From a the walk moves to b, whose owner is a again, the start, and so it ends at b. Each
    // member of a two-actor loop therefore has the other as its root.
    EXPECT_EQ(SOActor_GetRootOwner(a), b);
    EXPECT_EQ(SOActor_GetRootOwner(b), a);
    SetOwner(a, a);
    EXPECT_EQ(SOActor_GetRootOwner(a), a);
}

TEST_F(GameHelpersStageTest, RootOwnerFloatsAndActorKeyValues)
{
    SOActor* player = Spawn(0);
    SOActor* projectile = Spawn(100);
    SetOwner(projectile, player);

    EXPECT_EQ(GetRootOwnerFloat(projectile, "energy", -1.0f), -1.0f);
    // Changing needs an existing float. The range and delta given here must not create one.
    ChangeRootOwnerFloat(projectile, "energy", 5.0f, 0.0f, 100.0f);
    EXPECT_EQ(player->keyValues.GetKeyValue("energy"), nullptr) << "a missing value stays missing";

    SetRootOwnerFloat(projectile, "energy", 5.0f);
    EXPECT_EQ(player->keyValues.GetFloat("energy", -1.0f), 5.0f);
    EXPECT_EQ(projectile->keyValues.GetKeyValue("energy"), nullptr) << "written at the root only";

    struct Case
    {
        float delta, expected;
    };
    for (const Case& c : {Case{-10.0f, 0.0f}, Case{200.0f, 100.0f}, Case{3.0f, 8.0f}, Case{-5.0f, 0.0f}})
    {
        // Sets the value back to 5 for each case, so the cases don't build on each other: 5 - 10
        // is held at 0 and 5 + 200 at 100.
        SetRootOwnerFloat(projectile, "energy", 5.0f);
        ChangeRootOwnerFloat(projectile, "energy", c.delta, 0.0f, 100.0f);
        EXPECT_EQ(GetRootOwnerFloat(projectile, "energy", -1.0f), c.expected) << c.delta;
    }

    // A value of another type reads as missing.
    player->keyValues.SetInteger("charge", 7);
    // An integer isn't converted to a float. The caller's default comes back, and the change below
    // leaves the 7 alone.
    EXPECT_EQ(GetRootOwnerFloat(projectile, "charge", 2.5f), 2.5f);
    ChangeRootOwnerFloat(projectile, "charge", 1.0f, 0.0f, 10.0f);
    EXPECT_EQ(player->keyValues.GetInteger("charge", 0), 7);

    EXPECT_EQ(GetRootOwnerFloat(nullptr, "energy", 3.0f), 3.0f);
    SetRootOwnerFloat(nullptr, "energy", 1.0f);
    ChangeRootOwnerFloat(nullptr, "energy", 1.0f, 0.0f, 1.0f);

    // Own key values: created with the default, read back afterwards, never from the owner.
    EXPECT_EQ(GetOrAddActorFloat(projectile, "energy", 9.0f), 9.0f);
    EXPECT_EQ(projectile->keyValues.GetFloat("energy", 0.0f), 9.0f);
    // The value exists now, so the different default of 1 is ignored.
    EXPECT_EQ(GetOrAddActorFloat(projectile, "energy", 1.0f), 9.0f);
    EXPECT_EQ(GetOrAddActorInteger(projectile, "clip_left", 12), 12);
    projectile->keyValues.SetInteger("clip_left", 3);
    EXPECT_EQ(GetOrAddActorInteger(projectile, "clip_left", 12), 3);
    projectile->keyValues.SetString("mixed", "text");
    EXPECT_EQ(GetOrAddActorInteger(projectile, "mixed", 4), 4) << "a value of another type is replaced";
    EXPECT_EQ(projectile->keyValues.GetInteger("mixed", 0), 4);
    EXPECT_EQ(GetOrAddActorFloat(nullptr, "x", 1.5f), 1.5f);
    EXPECT_EQ(GetOrAddActorInteger(nullptr, "x", 2), 2);
}

TEST_F(GameHelpersStageTest, ModifiersOfActorsAndTheGame)
{
    SOActor* monster = Spawn(0);
    // The actor's own modifiers count just while it has this flag, so the test checks first that
    // the loaded type sets it.
    ASSERT_TRUE(monster->HasFlags(ACTOR_FLAG_FRIEND_OR_FOE));
    ActorPerks perks;
    s_perks[monster] = &perks;
    PerkDefinition fast;
    // The modifiers are filled in before the perk is added below.
    fast.modifiers.SetFloat("speed_increase", 0.5f);
    fast.modifiers.SetFloat("weak", -2.0f);
    fast.modifiers.SetBoolean("fire_bullets_flag", true);
    fast.modifiers.SetString("on_hit_perk", "burn");
    perks.AddPerk(&fast);
    global.SetFloat("speed_increase", 0.25f);
    global.SetBoolean("global_flag", true);
    global.SetString("on_hit_perk", "ignored");

    EXPECT_EQ(GetActorModifiers(monster), perks.GetModifiers());
    EXPECT_EQ(GetActorModifiers(nullptr), nullptr);

    struct Case
    {
        const char* name;
        SOActor* actor;
        bool includeGlobal;
        float expected;
    };
    // The parts are added to 1, not multiplied: 1 + 0.5 + 0.25 = 1.75, where a product would give
    // 1.875. For "weak" the sum is 1 - 2 = -1, raised to 0.05. Without an actor the global part
    // alone applies, and without that the result is 1.
    const Case cases[] = {
        {"speed_increase", monster, true, 1.75f}, {"speed_increase", monster, false, 1.5f},
        {"speed_increase", nullptr, true, 1.25f}, {"speed_increase", nullptr, false, 1.0f},
        {"weak", monster, true, 0.05f},                                                 // never below 0.05
        {"missing", monster, true, 1.0f},         {"on_hit_perk", monster, true, 1.0f}, // a text is no number
    };
    for (const Case& c : cases)
    {
        EXPECT_NEAR(GetModifierMultiplier(c.name, c.actor, c.includeGlobal), c.expected, 1e-6f) << c.name;
    }
    EXPECT_TRUE(GetModifierFlag("fire_bullets_flag", monster, false));
    // A flag set game-wide counts just when the caller asks for the global set, with or without an
    // actor.
    EXPECT_FALSE(GetModifierFlag("global_flag", monster, false));
    EXPECT_TRUE(GetModifierFlag("global_flag", monster, true));
    EXPECT_TRUE(GetModifierFlag("global_flag", nullptr, true));
    EXPECT_FALSE(GetModifierFlag("speed_increase", monster, true)) << "a number is no flag";
    EXPECT_STREQ(GetModifierString("on_hit_perk", monster).CStr(), "burn");
    EXPECT_STREQ(GetModifierString("on_hit_perk", nullptr).CStr(), "") << "the game-wide texts are not read";
    EXPECT_STREQ(GetModifierString("missing", monster).CStr(), "");

    // Without FRIEND_OR_FOE the actor has no modifiers of its own.
    monster->SetFlags(monster->GetFlags() & ~ACTOR_FLAG_FRIEND_OR_FOE);
    EXPECT_EQ(GetActorModifiers(monster), nullptr);
    // The perk is still in the table but no longer counts, leaving 1 + 0.25 from the global set.
    EXPECT_FLOAT_EQ(GetModifierMultiplier("speed_increase", monster, true), 1.25f);
}
