// The players' input as the game reads it: the input manager's bindings, kept in the active profile.
#pragma once

// Fills the input manager's profile and player hooks and the actors' player input (the input manager's
// players set up on the first question of a level).
void Rules_InstallInput();
