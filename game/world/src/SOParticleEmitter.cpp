// The stage's particle emitter object: the core placed by the object's transform.
#include "world/SOParticleEmitter.h"

#include <cstdlib>
#include <cstring>

#include "framework/EmberlineCore.h"
#include "content/ModelParticleBatcher.h"
#include "world/Camera.h"
#include "world/SODecal.h"
#include "world/Stage.h"
#include "world/StageParticles.h"
#include "world/StageRenderer.h"
#include "world/StageServices.h"
#include "world/StageObjectPool.h"

// Places a particle core in the stage and connects the particle code to the world around it. The
// emitter gives its core a placement, forwards pool work to its particles, and refreshes its
// bounds as they spread. The hooks let particles ask the current stage for ground height, ray
// hits, light and the camera, leave decals, and send quads, text and models to a renderer.
// SOParticleEmitter_Register installs those hooks, so it has to run before particles can reach the
// stage through them.
SOParticleEmitter::SOParticleEmitter()
{
    kind = SO_KIND_PARTICLE_EMITTER;
}

SOParticleEmitter::~SOParticleEmitter() = default;

// Position and scale are the world values, while the angles are the transform's own.
void SOParticleEmitter::Core::GetPlacement(float* outPosition, float* outAngles, float* outScale) const
{
    const StageObjectTransform& t = owner->transform;
    outPosition[0] = t.worldPosition.x;
    outPosition[1] = t.worldPosition.y;
    outPosition[2] = t.worldPosition.z;
    outAngles[0] = t.angles.x;
    outAngles[1] = t.angles.y;
    outAngles[2] = t.angles.z;
    *outScale = t.GetWorldScale();
}

void SOParticleEmitter::Reset()
{
    StageObject::Reset();
    core.Reset();
    transform.angles = Vector3{};
    transform.scale = 1.0f;
}

void SOParticleEmitter::Release()
{
    StageObject::Release();
    core.Release();
}

void SOParticleEmitter::CopyFrom(const StageObject* other)
{
    StageObject::CopyFrom(other);
    const SOParticleEmitter* emitter = dynamic_cast<const SOParticleEmitter*>(other);
    // A source that is not an emitter, or is this one, leaves the core alone.
    if (emitter != nullptr && emitter != this)
    {
        core.CopyFrom(emitter->core);
    }
}

void SOParticleEmitter::Draw(StageRenderContext* context)
{
    DrawParticles(context, core.local_space);
}

void SOParticleEmitter::UpdateTransform()
{
    StageObject::UpdateTransform();
    // In the editor every transform change replays the effect from its start, so a moved emitter
    // shows a developed cloud at once instead of waiting for play.
    if (stage != nullptr && stage->editing)
    {
        core.emit_count = 0;
        // A fixed seed makes rand() repeat the same sequence, so code drawing on it gives the same
        // picture after each change. It reseeds rand() for the whole program.
        srand(5);
        // Old particles must go before the replay, or they would mix with the new ones.
        ClearParticles();
        core.Simulate(10.0f);
    }
}

void SOParticleEmitter::UpdateBounds()
{
    const Vector3& p = transform.worldPosition;
    const float at[3] = {p.x, p.y, p.z};
    // The sphere is centred on the emitter and reaches as far as its most distant particle, so it
    // grows and shrinks with the cloud.
    float r = GetMaxDistance(at);
    bounds.center = p;
    bounds.radius = r;
    bounds.boxMin = Vector3{p.x - r, p.y - r, p.z - r};
    bounds.boxMax = Vector3{p.x + r, p.y + r, p.z + r};
}

void SOParticleEmitter::Update(float timeDelta)
{
    // The order matters: the core moves the particles, the bounds are measured from where they end
    // up, and the stage then refiles the emitter under the new bounds.
    core.Update(timeDelta);
    UpdateBounds();
    if (stage != nullptr)
    {
        stage->RefileStageObject(this);
    }
}

// Called before both updating and drawing, so the particles work with the current matrix even if
// the emitter moved in between.
void SOParticleEmitter::SyncParticleSpace()
{
    particles.localSpace = core.local_space;
    particles.localToWorld = transform.worldMatrix;
}

void SOParticleEmitter::ResizePools(ParticleEffect* effect, float interval)
{
    particles.ResizeForEffect(effect, interval);
}

void SOParticleEmitter::UpdateParticles(float dt)
{
    SyncParticleSpace();
    particles.Update(dt);
}

