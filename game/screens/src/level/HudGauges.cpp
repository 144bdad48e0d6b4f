// The HUD's gauges and overlays: the mech charge widget, progress bars, monster health bars and aura markers,
// the players' reload ring, aim dot and ability counter, and the powerup timers of the panels.
#include <cmath>
#include <cstring>

#include "HudDraw.h"
#include "cv/BlendMode.h"
#include "cv/MathUtil.h"
#include "cv/String.h"
#include "framework/RingRenderer.h"
#include "framework/screens/ScreenManager.h"
#include "screens/level/Hud.h"

namespace
{
const float kPi = 3.14159265358979f;
// Start and end lie one full turn apart (1.9707963 + 4.312389 = 6.2831853), so the ring's backdrop
// closes. Move both by the same amount.
const float kReloadRingStart = -1.9707963f;
const float kReloadRingEnd = 4.312389f;
const int kMaxPowerups = 16;
// Sizes the stack arrays in DrawPie; the highest vertex index, 513, fits the 16-bit indices
// easily.
const int kMaxPieSegments = 512;

// Clamps and then cuts off the fraction: 300 gives 255, -4 gives 0 and 127.5 gives 127. Clamping
// first matters, as converting a negative float to unsigned is undefined.
uint32_t Byte(float value)
{
    float v = value < 0.0f ? 0.0f : (value > 255.0f ? 255.0f : value);
    return (uint32_t)v;
}

// Each part must already be in 0..255, or it spills into its neighbour; Byte sees to that for
// computed values.
uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// The colour's own alpha is not used, so callers that want it multiply it into alphaFactor, as
// DrawReloadRing does.
uint32_t ColourArgb(const Color& colour, float alphaFactor)
{
    return Argb(Byte(alphaFactor * 255.0f), Byte(colour.r * 255.0f), Byte(colour.g * 255.0f),
                Byte(colour.b * 255.0f));
}

// The overlays' bitmaps, loaded on first use and held while the program runs.
cv_bitmap_t* Named(const char* name)
{
    struct Entry
    {
        // Only the pointer is kept, so names must live as long as the program; the callers pass
        // string literals.
        const char* name;
        cv_bitmap_t* bitmap;
        bool tried;
    };
    static Entry entries[16] = {};
    for (Entry& entry : entries)
    {
        if (entry.name != nullptr && strcmp(entry.name, name) == 0)
        {
            // A load that failed is remembered through tried and not repeated on each frame.
            if (entry.bitmap == nullptr && !entry.tried)
            {
                entry.bitmap = hud::Load(name);
                entry.tried = true;
            }
            return entry.bitmap;
        }
        // Entries fill from the front and are never removed, so the first empty one proves the
        // name is new.
        if (entry.name == nullptr)
        {
            entry.name = name;
            entry.bitmap = hud::Load(name);
            entry.tried = true;
            return entry.bitmap;
        }
    }
    // Reached only when all 16 entries hold other names; the result is then not remembered, so
    // raise the table's size when more pictures are added.
    return hud::Load(name);
}

// Maps a local point p to p * scale + (x, y). The offset sits in the fourth column and is not
// scaled itself.
Matrix4 TranslateScale(float x, float y, float scale)
{
    Matrix4 m;
    m.At(0, 0) = scale;
    m.At(1, 1) = scale;
    m.At(0, 3) = x;
    m.At(1, 3) = y;
    return m;
}

void SetCompProperty(UIComp* comp, const char* property, const char* value)
{
    if (comp != nullptr && comp->FindProperty(property) != nullptr)
    {
        comp->SetPropertyValueFromString(property, value);
    }
}

// A ring band of the bitmap around (x, y) through the framework's ring renderer: inner radius, band width.
void DrawRing(cv_bitmap_t* bitmap, float x, float y, float innerRadius, float bandWidth)
{
    if (bitmap == nullptr || innerRadius <= 0.0f)
    {
        return;
    }
    RingRenderer ring;
    const uint32_t white = 0xFFFFFFFFu;
    // The renderer takes the inner diameter as a whole number, so a radius of 33.75 becomes 67.
    ring.DrawRing((int32_t)(2.0f * innerRadius), (int32_t)bandWidth, white, bitmap, x, y, 0.0f, 0.0f, 2.0f * kPi);
}
} // namespace

