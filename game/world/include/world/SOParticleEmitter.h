// The stage's particle emitter object (kind PARTICLE_EMITTER): the emitter core placed on a stage, with its
// placement taken from the object's transform and its life cycle from the object's slots.
#pragma once

#include "content/ParticleEmitterCore.h"
#include "content/ParticleSystem.h"
#include "world/StageObject.h"

class SOParticleEmitter : public StageObject
{
  public:
    SOParticleEmitter();
    ~SOParticleEmitter() override;

    void Reset() override;
    // Clears the particles.
    void Release() override;
    // Effect, interval, local space, emit limit and spawn alpha; the emit count is not copied.
    void CopyFrom(const StageObject* other) override;
    void PrepareDraw() override {}
    void Draw(StageRenderContext* context) override;
    // While the stage is being edited, a moved emitter replays the same ten seconds.
    void UpdateTransform() override;
    void UpdateBounds() override;
    // At most one emit, the particles move on, then the bounds and the stage's index follow.
    void Update(float timeDelta) override;

    void SetEffect(ParticleEffect* effect) { core.SetEffect(effect); }
    void SetEmitInterval(float seconds) { core.SetEmitInterval(seconds); }
    void SetEffectAndInterval(ParticleEffect* effect, float seconds)
    {
        core.SetEffectAndInterval(effect, seconds);
    }
    void Simulate(float seconds) { core.Simulate(seconds); }
    void EmitOnce() { core.EmitOnce(); }

    ParticleEmitterCore& GetCore() { return core; }
    const ParticleEmitterCore& GetCore() const { return core; }
    ParticleSystem& GetParticleSystem() { return particles; }

  protected:
    // The particle system's side, over the emitter's own system; a subclass may route them elsewhere.
    virtual void ResizePools(ParticleEffect* effect, float interval);
    virtual void UpdateParticles(float dt);
    virtual void ClearParticles();
    virtual float GetMaxDistance(const float* from) const;
    virtual void DrawParticles(StageRenderContext* context, bool localSpace);

  private:
    // The core, placed by its owner and reaching its particles through it.
    class Core : public ParticleEmitterCore
    {
      public:
        explicit Core(SOParticleEmitter* emitter) : owner(emitter) {}
        void GetPlacement(float* outPosition, float* outAngles, float* outScale) const override;

      protected:
        void ResizePools(ParticleEffect* effect, float interval) override
        {
            owner->ResizePools(effect, interval);
        }
        void UpdateParticles(float dt) override { owner->UpdateParticles(dt); }
        void ClearParticles() override { owner->ClearParticles(); }
        float GetMaxDistance(const float* from) const override { return owner->GetMaxDistance(from); }
        ParticleSystem* GetParticleSystem() const override { return &owner->particles; }

      private:
        SOParticleEmitter* owner;
    };

    // Sized by the effect and interval; empty until an effect is set.
    ParticleSystem particles{0, 0, 0};
    Core core{this};

    // Local-space particles follow the object's world matrix.
    void SyncParticleSpace();
};

// Points the particle code's world hooks at the current stage (ground, actors, decals, lights, camera).
void SOParticleEmitter_InstallParticleHooks();

// Registers the emitter class for the PARTICLE_EMITTER pools (the world's default as well) and installs
// the particle hooks.
void SOParticleEmitter_Register();