void SOParticleEmitter::ClearParticles()
{
    particles.Clear();
}

float SOParticleEmitter::GetMaxDistance(const float* from) const
{
    return particles.GetMaxDistance(Vector3{from[0], from[1], from[2]});
}

// The localSpace argument goes unused, as SyncParticleSpace reads the same setting from the core.
void SOParticleEmitter::DrawParticles(StageRenderContext* context, bool localSpace)
{
    (void)localSpace;
    SyncParticleSpace();
    particles.Draw(context);
}

namespace
{
bool IsSettingOn(int setting)
{
    return GetEmberlineCore().GetEngineSettings().GetBoolean(GetEngineSettingName(setting), true);
}

bool HookDrawingOn()
{
    return IsSettingOn(SETTING_DRAW_PARTICLES);
}

// Lit model particles take the stage's ambient light.
void HookModelLights(ModelInstance* instance, const float* position, float radius)
{
    (void)position;
    (void)radius;
    // The ambient light is the same throughout the stage, so position and radius play no part.
    // Without a stage the instance gets plain white.
    Stage* stage = GetCurrentStage();
    instance->SetAmbientColor(stage ? stage->ambientLight : Color{1, 1, 1, 1});
}

float HookGroundHeight(float x, float y)
{
    Stage* stage = GetCurrentStage();
    // Up is (0, 0, -1) in this world, as HookLight shows, so z grows downwards and 50000 puts the
    // ground far below when there is no stage.
    return stage ? stage->GetGroundHeightAtPosition(x, y) : 50000.0f;
}

// Without a stage the hit is left unwritten. On a miss it is still filled from the result, so
// callers should go by the return value.
bool HookRaycast(const float* from, const float* to, uint32_t requiredBits, ParticleHit* hit)
{
    Stage* stage = GetCurrentStage();
    if (stage == nullptr)
    {
        return false;
    }
    StageRaycastResult r =
        stage->Raycast(Vector3{from[0], from[1], from[2]}, Vector3{to[0], to[1], to[2]}, requiredBits, 0);
    hit->hit = r.hit;
    hit->point[0] = r.point.x, hit->point[1] = r.point.y, hit->point[2] = r.point.z;
    hit->normal[0] = r.normal.x, hit->normal[1] = r.normal.y, hit->normal[2] = r.normal.z;
    hit->object = r.object;
    return r.hit;
}

void HookGroundDecal(cv_bitmap_t* bitmap, const float* position, const float* rgba, float angle, float size,
                     int blendMode)
{
    Stage* stage = GetCurrentStage();
    if (stage == nullptr)
    {
        return;
    }
    StageObject* object =
        stage->CreateParticleDecal(bitmap, Vector3{position[0], position[1], position[2]},
                                   Color{rgba[0], rgba[1], rgba[2], rgba[3]}, false, angle, size);
    // The blend mode is not among the creation arguments, so it is set afterwards. The cast also
    // gives null when no decal was created.
    if (SODecal* decal = dynamic_cast<SODecal*>(object))
    {
        decal->blendMode = blendMode;
    }
}

// Applies only the 3 by 3 part of the matrix, stored row by row. Elements 3, 7 and 11 hold the
// translation, which the caller adds for points and leaves out for directions.
Vector3 TurnBy(const Matrix4& m, const float* v)
{
    return Vector3{m.m[0] * v[0] + m.m[1] * v[1] + m.m[2] * v[2],
                   m.m[4] * v[0] + m.m[5] * v[1] + m.m[6] * v[2],
                   m.m[8] * v[0] + m.m[9] * v[1] + m.m[10] * v[2]};
}

// Attaches a decal to the actor that was hit, converting the world-space hit into the actor's
// local space so the decal follows it.
void HookActorDecal(const ParticleHit* hit, cv_bitmap_t* bitmap, const float* normal, const float* tangent,
                    const float* rgba, bool lit, float size, int blendMode)
{
    Stage* stage = GetCurrentStage();
    // Relies on hit->object being the stage object that HookRaycast stored there.
    StageObject* actor = (StageObject*)hit->object;
    if (stage == nullptr || actor == nullptr || !IsSettingOn(SETTING_LEAVE_ACTOR_DECALS))
    {
        return;
    }
    // An actor tagged NO_DECALS takes no particle decals.
    const uint32_t noDecals = GetStageActorServices()->FindTag("NO_DECALS");
    // A tag id of 0 is taken to mean there is no such tag to test for.
    if (noDecals != 0 && actor->tags.Test(noDecals))
    {
        return;
    }
    Matrix4 toLocal = actor->transform.worldMatrix;
    toLocal.Invert();
    float scale = actor->transform.GetWorldScale();
    // Keeps the scale above zero, as the size is divided by it below.
    scale = scale > Stage::kMinimumScale ? scale : Stage::kMinimumScale;
    Vector3 point = TurnBy(toLocal, hit->point);
    point = Vector3{point.x + toLocal.m[3], point.y + toLocal.m[7], point.z + toLocal.m[11]};
    Vector3 n = TurnBy(toLocal, normal), t = TurnBy(toLocal, tangent);
    // The inverse matrix shrinks directions by the actor's scale, and this undoes it. At scale 2 a
    // unit normal arrives as 0.5 long and returns to 1, while a size of 8 is stored as 4 and grows
    // back to 8 under the actor's matrix.
    n = Vector3{n.x * scale, n.y * scale, n.z * scale};
    t = Vector3{t.x * scale, t.y * scale, t.z * scale};
    StageObject* object = stage->CreateCollisionDecal(
        bitmap, point, n, t, Color{rgba[0], rgba[1], rgba[2], rgba[3]}, lit, actor, size / scale);
    if (SODecal* decal = dynamic_cast<SODecal*>(object))
    {
        decal->blendMode = blendMode;
    }
}

// Mode 2 lights an upward-facing surface, mode 3 does so from both sides, and other modes ignore
// facing. Alpha is dropped, and rgb is written only when the result is true.
bool HookLight(const float* position, int mode, bool staticLights, bool dynamicLights, float* rgb)
{
    Stage* stage = GetCurrentStage();
    if (stage == nullptr)
    {
        return false;
    }
    Vector3 p{position[0], position[1], position[2]};
    const Vector3 up{0, 0, -1};
    Color c;
    if (mode == 2)
    {
        c = stage->GetLightingAtPositionWithNormal(p, up, staticLights, dynamicLights);
    }
    else if (mode == 3)
    {
        c = stage->GetLightingAtPositionTwoSided(p, up, staticLights, dynamicLights);
    }
    else
    {
        c = stage->GetLightingAtPosition(p, staticLights, dynamicLights);
    }
    rgb[0] = c.r, rgb[1] = c.g, rgb[2] = c.b;
    return true;
}

bool HookCamera(float* right, float* up, float* forward, float* position)
{
    Stage* stage = GetCurrentStage();
    SOCamera* camera = stage ? dynamic_cast<SOCamera*>(stage->GetMainCamera()) : nullptr;
    if (camera == nullptr)
    {
        return false;
    }
    Vector3 r = camera->GetRightVector(), u = camera->GetUpVector(), f = camera->GetForwardVector();
    const Vector3& p = camera->transform.worldPosition;
    right[0] = r.x, right[1] = r.y, right[2] = r.z;
    // Up is handed over with its sign flipped, so users of this hook must not expect the direction
    // GetUpVector gives. Without a camera none of the outputs are written.
    up[0] = -u.x, up[1] = -u.y, up[2] = -u.z;
    forward[0] = f.x, forward[1] = f.y, forward[2] = f.z;
    position[0] = p.x, position[1] = p.y, position[2] = p.z;
    return true;
}
// One model-particle batcher per render set, made on first use and freed with the render set's resources.
struct RendererBatcher
{
    // Serves only as a lookup key here; the entry owns the batcher, not the renderer.
    StageRenderer* renderer;
    ModelParticleBatcher* batcher;
};
Array<RendererBatcher> g_batchers;

// Each batcher is allocated on its own, so a returned pointer stays good when the array grows or
// is reordered. With create false, an unknown renderer gives null and adds nothing.
ModelParticleBatcher* FindBatcher(StageRenderer* renderer, bool create)
{
    for (RendererBatcher& entry : g_batchers)
    {
        if (entry.renderer == renderer)
        {
            return entry.batcher;
        }
    }
    if (!create)
    {
        return nullptr;
    }
    ModelParticleBatcher* batcher = new ModelParticleBatcher();
    g_batchers.Add(RendererBatcher{renderer, batcher});
    return batcher;
}

// The untyped pointer the draw hooks receive must be a StageRenderContext. A null context gives a
// null renderer, which makes the hooks draw nothing.
StageRenderer* RendererOf(void* renderer)
{
    StageRenderContext* context = (StageRenderContext*)renderer;
    return context ? context->renderer : nullptr;
}

void HookDrawQuad(void* renderer, cv_bitmap_t* bitmap, const ParticleVertex* vertices, int blendMode,
                  float particleZ)
{
    StageRenderer* r = RendererOf(renderer);
    // The particle's height selects the queue, so quads at different heights may land in different
    // ones.
    RenderQueue* queue = r ? r->GetRenderQueueForHeight(particleZ) : nullptr;
    if (queue == nullptr)
    {
        return;
    }
    cv_quad_t quad;
    // The copy below moves raw bytes. This checks only the total size, so the two vertex types
    // must also keep their fields in the same order.
    static_assert(sizeof(quad.v) == 4 * sizeof(ParticleVertex));
    memcpy(quad.v, vertices, sizeof(quad.v));
    queue->AddItem(bitmap, quad, blendMode);
}

void HookDrawText(void* renderer, const float* position, float angle, float scale, cv_font_t* font,
                  const char* text, const float* rgba, int blendMode)
{
    StageRenderer* r = RendererOf(renderer);
    if (r != nullptr)
    {
        r->GetTextItems()->AddItem(position[0], position[1], position[2], angle, scale, font, text, rgba,
                                   blendMode);
    }
}

void HookDrawModel(void* renderer, ModelInstance* instance, int blendMode)
{
    StageRenderer* r = RendererOf(renderer);
    if (r != nullptr)
    {
        // Drawing is the one place that creates a batcher, so a renderer that shows no model
        // particles never gets one.
        FindBatcher(r, true)->Add(instance, blendMode);
    }
}

void FlushModelParticles(StageRenderer* renderer, int pass)
{
    // Looks up without creating, so a pass with no model particles does nothing.
    if (ModelParticleBatcher* batcher = FindBatcher(renderer, false))
    {
        batcher->Flush(pass);
    }
}

void ResetModelParticles(StageRenderer* renderer)
{
    if (ModelParticleBatcher* batcher = FindBatcher(renderer, false))
    {
        batcher->Reset();
    }
}

// Must run before the renderer goes away; otherwise a later one at the same address would pick up
// the old batcher.
void ReleaseModelParticles(StageRenderer* renderer)
{
    for (int i = 0; i < g_batchers.Count(); ++i)
    {
        if (g_batchers[i].renderer == renderer)
        {
            delete g_batchers[i].batcher;
            // The last entry fills the gap and the count drops by one. Of three entries, releasing
            // the first moves the third into its place. Order is lost, but lookups do not depend
            // on it.
            g_batchers[i] = g_batchers[g_batchers.Count() - 1];
            --g_batchers.count;
            return;
        }
    }
}
} // namespace

