// Explosion waves: a circle that spreads from a centre after an optional delay, damages every eligible
// actor it reaches once when the line from the centre is clear, pushes it away, and is drawn as a fading
// ring. One manager belongs to the running level (the game director owns it).
#pragma once

#include <cstdint>

#include "cv/Array.h"
#include "cv/String.h"
#include "cv/Vector3.h"
#include "world/StageObjectPool.h"

class ParticleEffect;
class ParticleSystem;
class SOActor;
class Stage;
struct cv_bitmap_t;

struct ExplosionParameters
{
    float radius = 0.0f;
    float damage = 0.0f;
    float pushbackForce = 0.0f;
    // Seconds.
    float delay = 0.0f;
    // World units per second; 0 or less: an instant wave at full radius.
    float speed = 0.0f;
    cv_bitmap_t* ringBitmap = nullptr;
    float ringAlpha = 1.0f;
    ParticleEffect* effect = nullptr;
    uint32_t requiredFlags = 0;
    bool hurtsPlayers = true;
    bool hurtsOwner = true;
    bool hurtsFriends = true;
    bool shakeCamera = false;
    float shakeAmplitude = 0.0f;
    float shakeDuration = 0.0f;
    float shakeFrequency = 0.0f;
    String damageDealerId;
};

struct ExplosionWave
{
    ActorHandle owner;
    int32_t ownerGroupId = 0;
    Array<ActorHandle> targets;
    Vector3 centre;
    float damage = 0.0f;
    float speed = 0.0f;
    float pushbackForce = 0.0f;
    float radius = 0.0f;
    float maxRadius = 0.0f;
    float time = 0.0f;
    float lifetime = 10.0f;
    cv_bitmap_t* ringBitmap = nullptr;
    float ringAlpha = 1.0f;
    uint32_t requiredFlags = 0;
    bool hurtsPlayers = true;
    bool hurtsOwner = true;
    bool hurtsFriends = true;
    bool instant = false;
    String damageDealerId;
};

// What drawing a wave hands to the ring drawer (the framework's RingRenderer::DrawRing).
struct ExplosionRing
{
    cv_bitmap_t* bitmap = nullptr;
    int32_t innerDiameter = 0;
    int32_t bandWidth = 65;
    // Grey 140 with the alpha in the top byte.
    uint32_t colour = 0;
    float centreX = 0.0f;
    float centreY = 0.0f;
    float height = -10.0f;
};

class ExplosionManager
{
  public:
    typedef void (*ring_drawer_t)(const ExplosionRing& ring, void* user);
    typedef ParticleSystem* (*particle_target_t)(Stage* stage);

    ExplosionManager() = default;
    ExplosionManager(const ExplosionManager&) = delete;
    ExplosionManager& operator=(const ExplosionManager&) = delete;

    // Binds the level's stage and empties both lists.
    void Init(Stage* stage);
    void CreateExplosion(SOActor* owner, const Vector3& position, const ExplosionParameters& parameters);
    // Pending waves join the active ones, which grow, act and leave.
    void Update(float dt);
    // Each started wave with a ring bitmap through the ring drawer, additively.
    void Draw();

    // The rings through the framework's ring renderer (the default drawer).
    static void DrawRingWithRenderer(const ExplosionRing& ring, void* user);
    // The drawer of the rings (null draws none) and the particle system the creation effects go to; without
    // a target no effect is emitted.
    void SetRingDrawer(ring_drawer_t drawer, void* user)
    {
        ringDrawer = drawer;
        ringUser = user;
    }
    static void SetParticleTarget(particle_target_t target);

    int GetNumberOfActiveWaves() const { return active.Count(); }
    int GetNumberOfPendingWaves() const { return pending.Count(); }
    const ExplosionWave* GetActiveWave(int index) const
    {
        return index >= 0 && index < active.Count() ? &active[index] : nullptr;
    }

    // The ring's fade: 10 t below 0.1, 1 below 0.7, then (3.3333333 (1 - t))^2.
    static float ComputeRingFade(float t);
    // The shake amplitude for a damage when none is given: damage x 0.1 clamped to 5..50.
    static float ComputeShakeAmplitude(float damage, float amplitude);

  private:
    void CollectTargets(ExplosionWave* wave);
    bool IsDamageEligible(const ExplosionWave& wave, SOActor* actor) const;
    bool IsPushEligible(const ExplosionWave& wave, SOActor* actor) const;
    void ApplyWave(ExplosionWave* wave);

    Stage* stage = nullptr;
    Array<ExplosionWave> active;
    Array<ExplosionWave> pending;
    ring_drawer_t ringDrawer = &ExplosionManager::DrawRingWithRenderer;
    void* ringUser = nullptr;
};
