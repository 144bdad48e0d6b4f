/*
 * Draws projectiles as a bitmap sprite with a ground shadow and an optional fading trail.
 * Attaching creates the per-actor state that holds the trail settings, and detaching frees it.
 * Draw queues the shadow, then the sprite, then builds quads from the state's recorded points and
 * queues them additively. The plasma variant reuses that path and changes only the sprite scale,
 * the trail thickness and the shadow. In both, negative z is up, and birth and death progress
 * shape what is shown.
 */
#include "actors/render/ActorRendererProjectile.h"

#include <cmath>

#include "actors/core/SOActor.h"
#include "actors/types/ActorType.h"
#include "cv/Bitmap.h"
#include "cv/BitmapTable.h"
#include "cv/HighLevelRenderer.h"
#include "cv/KeyValueStore.h"
#include "cv/MathUtil.h"
#include "world/RenderQueue.h"

namespace
{
uint32_t Channel(float v)
{
    // Written as a negated test so that NaN lands here too; converting NaN or a negative float to
    // unsigned is undefined.
    if (!(v > 0.0f))
    {
        return 0;
    }
    return v >= 255.0f ? 255u : (uint32_t)v;
}

// Alpha arrives already scaled to 255 while the colour channels run from 0 to 1, and color.a is
// not used. Fractions are cut off: (1, 0.5, 0) with alpha 255 packs to 0xFFFF7F00.
uint32_t PackTrailColor(const Color& color, float alpha255)
{
    return Channel(alpha255) << 24 | Channel(255.0f * color.r) << 16 | Channel(255.0f * color.g) << 8 |
           Channel(255.0f * color.b);
}

cv_vertex_2d_t Vertex(float x, float y, float z, uint32_t color, float u, float v)
{
    cv_vertex_2d_t vertex;
    vertex.x = x;
    vertex.y = y;
    vertex.z = z;
    vertex.color = color;
    vertex.u = u;
    vertex.v = v;
    return vertex;
}

// A FLOAT of the actor's custom key values; another type counts as absent.
float CustomFloat(const SOActor* actor, const char* name, float fallback)
{
    const KeyValueStore* custom = actor->properties.customKeyValues;
    return custom != nullptr ? custom->GetFloat(name, fallback) : fallback;
}
} // namespace

// Gives null for a null actor, for one without state and for one holding another kind of state, so
// callers need a single check.
BitmapProjectileRendererState* ActorRendererBitmapProjectile::GetState(const SOActor* actor)
{
    return actor != nullptr ? dynamic_cast<BitmapProjectileRendererState*>(actor->rendererState) : nullptr;
}

float ActorRendererBitmapProjectile::GetBoundingRadius(const SOActor* actor) const
{
    (void)actor;
    // A fixed radius that ignores the actor's scale and trail settings; the extents below are
    // twice this value.
    return 240.0f;
}

Vector3 ActorRendererBitmapProjectile::GetBoundingExtents(const SOActor* actor) const
{
    (void)actor;
    return Vector3{480.0f, 480.0f, 480.0f};
}

Vector3 ActorRendererBitmapProjectile::GetBoundingCenter(const SOActor* actor) const
{
    return actor->transform.worldPosition;
}

void ActorRendererBitmapProjectile::AttachActor(SOActor* actor)
{
    if (actor == nullptr)
    {
        return;
    }
    // Frees any earlier state first, so attaching twice does not leak it.
    delete actor->rendererState;
    BitmapProjectileRendererState* state = new BitmapProjectileRendererState();
    // The custom values are read once, here; changing them later has no effect until the actor is
    // attached again.
    state->trailAlpha = CustomFloat(actor, "trail_alpha", 0.8f);
    state->trailLength = CustomFloat(actor, "trail_length", 300.0f);
    state->trailThickness = CustomFloat(actor, "trail_thickness", 8.0f);
    actor->rendererState = state;
}

void ActorRendererBitmapProjectile::DetachActor(SOActor* actor)
{
    if (actor != nullptr && actor->rendererState != nullptr)
    {
        delete actor->rendererState;
        // Cleared so that GetState finds nothing and a second detach does not delete twice.
        actor->rendererState = nullptr;
    }
}

