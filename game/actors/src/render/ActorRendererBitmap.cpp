/*
 * Draws actors made of bitmaps in three ways: as sprites lying in the stage plane, as upright
 * quads turned to the camera, and as a textured strip along a beam. Each Draw puts down the blob
 * shadow first, then chooses animation frames and passes sprites or quads to the stage renderer's
 * queues. The sprite and billboard paths share the helpers for birth scaling, frames and lighting.
 * The beam path takes its points from the actor's AI through BeamRenderSource and is drawn unlit.
 */
#include "actors/render/ActorRendererBitmap.h"

#include <cmath>
#include <cstring>

#include "actors/core/ActorAI.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorType.h"
#include "cv/Bitmap.h"
#include "cv/BitmapTable.h"
#include "cv/Font.h"
#include "cv/HighLevelRenderer.h"
#include "cv/MathUtil.h"
#include "world/Camera.h"
#include "world/RenderQueue.h"
#include "world/Stage.h"
#include "world/StageRenderer.h"
#include "world/StageServices.h"

namespace
{
cv_vertex_2d_t Vertex(const Vector3& p, uint32_t color, float u, float v)
{
    cv_vertex_2d_t vertex;
    vertex.x = p.x;
    vertex.y = p.y;
    vertex.z = p.z;
    vertex.color = color;
    vertex.u = u;
    vertex.v = v;
    return vertex;
}

// w x (-d.y, d.x) for the unit x-y direction from a to b; zero when they share x and y.
Vector3 SideOffset(const Vector3& a, const Vector3& b, float w)
{
    float dx = b.x - a.x;
    float dy = b.y - a.y;
    float length = sqrtf(dx * dx + dy * dy);
    // Two points straight above each other have no direction in the plane, and dividing by their
    // length would give invalid numbers. Written as a negation, the test also catches a length
    // that is not a number.
    if (!(length > 0.0f))
    {
        return Vector3{};
    }
    return Vector3{-dy / length * w, dx / length * w, 0.0f};
}
} // namespace

// ---------------------------------------------------------------------------------------------------------
// Shared pieces.

bool ActorRendererBitmap::ScaleForLifeState(const SOActor* actor, float* scale)
{
    // Returns false for states in which the actor is not drawn, and the callers then stop. During
    // birth the scale grows to full by the halfway point: a progress of 0.25 halves it.
    switch (actor->lifeState)
    {
    case ACTOR_LIFE_ALIVE:
    case ACTOR_LIFE_DYING:
        return true;
    case ACTOR_LIFE_BIRTH:
        *scale *= Clamp(2.0f * actor->stateProgress, 0.0f, 1.0f);
        return true;
    default:
        return false;
    }
}

void ActorRendererBitmap::SetFrameFromProgress(cv_bitmap_t* bitmap, float progress)
{
    if (bitmap != nullptr)
    {
        // The frame comes from the bitmap's own frame count, so two layers of different lengths
        // stay in step: a progress of 0.5 picks frame 4 of 8 and frame 2 of 4.
        CV_Graphics_SetBitmapFrame(bitmap, (int)(progress * (float)bitmap->frame_count));
    }
}

Color ActorRendererBitmap::LitColor(const SOActor* actor)
{
    Color light{1.0f, 1.0f, 1.0f, 1.0f};
    // An actor without a stage of its own is lit by the current one. With neither, the light stays
    // white and the actor shows its plain colour.
    Stage* stage = actor->stage != nullptr ? actor->stage : GetCurrentStage();
    if (stage != nullptr)
    {
        light = stage->GetLightingAtPosition(actor->transform.worldPosition, true, true);
    }
    const Color& c = actor->properties.color;
    // The colours multiply, so 0.5 under a light of 0.5 gives 0.25. The alpha comes from the light
    // alone.
    return Color{c.r * light.r, c.g * light.g, c.b * light.b, light.a};
}

