// Stage queries: actors by radius, flags and friend group, the closest target, pooled actor lists, the
// result ring, markers, line of sight, circle sweeps, raycasts, ground heights and screen conversions.
#include <cmath>

#include "WorldQueryTestSupport.h"
#include "cv/Bitmap.h"
#include "world/SOMarker.h"

namespace
{
// Places a few fake actors, markers, lights and decals at known coordinates and checks what the
// stage's queries answer about them. Results come back through the fixture's array, a pooled list
// or a ring of shared buffers, so the tests also pin down capacities, reuse and order. The fake
// actor services count collider tests and decide whether a circle passes, which lets a test tell a
// blocked answer from one that was never asked. Height runs along negative z, so a point at -200
// lies above one at -10. Flags narrow a query as required or excluded bits, and kinds are passed
// as a bit mask.
const uint32_t kFoe = STAGE_ACTOR_FRIEND_OR_FOE;
const uint32_t kSolid = STAGE_ACTOR_SOLID;
const uint32_t kWall = STAGE_ACTOR_WALL | STAGE_ACTOR_STATIC | STAGE_ACTOR_SOLID;

class StageQueriesTest : public WorldQueryFixture
{
  protected:
    // Turns the first count entries into a set, so that comparisons do not depend on the order in
    // which the database returns actors. An object returned twice would go unnoticed here.
    std::set<StageObject*> Found(StageObject** results, int count)
    {
        return std::set<StageObject*>(results, results + count);
    }
    // The actor queries below are given no capacity, so the array has to be large enough for
    // whatever they write. It is as long as one buffer of the stage's result ring.
    StageObject* results[2048];
};

class ManyActorsTest : public StageQueriesTest
{
  protected:
    // The actor pool has to hold the 2049 actors this test creates, one more than a list takes;
    // the other kinds stay small.
    int PoolSize(uint32_t kind) override { return kind == SO_KIND_ACTOR ? 2100 : 16; }
};
} // namespace

TEST_F(StageQueriesTest, ActorsInARadiusByFlagsAndFriendGroup)
{
    QueryActor* player = Actor(500, 500, kFoe);
    QueryActor* ally = Actor(520, 500, kFoe);
    QueryActor* monster = Actor(480, 500, kFoe);
    QueryActor* crate = Actor(500, 530, kSolid);
    // About 566 units from the query's centre, so a radius of 50 never reaches it. The other four
    // lie within 30.
    QueryActor* far = Actor(900, 900, kFoe);
    ASSERT_TRUE(player && ally && monster && crate && far);
    // The groups are set before the friend group is fetched for the player, since the queries
    // below compare against what is fetched here.
    ally->group = player->group = 1;
    monster->group = 2;
    const ActorFriendGroup* players = actors.GetFriendGroup(player);

    EXPECT_EQ(Found(results, stage.QueryActorsInRadius(results, 500, 500, 50)),
              (std::set<StageObject*>{player, ally, monster, crate}));
    EXPECT_EQ(Found(results, stage.QueryActorsInRadiusWithFlags(results, kSolid, 500, 500, 50)),
              (std::set<StageObject*>{crate}));
    EXPECT_EQ(Found(results, stage.QueryActorsInRadiusInFriendGroup(results, players, 500, 500, 50)),
              (std::set<StageObject*>{player, ally}));
    // Any flag of the (full) mask lets an actor through: the solid crate is no friend either.
    EXPECT_EQ(Found(results, stage.QueryActorsInRadiusNotInFriendGroup(results, players, 500, 500, 50)),
              (std::set<StageObject*>{monster, crate}));
    // With no flags at all the crate shares no bit with the mask, so it drops out although it is
    // still in the radius and in no friend group.
    crate->flags = 0;
    EXPECT_EQ(Found(results, stage.QueryActorsInRadiusNotInFriendGroup(results, players, 500, 500, 50)),
              (std::set<StageObject*>{monster}));
    // The segment runs along y = 500 through the three foes. The crate lies 30 beside it and
    // carries no foe flag.
    EXPECT_EQ(Found(results, stage.QueryActorsAlongSegment(results, Vector3{300, 500, 0},
                                                           Vector3{700, 500, 0}, kFoe, true, 5.0f)),
              (std::set<StageObject*>{player, ally, monster}));
}