// Keeps a dying projectile around until its trail has faded. BuildTrail treats the last point as
// the fresh end, so its age alone is tested; without state or points there is nothing to wait for.
bool ActorRendererBitmapProjectile::IsDeathFinished(SOActor* actor)
{
    BitmapProjectileRendererState* state = GetState(actor);
    if (state == nullptr || state->points.Count() == 0)
    {
        return true;
    }
    return state->points[state->points.Count() - 1].age >= 1.0f;
}

void ActorRendererBitmapProjectile::DrawShadow(SOActor* actor, StageRenderContext* pass)
{
    const ActorType* type = actor->type;
    if (type == nullptr || type->shadowBitmap == nullptr || actor->lifeState == ACTOR_LIFE_DYING)
    {
        return;
    }
    Vector3 position = actor->transform.worldPosition;
    // More than 10 units below zero height the projectile casts no shadow.
    if (position.z > 10.0f)
    {
        return;
    }
    float size = actor->transform.GetWorldScale();
    if (actor->lifeState == ACTOR_LIFE_BIRTH)
    {
        // The shadow grows to full size over the first half of birth: at progress 0.25 it is half
        // size.
        size *= Clamp(2.0f * actor->stateProgress, 0.0f, 1.0f);
    }
    // Falls from 1 at zero height to 0 at 100 units up, making the shadow fainter and slightly
    // wider. At z = -50, h is 0.5, which adds 0.125 to the size and halves the alpha.
    float h = Clamp(1.0f + 0.01f * position.z, 0.0f, 1.0f);
    RenderQueue* queue = GetGroundQueue(pass);
    if (queue == nullptr)
    {
        return;
    }
    const float rgba[4] = {1.0f, 1.0f, 1.0f, 0.5f * type->shadowAlpha * h};
    queue->AddSprite(type->shadowBitmap, position.x, position.y, 0.0f,
                     actor->transform.GetWorldAngle() + type->shadowAngle,
                     type->shadowScale * (size + 0.25f * (1.0f - h)), CV_BLEND_MODE_MULTIPLY_ADD, rgba);
}

// Supplies the sprite's scale. A false result makes Draw stop after the shadow, so the trail is
// skipped as well.
bool ActorRendererBitmapProjectile::SpriteSetup(const SOActor* actor, float* spriteScale) const
{
    *spriteScale = actor->transform.GetScale();
    return ScaleForLifeState(actor, spriteScale);
}

float ActorRendererBitmapProjectile::TrailThickness(const SOActor* actor,
                                                    const BitmapProjectileRendererState& state) const
{
    (void)actor;
    return state.trailThickness;
}

// Makes one quad per point, joining placed to the first point and each point to the next. The
// count returned therefore equals the number of points, including segments that have shrunk to
// nothing.
int ActorRendererBitmapProjectile::BuildTrail(const Vector3& placed,
                                              const BitmapProjectileRendererState& state, float speed,
                                              float thickness, const Color& color, Array<cv_quad_t>* quads)
{
    quads->Empty();
    float px = placed.x;
    float py = placed.y;
    float pz = placed.z;
    float length = state.trailLength;
    for (const BitmapProjectileTrailPoint& q : state.points)
    {
        // With length 300, speed 150 and age 0.5, f is 0.5 and the segment may reach 150 units
        // back from its fresh end. A zero length gives 0 and avoids the division.
        float f = length != 0.0f ? Clamp(1.0f - 2.0f * speed * q.age / length, 0.0f, 1.0f) : 0.0f;
        float dx = q.x - px;
        float dy = q.y - py;
        float dz = q.z - pz;
        float d = sqrtf(dx * dx + dy * dy + dz * dz);
        float reach = f * length;
        if (d > reach)
        {
            // Old parts of the trail fade away: the segment shrinks toward its fresh end.
            float k = reach / d;
            px = q.x - dx * k;
            py = q.y - dy * k;
            pz = q.z - dz * k;
        }
        // The width is laid out in the xy plane only, at right angles to the direction of travel.
        // A purely vertical segment has no such direction, and the zero fallback gives it no width
        // instead of dividing by zero.
        float flat = sqrtf(dx * dx + dy * dy);
        float ux = flat > 0.0f ? dx / flat : 0.0f;
        float uy = flat > 0.0f ? dy / flat : 0.0f;
        // Half the thickness goes to each side: travelling along x with thickness 8, the edges lie
        // at y - 4 and y + 4.
        float ox = -uy * 0.5f * thickness;
        float oy = ux * 0.5f * thickness;
        // Both ends share the same colour and differ only in alpha, so the segment fades without
        // shifting hue.
        uint32_t faded = PackTrailColor(color, 0.0f);
        uint32_t fresh = PackTrailColor(color, 255.0f * f * state.trailAlpha);
        cv_quad_t quad;
        quad.v[0] = Vertex(px - ox, py - oy, pz, faded, 0.0f, 0.0f);
        quad.v[1] = Vertex(px + ox, py + oy, pz, faded, 1.0f, 0.0f);
        quad.v[2] = Vertex(q.x - ox, q.y - oy, q.z, fresh, 0.0f, 1.0f);
        quad.v[3] = Vertex(q.x + ox, q.y + oy, q.z, fresh, 1.0f, 1.0f);
        quads->Add(quad);
        // The next segment starts from the real point and not from the shortened end, so
        // shortening one segment does not bend the next.
        px = q.x;
        py = q.y;
        pz = q.z;
    }
    return quads->Count();
}

