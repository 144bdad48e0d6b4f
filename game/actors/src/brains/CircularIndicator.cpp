/*
 * Animates a value and draws it as a segmented ring. Update moves the shown value towards the real
 * one and advances the clock that drives the pulse. Draw then loads the bitmap if needed, gathers
 * the camera figures and has ComputeArcs turn the state into arc descriptions. Those go to the
 * installed drawRingArcs service, or to PlayerRing_DrawDefault when there is none. ComputeArcs
 * itself draws nothing and changes no member.
 */
#include "actors/brains/CircularIndicator.h"

#include <cmath>

#include "actors/brains/PlayerServices.h"
#include "cv/BitmapTable.h"
#include "cv/HighLevelRenderer.h"
#include "cv/MathUtil.h"
#include "framework/RingRenderer.h"
#include "world/Stage.h"
#include "world/StageServices.h"

namespace
{
constexpr float kPi = 3.14159265358979f;
// Graphics cache mode of HUD bitmaps.
constexpr int kBitmapCacheMode = 4;
// World units the dark band under a nearly empty ring reaches past each edge of the ring's band.
constexpr int32_t kUnderStrokeReach = 4;
} // namespace

void AnimatedIndicator::Update(float dt, float newValue, float newMax)
{
    visible = true;
    if (newMax <= 0.0f)
    {
        // Keeps the maximum positive, since ComputeArcs divides by it and refuses to draw when it
        // is not above zero.
        newMax = 0.001f;
    }
    value = newValue;
    max = newMax;
    elapsed += dt;
    if (shownValue != newValue)
    {
        // The shown value crosses the full range in one unit of dt. With a maximum of 100 and dt
        // 0.1 the step is 10, so 50 reaches 75 as 60, 70, 75; the last step is cut short so that
        // it cannot overshoot.
        float step = newMax * dt;
        if (shownValue < newValue)
        {
            shownValue = shownValue + step >= newValue ? newValue : shownValue + step;
        }
        else
        {
            shownValue = shownValue - step <= newValue ? newValue : shownValue - step;
        }
    }
    // When the maximum drops below the shown value, the display jumps to the new value instead of
    // sliding down from outside the range.
    if (shownValue > newMax)
    {
        shownValue = newValue;
    }
    OnUpdated();
}

CircularIndicator::~CircularIndicator()
{
    // Each indicator releases the reference it loaded itself, which is why copying must not share
    // the pointer.
    if (bitmap != nullptr)
    {
        CV_Graphics_ReleaseBitmap(bitmap);
    }
}

CircularIndicator::CircularIndicator(const CircularIndicator& other) : AnimatedIndicator(other)
{
    // The copy loads its own reference at its first draw.
    bitmap = nullptr;
    colourEmpty = other.colourEmpty;
    colourFull = other.colourFull;
    thickness = other.thickness;
    radius = other.radius;
    unitsPerSegment = other.unitsPerSegment;
}

CircularIndicator& CircularIndicator::operator=(const CircularIndicator& other)
{
    if (this != &other)
    {
        // The bitmap is deliberately not assigned: this object keeps the reference it already
        // holds.
        AnimatedIndicator::operator=(other);
        colourEmpty = other.colourEmpty;
        colourFull = other.colourFull;
        thickness = other.thickness;
        radius = other.radius;
        unitsPerSegment = other.unitsPerSegment;
    }
    return *this;
}

