// Everything the world layer answers for the layers below it, installed in one place.
#pragma once

// The framework's world hooks, the stage game's frame, effects' resources and sounds, the models' settings
// and ground light, and the UI's model components.
void World_InstallServices();

// The program's install of the layer (after the screen manager's hooks): the services above, the cameras'
// screen size, the shader effects' start and stop steps (the stop also lets the stage's services go), the
// ground effects and the next-stage loading task.
void World_InstallHooks();
