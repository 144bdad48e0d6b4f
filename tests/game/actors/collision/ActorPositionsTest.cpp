// Places and paths on a small stage (8 x 8 cells of 60): free points, spawn positions in discs and on the
// whole stage with and without living players, blocked and enclosed cells, waypoint popping, the sweep
// test of path following, following a grid path around walls, and breaking mech-destructible obstacles.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

#include "../BrainTestSupport.h"
#include "actors/collision/ActorPositions.h"
#include "actors/types/ActorFlags.h"

using namespace braintest;

namespace
{
const float kCell = 60.0f;
} // namespace

class ActorPositionsTest : public BrainFixture
{
  protected:
    void SetUp() override
    {
        BrainFixture::SetUp();
        ActorPositions_ResetSequence();
    }
    // Walls on every cell point of a square ring around (column, row) at the given distance in cells.
    void Ring(int column, int row, int size)
    {
        for (int c = column - size; c <= column + size; ++c)
        {
            for (int r = row - size; r <= row + size; ++r)
            {
                if (abs(c - column) == size || abs(r - row) == size)
                {
                    Wall(c * kCell, r * kCell);
                }
            }
        }
    }
    void BuildGrid() { Stage_RebuildPathfinding(&stage); }
};

TEST_F(ActorPositionsTest, OnlySolidActorsWithinTheirHeightBlockAPoint)
{
    Wall(120, 120);
    SOActor* post = Make("actors/ai/post.xml", 300, 120);
    ASSERT_FALSE(post->HasFlags(ACTOR_FLAG_SOLID));
    SOActor* monster = Monster(120, 300);
    SOActor* tagged = Wall(300, 300);
    uint32_t low = Actors_TagIndex("LOW_HEIGHT");
    tagged->tags.Set(low);
    struct Case
    {
        Vector3 point;
        bool staticOnly;
        uint32_t excludedTag;
        float radius;
        bool free;
    } cases[] = {
        {{120, 120, 0}, false, 0, 10, false},   // in the wall
        {{155, 120, 0}, false, 0, 10, false},   // touching its side
        {{175, 120, 0}, false, 0, 10, true},    // just clear of it
        {{120, 120, -150}, false, 0, 10, true}, // above its height
        {{300, 120, 0}, false, 0, 10, true},    // static but not solid
        {{120, 300, 0}, false, 0, 10, false},   // a solid monster
        {{120, 300, 0}, true, 0, 10, true},     // ... not static
        {{300, 300, 0}, false, low, 10, true},  // the excluded tag
        {{420, 420, 0}, false, 0, 10, true},    // nothing there
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(IsPointFreeOfObstacles(c.point, c.staticOnly, c.excludedTag, c.radius), c.free)
            << c.point.x << "," << c.point.y << "," << c.point.z;
    }
    (void)monster;
}

TEST_F(ActorPositionsTest, NoPositionIsFoundWithoutALivingPlayer)
{
    BuildGrid();
    Vector3 out{-1, -1, -1};
    EXPECT_FALSE(FindSpawnPositionInRadius(&out, Vector3{240, 240, 0}, false, 100, 10));
    EXPECT_FALSE(FindRandomFreeStagePosition(&out, false, false, false, 10));
    EXPECT_EQ(out.x, -1.0f) << "the out point is left alone";

    SOActor* hero = Hero(240, 240);
    BuildGrid();
    hero->properties.hitPoints = 0.0f;
    EXPECT_FALSE(FindSpawnPositionInRadius(&out, Vector3{240, 240, 0}, false, 100, 10)) << "a dead player";
    EXPECT_FALSE(IsReachableByAnyPlayer(240, 240));
}

TEST_F(ActorPositionsTest, SpawnPositionsLieFreeAndReachableInTheDisc)
{
    Hero(60, 60);
    Wall(240, 240);
    Wall(300, 240);
    BuildGrid();
    for (int i = 0; i < 20; ++i)
    {
        Vector3 out;
        ASSERT_TRUE(FindSpawnPositionInRadius(&out, Vector3{260, 240, -5}, false, 100, 10));
        float dx = out.x - 260.0f;
        float dy = out.y - 240.0f;
        EXPECT_LE(dx * dx + dy * dy, 100.0f * 100.0f + 1e-2f);
        EXPECT_EQ(out.z, -5.0f) << "the centre's height is kept";
        EXPECT_TRUE(IsPointFreeOfObstacles(out, false, 0, 10));
    }
    // At the edge of the stage only the part of the disc on the stage is reachable.
    for (int i = 0; i < 20; ++i)
    {
        Vector3 out;
        ASSERT_TRUE(FindSpawnPositionInRadius(&out, Vector3{470, 470, 0}, false, 150, 10));
        EXPECT_TRUE(stage.IsPositionInside(out.x, out.y)) << out.x << "," << out.y;
    }
}

