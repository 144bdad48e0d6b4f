// Particle systems: three fixed pools (bitmap, model and text particles) with live and free lists, the
// per-frame step (motion, curves, sub-effects, collisions, death) and drawing. The stage lives in a later
// layer, so everything that needs it goes through the hook table below, which the world fills.
#pragma once

#include <cstdint>

#include "cv/Matrix4.h"
#include "content/ModelInstance.h"
#include "content/ParticleEffect.h"
#include "cv/String.h"
#include "cv/Vector3.h"

struct cv_bitmap_t;
struct cv_font_t;
class ParticleSystem;

enum ParticleFlags : uint32_t
{
    PARTICLE_IS_LIT = 0x001,
    PARTICLE_COLLIDE_GROUND = 0x002,
    PARTICLE_COLLIDE_STATIC_ACTORS = 0x004,
    PARTICLE_COLLIDE_DYNAMIC_ACTORS = 0x008,
    PARTICLE_DECAL_ON_DEATH = 0x010,
    PARTICLE_DECAL_ON_COLLISION = 0x020,
    PARTICLE_DIE_ON_COLLISION = 0x040,
    PARTICLE_ALIGN_TO_CAMERA = 0x080,
    PARTICLE_IMMORTAL = 0x100,
};

// One vertex of a bitmap particle's quad (24 bytes).
struct ParticleVertex
{
    float x, y, z;
    uint32_t color; // 0xAARRGGBB
    float u, v;
};

struct ParticleHit
{
    bool hit = false;
    float point[3] = {0, 0, 0};
    float normal[3] = {0, 0, 0};
    void* object = nullptr;
};

// What particles need of the stage and its renderer. Every entry is optional: a missing one skips what it
// serves (no ground collision without groundHeight, no decals without the decal hooks, white light ...).
struct ParticleWorldHooks
{
    float (*groundHeight)(float x, float y);
    // Segment test against actors with the required category bits; true on a hit.
    bool (*raycast)(const float* from, const float* to, uint32_t requiredBits, ParticleHit* hit);
    void (*leaveGroundDecal)(cv_bitmap_t* bitmap, const float* position, const float* rgba, float angle,
                             float size, int blendMode);
    // World point, unit normal and tangent; the world takes them into the actor's frame and checks its
    // settings and the actor's tags.
    void (*leaveActorDecal)(const ParticleHit* hit, cv_bitmap_t* bitmap, const float* normal,
                            const float* tangent, const float* rgba, bool lit, float size, int blendMode);
    // Light at a point for a lighting mode (1..3); false leaves white.
    bool (*lightAt)(const float* position, int mode, bool staticLights, bool dynamicLights, float* rgb);
    // A lit model particle's ambient colour and nearby lights.
    void (*bindModelLights)(ModelInstance* instance, const float* position, float radius);
    void (*playSound)(void* sound, const float* position, void* owner, float volume, float frequency);
    // The main camera's right, up (second view axis), forward and position; false keeps the last ones.
    bool (*getCamera)(float* right, float* up, float* forward, float* position);
    // The "draw_particles" setting; on when missing.
    bool (*isDrawingOn)();
    void (*drawQuad)(void* renderer, cv_bitmap_t* bitmap, const ParticleVertex* vertices, int blendMode,
                     float particleZ);
    void (*drawText)(void* renderer, const float* position, float angle, float scale, cv_font_t* font,
                     const char* text, const float* rgba, int blendMode);
    void (*drawModel)(void* renderer, ModelInstance* instance, int blendMode);
};
// Null removes every hook.
void Particle_SetWorldHooks(const ParticleWorldHooks* hooks);
const ParticleWorldHooks& Particle_GetWorldHooks();

// The value of a curve at t; an empty curve gives 0.
float ParticleCurve_Evaluate(const FloatCurve* curve, float t);
bool ParticleCurve_EvaluateColor(const Array<Vector3CurveKey>* keys, float t, float* rgb);
const FloatCurve* Particle_DefaultScaleCurve();
const FloatCurve* Particle_DefaultAlphaCurve();
uint32_t Particle_PackColor(float r, float g, float b, float a);

class Particle
{
  public:
    enum LightingMode
    {
        NONE = 0,
        POINT = 1,
        POINT_NORMAL = 2,
        POINT_NORMAL_TWO_SIDED = 3,
    };

    virtual ~Particle() = default;
    void Init(ParticleSystem* owner, const Vector3& at, const Vector3& speed, float life, uint32_t bits);
    virtual float GetScale() const = 0;
    virtual void Draw(void* renderer) = 0;
    virtual void ReleaseResources() {}
    void LeaveDecal();
    void OnCollision(const ParticleHit& hit);
    // The light at the particle (white unless lit and a light hook answers).
    void ComputeLighting(float* rgb) const;
    // Age over lifetime clamped to 0..1.
    float GetT() const;

