// A particle effect in the UI: emitted at a fixed interval or on demand at a screen point, simulated every
// frame and drawn in the component's frame. The particle pool and the effect library belong to the content
// layer, which serves them through UIParticleHooks.
#pragma once

#include "ui/UIComp.h"

// A pool of particles drawn in the frame of the component that owns it.
class UIParticlePool
{
  public:
    virtual ~UIParticlePool() = default;
    // Sets the pool up again for that many particles (the live ones are dropped).
    virtual void Init(int count) = 0;
    virtual int GetSize() const = 0;
    virtual void Update(float dt) = 0;
    virtual void Emit(ParticleEffect* effect, float x, float y, bool playSounds, float angle,
                      float soundValue) = 0;
    // Alpha, scale and position of the pool's transform, then its particles.
    virtual void Draw(float alpha, float scale, float x, float y) = 0;
    // Frees the particles' storage.
    virtual void Clear() = 0;
};

struct UIParticleHooks
{
    // null: a pool that only keeps its size (nothing is simulated or drawn).
    UIParticlePool* (*createPool)() = nullptr;
    void (*releaseBitmaps)(ParticleEffect* effect) = nullptr;
    void (*loadBitmaps)(ParticleEffect* effect) = nullptr;
    // Particles the effect needs at once when emitted at the interval; null: 0.
    int (*estimateParticleCount)(ParticleEffect* effect, float interval) = nullptr;
};
// The table is copied; null restores the empty one.
void UI_SetParticleHooks(const UIParticleHooks* hooks);
const UIParticleHooks& UI_GetParticleHooks();

class UICompEmitter : public UIComp
{
  public:
    UICompEmitter();
    ~UICompEmitter() override;
    UIComp* Clone(const char* newName) override;
    void Update(float dt) override;
    void Draw() override;
    void Refresh() override;
    void ApplyCacheMode(int mode) override;
    void ResizeToCursor() override;
    void Initialize() override;
    bool CopyFromTemplate(UIComp* templateComp) override;
    void UpdateLayout() override;

    virtual void SetFX(ParticleEffect* effect);
    virtual void EnsurePoolSize();
    // An emission on demand at a point of the screen.
    void SpawnEffect(ParticleEffect* effect, int playSounds, float x, float y, float angle, float soundValue);
    UIParticlePool* GetPool() { return pool; }

    ParticleEffect* effect = nullptr;
    bool emitting = false;
    float timeInterval = 0;
    float intervalTimer = 0;
    float initialSimulationTime = 0;

  private:
    UIParticlePool* pool = nullptr;
};
