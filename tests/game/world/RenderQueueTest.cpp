// Render queues: sprite quads, buckets by blend mode and bitmap, the drawing order, billboards back to
// front and world text, through recording draw hooks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cv/Bitmap.h"
#include "world/Camera.h"
#include "world/RenderQueue.h"

namespace
{
// One record serves every hook, and x holds whichever number matters to that call: a corner's x, a
// depth, an alpha or a scale.
struct Call
{
    std::string what;
    int value = 0;
    cv_bitmap_t* bitmap = nullptr;
    float x = 0.0f;
    std::string text;
};
// The hooks are plain functions without a context argument, so the record is global. It outlives a
// test, which is why SetUp empties it first.
std::vector<Call> g_calls;

void Push(const char* what, int value = 0, cv_bitmap_t* bitmap = nullptr, float x = 0.0f,
          const char* text = "")
{
    g_calls.push_back(Call{what, value, bitmap, x, text});
}

void RecordReset()
{
    Push("reset");
}
void RecordBlend(int mode)
{
    Push("blend", mode);
}
// Only the first corner's x is kept. That is enough to tell quads apart, since QuadAt gives every
// corner the same x.
void RecordQuad(cv_bitmap_t* bitmap, const cv_quad_t* quad)
{
    Push("quad", 0, bitmap, quad->v[0].x);
}
void RecordDepth(float depth)
{
    Push("depth", 0, nullptr, depth);
}
void RecordText(cv_font_t*, float x, float, const char* text)
{
    Push("text", 0, nullptr, x, text);
}
// Only the alpha is recorded, in x.
void RecordColor(const float* rgba)
{
    Push("color", 0, nullptr, rgba[3]);
}
void RecordTransform(float xScale, float, float)
{
    Push("transform", 0, nullptr, xScale);
}

class RenderQueueTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        g_calls.clear();
        RenderQueueDrawHooks hooks;
        hooks.resetState = RecordReset;
        hooks.setBlendMode = RecordBlend;
        hooks.drawQuad = RecordQuad;
        hooks.setDepth = RecordDepth;
        hooks.drawText = RecordText;
        hooks.setColorRGBA = RecordColor;
        hooks.setTextTransform = RecordTransform;
        RenderQueue_SetDrawHooks(&hooks);
        // The two sizes differ, and a is wider than it is high, so swapped half extents would show
        // in the corner checks.
        a.width = 64;
        a.height = 32;
        b.width = 16;
        b.height = 16;
    }
    void TearDown() override { RenderQueue_SetDrawHooks(nullptr); }

    // Everything but x stays zero, so x serves both as the quad's label and, in the billboard
    // test, as its distance from the camera.
    static cv_quad_t QuadAt(float x)
    {
        cv_quad_t quad{};
        for (cv_vertex_2d_t& v : quad.v)
        {
            v.x = x;
        }
        return quad;
    }
    // The draws in order as "bitmap@x" with the blend mode set before them.
    static std::vector<std::string> Draws()
    {
        std::vector<std::string> out;
        // A result starting with -1 would mean that a quad was drawn before any blend mode was
        // set.
        int blend = -1;
        for (const Call& call : g_calls)
        {
            if (call.what == "blend")
            {
                blend = call.value;
            }
            else if (call.what == "quad")
            {
                // An entry reads as blend mode, colon, x cut to a whole number: "2:4" is the quad
                // at x 4 drawn in mode 2. The bitmap is not part of it.
                out.push_back(std::to_string(blend) + ":" + std::to_string((int)call.x));
            }
        }
        return out;
    }

    cv_bitmap_t a{};
    cv_bitmap_t b{};
};
} // namespace

TEST_F(RenderQueueTest, SpritesAreBitmapSizedQuads)
{
    RenderQueue queue;
    const float rgba[4] = {1.0f, 0.5f, 0.0f, 1.0f};
    queue.AddSprite(&a, 100, 50, -3, 0.0f, 1.0f, 1, rgba);
    RenderQueueBucket* bucket = queue.GetBucket(1, 0);
    ASSERT_NE(bucket, nullptr);
    ASSERT_EQ(bucket->items.Count(), 1);
    const cv_quad_t& q = bucket->items[0];
    // The position is the centre: 64 x 32 at scale 1 gives half extents of 32 and 16, so corner 0
    // is (100 - 32, 50 - 16) = (68, 34) and corner 3 is (132, 66).
    EXPECT_FLOAT_EQ(q.v[0].x, 68.0f);
    EXPECT_FLOAT_EQ(q.v[0].y, 34.0f);
    EXPECT_EQ(q.v[0].u, 0.0f);
    EXPECT_EQ(q.v[0].v, 0.0f);
    EXPECT_FLOAT_EQ(q.v[3].x, 132.0f);
    EXPECT_FLOAT_EQ(q.v[3].y, 66.0f);
    EXPECT_EQ(q.v[3].u, 1.0f);
    EXPECT_EQ(q.v[3].v, 1.0f);
    EXPECT_EQ(q.v[1].z, -3.0f);
    // The bytes run alpha, red, green, blue. Green 0.5 x 255 = 127.5 is cut to 127, or 7F;
    // rounding would give 80.
    EXPECT_EQ(q.v[2].color, 0xFFFF7F00u);
    // Turned a quarter, the half width runs along y.
    queue.AddSprite(&a, 100, 50, 0, 1.5707964f, 2.0f, 1, rgba);
    // The same bitmap and blend mode land in the same bucket. Scale 2 makes the half extents 64
    // and 32, and the turn takes the offset (-64, -32) to (32, -64), so corner 0 is (132, -14).
    const cv_quad_t& t = bucket->items[1];
    EXPECT_NEAR(t.v[0].x, 132.0f, 1e-3);
    EXPECT_NEAR(t.v[0].y, -14.0f, 1e-3);
    // A bitmap without width adds nothing.
    cv_bitmap_t flat{};
    flat.height = 10;
    queue.AddSprite(&flat, 0, 0, 0, 0, 1, 1, rgba);
    queue.AddSprite(nullptr, 0, 0, 0, 0, 1, 1, rgba);
    // The refused sprites have not opened buckets of their own either.
    EXPECT_EQ(queue.GetNumberOfBuckets(1), 1);
}

