// A ring on the ground around an actor showing a value out of a maximum: the shown value glides toward the
// real one, large maxima split the ring into up to three segments, the tint runs from an empty to a full
// colour and a nearly empty ring pulses.
#pragma once

#include <cstdint>

struct cv_bitmap_t;
#include "actors/brains/PlayerServices.h"

// The band through the framework's ring renderer (RingRenderer::DrawArc): the arcs' radius is the ring's
// inner diameter, the sweep cut into that many pieces, each short of the gap. Returns the quads drawn.
int PlayerRing_DrawDefault(const PlayerRingArcs& arcs);

// The part that holds and animates the value.
class AnimatedIndicator
{
  public:
    AnimatedIndicator() = default;
    virtual ~AnimatedIndicator() = default;
    // Called at the end of every update.
    virtual void OnUpdated() {}

    // dt in seconds; a maximum of 0 or less counts as 0.001.
    void Update(float dt, float newValue, float newMax);

    float value = 0.0f;
    float max = 0.0f;
    float shownValue = 0.0f;
    float elapsed = 0.0f;
    bool visible = false;
};

class CircularIndicator : public AnimatedIndicator
{
  public:
    CircularIndicator() = default;
    ~CircularIndicator() override;
    CircularIndicator(const CircularIndicator& other);
    CircularIndicator& operator=(const CircularIndicator& other);

    // colourOverride: three bytes blue, green, red (null: the tint from the fill); brightness multiplies
    // the colour, opacity (0..1) the alpha. Nothing before the first update.
    void Draw(float x, float y, const uint8_t* colourOverride, bool depthTest, float depth, float brightness,
              float opacity);

    // The bands Draw hands to the ring drawer (background first); false when nothing is drawn. A nearly
    // empty ring also has a dark under-stroke, drawn first in normal blending (alpha 0 otherwise).
    bool ComputeArcs(float x, float y, const uint8_t* colourOverride, bool depthTest, float depth,
                     float brightness, float opacity, float cameraDistance, float cameraZ,
                     PlayerRingArcs* background, PlayerRingArcs* fill,
                     PlayerRingArcs* underStroke = nullptr) const;

    // Band bitmap of the ring, loaded at the first draw.
    cv_bitmap_t* bitmap = nullptr;
    uint32_t colourEmpty = 0xFFFF0000u;
    uint32_t colourFull = 0xFF00FF00u;
    float thickness = 20.0f;
    float radius = 40.0f;
    float unitsPerSegment = 400.0f;
};
