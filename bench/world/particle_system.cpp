// A full stage particle system in a steady frame: 4096 bitmap particles stepping with gravity and a ground
// test, dying and being re-emitted, and building their quads for the draw.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "cv/Bitmap.h"
#include "content/ParticleSystem.h"

namespace
{
float FlatGround(float, float)
{
    return 0.0f;
}

void NoQuad(void*, cv_bitmap_t*, const ParticleVertex*, int, float) {}

void Refill(ParticleSystem& system, cv_bitmap_t* bitmap)
{
    while (system.SpawnBitmapParticle(
        1.0f + (float)(rand() % 100) / 50.0f, PARTICLE_COLLIDE_GROUND, bitmap,
        Vector3{(float)(rand() % 2000), (float)(rand() % 2000), -100.0f},
        Vector3{(float)(rand() % 200 - 100), (float)(rand() % 200 - 100), -300.0f}))
    {
    }
}

void BM_ParticleSystemSteadyFrame(benchmark::State& state)
{
    ParticleWorldHooks hooks = {};
    hooks.groundHeight = &FlatGround;
    hooks.drawQuad = &NoQuad;
    Particle_SetWorldHooks(&hooks);
    cv_bitmap_t bitmap{};
    bitmap.width = 16;
    bitmap.height = 16;
    ParticleSystem system(4096, 0, 0);
    srand(7);
    Refill(system, &bitmap);
    for (auto _ : state)
    {
        system.Update(1.0f / 60.0f);
        Refill(system, &bitmap);
        system.Draw(nullptr);
        benchmark::DoNotOptimize(system.GetLiveCount());
    }
    state.SetItemsProcessed(state.iterations() * 4096);
    Particle_SetWorldHooks(nullptr);
}
BENCHMARK(BM_ParticleSystemSteadyFrame);
} // namespace

BENCHMARK_MAIN();
