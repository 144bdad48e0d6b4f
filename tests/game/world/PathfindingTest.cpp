// Grid pathfinding: node placement, edges per movement class, distance fields, waypoints, A* paths,
// dirty rectangles and the grid's edges, mostly over a validator of round obstacles, and once over the
// stage's own circle sweeps.
#include <cfloat>
#include <cmath>
#include <vector>

#include "WorldQueryTestSupport.h"
#include "world/Pathfinding.h"

namespace
{
const float kCell = 60.0f;

Vector3 At(int column, int row)
{
    return Vector3{column * kCell, row * kCell, 0.0f};
}

// A round obstacle. Low ones stand below the low-height classes' test height; breakable ones are walls the
// wall-breaking class passes through at five times the cost.
struct Blocker
{
    float x, y, r;
    bool low = false;
    bool breakable = false;
};

float SegmentDistance(const Vector3& a, const Vector3& b, float px, float py)
{
    float dx = b.x - a.x;
    float dy = b.y - a.y;
    float length = dx * dx + dy * dy;
    float t = length > 0.0f ? ((px - a.x) * dx + (py - a.y) * dy) / length : 0.0f;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    float ex = a.x + dx * t - px;
    float ey = a.y + dy * t - py;
    return sqrtf(ex * ex + ey * ey);
}

class RoundValidator : public Pathfinding::EdgeValidator
{
  public:
    bool Sweep(const Vector3& from, const Vector3& to, int movementClass, float radius, bool* touching)
    {
        float classRadius;
        float height;
        bool lowHeight;
        GetMovementClass(movementClass, &classRadius, &height, &lowHeight);
        float r = radius > 0.0f ? radius : classRadius;
        *touching = false;
        for (const Blocker& b : blockers)
        {
            if ((b.low && height < -20.0f) || SegmentDistance(from, to, b.x, b.y) >= r + b.r)
            {
                continue;
            }
            if (b.breakable)
            {
                *touching = true;
                if (movementClass == GetWallBreakingClass())
                {
                    continue;
                }
            }
            return false;
        }
        return true;
    }
    bool IsEdgeValid(const Vector3& from, const Vector3& to, int movementClass, float radius) override
    {
        bool touching;
        return Sweep(from, to, movementClass, radius, &touching);
    }
    float IsEdgeValidWithResult(const Vector3& from, const Vector3& to, int movementClass,
                                float radius) override
    {
        bool touching;
        if (!Sweep(from, to, movementClass, radius, &touching))
        {
            return FLT_MAX;
        }
        return movementClass == GetWallBreakingClass() && touching ? 5.0f : 1.0f;
    }
    bool IsPointFree(const Vector3& point, float radius) override
    {
        for (const Blocker& b : blockers)
        {
            if (SegmentDistance(point, point, b.x, b.y) < radius + b.r)
            {
                return false;
            }
        }
        return true;
    }

    std::vector<Blocker> blockers;
};

class PathfindingTest : public WorldQueryFixture
{
  protected:
    void SetUp() override
    {
        WorldQueryFixture::SetUp();
        pathfinding.SetEdgeValidator(&validator);
    }
    void TearDown() override
    {
        pathfinding.Clear();
        WorldQueryFixture::TearDown();
    }
    void Build(int width, int height)
    {
        ASSERT_TRUE(stage.Init(width, height, 60, 2));
        pathfinding.Build(&stage);
        ASSERT_NE(pathfinding.GetGrid(), nullptr);
    }
    PathNode* Node(int column, int row) { return pathfinding.GetGrid()->GetNode(column, row); }
    const PathNodeLink* Link(int c0, int r0, int c1, int r1)
    {
        PathNode* a = Node(c0, r0);
        for (int i = 0; i < a->neighbourCount; ++i)
        {
            if (a->links[i].neighbour == Node(c1, r1))
            {
                return &a->links[i];
            }
        }
        return nullptr;
    }
    uint32_t Mask(int c0, int r0, int c1, int r1)
    {
        const PathNodeLink* link = Link(c0, r0, c1, r1);
        return link != nullptr ? link->classMask : 0;
    }
    // A wall of obstacles along column `column` from row `from` to row `to`.
    void Wall(int column, int from, int to, Blocker model = {0, 0, 20})
    {
        for (int row = from; row <= to; ++row)
        {
            model.x = column * kCell;
            model.y = row * kCell;
            validator.blockers.push_back(model);
        }
    }