int Hud::MechPieces(float displayed, int partCount)
{
    // One piece for each full 5 units of charge: 4 gives none, 27 gives 5 and 30 gives 6. The
    // result is kept within the number of loaded parts, as it is used to index them.
    int pieces = (int)floorf(0.2f * displayed);
    pieces = pieces < 0 ? 0 : pieces;
    return pieces < partCount ? pieces : partCount;
}

// Draws the custom content of a stage component, chosen by its name; other names draw nothing.
// UpdateLayout shows just one of the two mech places and sets the anchor to suit it.
void Hud::DrawStageComponent(UIComp* comp)
{
    if (comp == nullptr)
    {
        return;
    }
    if (strcmp(comp->name.CStr(), "mech_place") == 0)
    {
        DrawMechWidget();
    }
    else if (strcmp(comp->name.CStr(), "mech_place_gamepad") == 0)
    {
        // Drawn in the component's own frame, around its centre.
        float saved[2] = {mechAnchor[0], mechAnchor[1]};
        hud::PushWorld(comp->GetWorldMatrix() * TranslateScale(comp->width_before_scaling * 0.5f,
                                                               comp->height_before_scaling * 0.5f, 1.0f));
        // A zero anchor makes DrawMechWidget draw around the origin of the pushed transform. The
        // saved anchor comes back afterwards.
        mechAnchor[0] = mechAnchor[1] = 0.0f;
        DrawMechWidget();
        mechAnchor[0] = saved[0];
        mechAnchor[1] = saved[1];
        hud::PopWorld();
    }
}

