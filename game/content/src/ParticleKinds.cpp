// The three particle kinds: start-up, radius, drawing, decals and lighting.
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "ParticleMath.h"
#include "cv/Bitmap.h"
#include "cv/Font.h"
#include "content/ParticleSystem.h"
#include "cv/UnsetHook.h"

namespace
{
// Keys go in as listed, without sorting. FindKey scans by time, so the list has to be in ascending
// time order.
FloatCurve MakeCurve(std::initializer_list<FloatCurveKey> keys)
{
    FloatCurve c;
    for (const FloatCurveKey& k : keys)
    {
        c.AddKey(k.time, k.value);
    }
    return c;
}

// Grows evenly from 1 to 1.5 over the particle's life.
const FloatCurve g_defaultScale = MakeCurve({{0, 1}, {1, 1.5f}});
// Fades in over the first tenth of the life, then out to nothing at the end; halfway down, at t =
// 0.55, it gives 0.5.
const FloatCurve g_defaultAlpha = MakeCurve({{0, 0}, {0.1f, 1}, {1, 0}});

// Index of the key to interpolate from, -1 when none applies; t is inside (0, 1).
template <typename Key> int FindKey(const Key* keys, int count, float t)
{
    // Scanning from the back makes the last key at or before t win. Of keys at 0, 0.5, 0.5 and 1,
    // t = 0.5 picks index 2, so two keys at one time act as a jump.
    for (int i = count - 1; i >= 0; --i)
    {
        if (keys[i].time <= t)
        {
            return i;
        }
    }
    return -1;
}

// Rodrigues' formula: the sum of v cos, (k x v) sin and k (k . v)(1 - cos). The axis is normalized
// here, so callers may pass one of any non-zero length; the angle is in radians.
Vector3 RotateAbout(const Vector3& v, const Vector3& axis, float angle)
{
    Vector3 k = V3Normalize(axis);
    float c = cosf(angle), s = sinf(angle);
    Vector3 a = V3Scale(v, c);
    Vector3 b = V3Scale(V3Cross(k, v), s);
    Vector3 d = V3Scale(k, V3Dot(k, v) * (1 - c));
    return V3Add(V3Add(a, b), d);
}

// c x 255 truncated, c first clamped to 0..1 so that a bright or negative value saturates instead of wrapping
// (1.5 would give 126); NaN counts as 0.
uint32_t ColorComponent(float v)
{
    // Written as a negated test because a comparison with NaN is false, which brings NaN here
    // instead of to the integer cast.
    if (!(v > 0.0f))
    {
        return 0;
    }
    return v >= 1.0f ? 255u : (uint32_t)(v * 255.0f);
}
} // namespace

const FloatCurve* Particle_DefaultScaleCurve()
{
    return &g_defaultScale;
}

const FloatCurve* Particle_DefaultAlphaCurve()
{
    return &g_defaultAlpha;
}

// Alpha takes the top byte, then red, green and blue downwards: (1, 0.5, 0, 1) packs to
// 0xFFFF7F00.
uint32_t Particle_PackColor(float r, float g, float b, float a)
{
    return ColorComponent(a) << 24 | ColorComponent(r) << 16 | ColorComponent(g) << 8 | ColorComponent(b);
}

// A null or empty curve gives 0, so a particle without a scale curve has no size and one without
// an alpha curve is invisible. At or beyond either end of 0..1 the first or last key answers,
// whatever its own time is.
float ParticleCurve_Evaluate(const FloatCurve* curve, float t)
{
    if (curve == nullptr || curve->keys.count == 0)
    {
        return 0;
    }
    const FloatCurveKey* k = curve->keys.data;
    int n = curve->keys.count;
    if (t <= 0)
    {
        return k[0].value;
    }
    if (t >= 1)
    {
        return k[n - 1].value;
    }
    int i = FindKey(k, n, t);
    // No key lies at or before t, which happens when the first key's time is above it.
    if (i < 0)
    {
        return 0;
    }
    // The last key's value holds from its time onwards; this also keeps k[i + 1] below inside the
    // array.
    if (i == n - 1)
    {
        return k[i].value;
    }
    float span = k[i + 1].time - k[i].time;
    // FindKey stopped at the last key not after t, so the next one is later and f falls in 0..1.
    // The default alpha at t = 0.55 has i = 1, span 0.9 and f = 0.5, hence 1 + (0 - 1) * 0.5 =
    // 0.5.
    float f = span > 0 ? (t - k[i].time) / span : 0;
    return k[i].value + (k[i + 1].value - k[i].value) * f;
}