    RoundValidator validator;
    Pathfinding pathfinding;
};

TEST(PathNodeHeapTest, PopsByKeyAndNeverShrinks)
{
    PathNode nodes[6];
    PathNodeHeap heap;
    const int keys[] = {50, 10, 40, 10, 30, 20};
    for (int i = 0; i < 6; ++i)
    {
        heap.Push(&nodes[i], keys[i]);
    }
    int capacity = heap.items.capacity;
    std::vector<int> popped;
    int32_t key;
    while (PathNode* node = heap.Pop(&key))
    {
        EXPECT_EQ(key, keys[node - nodes]);
        popped.push_back(key);
    }
    EXPECT_EQ(popped, (std::vector<int>{10, 10, 20, 30, 40, 50}));
    EXPECT_EQ(heap.Pop(), nullptr);
    EXPECT_EQ(heap.items.capacity, capacity);
}

TEST(PathfindingClassTest, BestMovementClassForSizeAndHeight)
{
    Pathfinding::EdgeValidator validator;
    struct Case
    {
        float radius, heightLimit;
        int expected;
    } cases[] = {
        {10, 0, 2}, {19.5f, 0, 2}, {30, 0, 1},   {45, 0, 1},   {50, 0, 3},   {52, 0, 3},   {55, 0, 0},
        {70, 0, 0}, {15, -20, 5},  {30, -20, 4}, {50, -20, 3}, {55, -20, 0}, {70, -20, 0},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(validator.FindBestMovementClass(c.radius, c.heightLimit), c.expected)
            << "radius " << c.radius << " limit " << c.heightLimit;
    }
    EXPECT_EQ(validator.GetClassesForMovementType(1).count, 3);
    EXPECT_EQ(validator.GetClassesForMovementType(2)[0], 6);
    EXPECT_EQ(validator.GetClassesForMovementType(3).count, 0);
    float radius, height;
    bool low;
    validator.GetMovementClass(9, &radius, &height, &low);
    EXPECT_EQ(radius, 0.0f);
    EXPECT_EQ(height, -10.0f);
    validator.GetMovementClass(4, &radius, &height, &low);
    EXPECT_TRUE(low);
    EXPECT_EQ(height, -60.0f);
}

TEST_F(PathfindingTest, QueriesBeforeTheBuildAnswerNothing)
{
    Pathfinding empty;
    EXPECT_EQ(empty.GetPathDistance(At(1, 1), At(3, 1), 0, true), FLT_MAX);
    EXPECT_EQ(empty.GetPath(At(1, 1), At(3, 1), 0, true).count, 0);
    EXPECT_FALSE(empty.IsPointReachable(At(1, 1), At(3, 1), 0, true, -1));
    EXPECT_EQ(empty.FindPath(At(1, 1), At(3, 1), 40, 10, 0).count, 0);
    empty.InvalidateArea(At(1, 1), false, 50);
    empty.Update();
    empty.PruneUnreachableNodes(At(1, 1), 0);
}

// Open ground: straight edges cost the cell size, diagonals the truncated diagonal, for every class.
TEST_F(PathfindingTest, DistancesAndPathsOnOpenGround)
{
    Build(8, 8);
    struct Case
    {
        int c0, r0, c1, r1;
        float distance;
        int points;
    } cases[] = {
        {1, 1, 6, 1, 300, 6}, {1, 1, 1, 6, 300, 6}, {1, 1, 4, 4, 252, 4}, {0, 0, 7, 7, 588, 8},
        {0, 7, 7, 0, 588, 8}, {2, 2, 2, 2, 0, 1},   {1, 1, 6, 3, 348, 6},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.c0 << "," << c.r0 << " -> " << c.c1 << "," << c.r1);
        EXPECT_EQ(pathfinding.GetPathDistance(At(c.c0, c.r0), At(c.c1, c.r1), 0, true), c.distance);
        EXPECT_EQ(pathfinding.GetPathDistanceForSize(At(c.c0, c.r0), At(c.c1, c.r1), 1, 50, 0), c.distance);
        Array<Vector3> path = pathfinding.FindPath(At(c.c0, c.r0), At(c.c1, c.r1), 40, 10, 0);
        ASSERT_EQ(path.count, c.points);
        // The far end first, the mover's end last.
        EXPECT_EQ(path[0].x, At(c.c1, c.r1).x);
        EXPECT_EQ(path[0].y, At(c.c1, c.r1).y);
        EXPECT_EQ(path[path.count - 1].x, At(c.c0, c.r0).x);
        EXPECT_EQ(path[path.count - 1].y, At(c.c0, c.r0).y);
        // The waypoints walk down the distance field and go on through the target.
        Array<Vector3> waypoints = pathfinding.GetPath(At(c.c0, c.r0), At(c.c1, c.r1), 0, true);
        ASSERT_GE(waypoints.count, c.points);
        EXPECT_EQ(waypoints[waypoints.count - 1].x, At(c.c0, c.r0).x);
        EXPECT_EQ(waypoints[waypoints.count - c.points].x, At(c.c1, c.r1).x);
        EXPECT_EQ(waypoints[waypoints.count - c.points].y, At(c.c1, c.r1).y);
    }
}

