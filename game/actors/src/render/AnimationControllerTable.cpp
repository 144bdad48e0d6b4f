/*
 * Maps controller names to factory functions for the animation controller classes of this layer.
 * One constexpr table serves both uses: creation of a single controller by name, and filling a
 * registry with one new instance per row. A class joins both by getting one row.
 */
#include "actors/render/AnimationControllerTable.h"

#include "actors/core/ClassTable.h"
#include "actors/render/ActorAnimationController.h"

namespace
{
template <typename T> ActorAnimationController* MakeController(const char* name)
{
    return new T(name);
}

// Only the address of the MakeController instantiation is stored, so the table stays constexpr and
// no controller exists until a row's create is called.
template <typename T> constexpr AnimationControllerClass Controller(const char* name)
{
    return {name, &MakeController<T>};
}

constexpr AnimationControllerClass kControllers[] = {
    Controller<ActorAnimationControllerPlaybackSequence>("Playback"),
    Controller<ActorAnimationControllerEnemyMove>("EnemyMove"),
    Controller<ActorAnimationControllerEnemyMoveWithStrafe>("EnemyMoveWithStrafe"),
    Controller<ActorAnimationControllerHumanoidTwinStick>("HumanoidTwinStick"),
    Controller<ActorAnimationControllerMechTwinStick>("MechTwinStick"),
};
} // namespace

std::span<const AnimationControllerClass> Actors_AnimationControllerClasses()
{
    return kControllers;
}

// Returns a new object that the caller owns, or null for a null name only.
ActorAnimationController* ActorAnimationController_Create(const char* controllerName)
{
    if (controllerName == nullptr)
    {
        return nullptr;
    }
    const AnimationControllerClass* entry =
        ClassTable_Find(Actors_AnimationControllerClasses(), controllerName);
    // A name of another layer's own controller class: the base plays it by its fades.
    return entry != nullptr ? entry->create(entry->name) : new ActorAnimationController(controllerName);
}

void Actors_RegisterAnimationControllers(ActorAnimationControllerRegistry* registry)
{
    if (registry == nullptr)
    {
        return;
    }
    for (const AnimationControllerClass& entry : kControllers)
    {
        registry->Register(entry.create(entry.name));
    }
}