TEST_F(StageQueriesTest, TheClosestTargetIsALivingFoe)
{
    // Around the hunter stand a friend at 10, a dying foe at 20 and a flagless actor at about 28,
    // each nearer than the two valid foes at 100. The search has to pass over all three for its
    // own reason.
    QueryActor* hunter = Actor(1000, 1000, kFoe);
    QueryActor* friendNear = Actor(1010, 1000, kFoe);
    QueryActor* dying = Actor(1000, 1020, kFoe);
    QueryActor* neutral = Actor(1020, 1020, 0);
    QueryActor* first = Actor(1000, 1100, kFoe);
    QueryActor* second = Actor(1100, 1000, kFoe);
    ASSERT_TRUE(hunter && friendNear && dying && neutral && first && second);
    hunter->group = friendNear->group = 1;
    dying->group = neutral->group = first->group = second->group = 2;
    dying->dying = true;
    // Two equally near foes: the first in the database's order wins.
    int count = stage.QueryActorsInRadius(results, 1000, 1000, 150);
    StageObject* expected = nullptr;
    // The tie is settled by asking the database for its order instead of assuming one: whichever
    // of the two foes comes first in the radius query is the expected answer.
    for (int i = 0; i < count && expected == nullptr; ++i)
    {
        expected = results[i] == first || results[i] == second ? results[i] : nullptr;
    }
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(stage.FindClosestActor(hunter, false, 150), expected);
    // Within 30 there are only the friend, the dying foe and the flagless actor, so there is no
    // target.
    EXPECT_EQ(stage.FindClosestActor(hunter, false, 30), nullptr);
    // The foes are still in range; with the second argument true, a hunter that cannot see finds
    // none of them.
    hunter->blind = true;
    EXPECT_EQ(stage.FindClosestActor(hunter, true, 150), nullptr);
    EXPECT_EQ(stage.FindClosestActor(nullptr, false, 150), nullptr);
}

TEST_F(StageQueriesTest, LineOfSightIsNotBlockedByEitherEnd)
{
    // Both ends are solid and would block their own line if the query did not pass over them.
    QueryActor* a = Actor(200, 200, kSolid | kFoe);
    QueryActor* b = Actor(400, 200, kSolid | STAGE_ACTOR_STATIC);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(stage.HasLineOfSight(a, b, 0, 0.0f));
    // The query must leave the flags of both ends as they were, whether the line turns out clear
    // or, further down, blocked.
    EXPECT_EQ(a->flags, kSolid | kFoe);
    EXPECT_EQ(b->flags, kSolid | STAGE_ACTOR_STATIC);
    QueryActor* wall = Actor(300, 200, kWall);
    ASSERT_NE(wall, nullptr);
    EXPECT_FALSE(stage.HasLineOfSight(a, b, 0, 0.0f));
    EXPECT_EQ(a->flags, kSolid | kFoe);
    // Excluded flags let the wall be seen through; a sight line high above it passes.
    EXPECT_TRUE(stage.HasLineOfSight(a, b, STAGE_ACTOR_WALL, 0.0f));
    EXPECT_TRUE(stage.HasLineOfSight(a, b, 0, -200.0f));
    // Between bare points there is no end actor to pass over. The same line shifted to y = 260
    // runs 60 beside the actors and is clear.
    EXPECT_FALSE(stage.HasLineOfSightBetweenPoints(200, 200, 400, 200, -10.0f, 0, 0));
    EXPECT_TRUE(stage.HasLineOfSightBetweenPoints(200, 260, 400, 260, -10.0f, 0, 0));
    EXPECT_FALSE(stage.IsSegmentClear(Vector3{250, 200, -10}, Vector3{350, 200, -10}, 0, 0));
    // The segment crosses only the wall, so ignoring that one actor clears it. The wall's flags
    // are checked afterwards, as ignoring it must not change them.
    EXPECT_TRUE(stage.IsSegmentClearIgnoringActor(Vector3{250, 200, -10}, Vector3{350, 200, -10}, wall, 0));
    EXPECT_EQ(wall->flags, kWall);
    // A projectile never blocks.
    wall->flags |= STAGE_ACTOR_PROJECTILE;
    EXPECT_TRUE(stage.HasLineOfSight(a, b, 0, 0.0f));
}