// Nudged nodes: a node inside an obstacle moves to the first free offset; one blocked all around keeps
// its place and no edges.
TEST_F(PathfindingTest, NodesStepOffObstacles)
{
    validator.blockers.push_back({3 * kCell + 14, 3 * kCell, 1});
    validator.blockers.push_back({5 * kCell, 5 * kCell, 40});
    Build(8, 8);
    EXPECT_EQ(Node(3, 3)->x, 3 * kCell - 3);
    EXPECT_EQ(Node(3, 3)->y, 3 * kCell);
    EXPECT_EQ(Node(3, 3)->open, 0);
    EXPECT_EQ(Node(5, 5)->x, 5 * kCell);
    EXPECT_EQ(Node(5, 5)->y, 5 * kCell);
    EXPECT_EQ(Node(5, 5)->neighbourCount, 0);
    EXPECT_EQ(Node(5, 5)->classMask, 0u);
    // Open: nothing within 180 units.
    EXPECT_EQ(Node(0, 0)->open, 1);
    EXPECT_EQ(Node(4, 4)->open, 0);
}

// Obstacles of different kinds open edges to different classes.
TEST_F(PathfindingTest, EdgesPerMovementClass)
{
    // Between nodes (1,1) and (2,1), centred on the edge, sized so that only some radii pass beside it.
    struct Case
    {
        const char* what;
        Blocker blocker;
        float offset;
        uint32_t mask;
        int cost;
    } cases[] = {
        {"nothing", {0, 0, 0}, 1000, 0x7f, 60},
        // 40 from the edge: radius 19.5 passes (ground, low and wall-breaking), 45 and up do not.
        {"post beside", {0, 0, 10}, 40, (1u << 2) | (1u << 5) | (1u << 6), 60},
        // 50 from the edge, radius 5: 45 passes, 60 and 52 do not.
        {"small post", {0, 0, 5}, 50, (1u << 1) | (1u << 2) | (1u << 4) | (1u << 5) | (1u << 6), 60},
        // A low post on the edge stops every ground class, no low-height one.
        {"low post", {0, 0, 5, true}, 0, (1u << 3) | (1u << 4) | (1u << 5), 60},
        // A breakable wall: only the wall-breaking class, at five times the length.
        {"breakable wall", {0, 0, 5, false, true}, 0, 1u << 6, 300},
        // A low breakable wall: the low-height classes fly over, and as they linked the edge first the
        // wall-breaking class takes it at its length.
        {"low breakable wall", {0, 0, 5, true, true}, 0, (1u << 3) | (1u << 4) | (1u << 5) | (1u << 6), 60},
        {"solid post", {0, 0, 5}, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        pathfinding.Clear();
        validator.blockers.clear();
        Blocker b = c.blocker;
        b.x = 1.5f * kCell;
        b.y = kCell + c.offset;
        validator.blockers.push_back(b);
        Build(4, 4);
        EXPECT_EQ(Mask(1, 1, 2, 1), c.mask);
        EXPECT_EQ(Mask(2, 1, 1, 1), c.mask);
        if (c.mask != 0)
        {
            EXPECT_EQ(Link(1, 1, 2, 1)->cost, c.cost);
        }
    }
}

// Corner cutting: a diagonal edge between two posts is open only to the classes that fit between them.
TEST_F(PathfindingTest, DiagonalsPastCorners)
{
    struct Case
    {
        float radius;
        uint32_t diagonalMask;
    } cases[] = {
        // The posts stand on the other diagonal's nodes, 42.4 from the diagonal.
        {10, (1u << 2) | (1u << 5) | (1u << 6)}, // 29.5 < 42.4
        {25, 0},                                 // 44.5 > 42.4
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.radius);
        pathfinding.Clear();
        validator.blockers = {{3 * kCell, 2 * kCell, c.radius}, {2 * kCell, 3 * kCell, c.radius}};
        Build(6, 6);
        EXPECT_EQ(Mask(2, 2, 3, 3), c.diagonalMask);
        float expected = c.diagonalMask != 0 ? 84 : FLT_MAX;
        // Around the posts there is no other way within two steps, but the field still reaches (3,3).
        float distance = pathfinding.GetPathDistance(At(2, 2), At(3, 3), 0, true);
        if (c.diagonalMask != 0)
        {
            EXPECT_EQ(distance, expected);
        }
        else
        {
            EXPECT_GT(distance, 84.0f);
            EXPECT_LT(distance, FLT_MAX);
        }
    }
}

