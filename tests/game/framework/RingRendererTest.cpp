// Ring bands: segment angles, full rings and their mirrored halves, dashes, wedges, arcs with gaps, the
// depth test around a call, and degenerate input that draws nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "FrameworkTestSupport.h"
#include "cv/HighLevelRenderer.h"
#include "framework/RingRenderer.h"

using namespace fwtest;

namespace
{
constexpr float kPi = 3.14159265358979f;
cv_bitmap_t* const kBand = reinterpret_cast<cv_bitmap_t*>(0x50);
cv_bitmap_t* const kOwn = reinterpret_cast<cv_bitmap_t*>(0x60);

struct DrawnQuad
{
    cv_bitmap_t* bitmap;
    cv_quad_t quad;
};

class RingRendererTest : public FrameworkFixture
{
  protected:
    void SetUp() override
    {
        FrameworkFixture::SetUp();
        quads.clear();
        RingRenderer_SetQuadSink(
            [](cv_bitmap_t* bitmap, const cv_quad_t* quad, void* user) {
                static_cast<std::vector<DrawnQuad>*>(user)->push_back({bitmap, *quad});
            },
            &quads);
        graphics.IsRenderStateEnabled = [](int) { return false; };
    }

    void TearDown() override
    {
        RingRenderer_SetQuadSink(nullptr, nullptr);
        FrameworkFixture::TearDown();
    }

    // Angle of a vertex around the centre, in 0 .. 2 pi.
    static float AngleOf(const cv_vertex_2d_t& v, float cx, float cy)
    {
        float a = atan2f(v.y - cy, v.x - cx);
        return a < -1e-4f ? a + 2.0f * kPi : a;
    }

    std::vector<DrawnQuad> quads;
    RingRenderer ring;
    const uint32_t colour = 0xC0102030u;
};
} // namespace

TEST_F(RingRendererTest, SegmentAnglesFollowTheDiameterWithinTheirLimits)
{
    const struct
    {
        int32_t diameter;
        float angle;
    } cases[] = {{100, 0.2f}, {2000, 0.04f}, {300, 100.0f * kPi / 7.0f / 300.0f}, {0, 0.2f}, {-5, 0.2f}};
    for (const auto& c : cases)
    {
        EXPECT_NEAR(RingRenderer::SegmentAngle(c.diameter), c.angle, 1e-6f) << c.diameter;
    }
}

TEST_F(RingRendererTest, ABandPlacesItsCornersTexturesAndColour)
{
    EXPECT_EQ(ring.DrawBand(100, 20, 1, -1, colour, kBand, 10, 20, 5, 0, 0.1f, 0.2f), 1);
    ASSERT_EQ(quads.size(), 1u);
    const cv_quad_t& q = quads[0].quad;
    EXPECT_EQ(quads[0].bitmap, kBand);
    // Outer corners at (D + T) / 2, inner ones at D / 2; the segment stops at the end of the arc.
    EXPECT_NEAR(q.v[0].x, 10 + 60, 1e-4f);
    EXPECT_NEAR(q.v[0].y, 20, 1e-4f);
    EXPECT_NEAR(q.v[1].x, 10 + 60 * cosf(0.1f), 1e-4f);
    EXPECT_NEAR(q.v[1].y, 20 + 60 * sinf(0.1f), 1e-4f);
    EXPECT_NEAR(q.v[2].x, 10 + 50, 1e-4f);
    EXPECT_NEAR(q.v[3].y, 20 + 50 * sinf(0.1f), 1e-4f);
    const float u[4] = {0.01f, 0.99f, 0.01f, 0.99f};
    const float v[4] = {0.01f, 0.01f, 0.99f, 0.99f};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(q.v[i].u, u[i]);
        EXPECT_FLOAT_EQ(q.v[i].v, v[i]);
        EXPECT_EQ(q.v[i].color, colour);
        EXPECT_FLOAT_EQ(q.v[i].z, 5);
    }

    // Any mode but 1 is a wedge: the inner corners sit on the centre.
    quads.clear();
    ring.DrawBand(100, 20, 0, -1, colour, kBand, 10, 20, 5, 0, 0.1f, 0.2f);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_FLOAT_EQ(quads[0].quad.v[2].x, 10);
    EXPECT_FLOAT_EQ(quads[0].quad.v[3].y, 20);
}

