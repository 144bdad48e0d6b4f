// UI emitters with FX of the script-defined library: the pool of a UI emitter runs an FX emitter beside
// the pool installed before (which serves every other kind of effect).
#include <cstring>

#include "content/ParticleFX.h"
#include "content/ParticleFXEmitter.h"
#include "scripting/ParticleFXLua.h"
#include "ui/UICompEmitter.h"
#include "ui/UIContext.h"
#include "cv/UnsetHook.h"

namespace
{
// Puts a bridge between the UI and the FX system by replacing some of the UI's hooks and keeping
// the previous ones as a fallback. An effect is first chosen by its file name when acquired, and
// from then on by whether its address lies in the FX table. Pools made through the bridge wrap a
// pool of the previous kind and pass sizing, updates, drawing and clearing to both halves, while
// each emission goes to one of them. The saved hooks must be filled before the replacements are
// installed, because these read them at each call.
UIHooks g_previousUI;
UIParticleHooks g_previousPools;

// The UI names effects by an opaque type; records of the FX table are told apart by their address.
ParticleFX* AsFX(ParticleEffect* effect)
{
    // Ownership is settled from the address before the cast, so a record of another kind is not
    // treated as an FX.
    return effect != nullptr && GetParticleFXSystem().OwnsRecord(effect)
               ? reinterpret_cast<ParticleFX*>(effect)
               : nullptr;
}

bool IsFXName(const char* name)
{
    size_t length = name != nullptr ? strlen(name) : 0;
    // The length test comes first so that the comparison does not start before the text. The match
    // is case-sensitive: "smoke.lua" passes, "smoke.LUA" does not, and a null name has length 0
    // and fails.
    return length >= 4 && strcmp(name + length - 4, ".lua") == 0;
}

// Owns both halves and deletes them with itself. Either may be null: other when no pool could be
// made before, fx until the first FX is emitted.
class FXUIPool : public UIParticlePool
{
  public:
    explicit FXUIPool(UIParticlePool* other_) : other(other_) {}
    ~FXUIPool() override
    {
        delete fx;
        delete other;
    }
    void Init(int count) override
    {
        // Remembered even without an FX emitter, since Emit creates one later with this size. A
        // negative count becomes 0 here, while the other pool gets the count as given.
        size = count > 0 ? count : 0;
        if (fx != nullptr)
        {
            fx->Init(size);
        }
        if (other != nullptr)
        {
            other->Init(count);
        }
    }
    int GetSize() const override { return size; }
    void Update(float dt) override
    {
        if (fx != nullptr)
        {
            fx->Update(dt);
        }
        if (other != nullptr)
        {
            other->Update(dt);
        }
    }
    void Emit(ParticleEffect* effect, float x, float y, bool playSounds, float angle,
              float ageOffset) override
    {
        if (ParticleFX* record = AsFX(effect))
        {
            // The FX pool comes with the first FX: emitters of other effects never pay for it.
            if (fx == nullptr)
            {
                fx = new ParticleFXEmitter(size);
            }
            const float at[2] = {x, y};
            // The UI has no stack or scaling of its own to pass, so the fixed arguments go in as
            // they are; only position, sound, angle and age offset come from the caller.
            fx->Emit(record, at, playSounds, nullptr, FX_STACK_END, nullptr, angle, ageOffset, 1, 1, 1);
        }
        else if (other != nullptr)
        {
            other->Emit(effect, x, y, playSounds, angle, ageOffset);
        }
    }
    void Draw(float alpha, float scale, float x, float y) override
    {
        // The other pool draws first and the FX after it, whatever the order in which they were
        // emitted.
        if (other != nullptr)
        {
            other->Draw(alpha, scale, x, y);
        }
        if (fx != nullptr)
        {
            // The FX emitter takes its placement from fields, so they have to be set before each
            // Draw.
            fx->alpha = alpha;
            fx->scale = scale;
            fx->position[0] = x;
            fx->position[1] = y;
            fx->Draw();
        }
    }
    void Clear() override
    {
        if (fx != nullptr)
        {
            fx->Clear();
        }
        if (other != nullptr)
        {
            other->Clear();
        }
        // GetSize reports 0 from here until the next Init.
        size = 0;
    }
    // Null until the first FX has been emitted; the pool keeps ownership.
    ParticleFXEmitter* GetFXEmitter() { return fx; }