TEST_F(PathfindingTest, WallsDetoursAndNoPath)
{
    struct Case
    {
        const char* what;
        int wallFrom, wallTo;
        float distance;
    } cases[] = {
        // A wall down column 4 with a gap at row 7: around through the gap, straight past the wall's end.
        {"gap at the bottom", 0, 6, 648},
        {"no wall", 1, 0, 240},
        {"sealed", 0, 7, FLT_MAX},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        pathfinding.Clear();
        validator.blockers.clear();
        Wall(4, c.wallFrom, c.wallTo, {0, 0, 25});
        Build(8, 8);
        EXPECT_EQ(pathfinding.GetPathDistance(At(2, 3), At(6, 3), 0, true), c.distance);
        Array<Vector3> path = pathfinding.FindPath(At(2, 3), At(6, 3), 40, 10, 0);
        EXPECT_EQ(path.count == 0, c.distance == FLT_MAX);
        EXPECT_EQ(pathfinding.IsPointReachable(At(6, 3), At(2, 3), 0, true, -1), c.distance != FLT_MAX);
    }
}

TEST_F(PathfindingTest, AStarStopsAtItsCostLimit)
{
    Build(16, 2);
    EXPECT_EQ(pathfinding.FindPath(At(0, 0), At(10, 0), 11, 10, 0).count, 11);
    EXPECT_EQ(pathfinding.FindPath(At(0, 0), At(10, 0), 10, 10, 0).count, 0);
}

