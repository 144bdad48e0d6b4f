// Game vertex and index buffers: work asked for off the main thread is queued and done by the main thread.
#include <cstring>
#include <thread>

#include "../RendererTestSupport.h"
#include "cv/GeometryBuffers.h"

using cvtest::RendererFixture;

namespace
{
class GeometryBufferTest : public RendererFixture
{
  protected:
    void SetUp() override
    {
        RendererFixture::SetUp();
        if (IsSkipped())
        {
            return;
        }
        Start();
    }

    static void Counts(int counts[4]) { CVI_GetQueuedBufferCounts(counts); }
};

TEST_F(GeometryBufferTest, MainThreadCreationMakesTheGPUBufferAtOnce)
{
    const float positions[6] = {0, 0, 0, 1, 1, 1};
    int64_t before = CVI_GetGPUBufferBytes();
    cv_vertex_buffer_t* vb = CVI_CreateVertexBuffer(1, positions, 2, 4);
    ASSERT_NE(vb, nullptr);
    EXPECT_NE(vb->gpu, nullptr);
    EXPECT_EQ(vb->data, nullptr);
    EXPECT_EQ(vb->flags, 0u);
    EXPECT_EQ(CVI_GetGPUBufferBytes() - before, 24);
    CVI_DestroyVertexBuffer(vb);
    EXPECT_EQ(CVI_GetGPUBufferBytes(), before);
}

TEST_F(GeometryBufferTest, WorkOfAnotherThreadWaitsForTheMainThread)
{
    const uint16_t indices[3] = {0, 1, 2};
    cv_index_buffer_t* kept = nullptr;
    cv_vertex_buffer_t* locked = nullptr;
    cv_vertex_buffer_t* doomed = CVI_CreateVertexBuffer(7, nullptr, 3, 1);
    ASSERT_TRUE(CVI_LockVertexBuffer(doomed));
    CVI_UnlockVertexBuffer(doomed);
    ASSERT_NE(doomed->gpu, nullptr);
    int64_t before = CVI_GetGPUBufferBytes();

    std::thread worker(
        [&]
        {
            kept = CVI_CreateIndexBuffer(indices, 3, 4);
            locked = CVI_CreateVertexBuffer(7, nullptr, 3, 1);
            CVI_LockVertexBuffer(locked);
            memset(locked->data, 0x11, 3 * 24);
            CVI_UnlockVertexBuffer(locked);
            CVI_DestroyVertexBuffer(doomed);
        });
    worker.join();

    // Nothing on the GPU yet: a private copy and the lists.
    int counts[4];
    Counts(counts);
    EXPECT_EQ(counts[0], 1);
    EXPECT_EQ(counts[2], 1);
    EXPECT_EQ(kept->gpu, nullptr);
    EXPECT_EQ(kept->flags & 1u, 1u);
    EXPECT_EQ(locked->gpu, nullptr);
    EXPECT_NE(doomed->gpu, nullptr); // still valid until the frame's work

    CVI_ProcessQueuedBufferWork();
    Counts(counts);
    EXPECT_EQ(counts[0] + counts[1] + counts[2] + counts[3], 0);
    EXPECT_NE(locked->gpu, nullptr);
    EXPECT_EQ(locked->data, nullptr);
    EXPECT_EQ(locked->flags, 0u);
    // The doomed buffer's bytes went, the new one's came.
    EXPECT_EQ(CVI_GetGPUBufferBytes() - before, 0);

    // A buffer made off the main thread gets its GPU buffer at its first draw.
    EXPECT_EQ(kept->gpu, nullptr);
    CVI_ApplyPendingRenderState();
    CVI_DrawIndexedTriangles(locked, kept, 1);
    EXPECT_NE(kept->gpu, nullptr);
    EXPECT_EQ(kept->data, nullptr);
    EXPECT_EQ(g_cvGL.GetError(), (GLenum)GL_NO_ERROR);

    CVI_DestroyIndexBuffer(kept);
    CVI_DestroyVertexBuffer(locked);
}

TEST_F(GeometryBufferTest, NullBuffersAreIgnored)
{
    EXPECT_FALSE(CVI_LockVertexBuffer(nullptr));
    EXPECT_FALSE(CVI_LockIndexBuffer(nullptr));
    CVI_UnlockVertexBuffer(nullptr);
    CVI_DestroyIndexBuffer(nullptr);
    EXPECT_EQ(CVI_CreateVertexBuffer(7, nullptr, -1, 0), nullptr);
}
} // namespace