// Moves the shown charge towards the real one, then draws the frame with its charge pieces, or the
// draining parts while someone rides the mech. Both the depth and the charge display carry state,
// so it should run once per frame.
void Hud::DrawMechWidget()
{
    HudGame* g = GetGame();
    ScreenManager& manager = GetScreenManager();
    float savedDepth = hud::GetDepth();
    hud::SetTextAlign(0);
    hud::SetBlendMode(CV_BLEND_MODE_NORMAL);
    hud::SetAlpha(1.0f);
    hud::SetWhite();

    float energy = g->GetMechEnergy();
    float maximum = g->GetMechMaximumEnergy();
    uint32_t now = g->GetStageTime();
    // Zero on the first draw and when the stage clock has gone back, as in a new stage; the
    // unsigned subtraction would otherwise wrap to a huge time.
    uint32_t elapsedMs = mechDrawn && now >= lastMechDrawTime ? now - lastMechDrawTime : 0;
    lastMechDrawTime = now;
    mechDrawn = true;
    if (energy > displayedCharge)
    {
        // Aims one unit beyond the real energy, so the display reaches it instead of creeping
        // closer forever. From 10 towards 20 in 16 ms: 10 + 11 * 16 * 0.008 = 11.408.
        float next = displayedCharge + (energy + 1.0f - displayedCharge) * (float)elapsedMs * 0.008f;
        displayedCharge = next < energy ? next : energy;
    }
    else if (energy < displayedCharge)
    {
        // A drop shows at once; only a rise is animated.
        displayedCharge = energy;
    }
    UIComp* emitter = stageScreen != nullptr ? stageScreen->GetComp("MechEmitter") : nullptr;
    auto setEmitter = [&](bool on)
    {
        SetCompProperty(emitter, "active", on ? "1" : "0");
        SetCompProperty(emitter, "emitter.emitting", on ? "1" : "0");
    };
    // Comes after the charge update, so the shown value and the clock stay current while the mech
    // is disabled. This early return has to restore the depth itself.
    if (g->IsMechDisabled())
    {
        setEmitter(false);
        hud::SetDepth(savedDepth);
        return;
    }
    float fraction = maximum > 0.0f ? displayedCharge / maximum : 0.0f;
    // At full charge the prompt swells with the cycle: 1.75 at its start, 2.25 in the middle.
    float pulse = fraction >= 1.0f ? 1.75f + 0.5f * sinf(kPi * manager.secondCycle) : 1.75f;
    float size = 0.2f;
    // A real anchor means screen coordinates, so the size follows the UI scale. At a zero anchor
    // the pushed component transform does the scaling and the size stays at 0.2.
    if (mechAnchor[0] != 0.0f || mechAnchor[1] != 0.0f)
    {
        size = g->ProductFeatureExists("VIRTUAL_CONTROLS")
                   ? 0.65f * manager.uiScale * g->GetVirtualButtonScale()
                   : 0.35f * manager.uiScale;
    }
    else
    {
        hud::SetDepth(0.0f);
    }
    bool riding = false;
    for (int i = 0; i < g->GetPlayerCount(); ++i)
    {
        riding = riding || g->IsRidingMech(i);
    }
    float x = mechAnchor[0];
    float y = mechAnchor[1];
    if (!riding)
    {
        int pieces = MechPieces(displayedCharge, mechPartCount);
        bool touch = g->UsesTouchControls();
        // More than five pieces means the mech is ready. Touch players have no prompt to see, so
        // the widget itself pulses between alpha 0.4 and 1.
        if (pieces > 5 && touch)
        {
            hud::SetAlpha(0.7f + 0.3f * sinf(kTwoPi * manager.secondCycle));
        }
        hud::DrawBitmapRS(mechFrame, x, y, 0.0f, size);
        for (int i = 0; i < pieces; ++i)
        {
            hud::DrawBitmapRS(mechParts[i], x, y, 0.0f, size);
        }
        hud::SetAlpha(1.0f);
        setEmitter(pieces > 5);
        if (pieces > 5 && !touch)
        {
            String prompt = g->GetActionPrompt(0, "use");
            hud::SetTextAlign(12);
            hud::SetTextTransform(size * pulse, size * pulse, 0.0f);
            hud::DrawText(g->GetFont(0), x, y, prompt.CStr());
            // The text scale lasts beyond this call, so it is reset before other text is drawn.
            hud::SetTextTransform(1.0f, 1.0f, 0.0f);
        }
    }
    else
    {
        g->SetVirtualButtonEnabled("USE", g->GetBatteryCount() > 3);
        setEmitter(false);
        for (int i = 0; i < mechPartCount; ++i)
        {
            // DrawPartialBitmap multiplies by the UI scale again, so it is divided out here: size
            // 0.7 at scale 2 goes in as 0.35 and is drawn at 0.7.
            DrawPartialBitmap(mechParts[i], x, y, Clamp01(fraction), size / manager.uiScale);
        }
    }
    hud::SetDepth(savedDepth);
}

// Draws the whole picture faintly and the lower part, as much as fraction says, once more on top.
// The scale is relative to the UI scale, and (x, y) is the picture's centre.
void Hud::DrawPartialBitmap(cv_bitmap_t* bitmap, float x, float y, float fraction, float scale)
{
    if (bitmap == nullptr)
    {
        return;
    }
    float s = GetScreenManager().uiScale * scale;
    hud::SetAlpha(0.2f);
    hud::DrawBitmapRS(bitmap, x, y, 0.0f, s);
    float w = (float)bitmap->width;
    float h = (float)bitmap->height;
    // The section starts this far into the picture: 40 high with a fraction of 0.25 gives 30, so
    // rows 30 to 40 are drawn brighter.
    float top = h * (1.0f - Clamp01(fraction));
    // The section call works in the bitmap's own pixels, so the transform moves the picture's
    // corner to its place and scales from there.
    hud::PushWorld(TranslateScale(x - 0.5f * w * s, y - 0.5f * h * s, s));
    hud::SetAlpha(0.3f);
    cv_graphics_api_t* gfx = hud::Gfx();
    // At fraction 0 the section would have no height, so it is left out.
    if (gfx != nullptr && gfx->DrawBitmapSection != nullptr && top < h)
    {
        float left = 0.0f;
        gfx->DrawBitmapSection(bitmap, &left, &top, &left, &top, &w, &h);
    }
    hud::PopWorld();
    hud::SetAlpha(1.0f);
}