bool CircularIndicator::ComputeArcs(float x, float y, const uint8_t* colourOverride, bool depthTest,
                                    float depth, float brightness, float opacity, float cameraDistance,
                                    float cameraZ, PlayerRingArcs* background, PlayerRingArcs* fill,
                                    PlayerRingArcs* underStroke) const
{
    // Written as negated comparisons so that NaN is refused too. On false the output arcs are left
    // untouched.
    if (!visible || !(max > 0.0f) || !(unitsPerSegment > 0.0f))
    {
        return false;
    }
    float f = Clamp(shownValue / max, 0.0f, 1.0f);
    uint32_t r, g, b;
    if (colourOverride != nullptr)
    {
        // The override is stored blue, green, red, and is used as it is, without the brightness
        // factor.
        b = colourOverride[0];
        g = colourOverride[1];
        r = colourOverride[2];
    }
    else
    {
        auto channel = [&](int shift)
        {
            float e = (float)((colourEmpty >> shift) & 0xFF);
            float full = (float)((colourFull >> shift) & 0xFF);
            // Blends one channel from the empty to the full colour: from 0 to 255 at half full and
            // brightness 1 gives 127.5, truncated to 127.
            float c = ((1.0f - f) * e + f * full) * brightness;
            return (uint32_t)Clamp(truncf(c), 0.0f, 255.0f);
        };
        r = channel(16);
        g = channel(8);
        b = channel(0);
    }
    float alpha = truncf(opacity * 127.0f);
    // One segment for each started unitsPerSegment, held between 1 and 3: a maximum of 150 with
    // 100 units per segment gives 2.
    int segments = (int)ceilf(max / unitsPerSegment);
    segments = segments > 3 ? 3 : (segments < 1 ? 1 : segments);
    // A nearly empty ring pulses between 0.27 and the steady 0.6: lower, an additive red is lost on a lit
    // floor exactly when the player needs to see it.
    const bool low = f < 0.2f;
    float pulse = low ? sinf(10.0f * elapsed) / 6.0f + 0.43333334f : 0.6f;
    float k = 1.0f;
    if (cameraDistance > 0.0f)
    {
        // Widens the band for a camera far along negative z. At distance 1500 and z -2500 the
        // factor is (1500 + 900) / 1500 = 1.6; the clamp keeps it from going below 1 or above 3.
        k = Clamp((cameraDistance - 0.9f * (cameraZ + cameraDistance)) / cameraDistance, 1.0f, 3.0f);
    }
    PlayerRingArcs arcs;
    arcs.radius = (int32_t)truncf(radius);
    arcs.bandWidth = (int32_t)truncf(k * thickness);
    arcs.arcs = segments;
    arcs.depthTest = depthTest;
    arcs.centreX = x;
    arcs.centreY = y;
    arcs.depth = depth;
    arcs.startAngle = kPi / 4.0f;
    // A single segment is a closed ring and needs no gap.
    arcs.gap = segments > 1 ? kPi / 32.0f : 0.0f;
    arcs.bitmap = bitmap;
    uint32_t rgb = (r << 16) | (g << 8) | b;
    *background = arcs;
    background->sweep = 2.0f * kPi;
    // At opacity 1, alpha is 127; with the steady pulse of 0.6 the background gets 57 and the fill
    // 76, so the filled part stands out.
    background->colour = ((uint32_t)Clamp(floorf(alpha * 0.5f * (pulse + 0.3f)), 0.0f, 255.0f) << 24) | rgb;
    *fill = arcs;
    fill->sweep = f * 2.0f * kPi;
    fill->colour = ((uint32_t)Clamp(floorf(pulse * alpha), 0.0f, 255.0f) << 24) | rgb;
    if (underStroke != nullptr)
    {
        // Under a nearly empty ring, a steady dark band a little wider than it (drawn in normal blending):
        // the red then shows on light floors as well as on dark ones.
        *underStroke = arcs;
        // The radius and band width count as diameters.
        underStroke->radius = arcs.radius - 2 * kUnderStrokeReach;
        // With radius 100 and band 20, read as diameters, the ring spans 50 to 60. The stroke gets
        // 92 and 36, so it spans 46 to 64, which is 4 units past each edge.
        underStroke->bandWidth = arcs.bandWidth + 4 * kUnderStrokeReach;
        underStroke->sweep = 2.0f * kPi;
        // A zero colour tells Draw to skip the stroke.
        underStroke->colour = low ? (uint32_t)Clamp(floorf(alpha), 0.0f, 255.0f) << 24 : 0u;
    }
    return true;
}

void CircularIndicator::Draw(float x, float y, const uint8_t* colourOverride, bool depthTest, float depth,
                             float brightness, float opacity)
{
    const PlayerServices& services = Actors_GetPlayerServices();
    if (!visible)
    {
        return;
    }
    // Must come before ComputeArcs, which copies the pointer into the arcs.
    if (bitmap == nullptr)
    {
        bitmap = CV_Graphics_LoadBitmap("ui/gfx/grey.png", kBitmapCacheMode);
    }
    float distance =
        services.getCameraDistance != nullptr ? services.getCameraDistance(services.user) : 1500.0f;
    float cameraZ = 0.0f;
    Stage* stage = GetCurrentStage();
    if (stage != nullptr && stage->GetMainCamera() != nullptr)
    {
        cameraZ = stage->GetMainCamera()->transform.worldPosition.z;
    }
    PlayerRingArcs background;
    PlayerRingArcs fill;
    PlayerRingArcs underStroke;
    if (!ComputeArcs(x, y, colourOverride, depthTest, depth, brightness, opacity, distance, cameraZ,
                     &background, &fill, &underStroke))
    {
        return;
    }
    auto draw = [&](const PlayerRingArcs& arcs)
    {
        if (services.drawRingArcs != nullptr)
        {
            services.drawRingArcs(&arcs, services.user);
            return;
        }
        PlayerRing_DrawDefault(arcs);
    };
    // The dark band goes first, in normal blending, so that the ring lands on top of it.
    if ((underStroke.colour >> 24) != 0)
    {
        CV_Graphics_SetBlendMode(1);
        draw(underStroke);
    }
    CV_Graphics_SetBlendMode(2);
    draw(background);
    draw(fill);
}

int PlayerRing_DrawDefault(const PlayerRingArcs& arcs)
{
    // Without a bitmap nothing is drawn and the result is 0.
    if (arcs.bitmap == nullptr)
    {
        return 0;
    }
    RingRenderer ring;
    ring.SetBitmap(arcs.bitmap);
    return ring.DrawArc(arcs.radius, arcs.bandWidth, arcs.colour, arcs.arcs, nullptr, arcs.depthTest,
                        arcs.centreX, arcs.centreY, arcs.depth, arcs.startAngle, arcs.sweep, arcs.gap);
}