TEST_F(RingRendererTest, AFullRingDrawsHalfTheCircleAndItsMirror)
{
    // D = 100: segments of 0.2 rad; pi / 0.2 rounds up to 16 segments per half.
    EXPECT_EQ(ring.DrawRing(100, 10, colour, kBand, 0, 0, 0, 0, 2 * kPi), 32);
    ASSERT_EQ(quads.size(), 32u);
    for (size_t i = 0; i < quads.size(); i += 2)
    {
        const cv_vertex_2d_t& a = quads[i].quad.v[0];
        const cv_vertex_2d_t& b = quads[i + 1].quad.v[0];
        EXPECT_NEAR(a.x, -b.x, 1e-3f);
        EXPECT_NEAR(a.y, -b.y, 1e-3f);
    }
    // More than a full turn is still one ring.
    quads.clear();
    EXPECT_EQ(ring.DrawRing(100, 10, colour, kBand, 0, 0, 0, 0, 7.0f), 32);
    // A wide ring takes the finest segments: 0.04 rad.
    quads.clear();
    EXPECT_EQ(ring.DrawRing(2000, 10, colour, kBand, 0, 0, 0, 0, 2 * kPi), 2 * (int)ceilf(kPi / 0.04f));
}

TEST_F(RingRendererTest, ParityLeavesEveryOtherSegmentOut)
{
    // 1 rad in 0.2 rad segments: five segments numbered 0 to 4.
    const struct
    {
        int parity;
        int drawn;
        float firstStart;
    } cases[] = {{-1, 5, 0.0f}, {0, 2, 0.2f}, {1, 3, 0.0f}};
    for (const auto& c : cases)
    {
        quads.clear();
        EXPECT_EQ(ring.DrawBand(100, 10, 1, c.parity, colour, kBand, 0, 0, 0, 0, 1.0f, 0.2f), c.drawn)
            << c.parity;
        ASSERT_FALSE(quads.empty());
        EXPECT_NEAR(AngleOf(quads[0].quad.v[0], 0, 0), c.firstStart, 1e-4f) << c.parity;
    }
}

TEST_F(RingRendererTest, TheOwnBitmapServesWhenNoneIsGiven)
{
    EXPECT_EQ(ring.DrawBand(100, 10, 1, -1, colour, nullptr, 0, 0, 0, 0, 0.2f, 0.2f), 0)
        << "no bitmap at all";
    ring.SetBitmap(kOwn);
    EXPECT_EQ(ring.DrawBand(100, 10, 1, -1, colour, nullptr, 0, 0, 0, 0, 0.2f, 0.2f), 1);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].bitmap, kOwn);
    EXPECT_EQ(ring.DrawBand(100, 10, 1, -1, colour, kBand, 0, 0, 0, 0, 0.2f, 0.2f), 1);
    EXPECT_EQ(quads[1].bitmap, kBand);
}