void Hud::DrawProgressBar(cv_bitmap_t* background, cv_bitmap_t* fill, uint32_t argb, float x, float y,
                          float progress, float alpha, float width, float height)
{
    progress = Clamp01(progress);
    hud::SetAlpha(alpha);
    hud::SetColor((float)((argb >> 16) & 255) / 255.0f, (float)((argb >> 8) & 255) / 255.0f,
                  (float)(argb & 255) / 255.0f);
    hud::DrawQuad(background, hud::MakeQuad(x, y, width, height, argb));
    hud::SetAlpha(1.0f);
    // Width and texture range are cut by the same progress, so the fill is uncovered and not
    // squeezed: at 0.25 a 200 wide bar draws 50 with u from 0 to 0.25. The fill keeps the alpha
    // byte but is white, so only the background is tinted.
    hud::DrawQuad(fill, hud::MakeQuad(x, y, width * progress, height, (argb & 0xff000000u) | 0x00ffffffu,
                                      0.0f, 0.0f, progress, 1.0f));
    hud::SetWhite();
}

// Like DrawProgressBar, but untinted and sized by the bitmaps themselves; background and fill
// share a corner and each keeps its own size.
void Hud::DrawProgressMeter(cv_bitmap_t* background, cv_bitmap_t* fill, float x, float y, float progress)
{
    if (background == nullptr || fill == nullptr)
    {
        return;
    }
    progress = Clamp01(progress);
    hud::DrawQuad(background,
                  hud::MakeQuad(x, y, (float)background->width, (float)background->height, 0xffffffffu));
    hud::DrawQuad(fill, hud::MakeQuad(x, y, (float)fill->width * progress, (float)fill->height, 0xffffffffu,
                                      0.0f, 0.0f, progress, 1.0f));
    hud::SetWhite();
}

void Hud::DrawFramedBar(cv_bitmap_t* bitmap, uint32_t argb, float x, float y, float progress, float alpha,
                        float width, float height)
{
    if (bitmap == nullptr)
    {
        return;
    }
    progress = Clamp01(progress);
    hud::SetAlpha(alpha);
    // One bitmap holds both pictures: frame 0 is the empty bar, frame 1 the fill.
    hud::SetFrame(bitmap, 0);
    hud::DrawQuad(bitmap, hud::MakeQuad(x, y, width, height, argb));
    hud::SetFrame(bitmap, 1);
    hud::DrawQuad(bitmap, hud::MakeQuad(x, y, width * progress, height, argb, 0.0f, 0.0f, progress, 1.0f));
    // The bitmap is shared, so the next user must find it back on frame 0.
    hud::SetFrame(bitmap, 0);
    hud::SetAlpha(1.0f);
}

// Decides whether an actor gets a bar and how it looks, without drawing. When it returns false the
// outputs are left untouched.
bool Hud::HealthBarLook(const HudActorView& view, float* progress, uint32_t* argb, float* width,
                        float* height)
{
    float h = view.hitPoints;
    float m = view.maxHitPoints;
    // Ordinary monsters get a bar only below 95 percent health, which keeps unhurt ones clear of
    // it; statues show theirs even when full.
    if (!view.live || h <= 0.0f || m <= 0.0f || view.indestructible || view.boss ||
        (h >= 0.95f * m && !view.statue))
    {
        return false;
    }
    // Health maps to a bar between 0.05 and 0.95, so a sliver remains near death. At half health f
    // is 0.45 and p is 0.5, which makes red and green both full: yellow. More health lowers the
    // red, less lowers the green.
    float f = 0.9f * h / m;
    float p = f + 0.05f;
    *progress = p;
    *argb = Argb(view.statue ? 196u : 216u, Byte(Clamp01(1.9f - 2.0f * f) * 255.0f),
                 Byte(Clamp01(2.0f * p) * 255.0f), 0u);
    *width = view.statue ? 50.0f : 25.0f;
    *height = view.statue ? 12.0f : 6.0f;
    return true;
}

