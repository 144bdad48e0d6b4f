// The stage's spatial index against the reference list: filing, moving actors and answering sphere queries
// on a stage of 60 x 60 cells with static lights and markers and a crowd of moving actors.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "world/SpatialDatabase.h"

namespace
{
class BenchObject : public StageObject
{
  public:
    explicit BenchObject(uint32_t objectKind) { kind = objectKind; }
};

// Side of the square stage: positions are drawn from 0 to this value, and the sized index is
// initialised with it on both axes.
const float kWorld = 3600.0f;

// Writes position and bounds together, since the bounds are in world coordinates and must follow
// the object. At x 100, y 50 and radius 16 the box runs from (84, 34, -16) to (116, 66, 16). The
// database is not told: an object already filed needs Update afterwards.
void Place(StageObject* object, float x, float y, float radius)
{
    object->transform.worldPosition = Vector3{x, y, 0.0f};
    object->bounds.center = Vector3{x, y, 0.0f};
    object->bounds.radius = radius;
    object->bounds.boxMin = Vector3{x - radius, y - radius, -radius};
    object->bounds.boxMax = Vector3{x + radius, y + radius, radius};
}

float Random(float range)
{
    return (float)rand() / (float)RAND_MAX * range;
}

struct Scene
{
    explicit Scene(int actors)
    {
        // Seeding here gives scenes of equal actor count the same layout, so both implementations
        // are measured on the same data.
        srand(7);
        for (int i = 0; i < 400; ++i)
        {
            objects.emplace_back(new BenchObject(i % 2 == 0 ? SO_KIND_LIGHT : SO_KIND_MARKER));
            Place(objects.back().get(), Random(kWorld), Random(kWorld), 16.0f);
        }
        for (int i = 0; i < actors; ++i)
        {
            objects.emplace_back(new BenchObject(SO_KIND_ACTOR));
            Place(objects.back().get(), Random(kWorld), Random(kWorld), 20.0f);
        }
    }
    // The database is handed raw pointers while the scene keeps ownership, so the objects must
    // stay alive for as long as they are filed.
    void FileInto(SpatialDatabase* database)
    {
        for (auto& object : objects)
        {
            database->Insert(object.get());
        }
    }
    std::vector<std::unique_ptr<BenchObject>> objects;
};

// True selects the reference list, which takes no size; false selects the index sized to the
// stage.
std::unique_ptr<SpatialDatabase> Make(bool reference)
{
    if (reference)
    {
        auto database = std::make_unique<SpatialDatabaseReferenceImplementation>();
        database->Init(nullptr);
        return database;
    }
    auto database = std::make_unique<SpatialDatabaseImplementation>();
    database->InitWithSize(kWorld, kWorld);
    return database;
}

void BM_FileEverything(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        Scene scene((int)state.range(1));
        std::unique_ptr<SpatialDatabase> database = Make(state.range(0) != 0);
        state.ResumeTiming();
        scene.FileInto(database.get());
        benchmark::DoNotOptimize(database.get());
        state.PauseTiming();
        // Runs while the scene still exists, so the database lets go of the objects before they
        // are destroyed.
        database->Clear();
        database.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FileEverything)->ArgsProduct({{0, 1}, {500, 2000}});

void BM_SphereQueries(benchmark::State& state)
{
    Scene scene((int)state.range(1));
    std::unique_ptr<SpatialDatabase> database = Make(state.range(0) != 0);
    scene.FileInto(database.get());
    StageObject* results[256];
    int i = 0;
    for (auto _ : state)
    {
        SpatialQuery query;
        query.kindMask = (1u << SO_KIND_ACTOR) | (1u << SO_KIND_LIGHT);
        query.results = results;
        query.maximumResults = 256;
        // Successive queries walk through all objects as centres and then start over: with 500
        // actors there are 900 objects, so query 900 uses object 0 again.
        BenchObject* around = scene.objects[(size_t)(i++ % (int)scene.objects.size())].get();
        database->QuerySphere(&query, around->bounds.center, 120.0f);
        benchmark::DoNotOptimize(query.resultCount);
    }
    database->Clear();
}
BENCHMARK(BM_SphereQueries)->ArgsProduct({{0, 1}, {500, 2000}});

void BM_MoveActors(benchmark::State& state)
{
    Scene scene((int)state.range(1));
    std::unique_ptr<SpatialDatabase> database = Make(state.range(0) != 0);
    scene.FileInto(database.get());
    for (auto _ : state)
    {
        for (auto& object : scene.objects)
        {
            if (object->IsType(SO_KIND_ACTOR))
            {
                Vector3 c = object->bounds.center;
                // Actors drift 3 units along x and wrap past the edge: 3598 would become 3601 and
                // goes to 0, while 3597 reaches exactly 3600 and stays there.
                float x = c.x + 3.0f > kWorld ? 0.0f : c.x + 3.0f;
                Place(object.get(), x, c.y, object->bounds.radius);
                database->Update(object.get());
            }
        }
    }
    database->Clear();
}
BENCHMARK(BM_MoveActors)->ArgsProduct({{0, 1}, {500, 2000}});
} // namespace

BENCHMARK_MAIN();
