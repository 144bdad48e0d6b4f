/*
 * Maps renderer names to factories, each row with a kind and the stage at which it is registered.
 * Creation by name and registration by stage both read this one table and call the row's factory.
 * The factory picks a constructor at compile time, so classes with different constructor
 * parameters share one function signature.
 */
#include "actors/render/RendererTable.h"

#include <type_traits>

#include "actors/render/ActorRenderer.h"
#include "actors/render/ActorRendererBitmap.h"
#include "actors/render/ActorRendererModel.h"
#include "actors/render/ActorRendererProjectile.h"

namespace
{
// The first constructor that fits wins, so a class that can be built from a name alone never
// receives the kind. Branches not taken are not instantiated, so T needs just one of the three
// forms.
template <typename T> ActorRenderer* MakeRenderer(const char* name, int32_t kind)
{
    if constexpr (std::is_constructible_v<T, const char*>)
    {
        (void)kind;
        return new T(name);
    }
    else if constexpr (std::is_constructible_v<T, const char*, int32_t>)
    {
        return new T(name, kind);
    }
    else
    {
        (void)name, (void)kind;
        return new T();
    }
}

template <typename T> constexpr RendererClass Renderer(const char* name, int32_t kind, ActorClassStage stage)
{
    return {name, kind, stage, &MakeRenderer<T>};
}

constexpr ActorClassStage kFramework = ActorClassStage::Framework;
constexpr ActorClassStage kGame = ActorClassStage::Game;

constexpr RendererClass kRenderers[] = {
    Renderer<ActorRenderer>("Default", ACTOR_RENDERER_KIND_DEFAULT, kFramework),
    Renderer<ActorRendererBitmap>("Bitmap", ACTOR_RENDERER_KIND_BITMAP, kFramework),
    Renderer<ActorRendererBitmapBillboard>("BitmapBillboard", ACTOR_RENDERER_KIND_BITMAP, kFramework),
    Renderer<ActorRendererModel>("Model", ACTOR_RENDERER_KIND_MODEL, kFramework),
    Renderer<ActorRendererModelSkinned>("ModelSkinned", ACTOR_RENDERER_KIND_SKINNED_MODEL, kFramework),
    Renderer<ActorRendererBitmapPlasmaProjectile>("BitmapPlasmaProjectile", ACTOR_RENDERER_KIND_BITMAP,
                                                  kGame),
    Renderer<ActorRendererBitmapProjectile>("BitmapProjectile", ACTOR_RENDERER_KIND_BITMAP, kGame),
    Renderer<ActorRendererBeam>("Beam", ACTOR_RENDERER_KIND_BITMAP, kGame),
    Renderer<ActorRendererCollectibleModel>("CollectibleModel", ACTOR_RENDERER_KIND_MODEL, kGame),
};
} // namespace

std::span<const RendererClass> Actors_RendererClasses()
{
    return kRenderers;
}

// No stage is passed to the lookup. A found row is built with the caller's kind, not the row's
// own, and an unknown name gives a base renderer with that name and kind.
ActorRenderer* ActorRenderer_CreateFrameworkRenderer(const char* name, int32_t kind)
{
    if (name == nullptr)
    {
        return nullptr;
    }
    const RendererClass* entry = ClassTable_Find(Actors_RendererClasses(), name);
    return entry != nullptr ? entry->create(entry->name, kind) : new ActorRenderer(name, kind);
}

void Actors_RegisterRenderers(ActorRendererRegistry* registry, ActorClassStage stage)
{
    if (registry == nullptr)
    {
        return;
    }
    for (const RendererClass& entry : kRenderers)
    {
        // Has is asked before create, so no renderer is allocated for a name already taken.
        if (entry.stage == stage && !registry->Has(entry.name))
        {
            registry->Register(entry.create(entry.name, entry.kind));
        }
    }
}