// The renderer of the pass takes precedence over that of the current stage. The result is null
// when there is neither, so callers must check it.
StageRenderer* ActorRendererBitmap::RenderSet(StageRenderContext* pass)
{
    if (pass != nullptr && pass->renderer != nullptr)
    {
        return pass->renderer;
    }
    Stage* stage = GetCurrentStage();
    return stage != nullptr ? stage->GetRenderer() : nullptr;
}

RenderQueue* ActorRendererBitmap::QueueForHeight(StageRenderContext* pass, float z)
{
    StageRenderer* renderer = RenderSet(pass);
    return renderer != nullptr ? renderer->GetRenderQueueForHeight(z) : nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// Bitmap.

float ActorRendererBitmap::GetBoundingRadius(const SOActor* actor) const
{
    const cv_bitmap_t* a = actor->bitmapA;
    if (a == nullptr)
    {
        return 0.0f;
    }
    // The full longer side, not half of it: a 64 by 32 bitmap gives 64. At scale 1 this covers the
    // sprite at any angle, since its half diagonal is shorter.
    return (float)(a->width > a->height ? a->width : a->height);
}

Vector3 ActorRendererBitmap::GetBoundingExtents(const SOActor* actor) const
{
    float half[3] = {32.0f, 32.0f, 32.0f};
    if (const cv_bitmap_t* a = actor->bitmapA)
    {
        half[0] = 0.5f * (float)a->width;
        half[1] = 0.5f * (float)a->height;
        // A flat bitmap still gets a thickness of one unit, so the box has volume before it is
        // transformed.
        half[2] = 0.5f;
    }
    const Matrix4& m = actor->transform.worldMatrix;
    float size[3];
    for (int i = 0; i < 3; ++i)
    {
        // Gives the full size of the upright box around the rotated bitmap. Absolute values add up
        // each axis's reach whatever its sign: 64 by 32 turned by 90 degrees gives 32 in x and 64
        // in y.
        size[i] =
            2.0f * (fabsf(m.At(i, 0)) * half[0] + fabsf(m.At(i, 1)) * half[1] + fabsf(m.At(i, 2)) * half[2]);
    }
    return Vector3{size[0], size[1], size[2]};
}

Vector3 ActorRendererBitmap::GetBoundingCenter(const SOActor* actor) const
{
    return actor->transform.position;
}

void ActorRendererBitmap::Draw(SOActor* actor, StageRenderContext* pass)
{
    // Comes before the tests below, so an actor without a bitmap can still cast its shadow.
    DrawShadow(actor, pass);
    float scale = actor->transform.GetWorldScale() * actor->renderScale;
    if (!ScaleForLifeState(actor, &scale) || actor->bitmapA == nullptr)
    {
        return;
    }
    SetFrameFromProgress(actor->bitmapA, actor->stateProgress);
    Vector3 p = actor->transform.worldPosition;
    Color lit = LitColor(actor);
    const float rgba[4] = {lit.r, lit.g, lit.b, lit.a};
    float angle = actor->transform.GetWorldAngle();
    int blend = actor->type != nullptr ? (int)actor->type->blendMode : (int)CV_BLEND_MODE_NORMAL;
    if (RenderQueue* queue = QueueForHeight(pass, p.z))
    {
        queue->AddSprite(actor->bitmapA, p.x, p.y, p.z, angle, scale, blend, rgba);
    }
    // The second layer is added after the first with the same place, angle, scale, colour and
    // blend mode; only its frame is worked out separately.
    if (actor->bitmapB != nullptr)
    {
        SetFrameFromProgress(actor->bitmapB, actor->stateProgress);
        if (RenderQueue* queue = QueueForHeight(pass, p.z))
        {
            queue->AddSprite(actor->bitmapB, p.x, p.y, p.z, angle, scale, blend, rgba);
        }
    }
}

void ActorRendererBitmap::DrawBitmapPreview(ActorType* type, bool drawCollider, float previewSize,
                                            const Color& color, int shadowBlend, float alphaAfterShadow)
{
    if (type == nullptr)
    {
        return;
    }
    const float zero = 0.0f;
    const float one = 1.0f;
    // Set before the shadow is drawn, so the colour applies to the shadow as well as to the
    // bitmaps.
    CV_Graphics_SetColor(&color.r, &color.g, &color.b);
    if (type->shadowBitmap != nullptr)
    {
        CV_Graphics_SetDepth(&zero);
        float alpha = 0.5f * type->shadowAlpha;
        CV_Graphics_SetAlpha(&alpha);
        CV_Graphics_SetBlendMode(shadowBlend);
        CV_Graphics_DrawBitmapRS(type->shadowBitmap, &zero, &zero, &type->shadowAngle, &type->shadowScale);
        // Replaces the shadow's alpha, which the bitmaps drawn next would otherwise inherit.
        CV_Graphics_SetAlpha(&alphaAfterShadow);
    }
    // The second bitmap is measured when there is one, and both layers then use the same scale, so
    // they keep their relative sizes.
    const cv_bitmap_t* measure =
        type->initialBitmapB != nullptr ? type->initialBitmapB : type->initialBitmapA;
    float m = 1.0f;
    if (measure != nullptr)
    {
        m = (float)(measure->width > measure->height ? measure->width : measure->height);
    }
    float k = m > 0.0f ? previewSize / m : 1.0f;
    // Large bitmaps shrink to fit and small ones are not enlarged: in a preview of 64, a 256 by
    // 128 bitmap gets a scale of 0.25 and a 32 by 32 one stays at 1.
    k = k < 1.0f ? k : 1.0f;
    CV_Graphics_SetBlendMode((int)type->blendMode);
    if (type->initialBitmapA != nullptr)
    {
        CV_Graphics_SetBitmapFrame(type->initialBitmapA, 0);
        CV_Graphics_SetDepth(&zero);
        CV_Graphics_DrawBitmapRS(type->initialBitmapA, &zero, &zero, &zero, &k);
    }
    if (type->initialBitmapB != nullptr)
    {
        // Negative z is up, so this lifts the second layer above the first.
        const float depth = -12.0f;
        CV_Graphics_SetDepth(&depth);
        CV_Graphics_SetBitmapFrame(type->initialBitmapB, 0);
        CV_Graphics_DrawBitmapRS(type->initialBitmapB, &zero, &zero, &zero, &k);
    }
    const int32_t align = 0;
    // Puts text transform, alignment, alpha, colour and blend mode at plain values, so the
    // preview's settings do not carry over into what is drawn next.
    CV_Graphics_SetTextTransform(&one, &one, &zero);
    CV_Graphics_SetTextAlign(&align);
    CV_Graphics_SetAlpha(&one);
    CV_Graphics_SetColor(&one, &one, &one);
    CV_Graphics_SetBlendMode(CV_BLEND_MODE_NORMAL);
    if (drawCollider)
    {
        type->collider.DrawDebug(Color{1.0f, 1.0f, 1.0f, 1.0f});
    }
}

void ActorRendererBitmap::DrawPreview(ActorType* type, bool drawCollider, float previewSize)
{
    DrawBitmapPreview(type, drawCollider, previewSize, Color{1.0f, 1.0f, 1.0f, 1.0f}, CV_BLEND_MODE_NORMAL,
                      1.0f);
}

// ---------------------------------------------------------------------------------------------------------
// BitmapBillboard.

void ActorRendererBitmapBillboard::BuildQuad(const Vector3& p, const Vector3& right, const Vector3& up,
                                             float scale, float width, float height, uint32_t color,
                                             cv_quad_t* quad)
{
    // The point p is the middle of the bottom edge, so the width is halved and the height is not.
    // At scale 1, a 64 by 128 bitmap reaches 32 to each side and 128 along up.
    float hw = 0.5f * scale * width;
    float h = scale * height;
    Vector3 top{p.x + h * up.x, p.y + h * up.y, p.z + h * up.z};
    Vector3 r{hw * right.x, hw * right.y, hw * right.z};
    // The corners go top left, top right, bottom left, bottom right, with v running from 0 at the
    // top to 1 at the bottom. BuildStrip fills its quads with a different corner layout.
    quad->v[0] = Vertex(Vector3{top.x - r.x, top.y - r.y, top.z - r.z}, color, 0.0f, 0.0f);
    quad->v[1] = Vertex(Vector3{top.x + r.x, top.y + r.y, top.z + r.z}, color, 1.0f, 0.0f);
    quad->v[2] = Vertex(Vector3{p.x - r.x, p.y - r.y, p.z - r.z}, color, 0.0f, 1.0f);
    quad->v[3] = Vertex(Vector3{p.x + r.x, p.y + r.y, p.z + r.z}, color, 1.0f, 1.0f);
}

void ActorRendererBitmapBillboard::Draw(SOActor* actor, StageRenderContext* pass)
{
    DrawShadow(actor, pass);
    float scale = actor->transform.GetScale() * actor->renderScale;
    if (!ScaleForLifeState(actor, &scale) || actor->bitmapA == nullptr)
    {
        return;
    }
    SetFrameFromProgress(actor->bitmapA, actor->stateProgress);
    Color lit = LitColor(actor);
    uint32_t color = RenderQueue_PackColor(lit.r, lit.g, lit.b, lit.a);
    StageRenderer* renderer = RenderSet(pass);
    SOCamera* camera = renderer != nullptr ? renderer->GetCamera() : nullptr;
    // Without a camera there are no right and up directions to build the quad from. Getting past
    // this test also proves that the renderer is not null, which the last line relies on.
    if (camera == nullptr)
    {
        return;
    }
    cv_quad_t quad;
    BuildQuad(actor->transform.worldPosition, camera->GetRightVector(), camera->GetUpVector(), scale,
              (float)actor->bitmapA->width, (float)actor->bitmapA->height, color, &quad);
    int blend = actor->type != nullptr ? (int)actor->type->blendMode : (int)CV_BLEND_MODE_NORMAL;
    // Goes to the renderer's separate billboard list, not to a queue chosen by height as the flat
    // sprites do.
    renderer->GetBillboardItems()->AddItem(actor->bitmapA, quad, blend);
}

// ---------------------------------------------------------------------------------------------------------
// Beam.

const BeamRenderSource* ActorRendererBeam::GetSource(const SOActor* actor)
{
    // Null when the actor has no AI or its AI does not provide beam data, so each caller handles
    // null.
    return actor != nullptr ? dynamic_cast<const BeamRenderSource*>(actor->ai) : nullptr;
}

float ActorRendererBeam::GetBoundingRadius(const SOActor* actor) const
{
    const BeamRenderSource* source = GetSource(actor);
    // The beam may point in any direction, so its greatest reach serves as the radius. An actor
    // without beam data gets 0.
    return source != nullptr ? source->GetBeamMaxDistance() : 0.0f;
}

Vector3 ActorRendererBeam::GetBoundingExtents(const SOActor* actor) const
{
    // The box spans the reach on both sides of the centre: a distance of 300 gives 600 on each
    // axis.
    float size = 2.0f * GetBoundingRadius(actor);
    return Vector3{size, size, size};
}

Vector3 ActorRendererBeam::GetBoundingCenter(const SOActor* actor) const
{
    return actor->transform.worldPosition;
}

// Loops through the frames by age. At age 0.55 with an interval of 0.1 and 4 frames, the remainder
// of 0.15 gives frame 1. The interval must be above zero and the count at least 1; Draw checks
// both.
int ActorRendererBeam::FrameAtAge(float age, float interval, int frameCount)
{
    int frame = (int)(fmodf(age, interval * (float)frameCount) / interval);
    // Rounding in the division could land on frameCount, so the result is held within the valid
    // frames.
    return frame < 0 ? 0 : (frame > frameCount - 1 ? frameCount - 1 : frame);
}

// Builds one quad for each point, linking it to the point before it. The offset w is half the
// strip's width, and the quads passed in are emptied first, even when there are no points.
int ActorRendererBeam::BuildStrip(const Vector3& start, const Array<BeamPoint>& points, float w,
                                  Array<cv_quad_t>* quads)
{
    int n = points.Count();
    quads->Empty();
    if (n == 0)
    {
        return 0;
    }
    const uint32_t white = 0xffffffffu;
    // The offset at each point: its incoming segment's, averaged with the outgoing one's.
    Array<Vector3> offsets;
    for (int k = 0; k < n; ++k)
    {
        // Points store only segment ends, so the first segment begins at start and each later one
        // at the previous end.
        const Vector3& from = k == 0 ? start : points[k - 1].end;
        Vector3 in = SideOffset(from, points[k].end, w);
        if (k + 1 < n)
        {
            // Averaging gives both segments the same edge at the bend. A turn from +x to +y
            // averages (0, w) and (-w, 0) to (-w/2, w/2). The last point has no outgoing segment
            // and keeps its own offset.
            Vector3 out = SideOffset(points[k].end, points[k + 1].end, w);
            in = Vector3{0.5f * (in.x + out.x), 0.5f * (in.y + out.y), 0.0f};
        }
        offsets.Add(in);
    }
    // Needs at least one point, which the early return above ensures.
    const Vector3& o0 = offsets[0];
    cv_vertex_2d_t a = Vertex(Vector3{start.x - o0.x, start.y - o0.y, start.z}, white, 0.0f, 0.0f);
    cv_vertex_2d_t b = Vertex(Vector3{start.x + o0.x, start.y + o0.y, start.z}, white, 0.0f, 1.0f);
    for (int k = 0; k < n; ++k)
    {
        const Vector3& p = points[k].end;
        const Vector3& o = offsets[k];
        // The bitmap is stretched once over the whole beam, with an equal share for each segment
        // whatever its length: with 4 points, u ends at 0.25, 0.5, 0.75 and 1.
        float u = (float)(k + 1) / (float)n;
        cv_quad_t quad;
        quad.v[0] = a;
        quad.v[1] = b;
        quad.v[2] = Vertex(Vector3{p.x - o.x, p.y - o.y, p.z}, white, u, 0.0f);
        quad.v[3] = Vertex(Vector3{p.x + o.x, p.y + o.y, p.z}, white, u, 1.0f);
        quads->Add(quad);
        // The far edge of this quad becomes the near edge of the next, so the strip has no gaps.
        a = quad.v[2];
        b = quad.v[3];
    }
    return n;
}

void ActorRendererBeam::Draw(SOActor* actor, StageRenderContext* pass)
{
    DrawShadow(actor, pass);
    const BeamRenderSource* source = GetSource(actor);
    if (source == nullptr || source->GetBeamPoints().Count() == 0 || actor->bitmapA == nullptr)
    {
        return;
    }
    float interval = source->GetBeamAnimationInterval();
    // An interval of zero or less means no animation: the bitmaps keep the frame they have, and
    // FrameAtAge never divides by zero.
    if (interval > 0.0f)
    {
        cv_bitmap_t* layers[2] = {actor->bitmapA, actor->bitmapB};
        for (cv_bitmap_t* layer : layers)
        {
            if (layer != nullptr && layer->frame_count >= 1)
            {
                CV_Graphics_SetBitmapFrame(layer, FrameAtAge(actor->age, interval, layer->frame_count));
            }
        }
    }
    Array<cv_quad_t> quads;
    // The height of the first bitmap sets the strip's width, and the second bitmap is drawn on the
    // same quads.
    BuildStrip(source->GetBeamStart(), source->GetBeamPoints(), 0.5f * (float)actor->bitmapA->height, &quads);
    int blend = actor->type != nullptr ? (int)actor->type->blendMode : (int)CV_BLEND_MODE_NORMAL;
    for (const cv_quad_t& quad : quads)
    {
        // The queue is chosen for each quad by the height of its far end, so a climbing beam can
        // spread over several queues. A quad without a queue is skipped and the rest are still
        // drawn.
        RenderQueue* queue = ActorRendererBitmap::QueueForHeight(pass, quad.v[2].z);
        if (queue == nullptr)
        {
            continue;
        }
        queue->AddItem(actor->bitmapA, quad, blend);
        if (actor->bitmapB != nullptr)
        {
            queue->AddItem(actor->bitmapB, quad, blend);
        }
    }
}