    Particle* next = nullptr;
    Particle* previous = nullptr;
    int32_t kind = 0;
    uint32_t flags = 0;
    ParticleSystem* system = nullptr;
    int32_t lightingMode = POINT;
    float age = 0;
    float lifetime = 0;
    Vector3 position, rotation, velocity, angularVelocity;
    float color[3] = {1, 1, 1};
    float alpha = 1;
    float restitution = 0.25f;
    float damping = 1;
    float gravityMultiplier = 1;
    float size = 1;
    float alphaMultiplier = 1;
    const FloatCurve* alphaCurve = nullptr;
    const Array<Vector3CurveKey>* colorCurve = nullptr;
    const FloatCurve* scaleCurve = nullptr;
    int32_t blendMode = 1;
    ParticleEffect* effectOnDeath = nullptr;
    ParticleEffect* effectOnCollision = nullptr;
    ParticleEffect* emittedEffect = nullptr;
    float emitDistanceInterval = 0;
    float emitTimeInterval = 0;
    Vector3 lastEmitPosition;
    float lastEmitAge = 0;
    cv_bitmap_t* decalBitmap = nullptr;
};

class BitmapParticle : public Particle
{
  public:
    float GetScale() const override;
    void Draw(void* renderer) override;
    // Fills the quad as Draw does (also used by tests and tools).
    void BuildVertices();

    ParticleVertex vertices[4] = {};
    cv_bitmap_t* bitmap = nullptr;
    float lineLength = 0;
};

class ModelParticle : public Particle
{
  public:
    ~ModelParticle() override { instance.Release(); }
    float GetScale() const override;
    void Draw(void* renderer) override;
    void ReleaseResources() override { instance.Release(); }
    void SetModel(Model* model);
    // The world matrix the next draw gives the instance.
    Matrix4 ComputeWorldMatrix() const;

    ModelInstance instance;
};

class TextParticle : public Particle
{
  public:
    float GetScale() const override;
    void Draw(void* renderer) override;

    String text;
    cv_font_t* font = nullptr;
};

class ParticlePool
{
  public:
    ParticlePool(int kind, int capacity);
    ~ParticlePool();
    ParticlePool(const ParticlePool&) = delete;
    ParticlePool& operator=(const ParticlePool&) = delete;

    // Free list in index order, nothing live.
    void Clear();
    Particle* Take();
    void Return(Particle* particle);
    Particle* GetAt(int index) const;

    int32_t kind;
    int32_t capacity;
    int32_t liveCount = 0;
    Particle* liveHead = nullptr;
    Particle* freeHead = nullptr;

  private:
    BitmapParticle* bitmaps = nullptr;
    ModelParticle* models = nullptr;
    TextParticle* texts = nullptr;
};

class ParticleSystem
{
  public:
    ParticleSystem();
    ParticleSystem(int bitmaps, int models, int texts);
    ~ParticleSystem();
    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;

    void SetPoolSizes(int bitmaps, int models, int texts);
    void ResizeForEffect(ParticleEffect* effect, float interval);
    Particle* SpawnBitmapParticle(float life, uint32_t bits, cv_bitmap_t* bitmap, const Vector3& at,
                                  const Vector3& speed);
    Particle* SpawnModelParticle(float life, uint32_t bits, Model* model, const Vector3& at,
                                 const Vector3& speed);
    Particle* SpawnTextParticle(float life, uint32_t bits, cv_font_t* font, const char* text,
                                const Vector3& at, const Vector3& speed);
    void Update(float dt);
    void Clear();
    void Draw(void* renderer);
    void GetBounds(float* boxMin, float* boxMax) const;
    float GetMaxDistance(const Vector3& point) const;
    int GetLiveCount() const;
    // Point from local to world when the system runs in local space.
    Vector3 ToWorld(const Vector3& p) const;

    Vector3 gravity{0, 0, 800};
    Vector3 cameraRight{1, 0, 0}, cameraUp{0, 1, 0}, cameraForward{0, 0, 1}, cameraPosition;
    float soundVolumeFactor = 1;
    Matrix4 localToWorld;
    bool localSpace = false;
    ParticlePool* bitmapPool = nullptr;
    ParticlePool* modelPool = nullptr;
    ParticlePool* textPool = nullptr;

  private:
    void UpdatePool(ParticlePool* pool, float dt);
    // False when the particle died.
    bool StepParticle(Particle* p, float dt);
    void SpawnSubEffect(ParticleEffect* effect, const Particle* p, const Vector3& at);
    // damping to the power dt, remembered for the last pair asked for: the particles of an effect share their
    // damping, and an update one step.
    float DampingOverStep(float damping, float dt);

    uint32_t lastDampingBits = 0;
    uint32_t lastStepBits = 0;
    float lastDampingOverStep = 1.0f;
};
