#include "ui/UICompEmitter.h"

#include "UICompSupport.h"
#include "cv/UnsetHook.h"
#include "ui/UIContext.h"
#include "ui/UISet.h"

namespace
{
UIParticleHooks s_particleHooks;

// Stands in while no content layer serves pools.
class SizeOnlyPool : public UIParticlePool
{
  public:
    // The count is kept although nothing is simulated, so the size checks in SpawnEffect and
    // EnsurePoolSize stop calling Init once it is large enough.
    void Init(int count) override { size = count; }
    int GetSize() const override { return size; }
    void Update(float) override {}
    void Emit(ParticleEffect*, float, float, bool, float, float) override {}
    void Draw(float, float, float, float) override {}
    void Clear() override { size = 0; }

  private:
    int size = 0;
};
} // namespace

void UI_SetParticleHooks(const UIParticleHooks* hooks)
{
    // The table is copied, so the caller's struct need not outlive the call; null puts back the
    // default table.
    s_particleHooks = hooks != nullptr ? *hooks : UIParticleHooks();
}

const UIParticleHooks& UI_GetParticleHooks()
{
    return s_particleHooks;
}

UICompEmitter::UICompEmitter()
{
    type = UICOMP_EMITTER;
    interactive = false;
    pool = CV_HookSet(s_particleHooks.createPool, "UIParticleHooks.createPool") ? s_particleHooks.createPool()
                                                                                : nullptr;
    if (pool == nullptr)
    {
        pool = new SizeOnlyPool();
    }
    pool->Init(128);
    AddFX("emitter.fx", UIVALUE_SAVED, &effect);
    AddBoolean("emitter.emitting", UIVALUE_SAVED, &emitting);
    AddFloat("emitter.initial_simulation_time", UIVALUE_SAVED, &initialSimulationTime);
    AddFloat("emitter.time_interval", UIVALUE_SAVED, &timeInterval);
}

UICompEmitter::~UICompEmitter()
{
    // The pool is released with delete, so createPool must return an object made with new.
    pool->Clear();
    delete pool;
}

UIComp* UICompEmitter::Clone(const char* newName)
{
    return UI_CloneOf(this, newName);
}

void UICompEmitter::SpawnEffect(ParticleEffect* fx, int playSounds, float x, float y, float angle,
                                float soundValue)
{
    if (pool->GetSize() <= 2047)
    {
        pool->Init(2048);
    }
    UIPoint topLeft = GetTopLeft();
    // The screen point becomes an offset from the top left in unscaled units; a zero scale counts
    // as 1 to avoid dividing by it.
    float s = GetScale() != 0.0f ? GetScale() : 1.0f;
    pool->Emit(fx, (x - topLeft.x) / s, (y - topLeft.y) / s, playSounds == 1, angle, soundValue);
}

void UICompEmitter::Update(float dt)
{
    pool->Update(dt);
    if (timeInterval > 0 && (IsActive() || emitting))
    {
        intervalTimer += dt;
        if (intervalTimer >= timeInterval)
        {
            // Subtracting keeps the overshoot for the next interval: with interval 0.5, a timer at
            // 0.48 and dt 0.05 leave 0.03. One call emits at most once.
            intervalTimer -= timeInterval;
            if (effect != nullptr)
            {
                pool->Emit(effect, 0, 0, true, 0, -intervalTimer);
            }
        }
    }
}

void UICompEmitter::Draw()
{
    UpdateScale();
    pool->Draw(GetEffectiveAlpha(), 1, 0, 0);
}

void UICompEmitter::Refresh()
{
    if (initialSimulationTime <= 0)
    {
        return;
    }
    // Steps of 0.05 s until the initial time is covered; the count is bounded so a huge value cannot hang.
    double simulated = 0;
    // The 1e-6 slack absorbs float rounding: three steps of 0.05f fall just short of 0.15f, and
    // without it a fourth would run.
    for (int steps = 0; simulated < initialSimulationTime - 1e-6 && steps < 100000; ++steps)
    {
        Update(0.05f);
        simulated += 0.05f;
    }
}

void UICompEmitter::ApplyCacheMode(int mode)
{
    if (effect == nullptr)
    {
        return;
    }
    if (mode == 3 && CV_HookSet(s_particleHooks.releaseBitmaps, "UIParticleHooks.releaseBitmaps"))
    {
        s_particleHooks.releaseBitmaps(effect);
    }
    else if (mode == 2 && CV_HookSet(s_particleHooks.loadBitmaps, "UIParticleHooks.loadBitmaps"))
    {
        s_particleHooks.loadBitmaps(effect);
    }
}

void UICompEmitter::ResizeToCursor()
{
    const UIContext* ui = UI_GetContext();
    float displayWidth = ui->width > 0 ? (float)ui->width : 1.0f;
    // Sets the interval, not a size: a cursor at 480 on a 1920 wide display gives 0.5.
    timeInterval = 2.0f * ui->cursorX / displayWidth;
}

void UICompEmitter::Initialize()
{
    UIComp::Initialize();
    EnsurePoolSize();
}

bool UICompEmitter::CopyFromTemplate(UIComp* templateComp)
{
    if (!UIComp::CopyFromTemplate(templateComp))
    {
        return false;
    }
    if (UICompEmitter* t = dynamic_cast<UICompEmitter*>(templateComp))
    {
        effect = t->effect;
        timeInterval = t->timeInterval;
        initialSimulationTime = t->initialSimulationTime;
    }
    UpdateLayout();
    return true;
}

void UICompEmitter::UpdateLayout()
{
    UI_SetNaturalSize(this, 16, 16);
}

void UICompEmitter::SetFX(ParticleEffect* fx)
{
    const UIHooks& hooks = UI_GetHooks();
    UISet* set = CV_HookSet(hooks.getScreenUISet, "UIHooks.getScreenUISet") && ownerScreen != nullptr
                     ? hooks.getScreenUISet(ownerScreen)
                     : nullptr;
    if (set != nullptr && set->entered)
    {
        if (effect != nullptr && CV_HookSet(s_particleHooks.releaseBitmaps, "UIParticleHooks.releaseBitmaps"))
        {
            s_particleHooks.releaseBitmaps(effect);
        }
        if (fx != nullptr && CV_HookSet(s_particleHooks.loadBitmaps, "UIParticleHooks.loadBitmaps"))
        {
            s_particleHooks.loadBitmaps(fx);
        }
    }
    // The old effect had to be released before this assignment, and EnsurePoolSize reads the new
    // one after it.
    effect = fx;
    EnsurePoolSize();
}

void UICompEmitter::EnsurePoolSize()
{
    if (effect == nullptr ||
        !CV_HookSet(s_particleHooks.estimateParticleCount, "UIParticleHooks.estimateParticleCount"))
    {
        return;
    }
    int n = s_particleHooks.estimateParticleCount(effect, timeInterval);
    // The pool only grows here; a smaller estimate leaves it as it is.
    if (pool->GetSize() < n)
    {
        UI_DeveloperPrint("Rescaling Emitter '%s' Particle pool %d -> %d", name.CStr(), pool->GetSize(), n);
        pool->Init(n);
    }
}
