/*
 * Checks the spring simulation by comparing point positions and velocities with values worked out
 * by hand. Points and springs are added by index, and Step moves the points, handles the ground at
 * z = 0 and applies the springs; ApplySprings runs the spring part alone. Heights are negative z,
 * so positive gravity pulls towards the ground. The later tests run many steps and check that the
 * system settles.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "world/Geometry.h"
#include "world/SpringSystem.h"

namespace
{
// The tolerance applies to each axis separately, so a failure shows which component is off.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}
} // namespace

TEST(SpringSystem, StretchedSpringPushesBothEnds)
{
    SpringSystem system;
    // The rest length of 20 is twice the distance, so the spring pushes. k is stiffness 1 x time
    // 0.1 x 0.5 x (20 - 10) / 10, and each end moves by 0.05 x 10 = 0.5.
    int a = system.AddPoint(V3(0, 0, -5), 1.0f);
    int b = system.AddPoint(V3(10, 0, -5), 1.0f);
    ASSERT_EQ(system.AddSpring(a, b, 20.0f, 1.0f), 0);
    system.Step(0.1f);
    // k = 0.05 applied to a difference of length 10.
    ExpectNear(system.GetPoint(a)->position, V3(-0.5f, 0, -5));
    ExpectNear(system.GetPoint(b)->position, V3(10.5f, 0, -5));
    EXPECT_NEAR(V3Length(V3Sub(system.GetPoint(b)->position, system.GetPoint(a)->position)), 11.0f, 1e-4);
    // Springs move positions only.
    ExpectNear(system.GetPoint(a)->velocity, V3(0, 0, 0));
}

TEST(SpringSystem, CoincidentPointsArePushedApartAlongX)
{
    SpringSystem system;
    int a = system.AddPoint(V3(5, 5, -5), 1.0f);
    int b = system.AddPoint(V3(5, 5, -5), 1.0f);
    system.AddSpring(a, b, 2.0f, 1.0f);
    // Called directly, without Step, so that nothing but the spring moves the points. Substituting
    // a length for 0 avoids a division by zero.
    system.ApplySprings(1.0f);
    // Length taken as 1: k = 1 x 0.5 x (2 - 1) / 1.
    ExpectNear(system.GetPoint(a)->position, V3(5.5f, 5, -5));
    ExpectNear(system.GetPoint(b)->position, V3(4.5f, 5, -5));
}

TEST(SpringSystem, GroundBounceAndGravity)
{
    SpringSystem system;
    int falling = system.AddPoint(V3(0, 0, -1), 1.0f);
    // z would reach -1 + 100 x 0.1 = 9, past the ground, so it is set to 0. The bounce halves the
    // velocity and turns its z round, while x and y have already moved at full speed.
    system.GetPoint(falling)->velocity = V3(8, -6, 100);
    system.Step(0.1f);
    ExpectNear(system.GetPoint(falling)->position, V3(0.8f, -0.6f, 0));
    ExpectNear(system.GetPoint(falling)->velocity, V3(4, -3, -50));

    // Gravity is a per-step increment of the velocity, averaged over the step for the position.
    SpringSystem gravityOnly;
    gravityOnly.gravity = V3(0, 0, 10);
    int p = gravityOnly.AddPoint(V3(0, 0, -100), 1.0f);
    // The velocity goes from 0 to 10 whatever the step length. The position uses the average, 5 x
    // 0.5 = 2.5, hence -97.5.
    gravityOnly.Step(0.5f);
    ExpectNear(gravityOnly.GetPoint(p)->velocity, V3(0, 0, 10));
    ExpectNear(gravityOnly.GetPoint(p)->position, V3(0, 0, -97.5f));
    ExpectNear(gravityOnly.GetPoint(p)->acceleration, V3(0, 0, 10));
}

TEST(SpringSystem, InactiveSpringsAndPointsStayPut)
{
    SpringSystem system;
    system.gravity = V3(0, 0, 5);
    int a = system.AddPoint(V3(0, 0, -10), 1.0f);
    int b = system.AddPoint(V3(10, 0, -10), 1.0f);
    int c = system.AddPoint(V3(20, 0, -10), 1.0f);
    int idle = system.AddSpring(a, b, 30.0f, 1.0f);
    system.AddSpring(b, c, 30.0f, 1.0f);
    system.SetSpringActive(idle, false);
    // An inactive point neither falls nor gets pushed, but it still acts as the other end of an
    // active spring, so b is pushed off it.
    system.SetPointActive(c, false);
    system.Step(0.1f);
    ExpectNear(system.GetPoint(c)->position, V3(20, 0, -10));
    ExpectNear(system.GetPoint(c)->velocity, V3(0, 0, 0));
    // a falls but feels no spring; b is pushed away from c.
    EXPECT_FLOAT_EQ(system.GetPoint(a)->position.x, 0.0f);
    EXPECT_LT(system.GetPoint(b)->position.x, 10.0f);
    EXPECT_GT(system.GetPoint(a)->position.z, -10.0f);
}

TEST(SpringSystem, WeightsShareTheCorrection)
{
    SpringSystem system;
    // Each end's move is scaled by its own weight, so a weight of 0 pins the point.
    int anchor = system.AddPoint(V3(0, 0, -1), 0.0f);
    int loose = system.AddPoint(V3(4, 0, -1), 1.0f);
    system.AddSpring(anchor, loose, 6.0f, 1.0f);
    // The time of 2 cancels the fixed factor of 0.5. The loose end moves by 0.5 x 4 = 2, which
    // closes the gap fully.
    system.ApplySprings(2.0f); // k = (6 - 4) / 4
    ExpectNear(system.GetPoint(anchor)->position, V3(0, 0, -1));
    ExpectNear(system.GetPoint(loose)->position, V3(6, 0, -1));
}

TEST(SpringSystem, StiffnessAndStepStability)
{
    // The gap to the rest length shrinks by stiffness x dt of itself each step: below 1 it settles, at 1 it
    // settles at once, between 1 and 2 it swings across the rest length and settles, above 2 it diverges.
    struct Case
    {
        float stiffness;
        float timeDelta;
        int steps;
        bool settles;
    };
    // Stiffness x time is 0.05, 0.5, 1, 1.5 and 2.5. The points start 5 apart, a gap of 5: at 1.5
    // it becomes -2.5, then 1.25, and so on; at 2.5 it becomes -7.5 and keeps growing.
    const Case cases[] = {{0.5f, 0.1f, 200, true},
                          {5.0f, 0.1f, 60, true},
                          {10.0f, 0.1f, 1, true},
                          {15.0f, 0.1f, 60, true},
                          {25.0f, 0.1f, 60, false}};
    for (const Case& c : cases)
    {
        SpringSystem system;
        int a = system.AddPoint(V3(100, 100, -10), 1.0f);
        int b = system.AddPoint(V3(103, 104, -10), 1.0f);
        system.AddSpring(a, b, 10.0f, c.stiffness);
        for (int i = 0; i < c.steps; ++i)
        {
            system.Step(c.timeDelta);
        }
        float distance = V3Length(V3Sub(system.GetPoint(b)->position, system.GetPoint(a)->position));
        EXPECT_EQ(std::fabs(distance - 10.0f) < 0.01f, c.settles) << c.stiffness << ": " << distance;
        // Without gravity the pair stays centred where it started.
        Vector3 middle = V3Scale(V3Add(system.GetPoint(a)->position, system.GetPoint(b)->position), 0.5f);
        if (c.settles)
        {
            ExpectNear(middle, V3(101.5f, 102, -10), 0.05f);
        }
    }
}

TEST(SpringSystem, RestingChainUnderGravity)
{
    SpringSystem system;
    system.gravity = V3(0, 0, 2);
    int previous = system.AddPoint(V3(0, 0, -50), 1.0f);
    for (int i = 1; i < 6; ++i)
    {
        int next = system.AddPoint(V3((float)i * 10.0f, 0, -50), 1.0f);
        system.AddSpring(previous, next, 10.0f, 3.0f);
        previous = next;
    }
    // 600 steps of 1/30 are 20 seconds, enough for the chain to fall from 50 up and for its
    // bounces to die down.
    for (int step = 0; step < 600; ++step)
    {
        system.Step(1.0f / 30.0f);
    }
    for (int i = 0; i < system.GetNumberOfPoints(); ++i)
    {
        const SpringPoint* point = system.GetPoint(i);
        EXPECT_TRUE(std::isfinite(point->position.x) && std::isfinite(point->position.y));
        EXPECT_LE(point->position.z, 0.0f);
        EXPECT_GT(point->position.z, -1.0f) << i; // fallen onto the ground
    }
}

TEST(SpringSystem, AddingAndClearing)
{
    SpringSystem system;
    int a = system.AddPoint(V3(0, 0, 0), 1.0f);
    // Index 1 does not exist yet, so the spring is refused with -1 and nothing is stored.
    EXPECT_EQ(system.AddSpring(a, 1, 1.0f, 1.0f), -1);
    EXPECT_EQ(system.AddSpring(-1, a, 1.0f, 1.0f), -1);
    EXPECT_EQ(system.GetNumberOfSprings(), 0);
    EXPECT_EQ(system.GetPoint(1), nullptr);
    EXPECT_EQ(system.GetSpring(0), nullptr);
    // A spring naming a point that is no longer there is skipped.
    int b = system.AddPoint(V3(1, 0, 0), 1.0f);
    system.AddSpring(a, b, 5.0f, 1.0f);
    // Only points 0 and 1 exist. AddSpring would refuse this index, so it is written directly to
    // reach the check made when springs are applied.
    system.springs[0].pointB = 7;
    system.Step(0.1f);
    ExpectNear(system.GetPoint(a)->position, V3(0, 0, 0));
    system.Clear();
    EXPECT_EQ(system.GetNumberOfPoints(), 0);
    EXPECT_EQ(system.GetNumberOfSprings(), 0);
}
