/*
 * Tests how brains are registered, looked up and handed to actors, and the static calculations
 * that brains use for facing, acceleration and damage. A registry holds one prototype per
 * registration, and start-up calls OnRegistered before Reset. An actor then acquires either the
 * type's own brain or a reset clone of it, and gives it back by passing both pointers to the
 * release call. The calculations need no actor or stage, so they are checked with plain numbers.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "../ActorsTestSupport.h"
#include "actors/collision/GameHelpers.h"
#include "actors/core/AIParameters.h"
#include "actors/core/ActorAI.h"

namespace
{
const float kPi = 3.14159265358979f;

// A brain that keeps per-actor state, so actors get clones of it.
class CountingAI : public ActorAI
{
  public:
    explicit CountingAI(const char* name) : ActorAI(name) {}
    bool IsShareable() const override { return false; }
    bool IsAlwaysActive() const override { return true; }
    ActorAI* Clone() const override
    {
        CountingAI* clone = new CountingAI(name.CStr());
        // Carries over the base part, including the parameters, so values set on the type's brain
        // reach the actor's copy.
        CopyBaseTo(clone);
        clone->resets = 0;
        return clone;
    }
    void OnRegistered() override
    {
        // OnRegistered and Reset draw from the same counter, so the stored numbers show which ran
        // first.
        registered = ++order;
        DeclareParameterFloat(&parameters, "aggro", 300.0f);
    }
    void Reset() override
    {
        resets++;
        resetOrder = ++order;
    }
    int order = 0;
    int registered = 0;
    int resetOrder = 0;
    int resets = 0;
};
} // namespace

TEST(ActorAIRegistryTest, LookupIsExactAndReportsUnknownNames)
{
    ActorAIRegistry registry;
    ActorAI_RegisterFrameworkAIs(&registry);
    registry.Register(new CountingAI("Behavioral"));
    registry.Register(nullptr);
    // "Null" and "Behavioral" make two; registering a null pointer adds no entry.
    ASSERT_EQ(registry.GetCount(), 2);

    ActorMessages messages;
    ActorAI* null = registry.Find("Null");
    ASSERT_NE(null, nullptr);
    EXPECT_NE(dynamic_cast<ActorAINull*>(null), nullptr);
    EXPECT_EQ(registry.GetDefault(), null);
    // Checked before the failing lookups, since successful ones must not report anything.
    EXPECT_TRUE(messages.lines.empty());

    EXPECT_EQ(registry.Find("null"), nullptr);
    EXPECT_TRUE(messages.Has("Unknown SOActor AI 'null'.", 1)) << messages.All();
    EXPECT_EQ(registry.Find(nullptr), nullptr);
    // The count is still 1 from the misspelt name. The behaviour registry differs: it does report
    // a null name.
    EXPECT_EQ(messages.lines.size(), 1u) << "a null name is not reported";
    EXPECT_EQ(registry.GetByIndex(2), nullptr);
    EXPECT_EQ(registry.GetByIndex(-1), nullptr);

    registry.Clear();
    EXPECT_EQ(registry.GetCount(), 0);
    // An empty registry has no default brain, so callers of GetDefault can get null.
    EXPECT_EQ(registry.GetDefault(), nullptr);
}

TEST(ActorAIRegistryTest, FirstOfTwoEqualNamesWins)
{
    ActorAIRegistry registry;
    ActorAI* first = new ActorAINull("Same");
    registry.Register(first);
    registry.Register(new ActorAINull("Same"));
    // Compares pointers because the names are equal and could not tell the two apart.
    EXPECT_EQ(registry.Find("Same"), first);
}

TEST(ActorAIRegistryTest, StartUpRegistersThenResetsAndDeclaresParameters)
{
    ActorAIRegistry registry;
    CountingAI* ai = new CountingAI("Monster");
    registry.Register(ai);
    registry.InitializePrototypes();
    EXPECT_EQ(ai->registered, 1);
    // The values 1 and 2 also rule out extra calls: a Reset before registration would have pushed
    // the first number to 2.
    EXPECT_EQ(ai->resetOrder, 2);
    KeyValueFloat* aggro = ai->parameters.GetKeyValueFloat("aggro");
    ASSERT_NE(aggro, nullptr);
    EXPECT_EQ(aggro->value, 300.0f);
    EXPECT_TRUE(aggro->HasFlag(KEY_VALUE_FLAG_PERSISTENT));
}

TEST(ActorAIRegistryTest, ActorsShareOrCloneTheTypesBrain)
{
    ActorAINull shared("Null");
    EXPECT_EQ(ActorAI_AcquireForActor(&shared), &shared);
    ActorAI_ReleaseForActor(&shared, &shared); // nothing to free
    EXPECT_EQ(ActorAI_AcquireForActor(nullptr), nullptr);

    CountingAI own("Player");
    // Set before acquiring, so the clone must pick it up. The change to 4 further down comes after
    // acquiring and must not reach the clone.
    own.parameters.SetInteger("lives", 3);
    ActorAI* clone = ActorAI_AcquireForActor(&own);
    ASSERT_NE(clone, &own);
    EXPECT_STREQ(clone->name.CStr(), "Player");
    EXPECT_EQ(((CountingAI*)clone)->resets, 1) << "a per-actor clone is Reset";
    EXPECT_EQ(clone->parameters.GetInteger("lives", 0), 3);
    own.parameters.SetInteger("lives", 4);
    EXPECT_EQ(clone->parameters.GetInteger("lives", 0), 3) << "the clone has its own parameters";
    // The two pointers differ here, unlike in the shared case above, where the type's own brain
    // was passed twice.
    ActorAI_ReleaseForActor(&own, clone);

    ActorAINull null("Null");
    null.parameters.SetFloat("f", 2.5f);
    // Clone works on a shareable brain too. The result did not come from the acquire call, so the
    // test deletes it directly.
    ActorAI* nullClone = null.Clone();
    EXPECT_NE(dynamic_cast<ActorAINull*>(nullClone), nullptr);
    EXPECT_EQ(nullClone->parameters.GetFloat("f", 0), 2.5f);
    delete nullClone;
}

TEST(ActorAITest, BaseDefaults)
{
    ActorAINull ai;
    EXPECT_TRUE(ai.IsShareable());
    EXPECT_FALSE(ai.IsAlwaysActive());
    EXPECT_TRUE(ai.CollidesWith(nullptr, nullptr));
    EXPECT_FALSE(ai.OnHitTarget(nullptr, nullptr)) << "the projectile dies by default";
}

TEST(ActorAITest, FacingStep)
{
    // The step is turn speed x dt x the distance between the unit vectors of the two facings: 2
    // for a half turn, sqrt(2) for a quarter turn. With speed 1 and dt 0.1 a quarter turn
    // therefore advances about 0.1414. With speed 100 and dt 1 the step would be about 141, far
    // past the target, so the result stops at the target angle.
    const struct
    {
        const char* what;
        float angle, x, y, turnSpeed, dt, expected;
    } cases[] = {
        {"no input", 1.0f, 0.0f, 0.0f, 10.0f, 0.1f, 1.0f},
        {"input of length 0.01", 1.0f, 0.01f, 0.0f, 10.0f, 0.1f, 1.0f},
        {"aligned", 0.0f, 5.0f, 0.0f, 10.0f, 0.1f, 0.0f},
        // Opposite: the step is turn speed x dt x 2, toward the wrapped difference (-pi).
        {"opposite", 0.0f, -1.0f, 0.0f, 1.0f, 0.25f, -0.5f},
        {"quarter turn, small step", 0.0f, 0.0f, 1.0f, 1.0f, 0.1f, 0.1f * std::sqrt(2.0f)},
        {"quarter turn, step reaches the target", 0.0f, 0.0f, 3.0f, 100.0f, 1.0f, WrapAngle(kPi / 2)},
        {"turning clockwise", 0.0f, 0.0f, -1.0f, 1.0f, 0.1f, -0.1f * std::sqrt(2.0f)},
    };
    for (const auto& c : cases)
    {
        // The tolerance leaves room for the small rounding that WrapAngle puts on its results.
        EXPECT_NEAR(ActorAI::ComputeFacing(c.angle, c.x, c.y, c.turnSpeed, c.dt), c.expected, 1e-4f)
            << c.what;
    }
}

TEST(ActorAITest, BaseAcceleration)
{
    Vector3 input{0.5f, -1.0f, 0.0f};
    Vector3 gravity{0.0f, 0.0f, 980.0f};
    Vector3 velocity{10.0f, 20.0f, 30.0f};
    // Input times acceleration gives 0.5 x 400 = 200 and -1 x 400 = -400. Gravity is passed in but
    // switched off, so z stays 0.
    Vector3 a = ActorAI::ComputeBaseAcceleration(input, 400.0f, false, gravity, 2.0f, 0.0f, velocity);
    EXPECT_EQ(a.x, 200.0f);
    EXPECT_EQ(a.y, -400.0f);
    EXPECT_EQ(a.z, 0.0f);
    // Gravity is scaled to 980 x 2 = 1960, and dampening takes off half of each velocity
    // component: 5, 10 and 15.
    a = ActorAI::ComputeBaseAcceleration(input, 400.0f, true, gravity, 2.0f, 0.5f, velocity);
    EXPECT_FLOAT_EQ(a.x, 200.0f - 5.0f);
    EXPECT_FLOAT_EQ(a.y, -400.0f - 10.0f);
    EXPECT_FLOAT_EQ(a.z, 1960.0f - 15.0f);
    // If -1 were applied, the velocity of 10 would be added and x would be 210.
    a = ActorAI::ComputeBaseAcceleration(input, 400.0f, false, gravity, 2.0f, -1.0f, velocity);
    EXPECT_EQ(a.x, 200.0f) << "a dampening of 0 or less is not applied";
}

TEST(ActorAITest, MinimumDamageThreshold)
{
    // The threshold is inclusive: damage equal to it passes whole, while the next smaller float
    // drops to 0. Damage is never reduced by the threshold amount.
    EXPECT_EQ(ActorAI::ApplyMinimumDamageThreshold(5.0f, 5.0f), 5.0f);
    EXPECT_EQ(ActorAI::ApplyMinimumDamageThreshold(std::nextafter(5.0f, 0.0f), 5.0f), 0.0f);
    EXPECT_EQ(ActorAI::ApplyMinimumDamageThreshold(3.0f, 0.0f), 3.0f);
}

TEST(GameHelpersTest, WrapAngle)
{
    EXPECT_EQ(WrapAngle(kPi), -3.1415927f) << "half a turn becomes -pi";
    EXPECT_EQ(WrapAngle(-kPi), -3.1415927f);
    EXPECT_EQ(WrapAngle(0.0f), 0.0f);
    const float unit = 9.587379924285257e-05f;
    float seven = WrapAngle(7.0f);
    // 7 - 2 pi is about 0.7168. The result may lie below that by less than one unit, but not above
    // it beyond float error.
    EXPECT_LE(seven, 7.0f - 2 * kPi + 1e-6f);
    EXPECT_GT(seven, 7.0f - 2 * kPi - unit);
    EXPECT_NEAR(WrapAngle(-0.5f), -0.5f, unit);
    // Neighbouring floats of this size lie much further apart than a full turn, so no exact angle
    // can be expected, just a result within [-pi, pi).
    for (float huge : {1e12f, -3e15f, 4e30f})
    {
        float w = WrapAngle(huge);
        EXPECT_TRUE(w >= -3.1415927f && w < 3.1415927f) << huge;
    }
    EXPECT_EQ(WrapAngle(NAN), 0.0f);
}
