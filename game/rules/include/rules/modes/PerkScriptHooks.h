// The script side of the perk, powerup and elite definitions. The Squirrel manager sits in a later layer,
// so the program fills this table at start-up; with a member missing the definitions keep their defaults
// and no script runs.
#pragma once

#include <cstdint>

#include "cv/StringMap.h"

struct ActorScriptArgument;

struct PerkScriptHooks
{
    // A script object that has run the file in a machine of its own; null when the file is missing.
    void* (*loadScript)(const char* path) = nullptr;
    void (*releaseScript)(void* script) = nullptr;
    // The script's machine; null when it has none.
    void* (*getMachine)(void* script) = nullptr;
    bool (*functionExists)(void* machine, const char* name) = nullptr;
    // The table the root function returns, as texts in iteration order; errors are reported by the
    // script side and give an empty map.
    StringMap (*callFunctionForTable)(void* machine, const char* name) = nullptr;
    void (*callFunctionWithInteger)(void* machine, const char* name, int32_t value) = nullptr;
    // The actors' events: integers, floats and three-float arrays in order.
    void (*callFunction)(void* machine, const char* name, const ActorScriptArgument* arguments,
                         int count) = nullptr;
};

// Copies the table; null empties it.
void Rules_SetPerkScriptHooks(const PerkScriptHooks* hooks);
const PerkScriptHooks& Rules_GetPerkScriptHooks();