// rgb is zeroed before any early return, so false means black was written. StepParticle ignores
// the result and passes the particle's own color, which an empty curve therefore turns black.
bool ParticleCurve_EvaluateColor(const Array<Vector3CurveKey>* keys, float t, float* rgb)
{
    rgb[0] = rgb[1] = rgb[2] = 0;
    if (keys == nullptr || keys->count == 0)
    {
        return false;
    }
    const Vector3CurveKey* k = keys->data;
    int n = keys->count;
    int i;
    float f = 0;
    if (t <= 0)
    {
        i = 0;
    }
    else if (t >= 1)
    {
        i = n - 1;
    }
    else
    {
        i = FindKey(k, n, t);
        if (i < 0)
        {
            return false;
        }
        if (i < n - 1)
        {
            float span = k[i + 1].time - k[i].time;
            f = span > 0 ? (t - k[i].time) / span : 0;
        }
    }
    const Vector3CurveKey& a = k[i];
    // At the last key b is the same key as a, so nothing past the end is read and the blend
    // returns that key unchanged.
    const Vector3CurveKey& b = i < n - 1 ? k[i + 1] : k[i];
    rgb[0] = a.x + (b.x - a.x) * f;
    rgb[1] = a.y + (b.y - a.y) * f;
    rgb[2] = a.z + (b.z - a.z) * f;
    return true;
}

// Spawning calls this on a slot that may still hold an earlier particle, so the common state is
// overwritten here. The list links and kind belong to the pool and are left alone; fields of a
// single kind are set by the spawn methods afterwards.
void Particle::Init(ParticleSystem* owner, const Vector3& at, const Vector3& speed, float life, uint32_t bits)
{
    flags = bits;
    system = owner;
    position = at;
    velocity = speed;
    rotation = Vector3{};
    angularVelocity = Vector3{};
    lifetime = life;
    age = 0;
    size = 1;
    restitution = 0.25f;
    damping = 1;
    gravityMultiplier = 1;
    color[0] = color[1] = color[2] = 1;
    alpha = 1;
    alphaMultiplier = 1;
    // The curves are held by pointer and read again on each step and draw, so one put in place of
    // a default must outlive the particle.
    alphaCurve = &g_defaultAlpha;
    scaleCurve = &g_defaultScale;
    colorCurve = nullptr;
    blendMode = 1;
    effectOnDeath = effectOnCollision = emittedEffect = nullptr;
    emitDistanceInterval = emitTimeInterval = 0;
    // Distance emission measures from the spawn point, so the first emission comes only after a
    // full interval of travel.
    lastEmitPosition = at;
    lastEmitAge = 0;
    decalBitmap = nullptr;
    lightingMode = POINT;
}

// Age as a fraction of life, held to 0..1: a delayed particle with negative age gives 0 and an
// immortal one past its life stays at 1. A zero lifetime counts as fully aged, which avoids the
// division.
float Particle::GetT() const
{
    float t = lifetime != 0 ? age / lifetime : 1.0f;
    return t < 0 ? 0 : (t > 1 ? 1 : t);
}

