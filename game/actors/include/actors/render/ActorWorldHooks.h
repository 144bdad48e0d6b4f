// The world's questions about actors: what a moving actor is made of, where combatants are filed, and how
// actors take part in the stage renderer's passes.
#pragma once

// Fills the physics material reactions, the spatial index's actor facts and the stage renderer's actor
// passes (shadows, combined models, collider and velocity views, the draw depth).
void Actors_InstallWorldHooks();