TEST_F(StageQueriesTest, ASphereColliderBlocksAsSoonAsTheSegmentReachesIt)
{
    QueryActor* ball = Actor(600, 600, kSolid);
    ASSERT_NE(ball, nullptr);
    // The kind is switched on the same actor during the test, so the two blocking rules are
    // compared at one position and radius.
    ball->colliderKind = kStageColliderSphere;
    // The segment grazes the circle (radius 20) outside the cylinder test's reach: only the sphere rule
    // blocks, without asking the collider.
    actors.segmentTests = 0;
    EXPECT_FALSE(stage.IsSegmentClear(Vector3{500, 619, -20}, Vector3{700, 619, -20}, 0, 0));
    EXPECT_EQ(actors.segmentTests, 0);
    // At y = 625 the segment keeps 25 from the centre, outside the radius of 20; at 619 it was 19
    // away.
    EXPECT_TRUE(stage.IsSegmentClear(Vector3{500, 625, -20}, Vector3{700, 625, -20}, 0, 0));
    // With another collider kind the same grazing segment is passed to the collider, which then
    // gives the answer.
    ball->colliderKind = 3;
    EXPECT_FALSE(stage.IsSegmentClear(Vector3{500, 619, -20}, Vector3{700, 619, -20}, 0, 0));
    // The counter was reset before the first query, so this single test is the total for the three
    // queries so far.
    EXPECT_EQ(actors.segmentTests, 1);
    // Required flags the ball lacks make it no blocker.
    EXPECT_TRUE(stage.IsSegmentClear(Vector3{500, 600, -20}, Vector3{700, 600, -20}, STAGE_ACTOR_WALL, 0));
}

TEST_F(StageQueriesTest, CircleSweepStepsAndDestructibleWalls)
{
    QueryActor* pillar = Actor(1000, 1000, STAGE_ACTOR_STATIC | kSolid | STAGE_ACTOR_INDESTRUCTIBLE, 60.0f);
    ASSERT_NE(pillar, nullptr);
    // The fake lets circles pass, so the sweep goes through to its end and its positions can be
    // counted.
    actors.circlesPass = true;
    actors.circleTests.clear();
    // Radius 10 over 45 units: trunc(45 / 9 + 1) = 6, so seven positions.
    EXPECT_TRUE(stage.IsCircleSweepClear(980, 1000, 1025, 1000, false, nullptr, 0, 10.0f, -20.0f));
    ASSERT_EQ(actors.circleTests.size(), 7u);
    // The recorded positions are relative to the pillar: 980 - 1000 = -20 at the start and 1025 -
    // 1000 = 25 at the end. Six steps of 7.5 lie between, and both ends are tested.
    EXPECT_NEAR(actors.circleTests[0].x, -20.0f, 1e-3);
    EXPECT_NEAR(actors.circleTests[6].x, 25.0f, 1e-3);
    // The positions are the same as before; now that the circles are refused, the sweep is no
    // longer clear.
    actors.circlesPass = false;
    EXPECT_FALSE(stage.IsCircleSweepClear(980, 1000, 1025, 1000, false, nullptr, 0, 10.0f, -20.0f));
    // Out of its height range nothing is tested.
    EXPECT_TRUE(stage.IsCircleSweepClear(980, 1000, 1025, 1000, false, nullptr, 0, 10.0f, -100.0f));

    // Without the indestructible flag the pillar counts as a destructible wall. The circles are
    // still refused, so a clear answer now comes from passing the wall over.
    pillar->flags = kWall;
    bool touching = false;
    // Passing destructible walls over still reports through the pointer that one was touched, so a
    // caller can tell a free path from one that leads through a wall.
    EXPECT_TRUE(stage.IsCircleSweepClear(980, 1000, 1025, 1000, true, &touching, 0, 10.0f, -20.0f));
    EXPECT_TRUE(touching);
    // With the fifth argument false the same wall blocks like any other collider.
    EXPECT_FALSE(stage.IsCircleSweepClear(980, 1000, 1025, 1000, false, &touching, 0, 10.0f, -20.0f));
    // An excluded tag passes the wall over.
    pillar->tags.Set(7);
    EXPECT_TRUE(stage.IsCircleSweepClear(980, 1000, 1025, 1000, false, &touching, 7, 10.0f, -20.0f));
}

