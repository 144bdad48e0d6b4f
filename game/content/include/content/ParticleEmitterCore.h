// The particle emitter's core: emits one effect at a fixed interval into particles of its own. The stage's
// emitter object (a stage object of kind PARTICLE_EMITTER, built in the world layer) embeds it and lends it
// its placement; on its own the core keeps a placement of its own.
#pragma once

#include <cstdint>

#include "content/ParticleEffect.h"

// The particles live in a system of the owner's, reached through the overridable operations at the end.
class ParticleEmitterCore
{
  public:
    static constexpr int kKind = 6; // PARTICLE_EMITTER

    ParticleEmitterCore();
    virtual ~ParticleEmitterCore() = default;
    ParticleEmitterCore(const ParticleEmitterCore&) = delete;
    ParticleEmitterCore& operator=(const ParticleEmitterCore&) = delete;

    void Reset();
    void Release();
    void CopyFrom(const ParticleEmitterCore& other);

    void SetEffect(ParticleEffect* effect);
    // Stores at least one frame at 60 Hz.
    void SetEmitInterval(float seconds);
    // Stores the interval as given.
    void SetEffectAndInterval(ParticleEffect* effect, float seconds);
    // Advances by a span in sub-steps of at most 0.1 s; spans below 0.1 s do nothing.
    void Simulate(float seconds);
    void EmitOnce();
    // Once per stage update: at most one emit, then the particles move on.
    void Update(float dt);

    ParticleEffect* effect = nullptr;
    float emit_interval = 0.5f;
    bool auto_size_pools = true;
    int32_t emit_count = 0;
    float time_accumulator = 0;
    float particle_spawn_alpha = 1;
    int32_t number_of_times_to_emit = -1;
    float visible_radius = 10;
    bool local_space = false;

    // The core's own placement, used unless GetPlacement is overridden.
    float position[3] = {0, 0, 0};
    float rotation_angles[3] = {0, 0, 0};
    float scale = 1;
    float bounding_radius = 0;

    // Where emits start: position, rotation angles (x, y, z) and scale.
    virtual void GetPlacement(float* outPosition, float* outAngles, float* outScale) const;

  protected:
    // The particle system's side; the defaults hold no particles.
    virtual void ResizePools(ParticleEffect* effect, float interval);
    virtual void UpdateParticles(float dt);
    virtual void ClearParticles();
    virtual float GetMaxDistance(const float* from) const;
    // The system that emits go into; null emits only sounds.
    virtual ParticleSystem* GetParticleSystem() const { return nullptr; }

  private:
    void UpdateVisibleRadius();
    void Resize();
};
