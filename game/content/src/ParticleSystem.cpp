// Particle pools, spawning, the per-frame step and drawing of a particle system.
#include "content/ParticleSystem.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "ParticleMath.h"
#include "cv/UnsetHook.h"

namespace
{
// Starts empty, which is why each use tests its hook with CV_HookSet before calling it.
ParticleWorldHooks g_hooks = {};
} // namespace

// The table is copied, so the caller's struct need not stay alive; null puts all hooks back to
// unset.
void Particle_SetWorldHooks(const ParticleWorldHooks* hooks)
{
    g_hooks = hooks ? *hooks : ParticleWorldHooks{};
}

// Refers to the live table, so a later Particle_SetWorldHooks shows through a reference already
// held.
const ParticleWorldHooks& Particle_GetWorldHooks()
{
    return g_hooks;
}

// All slots are allocated here as one array of a single kind, so spawning takes a slot instead of
// allocating. Any kind other than bitmap or model gets text particles.
ParticlePool::ParticlePool(int kind_, int capacity_) : kind(kind_), capacity(capacity_)
{
    if (kind == PARTICLE_CLASS_BITMAP)
    {
        bitmaps = new BitmapParticle[capacity];
    }
    else if (kind == PARTICLE_CLASS_MODEL)
    {
        models = new ModelParticle[capacity];
    }
    else
    {
        texts = new TextParticle[capacity];
    }
    for (int i = 0; i < capacity; ++i)
    {
        // Stamped once for the pool's lifetime; neither Clear nor Init changes it.
        GetAt(i)->kind = kind;
    }
    Clear();
}

ParticlePool::~ParticlePool()
{
    delete[] bitmaps;
    delete[] models;
    delete[] texts;
}

// Indexing has to go through the typed array, since the kinds differ in size and stepping a
// Particle pointer would land inside an object. The index is not checked.
Particle* ParticlePool::GetAt(int index) const
{
    if (bitmaps)
    {
        return &bitmaps[index];
    }
    if (models)
    {
        return &models[index];
    }
    return &texts[index];
}

// Threads all slots into the free list in index order. Live particles are simply dropped, with no
// decal or death effect, and pointers to them must no longer be used.
void ParticlePool::Clear()
{
    liveCount = 0;
    liveHead = nullptr;
    freeHead = capacity > 0 ? GetAt(0) : nullptr;
    for (int i = 0; i < capacity; ++i)
    {
        Particle* p = GetAt(i);
        p->previous = i > 0 ? GetAt(i - 1) : nullptr;
        p->next = i + 1 < capacity ? GetAt(i + 1) : nullptr;
    }
}

// Moves the first free slot to the front of the live list, or returns null when none is left. The
// slot keeps its old contents, so it needs Init. Front insertion also keeps new particles out of a
// walk already under way.
Particle* ParticlePool::Take()
{
    Particle* p = freeHead;
    if (p == nullptr)
    {
        return nullptr;
    }
    freeHead = p->next;
    if (freeHead)
    {
        freeHead->previous = nullptr;
    }
    p->previous = nullptr;
    p->next = liveHead;
    if (liveHead)
    {
        liveHead->previous = p;
    }
    liveHead = p;
    ++liveCount;
    return p;
}

// Unlinks in constant time, taking a null previous to mean the head of the list. The particle must
// be live in this very pool: returning it twice would corrupt the lists and the count.
void ParticlePool::Return(Particle* p)
{
    if (p->previous)
    {
        p->previous->next = p->next;
    }
    else
    {
        liveHead = p->next;
    }
    if (p->next)
    {
        p->next->previous = p->previous;
    }
    p->previous = nullptr;
    // This overwrites the live link, so a walk must have read next before the particle is
    // returned.
    p->next = freeHead;
    if (freeHead)
    {
        freeHead->previous = p;
    }
    freeHead = p;
    --liveCount;
}

ParticleSystem::ParticleSystem()
{
    SetPoolSizes(1024, 256, 64);
}

ParticleSystem::ParticleSystem(int bitmaps, int models, int texts)
{
    SetPoolSizes(bitmaps, models, texts);
}

ParticleSystem::~ParticleSystem()
{
    delete bitmapPool;
    delete modelPool;
    delete textPool;
}