// Without a radius the sweep is a point: it is tested, never answered "clear" unseen.
TEST_F(StageQueriesTest, CircleSweepWithoutARadiusTestsThePoint)
{
    QueryActor* pillar = Actor(1000, 1000, STAGE_ACTOR_STATIC | kSolid | STAGE_ACTOR_INDESTRUCTIBLE, 60.0f);
    ASSERT_NE(pillar, nullptr);
    // A point at 1010 or 1005 touches the pillar and has to be tested once; at 1500 it is out of
    // reach and no test is made. Negative radii, even -1e30, must act like zero.
    const struct
    {
        float radius;
        float x;
        bool clear;
        size_t tests;
    } cases[] = {
        {0.0f, 1010.0f, false, 1u}, {-5.0f, 1010.0f, false, 1u}, {-1e30f, 1005.0f, false, 1u},
        {0.0f, 1500.0f, true, 0u},  {-5.0f, 1500.0f, true, 0u},
    };
    // Refused circles make a tested point count as blocked, so a clear answer can only mean that
    // the pillar was out of reach.
    actors.circlesPass = false;
    for (const auto& c : cases)
    {
        actors.circleTests.clear();
        // Start and end are the same point, so the sweep has neither length nor radius to derive a
        // step count from.
        EXPECT_EQ(stage.IsCircleSweepClear(c.x, 1000, c.x, 1000, false, nullptr, 0, c.radius, -20.0f),
                  c.clear)
            << c.radius << " " << c.x;
        // The count tells a point that was tested from one that was answered unseen.
        EXPECT_EQ(actors.circleTests.size(), c.tests) << c.radius << " " << c.x;
    }
    // A point that moves is a segment against the colliders: a pillar between its ends blocks it, though
    // neither end touches it.
    const struct
    {
        // The moves run along both axes. The one at y = 1100 keeps 100 from the pillar's centre,
        // and the last one starts at 1200 and leads away from it.
        float x0, y0, x1, y1;
        bool clear;
    } moves[] = {
        {1500, 1000, 1010, 1000, false},                                // ends inside
        {900, 1000, 1100, 1000, false},                                 // crosses it
        {1000, 800, 1000, 1300, false},  {900, 1100, 1100, 1100, true}, // passes beside it
        {1200, 1000, 1500, 1000, true},
    };
    for (const auto& m : moves)
    {
        // A negative radius has to give the same answer as zero for a moving point too.
        for (float radius : {0.0f, -3.0f})
        {
            EXPECT_EQ(stage.IsCircleSweepClear(m.x0, m.y0, m.x1, m.y1, false, nullptr, 0, radius, -20.0f),
                      m.clear)
                << m.x0 << "," << m.y0 << " -> " << m.x1 << "," << m.y1 << " radius " << radius;
        }
    }
    // Destructible walls and the excluded tag are passed over as in a sweep with a radius.
    pillar->flags = kWall;
    bool touching = false;
    // The segment crosses the wall in the middle, with both ends outside it, and the touch is
    // still reported.
    EXPECT_TRUE(stage.IsCircleSweepClear(900, 1000, 1100, 1000, true, &touching, 0, 0.0f, -20.0f));
    EXPECT_TRUE(touching);
    pillar->tags.Set(7);
    // Here the fifth argument is false, so only the excluded tag 7 lets the segment through. The
    // touch pointer may be null.
    EXPECT_TRUE(stage.IsCircleSweepClear(900, 1000, 1100, 1000, false, nullptr, 7, 0.0f, -20.0f));
}

