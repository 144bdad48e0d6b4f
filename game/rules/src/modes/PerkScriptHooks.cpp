/*
 * Keeps one shared set of script hooks; passing null restores the default set.
 */
#include "rules/modes/PerkScriptHooks.h"

namespace
{
PerkScriptHooks s_hooks;
}

void Rules_SetPerkScriptHooks(const PerkScriptHooks* hooks)
{
    s_hooks = hooks != nullptr ? *hooks : PerkScriptHooks();
}

const PerkScriptHooks& Rules_GetPerkScriptHooks()
{
    return s_hooks;
}
