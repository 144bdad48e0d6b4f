// The actor layer's members of the framework's hook table: the command-word table, the tag registry and
// the brain and behaviour registries that the framework core drives at start-up and shutdown.
#pragma once

#include <cstdint>

// Interns into the global table and keeps the built-in record current.
uint16_t Actors_InternCommandWord(const char* word);
class ActorAI;

// The framework's engine brain of that name joins the global registry. A name whose class this build does
// not have is reported and left out, so types naming it fall back to "Null".
void Actors_RegisterActorAI(const char* name);
// A class of the framework's engine brains that lives in a layer above the actors (the benchmark brain of
// the diagnostics); the prototype is made when the framework registers the name.
void Actors_SetActorAIFactory(const char* name, ActorAI* (*create)());
// The framework's renderer of that name and kind joins the global registry.
void Actors_RegisterActorRenderer(const char* name, int kind);
// Behaviour prototypes' DeclareParameters and Reset, then brain prototypes' OnRegistered and Reset.
void Actors_ResetPrototypes();

// Writes the members above (and the registry clear and tag lookup) into the framework's table.
void Actors_InstallFrameworkHooks();