// A sweep whose radius is too small to step through its length in a million steps is not known to be clear.
TEST_F(StageQueriesTest, ASweepPastItsStepLimitIsNotClear)
{
    QueryActor* pillar = Actor(1000, 1000, STAGE_ACTOR_STATIC | kSolid | STAGE_ACTOR_INDESTRUCTIBLE, 60.0f);
    ASSERT_NE(pillar, nullptr);
    // The path is 1800 long: at one radius per step, 0.0001 would take 18 million steps. The sweep
    // is then answered as not clear instead of being walked.
    EXPECT_FALSE(stage.IsCircleSweepClear(100, 1000, 1900, 1000, false, nullptr, 0, 0.0001f, -20.0f));
    // 1800 / 1e-30 is 1.8e33, far beyond the range of an int, so a count converted before it is
    // compared with the limit would be undefined.
    EXPECT_FALSE(stage.IsCircleSweepClear(100, 1000, 1900, 1000, false, nullptr, 0, 1e-30f, -20.0f));
    EXPECT_TRUE(stage.IsCircleSweepClear(100, 1200, 1900, 1200, false, nullptr, 0, 1.0f, -20.0f))
        << "within the limit the sweep is stepped";
}

TEST_F(StageQueriesTest, RaycastsKeepTheNearestHit)
{
    QueryActor* near = Actor(300, 1000, kSolid);
    QueryActor* far = Actor(500, 1000, kSolid);
    // The projectile stands first on the line at x = 200 but is not solid, so the first ray, which
    // requires solid, goes past it.
    QueryActor* ghost = Actor(200, 1000, STAGE_ACTOR_PROJECTILE);
    ASSERT_TRUE(near && far && ghost);
    StageRaycastResult hit = stage.Raycast(Vector3{100, 1000, -10}, Vector3{900, 1000, -10}, kSolid, 0);
    ASSERT_TRUE(hit.hit);
    EXPECT_EQ(hit.object, near);
    // The ray meets the near actor's edge, 300 - 20 = 280, not its centre.
    EXPECT_NEAR(hit.point.x, 280.0f, 1e-2);
    EXPECT_NEAR(V3Length(hit.normal), 1.0f, 1e-5);
    // Without required flags the projectile is the first thing on the line.
    EXPECT_EQ(stage.Raycast(Vector3{100, 1000, -10}, Vector3{900, 1000, -10}, 0, 0).object, ghost);
    EXPECT_EQ(
        stage.Raycast(Vector3{100, 1000, -10}, Vector3{900, 1000, -10}, 0, STAGE_ACTOR_PROJECTILE).object,
        near);

    // Exclusion here works by object handle, not by flag, so one solid actor is skipped while the
    // other, with the same flags, is still hit.
    Array<StageObjectHandle> excluded;
    excluded.Add(StageObjectHandle(near));
    StageRaycastResult past =
        stage.RaycastExcluding(Vector3{100, 1000, -10}, Vector3{900, 1000, -10}, kSolid, excluded);
    EXPECT_EQ(past.object, far);
    Vector3 point;
    // This form returns the object itself and writes the hit point through the pointer; the hit is
    // the same as the first ray's.
    EXPECT_EQ(stage.RaycastObject(Vector3{100, 1000, -10}, Vector3{900, 1000, -10}, &point, kSolid, 0), near);
    EXPECT_NEAR(point.x, 280.0f, 1e-2);

    StageRaycastResult miss = stage.Raycast(Vector3{100, 1500, -10}, Vector3{900, 1500, -10}, 0, 0);
    EXPECT_FALSE(miss.hit);
    EXPECT_EQ(miss.object, nullptr);
    // A miss still carries a normal, with x = 1 and not a zero vector, so hit or object has to be
    // checked before the normal is used.
    EXPECT_EQ(miss.normal.x, 1.0f);
}

