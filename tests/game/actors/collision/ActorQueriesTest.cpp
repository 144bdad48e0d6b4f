/*
 * Checks how actors are told friend from foe, filtered, pushed apart and steered away from one
 * another. The actors are mostly copies of one spider whose flags and mass each test sets itself,
 * while friend group ids, tolerances and collider sizes come from data files, so the expected
 * numbers depend on those files. The push tests hand a pair straight to PushActorsApart and read
 * the outcome from the velocities. The avoidance tests have to find neighbours on the stage, so
 * they run on a derived fixture that installs a spatial index around the base set-up and
 * tear-down.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "../ActorTypeTestSupport.h"
#include "actors/collision/ActorPushApart.h"
#include "actors/types/ActorFlags.h"
#include "world/SpatialDatabase.h"

using namespace actortest;

class ActorQueriesTest : public ActorStageFixture
{
  protected:
    // Replaces the whole flag word after creation, so the actor carries exactly the given flags
    // and none from its file. A test that needs SOLID has to pass it.
    SOActor* Place(float x, float y, uint32_t flags, float mass)
    {
        SOActor* actor = Create(Load("actors/test/big-spider.xml"), Vector3{x, y, 0}, true);
        actor->properties.flags = flags;
        actor->properties.mass = mass;
        return actor;
    }
};

TEST_F(ActorQueriesTest, FriendGroupsFromTheirFile)
{
    ASSERT_EQ(GetNumberOfFriendGroups(), 3);
    EXPECT_EQ(FindFriendGroup("players"), nullptr) << "names are case-sensitive";
    EXPECT_EQ(FindFriendGroup(nullptr), nullptr);
    // With three groups the valid indices are 0 to 2, so 3 is the first one past the end.
    EXPECT_EQ(GetFriendGroupByIndex(3), nullptr);
    const FriendGroup* projectiles = FindFriendGroup("PROJECTILES");
    ASSERT_NE(projectiles, nullptr);
    EXPECT_EQ(projectiles->group_id, 20);
    EXPECT_EQ(projectiles->tolerance, 0) << "a missing tolerance is 0";

    // Ids 0 and 10: tolerance 9 is not enough, 10 is; only the asker's tolerance counts.
    ActorFriendGroup players;
    players.Set(FindFriendGroup("PLAYERS"));
    ActorFriendGroup enemies;
    enemies.Set(FindFriendGroup("ENEMIES"));
    EXPECT_FALSE(enemies.IsFriendGroup(players));
    enemies.tolerance = 10;
    EXPECT_TRUE(enemies.IsFriendGroup(players));
    EXPECT_FALSE(players.IsFriendGroup(enemies));
    ActorFriendGroup none;
    none.Set(nullptr);
    // A null group leaves id 0, the same id as PLAYERS, so the id alone does not tell an unset
    // group from the players.
    EXPECT_EQ(none.group_id, 0);
    none.tolerance = -1;
    EXPECT_FALSE(none.IsFriendGroup(none)) << "a negative tolerance has no friends, itself included";
}

TEST_F(ActorQueriesTest, FiltersTestFlagsAndFriendship)
{
    SOActor* enemy = Place(0, 0, ACTOR_FLAG_SOLID, 100);
    // Flags are the only relevant difference from the enemy above, so a refusal below comes from
    // the zero flag word and not from the friend group.
    SOActor* flagless = Place(100, 0, 0, 100);
    ActorFriendGroup players;
    players.Set(FindFriendGroup("PLAYERS"));
    ActorFriendGroup enemies;
    enemies.Set(FindFriendGroup("ENEMIES"));

    ActorQueryFilterFlags all;
    ActorQueryFilterInFriendGroup friends(&enemies);
    ActorQueryFilterNotInFriendGroup foes(&players);
    EXPECT_TRUE(all.Accept(enemy));
    EXPECT_TRUE(friends.Accept(enemy));
    EXPECT_TRUE(foes.Accept(enemy));
    // The casts give the braced list a single element type; with three different pointer types the
    // loop would not compile.
    for (const ActorQueryFilter* f :
         {(const ActorQueryFilter*)&all, (const ActorQueryFilter*)&friends, (const ActorQueryFilter*)&foes})
    {
        EXPECT_FALSE(f->Accept(flagless)) << "a zero flag word passes no filter";
        EXPECT_FALSE(f->Accept(nullptr));
    }
    // The enemy carries only SOLID, which shares no bit with this mask.
    ActorQueryFilterFlags projectiles(ACTOR_FLAG_PROJECTILE);
    EXPECT_FALSE(projectiles.Accept(enemy));
}

// The expected values amount to a total of 50, split by the other actor's mass: with 100 against
// 300, a gets 50 * 300 / 400 = 37.5 and b gets 12.5. When one side is static the other gets a flat
// 25 whatever the masses, and two zero masses also give 25 each instead of dividing by zero.
TEST_F(ActorQueriesTest, PushApartSharesTheImpulseByMass)
{
    struct Case
    {
        uint32_t flagsA;
        float massA;
        uint32_t flagsB;
        float massB;
        float expectedA; // along +x (a lies to the right of b)
        float expectedB;
    } cases[] = {
        {ACTOR_FLAG_SOLID, 100, ACTOR_FLAG_SOLID, 300, 37.5f, -12.5f},
        {ACTOR_FLAG_SOLID | ACTOR_FLAG_STATIC, 100, ACTOR_FLAG_SOLID, 300, 0.0f, -25.0f},
        {ACTOR_FLAG_SOLID, 100, ACTOR_FLAG_SOLID | ACTOR_FLAG_STATIC, 300, 25.0f, 0.0f},
        {ACTOR_FLAG_SOLID | ACTOR_FLAG_NO_MOMENTUM_FROM_COLLISIONS, 100, ACTOR_FLAG_SOLID, 100, 0.0f, -25.0f},
        {ACTOR_FLAG_SOLID, 0, ACTOR_FLAG_SOLID, 0, 25.0f, -25.0f},
    };
    for (const Case& c : cases)
    {
        SOActor* a = Place(110, 100, c.flagsA, c.massA);
        SOActor* b = Place(100, 100, c.flagsB, c.massB);
        EXPECT_TRUE(PushActorsApart(a, b));
        EXPECT_FLOAT_EQ(a->velocity.x, c.expectedA);
        EXPECT_FLOAT_EQ(b->velocity.x, c.expectedB);
        EXPECT_EQ(a->velocity.y, 0.0f);
        stage.DeleteStageObject(a);
        stage.DeleteStageObject(b);
    }

    // The centres are 200 apart, far more than two collider radii of 30.
    SOActor* far = Place(300, 100, ACTOR_FLAG_SOLID, 100);
    SOActor* near = Place(100, 100, ACTOR_FLAG_SOLID, 100);
    EXPECT_FALSE(PushActorsApart(far, near)) << "no overlap";
    // These two overlap just as the pairs in the table do, so the missing flag alone decides.
    SOActor* ghost = Place(110, 100, 0, 100);
    SOActor* ghost2 = Place(100, 100, 0, 100);
    EXPECT_FALSE(PushActorsApart(ghost, ghost2)) << "neither is SOLID";
}

// Coinciding centres give no direction to push along, so only the length (25 each for equal
// masses) and the opposite x signs can be checked, not the direction itself.
TEST_F(ActorQueriesTest, ActorsOnTheSameSpotGoARandomWay)
{
    SOActor* a = Place(100, 100, ACTOR_FLAG_SOLID, 100);
    SOActor* b = Place(100, 100, ACTOR_FLAG_SOLID, 100);
    EXPECT_TRUE(PushActorsApart(a, b));
    EXPECT_NEAR(std::sqrt(a->velocity.x * a->velocity.x + a->velocity.y * a->velocity.y), 25.0f, 1e-3);
    EXPECT_NEAR(a->velocity.x, -b->velocity.x, 1e-4);
}

namespace
{
// Counts its collision calls and clears the contact's respond flag, which PushActorsApart honours
// after asking the brain.
class RefusingBrain : public TestBrain
{
  public:
    RefusingBrain() : TestBrain("Refusing", true) {}
    void OnCollision(SOActor*, ActorContact* contact) override
    {
        ++collisions;
        contact->respond = false;
    }
    int collisions = 0;
};
} // namespace

TEST_F(ActorQueriesTest, ABrainCanRefuseThePush)
{
    SOActor* a = Place(110, 100, ACTOR_FLAG_SOLID, 100);
    SOActor* b = Place(100, 100, ACTOR_FLAG_SOLID, 100);
    RefusingBrain refusing;
    // The test's brain stands in for the actor's own clone.
    delete a->ai;
    a->ai = &refusing;
    // The brain is a local of this test, so the actor must not delete it.
    a->ownsAI = false;
    // One refusal is enough: b's own brain is left as it was, yet neither actor moves.
    EXPECT_FALSE(PushActorsApart(a, b));
    EXPECT_EQ(refusing.collisions, 1);
    EXPECT_EQ(a->velocity.x, 0.0f);
    EXPECT_EQ(b->velocity.x, 0.0f);
    // The actor has to go while the brain still exists; the fixture's tear-down runs only after
    // this function's locals are destroyed.
    stage.DeleteStageObject(a);
}

// The same stage with the world's spatial index, so that the stage's actor queries find actors.
class ActorAvoidanceTest : public ActorQueriesTest
{
  protected:
    void SetUp() override
    {
        // Set before the base set-up and cleared after the base tear-down, so both run with the
        // index in place and no pointer to this member outlives the fixture.
        SetStageServices(&spatial);
        ActorQueriesTest::SetUp();
    }
    void TearDown() override
    {
        ActorQueriesTest::TearDown();
        SetStageServices(nullptr);
    }
    SpatialDatabaseStageServices spatial;
};

TEST_F(ActorAvoidanceTest, FriendsAndStaticActorsPushTheSteeringAway)
{
    SOActor* a = Place(100, 100, ACTOR_FLAG_SOLID | ACTOR_FLAG_FRIEND_OR_FOE, 100);
    // The worked numbers below rest on these two values from the actor's file, so the test stops
    // here if they change.
    ASSERT_EQ(a->properties.friendAvoidanceRadius, 10.0f);
    ASSERT_EQ(a->colliderBounds.radius_xy, 30.0f);
    EXPECT_EQ(ActorAI::ComputeFriendAvoidance(a, nullptr).x, 0.0f) << "alone";

    // r = 10 + 30 / 2 = 25; the friend's edge is 15 away: weight (1 - 15 / 25) / 15.
    SOActor* b = Place(145, 100, ACTOR_FLAG_SOLID | ACTOR_FLAG_FRIEND_OR_FOE, 100);
    Vector3 away = ActorAI::ComputeFriendAvoidance(a, nullptr);
    // The weight scales the offset between the centres (45), not the gap between the edges (15):
    // -45 * 0.4 / 15 = -1.2.
    EXPECT_NEAR(away.x, -45.0f * 0.4f / 15.0f, 1e-4);
    EXPECT_EQ(away.y, 0.0f);
    EXPECT_EQ(ActorAI::ComputeFriendAvoidance(a, b).x, 0.0f) << "the ignored actor";
    // The other flags stay set, so this bit alone makes the friend drop out.
    b->properties.flags |= ACTOR_FLAG_PROJECTILE;
    EXPECT_EQ(ActorAI::ComputeFriendAvoidance(a, nullptr).x, 0.0f) << "projectiles are not avoided";
    stage.DeleteStageObject(b);

    // r = 30 + 1; a crate (no collider radius) 20 away: weight (1 - 20 / 31) / 20.
    SOActor* crate = Create(Load("actors/test/crate.xml"), Vector3{120, 100, 0}, true);
    ASSERT_TRUE(crate->HasFlags(ACTOR_FLAG_STATIC));
    Vector3 fromWalls = ActorAI::ComputeStaticAvoidance(a, nullptr);
    // With no radius on the crate, its edge distance equals its centre distance, so the 20s cancel
    // and leave -(1 - 20 / 31), about -0.355.
    EXPECT_NEAR(fromWalls.x, -20.0f * (1.0f - 20.0f / 31.0f) / 20.0f, 1e-4);
    EXPECT_EQ(ActorAI::ComputeStaticAvoidance(a, crate).x, 0.0f);
}
