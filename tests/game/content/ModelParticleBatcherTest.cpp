// The model particle batcher's grouping by cell and its batch limits, over recorded buffer calls.
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "content/ModelParticleBatcher.h"
#include "cv/RenderState.h"

namespace
{
// Gives the batcher buffers in plain heap memory and counts its calls, so grouping, batch limits
// and flushing can be checked without a graphics device. SetUp clears the log and installs the
// fake calls. TearDown releases the batcher's buffers before it removes them, because the buffers
// have to go back through the same fakes that allocated them. Only vertex buffers are counted, one
// for each batch. The last test goes the whole way from a particle system through its draw hook
// into the batcher.
struct GpuLog
{
    int created = 0;
    int destroyed = 0;
    int draws = 0;
};
// Global because the fakes are lambdas without captures, stored as plain function pointers, and
// cannot carry a log of their own.
GpuLog g_log;

ModelParticleBatcherGpu RecordingGpu()
{
    ModelParticleBatcherGpu gpu = {};
    gpu.createVertexBuffer = [](int n)
    {
        ++g_log.created;
        auto* b = (cv_vertex_buffer_t*)calloc(1, sizeof(cv_vertex_buffer_t));
        // Room for n vertices of 24 bytes; the index buffer below takes 2 bytes per index. The
        // memory stays readable after unlocking, which lets a test look at the written vertices.
        b->data = (uint8_t*)calloc((size_t)n, 24);
        b->count = n;
        return b;
    };
    gpu.createIndexBuffer = [](int n)
    {
        auto* b = (cv_index_buffer_t*)calloc(1, sizeof(cv_index_buffer_t));
        b->data = (uint8_t*)calloc((size_t)n, 2);
        b->count = n;
        return b;
    };
    gpu.lockVertexBuffer = [](cv_vertex_buffer_t*) { return true; };
    gpu.lockIndexBuffer = [](cv_index_buffer_t*) { return true; };
    gpu.unlockVertexBuffer = [](cv_vertex_buffer_t*) {};
    gpu.unlockIndexBuffer = [](cv_index_buffer_t*) {};
    gpu.destroyVertexBuffer = [](cv_vertex_buffer_t* b)
    {
        ++g_log.destroyed;
        free(b->data);
        free(b);
    };
    gpu.destroyIndexBuffer = [](cv_index_buffer_t* b)
    {
        free(b->data);
        free(b);
    };
    gpu.setBlendMode = [](int) {};
    gpu.draw = [](cv_vertex_buffer_t*, cv_index_buffer_t*, int) { ++g_log.draws; };
    return gpu;
}

class BatcherTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        g_log = GpuLog{};
        ModelParticleBatcherGpu gpu = RecordingGpu();
        ModelParticleBatcher_SetGpu(&gpu);
    }
    void TearDown() override
    {
        batcher.ReleaseBuffers();
        ModelParticleBatcher_SetGpu(nullptr);
    }
    ModelParticleBatcher batcher;
    ModelSurfaceMaterial material;
};
} // namespace

TEST_F(BatcherTest, CellsOf1024SplitGroups)
{
    // Cell borders lie at odd multiples of 512: x = 511 and x = -400 both fall into -512 to 512,
    // while 513 falls into 512 to 1536. The y of 300 stays within the same cell as 0.
    const float a[3] = {511, 0, 0}, b[3] = {513, 0, 0}, c[3] = {-400, 300, 0};
    ModelParticleBatcher::Group* ga = batcher.GetGroup(&material, nullptr, 1, a);
    ModelParticleBatcher::Group* gb = batcher.GetGroup(&material, nullptr, 1, b);
    EXPECT_NE(ga, gb);
    EXPECT_EQ(gb->boxMin[0], 512);
    EXPECT_EQ(batcher.GetGroup(&material, nullptr, 1, c), ga);
    EXPECT_NE(batcher.GetGroup(&material, nullptr, 2, c), ga); // another blend mode
    EXPECT_EQ(batcher.GetNumberOfGroups(), 3);
}

