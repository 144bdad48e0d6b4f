// UI emitters of effects of the content layer: a particle system per emitter drawn as flat quads in the
// component's frame, and the effect manager's effects by name.
#include <cstring>

#include "cv/HighLevelRenderer.h"
#include "content/ParticleEffect.h"
#include "content/ParticleSystem.h"
#include "scripting/ParticleFXLua.h"
#include "ui/UICompEmitter.h"
#include "ui/UIContext.h"

namespace
{
// A UI emitter's particles: a particle system of the content layer drawn as flat quads in the component's
// frame, with the stage's particle hooks set aside while it draws.
class UIParticleSystemPool : public UIParticlePool
{
  public:
    void Init(int count) override
    {
        size = count > 0 ? count : 0;
        int extra = size / 8 > 8 ? size / 8 : 8;
        system.SetPoolSizes(size, extra, extra);
    }
    int GetSize() const override { return size; }
    void Update(float dt) override { system.Update(dt); }
    void Emit(ParticleEffect* effect, float x, float y, bool playSounds, float angle,
              float ageOffset) override
    {
        float position[3] = {x, y, 0};
        float angles[3] = {0, 0, angle};
        ParticleEffectManager::GetInstance()->SpawnEffect(effect, &system, position, angles, ageOffset,
                                                          nullptr, playSounds);
    }
    void Draw(float alpha, float, float, float) override
    {
        ParticleWorldHooks saved = Particle_GetWorldHooks();
        ParticleWorldHooks flat = {};
        // The UI's effects draw whatever the stage's drawing settings say.
        flat.isDrawingOn = []() { return true; };
        flat.getCamera = [](float* right, float* up, float* forward, float* position)
        {
            const float r[3] = {1, 0, 0}, u[3] = {0, -1, 0}, f[3] = {0, 0, 1}, p[3] = {0, 0, -1000};
            memcpy(right, r, sizeof(r));
            memcpy(up, u, sizeof(u));
            memcpy(forward, f, sizeof(f));
            memcpy(position, p, sizeof(p));
            return true;
        };
        flat.drawQuad =
            [](void* renderer, cv_bitmap_t* bitmap, const ParticleVertex* vertices, int blendMode, float)
        {
            float fade = *(const float*)renderer;
            cv_quad_t quad;
            memcpy(quad.v, vertices, sizeof(quad.v));
            for (cv_vertex_2d_t& v : quad.v)
            {
                uint32_t a = (uint32_t)((float)(v.color >> 24) * fade);
                v.color = (v.color & 0x00FFFFFFu) | (a << 24);
            }
            CV_Graphics_SetBlendMode(blendMode);
            CV_Graphics_DrawBitmapQuad(bitmap, &quad);
        };
        Particle_SetWorldHooks(&flat);
        system.Draw(&alpha);
        Particle_SetWorldHooks(&saved);
    }
    void Clear() override { system.Clear(); }

  private:
    ParticleSystem system;
    int size = 0;
};
} // namespace

void Scripting_InstallUIParticles()
{
    UIHooks ui = UI_GetHooks();
    if (ui.acquireFX == nullptr)
    {
        ui.acquireFX = [](const char* name) { return ParticleEffectManager::GetInstance()->GetEffect(name); };
        ui.getFXName = [](ParticleEffect* effect) -> const char*
        { return effect != nullptr ? effect->GetName().CStr() : nullptr; };
        UI_SetHooks(&ui);
    }
    UIParticleHooks hooks;
    hooks.createPool = []() -> UIParticlePool* { return new UIParticleSystemPool(); };
    hooks.estimateParticleCount = [](ParticleEffect* effect, float interval)
    {
        int32_t counts[4] = {0, 0, 0, 0};
        effect->EstimatePoolCounts(counts, interval);
        return (int)counts[0];
    };
    UI_SetParticleHooks(&hooks);
}
