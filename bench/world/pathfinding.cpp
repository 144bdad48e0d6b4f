// Path queries on a large stage: a full distance-field flood, a cached distance lookup, waypoints, and the
// point-to-point A* search, over 256 x 256 cells with walls of posts that force detours.
#include <benchmark/benchmark.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "world/Pathfinding.h"
#include "world/Stage.h"
#include "world/StageObjectPool.h"

namespace
{
const int kSize = 256;
const float kCell = 60.0f;

// Walls every 16 columns with a gap that alternates between the top and the bottom.
class WallValidator : public Pathfinding::EdgeValidator
{
  public:
    static bool Blocked(float x, float y)
    {
        int column = (int)floorf((x + 30.0f) / kCell);
        int row = (int)floorf((y + 30.0f) / kCell);
        if (column % 16 != 8)
        {
            return false;
        }
        bool gapAtTop = (column / 16) % 2 == 0;
        return gapAtTop ? row > 4 : row < kSize - 5;
    }
    bool IsEdgeValid(const Vector3& from, const Vector3& to, int, float) override
    {
        for (int i = 0; i <= 4; ++i)
        {
            float t = (float)i / 4.0f;
            if (Blocked(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t))
            {
                return false;
            }
        }
        return true;
    }
    float IsEdgeValidWithResult(const Vector3& from, const Vector3& to, int movementClass,
                                float radius) override
    {
        return IsEdgeValid(from, to, movementClass, radius) ? 1.0f : FLT_MAX;
    }
    bool IsPointFree(const Vector3& point, float) override { return !Blocked(point.x, point.y); }
};

struct World
{
    World()
    {
        StageObjectPool::Global()->Init();
        stage.Init(kSize, kSize, (int)kCell, 1);
        pathfinding.SetEdgeValidator(&validator);
        pathfinding.Build(&stage);
    }
    ~World()
    {
        pathfinding.Clear();
        stage.Free();
        StageObjectPool::Global()->Destroy();
    }
    WallValidator validator;
    Stage stage;
    Pathfinding pathfinding;
};

World& GetWorld()
{
    static World world;
    return world;
}

Vector3 At(int column, int row)
{
    return Vector3{column * kCell, row * kCell, 0.0f};
}

// A whole flood from a new target each time (the searches are reset as an obstacle change would).
void BM_DistanceFieldFlood(benchmark::State& state)
{
    World& world = GetWorld();
    int i = 0;
    for (auto _ : state)
    {
        world.pathfinding.InvalidateArea(At(0, 0), true, 1.0f);
        world.pathfinding.GetPathDistance(At(2, 2), At(kSize - 3 - (i++ % 2), kSize - 3), 0, true);
    }
    world.pathfinding.GetGrid()->queue.count = 0;
    state.SetItemsProcessed(state.iterations() * kSize * kSize);
}
BENCHMARK(BM_DistanceFieldFlood)->Unit(benchmark::kMillisecond);

// What every chasing monster pays once the field is there.
void BM_DistanceLookup(benchmark::State& state)
{
    World& world = GetWorld();
    world.pathfinding.GetPathDistance(At(2, 2), At(201, 200), 1, true);
    int i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(
            world.pathfinding.GetPathDistance(At(2 + i % 100, 2), At(201, 200), 1, true));
        ++i;
    }
}
BENCHMARK(BM_DistanceLookup);

void BM_Waypoints(benchmark::State& state)
{
    World& world = GetWorld();
    world.pathfinding.GetPath(At(2, 2), At(201, 200), 2, true);
    for (auto _ : state)
    {
        Array<Vector3> path = world.pathfinding.GetPath(At(2, 2), At(201, 200), 2, true);
        if (path.count != 15)
        {
            state.SkipWithError("no path");
            break;
        }
    }
}
BENCHMARK(BM_Waypoints);

// The test player's A* across the walls, 40 cells and the whole stage.
void BM_AStar(benchmark::State& state)
{
    World& world = GetWorld();
    int limit = (int)state.range(0);
    for (auto _ : state)
    {
        Array<Vector3> path =
            world.pathfinding.FindPath(At(2, 2), At(kSize - 3, kSize - 3), limit, 10.0f, 0.0f);
        benchmark::DoNotOptimize(path.count);
    }
}
BENCHMARK(BM_AStar)->Arg(40)->Arg(100000)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