TEST_F(BatcherTest, BatchLimitsAreStrict)
{
    const float at[3] = {0, 0, 0};
    ModelParticleBatcher::Group* g = batcher.GetGroup(&material, nullptr, 1, at);
    // A request must stay below 1024 vertices and 2048 indices. One that reaches either limit
    // could not fit even an empty batch, so it is refused before a buffer is created.
    EXPECT_EQ(batcher.FindBatch(g, 1024, 3), nullptr);
    EXPECT_EQ(batcher.FindBatch(g, 3, 2048), nullptr);
    EXPECT_EQ(g_log.created, 0);
    ModelParticleBatcher::Batch* first = batcher.FindBatch(g, 1023, 3);
    ASSERT_NE(first, nullptr);
    // Set by hand to stand for written vertices. 1000 + 24 reaches 1024 and opens a second batch,
    // while 1000 + 23 = 1023 still fits the first.
    first->usedVertices = 1000;
    ModelParticleBatcher::Batch* second = batcher.FindBatch(g, 24, 3);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(g->batches.Count(), 2);
    EXPECT_EQ(g_log.created, 2);
    EXPECT_EQ(batcher.FindBatch(g, 23, 3), &g->batches[0]);
}

TEST_F(BatcherTest, EmptyFrameFlushesWithoutDrawing)
{
    const float at[3] = {0, 0, 0};
    ModelParticleBatcher::Group* g = batcher.GetGroup(&material, nullptr, 1, at);
    ModelParticleBatcher::Batch* b = batcher.FindBatch(g, 10, 30);
    // Flush draws a batch only when it has indices, so the test claims some without writing them.
    b->usedIndices = 30;
    batcher.Flush(material.pass);
    EXPECT_EQ(g_log.draws, 1);
    // After the reset no pass finds anything to draw, and the count stays at 1.
    batcher.Reset();
    for (int pass = 1; pass <= 4; ++pass)
    {
        batcher.Flush(pass);
    }
    EXPECT_EQ(g_log.draws, 1);
    batcher.ReleaseBuffers();
    EXPECT_EQ(g_log.destroyed, 1);
    EXPECT_EQ(batcher.GetNumberOfGroups(), 0);
}

#include "ModelInstanceTestSupport.h"
#include "content/ParticleSystem.h"

namespace
{
// The draw hook cannot capture the fixture's batcher, so it reaches it through this pointer, set
// only while the test runs.
ModelParticleBatcher* g_batcher = nullptr;
}

TEST_F(BatcherTest, ModelParticlesDrawThroughTheBatcherAtTheirPlace)
{
    instancetest::FakeServices services;
    std::unique_ptr<Model> model(instancetest::MakeModel({"m"}));
    ParticleWorldHooks hooks = {};
    hooks.drawModel = [](void*, ModelInstance* instance, int blend) { g_batcher->Add(instance, blend); };
    Particle_SetWorldHooks(&hooks);
    g_batcher = &batcher;
    {
        // The inner block ends the particle system before the hooks are removed and before the
        // model is deleted.
        ParticleSystem s(0, 2, 0);
        Particle* p = s.SpawnModelParticle(1, 0, model.get(), Vector3{2048, 0, -5}, Vector3{});
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(s.SpawnModelParticle(1, 0, nullptr, Vector3{}, Vector3{}), nullptr);
        // A single key of 1 keeps scale and alpha at 1, so the vertex checked below is only moved.
        // The particle holds the curve's address, and the curve is destroyed before s; the
        // particle has died in Update by then.
        FloatCurve one;
        one.AddKey(0, 1);
        p->scaleCurve = &one;
        p->alphaCurve = &one;
        s.Draw(nullptr);
        ASSERT_EQ(batcher.GetNumberOfGroups(), 1);
        ModelParticleBatcher::Group* g = batcher.GetGroupAt(0);
        // x = 2048 lies in the cell from 1536 to 2560.
        EXPECT_EQ(g->boxMin[0], 1536);
        ASSERT_EQ(g->batches.Count(), 1);
        EXPECT_EQ(g->batches[0].usedIndices, 3);
        // A vertex begins with its position as floats, already in world space: the triangle's
        // first corner lands on the spawn point.
        const float* first = (const float*)g->batches[0].vertexBuffer->data;
        EXPECT_FLOAT_EQ(first[0], 2048);
        EXPECT_FLOAT_EQ(first[2], -5);
        batcher.Flush(1);
        EXPECT_EQ(g_log.draws, 1);
        s.Update(2); // dies and gives its model back
        EXPECT_EQ(s.GetLiveCount(), 0);
    }
    Particle_SetWorldHooks(nullptr);
    g_batcher = nullptr;
}
