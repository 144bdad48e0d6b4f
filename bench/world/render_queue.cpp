// The render set's collectors in a steady frame: clearing and refilling a queue of sprites over a few
// bitmaps and blend modes, drawing it through no-op draw calls, and sorting billboards by depth.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "cv/Bitmap.h"
#include "world/Camera.h"
#include "world/RenderQueue.h"

namespace
{
void NoReset() {}
void NoBlend(int) {}
void NoQuad(cv_bitmap_t*, const cv_quad_t*) {}

struct Bitmaps
{
    Bitmaps()
    {
        // Widths run 16, 24 and so on up to 72, all 16 high, so the eight bitmaps differ in size
        // as well as in address.
        for (int i = 0; i < 8; ++i)
        {
            bitmaps[i].width = 16 + 8 * i;
            bitmaps[i].height = 16;
        }
    }
    cv_bitmap_t bitmaps[8]{};
};

void BM_RenderQueueSteadyFrame(benchmark::State& state)
{
    RenderQueueDrawHooks hooks;
    hooks.resetState = NoReset;
    hooks.setBlendMode = NoBlend;
    hooks.drawQuad = NoQuad;
    // The hooks struct is local to this function, so the pointer is withdrawn at the end, before
    // the struct goes out of scope.
    RenderQueue_SetDrawHooks(&hooks);
    Bitmaps set;
    RenderQueue queue;
    const int32_t order[] = {2, 1, 4, 7, 5, 6};
    queue.SetOrder(order, 6);
    const float rgba[4] = {1, 1, 1, 1};
    const int count = (int)state.range(0);
    for (auto _ : state)
    {
        queue.Clear();
        for (int i = 0; i < count; ++i)
        {
            // The index i & 7 cycles through the eight bitmaps, so neighbouring sprites never
            // share one. Sprite 250 takes bitmap 2, stands at x 50, y 2 and passes 1 + 0 = 1 after
            // the scale; odd sprites pass 2 there.
            queue.AddSprite(&set.bitmaps[i & 7], (float)(i % 100), (float)(i / 100), 0.0f, 0.01f * (float)i,
                            1.0f, 1 + (i % 2), rgba);
        }
        queue.Flush();
    }
    state.SetItemsProcessed(state.iterations() * count);
    RenderQueue_SetDrawHooks(nullptr);
}
BENCHMARK(BM_RenderQueueSteadyFrame)->Arg(256)->Arg(4096);

void BM_BillboardSort(benchmark::State& state)
{
    SOCamera camera;
    camera.LookAt(Vector3{0, 0, -1000}, Vector3{500, 500, 0}, Vector3{0, 0, -1});
    BillboardItemBuffer billboards;
    Bitmaps set;
    // The fixed seed gives every run the same sequence of positions.
    srand(3);
    const int count = (int)state.range(0);
    for (auto _ : state)
    {
        billboards.Clear();
        for (int i = 0; i < count; ++i)
        {
            // Each round draws new vertices, so the sort never starts from its own earlier result.
            // The time measured therefore covers the random numbers and the filling as well as the
            // sort.
            cv_quad_t quad{};
            for (cv_vertex_2d_t& v : quad.v)
            {
                v.x = (float)(rand() % 1000);
                v.y = (float)(rand() % 1000);
            }
            billboards.AddItem(&set.bitmaps[i & 7], quad, 1);
        }
        billboards.SortByCamera(&camera);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_BillboardSort)->Arg(256)->Arg(2048);
} // namespace

BENCHMARK_MAIN();