  private:
    UIParticlePool* other = nullptr;
    ParticleFXEmitter* fx = nullptr;
    int size = 0;
};

// Runs for each new UI emitter. Without a previous createPool the bridge still works, but only for
// FX.
UIParticlePool* CreatePool()
{
    UIParticlePool* other = g_previousPools.createPool != nullptr ? g_previousPools.createPool() : nullptr;
    return new FXUIPool(other);
}
} // namespace

void Scripting_InstallUIParticleFX()
{
    // A second call would make the bridge its own fallback.
    if (UI_GetParticleHooks().createPool == CreatePool)
    {
        return;
    }
    // Both sets are saved before either is replaced. The lambdas below capture nothing, as plain
    // function pointers require, and so reach the previous hooks through these globals.
    g_previousUI = UI_GetHooks();
    g_previousPools = UI_GetParticleHooks();

    // A copy of the previous set, so that hooks not assigned below keep working unchanged.
    UIHooks ui = g_previousUI;
    ui.acquireFX = [](const char* name) -> ParticleEffect*
    {
        // No record exists yet at this point, so the name decides; the later hooks go by address.
        if (IsFXName(name))
        {
            return reinterpret_cast<ParticleEffect*>(GetParticleFXSystem().AcquireFX(name));
        }
        return CV_HookSet(g_previousUI.acquireFX, "UIHooks.acquireFX") ? g_previousUI.acquireFX(name)
                                                                       : nullptr;
    };
    ui.getFXName = [](ParticleEffect* effect) -> const char*
    {
        if (ParticleFX* fx = AsFX(effect))
        {
            return fx->name;
        }
        return CV_HookSet(g_previousUI.getFXName, "UIHooks.getFXName") ? g_previousUI.getFXName(effect)
                                                                       : nullptr;
    };
    UI_SetHooks(&ui);

    UIParticleHooks pools = g_previousPools;
    pools.createPool = CreatePool;
    pools.loadBitmaps = [](ParticleEffect* effect)
    {
        if (ParticleFX* fx = AsFX(effect))
        {
            GetParticleFXSystem().LoadBitmaps(fx);
        }
        else if (CV_HookSet(g_previousPools.loadBitmaps, "UIParticleHooks.loadBitmaps"))
        {
            g_previousPools.loadBitmaps(effect);
        }
    };
    pools.releaseBitmaps = [](ParticleEffect* effect)
    {
        if (ParticleFX* fx = AsFX(effect))
        {
            GetParticleFXSystem().ReleaseBitmaps(fx);
        }
        else if (CV_HookSet(g_previousPools.releaseBitmaps, "UIParticleHooks.releaseBitmaps"))
        {
            g_previousPools.releaseBitmaps(effect);
        }
    };
    pools.estimateParticleCount = [](ParticleEffect* effect, float interval)
    {
        if (ParticleFX* fx = AsFX(effect))
        {
            return GetParticleFXSystem().EstimateParticleCount(fx, interval);
        }
        return g_previousPools.estimateParticleCount != nullptr
                   ? g_previousPools.estimateParticleCount(effect, interval)
                   : 0;
    };
    UI_SetParticleHooks(&pools);
}

ParticleFXEmitter* Scripting_GetUIPoolFXEmitter(UIParticlePool* pool)
{
    // A null pool, or one of another class, gives null here, so callers may pass any UI pool.
    FXUIPool* bridge = dynamic_cast<FXUIPool*>(pool);
    return bridge != nullptr ? bridge->GetFXEmitter() : nullptr;
}