void Hud::DrawHealthBar(SOActor* actor)
{
    HudActorView view;
    // The view is only read when the game could describe the actor.
    if (actor != nullptr && GetGame()->DescribeActor(actor, &view))
    {
        DrawHealthBarFor(view);
    }
}

void Hud::DrawHealthBarFor(const HudActorView& view)
{
    float progress = 0.0f;
    uint32_t argb = 0;
    float width = 0.0f;
    float height = 0.0f;
    if (!HealthBarLook(view, &progress, &argb, &width, &height))
    {
        return;
    }
    float savedDepth = hud::GetDepth();
    hud::SetBlendMode(CV_BLEND_MODE_NORMAL);
    hud::SetDepth(-100.0f);
    // Half the width is taken off x to centre the bar on the actor; y is shifted by 0.4 of the
    // bounding radius, so it follows the actor's size.
    DrawFramedBar(Named("ui/gfx/health-bar.bms"), argb, view.x - 0.5f * width,
                  view.y - 0.4f * view.boundingRadius, progress, 0.3f, width, height);
    hud::SetDepth(savedDepth);
}

void Hud::DrawActorMarkers(SOActor* actor, int auraBits)
{
    HudActorView view;
    if (actor != nullptr && auraBits != 0 && GetGame()->DescribeActor(actor, &view))
    {
        DrawActorMarkersFor(view, auraBits);
    }
}

// Each bit of auraBits adds its own marker, and several can be drawn together. Blocks that switch
// to additive blending go back to normal before the next one.
void Hud::DrawActorMarkersFor(const HudActorView& view, int auraBits)
{
    if (auraBits == 0)
    {
        return;
    }
    float p = GetScreenManager().secondCycle;
    float savedDepth = hud::GetDepth();
    float x = view.x;
    float y = view.y;
    if (auraBits & 2)
    {
        hud::SetDepth(0.01f);
        hud::SetBlendMode(CV_BLEND_MODE_ADDITIVE);
        hud::SetAlpha(0.6f);
        cv_bitmap_t* cone = Named("effects/gfx/pyro-cone.png");
        hud::DrawBitmapRS(cone, x, y, kTwoPi * p, 0.3f);
        // The second cone turns the other way and is a little larger, so the two do not cover each
        // other.
        hud::DrawBitmapRS(cone, x, y, kTwoPi * (1.0f - p), 0.35f);
        hud::SetBlendMode(CV_BLEND_MODE_NORMAL);
    }
    if (auraBits & 4)
    {
        hud::SetDepth(0.01f);
        hud::SetAlpha(0.4f);
        cv_bitmap_t* lightning = Named("effects/gfx/lightning.bms");
        // Each angle covers a whole number of turns per cycle (1, 2, -3 and 5), so nothing jumps
        // when the cycle starts over.
        const float angles[4] = {kTwoPi * p, 2.0f * kTwoPi * p, (3.0f - 3.0f * p) * kTwoPi,
                                 5.0f * kTwoPi * p};
        const float scales[4] = {0.1f, 0.15f, 0.15f, 0.15f};
        for (int frame = 0; frame < 4; ++frame)
        {
            hud::SetFrame(lightning, frame);
            hud::DrawBitmapRS(lightning, x, y, angles[frame], scales[frame]);
        }
        hud::SetFrame(lightning, 0);
    }
    if (auraBits & 1)
    {
        hud::SetDepth(0.01f);
        hud::SetBlendMode(CV_BLEND_MODE_ADDITIVE);
        hud::SetAlpha(0.4f);
        hud::DrawBitmapRS(Named("effects/gfx/altar2.jpg"), x, y, kTwoPi * p, 0.005f * view.boundingRadius);
        hud::SetBlendMode(CV_BLEND_MODE_NORMAL);
    }
    if (auraBits & 8)
    {
        hud::SetBlendMode(CV_BLEND_MODE_ADDITIVE);
        // Small actors get the ring of a 75 radius, so its inner radius is never below 33.75.
        float radius = view.collisionRadius > 75.0f ? view.collisionRadius : 75.0f;
        DrawRing(Named("ui/gfx/teeth.png"), x, y, 0.45f * radius, 10.0f);
        hud::SetBlendMode(CV_BLEND_MODE_NORMAL);
    }
    hud::SetAlpha(1.0f);
    hud::SetDepth(savedDepth);
}