// Live particles are lost whichever branch runs. A bitmap pool that is already big enough is kept
// and emptied, so asking 1024 slots for 200 leaves 1024, and asking for 0 keeps it too. Model and
// text pools are rebuilt each time, and a size below 1 leaves them null.
void ParticleSystem::SetPoolSizes(int bitmaps, int models, int texts)
{
    if (bitmapPool && bitmapPool->capacity >= bitmaps)
    {
        bitmapPool->Clear();
    }
    else
    {
        delete bitmapPool;
        bitmapPool = bitmaps >= 1 ? new ParticlePool(PARTICLE_CLASS_BITMAP, bitmaps) : nullptr;
    }
    delete modelPool;
    modelPool = models >= 1 ? new ParticlePool(PARTICLE_CLASS_MODEL, models) : nullptr;
    delete textPool;
    textPool = texts >= 1 ? new ParticlePool(PARTICLE_CLASS_TEXT, texts) : nullptr;
}

void ParticleSystem::ResizeForEffect(ParticleEffect* effect, float interval)
{
    if (effect == nullptr)
    {
        SetPoolSizes(0, 0, 0);
        return;
    }
    int32_t counts[4] = {0, 0, 0, 0};
    effect->EstimatePoolCounts(counts, interval);
    // Entries 1 to 3 are the bitmap, model and text counts; entry 0 is not used.
    SetPoolSizes(counts[1], counts[2], counts[3]);
}

Particle* ParticleSystem::SpawnBitmapParticle(float life, uint32_t bits, cv_bitmap_t* bitmap,
                                              const Vector3& at, const Vector3& speed)
{
    // Checked before Take, so a refused spawn uses no slot. Null also comes back when the pool is
    // full, and callers have to expect it.
    if (bitmap == nullptr || bitmapPool == nullptr)
    {
        return nullptr;
    }
    BitmapParticle* p = static_cast<BitmapParticle*>(bitmapPool->Take());
    if (p)
    {
        p->Init(this, at, speed, life, bits);
        p->bitmap = bitmap;
        // Init covers only the common fields, so a streak length left by the slot's last particle
        // must be reset here.
        p->lineLength = 0;
        p->blendMode = 1;
    }
    return p;
}

Particle* ParticleSystem::SpawnModelParticle(float life, uint32_t bits, Model* model, const Vector3& at,
                                             const Vector3& speed)
{
    if (model == nullptr || modelPool == nullptr)
    {
        return nullptr;
    }
    ModelParticle* p = static_cast<ModelParticle*>(modelPool->Take());
    if (p)
    {
        p->Init(this, at, speed, life, bits);
        // Has to follow Init, because SetModel reads the flags, system and position to decide on
        // lighting.
        p->SetModel(model);
    }
    return p;
}

Particle* ParticleSystem::SpawnTextParticle(float life, uint32_t bits, cv_font_t* font, const char* text,
                                            const Vector3& at, const Vector3& speed)
{
    if (font == nullptr || text == nullptr || textPool == nullptr)
    {
        return nullptr;
    }
    TextParticle* p = static_cast<TextParticle*>(textPool->Take());
    if (p)
    {
        p->Init(this, at, speed, life, bits);
        p->font = font;
        p->text = String(text);
    }
    return p;
}

// The pool order matters for particles spawned on the way: a model added while bitmaps step is
// already live when its pool's turn comes and ages in this update, whereas a bitmap added while
// texts step waits for the next.
void ParticleSystem::Update(float dt)
{
    UpdatePool(bitmapPool, dt);
    UpdatePool(modelPool, dt);
    UpdatePool(textPool, dt);
}

// The effect starts in this same system at a position in the system's own space, without ToWorld,
// and takes the particle's rotation as its angles.
void ParticleSystem::SpawnSubEffect(ParticleEffect* effect, const Particle* p, const Vector3& at)
{
    const float position[3] = {at.x, at.y, at.z};
    const float angles[3] = {p->rotation.x, p->rotation.y, p->rotation.z};
    ParticleEffectManager::GetInstance()->SpawnEffect(effect, this, position, angles, 0, nullptr, true);
}

namespace
{
// What a step reads and writes of a particle: the fields common to every kind.
constexpr size_t kStepStateBytes = sizeof(Particle);
} // namespace

