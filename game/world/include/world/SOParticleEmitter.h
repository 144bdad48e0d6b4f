// The stage's particle emitter object (kind PARTICLE_EMITTER): the emitter core placed on a stage, with its
// placement taken from the object's transform and its life cycle from the object's slots.
#pragma once

#include "cv/ParticleEmitterCore.h"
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

  protected:
    // The particle system's side; the defaults hold no particles.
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

      private:
        SOParticleEmitter* owner;
    };

    Core core{this};
};

// Registers the emitter class for the PARTICLE_EMITTER pools (the world's default as well).
void SOParticleEmitter_Register();
