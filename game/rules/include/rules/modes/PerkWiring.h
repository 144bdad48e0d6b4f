// Puts the perk registry, the perk offers, the modifier hooks and the loot list behind the actors' rules
// hooks, the player services and the director's services, and loads the definitions at framework start
// and the loot list at every stage set-up; the unlocks and crystals go in with them. Members another part filled already are kept.
#pragma once

void Rules_InstallPerks();
