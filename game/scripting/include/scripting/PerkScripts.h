#pragma once

// Fills the rules' perk script hooks with the game's Squirrel manager: scripts loaded as Script objects and
// actor events called by their argument kinds.
void Scripting_InstallPerkScripts();
