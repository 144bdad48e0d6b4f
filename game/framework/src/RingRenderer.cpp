// Ring bands out of bitmap quads.
#include "framework/RingRenderer.h"

#include <cmath>

#include "cv/HighLevelRenderer.h"
#include "framework/FrameworkApi.h"

namespace
{
// Builds rings and arcs from flat quads, each spanning one small angle between an inner and an
// outer radius. DrawRing and DrawArc choose a segment angle and hand the work to DrawBand, which
// emits the quads to the sink if one is set and to the engine otherwise. DepthTestScope wraps the
// drawing of both and puts the render state back. The counts returned are quads passed to Emit,
// whether or not graphics were there to draw them.
constexpr float kPi = 3.14159265358979f;
constexpr int kDepthTestState = 2;
// A segment angle near zero would loop for ever; no band needs this many quads.
constexpr int kMaxSegments = 65536;

ring_quad_sink_t s_sink = nullptr;
void* s_sinkUser = nullptr;

void Emit(cv_bitmap_t* bitmap, const cv_quad_t& quad)
{
    // A sink replaces the engine's drawing completely; it does not merely watch it.
    if (s_sink != nullptr)
    {
        s_sink(bitmap, &quad, s_sinkUser);
        return;
    }
    cv_api_t* api = Framework_GetEngineApi();
    if (api != nullptr && api->graphics != nullptr && api->graphics->DrawBitmapQuad != nullptr)
    {
        api->graphics->DrawBitmapQuad(bitmap, &quad);
    }
}

void EmitSegment(cv_bitmap_t* bitmap, uint32_t colour, float cx, float cy, float z, float outer, float inner,
                 float a0, float a1)
{
    // Corners run outer start, outer end, inner start, inner end. The bitmap's width follows the
    // arc and its height goes inwards, and the 0.01 inset keeps sampling off the outermost edge.
    cv_quad_t quad;
    quad.v[0] = cv_vertex_2d_t{cx + cosf(a0) * outer, cy + sinf(a0) * outer, z, colour, 0.01f, 0.01f};
    quad.v[1] = cv_vertex_2d_t{cx + cosf(a1) * outer, cy + sinf(a1) * outer, z, colour, 0.99f, 0.01f};
    quad.v[2] = cv_vertex_2d_t{cx + cosf(a0) * inner, cy + sinf(a0) * inner, z, colour, 0.01f, 0.99f};
    quad.v[3] = cv_vertex_2d_t{cx + cosf(a1) * inner, cy + sinf(a1) * inner, z, colour, 0.99f, 0.99f};
    Emit(bitmap, quad);
}

// Depth testing on for a call, the previous state back after it.
class DepthTestScope
{
  public:
    explicit DepthTestScope(bool enable) : enabled(enable)
    {
        cv_api_t* api = Framework_GetEngineApi();
        // The table is kept for the destructor, so that the state is restored where it was
        // changed.
        graphics = api != nullptr ? api->graphics : nullptr;
        if (!enabled || graphics == nullptr)
        {
            return;
        }
        // If the state cannot be queried it counts as off, and off is what the destructor
        // restores.
        previous =
            graphics->IsRenderStateEnabled != nullptr && graphics->IsRenderStateEnabled(kDepthTestState);
        if (graphics->SetRenderStateEnabled != nullptr)
        {
            graphics->SetRenderStateEnabled(kDepthTestState, 1);
        }
    }
    ~DepthTestScope()
    {
        if (enabled && graphics != nullptr && graphics->SetRenderStateEnabled != nullptr)
        {
            graphics->SetRenderStateEnabled(kDepthTestState, previous ? 1 : 0);
        }
    }
    // A copy would restore the state a second time, and too early.
    DepthTestScope(const DepthTestScope&) = delete;
    DepthTestScope& operator=(const DepthTestScope&) = delete;

  private:
    bool enabled;
    bool previous = false;
    cv_graphics_api_t* graphics = nullptr;
};
} // namespace

void RingRenderer_SetQuadSink(ring_quad_sink_t sink, void* user)
{
    s_sink = sink;
    s_sinkUser = user;
}

// Larger rings get finer segments, within 0.04 and 0.2 radians. Diameter 100 works out at about
// 0.449 and is cut to 0.2, diameter 500 gives about 0.09, and 2000 gives about 0.022, raised to
// 0.04. Zero or less takes 0.2.
float RingRenderer::SegmentAngle(int32_t innerDiameter)
{
    float angle = innerDiameter > 0 ? 100.0f * kPi / 7.0f / (float)innerDiameter : 0.2f;
    angle = angle < 0.2f ? angle : 0.2f;
    return angle > 0.04f ? angle : 0.04f;
}