void SOParticleEmitter_InstallParticleHooks()
{
    // Starts from the hooks already installed, so those not replaced here keep their values. The
    // renderer hooks below are handled the same way.
    ParticleWorldHooks hooks = Particle_GetWorldHooks();
    hooks.groundHeight = &HookGroundHeight;
    hooks.raycast = &HookRaycast;
    hooks.leaveGroundDecal = &HookGroundDecal;
    hooks.leaveActorDecal = &HookActorDecal;
    hooks.lightAt = &HookLight;
    hooks.getCamera = &HookCamera;
    hooks.isDrawingOn = &HookDrawingOn;
    hooks.bindModelLights = &HookModelLights;
    hooks.drawQuad = &HookDrawQuad;
    hooks.drawText = &HookDrawText;
    hooks.drawModel = &HookDrawModel;
    Particle_SetWorldHooks(&hooks);
    StageRendererHooks render = StageRenderer_GetHooks();
    render.flushModelParticles = &FlushModelParticles;
    render.resetModelParticles = &ResetModelParticles;
    render.releaseModelParticles = &ReleaseModelParticles;
    // Captures nothing, so it can be stored as a plain function pointer. A stage without a
    // particle system draws nothing.
    render.drawParticleSystem = [](Stage* stage, StageRenderContext* context)
    {
        if (ParticleSystem* particles = Stage_FindParticleSystem(stage))
        {
            particles->Draw(context);
        }
    };
    StageRenderer_SetHooks(&render);
}

void SOParticleEmitter_Register()
{
    // Tells the pool how to make emitter blocks for this kind, so it belongs before the first
    // emitter is requested.
    StageObjectPool::SetKindClass(SO_KIND_PARTICLE_EMITTER, &MakeStageObjectBlock<SOParticleEmitter>);
    SOParticleEmitter_InstallParticleHooks();
}
