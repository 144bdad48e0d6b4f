// Everything the rules layer answers for the layers below it, installed in one place.
#pragma once

// Profiles and music, the director, perks, modifiers and loot, the camera's and the director's world
// services, and the players' input (in place of the director's stand-in).
void Rules_InstallServices();

// The program's install of the layer: the services above, the missions behind the director's events, the
// framework's games registry and colour grading, and the timeline's profile, saved game and level steps.
void Rules_InstallHooks();
