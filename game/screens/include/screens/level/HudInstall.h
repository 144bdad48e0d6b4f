// Puts the gameplay HUD behind the hooks through which the director, the actors' brains and the framework
// reach it, and gives it the running game as the director keeps it.
#pragma once

// Fills the director's HUD hooks, the HUD members of the actors' rules and player services, the framework's
// HUD layout hook and the game fonts' hand-over. Call after the rules and actors layers installed theirs.
void Hud_InstallGameHooks();
