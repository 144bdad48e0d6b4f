// The actor layer's members of the framework's hook table: the command-word table, the tag registry and
// the brain and behaviour registries that the framework core drives at start-up and shutdown.
#pragma once

#include <cstdint>

// Interns into the global table and keeps the built-in record current.
uint16_t Actors_InternCommandWord(const char* word);
// The framework's brains, renderers and animation controllers of the class tables join the global
// registries (the framework's registration steps).
void Actors_RegisterFrameworkActorAIs();
void Actors_RegisterFrameworkRenderers();
void Actors_RegisterFrameworkAnimationControllers();
// Behaviour prototypes' DeclareParameters and Reset, then brain prototypes' OnRegistered and Reset.
void Actors_ResetPrototypes();

// Writes the members above (and the registry clear and tag lookup) into the framework's table.
void Actors_InstallFrameworkHooks();