TEST_F(StageQueriesTest, GroundHeightAndStackingOnTop)
{
    int tile = 0;
    // The address of an int stands in for a tile type. It serves only as a pointer that is not
    // null and must not be read as a tile.
    GroundTileType* ground = reinterpret_cast<GroundTileType*>(&tile);
    // Cell (5, 5) is the one under (310, 310). The position (100, 100) lies over a cell that was
    // given no ground, and there the height is 50000, far below the ground since z grows
    // downwards.
    stage.SetCell(5, 5, ground, 0.0f, 1.0f, Color{});
    services.groundHeight = -3.0f;
    EXPECT_EQ(stage.GetGroundHeightAtPosition(310, 310), -3.0f);
    EXPECT_EQ(stage.GetGroundHeightAtPosition(100, 100), 50000.0f);
    // A stage that was never initialised answers like a pit instead of reading cells.
    Stage unused;
    EXPECT_EQ(unused.GetGroundHeightAtPosition(10, 10), 50000.0f);

    services.groundHeight = 0.0f;
    QueryActor* crate = Actor(310, 310, kSolid);
    ASSERT_NE(crate, nullptr);
    QueryActor* box = Actor(700, 700, kSolid);
    ASSERT_NE(box, nullptr);
    // The box lands on the crate, whose top is 40 above the ground at 0, hence z = -40.
    stage.SetPositionByStackingOnTop(box, 310, 310);
    EXPECT_NEAR(box->transform.position.z, -40.0f, 1e-3);
    EXPECT_NEAR(box->transform.position.x, 310.0f, 1e-3);
    // The move must leave the box filed, or later spatial queries would miss it.
    EXPECT_TRUE(box->IsInSpatialDatabase());
    // Over a pit with nothing below it falls to the pit floor.
    stage.SetPositionByStackingOnTop(box, 1500, 1500);
    EXPECT_EQ(box->transform.position.z, 50000.0f);
}

TEST_F(StageQueriesTest, ScreenAndWorldMeetOnTheGround)
{
    LookDownAt(1200, 1200);
    // The camera looks down at (1200, 1200), and (400, 300) is the middle of the view, so the two
    // have to map to each other in both directions.
    Vector3 centre = stage.ScreenToGroundPosition(400, 300);
    EXPECT_NEAR(centre.x, 1200.0f, 0.5f);
    EXPECT_NEAR(centre.y, 1200.0f, 0.5f);
    EXPECT_NEAR(centre.z, 0.0f, 1e-3);
    // The third argument is the height of the plane that the view ray is cut with.
    Vector3 raised = stage.ScreenToWorld(400, 300, -100.0f);
    EXPECT_NEAR(raised.z, -100.0f, 1e-3);
    Vector3 back = stage.WorldToScreen(Vector3{1200, 1200, 0});
    EXPECT_NEAR(back.x, 400.0f, 0.5f);
    EXPECT_NEAR(back.y, 300.0f, 0.5f);
    // A view ray parallel to the plane meets it nowhere.
    SOCamera* camera = static_cast<SOCamera*>(stage.GetMainCamera());
    // Camera and target share z = -100, so the central ray runs within that very plane. There is
    // no single crossing to compute, and the answer is the zero vector.
    camera->LookAt(Vector3{1200, 1200, -100}, Vector3{1300, 1200, -100}, Vector3{0, 0, -1});
    Vector3 none = stage.ScreenToWorld(400, 300, -100.0f);
    EXPECT_EQ(none.x, 0.0f);
    EXPECT_EQ(none.y, 0.0f);
    EXPECT_EQ(none.z, 0.0f);
}

TEST_F(StageQueriesTest, MarkersByNameAndPosition)
{
    // The order of creation matters: of the two markers with the same name, the lookup by name is
    // expected to return the first one made.
    StageObject* gate = stage.CreateMarker(Vector3{400, 400, 0}, 30.0f);
    StageObject* spawnA = stage.CreateMarker(Vector3{800, 400, 0}, 30.0f);
    StageObject* spawnB = stage.CreateMarker(Vector3{900, 400, 0}, 30.0f);
    ASSERT_TRUE(gate && spawnA && spawnB);
    gate->SetName("gate");
    spawnA->SetName("spawn");
    spawnB->SetName("spawn");
    for (StageObject* marker : {gate, spawnA, spawnB})
    {
        // The position stays the same, so the call matters only for what the stage does on a move,
        // ahead of the search by position below.
        stage.SetObjectPosition(marker, marker->transform.position);
    }
    EXPECT_EQ(stage.GetMarkerById("spawn"), spawnA);
    EXPECT_EQ(stage.GetMarkerById(nullptr), nullptr);
    EXPECT_EQ(stage.GetMarkerById("exit"), nullptr);
    StageObject* found[4];
    EXPECT_EQ(stage.GetMarkersById(found, 4, "spawn"), 2);
    EXPECT_EQ(found[1], spawnB);
    // With room for one, the count is what was written, not how many markers match.
    EXPECT_EQ(stage.GetMarkersById(found, 1, "spawn"), 1);
    // A marker without a collider has no radius: it is found within the given radius of its position.
    EXPECT_EQ(stage.FindMarkerAtPosition(410, 400, 20.0f), gate);
    EXPECT_EQ(stage.FindMarkerAtPosition(600, 600, 20.0f), nullptr);
}