// A goal in a blocked cell snaps to the nearest usable node in clear sight of it; a start inside an
// obstacle to the nearest usable node without the sight line, which the distance field requires.
TEST_F(PathfindingTest, BlockedGoalAndStartSnapToTheNearestUsableNode)
{
    validator.blockers.push_back({5 * kCell, 3 * kCell, 20});
    validator.blockers.push_back({1 * kCell, 3 * kCell, 40});
    Build(8, 8);
    ASSERT_EQ(Node(5, 3)->neighbourCount, 0);
    ASSERT_EQ(Node(1, 3)->neighbourCount, 0);
    // In the blocked node's cell, clear of its post.
    Vector3 goal{5 * kCell + 28, 3 * kCell + 28, 0};
    Vector3 start = At(1, 3);
    Array<Vector3> path = pathfinding.FindPath(start, goal, 40, 10, 0);
    ASSERT_GT(path.count, 1);
    // The first of the equally near ring nodes, column by column.
    EXPECT_EQ(pathfinding.GetGrid()->NodeAt(path[0].x, path[0].y), Node(5, 4));
    EXPECT_EQ(pathfinding.GetGrid()->NodeAt(path[path.count - 1].x, path[path.count - 1].y), Node(0, 3));
    EXPECT_LT(pathfinding.GetPathDistance(At(0, 3), goal, 0, true), FLT_MAX);
    EXPECT_EQ(pathfinding.GetPathDistance(start, goal, 0, true), FLT_MAX);
    // A goal inside a post has no node in clear sight.
    EXPECT_EQ(pathfinding.FindPath(At(0, 3), At(5, 3), 40, 10, 0).count, 0);
    EXPECT_EQ(pathfinding.GetPathDistance(At(0, 3), At(5, 3), 1, true), FLT_MAX);
}

