// Circular bands (rings, arcs, wedges and dashed rings) drawn as textured quads, one bitmap stretched along
// each segment: the markers under actors, the actors' circular indicators and the area-damage waves.
#pragma once

#include <cstdint>

struct cv_bitmap_t;
struct cv_quad_t;

class RingRenderer
{
  public:
    RingRenderer() = default;
    // The bitmap is borrowed: nothing is freed.
    ~RingRenderer() = default;

    void SetBitmap(cv_bitmap_t* newBitmap) { bitmap = newBitmap; }
    cv_bitmap_t* GetBitmap() const { return bitmap; }

    // Mode 1 is a band from the inner diameter out; any other mode a wedge from the centre. Parity -1 draws
    // every segment, 0 or 1 leaves out the segments whose index has that parity. A null bitmap means the
    // renderer's own. Returns the number of quads drawn.
    int DrawBand(int32_t innerDiameter, int32_t thickness, int mode, int parity, const uint32_t& colour,
                 cv_bitmap_t* bandBitmap, float centreX, float centreY, float z, float startAngle,
                 float arcLength, float segmentAngle);
    // The arc length cut into pieces of 2 pi / pieces (at most 100; below 1 gives 16), each shortened by
    // the gap; the depth test on for the call when asked.
    int DrawArc(int32_t innerDiameter, int32_t thickness, const uint32_t& colour, int pieces,
                cv_bitmap_t* bandBitmap, bool depthTest, float centreX, float centreY, float z,
                float startAngle, float arcLength, float gap);
    // A band with the depth test on for the call.
    int DrawRing(int32_t innerDiameter, int32_t thickness, const uint32_t& colour, cv_bitmap_t* bandBitmap,
                 float centreX, float centreY, float z, float startAngle, float arcLength);

    // The segment angle of a ring of that inner diameter: 100 pi / 7 / D, at most 0.2 and at least 0.04.
    static float SegmentAngle(int32_t innerDiameter);

  private:
    cv_bitmap_t* bitmap = nullptr;
};

// Where the quads go: null restores the engine's bitmap quads (tests watch the geometry here).
typedef void (*ring_quad_sink_t)(cv_bitmap_t* bitmap, const cv_quad_t* quad, void* user);
void RingRenderer_SetQuadSink(ring_quad_sink_t sink, void* user);
