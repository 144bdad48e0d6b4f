// Vertex buffers of surfaces, built on a loading thread where the graphics layer keeps their bytes in memory
// until the frame uploads them: layouts, white colours, skinning weights and the formats built on demand.
#include <thread>

#include "ModelTestSupport.h"
#include "cv/GeometryBuffers.h"
#include "cv/Threading.h"

namespace
{
// Runs the work on a thread of its own, as the loading threads do.
template <typename F> void OnLoadingThread(F work)
{
    std::thread worker(work);
    worker.join();
    int counts[4];
    CVI_GetQueuedBufferCounts(counts);
    EXPECT_EQ(counts[0] + counts[1], 0); // every buffer was destroyed with its surface
    CVI_ProcessQueuedBufferWork();       // frees what the destructions queued
}

float FloatAt(const cv_vertex_buffer_t* b, int vertex, int stride, int offset)
{
    float f;
    memcpy(&f, b->data + vertex * stride + offset, 4);
    return f;
}

uint32_t U32At(const cv_vertex_buffer_t* b, int vertex, int stride, int offset)
{
    uint32_t u;
    memcpy(&u, b->data + vertex * stride + offset, 4);
    return u;
}

class ModelBufferTest : public ::testing::Test
{
  protected:
    void SetUp() override { CVI_InitThreading(); }
    ModelMessages messages;
};
} // namespace

TEST_F(ModelBufferTest, StaticFormatsFollowTheArraysPresent)
{
    OnLoadingThread(
        []
        {
            ModelSurface* s = MakeSurface({1, 2, 3, 4, 5, 6, 7, 8, 9}, {0, 1, 2});
            free(s->colors);
            s->colors = (uint32_t*)malloc(12);
            s->colors[0] = s->colors[1] = s->colors[2] = 0xFFFFFFFFu;
            EXPECT_EQ(Model::GetVertexBufferForVertexFormat(s, 15),
                      nullptr); // not built before the first draw
            cv_vertex_buffer_t* current = s->UpdateBuffers();
            ASSERT_NE(current, nullptr);
            EXPECT_EQ(current, s->vertexBuffer7);
            ASSERT_NE(s->vertexBuffer15, nullptr);
            EXPECT_EQ(s->vertexBuffer47, nullptr); // no tangents yet
            ASSERT_NE(s->indexBuffer, nullptr);
            EXPECT_EQ(s->indexBuffer->count, 3);
            for (int v = 0; v < 3; ++v)
            {
                EXPECT_FLOAT_EQ(FloatAt(s->vertexBuffer7, v, 24, 0), 1 + 3 * v);
                EXPECT_EQ(U32At(s->vertexBuffer7, v, 24, 12), 0xFFFFFFFFu);
                EXPECT_FLOAT_EQ(FloatAt(s->vertexBuffer7, v, 24, 20), 2 + 3 * v); // v from y
                EXPECT_FLOAT_EQ(FloatAt(s->vertexBuffer15, v, 36, 32), -1);       // normal z
            }
            // Asking for 47 computes tangents first and builds the buffer once.
            cv_vertex_buffer_t* b47 = Model::GetVertexBufferForVertexFormat(s, 47);
            ASSERT_NE(b47, nullptr);
            EXPECT_NE(s->tangents, nullptr);
            EXPECT_EQ(b47->format, 47u);
            EXPECT_NE(s->vertexBuffer111, nullptr);
            delete s; // frees its buffers
        });
}

TEST_F(ModelBufferTest, FifthWeightReplacesTheSmallestAndWeightsAreScaled)
{
    OnLoadingThread(
        []
        {
            Model model;
            ModelSurface* s = MakeSurface({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2});
            s->vertexWeights = (VertexWeight*)calloc(7, sizeof(VertexWeight));
            VertexWeight w[7] = {{1, 0, 0.4f},  {2, 0, 0.3f}, {3, 0, 0.2f}, {4, 0, 0.06f},
                                 {5, 0, 0.04f}, {6, 1, 0.5f}, {7, 9, 1.0f}}; // the last names no vertex
            memcpy(s->vertexWeights, w, sizeof(w));
            s->vertexWeightCount = 7;
            model.AddSurface(s);
            cv_vertex_buffer_t* b = Model::GetVertexBufferForVertexFormat(s, 399);
            ASSERT_NE(b, nullptr);
            const float scale = 1 / 0.94f;
            float expected[4] = {0.4f * scale, 0.3f * scale, 0.2f * scale, 0.04f * scale};
            uint8_t bones[4] = {1, 2, 3, 5};
            for (int k = 0; k < 4; ++k)
            {
                EXPECT_NEAR(FloatAt(b, 0, 56, 40 + 4 * k), expected[k], 1e-6) << k;
                EXPECT_EQ(b->data[36 + k], bones[k]) << k;
            }
            // Fewer than four influences are written as they are.
            EXPECT_FLOAT_EQ(FloatAt(b, 1, 56, 40), 0.5f);
            EXPECT_EQ(b->data[56 + 36], 6);
            EXPECT_FLOAT_EQ(FloatAt(b, 1, 56, 44), 0);
            EXPECT_EQ(s->vertexBuffer495, nullptr); // no tangents
            EXPECT_NE(Model::GetVertexBufferForVertexFormat(s, 495), nullptr);
            EXPECT_EQ(s->vertexBuffer495->format, 495u);
        });
}