TEST_F(RenderQueueTest, BucketsAndTheOrderOfBlendModes)
{
    RenderQueue queue;
    // Mode 3 is left out of this list, which is why its quad is stored but not drawn.
    const int32_t order[] = {2, 1, 4, 7, 5, 6};
    queue.SetOrder(order, 6);
    queue.AddItem(&a, QuadAt(1), 1);
    queue.AddItem(&a, QuadAt(2), 1);
    queue.AddItem(&b, QuadAt(3), 1);
    queue.AddItem(&a, QuadAt(4), 2);
    queue.AddItem(&a, QuadAt(5), 3); // REPLACE: kept, never drawn
    queue.AddItem(&b, QuadAt(6), 6);
    queue.AddItem(&a, QuadAt(7), 9); // no such blend mode
    // Quads 1 and 2 share the bucket of bitmap a, and quad 3 opens a second one for b.
    EXPECT_EQ(queue.GetNumberOfBuckets(1), 2);
    EXPECT_EQ(queue.GetBucket(1, 0)->items.Count(), 2);
    EXPECT_EQ(queue.GetNumberOfBuckets(2), 1);
    EXPECT_EQ(queue.GetNumberOfBuckets(3), 1);
    queue.Flush();
    ASSERT_FALSE(g_calls.empty());
    EXPECT_EQ(g_calls[0].what, "reset");
    // Modes follow the order list, so 2 comes before 1 although it was added later. Within mode 1
    // the buckets keep the order they were opened in, and quads keep theirs inside a bucket. Quads
    // 5 and 7 are absent.
    EXPECT_EQ(Draws(), (std::vector<std::string>{"2:4", "1:1", "1:2", "1:3", "6:6"}));

    // Clearing keeps the buckets for the next frame.
    queue.Clear();
    EXPECT_EQ(queue.GetNumberOfBuckets(1), 2);
    EXPECT_EQ(queue.GetBucket(1, 0)->items.Count(), 0);
    g_calls.clear();
    // Buckets that are kept but empty must not draw anything.
    queue.Flush();
    EXPECT_TRUE(Draws().empty());
    // More than nine entries are cut to nine.
    const int32_t many[12] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    queue.SetOrder(many, 12);
    EXPECT_EQ(queue.GetOrderCount(), 9);
}

TEST_F(RenderQueueTest, BillboardsAreDrawnFarthestFirst)
{
    SOCamera camera;
    // The camera sits at the origin and looks along x, so a quad's depth is simply its x: 10, 30
    // and 20 in the order they are added.
    camera.LookAt(Vector3{0, 0, 0}, Vector3{100, 0, 0}, Vector3{0, 0, -1});
    BillboardItemBuffer billboards;
    billboards.AddItem(&a, QuadAt(10), 1);
    billboards.AddItem(&b, QuadAt(30), 2);
    billboards.AddItem(&a, QuadAt(20), 5);
    // Sorting is a separate step that has to come before Flush, which draws the items in the order
    // they then have.
    billboards.SortByCamera(&camera);
    EXPECT_NEAR(billboards.GetItem(0).depthKey, 30.0f, 1e-3);
    billboards.Flush();
    // Distance alone decides here. The blend mode changes from item to item, with no grouping by
    // mode or bitmap as in the render queue.
    EXPECT_EQ(Draws(), (std::vector<std::string>{"2:30", "5:20", "1:10"}));
    billboards.Clear();
    EXPECT_EQ(billboards.GetCount(), 0);
}

TEST_F(RenderQueueTest, WorldTextIsDrawnLiterally)
{
    TextItemBuffer texts;
    const float rgba[4] = {1, 1, 1, 0.5f};
    // The percent sign is the point of this text: treated as a format string, it would ask for an
    // argument nobody passed. The font can be null because the recording hook ignores it.
    texts.AddItem(10, 20, -4, 0.0f, 2.0f, nullptr, "%d damage", rgba, 2);
    texts.Flush();
    std::vector<std::string> seen;
    for (const Call& call : g_calls)
    {
        seen.push_back(call.what);
    }
    // Colour, transform and depth are set ahead of the text call they apply to.
    EXPECT_EQ(seen, (std::vector<std::string>{"reset", "blend", "color", "transform", "depth", "text"}));
    EXPECT_EQ(g_calls[5].text, "%d damage");
    // The indexes follow the sequence checked above: 2 is the colour's alpha, 3 the x scale, 4 the
    // depth and 5 the text.
    EXPECT_EQ(g_calls[2].x, 0.5f);
    EXPECT_EQ(g_calls[3].x, 2.0f);
    EXPECT_EQ(g_calls[4].x, -4.0f);
}