void ParticleSystem::UpdatePool(ParticlePool* pool, float dt)
{
    if (pool == nullptr)
    {
        return;
    }
    Particle* p = pool->liveHead;
    while (p)
    {
        // Read before stepping, because Return relinks a dead particle into the free list and
        // following its next would leave the live one.
        Particle* next = p->next;
        if (next != nullptr)
        {
            // The walk goes from one pool slot to another anywhere in the pool: the next one's state is fetched
            // while this one steps.
            for (size_t line = 0; line < kStepStateBytes; line += 64)
            {
                __builtin_prefetch(reinterpret_cast<const char*>(next) + line);
            }
        }
        // False means the particle is finished. Decal and death effect read its fields, so both
        // come before the release and the return to the pool, after which the slot can be reused.
        // A death effect therefore cannot take the slot of the particle that caused it.
        if (!StepParticle(p, dt))
        {
            // Bits 0x10 and 0x02 must be set and 0x40 clear: flags of 0x13 pass, 0x52 do not.
            if ((p->flags & 0x52) == 0x12)
            {
                p->LeaveDecal();
            }
            if (p->effectOnDeath)
            {
                SpawnSubEffect(p->effectOnDeath, p, p->position);
            }
            p->ReleaseResources();
            pool->Return(p);
            // A death effect may have spawned in front of the walk; those wait for the next update.
        }
        p = next;
    }
}

// Damping is the share of velocity kept per unit of time, so raising it to dt makes the result
// independent of step size: 0.25 over two steps of 0.5 gives 0.5 twice, again 0.25. The last power
// is remembered, which saves powf while successive particles share damping and step.
float ParticleSystem::DampingOverStep(float damping, float dt)
{
    // Compared bit for bit: a signed zero or a NaN gets its own power.
    uint32_t dampingBits = std::bit_cast<uint32_t>(damping);
    uint32_t stepBits = std::bit_cast<uint32_t>(dt);
    if (dampingBits != lastDampingBits || stepBits != lastStepBits)
    {
        lastDampingBits = dampingBits;
        lastStepBits = stepBits;
        lastDampingOverStep = powf(damping, dt);
    }
    return lastDampingOverStep;
}