TEST_F(StageQueriesTest, ObjectQueriesWriteNoMoreThanTheirCapacity)
{
    for (int i = 0; i < 10; ++i)
    {
        ASSERT_NE(Actor(1000.0f + (float)i, 1000.0f, 0), nullptr);
    }
    StageObject* few[3] = {};
    // Ten actors match, but only three are written and counted. The third argument is a mask with
    // one bit per kind.
    EXPECT_EQ(stage.QueryStageObjectsInsideRectangle(few, 3, 1u << SO_KIND_ACTOR, 1000, 1000, 100, 100), 3);
    EXPECT_EQ(stage.QueryStageObjectsInRadius(results, 2048, 1u << SO_KIND_ACTOR, 1000, 1000, 50), 10);
    EXPECT_EQ(stage.QueryStageObjectsInRadius(results, 2048, 1u << SO_KIND_LIGHT, 1000, 1000, 50), 0);
    // With a capacity of zero nothing may be written, and the count is zero too.
    EXPECT_EQ(stage.QueryStageObjectsInRadius(few, 0, 1u << SO_KIND_ACTOR, 1000, 1000, 50), 0);
}

TEST_F(StageQueriesTest, TheResultRingWrapsAfterEightBuffers)
{
    // Nine buffers from a ring of eight: the ninth has to be the first again, so a caller may keep
    // a buffer only while fewer than eight more are taken.
    StageObject** buffers[9];
    for (StageObject**& buffer : buffers)
    {
        buffer = stage.AcquireQueryBuffer();
    }
    std::set<StageObject**> distinct(buffers, buffers + 8);
    EXPECT_EQ(distinct.size(), 8u);
    EXPECT_EQ(buffers[8], buffers[0]);
    // Neighbouring buffers do not overlap.
    for (int i = 0; i < 8; ++i)
    {
        for (int j = 0; j < 8; ++j)
        {
            if (i != j)
            {
                // Two buffers are apart if one begins at least 2048 entries after the other,
                // whichever comes first in memory.
                EXPECT_TRUE(buffers[j] >= buffers[i] + 2048 || buffers[j] + 2048 <= buffers[i]);
            }
        }
    }
    // A query that takes a buffer keeps the ring turning: seven more queries leave the first results intact.
    QueryActor* target = Actor(100, 100, kFoe);
    QueryActor* hunter = Actor(110, 100, kFoe);
    ASSERT_TRUE(target && hunter);
    target->group = 2;
    hunter->group = 1;
    StageObject** mine = stage.AcquireQueryBuffer();
    mine[0] = target;
    // Seven is the most the ring allows: an eighth buffer taken after this one would be this one
    // again.
    for (int i = 0; i < 7; ++i)
    {
        EXPECT_EQ(stage.FindClosestActor(hunter, false, 50), target);
    }
    EXPECT_EQ(mine[0], target);
}