// Draws a slice of the bitmap as a triangle fan, from startAngle to endAngle in radians. An empty
// or reversed range draws nothing, which also keeps the segment count positive.
void Hud::DrawPie(cv_bitmap_t* bitmap, uint32_t argb, float x, float y, float scale, float startAngle,
                  float endAngle)
{
    if (bitmap == nullptr || endAngle <= startAngle)
    {
        return;
    }
    float rx = 0.5f * scale * (float)bitmap->width;
    float ry = 0.5f * scale * (float)bitmap->height;
    // An odd-sized bitmap has its middle in the centre of a pixel, so the fan moves by half a
    // pixel.
    float cx = x - ((bitmap->width & 1) != 0 ? 0.5f : 0.0f);
    float cy = y - ((bitmap->height & 1) != 0 ? 0.5f : 0.0f);
    // Larger slices get more segments: a full turn of a 64 by 64 picture at scale 1 gives 64 + 5 =
    // 69. The 5 keeps narrow slices round.
    int segments = (int)((endAngle - startAngle) / kTwoPi * (rx + ry) + 5.0f);
    segments = segments > kMaxPieSegments ? kMaxPieSegments : segments;
    // Room for the centre and one rim point more than there are segments.
    cv_vertex_2d_t vertices[kMaxPieSegments + 2];
    uint16_t indices[kMaxPieSegments * 3];
    vertices[0] = {cx, cy, 0.0f, argb, 0.5f, 0.5f};
    for (int i = 0; i <= segments; ++i)
    {
        float a = startAngle + (endAngle - startAngle) * (float)i / (float)segments;
        // The texture point uses the same angle as the position, so the slice uncovers the picture
        // and does not turn or stretch it.
        vertices[i + 1] = {cx + cosf(a) * rx,     cy + sinf(a) * ry,    0.0f, argb,
                           0.5f + 0.5f * cosf(a), 0.5f + 0.5f * sinf(a)};
    }
    for (int i = 0; i < segments; ++i)
    {
        indices[i * 3] = 0;
        indices[i * 3 + 1] = (uint16_t)(i + 1);
        indices[i * 3 + 2] = (uint16_t)(i + 2);
    }
    hud::DrawTriangles(bitmap, vertices, segments + 2, indices, segments * 3);
}

// Draws a faint full ring and over it a bright arc for the share of the reload that remains.
// Returns whether anything was drawn, which is false once nothing remains.
bool Hud::DrawReloadRing(float x, float y, float remaining, const Color& colour)
{
    if (remaining <= 0.0f)
    {
        return false;
    }
    cv_bitmap_t* ring = Named("ui/gfx/reload_ring.png");
    float savedDepth = hud::GetDepth();
    hud::SetDepth(-60.0f);
    DrawPie(ring, ColourArgb(colour, 0.11f * colour.a), x, y, 1.0f, kReloadRingStart, kReloadRingEnd);
    hud::SetBlendMode(CV_BLEND_MODE_ADDITIVE);
    // The arc shares the backdrop's start, so as the time runs out its far end moves back to that
    // point; 0.25 remaining leaves a quarter turn.
    DrawPie(ring, ColourArgb(colour, 0.5f * colour.a), x, y, 1.0f, kReloadRingStart,
            kReloadRingStart + kTwoPi * Clamp01(remaining));
    hud::SetBlendMode(CV_BLEND_MODE_NORMAL);
    hud::SetAlpha(1.0f);
    hud::SetWhite();
    hud::SetDepth(savedDepth);
    return true;
}