// Advances one particle and returns false when it should die, leaving the pool's lists to
// UpdatePool. Age comes first, then motion, curves and emission, and collisions last because they
// test the path just travelled.
bool ParticleSystem::StepParticle(Particle* p, float dt)
{
    p->age += dt;
    // A negative age is a start delay: the particle neither moves nor emits, and Draw skips it.
    if (p->age < 0)
    {
        return true;
    }
    if (p->age > p->lifetime)
    {
        if (!(p->flags & PARTICLE_IMMORTAL))
        {
            return false;
        }
        auto last = [](const FloatCurve* c)
        { return c && c->keys.count > 0 ? c->keys[c->keys.count - 1].value : 0.0f; };
        // An immortal particle outlives its lifetime only if both curves end above zero; otherwise
        // it would hold a slot while invisible. The default alpha curve ends at 0, so with it even
        // an immortal particle dies.
        if (!(last(p->alphaCurve) > 1e-6f && last(p->scaleCurve) > 1e-6f))
        {
            return false;
        }
    }
    float d = DampingOverStep(p->damping, dt);
    float g = p->gravityMultiplier * dt;
    // Gravity is added before damping, so it is damped too. From rest, a pull of 100 with dt 0.5
    // and damping 0.25 gives 50 * 0.5 = 25.
    p->velocity.x = (p->velocity.x + gravity.x * g) * d;
    p->velocity.y = (p->velocity.y + gravity.y * g) * d;
    p->velocity.z = (p->velocity.z + gravity.z * g) * d;
    float s = V3Dot(p->velocity, p->velocity);
    Vector3 before = p->position;
    // s is the squared speed, so the limit is a speed of about 0.32. Below it the particle stops
    // and its velocity is cleared, which keeps tiny gains from adding up over steps. The same s
    // decides on distance emission and collisions further down.
    if (s > 0.1f)
    {
        p->position = V3Add(p->position, V3Scale(p->velocity, dt));
    }
    else
    {
        p->velocity = Vector3{};
    }
    p->rotation = V3Add(p->rotation, V3Scale(p->angularVelocity, dt));

    // Can exceed 1 for an immortal particle; the curve functions then return their last key.
    float t = p->lifetime != 0 ? p->age / p->lifetime : 1.0f;
    if (p->colorCurve)
    {
        ParticleCurve_EvaluateColor(p->colorCurve, t, p->color);
    }
    p->alpha = ParticleCurve_Evaluate(p->alphaCurve, t);

    // At most one emission per step, and the timer restarts from the current age: an interval of
    // 0.1 with steps of 0.25 emits once per step, not two or three times.
    if (p->emittedEffect && p->emitTimeInterval > 0 && p->age - p->lastEmitAge >= p->emitTimeInterval)
    {
        p->lastEmitAge = p->age;
        SpawnSubEffect(p->emittedEffect, p, p->position);
    }
    if (p->emittedEffect && p->emitDistanceInterval > 0 && s > 0.1f)
    {
        Vector3 way = V3Sub(p->position, p->lastEmitPosition);
        float length = V3Length(way);
        if (length >= p->emitDistanceInterval)
        {
            // Bounded so that a huge step cannot flood the pools in one go.
            double count = floor(length / p->emitDistanceInterval);
            // The limit is tested while count is still a double, since converting a value beyond
            // the range of int is undefined.
            int n = count > 64 ? 64 : (int)count;
            // Spaced evenly towards the current position, the last one on it.
            for (int i = 1; i <= n; ++i)
            {
                // A way of 10 with an interval of 3 gives n = 3, placed at 3.33, 6.67 and 10
                // rather than at 3, 6 and 9.
                Vector3 at = V3Add(p->lastEmitPosition, V3Scale(way, (float)i / (float)n));
                SpawnSubEffect(p->emittedEffect, p, at);
            }
            p->lastEmitPosition = p->position;
        }
    }
    // A resting particle skips collisions, so one lying on a surface does not bounce or set off
    // effects on each update.
    if (s <= 0.1f)
    {
        return true;
    }
    const ParticleWorldHooks& hooks = g_hooks;
    if ((p->flags & PARTICLE_COLLIDE_GROUND) &&
        CV_HookSet(hooks.groundHeight, "ParticleWorldHooks.groundHeight"))
    {
        float h = hooks.groundHeight(p->position.x, p->position.y);
        // z grows downwards, so a greater z is below the ground. With ground at 100, a particle at
        // 103 is put back to 99.99, just above it.
        if (p->position.z > h)
        {
            p->position.z = h - 0.01f;
            // Tested before the bounce below reduces the speed, so only a hard vertical impact
            // leaves a mark.
            if (fabsf(p->velocity.z) > 50 && (p->flags & PARTICLE_DECAL_ON_COLLISION))
            {
                p->LeaveDecal();
            }
            // All of the velocity shrinks, and the vertical part also turns round: (40, 0, 80)
            // with restitution 0.25 becomes (10, 0, -20).
            p->velocity.x *= p->restitution;
            p->velocity.y *= p->restitution;
            p->velocity.z = -p->velocity.z * p->restitution;
            p->angularVelocity = V3Scale(p->angularVelocity, p->restitution);
            if (p->effectOnCollision)
            {
                SpawnSubEffect(p->effectOnCollision, p, p->position);
            }
            if (p->flags & PARTICLE_DIE_ON_COLLISION)
            {
                if (p->flags & PARTICLE_DECAL_ON_DEATH)
                {
                    p->LeaveDecal();
                }
                return false;
            }
        }
    }
    if ((p->flags & (PARTICLE_COLLIDE_STATIC_ACTORS | PARTICLE_COLLIDE_DYNAMIC_ACTORS)) &&
        CV_HookSet(hooks.raycast, "ParticleWorldHooks.raycast"))
    {
        // The dynamic flag decides when both are set, giving 4; the static flag alone gives 5.
        uint32_t required = (p->flags & PARTICLE_COLLIDE_DYNAMIC_ACTORS) ? 4u : 5u;
        // The ray spans the whole step, from the position before the move to the present one after
        // any ground correction, so a fast particle cannot jump over a thin actor between updates.
        const float from[3] = {before.x, before.y, before.z};
        const float to[3] = {p->position.x, p->position.y, p->position.z};
        ParticleHit hit;
        if (hooks.raycast(from, to, required, &hit) && hit.hit)
        {
            if (p->effectOnCollision)
            {
                SpawnSubEffect(p->effectOnCollision, p, p->position);
            }
            if ((p->flags & PARTICLE_DECAL_ON_COLLISION) && V3Dot(p->velocity, p->velocity) > 1)
            {
                p->OnCollision(hit);
            }
            if (p->flags & PARTICLE_DIE_ON_COLLISION)
            {
                if (p->flags & PARTICLE_DECAL_ON_DEATH)
                {
                    p->OnCollision(hit);
                }
                return false;
            }
            Vector3 n{hit.normal[0], hit.normal[1], hit.normal[2]};
            p->angularVelocity = V3Scale(p->angularVelocity, p->restitution);
            // Placed slightly off the surface, so that the next step's ray does not start on it.
            p->position = V3Add(Vector3{hit.point[0], hit.point[1], hit.point[2]}, V3Scale(n, 0.1f));
            float vn = V3Dot(p->velocity, n);
            // Mirrors the velocity about the surface, which needs a unit normal. For (3, 0, 4) and
            // n = (0, 0, -1), vn is -4 and the mirrored velocity (3, 0, -4); restitution 0.25
            // leaves (0.75, 0, -1).
            p->velocity = V3Scale(V3Sub(p->velocity, V3Scale(n, 2 * vn)), p->restitution);
        }
    }
    return true;
}