TEST_F(RingRendererTest, DegenerateInputDrawsNothingAndNeverHangs)
{
    ring.SetBitmap(kOwn);
    const float nan = std::nanf("");
    const float inf = INFINITY;
    const struct
    {
        int32_t diameter;
        float arc;
        float segment;
        const char* what;
    } cases[] = {{-1, 1.0f, 0.2f, "negative diameter"},    {100, 0.0f, 0.2f, "no arc"},
                 {100, -1.0f, 0.2f, "negative arc"},       {100, 1.0f, 0.0f, "zero segment angle"},
                 {100, 1.0f, -0.2f, "negative segment"},   {100, nan, 0.2f, "arc not a number"},
                 {100, 1.0f, nan, "segment not a number"}, {100, inf, 0.2f, "endless arc"}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(ring.DrawBand(c.diameter, 10, 1, -1, colour, nullptr, 0, 0, 0, 0, c.arc, c.segment), 0)
            << c.what;
    }
    EXPECT_EQ(ring.DrawArc(0, 10, colour, 4, nullptr, false, 0, 0, 0, 0, 2 * kPi, 0), 0)
        << "arcs need a diameter";
    EXPECT_EQ(ring.DrawArc(-10, 10, colour, 4, nullptr, false, 0, 0, 0, 0, 2 * kPi, 0), 0);
    // A tiny segment over a whole turn stops at the segment limit instead of looping for ever.
    EXPECT_LE(ring.DrawBand(100, 10, 1, -1, colour, nullptr, 0, 0, 0, 0, 6.0f, 1e-9f), 65536);
    EXPECT_LE(ring.DrawArc(100, 10, colour, 4, nullptr, false, 0, 0, 0, 1e9f, 1e9f, 0), 65536 * 8);
}

TEST_F(RingRendererTest, ZeroAndNegativeBandWidthsKeepTheirGeometry)
{
    // No thickness: the outer edge is the inner one; a negative one turns the band inward.
    ring.DrawBand(100, 0, 1, -1, colour, kBand, 0, 0, 0, 0, 0.1f, 0.2f);
    ring.DrawBand(100, -40, 1, -1, colour, kBand, 0, 0, 0, 0, 0.1f, 0.2f);
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_NEAR(quads[0].quad.v[0].x, 50, 1e-4f);
    EXPECT_NEAR(quads[0].quad.v[2].x, 50, 1e-4f);
    EXPECT_NEAR(quads[1].quad.v[0].x, 30, 1e-4f);
    EXPECT_NEAR(quads[1].quad.v[2].x, 50, 1e-4f);
}

TEST_F(RingRendererTest, ArcsAreEqualPiecesEachShortOfTheGap)
{
    // Four pieces over a turn with a gap of 0.1: arcs of pi/2 - 0.1 from 0, pi/2, pi and 3 pi/2.
    int drawn = ring.DrawArc(100, 10, colour, 4, kBand, false, 0, 0, 0, 0, 2 * kPi, 0.1f);
    // Each piece is 1.4708 rad: eight 0.2 rad segments, the last one shorter.
    EXPECT_EQ(drawn, 32);
    ASSERT_EQ(quads.size(), 32u);
    for (int piece = 0; piece < 4; ++piece)
    {
        const cv_quad_t& first = quads[piece * 8].quad;
        const cv_quad_t& last = quads[piece * 8 + 7].quad;
        float start = piece * kPi / 2;
        EXPECT_NEAR(AngleOf(first.v[0], 0, 0), start, 1e-3f) << piece;
        float end = AngleOf(last.v[1], 0, 0);
        EXPECT_NEAR(end, start + kPi / 2 - 0.1f, 1e-3f) << piece;
    }
    EXPECT_TRUE(Calls().empty()) << "no depth test asked";

    // Piece counts: below 1 means 16, above 100 means 100.
    const struct
    {
        int pieces;
        int quads;
    } cases[] = {{0, 32}, {-3, 32}, {1000, 100}, {100, 100}};
    for (const auto& c : cases)
    {
        quads.clear();
        EXPECT_EQ(ring.DrawArc(100, 10, colour, c.pieces, kBand, false, 0, 0, 0, 0, 2 * kPi, 0), c.quads)
            << c.pieces;
    }
}

TEST_F(RingRendererTest, TheDepthTestIsOnForTheCallAndRestoredAfter)
{
    ring.DrawRing(100, 10, colour, kBand, 0, 0, 0, 0, 1.0f);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"SetRenderStateEnabled 2 1", "SetRenderStateEnabled 2 0"}));
    Calls().clear();
    graphics.IsRenderStateEnabled = [](int index) { return index == 2; };
    ring.DrawArc(100, 10, colour, 4, kBand, true, 0, 0, 0, 0, 1.0f, 0);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"SetRenderStateEnabled 2 1", "SetRenderStateEnabled 2 1"}));
}