void Hud::DrawAimDot(float x, float y, const Color& colour)
{
    // Init normally loads it; this covers a draw after Clear or after a failed load.
    if (aimingDot == nullptr)
    {
        aimingDot = hud::Load("ui/gfx/aiming_dot.png");
    }
    float savedDepth = hud::GetDepth();
    hud::SetDepth(-60.0f);
    hud::SetColor(colour.r, colour.g, colour.b);
    hud::SetAlpha(1.0f);
    hud::DrawBitmapRS(aimingDot, x, y, 0.0f, 1.0f);
    hud::SetBlendMode(CV_BLEND_MODE_ADDITIVE);
    hud::SetAlpha(0.6f);
    // The same dot again with additive blending, which brightens it over the first pass.
    hud::DrawBitmapRS(aimingDot, x, y, 0.0f, 1.0f);
    hud::SetBlendMode(CV_BLEND_MODE_NORMAL);
    hud::SetAlpha(1.0f);
    hud::SetWhite();
    hud::SetDepth(savedDepth);
}

void Hud::DrawAbilityCount(int player, float x, float y, const Color& colour)
{
    HudGame* g = GetGame();
    int count = g->GetAbilityActivationsLeft(player);
    const char* icon = g->GetAbilityIconPath(player);
    if (count < 1 || icon == nullptr)
    {
        return;
    }
    String text;
    // The icon is placed in the text by markup, so count and picture are laid out in one DrawText
    // call.
    text.AssignFormat("%d|img src='%s' scale=0.33|", count, icon);
    float savedDepth = hud::GetDepth();
    hud::SetDepth(-60.0f);
    if (g->GetPlayerCount() > 1)
    {
        hud::SetColor(colour.r, colour.g, colour.b);
    }
    else
    {
        hud::SetWhite();
    }
    hud::DrawText(g->GetFont(0), x + 15.0f, y + 15.0f, text.CStr());
    hud::SetWhite();
    hud::SetDepth(savedDepth);
}

void Hud::DrawPowerupTimers(int slot)
{
    if (slot < 0 || slot >= kSlots || slots[slot].powerups == nullptr)
    {
        return;
    }
    HudGame* g = GetGame();
    HudPowerup powerups[kMaxPowerups];
    int count = g->GetPowerups(slot, powerups, kMaxPowerups);
    // The first icon sets the scale of the whole row, so without it, or with a height of 0, there
    // is nothing to divide by.
    if (count <= 0 || powerups[0].icon == nullptr || powerups[0].icon->height <= 0)
    {
        return;
    }
    ScreenManager& manager = GetScreenManager();
    hud::SetAlpha(1.0f);
    // Fits the icon's height to the component on screen: a component 32 high at UI scale 2 with an
    // icon 64 high gives 1.
    float iconScale =
        slots[slot].powerups->height_before_scaling * manager.uiScale / (float)powerups[0].icon->height;
    float w = (float)powerups[0].icon->width;
    float h = (float)powerups[0].icon->height;
    bool even = (slot & 1) == 0;
    bool below = slot >= 2 || g->ProductFeatureExists("HIDE_COOP");
    // Icons are drawn around their centre, so the first moves half its size away from the anchor,
    // in the direction its row grows.
    float x = slots[slot].powerupsAnchor[0] + (even ? 0.5f : -0.5f) * iconScale * w;
    float y = slots[slot].powerupsAnchor[1] + (below ? 0.5f : -0.5f) * iconScale * h;
    uint32_t now = g->GetStageTime();
    for (int i = 0; i < count; ++i)
    {
        const HudPowerup& powerup = powerups[i];
        if (powerup.icon == nullptr)
        {
            continue;
        }
        // Converted to float before subtracting, so a time past the end gives a negative share
        // instead of wrapping. Start 1000, end 5000 and now 4000 leave 0.25; DrawPartialBitmap
        // clamps the rest.
        float span = (float)powerup.end - (float)powerup.start;
        float fraction = span > 0.0f ? ((float)powerup.end - (float)now) / span : 0.0f;
        DrawPartialBitmap(powerup.icon, x, y, fraction, iconScale / manager.uiScale);
        // Advances by this icon's own width plus a fixed gap of 10. An icon that is null was
        // skipped above and leaves no hole in the row.
        float step = iconScale * (float)powerup.icon->width + 10.0f;
        x += even ? step : -step;
    }
}