void ActorRendererBitmapProjectile::Draw(SOActor* actor, StageRenderContext* pass)
{
    DrawShadow(actor, pass);
    float scale = 0.0f;
    // The scale is set up before the bitmap test, and either failure also leaves out the trail.
    if (!SpriteSetup(actor, &scale) || actor->bitmapA == nullptr)
    {
        return;
    }
    SetFrameFromProgress(actor->bitmapA, actor->stateProgress);
    Vector3 p = actor->transform.worldPosition;
    Color lit = LitColor(actor);
    const float rgba[4] = {lit.r, lit.g, lit.b, lit.a};
    int blend = actor->type != nullptr ? (int)actor->type->blendMode : (int)CV_BLEND_MODE_NORMAL;
    if (RenderQueue* queue = QueueForHeight(pass, p.z))
    {
        queue->AddSprite(actor->bitmapA, p.x, p.y, p.z, actor->transform.GetWorldAngle(), scale, blend, rgba);
    }
    if (actor->bitmapB == nullptr)
    {
        return;
    }
    SetFrameFromProgress(actor->bitmapB, actor->stateProgress);
    BitmapProjectileRendererState* state = GetState(actor);
    if (state == nullptr || state->points.Count() == 0)
    {
        return;
    }
    const Vector3& v = actor->velocity;
    // The current speed is applied to all points, so a faster projectile loses its old segments
    // sooner.
    float speed = sqrtf(v.x * v.x + v.y * v.y + v.z * v.z);
    Array<cv_quad_t> quads;
    BuildTrail(actor->placedPosition, *state, speed, TrailThickness(actor, *state), lit, &quads);
    // The whole trail goes into the queue picked by the projectile's own height, the same as its
    // sprite, even if older points lie at other heights.
    RenderQueue* queue = QueueForHeight(pass, p.z);
    if (queue == nullptr)
    {
        return;
    }
    for (const cv_quad_t& quad : quads)
    {
        // Copies are added on top of each other with additive blending, so a higher count gives a
        // brighter trail.
        for (int copy = 0; copy < TrailCopies(); ++copy)
        {
            queue->AddItem(actor->bitmapB, quad, CV_BLEND_MODE_ADDITIVE);
        }
    }
}

void ActorRendererBitmapProjectile::DrawPreview(ActorType* type, bool drawCollider, float previewSize)
{
    if (type == nullptr)
    {
        return;
    }
    const Color& c = type->properties.color;
    // The colour is passed as opaque and its alpha goes in separately as the last argument.
    DrawBitmapPreview(type, drawCollider, previewSize, Color{c.r, c.g, c.b, 1.0f}, CV_BLEND_MODE_MULTIPLY_ADD,
                      c.a);
}

// ---------------------------------------------------------------------------------------------------------
// BitmapPlasmaProjectile.