// Empties the pools but keeps their memory, so spawning can go on at once.
void ParticleSystem::Clear()
{
    for (ParticlePool* pool : {bitmapPool, modelPool, textPool})
    {
        if (pool)
        {
            pool->Clear();
        }
    }
}

void ParticleSystem::Draw(void* renderer)
{
    const ParticleWorldHooks& hooks = g_hooks;
    if (CV_HookSet(hooks.getCamera, "ParticleWorldHooks.getCamera"))
    {
        float r[3], u[3], f[3], c[3];
        // The camera is refreshed even when drawing turns out to be off. If the hook reports
        // failure, the vectors from an earlier draw stay in use.
        if (hooks.getCamera(r, u, f, c))
        {
            cameraRight = Vector3{r[0], r[1], r[2]};
            cameraUp = Vector3{u[0], u[1], u[2]};
            cameraForward = Vector3{f[0], f[1], f[2]};
            cameraPosition = Vector3{c[0], c[1], c[2]};
        }
    }
    // An unset hook counts as drawing being on.
    if (CV_HookSet(hooks.isDrawingOn, "ParticleWorldHooks.isDrawingOn") && !hooks.isDrawingOn())
    {
        return;
    }
    // Models are submitted before bitmaps and texts. Within a pool the newest particle comes
    // first, because Take inserts at the front.
    for (ParticlePool* pool : {modelPool, bitmapPool, textPool})
    {
        if (pool == nullptr)
        {
            continue;
        }
        for (Particle* p = pool->liveHead; p; p = p->next)
        {
            if (p->age >= 0)
            {
                p->Draw(renderer);
            }
        }
    }
}

// The box is in the system's own space, without ToWorld, and includes particles still waiting to
// start. With nothing alive it collapses to zero.
void ParticleSystem::GetBounds(float* boxMin, float* boxMax) const
{
    bool any = false;
    for (int i = 0; i < 3; ++i)
    {
        boxMin[i] = boxMax[i] = 0;
    }
    for (ParticlePool* pool : {bitmapPool, modelPool, textPool})
    {
        if (pool == nullptr)
        {
            continue;
        }
        for (Particle* p = pool->liveHead; p; p = p->next)
        {
            float r = p->GetScale();
            const float at[3] = {p->position.x, p->position.y, p->position.z};
            for (int i = 0; i < 3; ++i)
            {
                float lo = at[i] - r, hi = at[i] + r;
                // The first particle replaces the initial zeros, so the origin is not drawn into
                // the box: a lone particle at x = 10 with radius 2 gives 8 to 12.
                boxMin[i] = any && boxMin[i] < lo ? boxMin[i] : lo;
                boxMax[i] = any && boxMax[i] > hi ? boxMax[i] : hi;
            }
            any = true;
        }
    }
}

// Farthest reach of a particle from the point, radius included; the point must be in the same
// space as the stored positions.
float ParticleSystem::GetMaxDistance(const Vector3& point) const
{
    float best = 0;
    for (ParticlePool* pool : {bitmapPool, modelPool, textPool})
    {
        if (pool == nullptr)
        {
            continue;
        }
        // Any existing pool, even an empty one, raises the result to at least 1; it stays 0 only
        // without pools.
        best = best > 1 ? best : 1;
        for (Particle* p = pool->liveHead; p; p = p->next)
        {
            float d = V3Length(V3Sub(p->position, point)) + p->GetScale();
            best = d > best ? d : best;
        }
    }
    return best;
}

// Counts occupied slots, so delayed particles that are not yet drawn are included.
int ParticleSystem::GetLiveCount() const
{
    int n = 0;
    for (ParticlePool* pool : {bitmapPool, modelPool, textPool})
    {
        n += pool ? pool->liveCount : 0;
    }
    return n;
}

// With localSpace off, positions are already world positions and pass through unchanged.
Vector3 ParticleSystem::ToWorld(const Vector3& p) const
{
    return localSpace ? PMath::Transform(localToWorld, p) : p;
}