void Hud::DrawBossHealthBar(float x, float y, float progress, float alpha)
{
    cv_bitmap_t* panel = Named("ui/gfx/boss-health-panel.png");
    cv_bitmap_t* full = Named("ui/gfx/boss-health-panel-full.png");
    if (panel == nullptr || full == nullptr)
    {
        return;
    }
    float s = 0.75f * GetScreenManager().uiScale;
    float w = (float)panel->width * s;
    float h = (float)panel->height * s;
    uint32_t argb = Argb(Byte(alpha * 255.0f), 255u, 255u, 255u);
    // The bar takes a corner position, so half the size is taken off to centre it on (x, y).
    DrawProgressBar(panel, full, argb, x - 0.5f * w, y - 0.5f * h, progress, alpha, w, h);
    hud::SetAlpha(1.0f);
}

void Hud::DrawBossName(const char* text, float x, float y, float alpha)
{
    if (text == nullptr)
    {
        return;
    }
    hud::SetAlpha(alpha);
    hud::SetTextAlign(12);
    hud::DrawText(GetGame()->GetFont(1), x, y, text);
    // Alignment and alpha are shared renderer state, so both go back to their defaults for the
    // next text.
    hud::SetTextAlign(0);
    hud::SetAlpha(1.0f);
}

void Hud::DrawTesterLogo()
{
    cv_bitmap_t* logo = Named("logo/beta-logo.png");
    if (logo == nullptr)
    {
        return;
    }
    ScreenManager& manager = GetScreenManager();
    float s = 0.5f * manager.uiScale;
    // An odd-sized logo moves by a further half pixel, for the same reason as in DrawPie.
    float inX = (logo->width & 1) != 0 ? 2.5f : 2.0f;
    float inY = (logo->height & 1) != 0 ? 2.5f : 2.0f;
    hud::SetAlpha(0.5f);
    // The bitmap is drawn around its centre, so half the scaled size is added to keep its corner
    // about 2 pixels inside the screen's.
    hud::DrawBitmapRS(logo, manager.offsetX + inX + 0.5f * (float)logo->width * s,
                      manager.offsetY + inY + 0.5f * (float)logo->height * s, 0.0f, s);
    hud::SetAlpha(1.0f);
}

void Hud::DrawStatueFlash(float alpha, float phase)
{
    cv_bitmap_t* image = Named("ui/gfx/intro/7-cthulhu.png");
    if (image == nullptr)
    {
        return;
    }
    ScreenManager& manager = GetScreenManager();
    float cx = manager.offsetX + 0.5f * (float)manager.width;
    float cy = manager.offsetY + 0.5f * (float)manager.height;
    float r = 10.0f * manager.uiScale;
    hud::SetBlendMode(CV_BLEND_MODE_ADDITIVE);
    hud::SetAlpha(alpha);
    for (int i = 0; i < 3; ++i)
    {
        // Three copies a third of a turn apart circle the screen's centre at a radius of 10 times
        // the UI scale; a phase from 0 to 1 takes them once around.
        float a = kTwoPi * phase + (float)i * kTwoPi / 3.0f;
        hud::DrawBitmapRS(image, cx + cosf(a) * r, cy + sinf(a) * r, 0.0f, manager.uiScale);
    }
    hud::SetBlendMode(CV_BLEND_MODE_NORMAL);
    hud::SetAlpha(1.0f);
}

// Sets alignment and colour itself but not alpha, so the text takes whatever alpha was set last.
void Hud::DrawDeveloperText(const char* text, float x, float y)
{
    hud::SetTextAlign(0);
    hud::SetWhite();
    hud::DrawText(GetGame()->GetFont(0), x, y, text);
}