bool ActorRendererBitmapPlasmaProjectile::SpriteSetup(const SOActor* actor, float* spriteScale) const
{
    float base = actor->transform.GetScale() * 0.4f;
    float g;
    float alpha = actor->properties.color.a;
    float progress = actor->stateProgress;
    switch (actor->lifeState)
    {
    case ACTOR_LIFE_DYING:
        // Full for the first half of the death, then fading.
        g = 1.0f - Clamp(2.0f * progress - 1.0f, 0.0f, 1.0f);
        break;
    case ACTOR_LIFE_ALIVE:
        g = alpha;
        break;
    case ACTOR_LIFE_BIRTH:
    {
        float k = Clamp(2.0f * progress, 0.0f, 1.0f);
        base *= k;
        g = alpha * (1.0f - k);
        break;
    }
    default:
        // Other life states draw neither sprite nor trail, and the output scale is left unwritten.
        return false;
    }
    *spriteScale = g * 0.7f * base;
    return true;
}

// Here the thickness setting is a multiple of the trail bitmap's width: 0.5 with a bitmap 32 wide
// gives 16. Without a bitmap it is 0.
float ActorRendererBitmapPlasmaProjectile::TrailThickness(const SOActor* actor,
                                                          const BitmapProjectileRendererState& state) const
{
    float width = actor->bitmapB != nullptr ? (float)actor->bitmapB->width : 0.0f;
    return state.trailThickness * width;
}

// Queues the shadow bitmap twice, first additively and then with multiply-add. The colours come
// from the current graphics state, which is set and read back, so the order of these calls
// matters.
void ActorRendererBitmapPlasmaProjectile::DrawShadow(SOActor* actor, StageRenderContext* pass)
{
    const ActorType* type = actor->type;
    if (type == nullptr || type->shadowBitmap == nullptr || actor->lifeState == ACTOR_LIFE_DYING)
    {
        return;
    }
    Vector3 position = actor->transform.worldPosition;
    if (position.z > 10.0f)
    {
        return;
    }
    float s = actor->transform.GetWorldScale();
    float g = 1.0f;
    if (actor->lifeState == ACTOR_LIFE_BIRTH)
    {
        float k = Clamp(2.0f * actor->stateProgress, 0.0f, 1.0f);
        s *= k;
        // The strength falls as the size grows during birth; outside birth it stays at 1.
        g = 1.0f - k;
    }
    const float zero = 0.0f;
    CV_Graphics_SetDepth(&zero);
    float h = Clamp(1.0f + 0.01f * position.z, 0.0f, 1.0f);
    // Height widens the shadow: at z = -50 with world scale 1, s becomes 1.125 and the final size
    // is 5.625 times shadowScale.
    s += 0.25f * (1.0f - h);
    float size = 5.0f * s * type->shadowScale;
    RenderQueue* queue = GetGroundQueue(pass);
    float depth = CV_Graphics_GetDepth();
    float angle = actor->transform.GetWorldAngle();

    CV_Graphics_SetBlendMode(CV_BLEND_MODE_ADDITIVE);
    float alpha = 0.15f * g;
    CV_Graphics_SetAlpha(&alpha);
    float rgba[4];
    // Read after SetAlpha so that rgba carries the new alpha along with the current colour.
    CV_Graphics_GetColor(&rgba[0], &rgba[1], &rgba[2], &rgba[3]);
    if (queue != nullptr)
    {
        queue->AddSprite(type->shadowBitmap, actor->transform.position.x, actor->transform.position.y, depth,
                         angle, size, CV_BLEND_MODE_ADDITIVE, rgba);
    }

    CV_Graphics_SetBlendMode(CV_BLEND_MODE_MULTIPLY_ADD);
    // The second sprite darkens the colour by g as well. SetColor takes only three channels, so
    // the alpha set for the first sprite carries over.
    float r = rgba[0] * g;
    float gg = rgba[1] * g;
    float b = rgba[2] * g;
    CV_Graphics_SetColor(&r, &gg, &b);
    CV_Graphics_GetColor(&rgba[0], &rgba[1], &rgba[2], &rgba[3]);
    if (queue != nullptr)
    {
        queue->AddSprite(type->shadowBitmap, actor->transform.position.x, actor->transform.position.y, depth,
                         angle, size, CV_BLEND_MODE_MULTIPLY_ADD, rgba);
    }
    // Puts the current colour back to white, with or without a queue, so the tint does not carry
    // into later drawing.
    const float one = 1.0f;
    CV_Graphics_SetColor(&one, &one, &one);
}