// White is stored first, so each way out without a light value leaves the caller's color unchanged
// when multiplied by it.
void Particle::ComputeLighting(float* rgb) const
{
    rgb[0] = rgb[1] = rgb[2] = 1;
    const ParticleWorldHooks& hooks = Particle_GetWorldHooks();
    if (lightingMode == NONE || !CV_HookSet(hooks.lightAt, "ParticleWorldHooks.lightAt"))
    {
        return;
    }
    // Decal-leaving particles are baked into the ground, so moving lights must not brighten them.
    bool dynamicLights = (flags & (PARTICLE_DECAL_ON_DEATH | PARTICLE_DECAL_ON_COLLISION)) == 0;
    // The light lookup works on world positions, while the particle may be stored in its system's
    // local space.
    Vector3 at = system ? system->ToWorld(position) : position;
    const float p[3] = {at.x, at.y, at.z};
    float light[3];
    if (hooks.lightAt(p, lightingMode, true, dynamicLights, light))
    {
        rgb[0] = light[0];
        rgb[1] = light[1];
        rgb[2] = light[2];
    }
}

// On death by age, StepParticle returns before refreshing alpha, so the decal gets the previous
// step's alpha. The scale does use the advanced age and so comes from the end of its curve.
void Particle::LeaveDecal()
{
    const ParticleWorldHooks& hooks = Particle_GetWorldHooks();
    if (decalBitmap == nullptr || !CV_HookSet(hooks.leaveGroundDecal, "ParticleWorldHooks.leaveGroundDecal"))
    {
        return;
    }
    const float rgba[4] = {color[0], color[1], color[2], alpha * alphaMultiplier};
    float decalSize = ParticleCurve_Evaluate(scaleCurve, GetT()) * size;
    Vector3 at = system ? system->ToWorld(position) : position;
    const float p[3] = {at.x, at.y, at.z};
    hooks.leaveGroundDecal(decalBitmap, p, rgba, rotation.z, decalSize, blendMode);
}

void Particle::OnCollision(const ParticleHit& hit)
{
    const ParticleWorldHooks& hooks = Particle_GetWorldHooks();
    if (decalBitmap == nullptr || !CV_HookSet(hooks.leaveActorDecal, "ParticleWorldHooks.leaveActorDecal"))
    {
        return;
    }
    float a = alpha * alphaMultiplier;
    // A particle too faint to see leaves no mark; the negated test sends a NaN alpha the same way.
    if (!(a > 0.001f))
    {
        return;
    }
    Vector3 n = V3Normalize(Vector3{hit.normal[0], hit.normal[1], hit.normal[2]});
    Vector3 tangent = fabsf(-1 - n.z) < 0.01f ? V3Cross(n, Vector3{1, 0, 0}) : V3Cross(n, Vector3{0, 0, -1});
    const float normal[3] = {n.x, n.y, n.z};
    const float tang[3] = {tangent.x, tangent.y, tangent.z};
    const float rgba[4] = {color[0], color[1], color[2], a};
    float decalSize = ParticleCurve_Evaluate(scaleCurve, GetT()) * size;
    hooks.leaveActorDecal(&hit, decalBitmap, normal, tang, rgba, (flags & PARTICLE_IS_LIT) != 0, decalSize,
                          blendMode);
}

// Half the longer side of the drawn bitmap, used as a radius by GetBounds and GetMaxDistance. A 64
// x 32 bitmap at size 1 and scale 1 gives 32; without a bitmap it is 0.
float BitmapParticle::GetScale() const
{
    float w = bitmap ? (float)bitmap->width : 0, h = bitmap ? (float)bitmap->height : 0;
    return size * 0.5f * ParticleCurve_Evaluate(scaleCurve, GetT()) * (w > h ? w : h);
}

