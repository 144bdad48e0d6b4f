// The actor layer's members of the framework's hook table: the command-word table, the tag registry and
// the brain and behaviour registries that the framework core drives at start-up and shutdown.
#pragma once

#include <cstdint>

// Interns into the global table and keeps the built-in record current.
uint16_t Actors_InternCommandWord(const char* word);
// The framework's engine brain of that name joins the global registry; names whose class this build does
// not have are left out, so types naming them fall back to "Null".
void Actors_RegisterActorAI(const char* name);
// The framework's renderer of that name and kind joins the global registry.
void Actors_RegisterActorRenderer(const char* name, int kind);
// Behaviour prototypes' DeclareParameters and Reset, then brain prototypes' OnRegistered and Reset.
void Actors_ResetPrototypes();

// Writes the members above (and the registry clear and tag lookup) into the framework's table.
void Actors_InstallFrameworkHooks();