TEST_F(PathfindingTest, PositionsOffTheGrid)
{
    Build(4, 4);
    PathNodeGrid* grid = pathfinding.GetGrid();
    struct Case
    {
        float x, y;
        int column, row; // -1: none
    } cases[] = {
        {0, 0, 0, 0},   {29, 29, 0, 0},   {31, 31, 1, 1},     {-30, 0, 0, 0},   {-31, 10, -1, -1},
        {209, 0, 3, 0}, {211, 0, -1, -1}, {0, 1e30f, -1, -1}, {NAN, 0, -1, -1}, {0, -INFINITY, -1, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        PathNode* node = grid->NodeAt(c.x, c.y);
        if (c.column < 0)
        {
            EXPECT_EQ(node, nullptr);
            EXPECT_EQ(pathfinding.GetPathDistance(Vector3{c.x, c.y, 0}, At(1, 1), 0, true), FLT_MAX);
            EXPECT_EQ(pathfinding.GetPath(At(1, 1), Vector3{c.x, c.y, 0}, 0, true).count, 0);
        }
        else
        {
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(node->column, c.column);
            EXPECT_EQ(node->row, c.row);
        }
    }
}

TEST_F(PathfindingTest, GridsAtTheirSizeLimits)
{
    // One cell: a node without neighbours, usable by nobody.
    Build(1, 1);
    EXPECT_EQ(Node(0, 0)->neighbourCount, 0);
    EXPECT_EQ(pathfinding.GetPathDistance(At(0, 0), At(0, 0), 0, true), FLT_MAX);
    EXPECT_EQ(pathfinding.FindPath(At(0, 0), At(0, 0), 40, 10, 0).count, 0);
    // A one-row strip has only straight edges.
    Build(300, 1);
    EXPECT_EQ(Node(0, 0)->neighbourCount, 1);
    EXPECT_EQ(Node(150, 0)->neighbourCount, 2);
    EXPECT_EQ(pathfinding.GetPathDistance(At(0, 0), At(299, 0), 0, true), 299 * 60);
    // A node has at most eight neighbours.
    Build(3, 3);
    EXPECT_EQ(Node(1, 1)->neighbourCount, 8);
    // Rows and columns are 16 bits: a wider stage gets no grid.
    ASSERT_TRUE(stage.Init(65536, 1, 60, 1));
    pathfinding.Build(&stage);
    EXPECT_EQ(pathfinding.GetGrid(), nullptr);
    EXPECT_EQ(pathfinding.GetPathDistance(At(0, 0), At(3, 0), 0, true), FLT_MAX);
    ASSERT_TRUE(stage.Init(65535, 1, 60, 1));
    pathfinding.Build(&stage);
    ASSERT_NE(pathfinding.GetGrid(), nullptr);
    EXPECT_EQ(pathfinding.GetPathDistance(At(65530, 0), At(65534, 0), 0, true), 240);
}

// A placed obstacle closes its edges at once in both directions; a removed one reopens them once the
// queued rectangle is worked off.
TEST_F(PathfindingTest, UpdatesAfterACellChanges)
{
    Build(8, 8);
    EXPECT_EQ(pathfinding.GetPathDistance(At(1, 3), At(6, 3), 0, true), 300);
    validator.blockers.push_back({3.5f * kCell, 3 * kCell, 25});
    Wall(3, 0, 2, {0, 0, 25});
    Wall(3, 4, 7, {0, 0, 25});
    // The whole column, every edge across it gone.
    for (int row = 0; row < 8; ++row)
    {
        pathfinding.InvalidateArea(At(3, row), false, 40);
    }
    for (int row = 0; row < 8; ++row)
    {
        for (int dr = -1; dr <= 1; ++dr)
        {
            if (row + dr < 0 || row + dr > 7)
            {
                continue;
            }
            EXPECT_EQ(Mask(2, row, 3, row + dr), 0u) << row << " " << dr;
            EXPECT_EQ(Mask(3, row + dr, 2, row), 0u) << row << " " << dr;
        }
    }
    EXPECT_EQ(pathfinding.GetPathDistanceForSize(At(1, 3), At(6, 3), 0, 10, 0), FLT_MAX);
    // The wall-breaking class keeps what its earlier floods reached.
    EXPECT_EQ(pathfinding.GetPathDistance(At(1, 3), At(6, 3), 0, true), 300);

    // Removing the middle post: queued, then worked off.
    validator.blockers.erase(validator.blockers.begin());
    pathfinding.InvalidateArea(Vector3{3.5f * kCell, 3 * kCell, 0}, true, 25);
    EXPECT_EQ(pathfinding.GetGrid()->queue.count, 1);
    // The stage clock has not moved past the change: the update waits.
    pathfinding.Update();
    EXPECT_EQ(pathfinding.GetGrid()->queue.count, 1);
    pathfinding.GetGrid()->ProcessQueuedRect();
    EXPECT_EQ(pathfinding.GetGrid()->queue.count, 0);
    // Between the posts left and right of the gap only the small classes fit.
    EXPECT_EQ(Mask(3, 3, 4, 3), (1u << 2) | (1u << 5) | (1u << 6));
    // Edges beside the rectangle, closed when the post came, open again.
    EXPECT_EQ(Mask(2, 3, 3, 3), (1u << 2) | (1u << 5) | (1u << 6));
    EXPECT_EQ(pathfinding.GetPathDistanceForSize(At(1, 3), At(6, 3), 0, 10, 0), 300);
}

TEST_F(PathfindingTest, AnEdgeLeavingTheRectangleClosesBothWays)
{
    Build(8, 8);
    ASSERT_EQ(Mask(1, 3, 2, 3), 0x7fu);
    // Between nodes (1,3) and (2,3); the rectangle holds columns 2 and 3 only.
    validator.blockers.push_back({1.5f * kCell, 3 * kCell, 5});
    pathfinding.InvalidateArea(Vector3{170, 180, 0}, false, 1);
    EXPECT_EQ(Mask(2, 3, 1, 3), 0u);
    EXPECT_EQ(Mask(1, 3, 2, 3), 0u);
    EXPECT_EQ(pathfinding.GetPathDistanceForSize(At(1, 3), At(2, 3), 0, 10, 0), 180);
}

TEST_F(PathfindingTest, QueuedRectanglesMergeOnlyWhenTheyMostlyOverlap)
{
    Build(40, 40);
    PathNodeGrid* grid = pathfinding.GetGrid();
    grid->InvalidateRect(At(10, 10), true, 120);
    grid->InvalidateRect(At(30, 30), true, 120);
    grid->InvalidateRect(Vector3{10 * kCell + 10, 10 * kCell, 0}, true, 120);
    ASSERT_EQ(grid->queue.count, 3);
    grid->ProcessQueuedRect();
    // The near twin went with the first; the far one waits.
    ASSERT_EQ(grid->queue.count, 1);
    EXPECT_EQ(grid->queue[0].minX, 28.0f);
    grid->ProcessQueuedRect();
    EXPECT_EQ(grid->queue.count, 0);
    grid->ProcessQueuedRect();
}

TEST_F(PathfindingTest, FloodsRestartOnlyForTargetsThatMovedAndAreFinishedFirst)
{
    Build(40, 40);
    PathSearch* search = pathfinding.GetSearch(0, 6);
    ASSERT_NE(search, nullptr);
    pathfinding.GetPathDistance(At(1, 1), At(20, 20), 0, true);
    EXPECT_EQ(search->generation, 1);
    EXPECT_TRUE(search->open.IsEmpty());
    // Less than a cell: the same flood.
    pathfinding.GetPathDistance(At(1, 1), Vector3{20 * kCell + 30, 20 * kCell, 0}, 0, true);
    EXPECT_EQ(search->generation, 1);
    // Further: a new flood, limited to 100 relaxations per call once the search has a target.
    pathfinding.GetPathDistance(At(1, 1), At(5, 5), 0, true);
    EXPECT_EQ(search->generation, 2);
    EXPECT_FALSE(search->open.IsEmpty());
    // Moving again while it runs continues the running flood instead of seeding another.
    pathfinding.GetPathDistance(At(1, 1), At(30, 30), 0, true);
    EXPECT_EQ(search->generation, 2);
    for (int i = 0; i < 100 && !search->open.IsEmpty(); ++i)
    {
        pathfinding.GetPathDistance(At(1, 1), At(i % 2 == 0 ? 30 : 35, 30), 0, true);
    }
    EXPECT_TRUE(search->open.IsEmpty());
    pathfinding.GetPathDistance(At(1, 1), At(20, 30), 0, true);
    EXPECT_EQ(search->generation, 3);
}

TEST_F(PathfindingTest, LookupsNearTheLastOneReuseItsEntry)
{
    Build(8, 8);
    PathSearch* search = pathfinding.GetSearch(0, 6);
    pathfinding.GetPathDistance(At(1, 1), At(5, 5), 0, true);
    EXPECT_EQ(search->cacheX, 5 * kCell);
    PathSearchEntry* cached = search->cacheEntry;
    ASSERT_NE(cached, nullptr);
    // Within 10 units the cached entry answers even where a fresh lookup would find another node.
    pathfinding.GetPathDistance(At(1, 1), Vector3{5 * kCell + 9, 5 * kCell, 0}, 0, true);
    EXPECT_EQ(search->cacheEntry, cached);
    EXPECT_EQ(search->cacheX, 5 * kCell);
    EXPECT_EQ(pathfinding.GetPathDistance(Vector3{5 * kCell - 9, 5 * kCell, 0}, At(5, 5), 0, true), 0.0f);
    pathfinding.GetPathDistance(At(1, 1), Vector3{5 * kCell + 11, 5 * kCell, 0}, 0, true);
    EXPECT_EQ(search->cacheX, 5 * kCell + 11);
}

TEST_F(PathfindingTest, PruningDropsNodesNoPlayerCanReach)
{
    // A sealed room of 3 x 3 nodes inside columns and rows 5 to 9.
    for (int i = 5; i <= 9; ++i)
    {
        validator.blockers.push_back({i * kCell, 5 * kCell, 40});
        validator.blockers.push_back({i * kCell, 9 * kCell, 40});
        validator.blockers.push_back({5 * kCell, i * kCell, 40});
        validator.blockers.push_back({9 * kCell, i * kCell, 40});
    }
    Build(11, 11);
    EXPECT_EQ(Node(7, 7)->neighbourCount, 8);
    pathfinding.PruneUnreachableNodes(At(1, 1), 0);
    EXPECT_TRUE(pathfinding.IsPruned());
    EXPECT_EQ(Node(7, 7)->neighbourCount, 0);
    EXPECT_EQ(Node(7, 7)->classMask, 0u);
    EXPECT_EQ(Node(6, 8)->neighbourCount, 0);
    EXPECT_GT(Node(2, 2)->neighbourCount, 0);
    pathfinding.Clear();
    EXPECT_FALSE(pathfinding.IsPruned());
}

// The stage's own sweeps: static solid actors block, breakable walls let the wall-breaking class through
// at five times the length, and low actors stay under the low-height classes.
class PathfindingStageTest : public WorldQueryFixture
{
  protected:
    void TearDown() override
    {
        pathfinding.Clear();
        WorldQueryFixture::TearDown();
    }
    Pathfinding pathfinding;
};

TEST_F(PathfindingStageTest, SweepsThroughTheStage)
{
    const uint32_t kStatic = STAGE_ACTOR_STATIC | STAGE_ACTOR_SOLID;
    QueryActor* post = Actor(1.5f * kCell, kCell, kStatic, 5.0f);
    QueryActor* wall = Actor(1.5f * kCell, 3 * kCell, kStatic | STAGE_ACTOR_WALL, 5.0f);
    QueryActor* tall = Actor(1.5f * kCell, 5 * kCell, kStatic, 5.0f);
    ASSERT_TRUE(post && wall && tall);
    tall->height = 100.0f;
    stage.SetObjectPosition(tall, tall->transform.worldPosition);
    pathfinding.Build(&stage);
    ASSERT_NE(pathfinding.GetGrid(), nullptr);
    auto link = [&](int row) -> const PathNodeLink*
    {
        PathNode* a = pathfinding.GetGrid()->GetNode(1, row);
        for (int i = 0; i < a->neighbourCount; ++i)
        {
            if (a->links[i].neighbour == pathfinding.GetGrid()->GetNode(2, row))
            {
                return &a->links[i];
            }
        }
        return nullptr;
    };
    ASSERT_NE(link(1), nullptr);
    EXPECT_EQ(link(1)->classMask, (1u << 3) | (1u << 4) | (1u << 5));
    ASSERT_NE(link(3), nullptr);
    EXPECT_EQ(link(3)->classMask, (1u << 3) | (1u << 4) | (1u << 5) | (1u << 6));
    EXPECT_EQ(link(5), nullptr);
    EXPECT_EQ(pathfinding.GetEdgeValidator()->IsPointFree(Vector3{1.5f * kCell, kCell, 0}, 10), false);
    EXPECT_TRUE(pathfinding.GetEdgeValidator()->IsPointFree(At(1, 1), 10));
    // Across the post for a ground mover: the long way round, over it for a flying one.
    EXPECT_EQ(pathfinding.GetPathDistanceForSize(At(1, 1), At(2, 1), 0, 10, 0), 180);
    EXPECT_EQ(pathfinding.GetPathDistanceForSize(At(1, 1), At(2, 1), 0, 10, -20), 60);
}
} // namespace

namespace
{
TEST_F(PathfindingStageTest, EachStageHasOnePathfinderUntilReleased)
{
    Pathfinding* pathfinding = Stage_GetPathfinding(&stage);
    ASSERT_NE(pathfinding, nullptr);
    EXPECT_EQ(Stage_GetPathfinding(&stage), pathfinding);
    EXPECT_EQ(pathfinding->GetGrid(), nullptr);
    Stage_RebuildPathfinding(&stage);
    ASSERT_NE(pathfinding->GetGrid(), nullptr);
    EXPECT_EQ(pathfinding->GetGrid()->width, stage.GetWidth());
    EXPECT_EQ(pathfinding->GetPathDistance(At(1, 1), At(4, 1), 0, true), 180);
    Stage_ReleasePathfinding(&stage);
    Stage_ReleasePathfinding(&stage);
    EXPECT_EQ(Stage_GetPathfinding(nullptr), nullptr);
    EXPECT_EQ(Stage_GetPathfinding(&stage)->GetGrid(), nullptr);
    Stage_ReleasePathfinding(&stage);
}
} // namespace