// Lays out four corners in the system's space by one of three schemes, then moves them to world
// space with one shared color. It reads the camera vectors that ParticleSystem::Draw refreshes,
// and needs a non-null system.
void BitmapParticle::BuildVertices()
{
    float h = 0.5f * size * ParticleCurve_Evaluate(scaleCurve, GetT());
    float W = h * (bitmap ? (float)bitmap->width : 0), H = h * (bitmap ? (float)bitmap->height : 0);
    float light[3] = {1, 1, 1};
    if (flags & PARTICLE_IS_LIT)
    {
        ComputeLighting(light);
    }
    uint32_t packed = Particle_PackColor(color[0] * light[0], color[1] * light[1], color[2] * light[2],
                                         alphaMultiplier * alpha);
    Vector3 P = position;
    Vector3 corners[4];
    float uv[4][2];
    if (flags & PARTICLE_ALIGN_TO_CAMERA)
    {
        // Both screen axes turn about the view direction, so rotation.z spins the sprite in the
        // screen plane while it keeps facing the camera.
        Vector3 r = RotateAbout(system->cameraRight, system->cameraForward, -rotation.z);
        Vector3 u = RotateAbout(system->cameraUp, system->cameraForward, -rotation.z);
        r = V3Scale(r, W);
        u = V3Scale(u, H);
        corners[0] = V3Sub(V3Sub(P, u), r);
        corners[1] = V3Add(V3Sub(P, u), r);
        corners[2] = V3Sub(V3Add(P, u), r);
        corners[3] = V3Add(V3Add(P, u), r);
        const float t[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        memcpy(uv, t, sizeof(uv));
    }
    else if (lineLength > 0)
    {
        Vector3 v = V3Normalize(velocity);
        Vector3 T = V3Sub(P, V3Scale(v, lineLength));
        // The side vector is perpendicular to both the motion and the line to the camera, which
        // turns the streak's broad side to the viewer. Head and tail each get their own, since the
        // camera sees them from different directions.
        Vector3 sh = V3Normalize(V3Cross(v, V3Sub(system->cameraPosition, P)));
        Vector3 st = V3Normalize(V3Cross(v, V3Sub(system->cameraPosition, T)));
        Vector3 wv = V3Scale(v, W);
        corners[0] = V3Sub(V3Sub(P, wv), V3Scale(sh, H));
        corners[1] = V3Add(V3Sub(P, wv), V3Scale(sh, H));
        corners[2] = V3Sub(V3Add(T, wv), V3Scale(st, H));
        corners[3] = V3Add(V3Add(T, wv), V3Scale(st, H));
        const float t[4][2] = {{1, 1}, {1, 0}, {0, 1}, {0, 0}};
        memcpy(uv, t, sizeof(uv));
    }
    else
    {
        // The quad lies flat in the xy plane at the particle's z, its corners turned by
        // rotation.z. With W = 2, H = 1 and a quarter turn, the corner (2, -1) lands at (1, 2).
        float c = cosf(rotation.z), s = sinf(rotation.z);
        const float xy[4][2] = {{-W, -H}, {W, -H}, {-W, H}, {W, H}};
        for (int i = 0; i < 4; ++i)
        {
            corners[i] = Vector3{P.x + xy[i][0] * c - xy[i][1] * s, P.y + xy[i][0] * s + xy[i][1] * c, P.z};
        }
        const float t[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        memcpy(uv, t, sizeof(uv));
    }
    for (int i = 0; i < 4; ++i)
    {
        Vector3 w = system->ToWorld(corners[i]);
        vertices[i] = ParticleVertex{w.x, w.y, w.z, packed, uv[i][0], uv[i][1]};
    }
}

void BitmapParticle::Draw(void* renderer)
{
    // Rebuilt for each draw, because the corners depend on the camera as well as on the particle's
    // age and position.
    BuildVertices();
    const ParticleWorldHooks& hooks = Particle_GetWorldHooks();
    if (CV_HookSet(hooks.drawQuad, "ParticleWorldHooks.drawQuad"))
    {
        hooks.drawQuad(renderer, bitmap, vertices, blendMode, position.z);
    }
}

float ModelParticle::GetScale() const
{
    float radius = instance.model ? instance.model->sphereRadius : 0;
    return size * ParticleCurve_Evaluate(scaleCurve, GetT()) * radius * instance.transform.m[0];
}

// Translation sits in elements 3, 7 and 11, as PMath::Transform expects, so the rightmost factor
// acts first: z, y and x rotation, then scale, then translation. Only elements that differ from
// identity are written. A quarter turn about z takes (1, 0, 0) to (0, -1, 0).
Matrix4 ModelParticle::ComputeWorldMatrix() const
{
    float s = ParticleCurve_Evaluate(scaleCurve, GetT()) * size;
    Matrix4 T, S, Rx, Ry, Rz;
    T.m[3] = position.x;
    T.m[7] = position.y;
    T.m[11] = position.z;
    S.m[0] = S.m[5] = S.m[10] = s;
    float c = cosf(rotation.x), n = sinf(rotation.x);
    Rx.m[5] = c, Rx.m[6] = n, Rx.m[9] = -n, Rx.m[10] = c;
    c = cosf(rotation.y), n = sinf(rotation.y);
    Ry.m[0] = c, Ry.m[2] = -n, Ry.m[8] = n, Ry.m[10] = c;
    c = cosf(rotation.z), n = sinf(rotation.z);
    Rz.m[0] = c, Rz.m[1] = n, Rz.m[4] = -n, Rz.m[5] = c;
    Matrix4 world = T * S * Rx * Ry * Rz;
    if (system && system->localSpace)
    {
        // On the left, so the system's own transform is applied last and carries the placed model
        // along.
        world = system->localToWorld * world;
    }
    return world;
}

// Only opacity comes from the particle, evaluated afresh from the curve; its color does not tint a
// model. The transform and multiplier are set before the instance is updated and handed to the
// hook.
void ModelParticle::Draw(void* renderer)
{
    float a = ParticleCurve_Evaluate(alphaCurve, GetT()) * alphaMultiplier;
    instance.SetTransform(ComputeWorldMatrix());
    instance.SetColorMultiplier(Color{1, 1, 1, a});
    instance.Update(false);
    const ParticleWorldHooks& hooks = Particle_GetWorldHooks();
    if (CV_HookSet(hooks.drawModel, "ParticleWorldHooks.drawModel"))
    {
        hooks.drawModel(renderer, &instance, blendMode);
    }
}

// Lights are bound once, for the place where the particle spawns, and Draw does not bind them
// again. The old ones are cleared first because the slot's instance may have served an earlier
// particle.
void ModelParticle::SetModel(Model* model)
{
    instance.SetModel(model, true, false);
    instance.ClearLights();
    const ParticleWorldHooks& hooks = Particle_GetWorldHooks();
    if (!(flags & PARTICLE_IS_LIT) ||
        !CV_HookSet(hooks.bindModelLights, "ParticleWorldHooks.bindModelLights"))
    {
        instance.SetAmbientColor(Color{1, 1, 1, 1});
        return;
    }
    Vector3 at = system ? system->ToWorld(position) : position;
    const float p[3] = {at.x, at.y, at.z};
    // The reach grows with the model: a sphere radius of 20 passes 100.
    hooks.bindModelLights(&instance, p, model->sphereRadius * 2 + 60);
}

// Based on the font size alone, so the length of the text does not widen the bounds.
float TextParticle::GetScale() const
{
    return size * ParticleCurve_Evaluate(scaleCurve, GetT()) * (font ? (float)font->size : 0);
}

void TextParticle::Draw(void* renderer)
{
    float light[3] = {1, 1, 1};
    if (flags & PARTICLE_IS_LIT)
    {
        ComputeLighting(light);
    }
    // Light multiplies only the color; the values stay floats and are not clamped here, unlike the
    // packed color of a bitmap.
    const float rgba[4] = {color[0] * light[0], color[1] * light[1], color[2] * light[2],
                           alpha * alphaMultiplier};
    float scale = ParticleCurve_Evaluate(scaleCurve, GetT()) * size;
    Vector3 at = system->ToWorld(position);
    const float p[3] = {at.x, at.y, at.z};
    const ParticleWorldHooks& hooks = Particle_GetWorldHooks();
    if (CV_HookSet(hooks.drawText, "ParticleWorldHooks.drawText"))
    {
        hooks.drawText(renderer, p, rotation.z, scale, font, text.CStr(), rgba, blendMode);
    }
}