int RingRenderer::DrawBand(int32_t innerDiameter, int32_t thickness, int mode, int parity,
                           const uint32_t& colour, cv_bitmap_t* bandBitmap, float centreX, float centreY,
                           float z, float startAngle, float arcLength, float segmentAngle)
{
    cv_bitmap_t* drawn = bandBitmap != nullptr ? bandBitmap : bitmap;
    // The negated comparisons also refuse NaN, which would pass a plain test for zero or less.
    if (drawn == nullptr || innerDiameter < 0 || !(segmentAngle > 0.0f) || !(arcLength > 0.0f) ||
        !std::isfinite(arcLength) || !std::isfinite(startAngle))
    {
        return 0;
    }
    // A full ring walks one half and draws each segment again turned by pi.
    bool full = arcLength >= 2.0f * kPi;
    // At the default 0.2 a full ring takes 16 segments over the half and so 32 quads. An arc
    // longer than a full turn is drawn as one turn.
    float covered = full ? kPi : arcLength;
    // Thickness is added to the diameter: 100 and 20 give radii 50 and 60. The sum is made in 64
    // bits so that large values cannot overflow.
    float outer = (float)((int64_t)innerDiameter + thickness) * 0.5f;
    // Every mode but 1 runs the quads to the centre, giving a filled disc or wedge.
    float inner = mode == 1 ? (float)innerDiameter * 0.5f : 0.0f;
    float end = startAngle + covered;
    // Counted up front: far from zero, adding a segment may not move the angle at all.
    double wanted = ceil((double)covered / (double)segmentAngle - 1e-6);
    // Compared as a double before the cast, since a huge count would not fit an int. The small
    // subtraction above keeps an exact multiple from gaining a sliver through rounding.
    int segments = wanted < (double)kMaxSegments ? (int)wanted : kMaxSegments;
    int quads = 0;
    for (int k = 0; k < segments; ++k)
    {
        float a = startAngle + (float)k * segmentAngle;
        // The last segment is cut at the end of the arc.
        float b = a + segmentAngle < end ? a + segmentAngle : end;
        // Parity 0 draws the odd segments and parity 1 the even ones; -1 draws them all.
        if (parity == -1 || k % 2 != parity)
        {
            EmitSegment(drawn, colour, centreX, centreY, z, outer, inner, a, b);
            ++quads;
            if (full)
            {
                EmitSegment(drawn, colour, centreX, centreY, z, outer, inner, a + kPi, b + kPi);
                ++quads;
            }
        }
    }
    return quads;
}

int RingRenderer::DrawArc(int32_t innerDiameter, int32_t thickness, const uint32_t& colour, int pieces,
                          cv_bitmap_t* bandBitmap, bool depthTest, float centreX, float centreY, float z,
                          float startAngle, float arcLength, float gap)
{
    if (innerDiameter <= 0 || !std::isfinite(arcLength) || !std::isfinite(startAngle))
    {
        return 0;
    }
    // More than 100 pieces become 100, and fewer than one become 16.
    pieces = pieces > 100 ? 100 : pieces;
    pieces = pieces < 1 ? 16 : pieces;
    float pieceAngle = 2.0f * kPi / (float)pieces;
    if (!(pieceAngle > 0.0f))
    {
        pieceAngle = 0.2617994f;
    }
    DepthTestScope depth(depthTest);
    float segment = SegmentAngle(innerDiameter);
    double wanted = ceil((double)arcLength / (double)pieceAngle - 1e-6);
    int count = wanted < (double)kMaxSegments ? (int)wanted : kMaxSegments;
    float remaining = arcLength;
    int quads = 0;
    for (int k = 0; k < count; ++k)
    {
        float angle = startAngle + (float)k * pieceAngle;
        // The gap is taken from the end of each piece, the last one included. With 16 pieces, an
        // arc of 1.0 and a gap of 0.05, the three pieces cover about 0.343, 0.343 and 0.165. A
        // piece no longer than its gap draws nothing, because DrawBand refuses it.
        float piece = (remaining < pieceAngle ? remaining : pieceAngle) - gap;
        quads += DrawBand(innerDiameter, thickness, 1, -1, colour, bandBitmap, centreX, centreY, z, angle,
                          piece, segment);
        remaining -= pieceAngle;
    }
    return quads;
}

int RingRenderer::DrawRing(int32_t innerDiameter, int32_t thickness, const uint32_t& colour,
                           cv_bitmap_t* bandBitmap, float centreX, float centreY, float z, float startAngle,
                           float arcLength)
{
    // Unlike DrawArc, where the caller chooses, a ring is always drawn with depth testing.
    DepthTestScope depth(true);
    return DrawBand(innerDiameter, thickness, 1, -1, colour, bandBitmap, centreX, centreY, z, startAngle,
                    arcLength, SegmentAngle(innerDiameter));
}
