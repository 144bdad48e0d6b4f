#include "actors/core/ActorFrameworkHooks.h"

#include <cstring>

#include "actors/core/AIBehavior.h"
#include "actors/core/ActorAI.h"
#include "actors/types/CommandWordTable.h"
#include "actors/types/TagRegistry.h"
#include "framework/FrameworkHooks.h"

namespace
{
// Whoever interns the built-in words, the record follows the ids they got.
void NoteBuiltInWord(const char* word, uint16_t id)
{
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
} // namespace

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

void Actors_RegisterActorAI(const char* name)
{
    if (name != nullptr && strcmp(name, "Null") == 0)
    {
        ActorAIRegistry::Global().Register(new ActorAINull(name));
    }
}

void Actors_ResetPrototypes()
{
    AIBehaviorRegistry::Global().InitializePrototypes();
    ActorAIRegistry::Global().InitializePrototypes();
}

void Actors_InstallFrameworkHooks()
{
    EmberlineHooks& hooks = GetEmberlineHooks();
    hooks.world.InternCommandWord = &Actors_InternCommandWord;
    hooks.actors.RegisterActorAI = &Actors_RegisterActorAI;
    hooks.actors.ResetPrototypes = &Actors_ResetPrototypes;
    hooks.actors.ClearActorAIRegistry = &ClearActorAIRegistry;
    hooks.actors.FindOrRegisterTag = &FindOrRegisterTag;
}