TEST_F(ActorPositionsTest, AnEnclosedOrFullyBlockedDiscHasNoFreeCell)
{
    Hero(60, 60);
    Ring(5, 5, 1);
    Wall(5 * kCell, 5 * kCell);
    BuildGrid();
    EXPECT_FALSE(IsReachableByAnyPlayer(5 * kCell + 20, 5 * kCell + 20)) << "walled in";
    EXPECT_TRUE(IsReachableByAnyPlayer(2 * kCell, 5 * kCell));
    Vector3 out{-1, -1, -1};
    EXPECT_FALSE(FindSpawnPositionInRadius(&out, Vector3{5 * kCell, 5 * kCell, 0}, false, 40, 10));
    EXPECT_EQ(out.x, -1.0f);
}

TEST_F(ActorPositionsTest, RandomStagePositionsContinueTheSequenceAndKeepAwayFromPlayers)
{
    SOActor* hero = Hero(240, 240);
    BuildGrid();
    std::set<std::pair<int, int>> seen;
    for (int i = 0; i < 10; ++i)
    {
        Vector3 out;
        ASSERT_TRUE(FindRandomFreeStagePosition(&out, false, false, true, 10));
        EXPECT_TRUE(stage.IsPositionInside(out.x, out.y));
        float dx = out.x - hero->transform.worldPosition.x;
        float dy = out.y - hero->transform.worldPosition.y;
        EXPECT_GE(sqrtf(dx * dx + dy * dy), 200.0f) << "the clearance is at least 200 for a radius of 10";
        seen.insert({(int)out.x, (int)out.y});
    }
    EXPECT_EQ(seen.size(), 10u) << "successive calls give different points";
    EXPECT_FLOAT_EQ(ActorPositions_RadicalInverse(1, 2), 0.5f);
    EXPECT_FLOAT_EQ(ActorPositions_RadicalInverse(6, 2), 0.375f);
    EXPECT_NEAR(ActorPositions_RadicalInverse(5, 3), 2.0f / 3.0f + 1.0f / 9.0f, 1e-6f);
}

TEST_F(ActorPositionsTest, WaypointsArePoppedWhenReached)
{
    SOActor* monster = Monster(100, 100);
    ActorWaypointList list;
    EXPECT_EQ(GetPathDirection(monster, &list).x, 0.0f);
    list.Add(Vector2{144, 100});
    Vector3 d = GetPathDirection(monster, &list);
    EXPECT_EQ(list.Count(), 0) << "44 units away: reached";
    EXPECT_EQ(d.x, 0.0f);
    list.Add(Vector2{400, 100});
    list.Add(Vector2{146, 100});
    d = GetPathDirection(monster, &list);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_FLOAT_EQ(d.x, 1.0f);

    // FollowPath without an out flag pops a reached waypoint without a sweep, even behind a wall.
    Wall(250, 100);
    list.Empty();
    list.Add(Vector2{400, 100});
    list.Add(Vector2{150, 100});
    d = FollowPath(monster, &list, nullptr, 0.0f);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_FLOAT_EQ(d.x, 1.0f);
    // With the out flag the blocked way on keeps the reached waypoint.
    list.Add(Vector2{150, 100});
    bool clear = true;
    d = FollowPath(monster, &list, &clear, 0.0f);
    EXPECT_FALSE(clear);
    EXPECT_EQ(list.Count(), 2);
    list.Empty();
    list.Add(Vector2{100, 400});
    list.Add(Vector2{150, 100});
    d = FollowPath(monster, &list, &clear, 0.0f);
    EXPECT_TRUE(clear);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_NEAR(d.y, 1.0f, 1e-6f);
    // The facing weight leans the direction toward the facing (the monster faces along x).
    d = FollowPath(monster, &list, nullptr, 1.0f);
    EXPECT_GT(d.x, 0.0f);
    EXPECT_NEAR(d.x * d.x + d.y * d.y, 1.0f, 1e-5f);
}