TEST_F(ManyActorsTest, ActorListsAreCappedAndPooled)
{
    StageObjectTags tags;
    tags.Set(3);
    // One actor more than a list holds. The last, at index 2048, also gets the solid flag, so it
    // can be recognised if it slips into the full list.
    for (int i = 0; i < 2049; ++i)
    {
        QueryActor* actor = static_cast<QueryActor*>(stage.CreateStageObject(SO_KIND_ACTOR, Vector3{}));
        ASSERT_NE(actor, nullptr) << i;
        actor->flags = kFoe | (i == 2048 ? kSolid : 0);
        actor->tags.Set(3);
        // The query asks for tag 3 alone; the extra tag 5 must not keep an actor out.
        actor->tags.Set(5);
    }
    StageActorList* list = stage.GetActorsWithFlagsAndTags(kFoe, tags);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count, 2048);
    EXPECT_EQ(stage.GetNumberOfActorListsInUse(), 1);
    // The 2049th is the only solid one: it is not in the full list.
    for (int i = 0; i < list->count; ++i)
    {
        ASSERT_EQ(static_cast<QueryActor*>(list->actors[i])->flags & kSolid, 0u);
    }
    // Asking for solid actors finds the last one, so it was missing above because of the cap and
    // not because it failed to match.
    StageActorList* solid = stage.GetActorsWithFlagsAndTags(kSolid, tags);
    EXPECT_EQ(solid->count, 1);
    StageObjectTags other;
    other.Set(4);
    // Required flags of 0 demand nothing, so only tag 4 decides. No actor has it, and the result
    // is an empty list, not null.
    StageActorList* none = stage.GetActorsWithFlagsAndTags(0, other);
    EXPECT_EQ(none->count, 0);
    stage.ReleaseActorList(solid);
    stage.ReleaseActorList(none);
    stage.ReleaseActorList(list);
    // Giving the same list back twice must count once; otherwise the number in use or the number
    // free would be off by one.
    stage.ReleaseActorList(list);
    EXPECT_EQ(stage.GetNumberOfActorListsInUse(), 0);
    // Three lists were held at the same time, so three now wait for reuse.
    EXPECT_EQ(stage.GetNumberOfFreeActorLists(), 3);
    // The last list given back is handed out next.
    EXPECT_EQ(stage.GetActorsWithFlagsAndTags(0, tags), list);
}

TEST_F(StageQueriesTest, TheEditorPicksWhatLiesUnderTheCursor)
{
    LookDownAt(1200, 1200);
    cv_bitmap_t tile{};
    tile.width = 64;
    tile.height = 32;
    // The tile is 64 wide and centred 10 beside the point under the cursor, so the cursor still
    // falls on it.
    StageObject* decal = stage.CreateDecal(&tile, Vector3{1210, 1200, 0}, Color{1, 1, 1, 1}, 0.0f, 1.0f);
    StageObject* light = stage.CreateLight(1, Color{1, 1, 1, 1}, Vector3{1400, 1200, 0});
    ASSERT_TRUE(decal && light);
    stage.SetObjectPosition(decal, decal->transform.position);
    stage.SetObjectPosition(light, light->transform.position);
    const uint32_t decals = 1u << SO_KIND_DECAL;
    const uint32_t lights = 1u << SO_KIND_LIGHT;
    const uint32_t actorsToo = (1u << SO_KIND_ACTOR) | decals;
    EXPECT_EQ(stage.PickStageObject(400, 300, decals, 10.0f), decal);
    EXPECT_EQ(stage.PickStageObject(400, 300, lights, 10.0f), nullptr);
    Vector3 onScreen = stage.WorldToScreen(Vector3{1400, 1200, 0});
    // The light is picked by its distance on the screen: 3 pixels off is within the tolerance of
    // 10, while 30 is not.
    EXPECT_EQ(stage.PickStageObject(onScreen.x + 3, onScreen.y, lights, 10.0f), light);
    EXPECT_EQ(stage.PickStageObject(onScreen.x + 30, onScreen.y, lights, 10.0f), nullptr);
    // An actor standing on the decal is nearer to the camera than the ground.
    QueryActor* crate = Actor(1200, 1200, kSolid);
    ASSERT_NE(crate, nullptr);
    // Both kinds are in the mask, so nearness to the camera decides; with decals alone in the mask
    // the actor is not considered.
    EXPECT_EQ(stage.PickStageObject(400, 300, actorsToo, 10.0f), crate);
    EXPECT_EQ(stage.PickStageObject(400, 300, decals, 10.0f), decal);
}
