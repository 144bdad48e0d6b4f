/*
 * Connects the framework to the actor code by filling a table of function pointers, so the
 * framework can reach the registries, tags and actor queries through it. Most entries are thin
 * wrappers that forward to a global registry or guard against a null actor. Interning a command
 * word also keeps the shared record of built-in word ids up to date. Actors_InstallFrameworkHooks
 * has to run before the framework uses any of these entries.
 */
#include "actors/core/ActorFrameworkHooks.h"

#include <cstring>

#include "actors/ActorsLog.h"
#include "actors/brains/BrainTable.h"
#include "actors/collision/FriendGroups.h"
#include "actors/core/AIBehavior.h"
#include "actors/core/ActorAI.h"
#include "actors/core/SOActor.h"
#include "actors/render/ActorAnimationController.h"
#include "actors/render/AnimationControllerTable.h"
#include "actors/render/ActorRenderer.h"
#include "actors/render/RendererTable.h"
#include "actors/types/ActorFlags.h"
#include "actors/types/ActorType.h"
#include "actors/types/CommandWordTable.h"
#include "actors/types/TagRegistry.h"
#include "cv/Core.h"
#include "framework/FrameworkApi.h"
#include "framework/FrameworkHooks.h"

namespace
{
// Whoever interns the built-in words, the record follows the ids they got.
void NoteBuiltInWord(const char* word, uint16_t id)
{
// Expands to one comparison for each built-in word, with #name as the text and name as the field.
// A match stores the id and returns; a word that is not built in falls through and changes
// nothing.
#define CV_COMMAND_WORD_NOTE(name)                                                                           \
    if (strcmp(word, #name) == 0)                                                                            \
    {                                                                                                        \
        g_commandWords.name = id;                                                                            \
        return;                                                                                              \
    }
    CV_BUILTIN_COMMAND_WORDS(CV_COMMAND_WORD_NOTE)
#undef CV_COMMAND_WORD_NOTE
}

void ClearActorAIRegistry()
{
    ActorAIRegistry::Global().Clear();
}

int FindOrRegisterTag(const char* name)
{
    return (int)TagRegistry::Global().FindOrRegister(name);
}

void SetActorTypeRegistryMutex(cv_mutex_t* mutex)
{
    ActorTypeRegistry::Global().SetMutex(mutex);
}

void ClearActorTypeRegistry()
{
    ActorTypeRegistry::Global().Clear();
}

ActorType* GetActorType(const char* name, bool load)
{
    return ActorTypeRegistry::Global().GetActorType(name, load);
}

void SaveActorType(ActorType* type)
{
    if (type != nullptr)
    {
        type->SaveToFile();
    }
}

bool IsProjectile(SOActor* actor)
{
    return actor != nullptr && (actor->GetFlags() & ACTOR_FLAG_PROJECTILE) != 0;
}

// The question is put to the first actor's friend group, so swapping the arguments may change the
// answer. A null first actor has no friends.
bool IsFriendOf(SOActor* actor, SOActor* other)
{
    return actor != nullptr && actor->GetFriendGroup().IsFriendOf(other);
}

// On false, the caller's value is left as it was, so it must not be read as a time.
bool GetDyingSeconds(SOActor* actor, float* seconds)
{
    if (actor == nullptr || !actor->IsDying() || seconds == nullptr)
    {
        return false;
    }
    *seconds = actor->GetDyingSeconds();
    return true;
}
} // namespace

// Words should be interned through here and not directly in the table, or g_commandWords would
// miss the id of a built-in word. The id is returned whether or not the word is built in.
uint16_t Actors_InternCommandWord(const char* word)
{
    uint16_t id = CommandWordTable::Global().Intern(word);
    // A second "null" is a new word, never the record's id 0.
    if (word != nullptr && (strcmp(word, "null") != 0 || id == 0))
    {
        NoteBuiltInWord(word, id);
    }
    return id;
}

void Actors_RegisterFrameworkActorAIs()
{
    Actors_RegisterBrains(&ActorAIRegistry::Global(), ActorClassStage::Framework);
}

void Actors_RegisterFrameworkRenderers()
{
    Actors_RegisterRenderers(&ActorRendererRegistry::Global(), ActorClassStage::Framework);
}

void Actors_RegisterFrameworkAnimationControllers()
{
    Actors_RegisterAnimationControllers(&ActorAnimationControllerRegistry::Global());
}

// Sets up the prototypes of both registries again, the behaviors before the AIs.
void Actors_ResetPrototypes()
{
    AIBehaviorRegistry::Global().InitializePrototypes();
    ActorAIRegistry::Global().InitializePrototypes();
}

void Actors_InstallFrameworkHooks()
{
    EmberlineHooks& hooks = GetEmberlineHooks();
    hooks.world.InternCommandWord = &Actors_InternCommandWord;
    hooks.actors.RegisterFrameworkActorAIs = &Actors_RegisterFrameworkActorAIs;
    hooks.actors.ResetPrototypes = &Actors_ResetPrototypes;
    // The hook is a plain function pointer, which a lambda can convert to only because it captures
    // nothing.
    hooks.actors.PreloadAIPrototypes = []
    {
        ActorAIRegistry& registry = ActorAIRegistry::Global();
        // The quit signal is tested before each item, so shutting down waits for one preload at
        // most and leaves the remaining prototypes unloaded.
        for (int i = 0; i < registry.GetCount() && !Framework_IsQuitSignalled(); ++i)
        {
            registry.GetByIndex(i)->Preload();
        }
    };
    hooks.actors.PreloadRenderers = []
    {
        ActorRendererRegistry& registry = ActorRendererRegistry::Global();
        // Stops early on a quit signal in the same way, so a finished call does not prove that
        // every renderer was preloaded.
        for (int i = 0; i < registry.GetCount() && !Framework_IsQuitSignalled(); ++i)
        {
            registry.GetByIndex(i)->Preload();
        }
    };
    hooks.actors.ClearActorAIRegistry = &ClearActorAIRegistry;
    hooks.actors.FindOrRegisterTag = &FindOrRegisterTag;
    hooks.actors.RegisterFrameworkRenderers = &Actors_RegisterFrameworkRenderers;
    hooks.actors.RegisterFrameworkAnimationControllers = &Actors_RegisterFrameworkAnimationControllers;
    hooks.actors.SetActorTypeRegistryMutex = &SetActorTypeRegistryMutex;
    hooks.actors.ClearActorTypeRegistry = &ClearActorTypeRegistry;
    hooks.actors.GetActorType = &GetActorType;
    hooks.actors.SaveActorType = &SaveActorType;
    hooks.actors.LoadFriendGroups = &LoadFriendGroups;
    hooks.actors.IsProjectile = &IsProjectile;
    hooks.actors.IsFriendOf = &IsFriendOf;
    hooks.actors.GetDyingSeconds = &GetDyingSeconds;
}