// The path an actor follows, drawn as stage debug lines: one from the actor to the next waypoint, then one
// per pair of waypoints from the last to the first; every earlier helper goes.
TEST_F(ActorPositionsTest, PathDebugLinesShowTheWayAnActorFollows)
{
    SOActor* monster = Monster(100, 100);
    const struct
    {
        int waypoints;
        bool withActor;
        int lines;
    } cases[] = {
        {3, true, 3}, {3, false, 2}, {1, true, 1}, {1, false, 0}, {0, true, 0},
    };
    for (const auto& c : cases)
    {
        ActorWaypointList list;
        for (int i = 0; i < c.waypoints; ++i)
        {
            list.Add(Vector2{200.0f + 100.0f * (float)i, 100.0f});
        }
        stage.AddDebugShape(new DebugHelper());
        ShowPathDebugLines(list, c.withActor ? monster : nullptr);
        ASSERT_EQ(stage.GetNumberOfDebugShapes(), c.lines) << c.waypoints << " " << c.withActor;
        if (c.lines > 0 && c.withActor)
        {
            DebugHelperLine* first = dynamic_cast<DebugHelperLine*>(stage.GetDebugShape(0));
            ASSERT_NE(first, nullptr);
            EXPECT_FLOAT_EQ(first->vertices[0].x, monster->transform.worldPosition.x);
            EXPECT_FLOAT_EQ(first->vertices[1].x, list[c.waypoints - 1].x);
            EXPECT_FLOAT_EQ(first->vertices[1].z, 0.0f);
        }
    }
}

TEST_F(ActorPositionsTest, AGridPathLeadsAroundAWallToTheGoal)
{
    SOActor* hero = Hero(360, 240);
    SOActor* monster = Monster(60, 240);
    // A wall across the middle rows: the way leads round one of its ends.
    for (int r = 2; r <= 5; ++r)
    {
        Wall(3 * kCell, r * kCell);
    }
    BuildGrid();
    Pathfinding* pathfinding = Stage_GetPathfinding(&stage);
    ASSERT_NE(pathfinding, nullptr);
    ActorWaypointList list;
    Array<Vector3> points = pathfinding->GetPathForActor(monster, hero, 0, 50);
    ASSERT_GT(points.Count(), 2);
    for (const Vector3& p : points)
    {
        list.Add(Vector2{p.x, p.y});
    }
    bool reached = false;
    for (int step = 0; step < 400 && !reached; ++step)
    {
        bool clear = true;
        Vector3 d = FollowPath(monster, &list, &clear, 0.5f);
        Vector3 p = monster->transform.worldPosition;
        stage.SetObjectPosition(monster, Vector3{p.x + d.x * 5.0f, p.y + d.y * 5.0f, 0.0f});
        ASSERT_TRUE(IsPointFreeOfObstacles(monster->transform.worldPosition, true, 0, 5.0f))
            << "never inside a wall, step " << step;
        float dx = hero->transform.worldPosition.x - monster->transform.worldPosition.x;
        float dy = hero->transform.worldPosition.y - monster->transform.worldPosition.y;
        reached = dx * dx + dy * dy < 60.0f * 60.0f;
    }
    EXPECT_TRUE(reached);
}

TEST_F(ActorPositionsTest, MechDestructibleObstaclesInReachAreToldToDestroyThemselves)
{
    SOActor* mech = Hero(100, 100);
    SOActor* near = Wall(200, 100);
    SOActor* far = Wall(400, 400);
    SOActor* plain = Wall(100, 200);
    uint32_t tag = Actors_TagIndex("MECH_DESTRUCTIBLE");
    near->tags.Set(tag);
    far->tags.Set(tag);
    DestroyObstaclesAround(mech, 50, 0, 30);
    auto destructs = [](SOActor* actor)
    {
        int n = 0;
        for (const StageMessage& m : actor->messages)
        {
            n += m.command == g_commandWords.self_destruct ? 1 : 0;
        }
        return n;
    };
    EXPECT_EQ(destructs(near), 1);
    EXPECT_EQ(destructs(far), 0);
    EXPECT_EQ(destructs(plain), 0) << "not mech-destructible";
}
